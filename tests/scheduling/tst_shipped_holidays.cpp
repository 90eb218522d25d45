/*
 * Checks the shipped holiday rules against dates whose status is known beforehand. init() resets
 * the globals, points the data root at the source tree and empties the message history; each row
 * of knownDates_data() then loads one file and asks Module1::IsAnyHoliday() about noon of one
 * date. A row passes when the answer equals its status: 0 for an ordinary day, 1 for a holiday and
 * 2 for a holiday marked open.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/HolidayRules.h"

// The holiday rule files shipped in data/KLVHolidays, read as start-up reads them.
class TestShippedHolidays : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Module1::InitGlobals();
        Paths::setDataRootForTesting(qEnvironmentVariable("KALVORA_SOURCE_DIR")
                                     + QStringLiteral("/data"));
        Msg::clearHistory();
    }
    void cleanup() { Paths::setDataRootForTesting(QString()); }

    void knownDates_data();
    void knownDates();
};

void TestShippedHolidays::knownDates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("status");
    QTest::newRow("USA Thanksgiving 2026") << "USA" << QDate(2026, 11, 26) << 1;
    QTest::newRow("USA Memorial Day 2026") << "USA" << QDate(2026, 5, 25) << 1;
    QTest::newRow("USA Independence Day") << "USA" << QDate(2028, 7, 4) << 1;
    QTest::newRow("USA MLK Day, open") << "USA" << QDate(2026, 1, 19) << 2;
    // The day before Thanksgiving: a rule that lands one day early would show up here.
    QTest::newRow("USA ordinary day") << "USA" << QDate(2026, 11, 25) << 0;
    QTest::newRow("Canada Thanksgiving 2026") << "Canada" << QDate(2026, 10, 12) << 1;
    QTest::newRow("UK Easter Monday 2026") << "UK" << QDate(2026, 4, 6) << 1;
    QTest::newRow("UK summer bank holiday") << "UK" << QDate(2026, 8, 31) << 1;
    QTest::newRow("Germany Unity Day") << "Germany" << QDate(2028, 10, 3) << 1;
    QTest::newRow("Germany Good Friday 2027") << "Germany" << QDate(2027, 3, 26) << 1;
}

void TestShippedHolidays::knownDates()
{
    QFETCH(QString, file);
    QFETCH(QDate, date);
    QFETCH(int, status);
    Module1::LoadHolidays(file);
    QVERIFY2(Msg::history().isEmpty(), "the shipped file reads without a message");
    // An empty rule list would let the row with status 0 pass for the wrong reason, so the load is
    // proved first.
    QVERIFY(!Module1::gHolidays.dateList.isEmpty());
    // A Monday-to-Friday course: every row is a weekday, so only the rules decide.
    RegimenClass course;
    course.Init(0);
    QCOMPARE(Module1::IsAnyHoliday(course, DateTime::fromDate(date, 12)), status);
}

KALVORA_TEST(TestShippedHolidays)
#include "tst_shipped_holidays.moc"
