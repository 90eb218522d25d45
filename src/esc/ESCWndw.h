#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The equivalent single course calculator. Created hidden on first use; closing it hides it.
class ESCWndw : public QMainWindow, public MenuHandler, public SingleInstance<ESCWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<ESCWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

private:
    ESCWndw();
    ~ESCWndw() override;
};
