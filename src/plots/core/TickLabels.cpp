/*
 * Writes the numbers of an axis so that neighbours read differently, and thins or moves them so
 * that they do not run into each other. DistinctTickLabels settles the texts first, because
 * AxisNumberStep needs their final widths to choose how many ticks to step over. AxisNumberRow
 * then places numbers one by one, remembering the box of the last one placed. Widths and heights
 * come from the painter's current font, which must therefore be the font the numbers are drawn in.
 */
#include "plots/core/TickLabels.h"

#include "model/Format.h"
#include "printing/core/PageGraphics.h"

#include <QtNumeric>
#include <algorithm>
#include <cmath>

namespace Module1 {

namespace {

// More decimals than this say nothing more of a double on an axis.
constexpr int kMaxExtraDecimals = 12;

// Text that does not parse as a number counts as not zero, while "-0.00" does count as zero.
bool readsZero(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v == 0;
}

// The mask with extra optional decimals.
QString widened(const QString &mask, int extra)
{
    // Two extra decimals turn "0.00" into "0.00##" and "0" into "0.##".
    QString out = mask;
    if (!out.contains(QLatin1Char('.')))
        out += QLatin1Char('.');
    return out + QString(extra, QLatin1Char('#'));
}

// The text of values[i] with the fewest extra decimals that part it from 0 and from its
// neighbours and write it to a hundredth of its distance from them; the mask's text when no
// number of decimals does (equal values).
QString withMoreDecimals(const QList<double> &values, qsizetype i, const QString &mask)
{
    const double v = values.at(i);
    // A lone value has no neighbour and leaves the gap infinite, so its own size serves as the
    // scale instead.
    double gap = qInf();
    if (i > 0)
        gap = std::fabs(v - values.at(i - 1));
    if (i + 1 < values.size())
        gap = std::min(gap, std::fabs(values.at(i + 1) - v));
    if (!std::isfinite(gap))
        gap = std::fabs(v);
    for (int extra = 1; extra <= kMaxExtraDecimals; ++extra) {
        const QString m = widened(mask, extra);
        const QString text = Format(v, m);
        if (v != 0 && readsZero(text))
            continue;
        // For 0.0012 beside 0.0014 the gap is 0.0002 and the allowed error 0.000002: "0.001" is
        // refused, "0.0012" passes.
        if (std::fabs(text.toDouble() - v) > 0.01 * gap)
            continue;
        if ((i > 0 && Format(values.at(i - 1), m) == text)
            || (i + 1 < values.size() && Format(values.at(i + 1), m) == text))
            continue;
        return text;
    }
    return Format(v, mask);
}

} // namespace

QString PowerOfTenLabel(double value)
{
    // One, zero, negative and non-finite values are written plainly, and the logarithm below needs
    // a finite value above zero.
    if (std::fabs(value - 1) < 1e-12 || !(value > 0) || !std::isfinite(value))
        return Format(value, QStringLiteral("-##.0"));
    // The small addition keeps an exact power of ten from dropping to the power below when its
    // logarithm comes out a hair short.
    int power = int(std::floor(std::log10(value) + 1e-9));
    double mantissa = value / std::pow(10.0, power);
    // A mantissa from 9.95 up would round to 10.0 at one decimal: 997 becomes 0.997 with power 3
    // and reads 1.0e+3.
    if (mantissa >= 9.95) {
        mantissa /= 10;
        ++power;
    }
    return Format(mantissa, QStringLiteral("-##.0")) + QLatin1Char('e')
        + (power < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        + QString::number(std::abs(power));
}

QStringList DistinctTickLabels(const QList<double> &values, const QString &mask, TickDigits digits)
{
    QStringList texts;
    texts.reserve(values.size());
    for (double v : values)
        texts << Format(v, mask);
    // Comparisons go on using texts while changes go to out. Otherwise, once the first of two
    // equal labels was rewritten, the second would no longer look repeated and would stay coarse.
    QStringList out = texts;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const bool zero
            = values.at(i) != 0 && std::isfinite(values.at(i)) && readsZero(texts.at(i));
        const bool repeated = (i > 0 && texts.at(i - 1) == texts.at(i))
            || (i + 1 < texts.size() && texts.at(i + 1) == texts.at(i));
        if (!zero && !repeated)
            continue;
        out[i] = digits == TickDigits::PowerOfTen ? PowerOfTenLabel(values.at(i))
                                                  : withMoreDecimals(values, i, mask);
    }
    return out;
}

int TickNumberStep(const QList<double> &positions, double extent, double gap)
{
    // The closest pair decides for the whole axis. With fewer than two positions the spacing stays
    // infinite and the step is 1.
    double spacing = qInf();
    for (qsizetype i = 1; i < positions.size(); ++i)
        spacing = std::min(spacing, std::fabs(positions.at(i) - positions.at(i - 1)));
    const double needed = extent + gap;
    if (!std::isfinite(spacing) || !(needed > 0) || spacing >= needed)
        return 1;
    // 1, 2, 5 times a power of ten, up to a step past every tick.
    const qsizetype count = positions.size();
    // With 20 ticks 8 apart and 36 needed, steps 1 and 2 give 8 and 16, and 5 gives 40, so 5 is
    // returned.
    for (qint64 power = 1; power < count; power *= 10)
        for (const int m : {1, 2, 5})
            if (m * power >= count || double(m * power) * spacing >= needed)
                return int(m * power);
    // Reached, for example, with 8 ticks when 5 spacings are still too few: 10 is not below 8, so
    // the loop ends and the step passes every later tick.
    return int(std::max<qsizetype>(1, count));
}

int AxisNumberStep(const QPainter &g, const QList<double> &positions, const QStringList &numbers,
                   Qt::Orientation along)
{
    // Numbers along a vertical axis stack by line height, so their widths do not matter. Along a
    // horizontal one the widest number counts, plus a digit's width as the gap.
    if (along == Qt::Vertical)
        return TickNumberStep(positions, Printing::lineHeight(g), 0);
    double widest = 0;
    for (const QString &number : numbers)
        widest = std::max<double>(widest, Printing::stringWidth(g, number));
    return TickNumberStep(positions, widest, Printing::stringWidth(g, QStringLiteral("0")));
}

QRect NumberBox(const QPainter &g, const QString &number, int x, int baseline)
{
    const int ascent = Printing::ascent(g);
    // The box ends at the baseline, leaving out the room below it that TextLineBox includes.
    return QRect(x, baseline - ascent, Printing::stringWidth(g, number), ascent);
}

QRect TextLineBox(const QPainter &g, const QString &text, int x, int baseline)
{
    const int ascent = Printing::ascent(g);
    return QRect(x, baseline - ascent, Printing::stringWidth(g, text), Printing::lineHeight(g));
}

bool KeepsClear(const QRect &box, const QRect &other)
{
    // Growing the box by a pixel demands at least one empty pixel between the two. A null
    // rectangle intersects nothing, so it blocks no number.
    return !box.adjusted(-1, -1, 1, 1).intersects(other);
}

AxisNumberRow::AxisNumberRow(const QPainter &g, int left, int right, const QRect &keepClear)
    : m_g(g), m_left(left), m_right(right), m_keepClear(keepClear)
{ }

std::optional<int> AxisNumberRow::place(const QString &number, double x, int baseline)
{
    const int w = Printing::stringWidth(m_g, number);
    // A pixel to spare at the right: the width is measured with its fraction dropped.
    const int start
        = std::max(m_left, std::min(Printing::toCoordinate(x - w / 2.0), m_right - w - 1));
    const QRect box = NumberBox(m_g, number, start, baseline);
    // A refused number leaves m_last alone, so the next is tested against the last one placed. As
    // only that box is remembered, numbers have to come in order along the row.
    if (!KeepsClear(box, m_last) || !KeepsClear(box, m_keepClear))
        return std::nullopt;
    m_last = box;
    return start;
}

} // namespace Module1
