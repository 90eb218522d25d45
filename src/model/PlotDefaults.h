#pragma once

#include <QColor>
#include <QString>

class IsoEffectClass;

namespace Module1 {

// Plot colour and line-style defaults of the curves. The colours copy the named colour
// constants, so those must be set first; element 16 of each array is left alone.
void InitBEDPlotColors();
void InitBEDPlotHeavy();
void InitBEDPlotDashed();

// Copies the curve switches, colours and line styles now chosen into a stored curve set
// (the alpha and beta curves take the fifth and sixth family styles).
void TakePlotStyle(IsoEffectClass &set);

// "&hRRGGBB" to a colour. Spaces are removed first and the prefix is matched in any letter
// case; each pair reads its leading hexadecimal digits (none, or past the end, gives 0).
// A text without the prefix gives black.
QColor HexToColor(const QString &text);

// Whether an installed font family has this name (letter case ignored). False without a
// GUI application, where there is no font list.
bool FontAvailable(const QString &name);
// The installed family's name as the system lists it, or empty when there is none.
QString FontFamilyAvailable(const QString &name);

} // namespace Module1
