#include "calendar/CalendarWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

CalendarWndw::CalendarWndw()
{
    setObjectName(QStringLiteral("CalendarWndw"));
    setWindowTitle(QStringLiteral("KLV Course Calendar"));
    CalendarMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 660, true);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kCalendarWindow, false);
}

CalendarWndw::~CalendarWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kCalendarWindow);
}

bool CalendarWndw::handleMenuItem(const QString &, int)
{
    return false;
}
