/*
 * Tests the tolerance calculations through the Module1 globals they work on. A test fills
 * gTolerance with the shipped table or made-up entries, picks a dose by gTDindex and gTDColumn,
 * sets the conventional fraction size in gTDDosePerFraction and prepares a course in gCourse.
 * UpdateNTCP() then fits N0 to the picked dose and evaluates the course at falling dose levels;
 * UpdateCourse() turns the picked dose into a course. Bytes and globals are compared before and
 * after, because the rest of the plan must stay as it was. Further tests cover cell texts,
 * colours, arrows and the table's file.
 */
#include "common/FileFaults.h"
#include "common/NamedGlobals.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "radiobiology/ContinuousBED.h"
#include "tolerance/core/ToleranceCore.h"
#include "tolerance/core/ToleranceFixtures.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTest>
#include <cmath>

using ToleranceCore::CourseOutcome;

// The tolerance table's cells, the NTCP fit and its table, the course made from a tolerance
// and the tolerance file, without a window.
class TestToleranceCore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void shippedCellsInBothViews_data();
    void shippedCellsInBothViews();
    void bedAtOtherFractionSizes_data();
    void bedAtOtherFractionSizes();
    void rowsSortByOrganKeepingTheirEntries();
    void cellColoursBandTheSelectedColumn_data();
    void cellColoursBandTheSelectedColumn();
    void columnIsKeptWithinItsRange_data();
    void columnIsKeptWithinItsRange();
    void selectionSentence_data();
    void selectionSentence();
    void ntcpReachesTheToleranceLevels_data();
    void ntcpReachesTheToleranceLevels();
    void ntcpWorkedExample();
    void ntcpUnderKLVCountsTheCourseGap_data();
    void ntcpUnderKLVCountsTheCourseGap();
    void ntcpOfOtherCourseTypes_data();
    void ntcpOfOtherCourseTypes();
    void ntcpLeavesThePlanAsItWas_data();
    void ntcpLeavesThePlanAsItWas();
    void ntcpWithoutFractionsStoresNothing_data();
    void ntcpWithoutFractionsStoresNothing();
    void courseFromAnEntry_data();
    void courseFromAnEntry();
    void courseWithoutFractionsChangesNothing_data();
    void courseWithoutFractionsChangesNothing();
    void arrowsStepAndRound_data();
    void arrowsStepAndRound();
    void savedFileReadsBack();
    void failedSaveSaysSoAndKeepsTheOldFile();
    void unreadableFileSaysWhatIsWrong_data();
    void unreadableFileSaysWhatIsWrong();

private:
    void selectShipped(const QString &organ, qint32 column);
};

namespace {

// Turns a course into the bytes that Write() stores. Comparing two such arrays covers the stored
// fields in one step, without a list of fields to keep up to date here.
QByteArray courseBytes(const RegimenClass &course)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    course.Write(out);
    return bytes;
}

// Init() comes first, so fields that are not named here have their defaults. The total dose is set
// on its own and not worked out from the fractions, which lets a test make the two disagree.
RegimenClass course(qint32 type, double totalDose, qint32 fractions, double rxFrac)
{
    RegimenClass c;
    c.Init(0);
    c.type = type;
    c.totalDose = totalDose;
    c.numFractions = fractions;
    c.RxFrac = rxFrac;
    c.doseRate = 50;
    c.time = 24;
    c.isotope = 1;
    return c;
}

} // namespace

