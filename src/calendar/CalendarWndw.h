#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The course calendar window: four months of treatment days per course. Created hidden on first
// use; closing it hides it.
class CalendarWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static CalendarWndw *instance();
    static bool exists();

    bool handleMenuItem(const QString &name, int index) override;

private:
    CalendarWndw();
    ~CalendarWndw() override;
};
