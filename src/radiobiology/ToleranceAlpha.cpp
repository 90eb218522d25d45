#include "radiobiology/ToleranceAlpha.h"

#include "model/Module1.h"
#include "model/ToleranceClass.h"

#include <algorithm>

namespace Module1 {

namespace {

int volumeIndex()
{
    switch (gTDColumn) {
    case 5:
    case 8:
        return 0;
    case 6:
    case 9:
        return 1;
    default:
        return 2;
    }
}

} // namespace

double GetAlpha(const ToleranceClass *tolerance)
{
    if (!tolerance)
        return 0;
    return tolerance->alpha[volumeIndex()];
}

void SetAlpha(ToleranceClass *tolerance, double value)
{
    if (!tolerance)
        return;
    // Written so that a NaN is stored as 0, where std::clamp would keep it.
    tolerance->alpha[volumeIndex()] = value >= 0 ? std::min(value, 100.0) : 0.0;
}

} // namespace Module1
