#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The preferences window, shown modally within the plan window, its parent. Created hidden on
// first use.
class KLVPrefsWndw1 : public QDialog, public SingleInstance<KLVPrefsWndw1>
{
    Q_OBJECT
public:
    friend class SingleInstance<KLVPrefsWndw1>; // created hidden on first use

private:
    explicit KLVPrefsWndw1(QWidget *parent = nullptr);
    ~KLVPrefsWndw1() override;
};
