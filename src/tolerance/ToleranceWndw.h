#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The normal tissue tolerance window, shown modally within its parent window (the plan window).
// Created hidden on first use, within the parent window given to its accessor.
class ToleranceWndw : public QDialog, public SingleInstance<ToleranceWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ToleranceWndw>; // created hidden on first use

private:
    explicit ToleranceWndw(QWidget *parent = nullptr);
    ~ToleranceWndw() override;
};