// Runs before each data row. The handler answers a message with 0 at once, so a test that provokes
// one can go on and read its text from Msg::history().
void TestToleranceCore::init()
{
    useTestPaths();
    Module1::InitGlobals();
    Msg::clearHistory();
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

// Picks a dose by organ name, so the tests do not depend on the order of the shipped table. The
// table has to be loaded first; an organ that is not in it gives index -1 and fails the check.
void TestToleranceCore::selectShipped(const QString &organ, qint32 column)
{
    Module1::gTDindex = ToleranceFixtures::indexOf(organ);
    Module1::gTDColumn = column;
    QVERIFY2(Module1::gTDindex >= 0, qPrintable(organ + QStringLiteral(" is not shipped")));
}

void TestToleranceCore::shippedCellsInBothViews_data()
{
    QTest::addColumn<QString>("organ");
    // Columns 5 to 7 are TD5 for one third, two thirds and the whole organ, and columns 8 to 10
    // are TD50 for the same three volumes.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("dose");
    QTest::addColumn<QString>("bed");

    // BED at 2 Gy fractions by hand: D (1 + d / (a/b)), D and d in Gy.
    // clang-format off
    QTest::newRow("heart, TD5 whole, a/b 3")    << "Heart"       << 7  << "4000" << "66.67";  // 40 x 5/3
    QTest::newRow("heart, TD50 whole, a/b 3")   << "Heart"       << 10 << "5000" << "83.33";  // 50 x 5/3
    QTest::newRow("brain, TD50 whole, a/b 2")   << "Brain"       << 10 << "6000" << "120.00"; // 60 x 2
    QTest::newRow("kidney, TD5 2/3, a/b 2")     << "Kidney"      << 6  << "3000" << "60.00";  // 30 x 2
    QTest::newRow("stomach, TD5 1/3, a/b 3")    << "Stomach"     << 5  << "6000" << "100.00"; // 60 x 5/3
    QTest::newRow("missing dose stays empty")   << "Bladder"     << 5  << ""     << "";
    // 4700 / 200 = 23.5, and fractions are whole, so the dose is given in 23 fractions of 204.35
    // cGy. 47 x (1 + 2.0435 / 2) = 95.02; fractions of exactly 2 Gy would give 94.00.
    QTest::newRow("whole cord, 47 Gy")          << "Spinal cord" << 7  << "4700" << "95.02";  // 23 x 204.3 cGy
    // clang-format on
}

// Reads one cell of a shipped entry as a dose and as a BED. The last argument of RowCells() is the
// conventional fraction size in cGy, which matters to the BED view.
void TestToleranceCore::shippedCellsInBothViews()
{
    QFETCH(QString, organ);
    QFETCH(int, column);
    QFETCH(QString, dose);
    QFETCH(QString, bed);
    if (!ToleranceFixtures::loadShippedTable())
        QSKIP("no shipped tolerance table");
    const qint32 i = ToleranceFixtures::indexOf(organ);
    QVERIFY(i >= 0);
    const ToleranceClass &e = Module1::gTolerance.at(i);
    QCOMPARE(ToleranceCore::RowCells(e, false, 200)[column], dose);
    QCOMPARE(ToleranceCore::RowCells(e, true, 200)[column], bed);
    // The texts of the other columns do not depend on the view.
    const auto doseView = ToleranceCore::RowCells(e, false, 200);
    const auto bedView = ToleranceCore::RowCells(e, true, 200);
    for (int c : {0, 1, 2, 3, 4, 11})
        QCOMPARE(bedView[c], doseView[c]);
    QCOMPARE(doseView[0], organ);
}

void TestToleranceCore::bedAtOtherFractionSizes_data()
{
    QTest::addColumn<double>("dose");
    QTest::addColumn<double>("abRatio");
    QTest::addColumn<double>("fractionSize");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("bed");

    // clang-format off
    QTest::newRow("25 x 180")                   << 4500.0 << 3.0 << 180.0 << 0 << "72.00";
    // 4600 / 180 = 25.56 is cut to 25 fractions, and the dose per fraction rises to 184 cGy so
    // that the total stays 46 Gy: 46 x (1 + 1.84 / 3) = 74.21.
    QTest::newRow("25 x 184, not 25.56 x 180")  << 4600.0 << 3.0 << 180.0 << 0 << "74.21";
    // An alpha/beta of 0 cannot be divided by, so the BED is then the plain dose in Gy.
    QTest::newRow("no quadratic term")          << 5000.0 << 0.0 << 180.0 << 0 << "50.00";
    // The value is that of 25 fractions of 180 cGy over 40 days: 0.001 x 25 x 180^1.538 x (40 /
    // 25)^-0.169 = 67.93.
    QTest::newRow("KLV factor model")           << 4500.0 << 3.0 << 180.0 << 1 << "67.93";
    // 150 / 180 leaves no whole fraction, and a size of 0 cannot be divided by. Both give an empty
    // cell, not a zero that could be read as a BED.
    QTest::newRow("below one fraction")         << 150.0  << 3.0 << 180.0 << 0 << "";
    QTest::newRow("fraction size 0")            << 4500.0 << 3.0 << 0.0   << 0 << "";
    // clang-format on
}

void TestToleranceCore::bedAtOtherFractionSizes()
{
    QFETCH(double, dose);
    QFETCH(double, abRatio);
    QFETCH(double, fractionSize);
    QFETCH(int, model);
    QFETCH(QString, bed);
    Module1::gModel = model;
    const ToleranceClass e
        = ToleranceFixtures::entry(QStringLiteral("Organ"), abRatio, 0.1, dose, dose);
    const auto cells = ToleranceCore::RowCells(e, true, fractionSize);
    // The entry has one dose for TD5 and TD50 and for the three volumes, so the six dose columns
    // must show the same text.
    for (int c = 5; c <= 10; ++c)
        QCOMPARE(cells[c], bed);
}

// OrganOrder() returns indices into the table and leaves the table itself unsorted, so a displayed
// row can still be traced to its entry.
void TestToleranceCore::rowsSortByOrganKeepingTheirEntries()
{
    QList<ToleranceClass> table;
    for (const char *organ : {"Rectum", "bladder", "Lung", "Brain", "Lung"})
        table << ToleranceFixtures::entry(QString::fromLatin1(organ), 3, 0.1, 4500, 6000);
    table[2].endpoint = QStringLiteral("first lung");
    const QList<qint32> order = ToleranceCore::OrganOrder(table);
    // The order reads bladder, Brain, Lung, Lung, Rectum. Case is ignored, as a comparison by
    // character code would put the lower-case bladder last, and the two Lungs keep their table
    // order, 2 before 4.
    QCOMPARE(order, (QList<qint32> {1, 3, 2, 4, 0}));
    QCOMPARE(table[order[2]].endpoint, QStringLiteral("first lung"));
    QVERIFY(ToleranceCore::OrganOrder({}).isEmpty());
}

void TestToleranceCore::cellColoursBandTheSelectedColumn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("tdColumn");
    QTest::addColumn<QColor>("colour");

    // clang-format off
    QTest::newRow("TD5 column, even row")       << 0 << 6  << 8 << QColor(255, 255, 240);
    QTest::newRow("TD5 column, odd row")        << 1 << 6  << 8 << QColor(239, 239, 224);
    QTest::newRow("TD50 column, even row")      << 2 << 9  << 8 << QColor(240, 255, 255);
    QTest::newRow("TD50 column, odd row")       << 3 << 9  << 8 << QColor(224, 239, 239);
    QTest::newRow("organ, even row")            << 0 << 0  << 5 << QColor(255, 255, 255);
    QTest::newRow("end point, odd row")         << 1 << 11 << 5 << QColor(239, 239, 239);
    // The selected column takes another 64 off each component: 255 - 64 = 191 and 240 - 64 = 176.
    // On an odd row both steps add up, 240 - 16 - 64 = 160.
    QTest::newRow("selected TD5, even row")     << 0 << 5  << 5 << QColor(191, 191, 176);
    QTest::newRow("selected TD5, odd row")      << 1 << 7  << 7 << QColor(175, 175, 160);
    QTest::newRow("selected TD50, even row")    << 4 << 10 << 10 << QColor(176, 191, 191);
    QTest::newRow("selected TD50, odd row")     << 5 << 8  << 8 << QColor(160, 175, 175);
    // clang-format on
}

void TestToleranceCore::cellColoursBandTheSelectedColumn()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, tdColumn);
    QFETCH(QColor, colour);
    QCOMPARE(ToleranceCore::CellColour(row, column, tdColumn), colour);
}

// Columns 5 to 10 hold doses, so a selection outside them is moved to the nearer end: 0 and -3
// become 5, and 11 becomes 10.
void TestToleranceCore::columnIsKeptWithinItsRange_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kept");
    // clang-format off
    QTest::newRow("organ")     << 0  << 5;
    QTest::newRow("repair")    << 4  << 5;
    QTest::newRow("TD5 2/3")   << 6  << 6;
    QTest::newRow("TD50 2/3")  << 9  << 9;
    QTest::newRow("end point") << 11 << 10;
    QTest::newRow("negative")  << -3 << 5;
    // clang-format on
}

void TestToleranceCore::columnIsKeptWithinItsRange()
{
    QFETCH(int, column);
    QFETCH(int, kept);
    ToleranceCore::SetTDColumn(column);
    QCOMPARE(Module1::gTDColumn, kept);
    // SetTDColumn() limits a value on its way in; here the raw value is written past it, as
    // ValidateTDColumn() has to mend a global that is already out of range.
    Module1::gTDColumn = column;
    ToleranceCore::ValidateTDColumn();
    QCOMPARE(Module1::gTDColumn, kept);
}

