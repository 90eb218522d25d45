#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The course calendar window: four months of treatment days per course. Created hidden on first
// use; closing it hides it.
class CalendarWndw : public QMainWindow, public MenuHandler, public SingleInstance<CalendarWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<CalendarWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

private:
    CalendarWndw();
    ~CalendarWndw() override;
};
