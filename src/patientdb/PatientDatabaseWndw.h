#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The patient database window. Created hidden on first use; closing it hides it.
class PatientDatabaseWndw : public QMainWindow, public MenuHandler, public SingleInstance<PatientDatabaseWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PatientDatabaseWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

private:
    PatientDatabaseWndw();
    ~PatientDatabaseWndw() override;
};
