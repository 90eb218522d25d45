#pragma once

class QPainter;
class RegimenClass;

// The calculator's BED banner, drawn over its backdrop.
namespace ESCCore {

// Draws the banner of course into a width x height area at (0, 0): the title at the top, the
// value line centred with its label lowered after it. Font sizes are pixels (12, 20, 18).
void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height);

} // namespace ESCCore
