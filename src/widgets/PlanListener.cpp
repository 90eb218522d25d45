/*
 * Filters the plan's notices for one window. take() cuts a notice down to the parts the window
 * shows, then stores, drops or delivers it by mode and visibility. Stored parts leave with the
 * next delivered notice or through catchUp(), which the window's Show event triggers.
 */
#include "widgets/PlanListener.h"

#include <QEvent>
#include <QWidget>

PlanListener::PlanListener(QWidget *window, Slot slot, WhileHidden hidden, PlanNotices::Parts shows)
    : QObject(window), m_window(window), m_slot(std::move(slot)), m_hidden(hidden), m_shows(shows)
{
    // Until it is first shown a collecting window has shown nothing of the plan.
    if (m_hidden == WhileHidden::Collect)
        m_missed = PlanNotices::kAll & m_shows;
    window->installEventFilter(this);
    connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged, this,
            [this](PlanNotices::Parts parts) { take(parts); });
}

void PlanListener::take(PlanNotices::Parts parts)
{
    parts &= m_shows;
    if (!parts)
        return;
    if (m_hidden != WhileHidden::Deliver && !m_window->isVisible()) {
        if (m_hidden == WhileHidden::Collect)
            m_missed |= parts;
        return;
    }
    // Whatever was missed goes with this notice, in one call.
    parts |= m_missed;
    // Cleared before the slot runs, so a notice or catchUp() raised inside it does not hand over
    // the same parts twice.
    m_missed = {};
    m_slot(parts);
}

void PlanListener::catchUp()
{
    if (!m_missed)
        return;
    const PlanNotices::Parts parts = m_missed;
    m_missed = {};
    m_slot(parts);
}

bool PlanListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        catchUp();
    // The base class answers false, so the window still receives the event.
    return QObject::eventFilter(watched, event);
}
