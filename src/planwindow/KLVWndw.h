#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The plan window: the application's main document window.
class KLVWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static KLVWndw *instance();
    static bool exists();

    // Loads a klv document into the plan as the Open command does; false when it was not
    // loaded.
    bool OpenFile(const QString &path);

    bool handleMenuItem(const QString &name, int index) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    KLVWndw();
    ~KLVWndw() override;
};
