#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The document preview window. Created hidden on first use; closing it hides it.
class PreviewWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static PreviewWndw *instance();
    static bool exists();

    bool handleMenuItem(const QString &name, int index) override;

private:
    PreviewWndw();
    ~PreviewWndw() override;
};
