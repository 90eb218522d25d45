/*
 * Checks how a date is classified from three inputs: a list of holiday rules, a list of skip days,
 * and the weekday patterns of the standard week and of a course. A table holds the cases; each row
 * is loaded into the global state of Module1, then the national, user and course-specific queries
 * are compared with the row's expected values. Because that state is global, it is reset before
 * every row. A second test turns on the switch that ignores holidays and expects the same queries
 * to report nothing.
 */
#include "SchedulingFixtures.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "scheduling/HolidayRules.h"

#include <ctime>

using namespace Fixture;

// Rules are {year, month, day, rule, status}; skip days {year, month, day, status}.
using Rows = QList<QList<int>>;

class TestHolidayRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useTestPaths();
        // A null value means TZ was not set at all, which cleanupTestCase needs to know to unset
        // it again instead of setting it to an empty value.
        m_oldTz = qgetenv("TZ");
        // A zone with daylight saving, so a change in the week searched cannot hide.
        qputenv("TZ", "Europe/Berlin");
        // The C library can keep using the zone it read earlier; tzset makes it read the new TZ.
        tzset();
    }
    void cleanupTestCase()
    {
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }
    // Qt Test runs this before each data row as well as each test function, so rules added for one
    // row do not leak into the next.
    void init() { Module1::InitGlobals(); }

    void classify_data();
    void classify();
    void ignoreHolidays();

private:
    QByteArray m_oldTz;
};

