#pragma once

#include "app/MenuHandler.h"

#include <QMainWindow>

// The plot window. Created hidden on first use; closing it hides it.
class PlotWndw : public QMainWindow, public MenuHandler
{
    Q_OBJECT
public:
    static PlotWndw *instance();
    static bool exists();

    bool handleMenuItem(const QString &name, int index) override;
    // Selects the current plot (gWhichPlot) in the window's plot menu.
    void UpdateMenu() { }
    // Redraws the plot.
    void UpdatePlots() { update(); }

private:
    PlotWndw();
    ~PlotWndw() override;
};
