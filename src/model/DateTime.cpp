/*
 * Keeps a date and time as one signed count of seconds from the start of 1904 and works out each
 * field by floor division, so dates before 1904 need no special case. The setters compute a new
 * count and clamp it to the years 1 to 9999. The current time comes from now, which works out the
 * local time once a minute and adds the seconds; today12 goes through it, so a held clock governs
 * that too.
 */
#include "model/DateTime.h"

#include "model/KeptCaches.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

namespace {
// Julian day of 1904-01-01.
const qint64 kEpochJulian = QDate(1904, 1, 1).toJulianDay();
// Keeps every date inside years 1 .. 9999 so QDate stays valid.
const qint64 kMinSeconds = (QDate(1, 1, 1).toJulianDay() - kEpochJulian) * DateTime::SecondsPerDay;
// The + 1 and - 1 take in the whole last day, up to 23:59:59.
const qint64 kMaxSeconds
    = (QDate(9999, 12, 31).toJulianDay() - kEpochJulian + 1) * DateTime::SecondsPerDay - 1;

qint64 clampSeconds(qint64 s)
{
    return std::clamp(s, kMinSeconds, kMaxSeconds);
}

// Rounds down where C++ division rounds towards zero: one second before the epoch, -1 / 86400, is
// day -1 and not day 0, which leaves 86399 as the second of that day.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

DateTime DateTime::fromTotalSeconds(double seconds)
{
    DateTime d;
    d.setTotalSeconds(seconds);
    return d;
}

void DateTime::setTotalSeconds(double seconds)
{
    // NaN and the infinities become the epoch itself, as they cannot be clamped to a meaningful
    // date.
    if (!std::isfinite(seconds)) {
        m_seconds = 0;
        return;
    }
    const double lo = double(kMinSeconds), hi = double(kMaxSeconds);
    // Clamped while still a double, because llround has no defined result beyond the 64-bit range.
    m_seconds = qint64(std::llround(std::clamp(seconds, lo, hi)));
}

DateTime DateTime::fromDate(const QDate &date, int hour, int minute, int second)
{
    // An invalid date gives the epoch, whatever time was passed with it.
    if (!date.isValid())
        return DateTime();
    qint64 days = date.toJulianDay() - kEpochJulian;
    return DateTime(clampSeconds(days * SecondsPerDay + hour * 3600 + minute * 60 + second));
}

DateTime DateTime::fromYMD(int year, int month, int day, int hour, int minute, int second)
{
    DateTime d;
    d.setYMD(year, month, day);
    d.setHMS(hour, minute, second);
    return d;
}

namespace {
// Guards the kept minute and the held clock.
std::mutex clockLock;
std::optional<DateTime> heldNow;
} // namespace

void DateTime::holdClock(std::optional<DateTime> at)
{
    const std::lock_guard<std::mutex> hold(clockLock);
    heldNow = at;
}

DateTime DateTime::now()
{
    // A local time costs the C library a look at the zone file; the local time of the current
    // minute is kept, as the offset from UTC changes only on the minute. Dropped with the other
    // caches.
    struct KeptMinute
    {
        // No real minute has this value, so a new record is filled on its first use.
        qint64 utcMinute = std::numeric_limits<qint64>::min();
        DateTime local;
    };
    static KeptCaches::Cache<KeptMinute> keptMinute("local time of the current minute");
    const std::lock_guard<std::mutex> hold(clockLock);
    if (heldNow)
        return *heldNow;
    KeptMinute &kept = keptMinute.contents();
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 minute = floorDiv(msecs, 60000);
    // Tests for a different minute, not a later one, so a system clock that is set back is
    // followed as well.
    if (minute != kept.utcMinute) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(minute * 60000);
        const QTime t = local.time();
        kept.local = fromDate(local.date(), t.hour(), t.minute(), t.second());
        kept.utcMinute = minute;
    }
    // Adds 0 to 59 seconds: at 61500 ms the minute is 1, 1500 ms remain and 1 second is added.
    return kept.local.addSeconds(floorDiv(msecs - minute * 60000, 1000));
}

DateTime DateTime::today12()
{
    return fromDate(now().date(), 12, 0, 0);
}

