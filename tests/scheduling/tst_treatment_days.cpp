/*
 * Pins down how Module1 lays treatment days on the calendar. The tests build a course with the
 * fixture's course(), call CalcNumDays() or CalcCourseDays() and read the dates back from
 * fractionDate, which holds seconds and counts fractions from index 1. GetNextTxDay() is also
 * stepped by hand, since the search from one day to the next has to agree with the whole layout.
 * Other tests cover the ten-year bound: where a search without a treatable day ends, which courses
 * FitsSchedule() lets through and which edits ScheduleAccepts() takes. init() resets the globals
 * before each row, so its holidays start afresh.
 */
#include "SchedulingFixtures.h"
#include "common/ScheduleBound.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "scheduling/TreatmentDays.h"

#include <ctime>
#include <limits>

using namespace Fixture;

namespace {

// Offsets in days from the start of every recorded fraction date.
QList<int> offsetsOf(const RegimenClass &c, int count)
{
    QList<int> out;
    const DateTime start = c.startDate;
    // Index 0 holds no fraction. The second limit stops at entry 199, the last one CalcNumDays()
    // fills, as moreFractionsThanDates() shows.
    for (int i = 1; i <= count && i < 200; ++i)
        out.append(int(start.daysTo(DateTime::fromTotalSeconds(c.fractionDate[i]))));
    return out;
}

} // namespace

class TestTreatmentDays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init() { Module1::InitGlobals(); }

    void weeklyPatterns_data();
    void weeklyPatterns();
    void nextDayKeepsTimeOfDay();
    void thirtyFractions();
    void twiceDaily();
    void noFractions();
    void moreFractionsThanDates();
    void daysPerWeekClamped_data();
    void daysPerWeekClamped();
    void courseLength_data();
    void courseLength();
    void closedEveryDayIsBounded();
    void onceWeeklyOnClosedWeekendIsBounded();
    void fitsTheScheduleBound_data();
    void fitsTheScheduleBound();
    void scheduleAcceptsAnEdit_data();
    void scheduleAcceptsAnEdit();
    void daylightSavingKeepsNoon_data();
    void daylightSavingKeepsNoon();
};

