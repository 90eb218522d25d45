#pragma once

#include <QStringView>

// The plain decimal numbers of the plot files: an optional sign, digits with at most one point
// and an optional exponent ("150", "-.5", "+1.5e-3"), read in the C locale whatever the
// user's, never "inf", "nan" or a blank.
namespace DecimalNumber {

struct Scan
{
    qsizetype length = 0; // of the number at the start of the text; 0 when none stands there
    bool finite = false; // its value is a finite double
    double value = 0; // when finite ("-0" gives 0), else 0
};

// The number at the start of text. An "e" with no exponent digits after it is not part of it.
Scan scan(QStringView text);

} // namespace DecimalNumber
