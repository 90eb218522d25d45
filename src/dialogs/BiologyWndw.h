#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The course biology dialog: edits the biological parameters of Module1::gActiveCourse. Created
// hidden on first use.
class BiologyWndw : public QDialog, public SingleInstance<BiologyWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<BiologyWndw>; // created hidden on first use

private:
    BiologyWndw();
    ~BiologyWndw() override;
};
