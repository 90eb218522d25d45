#pragma once

#include <cmath>

// Small numeric guards shared by the model operations: no NaN or infinity leaves them.
namespace Module1::ModelMath {

// x, or 0 when x is NaN or infinite (an overflow gives 0).
inline double finiteOr0(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

// base^exponent where it is a finite real number; 0 where it is not (0 to a negative power,
// a negative base, an overflow). 0^0 is 1.
inline double powOr0(double base, double exponent)
{
    if (exponent == 0)
        return 1.0;
    if (base > 0)
        return finiteOr0(std::pow(base, exponent));
    return 0.0; // 0^positive is 0; 0^negative and negative bases have no finite real value
}

// The larger of q (-b + s) and q (-b - s), s = sqrt(b^2 + 4 c g), s = 0 when the
// discriminant is not positive; with q = 1 / (2c) the larger root of c x^2 + b x - g = 0.
// The root that would lose digits to cancellation is taken as +-4 q c g / (b +- s).
inline double largerRoot(double q, double b, double c, double g)
{
    const double disc = b * b + 4 * c * g;
    if (!(disc > 0))
        return finiteOr0(-q * b);
    const double s = std::sqrt(disc);
    const double plus = b > 0 ? 4 * q * c * g / (b + s) : q * (s - b); // q (-b + s)
    const double minus = b < 0 ? -4 * q * c * g / (s - b) : -q * (b + s); // q (-b - s)
    return finiteOr0(std::fmax(plus, minus));
}

} // namespace Module1::ModelMath
