#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <Qt>
#include <optional>

class QPainter;

// The numbers written beside the ticks of the plots' axes.
namespace Module1 {

// One decimal of the mantissa and the power of ten, "1.0e-2", "2.5e+3"; 1 reads "1.0".
QString PowerOfTenLabel(double value);

// How a tick is written that its mask cannot tell from 0 or from a neighbour.
enum class TickDigits {
    Decimals, // more decimals, to a hundredth of the distance to its neighbours: "0.0045"
    PowerOfTen, // PowerOfTenLabel
};

// The numbers of an axis's labelled ticks, in axis order, each by mask. A tick that the mask
// would write as 0 though it is not 0, or with the text of a neighbour, gets the digits that
// tell it apart; every other tick keeps its mask's text.
QStringList DistinctTickLabels(const QList<double> &values, const QString &mask, TickDigits digits);

// Of the numbered ticks at `positions` (pixels along the axis, in axis order), every k-th
// keeps its number, counted from the first: k is the least of 1, 2, 5, 10, 20, 50, ... for
// which numbers `extent` pixels long along the axis, centred on their ticks, stay `gap`
// pixels apart. The other ticks and their grid lines are drawn all the same.
int TickNumberStep(const QList<double> &positions, double extent, double gap);

// The rule every numbered axis of the plots thins its numbers by: TickNumberStep for the
// numbers in the painter's font, a "0" apart along x by their widest width, one line height
// each along y.
int AxisNumberStep(const QPainter &g, const QList<double> &positions, const QStringList &numbers,
                   Qt::Orientation along);

// Where a number drawn from (x, baseline) in the painter's font stands: its width, and the
// font's ascent above the baseline (a number reaches no lower).
QRect NumberBox(const QPainter &g, const QString &number, int x, int baseline);

// Where a line of text drawn from (x, baseline) in the painter's font stands: its width, the
// font's ascent above the baseline and its descent below.
QRect TextLineBox(const QPainter &g, const QString &text, int x, int baseline);
// Whether a number standing in box keeps a pixel clear of the other box.
bool KeepsClear(const QRect &box, const QRect &other);

// The numbers of an x axis, placed left to right: each centred on its tick, moved inside the
// row's ends where it would stick out of the plot's rectangle, and left out where it would
// then meet the number before it or the box to keep clear of (the lowest y number).
class AxisNumberRow
{
public:
    AxisNumberRow(const QPainter &g, int left, int right, const QRect &keepClear);
    // The x to draw number from, centred on x; nothing when it is left out.
    std::optional<int> place(const QString &number, double x, int baseline);

private:
    const QPainter &m_g;
    int m_left, m_right;
    QRect m_keepClear, m_last;
};

} // namespace Module1
