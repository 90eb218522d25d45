/*
 * Checks small shared building blocks: dates counted in seconds from 1904, numbers formatted by
 * mask, length-prefixed strings and colours as text, and caches that can be emptied or switched
 * off. Most expected values are written out by hand; the current time is bracketed between two
 * clock reads instead. The tests build their own values, but the time zone set by one of them
 * stays in the environment for those declared after it.
 */
#include "common/CachesSwitched.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/DateTime.h"
#include "model/Format.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/StreamIO.h"

#include <QBuffer>
#include <QDateTime>
#include <cmath>

class TestBasics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }

    void dateEpochAndFields();
    void dateNormalises();
    void dateNoonSurvivesDaylightSaving();
    void nowIsTheLocalWallClock();
    void format_data();
    void format();
    void pstringCutsOnCharacterBoundary();
    void pstringReadsLatin1();
    void colorText();
    void keptCacheEmptiedByResetAndSwitch();
};

void TestBasics::dateEpochAndFields()
{
    // Second 0 is midnight of 1 January 1904. Weekdays run from Sunday as 1, which makes Friday 6
    // and Tuesday 3.
    const DateTime epoch = DateTime::fromTotalSeconds(0);
    QCOMPARE(epoch.year(), 1904);
    QCOMPARE(epoch.month(), 1);
    QCOMPARE(epoch.day(), 1);
    QCOMPARE(epoch.dayOfWeek(), 6); // 1904-01-01 was a Friday
    const DateTime d = DateTime::fromYMD(2026, 12, 15, 12, 0, 0);
    QCOMPARE(d.dayOfWeek(), 3); // Tuesday
    QCOMPARE(d.hour(), 12);
    QCOMPARE(DateTime::fromTotalSeconds(d.TotalSeconds()), d);
    QCOMPARE(DateTime::fromTotalSeconds(-86400).day(), 31); // 1903-12-31
    // Not a number falls back to second 0 instead of spreading through later sums.
    QCOMPARE(DateTime::fromTotalSeconds(qQNaN()).TotalSeconds(), 0.0);
    // The footer's and lists' short texts: no leading zero but on the minutes.
    QCOMPARE(DateTime::fromYMD(2026, 3, 5, 9, 7, 0).shortDate(), QStringLiteral("3/5/2026"));
    QCOMPARE(DateTime::fromYMD(2026, 3, 5, 9, 7, 0).shortTime(), QStringLiteral("9:07"));
    QCOMPARE(DateTime::fromYMD(2026, 12, 15, 0, 0, 0).shortTime(), QStringLiteral("0:00"));
    QCOMPARE(DateTime::fromYMD(2026, 12, 15, 23, 59, 59).shortTime(), QStringLiteral("23:59"));
}

void TestBasics::dateNormalises()
{
    DateTime d = DateTime::fromYMD(2026, 1, 31, 12);
    // Overflow is carried on, and each call starts from the result of the one before: day 32 of
    // January is 1 February, month 13 of 2026 is January 2027, and day 0 of that is the last day
    // of 2026.
    d.setDay(32);
    QCOMPARE(d.isoDate(), QStringLiteral("2026-02-01"));
    d.setMonth(13);
    QCOMPARE(d.isoDate(), QStringLiteral("2027-01-01"));
    d.setDay(0);
    QCOMPARE(d.isoDate(), QStringLiteral("2026-12-31"));
    QCOMPARE(d.hour(), 12);
}

void TestBasics::dateNoonSurvivesDaylightSaving()
{
    // 29 March 2026 is the European change to summer time; days stay 86 400 s at 12:00.
    qputenv("TZ", "Europe/Berlin");
    // Counting real seconds in the zone would turn 12:00 on the 28th into 13:00 on the 29th, as
    // that day has 23 hours.
    DateTime d = DateTime::fromYMD(2026, 3, 28, 12);
    for (int i = 0; i < 3; ++i) {
        d = d.addDays(1);
        QCOMPARE(d.hour(), 12);
        QCOMPARE(d.minute(), 0);
    }
    QCOMPARE(d.isoDate(), QStringLiteral("2026-03-31"));
    QCOMPARE(DateTime::fromYMD(2026, 3, 28, 12).daysTo(d), qint64(3));
}

void TestBasics::nowIsTheLocalWallClock()
{
    // Read many times, as the kept minute serves most reads.
    for (int i = 0; i < 1000; ++i) {
        const QDateTime before = QDateTime::currentDateTime();
        const DateTime now = DateTime::now();
        const QDateTime after = QDateTime::currentDateTime();
        // Cuts the milliseconds: read at 10:00:00.900, before would otherwise lie after a now of
        // 10:00:00.
        const auto wall = [](const QDateTime &t) {
            return DateTime::fromDate(t.date(), t.time().hour(), t.time().minute(),
                                      t.time().second());
        };
        QVERIFY2(wall(before) <= now && now <= wall(after), qPrintable(now.isoDateTime()));
        const DateTime noon = DateTime::today12();
        // Midnight may pass between the reads, so the day of either one is accepted.
        QVERIFY(noon == DateTime::fromDate(before.date(), 12) || noon == DateTime::fromDate(after.date(), 12));
    }
}

