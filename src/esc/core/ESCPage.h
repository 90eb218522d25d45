#pragma once

class QPainter;

// The calculator's printed page (preview document 1): header and footer, the model in use and
// the equivalent course, drawn in page units (72 to the inch).
namespace ESCCore {

// One page with its top-left corner at (x, y). Without a painter nothing is drawn.
void DrawPage(QPainter *g, int x, int y, int width, int height);

// Registers the page with the printing layer as the calculator window's (what printing that
// window prints), and removes it.
void RegisterESCPage();
void UnregisterESCPage();

} // namespace ESCCore
