#pragma once

#include <QColor>
#include <QString>

class QPainter;

namespace Module1 {

// Plot colour and line-style defaults of the curves. The colours copy the named colour
// constants, so those must be set first; element 16 of each array is left alone.
void InitBEDPlotColors();
void InitBEDPlotHeavy();
void InitBEDPlotDashed();

// "&hRRGGBB" to a colour. Spaces are removed first and the prefix is matched in any letter
// case; each pair reads its leading hexadecimal digits (none, or past the end, gives 0).
// A text without the prefix gives black.
QColor HexToColor(const QString &text);

// Whether an installed font family has this name (letter case ignored). False without a
// GUI application, where there is no font list.
bool FontAvailable(const QString &name);
// The installed family's name as the system lists it, or empty when there is none.
QString FontFamilyAvailable(const QString &name);

// Draws one line with its left edge at x and its baseline at y in the painter's font, where
// "<sub>" and "</sub>" enclose sub-scripts (not nested). A sub-script is lowered by the
// descent of the full-size text plus 1 and drawn 2 points smaller from 12 points up. The
// painter's font is the same afterwards.
void DrawSubscriptedString(QPainter &g, const QString &text, int x, int y);

// A number as the short text of a sub-script: no decimals for a whole number (or any
// negative value), one for a non-zero tenth only, else two.
QString FormatForSubscript(double x);

} // namespace Module1
