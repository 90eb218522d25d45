/*
 * Feeds single field edits to a bare course and checks that the lock rule leaves finite numbers
 * behind when a divisor is zero or a product overflows. Each guard row carries a start state, the
 * edited field with its new value, and four expected results; the test body builds a local
 * RegimenClass from it, makes one CourseEdit call and compares. Two smaller tests pin the limits
 * of the arrow steps and the exact half-life wording.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/Module1.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/FractionatedBED.h"

#include <QTest>
#include <cmath>
#include <limits>

// The lock rule's guards and the half-life texts, without a window.
class TestCourseEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void guardsKeepValuesFinite_data();
    void guardsKeepValuesFinite();
    void fractionStepsNeverOverflow();
    void halfLifeTexts_data();
    void halfLifeTexts();
};

void TestCourseEdit::initTestCase()
{
    Module1::InitGlobals();
}

void TestCourseEdit::guardsKeepValuesFinite_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lock");
    QTest::addColumn<double>("rxFrac");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("rxPct");
    QTest::addColumn<double>("txPct");
    // Names the CourseEdit call made in the test body; value travels as a double for all of them,
    // so a fraction count is cast back to qint32 there.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expTotal");
    QTest::addColumn<int>("expFractions");
    QTest::addColumn<double>("expTime");
    QTest::addColumn<double>("expRate");

    const int intMax = std::numeric_limits<qint32>::max();
    // Total dose under the dose-per-fraction lock: fractions = trunc(total / treated dose).
    QTest::newRow("BED at 0 % of the Rx gives 0 fractions")
        << 0 << 2 << 200.0 << 30 << 50.0 << 0.0 << 100.0 << 0.0 << "total" << 6000.0 << 6000.0 << 0
        << 0.0 << 50.0;
    QTest::newRow("Rx to the 0 % isodose gives 0 fractions")
        << 0 << 2 << 200.0 << 30 << 50.0 << 0.0 << 0.0 << 100.0 << "total" << 6000.0 << 6000.0 << 0
        << 0.0 << 50.0;
    // 1e20 / 1 lies far above 2147483647, and converting such a double to qint32 is undefined in
    // C++, so the count must be limited before the cast.
    QTest::newRow("a count beyond 32 bits is held at the largest")
        << 5 << 2 << 1.0 << 30 << 50.0 << 0.0 << 100.0 << 100.0 << "total" << 1e20 << 1e20 << intMax
        << 0.0 << 50.0;
    // 1e300 / 1e-300 overflows to infinity, which gives 0 and not the largest count of the row
    // above.
    QTest::newRow("an infinite quotient gives 0 fractions")
        << 5 << 2 << 1e-300 << 30 << 50.0 << 0.0 << 100.0 << 100.0 << "total" << 1e300 << 1e300 << 0
        << 0.0 << 50.0;
    // 2147483647 x 1e300 is about 2.1e309, past the double limit of about 1.8e308; the total drops
    // to 0 while the entered count stays.
    QTest::newRow("total of too many fractions overflows to 0")
        << 0 << 2 << 1e300 << 1 << 50.0 << 0.0 << 100.0 << 100.0 << "fractions" << double(intMax)
        << 0.0 << intMax << 0.0 << 50.0;
    QTest::newRow("raising the BED % to 0 gives total 0")
        << 2 << 1 << 200.0 << 30 << 50.0 << 0.0 << 100.0 << 100.0 << "txPct" << 0.0 << 0.0 << 30
        << 0.0 << 50.0;
    // LDR: quotients by a dose rate or a time.
    QTest::newRow("LDR dose rate too small for a finite time")
        << 3 << 2 << 1000.0 << 2 << 50.0 << 20.0 << 100.0 << 100.0 << "rate" << 1e-320 << 2000.0
        << 2 << 0.0 << 1e-320;
    // The total stays 2 x 1000 = 2000; dividing it by a time of 0 has no finite result, so the
    // rate becomes 0.
    QTest::newRow("LDR time 0 gives dose rate 0")
        << 3 << 2 << 1000.0 << 2 << 50.0 << 20.0 << 100.0 << 100.0 << "time" << 0.0 << 2000.0 << 2
        << 0.0 << 0.0;
    // No dose can be scaled to a 0 % isodose: total and time both end at 0, and the locked rate
    // keeps its 50.
    QTest::newRow("LDR dose at the 0 % isodose")
        << 3 << 3 << 1000.0 << 2 << 50.0 << 20.0 << 0.0 << 100.0 << "rxFrac" << 500.0 << 0.0 << 2
        << 0.0 << 50.0;
    QTest::newRow("LDR time under the dose rate lock, Rx to 0 %")
        << 3 << 3 << 1000.0 << 2 << 50.0 << 20.0 << 0.0 << 100.0 << "time" << 12.0 << 0.0 << 2
        << 12.0 << 50.0;
    QTest::newRow("permanent implant dose rate too large")
        << 4 << 2 << 1000.0 << 1 << 50.0 << 0.0 << 100.0 << 100.0 << "rate" << 1e308 << 0.0 << 1
        << 0.0 << 1e308;
}

void TestCourseEdit::guardsKeepValuesFinite()
{
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(double, rxFrac);
    QFETCH(int, fractions);
    QFETCH(double, rate);
    QFETCH(double, time);
    QFETCH(double, rxPct);
    QFETCH(double, txPct);
    QFETCH(QString, edit);
    QFETCH(double, value);
    QFETCH(double, expTotal);
    QFETCH(int, expFractions);
    QFETCH(double, expTime);
    QFETCH(double, expRate);

    RegimenClass c;
    c.Init(0);
    c.type = type;
    // Both lock fields get the same value, so a row works whichever of them its course type reads.
    c.EBRTLockedField = lock;
    c.LDRLockedField = lock;
    c.RxFrac = rxFrac;
    c.numFractions = fractions;
    c.doseRate = rate;
    c.time = time;
    c.doseRxPct = rxPct;
    c.doseTxPct = txPct;
    c.isotope = 226;
    // The last branch takes whatever name is left, so a misspelt edit in a new row would silently
    // test DoseTxPctEdited.
    if (edit == QLatin1String("total"))
        CourseEdit::TotalDoseEdited(c, value);
    else if (edit == QLatin1String("fractions"))
        CourseEdit::NumFractionsEdited(c, qint32(value));
    else if (edit == QLatin1String("rxFrac"))
        CourseEdit::RxFracEdited(c, value);
    else if (edit == QLatin1String("rate"))
        CourseEdit::DoseRateEdited(c, value);
    else if (edit == QLatin1String("time"))
        CourseEdit::TimeEdited(c, value);
    else
        CourseEdit::DoseTxPctEdited(c, value);

    // Covers the values without an expected column too, such as RxFrac and the two percentages.
    for (double v : {c.totalDose, c.RxFrac, c.doseRate, c.time, c.doseRxPct, c.doseTxPct})
        QVERIFY2(std::isfinite(v), "a course value is not finite");
    QVERIFY(std::isfinite(Module1::GetDosePerFraction(c)));
    QCOMPARE_NEAR(c.totalDose, expTotal, 1e-12);
    QCOMPARE(c.numFractions, expFractions);
    QCOMPARE_NEAR(c.time, expTime, 1e-12);
    QCOMPARE_NEAR(c.doseRate, expRate, 1e-12);
}

void TestCourseEdit::fractionStepsNeverOverflow()
{
    const qint32 intMax = std::numeric_limits<qint32>::max();
    // Up ends at 999 even from far above it, while down has no such ceiling. From 2, five down
    // stops at 0 instead of -3.
    QCOMPARE(CourseEdit::SteppedFractions(intMax, true, true), 999);
    QCOMPARE(CourseEdit::SteppedFractions(intMax, false, true), intMax - 5);
    QCOMPARE(CourseEdit::SteppedFractions(2, false, true), 0);
    // A NaN start must not be passed on: the step yields the finite 2.0.
    QCOMPARE(CourseEdit::Stepped(std::nan(""), true, 1, 1, 200), 2.0);
}

void TestCourseEdit::halfLifeTexts_data()
{
    QTest::addColumn<int>("isotope");
    QTest::addColumn<QString>("text");
    // The wording is compared exactly, so the decimals count: "17.0 days" keeps its zero and "30
    // years" has none.
    QTest::newRow("Co-60") << 60 << "5.26 years";
    QTest::newRow("Pd-103") << 103 << "17.0 days";
    QTest::newRow("I-125") << 125 << "59.4 days";
    QTest::newRow("Cs-137") << 137 << "30 years";
    QTest::newRow("Ir-192") << 192 << "73.8 days";
    QTest::newRow("Au-198") << 198 << "2.7 days";
    QTest::newRow("Rn-222") << 222 << "3.8 days";
    QTest::newRow("Ra-226") << 226 << "1600 years";
}

void TestCourseEdit::halfLifeTexts()
{
    QFETCH(int, isotope);
    QFETCH(QString, text);
    QCOMPARE(CourseEdit::ThalfText(isotope), text);
}

// The class with Q_OBJECT lives in a source file, so its moc output has to be included below,
// after the class definition.
KALVORA_TEST(TestCourseEdit)
#include "tst_course_edit.moc"