QDate DateTime::date() const
{
    return QDate::fromJulianDay(kEpochJulian + floorDiv(m_seconds, SecondsPerDay));
}

int DateTime::hour() const
{
    // Taking off the day's start leaves 0 to 86399, also before 1904. For 16:05:09 that is 57909,
    // and 57909 / 3600 is 16.
    return int((m_seconds - floorDiv(m_seconds, SecondsPerDay) * SecondsPerDay) / 3600);
}

int DateTime::minute() const
{
    // Continuing with 57909: the remainder by 3600 is 309, and 309 / 60 gives 5.
    return int(((m_seconds - floorDiv(m_seconds, SecondsPerDay) * SecondsPerDay) % 3600) / 60);
}

int DateTime::second() const
{
    return int((m_seconds - floorDiv(m_seconds, SecondsPerDay) * SecondsPerDay) % 60);
}

int DateTime::dayOfWeek() const
{
    // QDate: 1 = Monday ... 7 = Sunday.
    return date().dayOfWeek() % 7 + 1;
}

void DateTime::setYMD(int year, int month, int day)
{
    // Normalise the month first, then let the day run over into later or earlier months.
    qint64 m0 = qint64(month) - 1;
    // Month 13 makes m0 12, so January a year later; month 0 makes it -1, so December of the year
    // before.
    qint64 y = qint64(year) + floorDiv(m0, 12);
    int m = int(m0 - floorDiv(m0, 12) * 12) + 1;
    // QDate has no year 0, so the year is brought into range before the first of the month is
    // looked up.
    y = std::clamp<qint64>(y, 1, 9999);
    const qint64 first = QDate(int(y), m, 1).toJulianDay() - kEpochJulian;
    const qint64 secsOfDay = m_seconds - floorDiv(m_seconds, SecondsPerDay) * SecondsPerDay;
    // Day 32 of January lies 31 days after the 1st, which is 1 February. The time of day is
    // carried over.
    m_seconds = clampSeconds((first + qint64(day) - 1) * SecondsPerDay + secsOfDay);
}

void DateTime::setHMS(int hour, int minute, int second)
{
    const qint64 dayStart = floorDiv(m_seconds, SecondsPerDay) * SecondsPerDay;
    // Hour 24 runs over to 00:00 of the next day. The 64-bit products keep large arguments from
    // overflowing.
    m_seconds = clampSeconds(dayStart + qint64(hour) * 3600 + qint64(minute) * 60 + second);
}

qint64 DateTime::daysTo(const DateTime &other) const
{
    // Counts the midnights between the two, so 23:59 to 00:01 the next day is 1.
    return floorDiv(other.m_seconds, SecondsPerDay) - floorDiv(m_seconds, SecondsPerDay);
}

QString DateTime::isoDate() const
{
    return date().toString(Qt::ISODate);
}

QString DateTime::isoDateTime() const
{
    return isoDate()
        + QStringLiteral(" %1:%2:%3")
              .arg(hour(), 2, 10, QLatin1Char('0'))
              .arg(minute(), 2, 10, QLatin1Char('0'))
              .arg(second(), 2, 10, QLatin1Char('0'));
}

QString DateTime::shortDate() const
{
    int year = 0, month = 0, day = 0;
    date().getDate(&year, &month, &day);
    // Written at once: lists show thousands of dates.
    char text[40];
    const int size = std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
    // snprintf returns the length the full text would need, or a negative number on an error, so
    // the size is held to what the buffer can contain.
    return QString::fromLatin1(text, std::clamp(size, 0, int(sizeof text) - 1));
}

QString DateTime::longDate() const
{
    // The locale is fixed, so day and month names do not follow the system's language.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(date(), QStringLiteral("dddd, MMMM d, yyyy"));
}

QString DateTime::shortTime() const
{
    // Written at once, as shortDate: every page footer shows the time.
    char text[24];
    const int size = std::snprintf(text, sizeof text, "%d:%02d", hour(), minute());
    return QString::fromLatin1(text, std::clamp(size, 0, int(sizeof text) - 1));
}

QString DateTime::longTime() const
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QTime(hour(), minute(), second()), QStringLiteral("h:mm:ss AP"));
}