void TestTreatmentDays::weeklyPatterns_data()
{
    QTest::addColumn<int>("perWeek");
    QTest::addColumn<QString>("week"); // SMTWTFS
    QTest::addColumn<int>("enabledOverride");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QList<QDate>>("closed");
    QTest::addColumn<QList<QDate>>("open");
    QTest::addColumn<bool>("ignore");
    QTest::addColumn<QList<int>>("offsets");

    const QDate mon(2009, 3, 2), tue(2009, 3, 3), wed(2009, 3, 4), thu(2009, 3, 5), fri(2009, 3, 6),
        sat(2009, 3, 7);
    const QString workWeek = QStringLiteral("0111110");
    const QString all = QStringLiteral("1111111");
    const QList<QDate> none;
    // The parameters run in the order that is handy for the rows; the body streams them in the
    // order of the columns above, which Qt Test requires. An enabledOverride of -1 means that
    // numEnabledDays stays as the fixture gives it.
    const auto row = [&](const char *name, int p, const QString &week, QDate start,
                         QList<int> offsets, QList<QDate> closed = {}, QList<QDate> open = {},
                         bool ignore = false, int enabledOverride = -1) {
        QTest::newRow(name) << p << week << enabledOverride << start << closed << open << ignore
                            << offsets;
    };

    // Offsets count from the start date. From a Monday, 4 is Friday, 5 and 6 are the weekend and 7
    // is the next Monday.
    row("5/wk Mon-Fri from Monday", 5, workWeek, mon, {0, 1, 2, 3, 4, 7, 8});
    row("5/wk Mon-Fri from Friday", 5, workWeek, fri, {0, 3, 4});
    // The start date takes the first fraction even when its weekday is not enabled: Saturday is
    // offset 0, and the next fraction falls on Monday, offset 2.
    row("5/wk Mon-Fri from Saturday", 5, workWeek, sat, {0, 2, 3});
    row("5/wk Mon-Sat never Saturday", 5, QStringLiteral("0111111"), mon, {0, 1, 2, 3, 4, 7, 8});
    // Six weekdays are enabled and five wanted. With Wednesday off, Saturday (5) is needed to make
    // up the five, and Sunday (6) is left out; in the row above, Monday to Friday are enough and
    // Saturday stays free.
    row("5/wk all but Wednesday", 5, QStringLiteral("1110111"), mon, {0, 1, 3, 4, 5, 7, 8});
    row("5/wk all days: working week", 5, all, mon, {0, 1, 2, 3, 4, 7});
    // Fewer weekdays are enabled than asked for, so the week gives three fractions and the fourth
    // waits for Monday, offset 7.
    row("5/wk Mon-Wed only", 5, QStringLiteral("0111000"), mon, {0, 1, 2, 7, 8});
    row("0/wk counts as 5", 0, workWeek, fri, {0, 3, 4});
    row("9/wk counts as 7", 9, workWeek, mon, {0, 1, 2, 3, 4, 7});

    row("1/wk Mon-Fri", 1, workWeek, mon, {0, 7, 14});
    row("1/wk Wednesday only", 1, QStringLiteral("0001000"), wed, {0, 7, 14});
    // The Monday start is followed by the first Wednesday, offset 2, and the weekly step is
    // counted from there, which gives 9 and not 7.
    row("1/wk Wednesday only from Monday", 1, QStringLiteral("0001000"), mon, {0, 2, 9});

    // Twice a week on a full working week keeps gaps of two to four days. Monday pairs with
    // Thursday; a Wednesday start goes on to Friday and then settles on Tuesday and Friday.
    row("2/wk from Monday", 2, workWeek, mon, {0, 3, 7, 10});
    row("2/wk from Wednesday", 2, workWeek, wed, {0, 2, 6, 9});
    row("2/wk from Friday", 2, workWeek, fri, {0, 4, 7});
    row("2/wk from Saturday", 2, workWeek, sat, {0, 2, 5});
    // With Tuesday to Thursday enabled, the two fractions take the ends of that range, so the gaps
    // alternate between 2 and 5 days.
    row("2/wk Tue-Thu: first and last enabled", 2, QStringLiteral("0011100"), tue, {0, 2, 7, 9});
    row("2/wk Mon and Thu enabled", 2, QStringLiteral("0100100"), mon, {0, 3, 7});

    row("3/wk from Monday", 3, workWeek, mon, {0, 2, 4, 7});
    // Friday is passed over, since it would follow Thursday directly. The next fraction is on
    // Monday, 4, and Wednesday, 6.
    row("3/wk from Thursday", 3, workWeek, thu, {0, 4, 6});
    row("3/wk from Friday", 3, workWeek, fri, {0, 3, 5});
    row("3/wk Mon, Wed, Fri enabled", 3, QStringLiteral("0101010"), mon, {0, 2, 4, 7});

    row("4/wk from Monday", 4, workWeek, mon, {0, 1, 2, 3, 7});
    row("4/wk from Thursday", 4, workWeek, thu, {0, 4, 5});
    row("4/wk four days enabled", 4, QStringLiteral("0110110"), mon, {0, 1, 3, 4, 7});

    row("6/wk all days: Mon-Sat", 6, all, mon, {0, 1, 2, 3, 4, 5, 7});
    // Saturday is the one weekday off, so Sunday, offset 6, follows Friday, offset 4.
    row("6/wk Sun-Fri enabled", 6, QStringLiteral("1111110"), mon, {0, 1, 2, 3, 4, 6, 7});
    row("7/wk all days", 7, all, mon, {0, 1, 2, 3, 4, 5, 6, 7});
    row("7/wk Mon-Fri", 7, workWeek, fri, {0, 3, 4});

    // The last argument forces numEnabledDays to 0 while the seven weekdays stay enabled. The days
    // come out as for a full week, Monday, Thursday, Monday.
    row("no enabled count counts as 7", 2, all, mon, {0, 3, 7}, {}, {}, false, 0);

    // 9 March is offset 7. Its fraction moves to 8 and the one after it to 9, so a closed day
    // pushes back what follows instead of doubling up.
    row("closed Monday moves to Tuesday", 5, workWeek, mon, {0, 1, 2, 3, 4, 8, 9},
        {QDate(2009, 3, 9)});
    row("open holiday does not move", 5, workWeek, mon, {0, 1, 2, 3, 4, 7, 8}, {},
        {QDate(2009, 3, 9)});
    // Thursday, offset 3, is closed and its fraction goes to Friday, 4. The next one is searched
    // from that Friday and not from the planned Thursday, which gives Tuesday, 8, in place of
    // Monday, 7.
    row("2/wk closed Thursday: Friday, then Tuesday", 2, workWeek, mon, {0, 4, 8}, {thu});
    // The shift is kept: after the move to Tuesday, 8, the week is counted from that day, so the
    // third fraction is at 15 and not at 14.
    row("1/wk closed week-later day: next working day", 1, workWeek, mon, {0, 8, 15},
        {QDate(2009, 3, 9)});
    // Monday is the sole enabled weekday, so the closed one has no later day in its week to move
    // to and the fraction waits until offset 14.
    row("1/wk one weekday closed: the week after", 1, QStringLiteral("0100000"), mon, {0, 14},
        {QDate(2009, 3, 9)});
    row("3/wk closed Wednesday", 3, workWeek, mon, {0, 3, 7}, {wed});
    // The search begins on the day after the one it is given, so a closed start date keeps its
    // fraction.
    row("start day itself not tested", 5, workWeek, mon, {0, 1, 2}, {mon});

    // With five weekdays enabled and five wanted, ignoring holidays also lays Saturday and Sunday,
    // offsets 5 and 6. With seven enabled and five wanted, in the row below, Friday still leads to
    // Monday. A change to how holidays are ignored has to keep both results.
    row("ignore holidays: every calendar day", 5, workWeek, mon, {0, 1, 2, 3, 4, 5, 6}, {tue}, {},
        true);
    row("ignore holidays: working weekdays still", 5, all, fri, {0, 3, 4}, {}, {}, true);
}

