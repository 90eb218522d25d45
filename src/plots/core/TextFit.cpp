/*
 * Fits plot texts into the pixels they are given by a ladder of measures: as they stand, broken
 * into lines, set smaller, and at last cut with an ellipsis. Every measurement depends on the
 * painter's current font, so fitCentredLine and layoutBlock set each trial font before they
 * measure, and leave the painter at the last one. A caller has to draw with the font that comes
 * back in the result, or the measured room no longer holds.
 */
#include "plots/core/TextFit.h"

#include "plots/core/PlotHelpers.h"
#include "printing/core/PageGraphics.h"

#include <QPainter>
#include <algorithm>

namespace PlotCore {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");
const QString kOpen = QStringLiteral("<sub>");
const QString kClose = QStringLiteral("</sub>");

int widthOf(const QPainter &g, const QString &text)
{
    return Printing::subscriptedWidth(g, text);
}

// The text less its last shown character; a sub-script left empty goes with its tags.
QString withoutLast(QString text)
{
    // A character taken from the closing tag itself would leave broken mark-up to be measured and
    // shown as text, so this case is handled apart.
    if (!text.endsWith(kClose, Qt::CaseInsensitive)) {
        text.chop(1);
        return text;
    }
    QString inner = text.left(text.size() - kClose.size());
    if (!inner.endsWith(kOpen, Qt::CaseInsensitive))
        inner.chop(1);
    if (inner.endsWith(kOpen, Qt::CaseInsensitive))
        return inner.left(inner.size() - kOpen.size());
    return inner + kClose;
}

} // namespace

QString elidedText(const QPainter &g, const QString &text, int width)
{
    if (widthOf(g, text) <= width)
        return text;
    QString shown = text;
    // Each pass takes a character off, so the loop ends.
    while (!shown.isEmpty()) {
        shown = withoutLast(shown);
        // Blanks are dropped from a copy, so the ellipsis follows a word directly while shown
        // still shrinks by one character a pass.
        QString candidate = shown;
        while (candidate.endsWith(QLatin1Char(' ')))
            candidate.chop(1);
        candidate += kEllipsis;
        if (widthOf(g, candidate) <= width)
            return candidate;
    }
    // Reached when even the bare ellipsis is wider than width, as with a zero or negative width,
    // so the result can exceed it.
    return kEllipsis;
}

QStringList wrappedText(const QPainter &g, const QString &text, int width)
{
    if (widthOf(g, text) <= width)
        return {text};
    QStringList lines;
    const qsizetype equals = text.indexOf(QLatin1String(" = "));
    // In "Te = 5" the blank is at 2: the name becomes "Te =" and the value "5". Both halves have
    // to fit, otherwise the whole text is broken at its blanks below.
    if (equals > 0) {
        const QString name = text.left(equals + 2), value = text.mid(equals + 3);
        if (widthOf(g, name) <= width && widthOf(g, value) <= width)
            return {name, value};
    }
    for (const QString &line : Printing::subscriptedLines(g, text, width))
        lines << elidedText(g, line, width);
    return lines;
}

FittedLine fitCentredLine(QPainter &g, const QString &text, int size, bool bold, int least,
                          int centre, int low, int high, const QString &centredBy)
{
    const int room = std::max(0, high - low);
    FittedLine fitted;
    for (int s = size;; --s) {
        fitted.font = plotFont(s, bold);
        g.setFont(fitted.font);
        // A pixel more: widths are measured with their fraction dropped.
        const int w = widthOf(g, text) + 1;
        if (w <= room || s <= least) {
            // Elided to room - 1 to keep the same spare pixel that the test above adds to w.
            fitted.text = w <= room ? text : elidedText(g, text, room - 1);
            break;
        }
    }
    const int w = widthOf(g, fitted.text);
    // The plain form's width only sets the centre. The limits below still use w, the width really
    // drawn.
    const bool asItStands
        = !centredBy.isEmpty() && fitted.text == text && fitted.font.pixelSize() == size;
    const int centred
        = whole(centre - (asItStands ? Printing::stringWidth(g, centredBy) : w) / 2.0);
    // With centre 50, low 0, high 60 and w 40, the centred start 30 is pulled back to 19, and the
    // reported centre becomes 39. The outer max lets low win when the line is wider than the row.
    fitted.start = std::max(low, std::min(centred, high - w - 1));
    fitted.centre = fitted.start == centred ? centre : fitted.start + w / 2;
    return fitted;
}

QList<PlacedLine> layoutBlock(QPainter &g, const QList<BlockLine> &lines, int x, int y, int right,
                              int top, int bottom, int least, bool fromBottom)
{
    int largest = 0;
    for (const BlockLine &line : lines)
        largest = std::max(largest, line.size);
    // A pixel less: widths are measured with their fraction dropped.
    const int room = std::max(0, right - x - 1);
    QList<PlacedLine> placed;
    // Each pass sets every size a point smaller, down to least, so the loop ends.
    for (int less = 0;; ++less) {
        // Once the largest size is down to least, the smaller ones are too, so another pass would
        // change nothing.
        const bool last = largest - less <= least;
        placed.clear();
        bool fits = true;
        int baseline = 0, highest = 0, lowest = 0;
        for (const BlockLine &line : lines) {
            // A line already smaller than least keeps its own size: with least 12 and less 4,
            // sizes 16, 14 and 10 become 12, 12 and 10.
            const QFont font
                = plotFont(std::max(std::min(least, line.size), line.size - less), line.bold);
            g.setFont(font);
            const QStringList pieces
                = line.blank ? QStringList {QString()} : wrappedText(g, line.text, room);
            for (const QString &piece : pieces) {
                // An ellipsis the caller did not write means that wrapping had to cut the line, so
                // a smaller size is tried even if the height is enough.
                if (piece.endsWith(kEllipsis) && !line.text.endsWith(kEllipsis))
                    fits = false;
                if (!line.blank)
                    placed.append(
                        {piece, line.colour, font, QPoint(x, baseline), line.subscripted});
                highest = std::min(highest, baseline - Printing::ascent(g));
                lowest = std::max(lowest, baseline + Printing::lineHeight(g) - Printing::ascent(g));
                baseline += Printing::lineHeight(g);
            }
        }
        // The block from its own first baseline at 0, then moved to its place.
        const int shift = fromBottom ? y - baseline : y;
        // From the bottom, three lines of height 15 with y 100 shift by 55, giving baselines 55,
        // 70 and 85. Only the far edge is tested, since the other one is fixed by y.
        if (fits)
            fits = fromBottom ? shift + highest >= top : shift + lowest <= bottom;
        // The last pass is returned even when it does not fit, so a block may still overrun its
        // limit at the least sizes.
        if (fits || last) {
            for (PlacedLine &p : placed)
                p.at.ry() += shift;
            return placed;
        }
    }
}

int leastTextSize(int size)
{
    return std::min(size, 12);
}

} // namespace PlotCore
