#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The course calendar window: four months of treatment days per course. Created hidden on first
// use; closing it hides it. It installs its hooks (WindowHooks::calendar) when it is created.
class CalendarWndw : public QMainWindow, public MenuHandler, public SingleInstance<CalendarWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<CalendarWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

    // Rebuilds the course list while gCalendarListDirty is set, and clears it.
    void BuildCalendarCourseList();
    void UpdateFields();
    void UpdateButtons();
    // The holiday menu.
    void UpdateMenus();
    // The patient line from gPatient and the plan's doctor.
    void UpdatePatientInfo();
    // Lays the included, non-simulation courses back to back in course order, then
    // recalculates the plan.
    void DoAutoSequence();

    // True while the window shows the plan's courses, false while it shows the equivalent
    // single course.
    bool TRCalendar = true;

private:
    CalendarWndw();
    ~CalendarWndw() override;
};