// Lays the course in two ways, at once with CalcNumDays() and date by date with GetNextTxDay().
// The course gets as many fractions as the row has offsets, so the last offset also fixes its
// length.
void TestTreatmentDays::weeklyPatterns()
{
    QFETCH(int, perWeek);
    QFETCH(QString, week);
    QFETCH(int, enabledOverride);
    QFETCH(QDate, start);
    QFETCH(QList<QDate>, closed);
    QFETCH(QList<QDate>, open);
    QFETCH(bool, ignore);
    QFETCH(QList<int>, offsets);

    for (const QDate &d : closed)
        addSkipDay(d.year(), d.month(), d.day());
    for (const QDate &d : open)
        addRule(0, d.month(), d.day(), kHolidayFixedDate, kHolidayOpen);
    Module1::gIgnoreHolidays = ignore;

    RegimenClass c = course(week, perWeek, int(offsets.size()), noon(start));
    if (enabledOverride >= 0)
        c.numEnabledDays = enabledOverride;
    const qint32 days = Module1::CalcNumDays(c);
    QCOMPARE(offsetsOf(c, int(offsets.size())), offsets);
    // Both end days count: a last fraction at offset 8 makes a course of 9 days.
    QCOMPARE(days, offsets.last() + 1);
    QCOMPARE(c.fractionDate[offsets.size() + 1], 0.0);

    // The search alone, step by step, gives the same days.
    double d = noon(start).TotalSeconds();
    for (qsizetype i = 1; i < offsets.size(); ++i) {
        // Each result is the input of the next step, so an error in one step carries on.
        // TxDaysPerWk is read after CalcNumDays() has brought it into range: the row with 0
        // searches with 5, the row with 9 with 7.
        d = Module1::GetNextTxDay(c, d, c.TxDaysPerWk);
        QCOMPARE(int(noon(start).daysTo(DateTime::fromTotalSeconds(d))), offsets[i]);
    }
}

