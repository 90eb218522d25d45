#include "plots/PlotStyle.h"

#include "model/Module1.h"

// Placeholder until the plot styles are built.
namespace Module1 {
void InitBEDPlotColors() {}
void InitBEDPlotHeavy() {}
void InitBEDPlotDashed() {}
QColor HexToColor(const QString &) { return QColor(0, 0, 0); }
bool FontAvailable(const QString &) { return false; }
} // namespace Module1
