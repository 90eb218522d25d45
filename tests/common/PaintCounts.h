/*
 * An event filter set on a list of widgets adds up each paint event and its region until the
 * counter is reset or destroyed.
 */
#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <initializer_list>

// Counts the paint events of the watched widgets while it lives, and the area they painted.
class PaintCounts : public QObject
{
public:
    PaintCounts(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets) {
            m_counts.insert(w, 0);
            w->installEventFilter(this);
        }
    }
    ~PaintCounts() override
    {
        // The watched widgets must still exist here, since the destructor calls into each one.
        for (auto it = m_counts.keyBegin(); it != m_counts.keyEnd(); ++it)
            (*it)->removeEventFilter(this);
    }
    // Gives -1 for a widget that is not watched, so it cannot pass for one with 0 paints.
    int of(QWidget *w) const { return m_counts.value(w, -1); }
    QRegion area(QWidget *w) const { return m_areas.value(w); }
    void reset()
    {
        for (int &n : m_counts)
            n = 0;
        // The widgets stay watched after a reset; only counts and areas start anew.
        m_areas.clear();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto it = m_counts.find(static_cast<QWidget *>(watched));
            if (it != m_counts.end()) {
                ++*it;
                m_areas[it.key()] += static_cast<QPaintEvent *>(event)->region();
            }
        }
        // False lets the widget go on to paint itself.
        return false;
    }

private:
    QHash<QWidget *, int> m_counts;
    QHash<QWidget *, QRegion> m_areas;
};
