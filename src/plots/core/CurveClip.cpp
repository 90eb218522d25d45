#include "plots/core/CurveClip.h"

#include <cmath>

namespace Module1 {

bool ClipSegment(QLineF &line, const QRectF &frame, double *lengthBefore)
{
    if (lengthBefore)
        *lengthBefore = 0;
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = line.x2() - x0, dy = line.y2() - y0;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    // Liang-Barsky: the parameter range [t0, t1] of the line that lies inside each edge.
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4]
        = {x0 - frame.left(), frame.right() - x0, y0 - frame.top(), frame.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false; // parallel to this edge and outside it
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::fmax(t0, t);
        else
            t1 = std::fmin(t1, t);
        if (t0 > t1)
            return false;
    }
    if (lengthBefore)
        *lengthBefore = t0 * std::hypot(dx, dy);
    line = QLineF(x0 + t0 * dx, y0 + t0 * dy, x0 + t1 * dx, y0 + t1 * dy);
    return true;
}

} // namespace Module1
