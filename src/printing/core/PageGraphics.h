#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>

class QPaintDevice;
class QPainter;

// Text on a printed page. Pages are drawn in 72 units per inch, so a font of n points is n
// units high whatever the device: page fonts are sized in units (pixels of the painter's
// coordinate system), never in device points, and are laid out unhinted so that a width
// measured here is the width drawn at any resolution.
namespace Printing {

// The smallest size, in page units, a wrapped text is set in so that its numbers fit.
constexpr int kSmallestTextSize = 5;

// Largest coordinate a page uses (far beyond any paper), so sums of heights stay in range.
constexpr int kMaxCoordinate = 1 << 24;

// A value as a page coordinate: truncated toward zero, clamped to +-kMaxCoordinate, 0 when
// not finite.
int toCoordinate(double value);

// The page font ("System": the application's font family) at a size in points.
QFont pageFont(int points, bool bold = false, bool italic = false);
// Sets the painter's font to pageFont.
void setPageFont(QPainter &g, int points, bool bold = false, bool italic = false);

// Metrics of the painter's current font, in page units.
int lineHeight(const QPainter &g); // text height: ascent + descent
int ascent(const QPainter &g);
int stringWidth(const QPainter &g, const QString &text); // fraction dropped
// QFontMetricsF(font, device).horizontalAdvance(text), kept for the texts measured before.
double textAdvance(const QFont &font, const QPaintDevice *device, const QString &text);
// Every word of the text (between blanks) is at most width wide in the font: wrapped to that
// width, no word breaks inside itself.
bool wordsFit(const QFont &font, const QPaintDevice *device, const QString &text, double width);

// Height of the text wrapped to wrapWidth (0 or less: no wrapping): its line count times
// the line height. An empty text takes one line. Wrapped, a line ends at a blank or after the
// hyphen of a compound word; a word too wide for a line of its own breaks with a hyphen added.
// A number never breaks inside itself or from its unit ("14370 cGy", "200.0 cGy/hr"): where
// one is wider than wrapWidth, the text is set smaller (down to kSmallestTextSize) until each
// fits; a word up to 2 units smaller keeps whole. drawString draws it so.
int stringHeight(const QPainter &g, const QString &text, int wrapWidth);

// Draws one line of text with its baseline starting at `at`, as QPainter::drawText does.
// While a picture is drawn in part, a line wholly outside the pixels drawn is passed over.
void drawLine(QPainter &g, const QString &text, QPoint at);

// For its lifetime, the pixels of the picture `device` that are drawn (its painter is clipped
// to them): text lines wholly outside are not drawn.
class DrawnPixels
{
public:
    DrawnPixels(const QPaintDevice *device, const QRegion &pixels);
    ~DrawnPixels();
    DrawnPixels(const DrawnPixels &) = delete;
    DrawnPixels &operator=(const DrawnPixels &) = delete;

    // True when the device pixels `pixels` of the painter's device may be drawn.
    static bool mayDraw(const QPainter &g, const QRect &pixels);

private:
    const QPaintDevice *m_device;
    QRegion m_pixels;
    DrawnPixels *m_outer;
};

// Draws the text with its first baseline at (x, y), wrapped to wrapWidth (0 or less: one
// line per paragraph); later lines are one line height apart.
void drawString(QPainter &g, const QString &text, int x, int y, int wrapWidth = 0);
// On a picture's painter: draws the line as Module1::DrawSubscriptedString draws it, its
// runs laid out once, and returns true. On any other painter false; nothing is drawn.
bool drawSubscriptedLine(QPainter &g, const QString &text, int x, int y);
// The width of a line as Module1::DrawSubscriptedString draws it, in page units.
int subscriptedWidth(const QPainter &g, const QString &text);
// A sub-scripted text cut at its blanks (outside the sub-scripts, never between a number and
// its unit) into lines no wider than wrapWidth, each with its markup; a word wider than
// wrapWidth stands on a line of its own. One line for an empty text or a wrapWidth of 0 or less.
QStringList subscriptedLines(const QPainter &g, const QString &text, int wrapWidth);
// For its lifetime, the painter's font is the size at which every word of the sub-scripted
// text (a number with its unit as one) fits wrapWidth: its own, or smaller down to
// kSmallestTextSize. Its lines are then measured and drawn in that font.
class FittedSubscriptFont
{
public:
    FittedSubscriptFont(QPainter &g, const QString &text, int wrapWidth);
    ~FittedSubscriptFont();
    FittedSubscriptFont(const FittedSubscriptFont &) = delete;
    FittedSubscriptFont &operator=(const FittedSubscriptFont &) = delete;

private:
    QPainter &m_g;
    QFont m_entry;
    bool m_changed = false;
};
// Draws the sub-scripted text with its first baseline at (x, y), wrapped to wrapWidth as
// subscriptedLines cuts it, in the font FittedSubscriptFont sets; later lines are one line
// height apart. subscriptedHeight: its line count times that line height.
void drawSubscriptedString(QPainter &g, const QString &text, int x, int y, int wrapWidth);
int subscriptedHeight(QPainter &g, const QString &text, int wrapWidth);
// Draws the text on one line at baseline (x, y), shortened with an ellipsis to fit width.
void drawCondensedString(QPainter &g, const QString &text, int x, int y, int width);

} // namespace Printing
