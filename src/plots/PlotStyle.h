#pragma once

#include <QColor>
#include <QString>

namespace Module1 {

// Plot colour and line-style defaults of the curves.
void InitBEDPlotColors();
void InitBEDPlotHeavy();
void InitBEDPlotDashed();

// "&hRRGGBB" (blanks ignored) to a colour; any other text gives black.
QColor HexToColor(const QString &text);

// Whether a font of that family is installed.
bool FontAvailable(const QString &name);

} // namespace Module1