void TestToleranceCore::selectionSentence_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("sentence");

    // clang-format off
    QTest::newRow("TD50 whole")        << 0 << 10 << "50%/5yr tolerance to Whole Brain = 6000 cGy";
    QTest::newRow("TD5 one third")     << 0 << 5  << "5%/5yr tolerance to 1/3 of Brain = 4500 cGy";
    // Column 9 is TD50 for the second volume, so its label comes from TD50_comment[1], which the
    // test changes from a fraction to a length. 7000.6 is rounded to 7001 and not cut.
    QTest::newRow("rounded to cGy")    << 1 << 9  << "50%/5yr tolerance to 10 cm of Cord = 7001 cGy";
    QTest::newRow("no entry")          << -1 << 5 << "please select a tolerance dose";
    // Two entries are made, so index 2 is the first one past the end. It gives the same request to
    // select a dose as -1 does.
    QTest::newRow("past the end")      << 2 << 5  << "please select a tolerance dose";
    // clang-format on
}

void TestToleranceCore::selectionSentence()
{
    QFETCH(int, index);
    QFETCH(int, column);
    QFETCH(QString, sentence);
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Brain"), 2, 0.05, 4500, 6000),
                           ToleranceFixtures::entry(QStringLiteral("Cord"), 2, 0.05, 4700, 7000.6)};
    Module1::gTolerance[1].TD50_comment[1] = QStringLiteral("10 cm");
    Module1::gTDindex = index;
    Module1::gTDColumn = column;
    QCOMPARE(ToleranceCore::SelectionSentence(), sentence);
}

void TestToleranceCore::ntcpReachesTheToleranceLevels_data()
{
    QTest::addColumn<QString>("organ");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("courseDose");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");

    // The fit passes through the selected tolerance dose; the shipped alpha carries it to the
    // other tolerance dose of the same volume.
    // clang-format off
    QTest::newRow("heart whole, at TD5")          << "Heart"   << 7  << 4000.0 << 0.05 << 1e-9;
    QTest::newRow("heart whole, at TD50")         << "Heart"   << 10 << 5000.0 << 0.5  << 1e-9;
    QTest::newRow("heart whole, TD5 fit at TD50") << "Heart"   << 7  << 5000.0 << 0.5  << 1e-3;
    QTest::newRow("heart whole, TD50 fit at TD5") << "Heart"   << 10 << 4000.0 << 0.05 << 1e-3;
    QTest::newRow("stomach 1/3, TD5 fit at TD50") << "Stomach" << 5  << 7000.0 << 0.5  << 1e-3;
    QTest::newRow("stomach 1/3, TD50 fit at TD5") << "Stomach" << 8  << 6000.0 << 0.05 << 1e-3;
    // clang-format on
}

// N0 is chosen so that NTCP = exp(-N0 exp(-alpha BED)) gives 5% or 50% at the selected dose. The
// course is then given that dose, or the other tolerance dose of the same volume, and its first
// row is read.
void TestToleranceCore::ntcpReachesTheToleranceLevels()
{
    QFETCH(QString, organ);
    QFETCH(int, column);
    QFETCH(double, courseDose);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    if (!ToleranceFixtures::loadShippedTable())
        QSKIP("no shipped tolerance table");
    selectShipped(organ, column);
    Module1::gTDDosePerFraction = 200;
    // The course doses are multiples of 200, so nothing is cut off here. With the conventional
    // size also at 200 cGy, the course and the tolerance dose are fractionated alike and the same
    // dose has the same BED.
    const qint32 n = qint32(courseDose / 200);
    Module1::gCourse[0] = course(kEBRT, courseDose, n, 200);
    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(r.valid);
    QVERIFY2(std::fabs(r.rows[0].ntcp - expected) <= tolerance,
             qPrintable(QStringLiteral("NTCP %1, expected %2").arg(r.rows[0].ntcp).arg(expected)));
    // The course stores the NTCP of the 100% row, which is its own dose, together with the N0 it
    // was found with.
    QCOMPARE(Module1::gCourse[0].NTCP, r.rows[0].ntcp);
    QCOMPARE(Module1::gCourse[0].NTCP_N0, r.N0);
    // The levels fall from 100% to 5%, and with them the NTCP (down to 0).
    for (int i = 1; i < ToleranceCore::kNTCPRows; ++i) {
        QCOMPARE_NEAR(r.rows[i].level, 100.0 - 5 * i, 1e-12);
        QVERIFY(r.rows[i].ntcp <= r.rows[i - 1].ntcp);
    }
    // The check in the loop also accepts equal neighbours, since low levels may both reach 0. This
    // one makes sure that the NTCP does fall over the table.
    QVERIFY(r.rows[ToleranceCore::kNTCPRows - 1].ntcp < r.rows[1].ntcp);
}

// Follows one calculation from the tolerance dose to the finished sentence, with round numbers
// that can be checked by hand.
void TestToleranceCore::ntcpWorkedExample()
{
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, 4500, 6000)};
    Module1::gTolerance[0].TD5_comment[0] = QStringLiteral("1/3");
    Module1::gTDindex = 0;
    Module1::gTDColumn = 5;
    Module1::gTDDosePerFraction = 180;
    Module1::gCourse[0] = course(kEBRT, 6000, 30, 200);
    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(r.valid);
    QCOMPARE(r.toleranceFractions, 25);
    // 4500 cGy in 25 fractions of 180 cGy: 45 x (1 + 1.8 / 3) = 72 Gy.
    QCOMPARE_NEAR(r.toleranceBED, 72.0, 1e-12);
    // N0 = -ln 0.05 exp(0.1 x 72)
    QCOMPARE_NEAR(r.N0, -std::log(0.05) * std::exp(7.2), 1e-12);
    QCOMPARE(ToleranceCore::LevelCell(0), QStringLiteral("100.0"));
    // 60 x (1 + 2 / 3) = 100 Gy. 4012.58 x exp(-10) = 0.182, and exp(-0.182) = 83.35%.
    QCOMPARE(ToleranceCore::NTCPCells(r.rows[0]),
             (QStringList {"6000.0", "30", "200.0", "3.00", "100.00", "83.35%"}));
    QCOMPARE(ToleranceCore::LevelCell(2), QStringLiteral("90.0"));
    // A lower level keeps the 30 fractions and lowers the dose of each. At 90% that is 180 cGy, so
    // the BED is 54 x (1 + 1.8 / 3) = 86.40, which is less than 90% of 100.
    QCOMPARE(ToleranceCore::NTCPCells(r.rows[2]),
             (QStringList {"5400.0", "30", "180.0", "3.00", "86.40", "49.18%"}));
    QCOMPARE(ToleranceCore::NTCPCells(r.rows[5]),
             (QStringList {"4500.0", "30", "150.0", "3.00", "67.50", "0.91%"}));
    // At 65% the BED is 39 x (1 + 1.3 / 3) = 55.9 Gy and the NTCP about 3e-7, which two decimals
    // show as 0.00%.
    QCOMPARE(ToleranceCore::NTCPCells(r.rows[7]).last(), QStringLiteral("0.00%"));
    QCOMPARE(ToleranceCore::LevelCell(19), QStringLiteral("5.0"));
    QCOMPARE(r.sentence,
             QStringLiteral("For a/b=3.00, if 5%/5yr tolerance for 1/3 Organ=4500 cGy in 25 "
                            "fractions of 180.0 cGy and BED=72.00 Gy(3.00) then N0=4012.58. A "
                            "course of 6000 cGy in 30 fractions of 200.0 cGy has BED=100.00 "
                            "Gy(3.00) so NTCP=83.35%"));
    // The label of the irradiated volume goes to the course with the result, so the stored NTCP
    // says which volume it is for.
    QCOMPARE(Module1::gCourse[0].NTCP_comment, QStringLiteral("1/3"));
    QCOMPARE_NEAR(Module1::gCourse[0].NTCP, 0.8335, 1e-3);
}