// The time of day comes from the moment passed in, not from the course, which starts at noon.
// Friday 08:30:15 has to lead to Monday 08:30:15, to the second.
void TestTreatmentDays::nextDayKeepsTimeOfDay()
{
    RegimenClass c = course(QStringLiteral("0111110"), 5, 1, noon(2009, 3, 6));
    const DateTime given = DateTime::fromYMD(2009, 3, 6, 8, 30, 15);
    const double next = Module1::GetNextTxDay(c, given.TotalSeconds(), 5);
    QCOMPARE(DateTime::fromTotalSeconds(next), DateTime::fromYMD(2009, 3, 9, 8, 30, 15));
}

void TestTreatmentDays::thirtyFractions()
{
    RegimenClass c = course(QStringLiteral("0111110"), 5, 30, noon(2009, 3, 2));
    // Six weeks of five fractions: the last one lies at 5 x 7 + 4 = 39, so the course takes 40
    // days.
    QCOMPARE(Module1::CalcNumDays(c), 40);
    const DateTime last = DateTime::fromTotalSeconds(c.fractionDate[30]);
    QCOMPARE(last, noon(2009, 4, 10)); // the sixth Friday
    // Weekdays count from Sunday as 1, which makes Friday 6.
    QCOMPARE(last.dayOfWeek(), 6);
    QCOMPARE(c.fractionDate[0], 0.0);
    QCOMPARE(c.fractionDate[31], 0.0);
}

// Under BID two successive entries share one treatment day. Thirty fractions take 15 days, which
// is three working weeks: the last day is at 2 x 7 + 4 = 18, so the course is 19 days long.
void TestTreatmentDays::twiceDaily()
{
    RegimenClass c = course(QStringLiteral("0111110"), 5, 30, noon(2009, 3, 2));
    c.BID = true;
    QCOMPARE(Module1::CalcNumDays(c), 19);
    QCOMPARE(c.fractionDate[1], noon(2009, 3, 2).TotalSeconds());
    QCOMPARE(c.fractionDate[2], noon(2009, 3, 2).TotalSeconds());
    QCOMPARE(c.fractionDate[3], noon(2009, 3, 3).TotalSeconds());
    QCOMPARE(c.fractionDate[29], noon(2009, 3, 20).TotalSeconds());
    QCOMPARE(c.fractionDate[30], noon(2009, 3, 20).TotalSeconds());
    QCOMPARE(c.fractionDate[31], 0.0);

    // An odd count still fills both entries of the last day.
    c.numFractions = 3;
    QCOMPARE(Module1::CalcNumDays(c), 2);
    QCOMPARE(c.fractionDate[4], noon(2009, 3, 3).TotalSeconds());
    // Entry 5 was filled by the run of 30 fractions above, so a zero shows that the shorter layout
    // clears what it no longer uses.
    QCOMPARE(c.fractionDate[5], 0.0);
}

// Without fractions the course still counts its start day: the length is 1 and entry 1 holds the
// start. The 123 stands for a date left over from an earlier layout, which has to be cleared.
void TestTreatmentDays::noFractions()
{
    RegimenClass c = course(QStringLiteral("0111110"), 5, 0, noon(2009, 3, 2));
    c.fractionDate[5] = 123;
    QCOMPARE(Module1::CalcNumDays(c), 1);
    QCOMPARE(c.fractionDate[1], noon(2009, 3, 2).TotalSeconds());
    QCOMPARE(c.fractionDate[5], 0.0);
}

