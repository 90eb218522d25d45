/*
 * Each accessor holds one group of hooks in a local static built on its first call, so static
 * initialisers elsewhere can already take its address.
 */
#include "model/WindowHooks.h"

namespace WindowHooks {

PlanWindow &plan()
{
    static PlanWindow hooks;
    return hooks;
}

ESCWindow &esc()
{
    static ESCWindow hooks;
    return hooks;
}

CalendarWindow &calendar()
{
    static CalendarWindow hooks;
    return hooks;
}

PreviewWindow &preview()
{
    static PreviewWindow hooks;
    return hooks;
}

PlotWindow &plot()
{
    static PlotWindow hooks;
    return hooks;
}

DatabaseWindow &database()
{
    static DatabaseWindow hooks;
    return hooks;
}

MessageBoxes &messages()
{
    static MessageBoxes hooks;
    return hooks;
}

void clearWindows()
{
    // Assigning an empty group drops its functions but keeps the object, so pointers to it stay
    // valid.
    plan() = {};
    esc() = {};
    calendar() = {};
    preview() = {};
    plot() = {};
    database() = {};
}

} // namespace WindowHooks
