#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The normal tissue tolerance window, shown modally within the plan window. Created hidden on first
// use.
class ToleranceWndw : public QDialog, public SingleInstance<ToleranceWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ToleranceWndw>; // created hidden on first use

private:
    ToleranceWndw();
    ~ToleranceWndw() override;
};
