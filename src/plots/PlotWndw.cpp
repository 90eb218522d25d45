#include "plots/PlotWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowHooks.h"

PlotWndw::PlotWndw()
{
    setObjectName(QStringLiteral("PlotWndw"));
    setWindowTitle(QStringLiteral("Graphs"));
    PlotMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 490, 560, false, QSize(490, 560));
    setMaximumSize(32000, 32000);

    WindowHooks::PlotWindow &hooks = WindowHooks::plot();
    hooks.visible = WindowFrame::visibleHook(this);
    hooks.updateMenu = WindowFrame::hook(this, &PlotWndw::UpdateMenu);
    hooks.updatePlots = WindowFrame::hook(this, &PlotWndw::UpdatePlots);
    hooks.position = WindowFrame::positionHooks(this, true);
}

PlotWndw::~PlotWndw()
{
    WindowHooks::plot() = {};
}

bool PlotWndw::handleMenuItem(const QString &, int)
{
    return false;
}

void PlotWndw::UpdateMenu()
{
    ++m_updateMenuRuns;
}

void PlotWndw::UpdatePlots()
{
    ++m_updatePlotsRuns;
    update();
}
