/*
 * Reads one decimal number in two passes: the characters are matched by hand to find where the
 * number ends, then exactly that stretch is converted. The returned length tells the caller
 * whether other text follows.
 */
#include "plots/core/DecimalNumber.h"

#include <QByteArray>
#include <cmath>

namespace DecimalNumber {

Scan scan(QStringView text)
{
    const qsizetype n = text.size();
    const auto isDigit = [text](qsizetype at) {
        return text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    const auto isSign = [text](qsizetype at) {
        return text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+');
    };
    qsizetype i = 0;
    if (i < n && isSign(i))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (isDigit(i))
            ++digits;
        else if (text.at(i) == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    Scan out;
    // A sign or point alone, as in "-.", has no digit and leaves length at 0.
    if (digits == 0)
        return out;
    qsizetype end = i;
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && isSign(j))
            ++j;
        const qsizetype exponentStart = j;
        while (j < n && isDigit(j))
            ++j;
        // The end moves past the exponent only when it has a digit, so "2e+" gives length 1.
        if (j > exponentStart)
            end = j;
    }
    out.length = end;
    // Plain ASCII by now, so the C-locale parse sees exactly what was scanned; it refuses a
    // value beyond the double range.
    bool ok = false;
    const double value = text.first(end).toLatin1().toDouble(&ok);
    out.finite = ok && std::isfinite(value);
    // Adding 0.0 turns a negative zero into a positive one.
    if (out.finite)
        out.value = value + 0.0;
    return out;
}

} // namespace DecimalNumber