void TestTreatmentDays::moreFractionsThanDates()
{
    RegimenClass c = course(QStringLiteral("0111110"), 5, 250, noon(2009, 3, 2));
    c.fractionDate[200] = 4242;
    // 250 fractions take 50 weeks. The last is on a Friday, at 49 x 7 + 4 = 347, so the length is
    // 348: the count goes on after the date entries have run out.
    QCOMPARE(Module1::CalcNumDays(c), 50 * 7 - 2);
    QVERIFY(c.fractionDate[199] > 0);
    // Entry 199 is the 199th fraction, with 198 before it. 198 = 39 x 5 + 3, so it falls 39 weeks
    // and 3 days after the start.
    QCOMPARE(DateTime::fromTotalSeconds(c.fractionDate[199]), noon(2009, 3, 2).addDays(39 * 7 + 3));
    // Entry 200 is neither written nor cleared, so the marker survives.
    QCOMPARE(c.fractionDate[200], 4242.0);
}

void TestTreatmentDays::daysPerWeekClamped_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    // Ten fractions at five a week end on the second Friday, 7 + 4 = 11, which makes 12 days. A
    // count of 7 gives the same, because the weekend is not enabled.
    QTest::addColumn<int>("days");
    // 10 fractions from a Monday, Monday to Friday enabled.
    QTest::newRow("0 becomes 5") << 0 << 5 << 12;
    QTest::newRow("negative becomes 5") << -3 << 5 << 12;
    QTest::newRow("from a damaged document, 12 becomes 7") << 12 << 7 << 12;
    // One fraction a week leaves nine steps of 7 days, so 9 x 7 + 1 = 64.
    QTest::newRow("1 kept") << 1 << 1 << 64;
    QTest::newRow("7 kept") << 7 << 7 << 12;
}

void TestTreatmentDays::daysPerWeekClamped()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    QFETCH(int, days);
    RegimenClass c = course(QStringLiteral("0111110"), stored, 10, noon(2009, 3, 2));
    QCOMPARE(Module1::CalcNumDays(c), days);
    // The corrected count is written back to the course, so later readers of TxDaysPerWk see the
    // value the dates were laid with.
    QCOMPARE(c.TxDaysPerWk, used);

    // The search itself never falls back to "now" for a large value.
    c.TxDaysPerWk = 12;
    // The 12 goes straight to the search here, without CalcNumDays() to bring it down to 7 first.
    // Friday still leads to Monday.
    const double next = Module1::GetNextTxDay(c, noon(2009, 3, 6).TotalSeconds(), 12);
    QCOMPARE(DateTime::fromTotalSeconds(next), noon(2009, 3, 9));
}

void TestTreatmentDays::courseLength_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("gapDays");
    QTest::addColumn<int>("isotope");
    QTest::addColumn<int>("expected");

    QTest::newRow("EBRT walks the calendar") << int(kEBRT) << 30 << 0.0 << 0.0 << 125 << 40;
    QTest::newRow("SRS walks the calendar") << int(kSRS) << 5 << 0.0 << 0.0 << 125 << 5;
    // The sixth fraction falls on the second Monday, offset 7, hence 8 days.
    QTest::newRow("HDR walks the calendar") << int(kHDR) << 6 << 0.0 << 0.0 << 125 << 8;
    QTest::newRow("SBRT walks the calendar") << int(kSBRT) << 3 << 0.0 << 0.0 << 125 << 3;
    // LDR length is the number of fractions times hours / 24, plus one gap between neighbours: 2 x
    // 1 + 1 x 14 = 16. A single fraction has no neighbour, so the next row gives 3 days in spite
    // of its gap of 14.
    QTest::newRow("LDR 2 x 24 h, 14 days apart") << int(kLDR) << 2 << 24.0 << 14.0 << 125 << 16;
    QTest::newRow("LDR 1 x 72 h") << int(kLDR) << 1 << 72.0 << 14.0 << 125 << 3;
    QTest::newRow("LDR half a day rounds up") << int(kLDR) << 1 << 12.0 << 0.0 << 125 << 1;
    QTest::newRow("LDR no implants") << int(kLDR) << 0 << 24.0 << 14.0 << 125 << 0;
    // Converting a value that is not a number, or one beyond the range, straight to an integer is
    // undefined in C++, so both have fixed results: 0 days here, and the largest qint32 for the
    // huge gap below.
    QTest::newRow("LDR not-a-number time") << int(kLDR) << 2 << qQNaN() << 14.0 << 125 << 0;
    QTest::newRow("LDR huge gap") << int(kLDR) << 3 << 1.0 << 1e300 << 125 << 2147483647;
    QTest::newRow("Perm I-125") << int(kPerm) << 1 << 0.0 << 0.0 << 125 << 86;
    QTest::newRow("Perm Pd-103") << int(kPerm) << 1 << 0.0 << 0.0 << 103 << 24;
    // The test puts -7 in numDays beforehand, so this row shows that an unknown type leaves the
    // former length alone.
    QTest::newRow("unknown type unchanged") << 9 << 30 << 0.0 << 0.0 << 125 << -7;
}

