/*
 * Turns the globals of Module1 into the text sizes, font and model label that plots use, and cuts
 * lines into dashes. Both sizes come from a table through one shared lookup that falls back to a
 * standard size, and fonts are built from the application font and kept for later calls. The dash
 * code walks a segment pixel by pixel, rounding each step with nearest, and hands the phase back
 * to the caller. The segments of one curve must therefore be passed in drawing order with the same
 * phase variable.
 */
#include "plots/core/PlotHelpers.h"

#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageGraphics.h"
#include "radiobiology/ModelParameters.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>

namespace PlotCore {

namespace {

int tableSize(const QList<qint32> &table, int standard)
{
    const qint32 i = Module1::gFontSizeIndex;
    // Index 0 counts as no choice, so the table's first entry is never read; a negative index or
    // one past the end also gives the standard size.
    if (i <= 0 || i >= table.size())
        return standard;
    // A stored size of 0 or less falls back too, so the result is positive as long as the standard
    // is.
    return table[i] > 0 ? table[i] : standard;
}

} // namespace

int LabelSize()
{
    return tableSize(Module1::gFontSizes, 10);
}

int TitleSize()
{
    // The stored title size of the 16-point step (28) breaks the rising table; 18 keeps it
    // between its neighbours.
    if (Module1::gFontSizeIndex == 7)
        return 18;
    return tableSize(Module1::gTitleSizes, 12);
}

QString GetPlotFont()
{
    if (Module1::FontAvailable(Module1::gFontName))
        return Module1::gFontName;
    return QStringLiteral("System");
}

QFont plotFont(int size, bool bold)
{
    struct KeptFont
    {
        QFont application;
        QString family;
        int size;
        bool bold;
        QFont font;
    };
    // The fonts of the last paints, by what they are made from: a copy shares the font engine
    // already looked up. Dropped with the other caches.
    static KeptCaches::Cache<QList<KeptFont>> keptFonts("plot fonts");
    QList<KeptFont> &kept = keptFonts.contents();
    const QFont application = QGuiApplication::font();
    // As GetPlotFont names it: the chosen font when it is installed, else the system's.
    const QString family = Module1::gFontName != QLatin1String("System")
        ? Module1::FontFamilyAvailable(Module1::gFontName)
        : QString();
    const bool system = family.isEmpty();
    // The application font is part of the match because each font starts as a copy of it; without
    // it a changed application font would keep giving the old look.
    for (const KeptFont &k : std::as_const(kept))
        if (k.size == size && k.bold == bold && k.family == family && k.application == application)
            return k.font;
    QFont font = application;
    if (!system)
        font.setFamily(family);
    // Qt refuses a pixel size of 0 or less, so a tiny plot still gets a font one pixel high.
    font.setPixelSize(qMax(1, size));
    font.setBold(bold);
    font.setItalic(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    constexpr qsizetype kKeptFonts = 16;
    // The list is in order of making, so a seventeenth font pushes out the one made first, even if
    // it was used a moment ago.
    if (kept.size() >= kKeptFonts)
        kept.removeFirst();
    kept.append({application, family, size, bold, font});
    return font;
}

QString GetPlotModality(qint32 courseType, double firstValue, double secondValue, bool acute)
{
    if (Module1::gModel == kModelKLV)
        return QStringLiteral("KLV");
    if (Module1::gModel != kModelLQ)
        return QString();
    if (courseType != kSRS && courseType != kHDR && courseType != kSBRT)
        return QStringLiteral("LQ");
    // Only the three course types let through above depend on the mode; a mode that is neither of
    // these two gives an empty label.
    switch (Module1::GetLQMode(acute)) {
    case kLQ:
        return QStringLiteral("LQ");
    case kLQL:
        return QStringLiteral("LQ<sub>") + Module1::FormatForSubscript(firstValue)
            + QStringLiteral("</sub>-L<sub>") + Module1::FormatForSubscript(secondValue)
            + QStringLiteral("</sub>");
    default:
        return QString();
    }
}

int whole(double v)
{
    return Printing::toCoordinate(v);
}

int nearest(double v)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return std::isfinite(v) ? Printing::toCoordinate(std::floor(v + 0.5)) : 0;
}

QVector<QLine> dashedPieces(int x1, int y1, int x2, int y2, int &dashPhase)
{
    QVector<QLine> pieces;
    // The differences are taken as doubles, since two far apart int coordinates could overflow
    // when subtracted.
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Bounded by the largest coordinate, so a wild segment cannot run for ever.
    const double steps = std::floor(std::min(length, double(2 * Printing::kMaxCoordinate)) + 0.5);
    // A length that rounds to 0 ends here, before the divisions by length below.
    if (!(steps >= 1))
        return pieces;
    // Brings any phase the caller holds into 0 to 19, a negative one too: -3 becomes 17.
    dashPhase = ((dashPhase % 20) + 20) % 20;
    QPoint previous(x1, y1);
    const int n = int(steps);
    for (int i = 1; i <= n; ++i) {
        const QPoint step(nearest(x1 + dx / length * i), nearest(y1 + dy / length * i));
        // Two steps can round to the same pixel; skipping the repeat keeps the phase counting
        // pixels moved, not loop turns.
        if (step == previous)
            continue;
        if (dashPhase < 10) {
            // A step that starts where the last piece ended lengthens it, so a dash is one line.
            // From (0,0) to (25,0) at phase 0 this gives 0 to 10 and 20 to 25, and leaves the
            // phase at 5.
            if (!pieces.isEmpty() && pieces.last().p2() == previous)
                pieces.last().setP2(step);
            else
                pieces.append(QLine(previous, step));
        }
        if (++dashPhase >= 20)
            dashPhase = 0;
        previous = step;
    }
    return pieces;
}

void DrawDashedLine(QPainter &g, int x1, int y1, int x2, int y2, int &dashPhase)
{
    for (const QLine &piece : dashedPieces(x1, y1, x2, y2, dashPhase))
        g.drawLine(piece);
}

} // namespace PlotCore
