#include "calendar/CalendarWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"

CalendarWndw::CalendarWndw()
{
    setObjectName(QStringLiteral("CalendarWndw"));
    setWindowTitle(QStringLiteral("KLV Course Calendar"));
    CalendarMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 1000, 660, true);

    WindowHooks::CalendarWindow &hooks = WindowHooks::calendar();
    hooks.visible = WindowFrame::visibleHook(this);
    hooks.showsPlan = [w = QPointer<CalendarWndw>(this)] { return w && w->TRCalendar; };
    hooks.buildCourseList = WindowFrame::hook(this, &CalendarWndw::BuildCalendarCourseList);
    hooks.updateFields = WindowFrame::hook(this, &CalendarWndw::UpdateFields);
    hooks.updateButtons = WindowFrame::hook(this, &CalendarWndw::UpdateButtons);
    hooks.updateMenus = WindowFrame::hook(this, &CalendarWndw::UpdateMenus);
    hooks.refresh = WindowFrame::hook<QWidget>(this, &QWidget::update);
    hooks.position = WindowFrame::positionHooks(this, false);
}

CalendarWndw::~CalendarWndw()
{
    WindowHooks::calendar() = {};
}

bool CalendarWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void CalendarWndw::BuildCalendarCourseList()
{
    if (!Module1::gCalendarListDirty)
        return;
    Module1::gCalendarListDirty = false;
}

void CalendarWndw::UpdateFields() { }

void CalendarWndw::UpdateButtons() { }

void CalendarWndw::UpdateMenus() { }

void CalendarWndw::UpdatePatientInfo() { }