void TestToleranceCore::ntcpUnderKLVCountsTheCourseGap_data()
{
    QTest::addColumn<int>("courseNum");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<double>("days"); // what the course's KLV factor counts
    QTest::addColumn<QStringList>("row0");

    // 40 days of the course, and the 14-day gap before it where one counts.
    // clang-format off
    QTest::newRow("course 3 after a gap")       << 3 << false << 54.0 << QStringList {"6000.0", "30", "200.0", "3.00", "93.96", "80.12%"};
    QTest::newRow("course 3, a simulation")     << 3 << true  << 40.0 << QStringList {"6000.0", "30", "200.0", "3.00", "98.85", "87.29%"};
    QTest::newRow("course 0 has no gap")        << 0 << false << 40.0 << QStringList {"6000.0", "30", "200.0", "3.00", "98.85", "87.29%"};
    // clang-format on
}

// Under the KLV factor model the rows are the current course as the plan evaluates it, its own
// gap included; the tolerance dose is converted on a course of its own, with none.
void TestToleranceCore::ntcpUnderKLVCountsTheCourseGap()
{
    QFETCH(int, courseNum);
    QFETCH(bool, simulation);
    QFETCH(double, days);
    QFETCH(QStringList, row0);
    Module1::gModel = 1;
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, 4500, 6000)};
    Module1::gTDindex = 0;
    Module1::gTDColumn = 5;
    Module1::gTDDosePerFraction = 180;
    Module1::gCourseNum = courseNum;
    RegimenClass &c = Module1::gCourse[courseNum];
    c.Init(courseNum);
    c.totalDose = 6000;
    c.numFractions = 30;
    c.RxFrac = 200;
    // The length is set by hand and not laid on the calendar, so the expected values rest on
    // exactly 40 days.
    c.numDays = 40;
    c.gap = 14;
    c.include = true;
    c.simulation = simulation;

    // 0.001 N D^1.538 (T / N)^-0.169, D in cGy.
    const auto klv = [](double n, double d, double t) {
        return 0.001 * n * std::pow(d, 1.538) * std::pow(t / n, -0.169);
    };
    // The tolerance dose is expected over 40 days in the three rows, including the one whose
    // course counts 54. The gap must not reach this conversion, or N0 would change with the place
    // of the course in the plan.
    const double bedT = klv(25, 180, 40);
    // K is -N0: the logarithm is negative, and dividing by exp(-alpha BED) scales it up. This lets
    // the NTCP below be written as exp(K exp(-alpha BED)).
    const double K = std::log(0.05) / std::exp(-0.1 * bedT);
    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(r.valid);
    QCOMPARE_NEAR(r.toleranceBED, bedT, 1e-12);
    for (int i = 0; i < ToleranceCore::kNTCPRows; ++i) {
        // The level lowers the dose per fraction and leaves the number of fractions and the days
        // alone.
        const double bed = klv(30, 200 * (1 - 0.05 * i), days);
        QCOMPARE_NEAR(r.rows[i].bed, bed, 1e-9);
        QCOMPARE_NEAR(r.rows[i].ntcp, std::exp(K * std::exp(-0.1 * bed)), 1e-9);
    }
    QCOMPARE(ToleranceCore::NTCPCells(r.rows[0]), row0);
    // row0[4] is the BED cell of the first row, so the sentence and the table have to agree to the
    // last printed digit.
    QVERIFY2(r.sentence.contains(QStringLiteral("has BED=") + row0[4]), qPrintable(r.sentence));
    // The plan keeps the NTCP of its course as it evaluates it.
    QCOMPARE_NEAR(c.NTCP, std::exp(K * std::exp(-0.1 * klv(30, 200, days))), 1e-9);
    // The calculation may use a length with the gap in it, but the course has to keep its own 40
    // days and its number.
    QCOMPARE(c.numDays, 40);
    QCOMPARE(c.courseNum, courseNum);
}

