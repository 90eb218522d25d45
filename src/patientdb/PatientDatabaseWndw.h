#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The patient database window. Created hidden on first use; closing it hides it.
class PatientDatabaseWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static PatientDatabaseWndw *instance();
    static bool exists();

    bool handleMenuItem(const QString &name, int index) override;

private:
    PatientDatabaseWndw();
    ~PatientDatabaseWndw() override;
};
