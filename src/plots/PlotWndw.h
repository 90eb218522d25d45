#pragma once

#include "app/widgets/SingleInstance.h"

#include "app/MenuHandler.h"

#include <QMainWindow>

// The plot window. Created hidden on first use; closing it hides it. It installs its hooks
// (WindowHooks::plot, reached through Module1::UpdatePlots) when it is created.
class PlotWndw : public QMainWindow, public MenuHandler, public SingleInstance<PlotWndw>
{
    Q_OBJECT
public:
    friend class SingleInstance<PlotWndw>; // created hidden on first use

    bool handleMenuItem(const QString &name, int index) override;
    // Selects the current plot (gWhichPlot) in the window's plot menu.
    void UpdateMenu();
    // Redraws the plot.
    void UpdatePlots();

    // Runs of UpdateMenu and UpdatePlots since the window was made, which tell a test that a
    // refresh reached it.
    int updateMenuRuns() const { return m_updateMenuRuns; }
    int updatePlotsRuns() const { return m_updatePlotsRuns; }

private:
    PlotWndw();
    ~PlotWndw() override;

    int m_updateMenuRuns = 0;
    int m_updatePlotsRuns = 0;
};