void TestToleranceCore::ntcpOfOtherCourseTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lateLQMode");
    QTest::addColumn<bool>("tiedDT"); // the plan's late DT is 2 x alpha/beta
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("rxFrac"); // cGy
    QTest::addColumn<double>("txPct");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("toleranceBED");
    QTest::addColumn<double>("bed");
    QTest::addColumn<double>("ntcp");

    // Entry a/b 3, alpha 0.1, DT 4 Gy, DTk 1; 4500 cGy in 25 x 180 cGy at 5%. Hand values:
    // LQ n d (1 + d/3); LQ-L above DT n (DT (1 + DT/3) + g (d - DT)) with the tangent's
    // g = DTk (1 + 2 DT/3); LDR n d (1 + G d/3), G = 2/x (1 - (1 - e^-x)/x), x = 0.462/h x 60 h;
    // Pd-103 implant R0/l (1 + R0/(3 (mu + l))), R0 0.2 Gy/h, l = 0.693/408 h, mu 0.462/h.
    // clang-format off
    QTest::newRow("SBRT LQ-L, 100%, above DT") << int(kSBRT) << 1 << false << 5 << 1000.0  << 100.0 << 0  << 72.0       << 156.666667 << 0.99937000;
    QTest::newRow("SBRT LQ-L, 60%, above DT")  << int(kSBRT) << 1 << false << 5 << 1000.0  << 100.0 << 8  << 72.0       << 83.333333  << 0.38117344;
    // At 35% the dose per fraction is 3.5 Gy, below DT, and the plain LQ formula holds: 5 x 3.5 x
    // (1 + 3.5 / 3) = 37.92.
    QTest::newRow("SBRT LQ-L, 35%, below DT")  << int(kSBRT) << 1 << false << 5 << 1000.0  << 100.0 << 13 << 72.0       << 37.916667  << 0.0;
    // The tied DT is 2 x 3 = 6 Gy, from the entry's alpha/beta and not the plan's 10, and it
    // replaces the entry's own DT of 4. At 80%, d = 8: 3 x (18 + 5 x 2) = 84.
    QTest::newRow("SRS, DT tied: 6 Gy, 80%")   << int(kSRS)  << 1 << true  << 3 << 1000.0  << 100.0 << 4  << 72.0       << 84.0       << 0.40563675;
    QTest::newRow("SRS, DT tied: 6 Gy, 50%")   << int(kSRS)  << 1 << true  << 3 << 1000.0  << 100.0 << 10 << 72.0       << 40.0       << 0.0;
    // The treated percentage also raises the tolerance dose: 49.5 Gy in fractions of 1.98 Gy gives
    // 49.5 x (1 + 1.98 / 3) = 82.17 in place of 72. The course gets 5 x 7.7 x (1 + 7.7 / 3) =
    // 137.32.
    QTest::newRow("HDR LQ, treated 110%")      << int(kHDR)  << 0 << false << 5 << 700.0   << 110.0 << 0  << 82.17      << 137.316667 << 0.98800786;
    QTest::newRow("HDR LQ, treated 110%, 80%") << int(kHDR)  << 0 << false << 5 << 700.0   << 110.0 << 4  << 82.17      << 94.042667  << 0.40097350;
    // The tolerance dose is taken at the course's own irradiation time. With x = 0.462 x 60 =
    // 27.72, G is 0.0695, so 45 x (1 + 0.0695 x 1.8 / 3) = 46.88; the course has 60 x (1 + 0.0695
    // x 10) = 101.73.
    QTest::newRow("LDR, 100%")                 << int(kLDR)  << 1 << false << 2 << 3000.0  << 100.0 << 0  << 46.877776  << 101.728353 << 0.98764972;
    QTest::newRow("LDR, 70%")                  << int(kLDR)  << 1 << false << 2 << 3000.0  << 100.0 << 6  << 46.877776  << 62.446893  << 0.53181557;
    // The BED of an implant follows from its dose rate and decay, not from the prescribed dose.
    // Tolerance and course therefore have the same BED at 100% and at 5%, and the NTCP stays at
    // the 5% the fit started from.
    QTest::newRow("implant, 100%")             << int(kPerm) << 1 << false << 1 << 12000.0 << 100.0 << 0  << 134.677865 << 134.677865 << 0.05;
    QTest::newRow("implant, 5%")               << int(kPerm) << 1 << false << 1 << 12000.0 << 100.0 << 19 << 134.677865 << 134.677865 << 0.05;
    // clang-format on
}

void TestToleranceCore::ntcpOfOtherCourseTypes()
{
    QFETCH(int, type);
    QFETCH(int, lateLQMode);
    QFETCH(bool, tiedDT);
    QFETCH(int, fractions);
    QFETCH(double, rxFrac);
    QFETCH(double, txPct);
    QFETCH(int, row);
    QFETCH(double, toleranceBED);
    QFETCH(double, bed);
    QFETCH(double, ntcp);
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, 4500, 6000)};
    Module1::gTolerance[0].DT = 4;
    Module1::gTolerance[0].DTk = 1;
    Module1::gTDindex = 0;
    Module1::gTDColumn = 5;
    Module1::gTDDosePerFraction = 180;
    // The plan's own late values, which the entry's stand in for.
    Module1::gABLate = 10;
    // The plan's values differ from the entry's 3, 4 and 1, so a calculation that read the plan by
    // mistake would miss the expected numbers.
    Module1::gDTLate = 7;
    Module1::gDTkLate = 1.5;
    Module1::gLQModeLate = lateLQMode;
    Module1::gUse2ABLate = tiedDT;
    Module1::gUseTangentLate = true;
    Module1::gCourseNum = 1;
    RegimenClass &c = Module1::gCourse[1];
    c.Init(1);
    c.type = type;
    c.numFractions = fractions;
    c.RxFrac = rxFrac;
    c.totalDose = fractions * rxFrac;
    c.doseRxPct = 100;
    c.doseTxPct = txPct;
    // A repair half-time of 1.5 h gives the mu of the hand values, 0.693 / 1.5 = 0.462 per hour.
    c.Thalf = 1.5;
    c.time = 60;
    c.isotope = kPd103;
    c.doseRate = 20;

    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(r.valid);
    QCOMPARE_NEAR(r.toleranceBED, toleranceBED, 1e-6);
    const ToleranceCore::NTCPRow &got = r.rows[row];
    // Row 0 is 100% and each further row takes off 5 points, so row 8 is 60%.
    const double f = 1 - 0.05 * row;
    QCOMPARE_NEAR(got.totalDose, fractions * rxFrac * f, 1e-9);
    QCOMPARE(got.fractions, fractions);
    // The treated percentage goes into the dose per fraction but not into the total dose. In the
    // first HDR row the total is 3500 cGy, while a fraction has 770 and not 700.
    QCOMPARE_NEAR(got.dosePerFraction, rxFrac * f * txPct / 100, 1e-9);
    QCOMPARE_NEAR(got.bed, bed, 1e-6);
    QCOMPARE_NEAR(got.ntcp, ntcp, 1e-6);
    QCOMPARE_NEAR(c.NTCP, r.rows[0].ntcp, 1e-12);
}

void TestToleranceCore::ntcpLeavesThePlanAsItWas_data()
{
    QTest::addColumn<int>("type");
    // clang-format off
    QTest::newRow("EBRT")              << int(kEBRT);
    QTest::newRow("SBRT")              << int(kSBRT);
    QTest::newRow("HDR")               << int(kHDR);
    QTest::newRow("LDR")               << int(kLDR);
    QTest::newRow("permanent implant") << int(kPerm);
    // clang-format on
}

