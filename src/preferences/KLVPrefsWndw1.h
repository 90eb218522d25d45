#pragma once

#include <QDialog>

// The preferences window, shown modally within the plan window. Created hidden on first use.
class KLVPrefsWndw1 : public QDialog
{
    Q_OBJECT
public:
    static KLVPrefsWndw1 *instance();
    static bool exists();

private:
    KLVPrefsWndw1();
    ~KLVPrefsWndw1() override;
};
