/*
 * Draws a line of text with lowered sub-scripts and writes short numbers for use in them.
 * DrawSubscriptedString cuts the line at its tags into plain and lowered runs and moves one left
 * edge along by each run's width. FormatForSubscript picks a mask by the decimals that the rounded
 * hundredths need.
 */
#include "plots/core/PlotStyle.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "printing/core/PageGraphics.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace Module1 {

namespace {

int wholeWidth(const QFont &font, const QPaintDevice *device, const QString &text)
{
    // Fractions are dropped run by run, so a run 10.7 wide moves the next one on by 10. A width
    // that is not finite counts as 0, since converting it to int is undefined.
    const double w = Printing::textAdvance(font, device, text);
    return std::isfinite(w) ? int(w) : 0;
}

// The font's size as a whole number, in points, or in pixels for a font sized in pixels.
int textSize(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return int(font.pointSizeF());
    return font.pixelSize() > 0 ? font.pixelSize() : 0;
}

QFont withSize(QFont font, int size)
{
    if (font.pointSizeF() > 0)
        font.setPointSize(size);
    else
        font.setPixelSize(size);
    return font;
}

} // namespace

void DrawSubscriptedString(QPainter &g, const QString &text, int x, int y)
{
    static const QString open = QStringLiteral("<sub>");
    static const QString close = QStringLiteral("</sub>");
    const QFont entryFont = g.font();
    const QPaintDevice *device = g.device();
    const QFontMetrics fm(entryFont, device);
    const int drop = fm.height() - fm.ascent() + 1;
    const int size = textSize(entryFont);

    QString rest = text;
    int left = x;
    // Each pass consumes at least one "<sub>", so the loop ends.
    while (!rest.isEmpty()) {
        const qsizetype openAt = rest.indexOf(open, 0, Qt::CaseInsensitive);
        if (openAt < 0) {
            Printing::drawLine(g, rest, QPoint(left, y));
            break;
        }
        const qsizetype subAt = openAt + open.size();
        // An unclosed sub-script runs to the end of the line.
        qsizetype closeAt = rest.indexOf(close, subAt, Qt::CaseInsensitive);
        const QString head = rest.left(openAt);
        const QString sub = closeAt < 0 ? rest.mid(subAt) : rest.mid(subAt, closeAt - subAt);
        rest = closeAt < 0 ? QString() : rest.mid(closeAt + close.size());

        if (!head.isEmpty())
            Printing::drawLine(g, head, QPoint(left, y));
        left += wholeWidth(entryFont, device, head);

        const QFont subFont = size >= 12 ? withSize(entryFont, size - 2) : entryFont;
        g.setFont(subFont);
        if (!sub.isEmpty())
            Printing::drawLine(g, sub, QPoint(left, y + drop));
        left += wholeWidth(subFont, device, sub);
        // The next plain run is drawn in the painter's font but measured with entryFont, so the
        // two must agree again here.
        g.setFont(entryFont);
    }
}

QString FormatForSubscript(double x)
{
    if (!std::isfinite(x))
        return Format(0, QStringLiteral("##"));
    // Hundredths, rounded half away from zero, kept inside Int32.
    const double hundredths = std::round(qBound(-2147483647.0, x * 100, 2147483647.0));
    const qint32 n = qint32(hundredths);
    // The remainder takes the sign of n, so a negative number stops here: -2.5 gives -250,
    // remainder -50. For 2.5, n is 250: 50 remains by 100 and 0 by 10, hence one decimal; 2.25
    // gives 225 and two.
    if (n % 100 <= 0)
        return Format(x, QStringLiteral("##"));
    if (n % 10 <= 0)
        return Format(x, QStringLiteral("##.0"));
    return Format(x, QStringLiteral("##.00"));
}

} // namespace Module1
