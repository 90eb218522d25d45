/*
 * Tests the numbers behind the survival plot without painting anything. MakeSurvivalScale turns
 * the plot globals and a plot area into a scale, and the data marks, both sets of axis ticks and
 * the curves are all computed from that scale. Survival is plotted by its logarithm, with y
 * growing downwards from the top edge. Because the scale is built from globals, each test sets
 * them before making it, and makes a new one after changing them. init puts back the common
 * settings before every test.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "plots/core/DoseResponseCurves.h"
#include "radiobiology/ModelParameters.h"

#include <cmath>

using namespace Module1;

namespace {

// The plot area of a 500 x 500 rectangle with a title font 16 pixels high and "000000" 42
// pixels wide.
constexpr int kWidth = 414;
// With the 12 decades set in init, one decade is 436 / 12 = 36.33 pixels high. With doses from 0
// to 50, one Gy is 414 / 50 = 8.28 pixels wide.
constexpr int kHeight = 436;

IsoEffectClass makeSet(double alpha, double beta, double DT, double gamma, double n, double rbe)
{
    IsoEffectClass s;
    s.enable = true;
    s.alpha = alpha;
    s.beta = beta;
    s.DT = DT;
    s.gamma = gamma;
    s.n = n;
    s.RBE = rbe;
    // Switches on all five curves; a test that wants one hidden clears its flag afterwards.
    s.plotLQ = s.plotLQL = s.plotLQLX = s.plotAlpha = s.plotBeta = true;
    return s;
}

} // namespace

class TestDoseResponse : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        InitGlobals();
        gPlotFirstX = 0;
        // The range is in Gy, while the data points are in cGy.
        gPlotLastX = 50;
        gNumYLogs = 12;
        gPlotN = false;
        gPlotXmajorIncr = 5;
    }

    void survivalFractions_data()
    {
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("lq");
        QTest::addColumn<double>("lqlx");
        QTest::addColumn<double>("lql");
        QTest::addColumn<double>("alphaCurve");
        QTest::addColumn<double>("betaCurve");
        // alpha 0.3, beta 0.03, DT 8, gamma 0.6, n 3, RBE 1.4
        const double lqAtDT = std::exp(-(0.3 * 8 * 1.4 + 0.03 * 64));
        // clang-format off
        QTest::newRow("0 Gy") << 0.0 << 1.0 << 3.0 << 1.0 << 1.0 << 1.0;
        // The exponents at 2 Gy: LQ 0.3 * 2 + 0.03 * 4 = 0.72, LQLX 0.6 * 2 = 1.2 with the factor
        // n = 3 in front, alpha alone 0.3 * 1.4 * 2 = 0.84, beta alone 0.03 * 4 = 0.12.
        QTest::newRow("2 Gy") << 2.0 << std::exp(-0.72) << 3 * std::exp(-1.2) << std::exp(-0.72) << std::exp(-0.84) << std::exp(-0.12);
        QTest::newRow("7.5 Gy, below DT") << 7.5 << std::exp(-(2.25 + 1.6875)) << 3 * std::exp(-4.5) << std::exp(-(2.25 + 1.6875)) << std::exp(-3.15) << std::exp(-1.6875);
        // A dose equal to DT already takes the value that the straight part starts from.
        QTest::newRow("8 Gy, at DT") << 8.0 << std::exp(-(2.4 + 1.92)) << 3 * std::exp(-4.8) << lqAtDT << std::exp(-3.36) << std::exp(-1.92);
        // Beyond DT the LQL curve falls with slope gamma from its value at DT: 0.6 * (10 - 8) =
        // 1.2 in the added exponent.
        QTest::newRow("10 Gy") << 10.0 << std::exp(-6.0) << 3 * std::exp(-6.0) << lqAtDT * std::exp(-1.2) << std::exp(-4.2) << std::exp(-3.0);
        // clang-format on
    }

    void survivalFractions()
    {
        QFETCH(double, dose);
        QFETCH(double, lq);
        QFETCH(double, lqlx);
        QFETCH(double, lql);
        QFETCH(double, alphaCurve);
        QFETCH(double, betaCurve);
        const auto sf = SurvivalAt(makeSet(0.3, 0.03, 8, 0.6, 3, 1.4), dose);
        QCOMPARE_NEAR(sf[kCurveLQ], lq, 1e-12);
        QCOMPARE_NEAR(sf[kCurveLQLX], lqlx, 1e-12);
        QCOMPARE_NEAR(sf[kCurveLQL], lql, 1e-12);
        QCOMPARE_NEAR(sf[kCurveAlpha], alphaCurve, 1e-12);
        QCOMPARE_NEAR(sf[kCurveBeta], betaCurve, 1e-12);
    }

    void scaleOfTheLayout()
    {
        SurvivalScale s = MakeSurvivalScale(kWidth, kHeight);
        QVERIFY(s.valid);
        QCOMPARE_NEAR(s.xScale, 8.28, 1e-12);
        QCOMPARE_NEAR(s.yOf(1), 0, 1e-9);
        QCOMPARE_NEAR(s.yOf(0.1), 36.333333333333, 1e-9);
        // Two decades are 72.67 pixels, cut to 72 when made an integer.
        QCOMPARE(int(s.yOf(0.01)), 72);
        // Zero has no logarithm, so it gets a fixed place 10 pixels under the area.
        QCOMPARE(s.yOf(0), kHeight + 10.0); // below the plot area
        // A value this close to zero must still give a finite position.
        QVERIFY(std::isfinite(s.yOf(1e-320)));
        gPlotN = true;
        s = MakeSurvivalScale(kWidth, kHeight);
        // With the extrapolation option the line of 1 moves down by one decade in whole pixels, 36
        // and not 36.33. A survival of 10 then falls at 36 - 36.33 = -0.33, which is why the next
        // check takes the floor: plain truncation would give 0.
        QCOMPARE(s.decadeShift, 36);
        QCOMPARE(int(std::floor(s.yOf(10))), -1); // y 23 of the rectangle
        QCOMPARE(s.yOf(1), 36.0);
    }

    void dataPointMarks()
    {
        // The last two pairs have survivals of 0 and -1, which have no place on a logarithmic axis
        // and get no mark.
        gXData = {0, 506.8, 300, 100, 200};
        gYData = {1.0, 0.088, 5.0, 0.0, -1};
        SurvivalScale s = MakeSurvivalScale(kWidth, kHeight);
        QList<DataPointMark> marks = DataPointMarks(s);
        QCOMPARE(marks.size(), 3); // the first pair is drawn; 0 and below are not
        QCOMPARE(marks.at(0).index, 0);
        QCOMPARE(marks.at(0).disc, QRect(-3, -3, 7, 7));
        // 506.8 cGy is 5.068 Gy, so x = 41.96; a survival of 0.088 gives y = 38.35. The centre is
        // cut to (41, 38), and a disc 7 pixels wide starts 3 pixels before it, at (38, 35).
        QCOMPARE(marks.at(1).disc, QRect(38, 35, 7, 7));
        // Above 1 without the extrapolation option: held to the top edge at its own x.
        QCOMPARE(marks.at(2).centre, QPointF(8.28 * 3, 0));

        gPlotN = true;
        s = MakeSurvivalScale(kWidth, kHeight);
        marks = DataPointMarks(s);
        // One decade of headroom is enough for a survival of 5, which lies 25.4 pixels above the
        // line of 1, at about 10.6, and is no longer held to the edge.
        QCOMPARE_NEAR(marks.at(2).centre.y(), 36 - 36.333333333333 * std::log10(5.0), 1e-9);
        QVERIFY(marks.at(2).centre.y() < s.yOf(1)); // above the line of 1, not at 1/5
    }

    void doseTicks_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<double>>("numbered");
        // There is a tick at every Gy, 13 from 3 to 15. Numbering counts from the first dose,
        // giving 3, 8 and 13, not multiples of 5.
        QTest::newRow("3 to 15 by 5") << 3 << 15 << 5 << 13 << QList<double> {3, 8, 13};
        // An increment of 0 must not be used as a divisor; only the first tick is numbered.
        QTest::newRow("increment 0") << 0 << 10 << 0 << 11 << QList<double> {0};
        QTest::newRow("one dose") << 4 << 4 << 5 << 1 << QList<double> {4};
        QTest::newRow("reversed") << 10 << 4 << 5 << 0 << QList<double> {};
    }

    void doseTicks()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, increment);
        gPlotFirstX = first;
        gPlotLastX = last;
        gPlotXmajorIncr = increment;
        const QList<DoseTick> ticks = SurvivalDoseTicks(MakeSurvivalScale(kWidth, kHeight));
        QTEST(int(ticks.size()), "ticks");
        QList<double> numbered;
        for (const DoseTick &t : ticks) {
            // The row with a single dose has a range of zero width, and its tick must still get a
            // finite position.
            QVERIFY(std::isfinite(t.x));
            if (t.numbered)
                numbered << t.dose;
        }
        QTEST(numbered, "numbered");
        if (!ticks.isEmpty())
            QCOMPARE(ticks.first().label, QStringLiteral("%1.0").arg(first));
    }

    void survivalTicks_data()
    {
        QTest::addColumn<int>("decades");
        QTest::addColumn<int>("ticks");
        // Up to 5 decades here each has nine ticks, 5 * 9 = 45; at 6 the ticks thin out to five
        // each, 6 * 5 = 30.
        QTest::newRow("5 decades, nine a decade") << 5 << 45;
        QTest::newRow("6 decades, five a decade") << 6 << 30;
        QTest::newRow("no decades") << 0 << 0;
    }

    void survivalTicks()
    {
        QFETCH(int, decades);
        gNumYLogs = decades;
        const QList<SurvivalTick> ticks = SurvivalAxisTicks(MakeSurvivalScale(kWidth, kHeight));
        QTEST(int(ticks.size()), "ticks");
        if (ticks.isEmpty())
            return;
        QCOMPARE(ticks.first().value, 1.0);
        QVERIFY(ticks.first().decade);
        QCOMPARE_NEAR(ticks.first().y, 0, 1e-9);
        // The tick after the one at 1 is a minor one within the decade.
        QVERIFY(!ticks.at(1).decade);
    }

    void currentCourseIsCurveSetZero()
    {
        gAcuteEffects = true;
        gABAcute = 10;
        // A course other than the first, so a set built from course 0 by mistake would fail the
        // checks below.
        gCourseNum = 1;
        gCourse[1].Alpha = 0.35;
        gCourse[1].RBE = 1.0;
        gAcuteBED = 72;
        gPlotLQ = true;
        // Turned off beforehand to show that the refresh itself enables the set.
        gIsoEffectPlotData[0].enable = false;
        RefreshSurvivalSet0();
        const IsoEffectClass &set0 = gIsoEffectPlotData.at(0);
        QVERIFY(set0.enable);
        QCOMPARE(set0.courseNum, 1);
        QCOMPARE(set0.BED, 72.0);
        // Beta follows from the course's alpha and the acute ratio: 0.35 / 10 = 0.035.
        QCOMPARE_NEAR(set0.beta, 0.035, 1e-15);
        QCOMPARE_NEAR(set0.RE1, 1 + GetDTDose(true) / 10, 1e-15);
        QCOMPARE(set0.alphaColor, gBEDColor[4]);
        QCOMPARE(set0.betaColor, gBEDColor[5]);

        // Surviving fraction exp(-alpha d - beta d^2) of one fraction, 0.5 Gy apart.
        const SurvivalScale s = MakeSurvivalScale(kWidth, kHeight);
        const QList<SurvivalCurveSet> sets = SurvivalCurves(s);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().setIndex, 0);
        // From 0 to 50 Gy in steps of 0.5 there are 100 steps and so 101 points.
        QCOMPARE(sets.first().doses.size(), 101);
        for (int i = 0; i < sets.first().doses.size(); ++i) {
            const double d = 0.5 * i;
            QCOMPARE(sets.first().doses.at(i), d);
            const QPointF p = sets.first().points[kCurveLQ].at(i);
            QCOMPARE_NEAR(p.x(), 8.28 * d, 1e-12);
            QCOMPARE_NEAR(p.y(), s.yOf(std::exp(-0.35 * d - 0.035 * d * d)), 1e-12);
        }
    }

    void zeroRatioGivesFiniteSet()
    {
        gAcuteEffects = false;
        // Beta is alpha divided by this ratio, so a zero would make it infinite and spread to the
        // values derived from it and to the points drawn.
        gABLate = 0;
        gCourse[gCourseNum].Alpha = 0.2;
        RefreshSurvivalSet0();
        const IsoEffectClass &set0 = gIsoEffectPlotData.at(0);
        for (double v : {set0.beta, set0.RE1, set0.gamma, set0.gaRatio, set0.n, set0.D0})
            QVERIFY(std::isfinite(v));
        for (const SurvivalCurveSet &set : SurvivalCurves(MakeSurvivalScale(kWidth, kHeight)))
            for (const QList<QPointF> &curve : set.points)
                for (const QPointF &p : curve)
                    QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }

    void onlyEnabledSetsAreDrawn()
    {
        for (IsoEffectClass &set : gIsoEffectPlotData)
            set.enable = false;
        // n is 2, so the LQLX curve starts at a survival of 2 at zero dose, about 10.9 pixels
        // above the line of 1.
        gIsoEffectPlotData[3] = makeSet(0.1, 0.01, 6, 0.3, 2, 1);
        gIsoEffectPlotData[3].plotBeta = false;
        gPlotLastX = 0; // one dose: one point, no segment
        const QList<SurvivalCurveSet> sets = SurvivalCurves(MakeSurvivalScale(kWidth, kHeight));
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().setIndex, 3);
        QCOMPARE(sets.first().doses.size(), 1);
        // A hidden curve is marked by its flag in the set; the set itself is still returned.
        QVERIFY(!sets.first().shown[kCurveBeta]);
        QVERIFY(sets.first().shown[kCurveLQLX]);
        // Above 1 near zero dose, the extrapolation line lies above the line of 1.
        QVERIFY(sets.first().points[kCurveLQLX].first().y() < 0);
    }
};

KALVORA_TEST(TestDoseResponse)
#include "tst_dose_response.moc"
