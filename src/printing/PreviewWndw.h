#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The document preview window. Created hidden on first use; closing it hides it.
class PreviewWndw : public QMainWindow, public MenuHandler, public SingleInstance<PreviewWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PreviewWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

private:
    PreviewWndw();
    ~PreviewWndw() override;
};
