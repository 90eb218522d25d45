#pragma once

#include <QString>

class QPainter;

namespace Module1 {

// Draws one line with its left edge at x and its baseline at y in the painter's font, where
// "<sub>" and "</sub>" enclose sub-scripts (not nested). A sub-script is lowered by the
// descent of the full-size text plus 1 and drawn 2 points smaller from 12 points up. The
// painter's font is the same afterwards.
void DrawSubscriptedString(QPainter &g, const QString &text, int x, int y);

// A number as the short text of a sub-script: no decimals for a whole number (or any
// negative value), one for a non-zero tenth only, else two.
QString FormatForSubscript(double x);

} // namespace Module1
