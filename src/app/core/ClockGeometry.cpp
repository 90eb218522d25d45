/*
 * Works out where the parts of the clock lie for a given time and canvas, without painting. Each
 * angle becomes a sine and cosine once, and a point at distance r is then centre x + r sin, centre
 * y - r cos. Lengths depend on the width alone; the height only moves the centre.
 */
#include "app/core/ClockGeometry.h"

#include "model/Module1.h"

#include <cmath>

namespace {

struct Angle
{
    double s;
    double c;
};

Angle angleOf(int degrees)
{
    const double radians = degrees * Module1::gD2R;
    return {std::sin(radians), std::cos(radians)};
}

int truncated(double v)
{
    return int(std::trunc(v));
}

int rounded(double v)
{
    return int(std::lround(v));
}

// A hand of length L and half-width 1 reaching 0.3 L behind the centre.
std::array<QPoint, 4> hand(QPoint centre, double length, Angle a)
{
    // For length 34 at 12 o'clock around (64, 63) the corners are (65, 29), (65, 73), (63, 73) and
    // (63, 29), the tail of 10.2 being rounded to 10.
    const double tail = -0.3 * length;
    const auto at = [&](double x, double y) {
        return QPoint(centre.x() + rounded(x), centre.y() - rounded(y));
    };
    return {at(length * a.s + a.c, length * a.c - a.s), at(tail * a.s + a.c, tail * a.c - a.s),
            at(tail * a.s - a.c, tail * a.c + a.s), at(length * a.s - a.c, length * a.c + a.s)};
}

} // namespace

ClockGeometry ClockGeometry::compute(int width, int height, int hour, int minute, int second)
{
    ClockGeometry g;
    const double w = width;
    g.centre = QPoint(truncated(w * 0.5), truncated(height * 0.5 - 1));
    // A width of 128 gives hands of 18, 34 and 48. The width must exceed 92, or the hour hand's
    // length is no longer positive.
    const double hourLength = w * 0.5 - 46;
    const double minuteLength = w * 0.5 - 30;
    const double secondLength = w * 0.5 - 16;
    const double betaDistance = w * 0.5 - 36;
    const double alphaDistance = w * 0.5 - 13;

    const int h = hour > 12 ? hour - 12 : hour;
    // The minutes move the hour hand too: 15:31 gives (3 + 31/60) * 30 = 105.5, cut to 105.
    g.hourAngle = truncated((h + minute / 60.0) * 30);
    g.minuteAngle = minute * 6;
    g.secondAngle = second * 6;
    const Angle ah = angleOf(g.hourAngle);
    const Angle am = angleOf(g.minuteAngle);
    const Angle as = angleOf(g.secondAngle);

    g.hourHand = hand(g.centre, hourLength, ah);
    g.minuteHand = hand(g.centre, minuteLength, am);
    const int cx = g.centre.x();
    const int cy = g.centre.y();
    // The 10 is half the picture's side, which centres it on the hand's line.
    g.betaCorner = QPoint(cx + truncated(betaDistance * ah.s) - 10,
                          cy - truncated(betaDistance * ah.c) - 10);
    g.alphaCorner = QPoint(cx + truncated(alphaDistance * am.s) - 10,
                           cy - truncated(alphaDistance * am.c) - 10);
    g.secondHand = QLine(cx + truncated(-0.25 * secondLength * as.s),
                         cy - truncated(-0.25 * secondLength * as.c),
                         cx + truncated(secondLength * as.s), cy - truncated(secondLength * as.c));
    g.outerCap = QRect(cx - 2, cy - 2, 5, 5);
    g.innerCap = QRect(cx - 1, cy - 1, 3, 3);
    return g;
}