void TestTreatmentDays::courseLength()
{
    QFETCH(int, type);
    QFETCH(int, fractions);
    QFETCH(double, hours);
    QFETCH(double, gapDays);
    QFETCH(int, isotope);
    QFETCH(int, expected);
    RegimenClass c = course(QStringLiteral("0111110"), 5, fractions, noon(2009, 3, 2));
    c.type = type;
    c.time = hours;
    c.Tgap = gapDays;
    c.isotope = isotope;
    // Two markers that no real layout gives: -7 shows whether the length was set, and 99 whether
    // entry 1 was overwritten with a date.
    c.numDays = -7;
    c.fractionDate[1] = 99;
    Module1::CalcCourseDays(c);
    QCOMPARE(c.numDays, expected);
    // Only the fractionated types lay fraction dates.
    const bool walks = type == kEBRT || type == kSRS || type == kHDR || type == kSBRT;
    QCOMPARE(c.fractionDate[1] == 99, !walks);
}

// With no treatable day to find, the search must still end. It gives up kMaxScheduleDays after the
// day it was given, and the course length, which counts both end days, is one more.
void TestTreatmentDays::closedEveryDayIsBounded()
{
    // Every day of the year closed by a fixed-date rule.
    closeEveryDay();
    RegimenClass c = course(QStringLiteral("0111110"), 5, 30, noon(2009, 3, 2));
    const qint32 days = Module1::CalcNumDays(c);
    QCOMPARE(days, qint32(Module1::kMaxScheduleDays + 1));
    QCOMPARE(c.fractionDate[1], noon(2009, 3, 2).TotalSeconds());
    // The day on which the search gave up is not stored as a fraction date, so the calendar gets
    // no fraction there.
    QCOMPARE(c.fractionDate[2], 0.0);

    const double next = Module1::GetNextTxDay(c, noon(2009, 3, 2).TotalSeconds(), 5);
    QCOMPARE(DateTime::fromTotalSeconds(next), noon(2009, 3, 2).addDays(Module1::kMaxScheduleDays));

    // Every pattern gives up at the same bound.
    for (int p = 1; p <= 7; ++p) {
        c.TxDaysPerWk = p;
        QCOMPARE(Module1::CalcNumDays(c), qint32(Module1::kMaxScheduleDays + 1));
    }

    // The course stays usable: with the rules gone it is laid as usual again.
    Module1::gHolidays.Init();
    c.TxDaysPerWk = 5;
    Module1::CalcCourseDays(c);
    QCOMPARE(c.numDays, 40);
}

