/*
 * Checks two isoeffect plots: total dose against dose per fraction on log-log axes, and the
 * reciprocal of total dose against dose per fraction on linear ones. A test sets the global axis
 * limits and the model values, builds a scale for a fixed pixel size and hands that scale to the
 * functions for ticks and curves. The scale is worked out from the globals, so they have to be set
 * before it is made. Results are compared with the LQ and LQ-L formulas, with pixel positions
 * worked out by hand and with label texts. Broken ranges must give nothing, and zero parameters
 * must give finite points that are not drawn.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "plots/core/IsoeffectCurves.h"
#include "plots/core/TickLabels.h"

#include <cmath>

using namespace Module1;

namespace {

// Plot size in pixels, together with kHeight. Two decades an axis make 207 by 218 pixels a decade,
// and the expected positions rest on that.
constexpr int kWidth = 414;

QStringList decadeLabels(const QList<LogTick> &ticks)
{
    QStringList out;
    for (const LogTick &t : ticks)
        if (t.decade)
            out << t.label;
    return out;
}

// Every label tells its tick apart: no repeat of a neighbour, no 0 for a tick that is not 0.
void checkDistinct(const QStringList &labels, const QList<double> &values)
{
    // One index reads both lists, so they must run in step. Comparing neighbours is enough for
    // values that rise or fall along an axis. The label of a nonzero value must also parse as a
    // number other than 0, so 0.0001 written as 0.00 fails.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (i > 0)
            QVERIFY2(labels.at(i) != labels.at(i - 1), qPrintable(labels.join(QLatin1Char(' '))));
        if (values.at(i) != 0)
            QVERIFY2(labels.at(i).toDouble() != 0, qPrintable(labels.at(i)));
    }
}
constexpr int kHeight = 436;

// RE1 is taken as given and not worked out from the rest. For LQ and LQ-L to meet at DT it has to
// be 1 + DT / ab, for example 1 + 6 / 3 = 3.
IsoEffectClass makeSet(double bed, double ab, double DT, double gaRatio, double RE1)
{
    IsoEffectClass s;
    s.enable = true;
    s.BED = bed;
    s.abRatio = ab;
    s.RBE = 1;
    s.DT = DT;
    s.gaRatio = gaRatio;
    s.RE1 = RE1;
    return s;
}

// Only this set is enabled, as entry 1.
void onlySet(const IsoEffectClass &set)
{
    // Sets are switched off, not removed, so the indices stay as they are. Entry 0 is left alone
    // because RefreshIsoeffectSet0 fills it from the plan.
    for (IsoEffectClass &s : gIsoEffectPlotData)
        s.enable = false;
    gIsoEffectPlotData[1] = set;
}

// Returns a pointer into set.points, valid only while that set lives unchanged, or null if no dose
// lies within 1e-9. index is written only on a match, so a caller that needs to tell gives it a
// start value such as -1.
const IsoeffectPoint *pointNear(const IsoeffectCurveSet &set, double d, int *index = nullptr)
{
    for (int i = 0; i < set.points.size(); ++i)
        if (std::fabs(set.points.at(i).d - d) < 1e-9) {
            if (index)
                *index = i;
            return &set.points.at(i);
        }
    return nullptr;
}

} // namespace

class TestIsoeffect : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Must come first: the limits below are laid over its defaults and make both log axes run
        // from 100 down to 1.
        InitGlobals();
        gIsoEffectTDmax = 100;
        gIsoEffectDpFmax = 100;
        gNumXLogs = 2;
        gNumYLogs = 2;
    }

    // The start is the power of ten at or above the value: 50 gives 100, 100 stays and 150 goes up
    // to 1000. Zero, negative and infinite values give 0.
    void logStart_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("start");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("50") << 50.0 << 100.0;
        QTest::newRow("100") << 100.0 << 100.0;
        QTest::newRow("150") << 150.0 << 1000.0;
        QTest::newRow("0.3") << 0.3 << 1.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("infinite") << qInf() << 0.0;
    }

    void logStart()
    {
        QFETCH(double, x);
        QTEST(CalcLogStart(x), "start");
    }

    void scaleAndTicksOfTheLayout()
    {
        const LogLogScale s = MakeLogLogScale(kWidth, kHeight);
        QVERIFY(s.valid);
        QCOMPARE(s.decadeWidth, 207.0);
        QCOMPARE(s.decadeHeight, 218.0);
        const QList<LogTick> x = DosePerFractionTicks(s);
        QCOMPARE(x.size(), 18); // 10 down to 2 tenths in each of two decades
        QCOMPARE(x.at(0).value, 100.0);
        QCOMPARE_NEAR(x.at(0).pos, 0, 1e-9);
        // Values fall from left to right, so index 5 is 50, after 100, 90, 80, 70 and 60. It lies
        // at 207 x log10(100 / 50) = 62.31, and the left edge of 66 makes that 128.31.
        QCOMPARE_NEAR(x.at(5).value, 50, 1e-12);
        QCOMPARE_NEAR(x.at(5).pos + 66, 128.31, 1e-4); // plot left 66
        QVERIFY(x.at(9).decade);
        QCOMPARE_NEAR(x.at(9).pos, 207, 1e-9); // 10 Gy in the middle
        const QList<LogTick> y = TotalDoseTicks(s);
        QCOMPARE_NEAR(y.at(5).value, 50, 1e-9);
        // Total dose falls from top to bottom in the same way: 218 x log10(2) = 65.62, plus 24
        // gives 89.62.
        QCOMPARE_NEAR(y.at(5).pos + 24, 89.62, 1e-3); // plot top 24
        // Twelve decades leave about 36 pixels each, and the axis then carries five ticks a
        // decade. A new scale is needed, as s still holds two decades.
        gNumYLogs = 12;
        QCOMPARE(TotalDoseTicks(MakeLogLogScale(kWidth, kHeight)).size(), 60); // five a decade
    }

    void isoeffectDosesGiveTheSetsBED()
    {
        onlySet(makeSet(100, 3, 6, 5, 3));
        const QList<IsoeffectCurveSet> sets = IsoeffectCurves(MakeLogLogScale(kWidth, kHeight));
        QCOMPARE(sets.size(), 1);
        const IsoeffectCurveSet &set = sets.first();
        QCOMPARE(set.points.size(), 36); // 18 a decade
        QCOMPARE_NEAR(set.points.last().d, 1.5, 1e-9);
        for (const IsoeffectPoint &p : set.points) {
            // LQ: n d (1 + d / 3) = 100 Gy
            QCOMPARE_NEAR(p.lqFractions * p.d * (1 + p.d / 3), 100, 1e-12);
            QCOMPARE_NEAR(p.lqFractions * p.d, p.lqDose, 1e-12);
            // LQ-L above DT: n (DT RE1 + ga (d - DT)) = 100 Gy
            const double perFraction = p.d < 6 ? p.d * (1 + p.d / 3) : 6 * 3 + 5 * (p.d - 6);
            QCOMPARE_NEAR(p.lqlFractions * perFraction, 100, 1e-12);
        }
        // A 2 Gy fraction counts 2 x (1 + 2 / 3) = 3.33 Gy, so 100 Gy takes 30 fractions or 60 Gy,
        // the same in both models below DT. x is 207 x log10(100 / 2) = 351.69.
        const IsoeffectPoint *two = pointNear(set, 2);
        QVERIFY(two);
        QCOMPARE_NEAR(two->lqDose, 60, 1e-12);
        QCOMPARE_NEAR(two->lqFractions, 30, 1e-12);
        QCOMPARE_NEAR(two->lqlDose, 60, 1e-12);
        QCOMPARE_NEAR(two->x, 351.69, 1e-4);
        QCOMPARE_NEAR(two->yLQ, 48.36, 1e-3);
        // Above DT the models part. A 10 Gy fraction counts 43.33 Gy in LQ but 18 + 5 x 4 = 38 Gy
        // in LQ-L, which therefore needs more total dose, 26.3 Gy against 23.1.
        const IsoeffectPoint *ten = pointNear(set, 10);
        QCOMPARE_NEAR(ten->lqDose, 23.0769230769, 1e-9);
        QCOMPARE_NEAR(ten->lqlDose, 26.3157894737, 1e-9);
        QCOMPARE_NEAR(ten->x, 207, 1e-9);
        QCOMPARE_NEAR(ten->yLQ, 138.83, 1e-4);
        int at20 = -1;
        const IsoeffectPoint *twenty = pointNear(set, 20, &at20);
        QVERIFY(twenty);
        QCOMPARE_NEAR(twenty->lqFractions, 100 / (20 * (1 + 20 / 3.0)), 1e-9); // 0.65
        QVERIFY(!set.lqSegment(at20)); // under one fraction
        // A segment goes by the point it ends at. LQ-L still has 100 / 88 = 1.14 fractions at 20
        // Gy, so its line is drawn where that of LQ is not.
        QVERIFY(set.lqlSegment(at20));
        QCOMPARE_NEAR(twenty->lqlDose, 22.7272727273, 1e-9);
        // The label goes where the first drawn LQ segment starts.
        const int legend = set.legendPoint();
        QVERIFY(legend >= 0);
        QVERIFY(set.points.at(legend + 1).lqFractions >= 1);
        QVERIFY(set.points.at(legend).lqFractions < 1);
    }

    void degenerateSetsDrawNothing_data()
    {
        QTest::addColumn<double>("bed");
        QTest::addColumn<double>("ab");
        QTest::addColumn<double>("DT");
        QTest::addColumn<bool>("lqDrawn");
        QTest::newRow("BED 0") << 0.0 << 3.0 << 6.0 << false;
        QTest::newRow("alpha/beta 0") << 100.0 << 0.0 << 6.0 << false;
        QTest::newRow("alpha/beta and DT 0") << 100.0 << 0.0 << 0.0 << false;
        QTest::newRow("sound") << 100.0 << 3.0 << 6.0 << true;
    }

    void degenerateSetsDrawNothing()
    {
        QFETCH(double, bed);
        QFETCH(double, ab);
        QFETCH(double, DT);
        QFETCH(bool, lqDrawn);
        // RE1 is 1 when alpha/beta is 0, because 1 + DT / ab would divide by zero here in the
        // test.
        onlySet(makeSet(bed, ab, DT, 5, ab > 0 ? 1 + DT / ab : 1));
        // Taking first() relies on an enabled set being returned even when none of it is drawn.
        const IsoeffectCurveSet set = IsoeffectCurves(MakeLogLogScale(kWidth, kHeight)).first();
        bool anyLQ = false;
        for (int i = 0; i < set.points.size(); ++i) {
            const IsoeffectPoint &p = set.points.at(i);
            // Points that are not drawn must still hold finite numbers, so that no infinity or NaN
            // reaches later arithmetic.
            for (double v :
                 {p.x, p.yLQ, p.yLQL, p.lqDose, p.lqlDose, p.lqFractions, p.lqlFractions})
                QVERIFY(std::isfinite(v));
            anyLQ = anyLQ || set.lqSegment(i);
        }
        QCOMPARE(anyLQ, lqDrawn);
        // A negative legendPoint means no label, so the label comes and goes with the LQ curve.
        QCOMPARE(set.legendPoint() >= 0, lqDrawn);
    }

    void brokenAxesGiveNothing_data()
    {
        QTest::addColumn<double>("tdMax");
        QTest::addColumn<int>("xLogs");
        QTest::addColumn<int>("yLogs");
        QTest::newRow("axis end 0") << 0.0 << 2 << 2;
        QTest::newRow("no x decades") << 100.0 << 0 << 2;
        QTest::newRow("no y decades") << 100.0 << 2 << 0;
    }

    void brokenAxesGiveNothing()
    {
        QFETCH(double, tdMax);
        QFETCH(int, xLogs);
        QFETCH(int, yLogs);
        gIsoEffectTDmax = tdMax;
        gNumXLogs = xLogs;
        gNumYLogs = yLogs;
        // A sound set is enabled so that an empty curve list can come only from the invalid scale.
        onlySet(makeSet(100, 3, 6, 5, 3));
        const LogLogScale s = MakeLogLogScale(kWidth, kHeight);
        QVERIFY(!s.valid);
        QVERIFY(DosePerFractionTicks(s).isEmpty());
        QVERIFY(TotalDoseTicks(s).isEmpty());
        QVERIFY(IsoeffectCurves(s).isEmpty());
    }

    // With late effects chosen and alpha/beta 3, DT is 2 x 3 = 6, RE1 is 1 + 6 / 3 = 3 and the
    // slope above DT is 1 + 2 x 6 / 3 = 5.
    void setZeroFollowsThePlanButKeepsItsSwitch()
    {
        gAcuteEffects = false;
        gABLate = 3;
        gUse2ABLate = true;
        gUseTangentLate = true;
        gDTkLate = 1;
        gLateBED = 77;
        gCourse[gCourseNum].RBE = 1;
        // The switch starts off and the refresh must leave it so while it overwrites the values
        // beside it.
        gIsoEffectPlotData[0].enable = false;
        RefreshIsoeffectSet0();
        const IsoEffectClass &set0 = gIsoEffectPlotData.at(0);
        QVERIFY(!set0.enable);
        QCOMPARE(set0.abRatio, 3.0);
        QCOMPARE(set0.DT, 6.0);
        QCOMPARE(set0.gaRatio, 5.0);
        QCOMPARE(set0.RE1, 3.0);
        QCOMPARE(set0.BED, 77.0);
    }

    // LQ is a straight line on this plot, since 1 / dose = (1 + d / 3) / 100 for a BED of 100 Gy.
    void reciprocalCurve()
    {
        gPlotFirstX = 0;
        gPlotLastX = 20;
        gPlotLowY = 0;
        gPlotHiY = 200;
        const RecipScale s = MakeRecipScale(kWidth, kHeight);
        QVERIFY(s.valid);
        // The axis shows 1 / dose, so a gPlotHiY of 200 Gy puts its top at 1 / 200 = 0.005.
        QCOMPARE(s.yTop, 0.005);
        RecipModel m;
        m.abRatio = 3;
        m.DT = 6;
        m.gaRatio = 5;
        m.BED = 100;
        m.RBE = 1;
        m.REatDT = 3;
        const QList<RecipPoint> points = RecipIsoeffectCurve(s, m);
        // 0 to 20 Gy in steps of 0.5 makes 41 points and puts DT, 6 Gy, at index 12.
        QCOMPARE(points.size(), 41);
        for (const RecipPoint &p : points) {
            QCOMPARE_NEAR(p.x, p.d * kWidth / 20.0, 1e-12);
            QCOMPARE_NEAR(p.lqDose * (1 + p.d / 3), 100, 1e-12);
            // Pixels count from the top, so the scaled reciprocal is taken off the height.
            QCOMPARE_NEAR(p.yLQ, kHeight - s.yScale / p.lqDose, 1e-9);
            if (p.d < 6)
                QCOMPARE(p.lqlDose, p.lqDose);
            else
                QCOMPARE_NEAR(p.lqlDose, 100 / (18 + 5 * (p.d - 6)) * p.d, 1e-12);
        }
        QCOMPARE_NEAR(points.at(12).lqlDose, points.at(12).lqDose, 1e-12); // they meet at DT
    }

    // An increment of 5 gives major ticks at 0, 5, 10, 15 and 20, and ten divisions have eleven
    // ends. With both settings 0, one major tick and one y tick remain, so a zero must not be used
    // as a divisor.
    void reciprocalTicks_data()
    {
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<int>("majorX");
        QTest::addColumn<int>("yTicks");
        QTest::newRow("5 and 10") << 5 << 10 << 5 << 11;
        QTest::newRow("no increment, no divisions") << 0 << 0 << 1 << 1;
    }

    void reciprocalTicks()
    {
        QFETCH(int, increment);
        QFETCH(int, divisions);
        gPlotFirstX = 0;
        gPlotLastX = 20;
        gPlotXmajorIncr = increment;
        gPlotDivisions = divisions;
        gPlotLowY = 0;
        gPlotHiY = 20;
        const RecipScale s = MakeRecipScale(kWidth, kHeight);
        const QList<LinearTick> x = RecipXTicks(s);
        QCOMPARE(x.size(), 21);
        int major = 0;
        for (const LinearTick &t : x)
            major += t.major;
        QTEST(major, "majorX");
        QCOMPARE(x.first().label, QStringLiteral("0"));
        const QList<LinearTick> y = RecipYTicks(s);
        QTEST(int(y.size()), "yTicks");
        QCOMPARE(y.first().label, QStringLiteral("0"));
        QCOMPARE(y.first().pos, double(kHeight));
        if (y.size() > 1) {
            QCOMPARE(y.last().label, QStringLiteral("0.050"));
            QCOMPARE_NEAR(y.last().pos, 0, 1e-9);
        }
    }

    // From 100 down, the first four decades are plain decimals. Twelve decades add eight more,
    // written 1.0e-2 to 1.0e-9.
    void logAxisNumbers_data()
    {
        QTest::addColumn<bool>("totalDose");
        QTest::addColumn<int>("decades");
        QTest::addColumn<QStringList>("labels");
        const QStringList small {"1.0e-2", "1.0e-3", "1.0e-4", "1.0e-5",
                                 "1.0e-6", "1.0e-7", "1.0e-8", "1.0e-9"};
        QTest::newRow("total dose, 12 decades")
            << true << 12 << QStringList({"100.0", "10.0", "1.0", "0.1"}) + small;
        QTest::newRow("total dose, 2 decades") << true << 2 << QStringList {"100.0", "10.0"};
        QTest::newRow("dose per fraction, 2 decades")
            << false << 2 << QStringList {"100.0", "10.0"};
        QTest::newRow("dose per fraction, 6 decades")
            << false << 6 << QStringList {"100.0", "10.0", "1.0", "0.1", "1.0e-2", "1.0e-3"};
    }

    // The decades keep their mask's numbers down to 0.1 and go on in powers of ten.
    void logAxisNumbers()
    {
        QFETCH(bool, totalDose);
        QFETCH(int, decades);
        (totalDose ? gNumYLogs : gNumXLogs) = decades;
        // Made after the decade count is set, or it would still describe two decades.
        const LogLogScale s = MakeLogLogScale(kWidth, kHeight);
        const QStringList labels
            = decadeLabels(totalDose ? TotalDoseTicks(s) : DosePerFractionTicks(s));
        QTEST(labels, "labels");
    }

    // 200 Gy in 10 divisions steps by 0.005 / 10 = 0.0005, which three decimals cannot show, so
    // such values get a fourth while 0.001 keeps three. 20 Gy in 5 divisions steps by 0.01 and
    // needs no more digits.
    void reciprocalAxisNumbers_data()
    {
        QTest::addColumn<double>("hiY");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("0 to 200 Gy, 10 divisions")
            << 200.0 << 10 << QStringList {"0",     "0.0005", "0.001", "0.0015", "0.002", "0.0025",
                                           "0.003", "0.0035", "0.004", "0.0045", "0.005"};
        QTest::newRow("0 to 20 Gy, 5 divisions")
            << 20.0 << 5 << QStringList {"0", "0.010", "0.020", "0.030", "0.040", "0.050"};
        QTest::newRow("0 to 2500 Gy, 4 divisions")
            << 2500.0 << 4 << QStringList {"0", "0.0001", "0.0002", "0.0003", "0.0004"};
    }

    // Numbers the mask writes apart keep it; the others get the digits that part them.
    void reciprocalAxisNumbers()
    {
        QFETCH(double, hiY);
        QFETCH(int, divisions);
        gPlotFirstX = 0;
        gPlotLastX = 20;
        gPlotLowY = 0;
        gPlotHiY = hiY;
        gPlotDivisions = divisions;
        QStringList labels;
        QList<double> values;
        for (const LinearTick &t : RecipYTicks(MakeRecipScale(kWidth, kHeight))) {
            labels << t.label;
            values << t.value;
        }
        QTEST(labels, "labels");
        // Tests the rule behind the table as well, so a repeated label in the expected list would
        // not pass.
        checkDistinct(labels, values);
    }

    // Digits are added only where the mask hides a difference: ##.0 writes 1.04 like its neighbour
    // 1.0, so it gets a second decimal while 1.5 stays. Equal values keep equal labels, as no
    // digit could part them.
    void distinctTickLabels_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<bool>("powers");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("apart under the mask") << QList<double> {0.01, 0.02, 0.03} << "#.000"
                                              << false << QStringList {"0.010", "0.020", "0.030"};
        QTest::newRow("a repeat takes one decimal more")
            << QList<double> {1.0, 1.04, 1.5} << "##.0" << false
            << QStringList {"1.0", "1.04", "1.5"};
        QTest::newRow("equal values keep the mask")
            << QList<double> {2.0, 2.0} << "##.0" << false << QStringList {"2.0", "2.0"};
        QTest::newRow("powers of ten") << QList<double> {0.1, 0.01, 0.0025} << "###.0" << true
                                       << QStringList {"0.1", "1.0e-2", "2.5e-3"};
        QTest::newRow("zero stays zero")
            << QList<double> {0.0, 0.0001} << "#.00" << false << QStringList {"0.00", "0.0001"};
    }

    void distinctTickLabels()
    {
        QFETCH(QList<double>, values);
        QFETCH(QString, mask);
        QFETCH(bool, powers);
        QTEST(DistinctTickLabels(values, mask,
                                 powers ? TickDigits::PowerOfTen : TickDigits::Decimals),
              "labels");
    }

    // Equal limits leave the axis no height, so the scale is invalid and gives no points.
    void reciprocalWithoutRangeOrBED()
    {
        gPlotFirstX = 0;
        gPlotLastX = 20;
        gPlotLowY = gPlotHiY = 50;
        QVERIFY(!MakeRecipScale(kWidth, kHeight).valid);
        QVERIFY(RecipIsoeffectCurve(MakeRecipScale(kWidth, kHeight), RecipModel()).isEmpty());
        // The range is now 50 to 200 and the scale valid, so the rest depends on the model alone:
        // with BED 0 all 41 points exist, but none is marked as placed.
        gPlotHiY = 200;
        RecipModel m; // BED 0, alpha/beta 0
        const QList<RecipPoint> points = RecipIsoeffectCurve(MakeRecipScale(kWidth, kHeight), m);
        QCOMPARE(points.size(), 41);
        for (const RecipPoint &p : points) {
            QVERIFY(!p.lqPlaced && !p.lqlPlaced);
            QVERIFY(std::isfinite(p.yLQ) && std::isfinite(p.yLQL));
        }
    }
};

// The moc output follows here because the Q_OBJECT class is defined in this .cpp and must be
// complete first.
KALVORA_TEST(TestIsoeffect)
#include "tst_isoeffect.moc"
