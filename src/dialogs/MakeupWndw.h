#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The make-up course dialog, shown modally within the plan window. Created hidden on first use.
class MakeupWndw : public QDialog, public SingleInstance<MakeupWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<MakeupWndw>; // created hidden on first use

private:
    MakeupWndw();
    ~MakeupWndw() override;
};