void TestTreatmentDays::onceWeeklyOnClosedWeekendIsBounded()
{
    // Saturday and Sunday only, once a week; the Saturday a week on is a skip day, and no
    // working weekday is ever treatable.
    RegimenClass c = course(QStringLiteral("1000001"), 1, 4, noon(2009, 3, 7));
    addSkipDay(2009, 3, 14);
    const qint32 days = Module1::CalcNumDays(c);
    QCOMPARE(days, qint32(Module1::kMaxScheduleDays + 1));
    QCOMPARE(c.fractionDate[1], noon(2009, 3, 7).TotalSeconds());
    QCOMPARE(c.fractionDate[2], 0.0);
    const double next = Module1::GetNextTxDay(c, noon(2009, 3, 7).TotalSeconds(), 1);
    QCOMPARE(DateTime::fromTotalSeconds(next), noon(2009, 3, 7).addDays(Module1::kMaxScheduleDays));

    // Without the skip day the course runs on Saturdays.
    Module1::gUserHolidays.Init();
    // Three weekly steps and the start day: 3 x 7 + 1 = 22.
    QCOMPARE(Module1::CalcNumDays(c), 22);
    QCOMPARE(offsetsOf(c, 4), (QList<int> {0, 7, 14, 21}));
}

void TestTreatmentDays::fitsTheScheduleBound_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<bool>("fits");
    // From Monday 2 March 2009, Monday to Friday: fraction k (from 0) falls 7 (k / 5) + k % 5
    // days on, so 2610 fractions end on day 3651 (3652 days) and 2611 on day 3654.
    QTest::newRow("30 fractions") << int(kEBRT) << 30 << true;
    QTest::newRow("2610 fractions, the last within ten years") << int(kEBRT) << 2610 << true;
    QTest::newRow("2611 fractions, one day past") << int(kSBRT) << 2611 << false;
    // More than two thousand million fractions: the answer has to come without walking through
    // them to the end.
    QTest::newRow("the largest count") << int(kHDR) << std::numeric_limits<qint32>::max() << false;
    // LDR by the time of its fractions and the gaps between them (24 h and 1 day): n fractions
    // take 2n - 1 days.
    QTest::newRow("LDR of 1827 fractions, 3653 days") << int(kLDR) << 1827 << true;
    QTest::newRow("LDR of 1828 fractions, 3655 days") << int(kLDR) << 1828 << false;
    QTest::newRow("LDR of 99 999 999 fractions") << int(kLDR) << 99999999 << false;
    // An implant is not measured against the bound, neither by its number of fractions nor by the
    // long half-life set in the test below.
    QTest::newRow("permanent implant, days of decay") << int(kPerm) << 99999999 << true;
}

void TestTreatmentDays::fitsTheScheduleBound()
{
    QFETCH(int, type);
    QFETCH(int, fractions);
    RegimenClass c = course(QStringLiteral("0111110"), 5, fractions, noon(2009, 3, 2));
    c.type = type;
    c.time = 24;
    c.Tgap = 1;
    c.isotope = 226; // 1600 years
    const RegimenClass before = c;
    // QTEST compares the value with the column of that name in the current row.
    QTEST(Module1::FitsSchedule(c), "fits");
    // The course itself is left as it was.
    QCOMPARE(c.numDays, before.numDays);
    QCOMPARE(c.fractionDate[2], before.fractionDate[2]);
}

// One rule for every edit: past ten years is refused, unless the course was past them already
// and the edit left its days as they were (holidays that close every day leave no course
// within them, yet its dose can be edited).
void TestTreatmentDays::scheduleAcceptsAnEdit_data()
{
    QTest::addColumn<bool>("closedEveryDay");
    QTest::addColumn<int>("fractionsBefore");
    QTest::addColumn<int>("fractionsAfter");
    QTest::addColumn<double>("doseAfter");
    QTest::addColumn<bool>("accepted");
    // clang-format off
    QTest::newRow("30 to 2610 fractions: taken")          << false << 30   << 2610 << 200.0 << true;
    QTest::newRow("30 to 2611 fractions: refused")        << false << 30   << 2611 << 200.0 << false;
    // 2612 fractions end on day 3655 and 2611 on day 3654. Both lie past the bound and the edit
    // changes the days, so it is refused even though it shortens the course.
    QTest::newRow("2612 to 2611, both past: refused")     << false << 2612 << 2611 << 200.0 << false;
    QTest::newRow("2612 to 30, back within: taken")       << false << 2612 << 30   << 200.0 << true;
    QTest::newRow("2612, another dose only: taken")       << false << 2612 << 2612 << 180.0 << true;
    // With every day closed, 15 and 31 fractions both give up at the same bound and so have the
    // same length. The edit is still refused, so comparing the lengths alone would not be enough
    // here.
    QTest::newRow("every day closed, 15 to 31: refused")  << true  << 15   << 31   << 200.0 << false;
    QTest::newRow("every day closed, dose only: taken")   << true  << 15   << 15   << 180.0 << true;
    // clang-format on
}