// Takes a snapshot of the course and the globals, runs the calculation and compares. The entry's
// late values stand in for the plan's during the calculation, so the plan's own have to be there
// again afterwards, whatever the course type.
void TestToleranceCore::ntcpLeavesThePlanAsItWas()
{
    QFETCH(int, type);
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, 4500, 6000)};
    Module1::gTolerance[0].DT = 9;
    Module1::gTolerance[0].DTk = 1.5;
    Module1::gTDindex = 0;
    // Column 8 is TD50 for one third of the organ, which is where the label "1/3" checked below
    // comes from.
    Module1::gTDColumn = 8;
    Module1::gABLate = 2.5;
    Module1::gDTLate = 7;
    Module1::gDTkLate = 1.2;
    Module1::gLQModeLate = 1;
    Module1::gCourseNum = 2;
    // A total dose that differs from fractions x dose per fraction stays so.
    Module1::gCourse[2] = course(type, 6100, 30, 200);
    // Taken after the course is complete and before the calculation. The NTCP fields are still at
    // their initial values here, and the comparison at the end relies on that.
    const QByteArray before = courseBytes(Module1::gCourse[2]);
    const QVariantMap globals = NamedGlobals::snapshot();

    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(r.valid);
    // A probability has to be finite and lie between 0 and 1, also for a course type whose fields
    // this test fills with the same plain values as the others.
    QVERIFY(std::isfinite(r.rows[0].ntcp) && r.rows[0].ntcp >= 0 && r.rows[0].ntcp <= 1);
    QCOMPARE(NamedGlobals::snapshot(), globals);
    QCOMPARE(Module1::gCourse[2].totalDose, 6100.0);
    QCOMPARE(Module1::gCourse[2].RxFrac, 200.0);
    QCOMPARE(Module1::gABLate, 2.5);
    QCOMPARE(Module1::gDTLate, 7.0);
    QCOMPARE(Module1::gDTkLate, 1.2);
    // Only the three NTCP fields changed.
    RegimenClass after = Module1::gCourse[2];
    QCOMPARE(after.NTCP_comment, QStringLiteral("1/3"));
    // The three result fields go back to their initial values in the copy. If the bytes then
    // match, nothing else that Write() stores was touched.
    after.NTCP = 0;
    after.NTCP_N0 = 0;
    after.NTCP_comment.clear();
    QCOMPARE(courseBytes(after), before);
}

// In these rows the selected dose cannot be split into conventional fractions, so there is no BED
// to fit N0 to. The result is marked as not valid and carries the reason.
void TestToleranceCore::ntcpWithoutFractionsStoresNothing_data()
{
    QTest::addColumn<double>("td5");
    QTest::addColumn<double>("fractionSize");
    QTest::addColumn<QString>("reason");
    // clang-format off
    QTest::newRow("fraction size 0")      << 4500.0 << 0.0   << "conventional fraction size must be above 0";
    QTest::newRow("below one fraction")   << 150.0  << 180.0 << "less than one conventional fraction";
    QTest::newRow("missing dose")         << 0.0    << 180.0 << "less than one conventional fraction";
    // clang-format on
}

void TestToleranceCore::ntcpWithoutFractionsStoresNothing()
{
    QFETCH(double, td5);
    QFETCH(double, fractionSize);
    QFETCH(QString, reason);
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("Organ"), 3, 0.1, td5, 6000)};
    Module1::gTDindex = 0;
    Module1::gTDColumn = 5;
    Module1::gTDDosePerFraction = fractionSize;
    Module1::gCourse[0] = course(kEBRT, 6000, 30, 200);
    // A recognisable earlier result. It has to survive, as a refused calculation neither clears
    // nor overwrites what the course holds.
    Module1::gCourse[0].NTCP = 0.25;
    const QByteArray before = courseBytes(Module1::gCourse[0]);
    const ToleranceCore::NTCPResult r = ToleranceCore::UpdateNTCP();
    QVERIFY(!r.valid);
    QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    QCOMPARE(courseBytes(Module1::gCourse[0]), before);
}

// The number of fractions is the dose divided by the conventional size, cut to a whole number, and
// the dose per fraction is then raised so that the total is exact.
void TestToleranceCore::courseFromAnEntry_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("fractionSize");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("totalDose");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("alpha");

    // Shipped kidney: TD5 5000, 3000, 2300; TD50 -, 4000, 2800; alpha .0732, .0732, .1464.
    // clang-format off
    QTest::newRow("TD5 whole")          << 7  << 180.0 << "TD 5%/5yr to Whole Kidney"   << 2300.0 << 12 << 0.1464;
    // 3000 / 180 = 16.67, so 16 fractions of 187.5 cGy.
    QTest::newRow("TD5 2/3")            << 6  << 180.0 << "TD 5%/5yr to 2/3 of Kidney"  << 3000.0 << 16 << 0.0732;
    QTest::newRow("TD50 2/3, multiple") << 9  << 200.0 << "TD 50%/5yr to 2/3 of Kidney" << 4000.0 << 20 << 0.0732;
    QTest::newRow("TD5 1/3")            << 5  << 200.0 << "TD 5%/5yr to 1/3 of Kidney"  << 5000.0 << 25 << 0.0732;
    // clang-format on
}

// The course is first filled with values that an EBRT course made from a tolerance must not keep:
// another type, an RBE, BID, other weekdays and a treated percentage. The checks then show which
// are reset and which are left.
void TestToleranceCore::courseFromAnEntry()
{
    QFETCH(int, column);
    QFETCH(double, fractionSize);
    QFETCH(QString, title);
    QFETCH(double, totalDose);
    QFETCH(int, fractions);
    QFETCH(double, alpha);
    if (!ToleranceFixtures::loadShippedTable())
        QSKIP("no shipped tolerance table");
    selectShipped(QStringLiteral("Kidney"), column);
    Module1::gTDDosePerFraction = fractionSize;
    Module1::gCourseNum = 3;
    RegimenClass &c = Module1::gCourse[3];
    c = course(kLDR, 1000, 2, 500);
    c.RBE = 1.4;
    c.simulation = true;
    c.BID = true;
    c.include = false;
    c.doseTxPct = 90;
    c.dayEnabled = {true, true, false, true, false, true, true};
    c.TxDaysPerWk = 3;
    c.EBRTLockedField = kLockNumFractions;
    Module1::gLateName = QStringLiteral("Spinal cord");
    Module1::gABAcute = 10;

    QCOMPARE(ToleranceCore::UpdateCourse(), CourseOutcome::Made);
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(c.name, title);
    QCOMPARE(c.type, qint32(kEBRT));
    QCOMPARE(c.RBE, 1.0);
    QCOMPARE(c.totalDose, totalDose);
    QCOMPARE(c.numFractions, fractions);
    // The dose per fraction is stored unrounded, so multiplying it back gives the tolerance dose.
    QCOMPARE_NEAR(c.RxFrac * c.numFractions, totalDose, 1e-12);
    // Cutting the number of fractions can raise the dose per fraction but not lower it. When the
    // dose is a multiple of the size, the two are equal.
    QVERIFY(c.RxFrac >= fractionSize);
    QCOMPARE(c.EBRTLockedField, qint32(kLockTotalDose));
    QCOMPARE(c.doseRxPct, 100.0);
    QCOMPARE(c.doseTxPct, 100.0);
    // The simulation and BID flags are cleared. The course was not included in the plan before,
    // and making it does not include it.
    QVERIFY(!c.simulation && !c.BID && !c.include);
    QCOMPARE(c.TxDaysPerWk, 5);
    QCOMPARE(c.dayEnabled, (std::array<bool, 7> {false, true, true, true, true, true, false}));
    QCOMPARE(c.numEnabledDays, 5);
    QCOMPARE(c.Alpha, alpha);
    // The late values of the plan are taken from the entry: alpha/beta 2, DT 4 and DTk 1.
    QCOMPARE(Module1::gABLate, 2.0);
    QCOMPARE(Module1::gDTLate, 4.0);
    QCOMPARE(Module1::gDTkLate, 1.0);
    // The late values no longer belong to the spinal cord named before, so the name is reset with
    // them. The acute alpha/beta is not part of a tolerance and stays.
    QCOMPARE(Module1::gLateName, QStringLiteral("none"));
    QCOMPARE(Module1::gABAcute, 10.0);
}

