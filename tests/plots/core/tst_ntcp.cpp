/*
 * Checks the NTCP plot: the tolerance taken from the organ table, the axis ranges, the curve, the
 * markers, the grids and the titles. Settings reach the plot through the globals of Module1, which
 * init() sets anew before each test and data row. A test changes the globals it is about, calls
 * MakeNtcpPlot() and hands the plot to the functions that give points, markers and grid lines, so
 * a change has to come before that call. Many expected values follow from one tolerance, 4500 cGy
 * in fractions of 180 cGy.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "plots/core/NtcpCurve.h"
#include "radiobiology/ModelParameters.h"

#include <cmath>

using namespace Module1;

namespace {

constexpr int kWidth = 417;
constexpr int kHeight = 436;

// One tolerance entry: TD 5/5 and TD 50/5 of a third, two thirds and the whole organ.
ToleranceClass brain()
{
    ToleranceClass t;
    t.organ = QStringLiteral("Brain");
    t.abRatio = 2;
    t.DT = 5;
    t.DTk = 1;
    // The doses do not rise as one might expect: TD 50/5 of one third, 4500, lies below its TD
    // 5/5, 6000. The last value, 100 cGy, is less than one 180 cGy fraction and gives the tests a
    // tolerance without a whole fraction.
    t.TD5_5 = {6000, 5000, 4500};
    t.TD50_5 = {4500, 6500, 100};
    t.alpha = {0.2, 0.15, 0.1};
    return t;
}

// The pointer leads into the caller's list and is valid only while that list lives unchanged.
// nullptr means that no point lies within 1e-9 of x.
const NtcpPoint *pointAt(const QList<NtcpPoint> &points, double x)
{
    for (const NtcpPoint &p : points)
        if (std::fabs(p.x - x) < 1e-9)
            return &p;
    return nullptr;
}

} // namespace

class TestNtcp : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        InitGlobals();
        gModel = kModelLQ;
        gTolerance = {brain()};
        gTDindex = 0;
        gTDColumn = 8; // TD 50/5 of one third: 4500 cGy
        gTDDosePerFraction = 180;
        // The late parameters differ from the brain entry's a/b of 2 and DT of 5, so a result
        // shows which set was used: the tolerance BED is 85.5 Gy with the entry and 72 Gy with
        // these.
        gABLate = 3;
        gDTLate = 6;
        gDTkLate = 1;
        gLQModeLate = kLQ;
        gPlotAutoX = true;
        gPlotAutoY = true;
        gPlotNTCPasBED = true;
        gPlotLegend = true;
        RegimenClass &c = gCourse[gCourseNum];
        c.type = kEBRT;
        c.numFractions = 30;
        c.RxFrac = 200;
        c.totalDose = 6000;
        c.Alpha = 0.3;
        c.RBE = 1;
    }

    void gates_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("drawn");
        // The table holds one entry, so only index 0 selects an organ; -1 and 1 lie just outside
        // it on either side.
        QTest::newRow("selected") << 0 << int(kModelLQ) << true;
        QTest::newRow("none selected") << -1 << int(kModelLQ) << false;
        QTest::newRow("beyond the table") << 1 << int(kModelLQ) << false;
        QTest::newRow("KLV factor model") << 0 << int(kModelKLV) << false;
    }

    void gates()
    {
        QFETCH(int, index);
        QFETCH(int, model);
        gTDindex = index;
        gModel = model;
        QTEST(bool(MakeNtcpPlot(kWidth, kHeight, true)), "drawn");
    }

    void columns_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<double>("dose");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("title");
        QTest::newRow("5") << 5 << 6000.0 << 0.05 << "5 Yr Tolerance for 1/3 Brain";
        QTest::newRow("9") << 9 << 6500.0 << 0.5 << "5 Yr Tolerance for 2/3 Brain";
        // Column 3 is matched by no tolerance of its own and ends at the whole organ's TD 5/5.
        QTest::newRow("other") << 3 << 4500.0 << 0.05 << "5 Yr Tolerance for Whole Brain";
    }

    void columns()
    {
        QFETCH(int, column);
        gTDColumn = column;
        // Without the legend the title stops after the organ and can be compared whole; title()
        // checks the tail that the legend adds.
        gPlotLegend = false;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, false);
        QVERIFY(plot);
        QTEST(plot->tdDose, "dose");
        QTEST(plot->tdLevel, "level");
        QTEST(plot->titleText, "title");
    }

    // The curve passes through the tolerance BED at the tolerance level: 50 % at TD 50.
    void bedAxisCurveThroughTD50()
    {
        // With the tolerance window open the organ's own values count: alpha 0.2 for one third,
        // and an a/b of 2. 4500 cGy makes 25 fractions of 1.8 Gy.
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        QVERIFY(plot);
        QVERIFY(plot->tdBEDValid);
        QCOMPARE(plot->ntcpAlpha, 0.2);
        QCOMPARE(plot->plotFractions, 25);
        QCOMPARE_NEAR(plot->tdBED, 25 * 1.8 * (1 + 1.8 / 2), 1e-12); // 85.5, the entry's a/b
        QCOMPARE(plot->xLabel, QStringLiteral("BED Gy<sub>(2.00)</sub>"));
        QCOMPARE(plot->xLabelPlain, QStringLiteral("BED Gy(2.00)"));
        QCOMPARE(plot->xMin, 45.0); // 42.75 -> 42 -> 45
        QCOMPARE(plot->xMax, 130.0); // 128.25 -> 128 -> 130
        const QList<NtcpPoint> points = NtcpCurvePoints(*plot);
        // From 45 to 130 in steps of 0.5 there are 85 / 0.5 + 1 = 171 points. The tolerance BED of
        // 85.5 falls on one of them, so pointAt() can find it.
        QCOMPARE(points.size(), 171);
        const NtcpPoint *at = pointAt(points, 85.5);
        QVERIFY(at);
        QCOMPARE_NEAR(at->probability, 0.5, 1e-12);
        QCOMPARE_NEAR(at->pos.y(), kHeight / 2.0, 1e-9);
        for (int i = 1; i < points.size(); ++i)
            QVERIFY(points.at(i).probability >= points.at(i - 1).probability); // 1 at the top
        // NTCP(B) = exp(K exp(-alpha B)), K = ln 0.5 / exp(-alpha tdBED)
        const double k = std::log(0.5) / std::exp(-0.2 * 85.5);
        QCOMPARE_NEAR(points.at(10).probability, std::exp(k * std::exp(-0.2 * points.at(10).x)),
                      1e-12);
        // The marker of the selected column sits on the curve.
        const QList<NtcpMarker> markers = NtcpMarkers(*plot);
        // The three TD 5/5 markers come before those of TD 50/5, so index 3 is the selected 4500
        // cGy, and the one left out would have been the last.
        QCOMPARE(markers.size(), 5); // 100 cGy is less than one fraction
        const NtcpMarker &selected = markers.at(3);
        QCOMPARE(selected.level, 0.5);
        QCOMPARE(selected.volume, 0);
        QCOMPARE(selected.size, 5);
        QCOMPARE_NEAR(selected.pos.x(), at->pos.x(), 1e-9);
        QCOMPARE_NEAR(selected.pos.y(), at->pos.y(), 1e-9);
        QCOMPARE(markers.at(2).size, 9);
    }

    // Here x is the total dose in the tolerance's 25 fractions, so 45 Gy means 1.8 Gy a fraction
    // and again a BED of 85.5. The range runs from half of 45 Gy, 22.5 cut to 22, to twice it, 90.
    // The 100 cGy marker appears too, because a plain dose needs no whole fraction.
    void doseAxisCurveThroughTD50()
    {
        gPlotNTCPasBED = false;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        QVERIFY(plot);
        QCOMPARE(plot->xMin, 22.0);
        QCOMPARE(plot->xMax, 90.0);
        QCOMPARE(plot->xRange, 68.0);
        QCOMPARE(plot->xLabel, QStringLiteral("Total dose (Gy) delivered in 25 fractions"));
        const QList<NtcpPoint> points = NtcpCurvePoints(*plot);
        const NtcpPoint *at = pointAt(points, 45);
        QVERIFY(at);
        QCOMPARE_NEAR(at->bed, 85.5, 1e-12);
        QCOMPARE_NEAR(at->probability, 0.5, 1e-12);
        const QList<NtcpMarker> markers = NtcpMarkers(*plot);
        QCOMPARE(markers.size(), 6);
        QCOMPARE(markers.at(3).x, 45.0);
        QCOMPARE_NEAR(markers.at(3).pos.y(), at->pos.y(), 1e-9);
    }

    // With the window closed, alpha, the 30 fractions and the range come from the plan: half and
    // twice 60 Gy are 30 and 120. The tolerance is still given in 25 fractions of 1.8 Gy, but the
    // late a/b of 3 makes its BED 45 x 1.6 = 72 Gy.
    void withoutToleranceWindowThePlanDecides()
    {
        gPlotNTCPasBED = false;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, false);
        QVERIFY(plot);
        QCOMPARE(plot->ntcpAlpha, 0.3);
        QCOMPARE(plot->plotFractions, 30);
        QCOMPARE(plot->late.abRatio, 3.0);
        QCOMPARE(plot->xMin, 30.0);
        QCOMPARE(plot->xMax, 120.0);
        QCOMPARE(plot->xLabel, QStringLiteral("Total dose (Gy) delivered in 30 fractions"));
        QCOMPARE_NEAR(plot->tdBED, 25 * 1.8 * (1 + 1.8 / 3), 1e-12);
        QVERIFY(plot->titleText.endsWith(QStringLiteral(", a/b=3.00 Gy")));
    }

    void planIsUnchanged()
    {
        gPlotNTCPasBED = false;
        // This has to be a copy: a reference, like the one taken after the loop, would compare the
        // course with itself.
        const RegimenClass before = gCourse[gCourseNum];
        for (bool shown : {true, false}) {
            const auto plot = MakeNtcpPlot(kWidth, kHeight, shown);
            QVERIFY(plot);
            QVERIFY(!NtcpCurvePoints(*plot).isEmpty());
            NtcpMarkers(*plot);
            NtcpXGrid(*plot);
            NtcpYGrid(*plot);
        }
        const RegimenClass &after = gCourse[gCourseNum];
        QCOMPARE(after.totalDose, before.totalDose);
        QCOMPARE(after.RxFrac, before.RxFrac);
        QCOMPARE(after.numFractions, before.numFractions);
        QCOMPARE(after.Alpha, before.Alpha);
        QCOMPARE(gABLate, 3.0);
        QCOMPARE(gDTLate, 6.0);
        QCOMPARE(gDTkLate, 1.0);
    }

    // With alpha 0 the factor exp(-alpha B) is 1 at each BED, K becomes ln 0.05, and the curve is
    // flat at the level of column 5.
    void alphaZeroGivesTheToleranceLevel()
    {
        gCourse[gCourseNum].Alpha = 0;
        gTDColumn = 5;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, false);
        for (const NtcpPoint &p : NtcpCurvePoints(*plot))
            QCOMPARE_NEAR(p.probability, 0.05, 1e-15);
    }

    // Without a whole fraction there is no tolerance BED to lead the curve through. The plot still
    // exists, with a range of 1 instead of 0 so that its scale stays finite, but the curve is
    // empty. A dose per fraction of 0 must end the same way.
    void noCurveWithoutConventionalFraction()
    {
        gTDColumn = 10; // 100 cGy, less than one 180 cGy fraction
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        QVERIFY(plot);
        QVERIFY(!plot->tdBEDValid);
        QCOMPARE(plot->xRange, 1.0);
        QVERIFY(std::isfinite(plot->xScale));
        QVERIFY(NtcpCurvePoints(*plot).isEmpty());
        gTDDosePerFraction = 0;
        QVERIFY(NtcpCurvePoints(*MakeNtcpPlot(kWidth, kHeight, true)).isEmpty());
    }

    void xGrid_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("increment");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("majors");
        QTest::addColumn<int>("labels");
        // One line stands at each Gy, 86 from 45 to 130. Majors every 5 Gy make 85 / 5 + 1 = 18,
        // and every second one is labelled, 9. With increment 0 only the first line is major; a
        // reversed range has no lines.
        QTest::newRow("automatic 45 to 130") << true << 0 << 0 << 0 << 86 << 18 << 9;
        QTest::newRow("manual by 10") << false << 0 << 50 << 10 << 51 << 6 << 6;
        QTest::newRow("manual increment 0") << false << 10 << 20 << 0 << 11 << 1 << 1;
        QTest::newRow("manual reversed") << false << 60 << 10 << 5 << 0 << 0 << 0;
    }

    void xGrid()
    {
        QFETCH(bool, automatic);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, increment);
        gPlotAutoX = automatic;
        gPlotFirstX = first;
        gPlotLastX = last;
        gPlotXmajorIncr = increment;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        const QList<NtcpGridLine> lines = NtcpXGrid(*plot);
        int majors = 0, labels = 0;
        for (const NtcpGridLine &l : lines) {
            majors += l.major;
            labels += l.labelled;
            QVERIFY(std::isfinite(l.pos));
        }
        QTEST(int(lines.size()), "lines");
        QTEST(majors, "majors");
        QTEST(labels, "labels");
        if (!lines.isEmpty())
            QVERIFY(lines.first().major && lines.first().labelled);
        else
            QVERIFY(NtcpCurvePoints(*plot).isEmpty());
        QCOMPARE(NtcpMarkers(*plot).size(), 5); // drawn whatever the range
    }

    void manualYAxis_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<int>("lines");
        // Divisions count the intervals: 20 to 120 in 10 gives eleven lines, 10 apart. With 0 only
        // the line at the low end is left, and with low equal to high there is no scale, so curve
        // and markers are empty as well.
        QTest::newRow("20 to 120 in 10") << 20.0 << 120.0 << 10 << 11;
        QTest::newRow("no divisions") << 20.0 << 120.0 << 0 << 1;
        QTest::newRow("no range") << 50.0 << 50.0 << 10 << 0;
    }

    void manualYAxis()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, divisions);
        gPlotAutoY = false;
        gPlotLowY = low;
        gPlotHiY = high;
        gPlotDivisions = divisions;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        const QList<NtcpGridLine> lines = NtcpYGrid(*plot);
        QTEST(int(lines.size()), "lines");
        const QList<NtcpPoint> points = NtcpCurvePoints(*plot);
        if (lines.isEmpty()) {
            QVERIFY(points.isEmpty());
            QVERIFY(NtcpMarkers(*plot).isEmpty());
            return;
        }
        QCOMPARE(lines.first().label, QStringLiteral("20"));
        QCOMPARE(lines.first().pos, double(kHeight));
        if (lines.size() == 11) {
            // The line numbered 50, the 50 % point and the TD 50/5 marker share one height.
            QCOMPARE(lines.at(3).label, QStringLiteral("50"));
            QCOMPARE_NEAR(pointAt(points, 85.5)->pos.y(), lines.at(3).pos, 1e-9);
            QCOMPARE_NEAR(NtcpMarkers(*plot).at(3).pos.y(), lines.at(3).pos, 1e-9);
        }
    }

    // Lines stand every 5 % from 0 to 100, 21 in all. Heights are counted downwards, so 100 % lies
    // at 0.
    void automaticYAxis()
    {
        const QList<NtcpGridLine> lines = NtcpYGrid(*MakeNtcpPlot(kWidth, kHeight, true));
        QCOMPARE(lines.size(), 21);
        QCOMPARE(lines.last().value, 100.0);
        QCOMPARE(lines.last().pos, 0.0);
        QCOMPARE(lines.at(10).label, QStringLiteral("50.0"));
    }

    void title_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("k");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("plainTail");
        // DT is named only where both the modality and the late mode lead to LQ-L: not for EBRT,
        // and not for SBRT under LQ. A k of 1 is left out, while 0.8 is shown. The plain tails are
        // the same texts without the sub-script tags.
        QTest::newRow("EBRT with LQ-L") << int(kEBRT) << int(kLQL) << 1.0 << ", a/b=3.00 Gy"
                                        << ", a/b=3.00 Gy";
        QTest::newRow("SBRT with LQ") << int(kSBRT) << int(kLQ) << 1.0 << ", a/b=3.00 Gy"
                                      << ", a/b=3.00 Gy";
        QTest::newRow("SBRT with LQ-L")
            << int(kSBRT) << int(kLQL) << 1.0 << ", a/b=3.00 Gy, D<sub>T</sub>=6.00 Gy"
            << ", a/b=3.00 Gy, DT=6.00 Gy";
        QTest::newRow("HDR with k")
            << int(kHDR) << int(kLQL) << 0.8 << ", D<sub>T</sub>=6.00 Gy, k=0.80"
            << ", DT=6.00 Gy, k=0.80";
    }

    void title()
    {
        QFETCH(int, type);
        QFETCH(int, mode);
        QFETCH(double, k);
        QFETCH(QString, tail);
        QFETCH(QString, plainTail);
        gCourse[gCourseNum].type = type;
        gLQModeLate = mode;
        gDTkLate = k;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, false);
        QVERIFY2(plot->titleText.endsWith(tail), qPrintable(plot->titleText));
        QVERIFY2(plot->titlePlain.endsWith(plainTail), qPrintable(plot->titlePlain));
        QVERIFY(plot->titleText.startsWith(QStringLiteral("5 Yr Tolerance for 1/3 Brain, a/b=")));
    }

    // For a permanent implant the curve on the dose axis does not change with x: each point has
    // the level of the selected tolerance, 0.5. The list is checked first, because the loop would
    // pass on an empty one.
    void permanentImplantIsFlatOnTheDoseAxis()
    {
        RegimenClass &c = gCourse[gCourseNum];
        c.type = kPerm;
        c.doseRate = 7;
        gPlotNTCPasBED = false;
        const auto plot = MakeNtcpPlot(kWidth, kHeight, true);
        const QList<NtcpPoint> points = NtcpCurvePoints(*plot);
        QVERIFY(!points.isEmpty());
        for (const NtcpPoint &p : points)
            QCOMPARE_NEAR(p.probability, 0.5, 1e-12);
    }
};

KALVORA_TEST(TestNtcp)
#include "tst_ntcp.moc"
