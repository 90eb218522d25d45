#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The make-up course dialog, shown modally within its parent window (the plan window). Created
// hidden on first use, within the parent window given to its accessor.
class MakeupWndw : public QDialog, public SingleInstance<MakeupWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<MakeupWndw>; // created hidden on first use

private:
    explicit MakeupWndw(QWidget *parent = nullptr);
    ~MakeupWndw() override;
};