void TestToleranceCore::courseWithoutFractionsChangesNothing_data()
{
    QTest::addColumn<int>("index"); // -1: none selected
    QTest::addColumn<double>("fractionSize");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("informative");
    // clang-format off
    QTest::newRow("fraction size 0")    << 0  << 0.0   << int(CourseOutcome::NoFractionSize)   << "fraction size is 0 cGy" << "The plan has not been changed.";
    // Entry B has a dose of 170 cGy, less than one fraction of 180, and entry C has none. Both end
    // in the same outcome.
    QTest::newRow("below one fraction") << 1  << 180.0 << int(CourseOutcome::BelowOneFraction) << "less than one conventional fraction" << "The plan has not been changed.";
    QTest::newRow("missing dose")       << 2  << 180.0 << int(CourseOutcome::BelowOneFraction) << "less than one conventional fraction" << "The plan has not been changed.";
    // 4500 fractions at five a week run for 899 x 7 + 4 = 6297 days. The dose can be split, so
    // this refusal comes from the length of the course and not from the fraction size.
    QTest::newRow("4500 fractions of 1 cGy, past ten years") << 0 << 1.0 << int(CourseOutcome::TooLong) << "more than ten years of treatment days" << "the course keeps its former values";
    // Without a selection there is nothing to explain, so the outcome is returned without a
    // message.
    QTest::newRow("no entry")           << -1 << 180.0 << int(CourseOutcome::NoEntry)          << "" << "";
    // clang-format on
}

// Whatever the reason for the refusal, the course and the globals have to be as before, since the
// message tells the user just that.
void TestToleranceCore::courseWithoutFractionsChangesNothing()
{
    QFETCH(int, index);
    QFETCH(double, fractionSize);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(QString, informative);
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("A"), 3, 0.1, 4500, 6000),
                           ToleranceFixtures::entry(QStringLiteral("B"), 3, 0.1, 170, 6000),
                           ToleranceFixtures::entry(QStringLiteral("C"), 3, 0.1, 0, 6000)};
    Module1::gTDindex = index;
    // Column 6 is TD5 for two thirds; the entries carry the same TD5 in their three volumes, so
    // the row's index alone picks the dose.
    Module1::gTDColumn = 6;
    Module1::gTDDosePerFraction = fractionSize;
    // An HDR course, so a switch to EBRT before the checks were over would show up in the bytes.
    Module1::gCourse[0] = course(kHDR, 700, 1, 700);
    const QByteArray before = courseBytes(Module1::gCourse[0]);
    const QVariantMap globals = NamedGlobals::snapshot();
    QCOMPARE(int(ToleranceCore::UpdateCourse()), outcome);
    QCOMPARE(courseBytes(Module1::gCourse[0]), before);
    QCOMPARE(NamedGlobals::snapshot(), globals);
    if (message.isEmpty()) {
        QVERIFY(Msg::history().isEmpty());
    } else {
        // Exactly one message: a refusal that is reported at two levels would fail here.
        QCOMPARE(Msg::history().size(), 1);
        QVERIFY2(Msg::history().first().text.contains(message),
                 qPrintable(Msg::history().first().text));
        QVERIFY(Msg::history().first().informative.contains(informative));
    }
}

void TestToleranceCore::arrowsStepAndRound_data()
{
    QTest::addColumn<int>("kind"); // 0 fraction size, 1 a/b, DT, repair, 2 alpha
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("large");
    QTest::addColumn<double>("stepped");
    // clang-format off
    QTest::newRow("size up")                 << 0 << 180.0   << true  << false << 181.0;
    // The large step would go past 999, so the value stops there. Going down, it stops at 0.
    QTest::newRow("size stops at 999")       << 0 << 997.0   << true  << true  << 999.0;
    QTest::newRow("size stops at 0")         << 0 << 3.0     << false << true  << 0.0;
    // The upper limit is not applied on the way down, so a typed 1500 becomes 1499 and does not
    // jump to 999. On the way up it comes back to the limit, even though that lowers the value.
    QTest::newRow("size typed above, down")  << 0 << 1500.0  << false << false << 1499.0;
    QTest::newRow("size typed above, up")    << 0 << 1500.0  << true  << false << 999.0;
    // The step comes first and the rounding after it: 180.07 + 1 = 181.07, kept as 181.1.
    QTest::newRow("size kept to one place")  << 0 << 180.07  << true  << false << 181.1;
    // 3.333 + 0.01 = 3.343, kept as 3.34, so one press can change the value by less than a full
    // step.
    QTest::newRow("a/b kept to two places")  << 1 << 3.333   << true  << false << 3.34;
    QTest::newRow("a/b stops at 0")          << 1 << 0.03    << false << true  << 0.0;
    QTest::newRow("a/b typed 150, down")     << 1 << 150.0   << false << false << 149.99;
    QTest::newRow("a/b typed 150, up")       << 1 << 150.0   << true  << false << 100.0;
    QTest::newRow("alpha up")                << 2 << 0.0488  << true  << false << 0.0489;
    // Alpha moves by 0.0001, or by 0.0005 with the large step: 0.0488 - 0.0005 = 0.0483.
    QTest::newRow("alpha down, large")       << 2 << 0.0488  << false << true  << 0.0483;
    // clang-format on
}

void TestToleranceCore::arrowsStepAndRound()
{
    QFETCH(int, kind);
    QFETCH(double, value);
    QFETCH(bool, up);
    QFETCH(bool, large);
    QFETCH(double, stepped);
    const double got = kind == 0 ? ToleranceCore::SteppedFractionSize(value, up, large)
        : kind == 1              ? ToleranceCore::SteppedParameter(value, up, large)
                                 : ToleranceCore::SteppedAlpha(value, up, large);
    QCOMPARE_NEAR(got, stepped, 1e-12);
}

