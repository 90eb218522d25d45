#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The document preview window. Created hidden on first use; closing it hides it. It installs
// its hooks (WindowHooks::preview) when it is created.
class PreviewWndw : public QMainWindow, public MenuHandler, public SingleInstance<PreviewWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PreviewWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;

    // Rebuilds the document and page pop-up menus for the current gWhichPreview.
    void Validate();

    // Runs of Validate since the window was made, which tell a test that a refresh reached it.
    int validateRuns() const { return m_validateRuns; }

private:
    PreviewWndw();
    ~PreviewWndw() override;

    int m_validateRuns = 0;
};
