#include "calendar/CalendarWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCalc.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>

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

void CalendarWndw::DoAutoSequence()
{
    RegimenClass *previous = nullptr;
    for (RegimenClass &c : Module1::gCourse) {
        if (!c.include || c.simulation)
            continue;
        if (previous) {
            // The previous course's length by its type (LDR and implants too).
            Module1::CalcCourseDays(*previous);
            const double end = previous->startDate.TotalSeconds()
                    + double(std::max(previous->numDays - 1, 0)) * DateTime::SecondsPerDay;
            c.startDate = DateTime::fromTotalSeconds(
                    Module1::GetNextTxDay(c, end, std::max(previous->TxDaysPerWk, 5)));
            c.startDate.setNoon();
            Module1::CalcCourseDays(c);
        }
        previous = &c;
    }
    if (!previous)
        return;
    if (isVisible()) {
        Module1::gCalendarListDirty = true;
        BuildCalendarCourseList();
        update();
    } else {
        Module1::gCalendarListDirty = true;
    }
    PlanCore::HandleTRChanged();
}