void TestHolidayRules::classify_data()
{
    QTest::addColumn<Rows>("rules");
    QTest::addColumn<Rows>("skipDays");
    QTest::addColumn<QString>("standardWeek");
    QTest::addColumn<QString>("courseWeek");
    QTest::addColumn<QDate>("date");
    // The status of the matching rule, or 0 without one, plus 3 when the day is outside the
    // standard week: a closed rule (1) on a Saturday gives 4.
    QTest::addColumn<int>("national");
    QTest::addColumn<bool>("user");
    // On a weekday the course does not treat this is 1 whatever the lists say; otherwise it is the
    // status of the entry that decides, without the added 3.
    QTest::addColumn<int>("any");

    // Seven digits from Sunday to Saturday, so this is Monday to Friday.
    const QString mf = QStringLiteral("0111110");
    // The course week comes before the standard week here, the reverse of the column order. An
    // empty string selects Monday to Friday for either.
    const auto row = [&](const char *name, const Rows &rules, const Rows &skips, QDate date,
                         int national, bool user, int any, const QString &courseWeek = {},
                         const QString &standardWeek = {}) {
        QTest::newRow(name) << rules << skips << (standardWeek.isEmpty() ? mf : standardWeek)
                            << (courseWeek.isEmpty() ? mf : courseWeek) << date << national << user
                            << any;
    };
    const Rows none;
    // With a weekday rule the day field is a count: 4 and rule 5 mean the 4th Thursday, counting
    // Sunday as 1. Year 0 matches every year.
    const Rows thanksgiving {{0, 11, 4, 5, 1}};
    const Rows lastMondayOfMay {{0, 5, 5, 2, 1}};

    row("4th Thursday of November", thanksgiving, none, QDate(2009, 11, 26), 1, false, 1);
    row("3rd Thursday is not the 4th", thanksgiving, none, QDate(2009, 11, 19), 0, false, 0);
    row("4th Thursday in another year", thanksgiving, none, QDate(2010, 11, 25), 1, false, 1);
    row("last Monday of May", lastMondayOfMay, none, QDate(2009, 5, 25), 1, false, 1);
    row("a Monday before the last", lastMondayOfMay, none, QDate(2009, 5, 18), 0, false, 0);
    row("n above 5 means the last too", {{0, 5, 9, 2, 1}}, none, QDate(2009, 5, 25), 1, false, 1);
    // The Mondays of February 2009 are 2, 9, 16 and 23, so a count of 5 has to settle on the 23rd.
    row("the 4th Monday of a 4-Monday month is its last", {{0, 2, 5, 2, 1}}, none,
        QDate(2009, 2, 23), 1, false, 1);
    row("first Monday", {{0, 3, 1, 2, 1}}, none, QDate(2009, 3, 2), 1, false, 1);
    row("first Monday rule on the second", {{0, 3, 1, 2, 1}}, none, QDate(2009, 3, 9), 0, false, 0);
    row("weekday rule on another weekday", {{0, 3, 1, 3, 1}}, none, QDate(2009, 3, 2), 0, false, 0);
    row("n of 0 never matches", {{0, 3, 0, 2, 1}}, none, QDate(2009, 3, 2), 0, false, 0);
    row("last Sunday of March across the clock change", {{0, 3, 5, 1, 1}}, none, QDate(2026, 3, 29),
        4, false, 1);
    row("Sunday before the last of March", {{0, 3, 5, 1, 1}}, none, QDate(2026, 3, 22), 3, false,
        1);
    row("last Sunday of October across the clock change", {{0, 10, 5, 1, 2}}, none,
        QDate(2026, 10, 25), 5, false, 1);

    row("Saturday without a rule", none, none, QDate(2009, 2, 28), 3, false, 1);
    row("closed rule on a Saturday", {{0, 2, 28, 0, 1}}, none, QDate(2009, 2, 28), 4, false, 1);
    row("open rule on a Saturday", {{0, 2, 28, 0, 2}}, none, QDate(2009, 2, 28), 5, false, 1);
    row("rule of another year", {{2010, 12, 25, 0, 1}}, none, QDate(2009, 12, 25), 0, false, 0);
    row("rule of this year", {{2009, 12, 25, 0, 1}}, none, QDate(2009, 12, 25), 1, false, 1);
    // The first matching rule ends the search even when its status is 0, so the closed rule behind
    // it has no effect.
    row("disabled rule first decides", {{0, 12, 25, 0, 0}, {0, 12, 25, 0, 1}}, none,
        QDate(2009, 12, 25), 0, false, 0);
    // Friday is off in the standard week, giving 0 + 3 = 3, but the course still treats on
    // Fridays, so its own result stays 0.
    row("disabled rule first, Friday outside the standard week",
        {{0, 12, 25, 0, 0}, {0, 12, 25, 0, 1}}, none, QDate(2009, 12, 25), 3, false, 0, {},
        QStringLiteral("0111100"));
    row("closed rule first", {{0, 12, 25, 0, 1}, {0, 12, 25, 0, 0}}, none, QDate(2009, 12, 25), 1,
        false, 1);
    row("open holiday on a Monday", {{0, 3, 2, 0, 2}}, none, QDate(2009, 3, 2), 2, false, 2);
    row("status outside 0..2 passes through", {{0, 3, 3, 0, 7}}, none, QDate(2009, 3, 3), 7, false,
        7);
    row("status outside 0..2 on a Saturday", {{0, 3, 7, 0, 7}}, none, QDate(2009, 3, 7), 10, false,
        1);
    row("unknown rule code never matches", {{0, 3, 3, 9, 1}}, none, QDate(2009, 3, 3), 0, false, 0);

    const QString mwf = QStringLiteral("0101010");
    row("Mon-Wed-Fri course on a Tuesday", none, none, QDate(2009, 3, 3), 0, false, 1, mwf);
    row("Mon-Wed-Fri course, closed Monday", {{0, 3, 2, 0, 1}}, none, QDate(2009, 3, 2), 1, false,
        1, mwf);
    row("Mon-Wed-Fri course, open Monday", {{0, 3, 2, 0, 2}}, none, QDate(2009, 3, 2), 2, false, 2,
        mwf);
    // An open holiday does not turn Tuesday into a treatment day for this course.
    row("open holiday on a day the course does not treat", {{0, 3, 3, 0, 2}}, none,
        QDate(2009, 3, 3), 2, false, 1, mwf);
    row("course treats outside the standard week", none, none, QDate(2009, 3, 7), 3, false, 0,
        QStringLiteral("0111111"));

    row("skip day", none, {{2009, 3, 3, 1}}, QDate(2009, 3, 3), 0, true, 1);
    row("skip day in another year", none, {{2009, 3, 3, 1}}, QDate(2010, 3, 3), 0, false, 0);
    // Year 0 is a wildcard for IsUserHoliday but not for IsAnyHoliday, so the two disagree here.
    row("skip day of year 0 shows every year but never closes", none, {{0, 3, 3, 1}},
        QDate(2009, 3, 3), 0, true, 0);
    row("open skip day", none, {{2009, 3, 3, 2}}, QDate(2009, 3, 3), 0, true, 2);
    // A skip day is consulted before the holiday rules, and its status 0 still decides: the closed
    // rule shows as national 1 but the course result is 0.
    row("disabled skip day before a closed rule", {{0, 3, 3, 0, 1}}, {{2009, 3, 3, 0}},
        QDate(2009, 3, 3), 1, true, 0);
    row("skip day before an open rule", {{0, 3, 3, 0, 2}}, {{2009, 3, 3, 1}}, QDate(2009, 3, 3), 2,
        true, 1);
    // Rule code 8 marks a dated entry that the national and user queries pass over. For the course
    // it outranks holiday rules and, as the next row shows, skip days too.
    row("dated rule-list entry before an open rule", {{0, 3, 3, 0, 2}, {2009, 3, 3, 8, 1}}, none,
        QDate(2009, 3, 3), 2, false, 1);
    row("dated rule-list entry before a skip day", {{2009, 3, 3, 8, 2}}, {{2009, 3, 3, 1}},
        QDate(2009, 3, 3), 0, true, 2);
    row("dated rule-list entry of year 0 never matches", {{0, 3, 3, 8, 1}}, none, QDate(2009, 3, 3),
        0, false, 0);
    row("rule-list skip day on a day the course does not treat", {{2009, 3, 3, 8, 2}}, none,
        QDate(2009, 3, 3), 0, false, 1, mwf);
}

