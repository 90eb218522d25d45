#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The equivalent single course calculator. Created hidden on first use; closing it hides it.
class ESCWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static ESCWndw *instance();
    static bool exists();

    bool handleMenuItem(const QString &name, int index) override;

private:
    ESCWndw();
    ~ESCWndw() override;
};
