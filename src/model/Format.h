#pragma once

#include <QString>

// The one number formatter of the program. Masks are those of the windows and pages:
// "#" a digit shown only when significant, "0" a digit always shown, "." the decimal
// point, "," a thousands separator, a leading "-" the place of a negative value's minus
// sign, "%" multiplies by 100 and is written as it stands. The value is rounded to the
// mask's decimals and the integer part is never cut. A negative value always shows its
// minus sign. A value that is not finite is written as 0.
// An integer part of zero is written as "0" when the mask has only "#" before the point,
// so 0.5 under "####.0" reads "0.5" and 0 under "###" reads "0".
QString Format(double value, const QString &mask);
