#pragma once

#include <QColor>
#include <QFont>
#include <QGroupBox>

class QStyle;

// A group box of the calendar window. A repaint that lies wholly inside its frame, as when a
// label on it changes, fills just the frame's one shade there: the Fusion style would load its
// frame picture and draw the whole frame and title again for it.
class CalendarGroupBox : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

    // Off: every repaint is the style's (tests compare the two).
    bool lean = true;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The part of the box the frame fills with its one shade; empty when not known.
    QRect interior();

    struct Shape
    {
        QSize size;
        QString title;
        QFont font;
        const QStyle *style = nullptr;
        bool checkable = false;
        bool operator==(const Shape &) const = default;
    };
    Shape m_shape;
    bool m_known = false;
    QRect m_interior;
};
