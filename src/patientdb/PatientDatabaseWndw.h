#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The patient database window. Created hidden on first use; closing it hides it. It installs its
// hooks (WindowHooks::database) when it is created.
class PatientDatabaseWndw : public QMainWindow,
                            public MenuHandler,
                            public SingleInstance<PatientDatabaseWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PatientDatabaseWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

    // Refills the fourteen day lists of the two-week outlook.
    void UpdateWeekLists();
    // "Save to Database" of the plan window: stores the open plan.
    void savePlan();

private:
    PatientDatabaseWndw();
    ~PatientDatabaseWndw() override;
};