// Edits the shipped table, saves it, empties the table in memory and loads the saved file, so what
// is compared can have come from the disk alone.
void TestToleranceCore::savedFileReadsBack()
{
    // The home folder is replaced before the save folder is asked for, so the test does not write
    // among the user's own files.
    TemporaryHome home;
    QVERIFY(home.isValid());
    if (!ToleranceFixtures::loadShippedTable())
        QSKIP("no shipped tolerance table");
    // Kept from before the edits, to show at the end that the loaded values are not the shipped
    // ones.
    const QList<ToleranceClass> shipped = Module1::gTolerance;
    // An edit, and custom labels on an entry whose first label is the default one.
    ToleranceClass &heart
        = Module1::gTolerance[ToleranceFixtures::indexOf(QStringLiteral("Heart"))];
    heart.abRatio = 2.5;
    heart.alpha[1] = 0.1234;
    heart.TD50_comment[2] = QStringLiteral("pericardium");
    const QList<ToleranceClass> saved = Module1::gTolerance;

    const QString folder = ToleranceCore::SaveFolder();
    QVERIFY(!folder.isEmpty());
    QVERIFY(folder.startsWith(home.path()));
    const QString path = QDir(folder).filePath(QStringLiteral("MyKLVTolerance.txt"));
    QVERIFY(ToleranceCore::SaveToleranceFile(path));
    QVERIFY(Msg::history().isEmpty());

    Module1::gTolerance.clear();
    // The saved file has a name of its own, so loading by this name cannot pick up the shipped
    // KLVTolerance.txt.
    Module1::gPrefs.toleranceFile = QStringLiteral("MyKLVTolerance.txt");
    QVERIFY(Module1::LoadTolerance());
    QCOMPARE(Module1::gTolerance.size(), saved.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const ToleranceClass &a = Module1::gTolerance.at(i), &b = saved.at(i);
        QCOMPARE(a.organ, b.organ);
        QCOMPARE(a.endpoint, b.endpoint);
        // Numbers are compared after a trip through text, so the file has to hold enough digits
        // for values such as the alpha of 0.1234.
        QCOMPARE(a.abRatio, b.abRatio);
        QCOMPARE(a.alpha, b.alpha);
        QCOMPARE(a.TD5_5, b.TD5_5);
        QCOMPARE(a.TD50_5, b.TD50_5);
        QCOMPARE(a.TD5_comment, b.TD5_comment);
        QCOMPARE(a.TD50_comment, b.TD50_comment);
        QCOMPARE(a.DT, b.DT);
        QCOMPARE(a.DTk, b.DTk);
    }
    const qint32 h = ToleranceFixtures::indexOf(QStringLiteral("Heart"));
    QCOMPARE(Module1::gTolerance.at(h).TD50_comment[2], QStringLiteral("pericardium"));
    // The custom label on one volume must not spread to the others or shift them.
    QCOMPARE(Module1::gTolerance.at(h).TD5_comment[0], QStringLiteral("1/3"));
    QVERIFY(Module1::gTolerance.at(h).abRatio != shipped.at(h).abRatio);
    // The shipped file is not the one written.
    QVERIFY(!path.startsWith(Paths::dataRoot()));
}

// Makes a save fail in two ways. Each has to return false and show one message, and what was in
// the way has to be left standing.
void TestToleranceCore::failedSaveSaysSoAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Module1::gTolerance = {ToleranceFixtures::entry(QStringLiteral("A"), 3, 0.1, 4500, 6000)};
    // A folder in the file's place cannot be replaced.
    const QString blocked = dir.filePath(QStringLiteral("Blocked.txt"));
    QVERIFY(QDir().mkdir(blocked));
    QVERIFY(!ToleranceCore::SaveToleranceFile(blocked));
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text, QStringLiteral("The tolerance file could not be saved."));
    // The folder has to be there still: clearing the way for the new file by removing what is in
    // its place would pass the checks above.
    QVERIFY(QFileInfo(blocked).isDir());
    // A missing folder.
    Msg::clearHistory();
    // The folders on the way to the file are not created; a path through a missing one is reported
    // as a failed save.
    QVERIFY(!ToleranceCore::SaveToleranceFile(dir.filePath(QStringLiteral("no/such/T.txt"))));
    QCOMPARE(Msg::history().size(), 1);
}

void TestToleranceCore::unreadableFileSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("kind");
    // clang-format off
    QTest::newRow("folder")         << "folder";
    // Opening a FIFO to read waits until something opens it to write. The kind of file therefore
    // has to be found out before the open, or the load would hang; the link makes sure that its
    // target is looked at.
    QTest::newRow("FIFO")           << "fifo";
    QTest::newRow("link to a FIFO") << "link to fifo";
    // clang-format on
}

// A copy in the user's data folder is read before the shipped table; one that cannot be read
// says so instead of leaving an empty table without a word.
void TestToleranceCore::unreadableFileSaysWhatIsWrong()
{
    QFETCH(QString, kind);
    TemporaryHome home;
    QVERIFY(home.isValid());
    if (!ToleranceFixtures::loadShippedTable())
        QSKIP("no shipped tolerance table");
    const QString user = Paths::userDataFolder();
    QVERIFY(user.startsWith(home.path()));
    // The bad copy has the name of the shipped file, so the load meets it first and must not pass
    // over it in silence.
    QVERIFY(FileFaults::makeThing(kind, user + QStringLiteral("/KLVData/KLVTolerance.txt")));
    // Taken after the shipped table was loaded, so there is a filled table that a failed load
    // could lose.
    const QList<ToleranceClass> before = Module1::gTolerance;
    int beeps = 0;
    // The handler counts in a local variable that it holds by reference, so it is taken off again
    // straight after the load.
    Msg::setBeepHandler([&beeps] { ++beeps; });
    Msg::clearHistory();

    QVERIFY(!Module1::LoadTolerance());
    Msg::setBeepHandler({});
    // The data is marked as not valid although the table still has its former entries, so a filled
    // table alone does not mean that the last load worked.
    QVERIFY(!Module1::gToleranceDataValid);
    QCOMPARE(Module1::gTolerance.size(), before.size());
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &shown = Msg::history().first();
    QCOMPARE(shown.icon, Msg::Icon::Warning);
    QCOMPARE(shown.text,
             QStringLiteral("The tolerance file \"KLVTolerance.txt\" could not be read."));
    QCOMPARE(shown.informative,
             QStringLiteral("It is not a regular file. The tolerance table was left as it was."));
    // The failure is told by the message and not by a beep, which would not say what is wrong.
    QCOMPARE(beeps, 0);
}

KALVORA_TEST(TestToleranceCore)
#include "tst_tolerance_core.moc"
