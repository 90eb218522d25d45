/*
 * Turns a window name into the one instance of its class, so callers need no window headers.
 */
#include "app/WindowRegistry.h"

#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"

namespace WindowRegistry {

QWidget *make(Shell::Window window)
{
    using Shell::Window;
    // Without a default label, compilers can warn when a new enumerator has no case.
    switch (window) {
    case Window::Plan:
        return KLVWndw::instance();
    case Window::Calculator:
        return ESCWndw::instance();
    case Window::Calendar:
        return CalendarWndw::instance();
    case Window::Preview:
        return PreviewWndw::instance();
    case Window::Plots:
        return PlotWndw::instance();
    case Window::PatientDatabase:
        return PatientDatabaseWndw::instance();
    }
    // Reached only by a value outside the enumerators listed above.
    return nullptr;
}

} // namespace WindowRegistry
