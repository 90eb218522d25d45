#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The preferences window, shown modally within the plan window. Created hidden on first use.
class KLVPrefsWndw1 : public QDialog, public SingleInstance<KLVPrefsWndw1>
{
    Q_OBJECT
public:
    friend class SingleInstance<KLVPrefsWndw1>; // created hidden on first use

private:
    KLVPrefsWndw1();
    ~KLVPrefsWndw1() override;
};
