#pragma once

#include "app/widgets/SingleInstance.h"

#include <QDialog>

// The course biology dialog: edits the biological parameters of Module1::gActiveCourse. Created
// hidden on first use, within the parent window given to its accessor.
class BiologyWndw : public QDialog, public SingleInstance<BiologyWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<BiologyWndw>; // created hidden on first use

private:
    explicit BiologyWndw(QWidget *parent = nullptr);
    ~BiologyWndw() override;
};