void TestTreatmentDays::scheduleAcceptsAnEdit()
{
    QFETCH(bool, closedEveryDay);
    QFETCH(int, fractionsBefore);
    QFETCH(int, fractionsAfter);
    QFETCH(double, doseAfter);
    if (closedEveryDay)
        closeEveryDay();
    RegimenClass before = course(QStringLiteral("0111110"), 5, fractionsBefore, noon(2009, 3, 2));
    before.RxFrac = 200;
    // A copy taken before the two assignments, so before and after differ in the number of
    // fractions and the dose alone.
    RegimenClass after = before;
    after.numFractions = fractionsAfter;
    after.RxFrac = doseAfter;
    QTEST(Module1::ScheduleAccepts(before, after), "accepted");
    // A course past the bound says so in place of the search's bound.
    Module1::CalcCourseDays(after);
    // PastScheduleBound() reads what CalcCourseDays() has just left in the course, so it has to
    // come second. FitsSchedule() reaches the same verdict from the course's settings.
    QCOMPARE(Module1::PastScheduleBound(after), !Module1::FitsSchedule(after));
}

// Both courses start on a Thursday and cross the Sunday on which Berlin changes its clocks, 29
// March and 25 October 2026.
void TestTreatmentDays::daylightSavingKeepsNoon_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QList<QDate>>("expected");
    QTest::newRow("into summer time")
        << QDate(2026, 3, 26)
        << QList<QDate> {QDate(2026, 3, 26), QDate(2026, 3, 27), QDate(2026, 3, 30),
                         QDate(2026, 3, 31), QDate(2026, 4, 1)};
    QTest::newRow("out of summer time")
        << QDate(2026, 10, 22)
        << QList<QDate> {QDate(2026, 10, 22), QDate(2026, 10, 23), QDate(2026, 10, 26),
                         QDate(2026, 10, 27), QDate(2026, 10, 28)};
}

void TestTreatmentDays::daylightSavingKeepsNoon()
{
    QFETCH(QDate, start);
    QFETCH(QList<QDate>, expected);
    const QByteArray oldTz = qgetenv("TZ");
    // The time zone belongs to the whole process, so the former one is kept for the end of the
    // test. tzset() makes the C library read the new value.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    RegimenClass c = course(QStringLiteral("0111110"), 5, int(expected.size()), noon(start));
    QCOMPARE(Module1::CalcNumDays(c), int(start.daysTo(expected.last())) + 1);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const DateTime d = DateTime::fromTotalSeconds(c.fractionDate[i + 1]);
        // A step of 24 elapsed hours per day would land on 13:00 after the change in March and on
        // 11:00 after the one in October.
        QCOMPARE(d.hour(), 12);
        QCOMPARE(d.minute(), 0);
        // The calendar finds a fraction on its day cell by equal seconds.
        QCOMPARE(c.fractionDate[i + 1], noon(expected[i]).TotalSeconds());
    }
    // A null array means that TZ was not set at all, which differs from TZ set to an empty text,
    // so the two are restored in different ways.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

KALVORA_TEST(TestTreatmentDays)
#include "tst_treatment_days.moc"
