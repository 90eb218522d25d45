#include "plots/PlotWndw.h"

#include "app/MenuBar.h"
#include "app/widgets/WindowFrame.h"
#include "model/WindowsStateClass.h"

PlotWndw::PlotWndw()
{
    setObjectName(QStringLiteral("PlotWndw"));
    setWindowTitle(QStringLiteral("Graphs"));
    PlotMenuBar::instance()->install(this);
    WindowFrame::setContent(this, 490, 560, false, QSize(490, 560));
    setMaximumSize(32000, 32000);
    WindowFrame::registerPositionHooks(this, WindowsStateClass::kPlotWindow, true);
}

PlotWndw::~PlotWndw()
{
    WindowFrame::unregisterPositionHooks(WindowsStateClass::kPlotWindow);
}

bool PlotWndw::handleMenuItem(const QString &, int)
{
    return false;
}
