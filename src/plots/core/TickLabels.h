#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace Module1
