/*
 * Supplies the default look of the plot curves and the text helpers used for plot labels. The Init
 * functions fill the shared Module1 style arrays, and the remaining functions work from their
 * arguments, the installed fonts or the painter they are given. HexToColor reads a colour through
 * two small digit parsers. DrawSubscriptedString walks a marked-up line from left to right,
 * measuring each piece on the painter's own device to place the next one.
 */
#include "plots/PlotStyle.h"

#include "model/Format.h"
#include "model/Module1.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>

namespace Module1 {

void InitBEDPlotColors()
{
    gAcuteColor = gBrightRedC;
    gAcute2Color = gLightRedC;
    gLateColor = gBrightBlueC;
    gLate2Color = gLightBlueC;
    gMajorGridColor = QColor(224, 224, 224);
    gMinorGridColor = QColor(244, 244, 244);
    const QColor family[] = {QColor(255, 64, 64),  QColor(128, 16, 16),   QColor(255, 127, 0),
                             QColor(128, 64, 0),   QColor(64, 255, 64),   QColor(32, 128, 32),
                             QColor(0, 255, 255),  QColor(96, 150, 255),  QColor(255, 128, 255),
                             QColor(64, 16, 128),  QColor(255, 175, 32)};
    // The index carries on from the first loop into the second: the eleven listed colours fill
    // elements 0 to 10, and black fills 11 to 15.
    int i = 0;
    for (const QColor &c : family)
        gBEDColor[i++] = c;
    for (; i < 16; ++i)
        gBEDColor[i] = gBlackC;
}

void InitBEDPlotHeavy()
{
    for (int i = 0; i < 16; ++i)
        gBEDHeavy[i] = false;
}

void InitBEDPlotDashed()
{
    for (int i = 0; i < 16; ++i)
        gBEDDashed[i] = false;
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // The value -1 cannot be a digit, so hexPair can use it to stop reading.
    return -1;
}

// The leading hexadecimal digits of a pair; 0 when there are none.
int hexPair(const QString &pair)
{
    // Each digit shifts the earlier ones up by a factor of 16: "FF" gives 15*16+15 = 255, and "1G"
    // stops at the G and gives 1. With two characters at most, the result stays within a colour
    // channel's range.
    int value = 0;
    for (const QChar c : pair) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

QColor HexToColor(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    if (!t.startsWith(QLatin1String("&h"), Qt::CaseInsensitive))
        return QColor(0, 0, 0);
    // The pairs start after the two-character prefix: "&hFF8000" gives 255, 128, 0. A short "&hFF"
    // gives 255, 0, 0, since mid() past the end is empty, and characters after the third pair are
    // ignored.
    return QColor(hexPair(t.mid(2, 2)), hexPair(t.mid(4, 2)), hexPair(t.mid(6, 2)));
}

QString FontFamilyAvailable(const QString &name)
{
    // The font list needs a GUI application; without one no font is installed.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    // The comparison ignores case but the list's own spelling is returned, so callers can use a
    // name that matches the system's exactly.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return family;
    return QString();
}

bool FontAvailable(const QString &name)
{
    return !FontFamilyAvailable(name).isEmpty();
}

namespace {

int wholeWidth(const QFont &font, const QPaintDevice *device, const QString &text)
{
    const double w = QFontMetricsF(font, device).horizontalAdvance(text);
    // The fraction is dropped to keep whole-pixel positions. A width that is not finite counts as
    // 0, because converting it to int would be undefined.
    return std::isfinite(w) ? int(w) : 0;
}

// The font's size as a whole number, in points, or in pixels for a font sized in pixels.
int textSize(const QFont &font)
{
    // Qt reports a point size of -1 for a font sized in pixels, so a positive value tells which
    // unit applies.
    if (font.pointSizeF() > 0)
        return int(font.pointSizeF());
    return font.pixelSize() > 0 ? font.pixelSize() : 0;
}

QFont withSize(QFont font, int size)
{
    // The size is set in the unit the font already uses, matching what textSize returned.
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
    // Kept so that each sub-script can start from the full-size font and the painter can be given
    // it back.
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
        // With no opening tag left, the remainder is drawn as it stands, so a stray "</sub>"
        // appears as text.
        if (openAt < 0) {
            g.drawText(QPoint(left, y), rest);
            break;
        }
        const qsizetype subAt = openAt + open.size();
        // An unclosed sub-script runs to the end of the line.
        qsizetype closeAt = rest.indexOf(close, subAt, Qt::CaseInsensitive);
        const QString head = rest.left(openAt);
        const QString sub = closeAt < 0 ? rest.mid(subAt) : rest.mid(subAt, closeAt - subAt);
        // For "D<sub>10</sub> Gy", openAt is 1, subAt 6 and closeAt 8, which gives the head "D",
        // the sub-script "10" and " Gy" as the rest for the next pass.
        rest = closeAt < 0 ? QString() : rest.mid(closeAt + close.size());

        if (!head.isEmpty())
            g.drawText(QPoint(left, y), head);
        left += wholeWidth(entryFont, device, head);

        // A size of 12 becomes 10, while 11 stays 11, so small text does not shrink further.
        const QFont subFont = size >= 12 ? withSize(entryFont, size - 2) : entryFont;
        g.setFont(subFont);
        if (!sub.isEmpty())
            g.drawText(QPoint(left, y + drop), sub);
        left += wholeWidth(subFont, device, sub);
        // The next head must be drawn at full size, and this also leaves the painter's font
        // unchanged when the loop ends.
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
    // The rounded hundredths decide the number of decimals: 1.999 becomes 200 and shows none, 2.5
    // becomes 250 and shows one, 2.25 becomes 225 and shows two. A negative remainder also passes
    // this test, which is why negative values show none.
    if (n % 100 <= 0)
        return Format(x, QStringLiteral("##"));
    if (n % 10 <= 0)
        return Format(x, QStringLiteral("##.0"));
    return Format(x, QStringLiteral("##.00"));
}

} // namespace Module1
