#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

// Wall-clock date-time: whole seconds since 1904-01-01 00:00:00 local time, with no time zone
// and no daylight saving, so 12:00 stays 12:00 and every day has 86 400 s.
class DateTime
{
public:
    static constexpr qint64 SecondsPerDay = 86400;

    DateTime() = default;
    static DateTime fromTotalSeconds(double seconds);
    static DateTime fromDate(const QDate &date, int hour = 0, int minute = 0, int second = 0);
    static DateTime fromYMD(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);
    // The current local wall-clock time.
    static DateTime now();
    // While held, now() gives `at`: tests that compare pages drawn a moment apart hold it, so
    // the footer's minute cannot turn between two drawings. std::nullopt lets it run again.
    static void holdClock(std::optional<DateTime> at);
    // Today at 12:00:00.
    static DateTime today12();

    // Stored form: the total seconds as a Double.
    double TotalSeconds() const { return double(m_seconds); }
    qint64 seconds() const { return m_seconds; }
    void setTotalSeconds(double seconds);

    QDate date() const;
    int year() const { return date().year(); }
    int month() const { return date().month(); }
    int day() const { return date().day(); }
    int hour() const;
    int minute() const;
    int second() const;
    // 1 = Sunday ... 7 = Saturday, as the records count it.
    int dayOfWeek() const;
    int dayOfYear() const { return date().dayOfYear(); }

    // Setting a field renormalises the rest, so day 32 of January is 1 February and
    // month 13 is January of the next year.
    void setYMD(int year, int month, int day);
    void setYear(int year) { setYMD(year, month(), day()); }
    void setMonth(int month) { setYMD(year(), month, day()); }
    void setDay(int day) { setYMD(year(), month(), day); }
    void setHMS(int hour, int minute, int second);
    void setNoon() { setHMS(12, 0, 0); }

    DateTime addDays(qint64 days) const { return DateTime(m_seconds + days * SecondsPerDay); }
    DateTime addSeconds(qint64 seconds) const { return DateTime(m_seconds + seconds); }
    // Whole days from this date to other (other later is positive), by calendar day.
    qint64 daysTo(const DateTime &other) const;

    // "2026-12-15"
    QString isoDate() const;
    // "2026-12-15 16:05:09"
    QString isoDateTime() const;
    // "12/15/2026", the short form of the program's lists.
    QString shortDate() const;
    // "Tuesday, December 15, 2026"
    QString longDate() const;
    // "12:00"
    QString shortTime() const;
    // "4:05:09 PM"
    QString longTime() const;

    friend bool operator==(const DateTime &a, const DateTime &b)
    {
        return a.m_seconds == b.m_seconds;
    }
    friend auto operator<=>(const DateTime &a, const DateTime &b)
    {
        return a.m_seconds <=> b.m_seconds;
    }

private:
    explicit DateTime(qint64 seconds) : m_seconds(seconds) { }
    qint64 m_seconds = 0;
};
