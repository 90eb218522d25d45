#pragma once

#include "model/PlanNotices.h"

#include <QObject>
#include <functional>

class QWidget;

// Hands the plan's notices to one window's planChanged. A hidden window that collects is
// handed nothing while hidden: what it missed is handed over at once when it is shown again,
// or when another window asks it for what it shows (catchUp). A window that shows everything
// afresh whenever it is shown lets the notices of its hidden time go (Drop). Only the parts the
// window shows reach it; a notice of nothing else is not handed over at all. The listener is
// the window's child, so a destroyed window hears nothing more.
class PlanListener : public QObject
{
public:
    enum class WhileHidden { Collect, Deliver, Drop };
    using Slot = std::function<void(PlanNotices::Parts)>;

    // Every part there is, field parts included.
    static constexpr PlanNotices::Parts kEveryPart = PlanNotices::Parts::fromInt(~0u);

    PlanListener(QWidget *window, Slot slot, WhileHidden hidden = WhileHidden::Collect,
                 PlanNotices::Parts shows = kEveryPart);

    template<class Window>
    static PlanListener *listen(Window *window, void (Window::*member)(PlanNotices::Parts),
                                WhileHidden hidden = WhileHidden::Collect,
                                PlanNotices::Parts shows = kEveryPart)
    {
        return new PlanListener(
            window, [window, member](PlanNotices::Parts parts) { (window->*member)(parts); },
            hidden, shows);
    }

    // Hands over what was missed while hidden, if anything.
    void catchUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void take(PlanNotices::Parts parts);

    QWidget *m_window;
    Slot m_slot;
    WhileHidden m_hidden;
    PlanNotices::Parts m_shows;
    PlanNotices::Parts m_missed;
};
