/*
 * Turns a number into text by a mask in two steps. Format first looks in a fixed table of recent
 * results, found by the value's bits and the mask, and calls formatAfresh only when the slot holds
 * something else. That function parses the mask, rounds the value and then shapes integer part,
 * decimals and sign. The table is static and shared by callers on any thread, so a mutex is held
 * for the whole lookup and update.
 */
#include "model/Format.h"

#include "model/KeptCaches.h"

#include <QHashFunctions>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

QString formatAfresh(double value, const QString &mask)
{
    QString prefix, suffix;
    int intRequired = 0; // "0" places before the point
    int decRequired = 0; // "0" places after the point
    int decOptional = 0; // "#" places after the point
    bool seenPoint = false, grouping = false, percent = false, seenDigit = false;
    for (const QChar c : mask) {
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            seenDigit = true;
            if (seenPoint) {
                // A "0" makes the "#" places before it required too: ".#0" counts one optional
                // place, then turns it into two required ones.
                if (c == QLatin1Char('0'))
                    decRequired = decRequired + decOptional + 1, decOptional = 0;
                else
                    ++decOptional;
            } else if (c == QLatin1Char('0')) {
                ++intRequired;
            }
        } else if (c == QLatin1Char('.')) {
            seenPoint = true;
        } else if (c == QLatin1Char(',')) {
            grouping = true;
        } else if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            // the sign's place; a negative value is always signed
        } else {
            // Other characters are copied as they stand, before the number until the first digit
            // place and after it from then on.
            if (c == QLatin1Char('%'))
                percent = true;
            (seenDigit ? suffix : prefix).append(c);
        }
    }
    if (percent)
        value *= 100.0;

    const int decimals = decRequired + decOptional;
    const bool negative = value < 0;
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString intPart = digits, decPart;
    const int point = digits.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        intPart = digits.left(point);
        decPart = digits.mid(point + 1);
    }
    // Optional decimals drop their trailing zeros.
    while (decPart.size() > decRequired && decPart.endsWith(QLatin1Char('0')))
        decPart.chop(1);
    // One digit is left, so zero keeps its "0".
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (intPart.size() < intRequired)
        intPart.prepend(QLatin1Char('0'));
    if (grouping) {
        // Works from the right so earlier insertions don't move later positions: "1234567" gets a
        // comma at 4, then at 1.
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }

    // Judged on the rounded digits, so -0.004 under "0.00" gives "0.00" without a minus.
    bool allZero = true;
    for (const QChar c : intPart + decPart)
        if (c != QLatin1Char('0') && c != QLatin1Char(','))
            allZero = false;

    QString out = intPart;
    if (!decPart.isEmpty())
        out += QLatin1Char('.') + decPart;
    if (negative && !allZero)
        out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

} // namespace

QString Format(double value, const QString &mask)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Windows and pages format the same numbers again on every redraw: the texts of the
    // last few hundred are kept, by value and mask.
    struct Kept
    {
        quint64 bits = 0;
        QString mask;
        QString text;
    };
    static KeptCaches::Cache<std::array<Kept, 512>> keptTexts("formatted numbers");
    static std::mutex keptLock;
    const std::lock_guard<std::mutex> hold(keptLock);
    auto &kept = keptTexts.contents();
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Kept &slot = kept[qHashMulti(0, bits, mask) % kept.size()];
    // A null text marks a slot never filled; without that test, 0 with an empty mask would match a
    // new slot.
    if (slot.bits != bits || slot.mask != mask || slot.text.isNull()) {
        slot.text = formatAfresh(value, mask);
        slot.bits = bits;
        slot.mask = mask;
    }
    return slot.text;
}