void TestHolidayRules::classify()
{
    QFETCH(Rows, rules);
    QFETCH(Rows, skipDays);
    QFETCH(QString, standardWeek);
    QFETCH(QString, courseWeek);
    QFETCH(QDate, date);
    QFETCH(int, national);
    QFETCH(bool, user);
    QFETCH(int, any);

    for (const QList<int> &r : rules)
        addRule(r[0], r[1], r[2], r[3], r[4]);
    for (const QList<int> &s : skipDays)
        addSkipDay(s[0], s[1], s[2], s[3]);
    // Index 0 is Sunday, as in the strings, which must hold seven characters.
    for (int i = 0; i < 7; ++i)
        Module1::gPrefs.dayEnabled[i] = standardWeek.at(i) == QLatin1Char('1');
    RegimenClass c = course(courseWeek, 5, 30, noon(2009, 3, 2));

    const int m = date.month(), d = date.day(), y = date.year();
    QCOMPARE(Module1::IsNationalHoliday(m, d, y), national);
    QCOMPARE(Module1::IsUserHoliday(m, d, y), user);
    QCOMPARE(Module1::IsAnyHoliday(c, m, d, y), any);
    // The overload taking a date and time must agree with the one taking month, day and year.
    QCOMPARE(Module1::IsAnyHoliday(c, noon(date)), any);
}

void TestHolidayRules::ignoreHolidays()
{
    addRule(0, 3, 2, kHolidayFixedDate, kHolidayClosed);
    addSkipDay(2009, 3, 3);
    // The switch also silences the weekday checks: the Sunday below gives 0 instead of the 3 for a
    // day off, and the untreated Tuesday 0 instead of 1.
    Module1::gIgnoreHolidays = true;
    RegimenClass c = course(QStringLiteral("0101010"), 3, 30, noon(2009, 3, 2));
    QCOMPARE(Module1::IsNationalHoliday(3, 1, 2009), 0); // a Sunday
    QCOMPARE(Module1::IsNationalHoliday(3, 2, 2009), 0);
    QCOMPARE(Module1::IsUserHoliday(3, 3, 2009), false);
    QCOMPARE(Module1::IsAnyHoliday(c, 3, 3, 2009), 0); // not one of the course's days
    QCOMPARE(Module1::IsAnyHoliday(c, noon(2009, 3, 2)), 0);
}

KALVORA_TEST(TestHolidayRules)
#include "tst_holiday_rules.moc"
