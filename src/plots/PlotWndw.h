#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The plot window. Created hidden on first use; closing it hides it.
class PlotWndw : public QMainWindow, public MenuHandler, public SingleInstance<PlotWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PlotWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    // Selects the current plot (gWhichPlot) in the window's plot menu.
    void UpdateMenu() { }
    // Redraws the plot.
    void UpdatePlots() { update(); }

private:
    PlotWndw();
    ~PlotWndw() override;
};