void TestBasics::format_data()
{
    // In a mask, 0 is a digit that is printed even when it is zero, and # one that may be left
    // out: 7 under 000000 gives 000007, 2.5 under #.## gives 2.5.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two decimals") << 72.0 << "###.00"
                                  << "72.00";
    QTest::newRow("rounded") << 72.456 << "###.00"
                             << "72.46";
    QTest::newRow("integer part never cut") << 123456.0 << "###.0"
                                            << "123456.0";
    QTest::newRow("signed") << -3.5 << "-####.00"
                            << "-3.50";
    QTest::newRow("negative without sign place") << -3.5 << "###.0"
                                                 << "-3.5";
    QTest::newRow("whole") << 30.0 << "###"
                           << "30";
    QTest::newRow("zero whole") << 0.0 << "###"
                                << "0";
    QTest::newRow("zero integer part") << 0.5 << "####.0"
                                       << "0.5";
    QTest::newRow("required digits") << 7.0 << "000000"
                                     << "000007";
    QTest::newRow("optional decimals") << 2.5 << "#.##"
                                       << "2.5";
    QTest::newRow("grouping") << 1234567.0 << "#,###"
                              << "1,234,567";
    QTest::newRow("not finite") << qInf() << "###.00"
                                << "0.00";
    QTest::newRow("NaN") << qQNaN() << "##.0"
                         << "0.0";
    // -0.001 rounds to 0.00, and the minus sign goes with it.
    QTest::newRow("minus zero after rounding") << -0.001 << "-##.00"
                                               << "0.00";
}

void TestBasics::format()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, mask), expected);
    // Asked again after many other numbers, under the same mask and others of its length.
    QCOMPARE(Format(value, mask), expected);
    // 5000 numbers in steps of 0.25 crowd whatever Format keeps, and a mask of nothing but # with
    // the same length would show up a mix-up of masks. Infinite and NaN values start from 0, since
    // adding to them gives no new number.
    for (int i = 0; i < 5000; ++i) {
        const double other = (std::isfinite(value) ? value : 0.0) + 0.25 * (i + 1);
        Format(other, mask);
        Format(value, QString(mask.size(), QLatin1Char('#')));
        QCOMPARE(Format(other, QStringLiteral("######.00")), QString::number(other, 'f', 2));
    }
    QCOMPARE(Format(value, mask), expected);
}

void TestBasics::pstringCutsOnCharacterBoundary()
{
    // 200 two-byte characters: 400 bytes cut to 254, not 255 (which would split one).
    const QString text(200, QChar(0x00E9));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        StreamIO::writePString(out, text);
    }
    // The length byte holds at most 255; 127 characters of two bytes make 254, and the reader gets
    // back exactly those.
    QCOMPARE(quint8(bytes.at(0)), quint8(254));
    QDataStream in(bytes);
    QCOMPARE(StreamIO::readPString(in), QString(127, QChar(0x00E9)));
    QVERIFY(StreamIO::ok(in));
}

void TestBasics::pstringReadsLatin1()
{
    QByteArray bytes("\x03\x4d\xfc\x64", 4); // "Müd" in Latin-1
    // 0xFC followed by 0x64 is not valid UTF-8, so the bytes have to be taken as Latin-1.
    QDataStream in(bytes);
    QCOMPARE(StreamIO::readPString(in), QStringLiteral("M\u00fcd"));
}

void TestBasics::colorText()
{
    // Two upper-case hex digits for red, green and blue in turn: 255 is FF, 64 is 40, and 10 is 0A
    // with its leading zero.
    QCOMPARE(StreamIO::colorText(QColor(255, 64, 10)), QStringLiteral("&hFF400A"));
}

void TestBasics::keptCacheEmptiedByResetAndSwitch()
{
    static KeptCaches::Cache<QList<int>> cache("test list");
    const CachesSwitched on(true); // also under KALVORA_NO_CACHES
    QVERIFY(KeptCaches::names().contains(QStringLiteral("formatted numbers")));
    QVERIFY(KeptCaches::names().contains(QStringLiteral("test list")));
    cache.contents() = {1, 2};
    QCOMPARE(cache.contents().size(), 2);
    KeptCaches::resetAll();
    QVERIFY(cache.contents().isEmpty());
    cache.contents() = {3};
    // Switching off empties the cache at once, and what is put in while it is off is gone at the
    // next call of contents().
    KeptCaches::setEnabledForTesting(false);
    QVERIFY(cache.contents().isEmpty());
    cache.contents() = {4};
    QVERIFY(cache.contents().isEmpty());
    // With caches off Format has to give the same text, the second time as well as the first.
    QCOMPARE(Format(1234.5, QStringLiteral("#,##0.0")), QStringLiteral("1,234.5"));
    QCOMPARE(Format(1234.5, QStringLiteral("#,##0.0")), QStringLiteral("1,234.5"));
    KeptCaches::setEnabledForTesting(true);
    cache.contents() = {5};
    QCOMPARE(cache.contents(), QList<int>{5});
}

KALVORA_TEST(TestBasics)
#include "tst_basics.moc"
