#pragma once

#include <QDialog>

// The normal tissue tolerance window, shown modally within the plan window. Created hidden on first
// use.
class ToleranceWndw : public QDialog
{
    Q_OBJECT
public:
    static ToleranceWndw *instance();
    static bool exists();

private:
    ToleranceWndw();
    ~ToleranceWndw() override;
};
