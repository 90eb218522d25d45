/*
 * Decides which keys a numeric field accepts and whether its whole text is a valid number. A key
 * event is first checked for shortcuts and the like, then reduced to a short string whose first
 * code one shared rule judges. The validators work apart from the filters: they build on
 * IsNumeric(), which checks the form by hand before converting, and then test sign and range on
 * the result. A paste with Ctrl+V passes the filters whole, so only the validators catch bad text
 * in it.
 */
#include "widgets/core/NumericInput.h"

#include "model/Msg.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum class Filter { All, Positive, Integer };

// True when the filter swallows a key of this code.
bool swallows(Filter filter, int code)
{
    // These codes must match those KeyString() gives to the editing keys. What falls through to
    // the end is swallowed: letters, 13 for Return, 127 for Delete, and the 0 that firstCode()
    // gives for an empty key.
    if (code == 8 || code == 9 || (code >= 28 && code <= 31) || (code >= '0' && code <= '9'))
        return false;
    if (code == '-')
        return filter != Filter::All;
    if (code == '.')
        return filter == Filter::Integer;
    return true;
}

int firstCode(const QString &key)
{
    return key.isEmpty() ? 0 : key.at(0).unicode();
}

// Such keys give an empty key string, so without this test they would count as code 0 and be
// swallowed, with a beep under AllNumeric().
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Keys that must reach the field (and the menus) whatever the filter says; Escape goes on
// from the field to its dialog, which it closes.
bool passesThrough(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return true;
    return event.key() == Qt::Key_Escape || isModifierKey(event.key());
}

bool filterEvent(Filter filter, const QKeyEvent &event)
{
    if (passesThrough(event))
        return false;
    // Going through the string overloads makes a key event beep under the same rule as a key
    // string.
    const QString key = Module1::KeyString(event);
    switch (filter) {
    case Filter::All:
        return Module1::AllNumeric(key);
    case Filter::Positive:
        return Module1::PosNumeric(key);
    case Filter::Integer:
        return Module1::PosInteger(key);
    }
    return true;
}

} // namespace

namespace Module1 {

bool AllNumeric(const QString &key)
{
    const bool swallow = swallows(Filter::All, firstCode(key));
    if (swallow)
        Msg::beep();
    return swallow;
}

bool PosNumeric(const QString &key)
{
    return swallows(Filter::Positive, firstCode(key));
}

bool PosInteger(const QString &key)
{
    return swallows(Filter::Integer, firstCode(key));
}

bool AllNumeric(const QKeyEvent &event)
{
    return filterEvent(Filter::All, event);
}

bool PosNumeric(const QKeyEvent &event)
{
    return filterEvent(Filter::Positive, event);
}

bool PosInteger(const QKeyEvent &event)
{
    return filterEvent(Filter::Integer, event);
}

QString KeyString(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(3));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Delete:
        return QString(QChar(127));
    default:
        break;
    }
    if (isModifierKey(event.key()))
        return QString();
    return event.text();
}

bool IsNumeric(const QString &text, double *value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (n > 0 && (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+')))
        i = 1;
    int digits = 0;
    int points = 0;
    // A second point fails the ++points == 1 test and ends in the refusal. "-.5" has one digit and
    // passes; "-." and "+" have none and fail after the loop.
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else if (c == QLatin1Char('.') && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    // The text is plain ASCII here, so the C-locale parse sees exactly what was checked.
    const double v = text.toLatin1().toDouble(&ok);
    // A run of several hundred digits has the right form but overflows a double, and is refused
    // here.
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v + 0.0; // "-0" gives 0, not -0
    return true;
}

bool IsAllNumeric(const QString &text, double &value)
{
    // IsNumeric() leaves value untouched on failure, hence the 0 first.
    value = 0;
    return IsNumeric(text, &value);
}

bool IsPosNumeric(const QString &text, double &value)
{
    value = 0;
    if (!IsNumeric(text, &value))
        return false;
    return value >= 0;
}

bool IsPosInteger(const QString &text, qint32 &value)
{
    value = 0;
    double x = 0;
    if (!IsNumeric(text, &x))
        return false;
    // Truncate, held within the 32-bit range (a cast of a value outside it is undefined).
    const double lowest = double(std::numeric_limits<qint32>::min());
    const double highest = double(std::numeric_limits<qint32>::max());
    value = qint32(std::trunc(std::clamp(x, lowest, highest)));
    // "7.0" gives 7 and true. "2.7" gives 2 and false, "-3" gives -3 and false, and "3000000000"
    // gives 2147483647 and false, because the held value no longer equals x.
    return x >= 0 && double(value) == x;
}

} // namespace Module1
