#include "app/WindowRegistry.h"

#include "app/widgets/WindowFrame.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"

namespace WindowRegistry {

QWidget *make(Window window)
{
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
    return nullptr;
}

void showInFront(Window window)
{
    WindowFrame::showInFront(make(window));
}

} // namespace WindowRegistry
