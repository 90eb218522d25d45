/*
 * Checks the rules that read, step, store, snapshot and reset plot settings, without opening a
 * window. The settings are globals in Module1, which the tests set directly, pass through
 * PlotSettingsCore calls and read back. Because that state is shared, init() restores a known
 * start before each test and each data row, and a test that needs another mode switches it on
 * itself. Typed texts, arrow steps and axis labels are table driven: a slot ending in _data
 * supplies the rows that its namesake fetches.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "plotsettings/core/PlotSettingsCore.h"
#include "radiobiology/ModelParameters.h"

#include <QTest>

using PlotSettingsCore::Field;
using PlotSettingsCore::Verdict;

// The plot settings dialog's rules without a window: snapshot, defaults, typed texts, arrows,
// curve sets and the colour buttons.
class TestPlotSettingsCore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void popPutsBackEveryParameter();
    void popFollowsATiedDT();
    void defaultsSetTheRangesOnly();
    // QTest pairs this slot with typedTexts() by name alone, so renaming one without the other
    // leaves the test with no rows to fetch.
    void typedTexts_data();
    void typedTexts();
    void eachDisplayedValueIsAccepted_data();
    void eachDisplayedValueIsAccepted();
    void arrows_data();
    void arrows();
    void copyThenRecoverACurveSet();
    void recoverOfAnEmptySetChangesNothing();
    void resetAllKeepsTheValues();
    void colourButtons();
    void gammaReadout();
    void xAxisLabel_data();
    void xAxisLabel();
    void pictureReset();
};

// QTest calls init() by name before each test function and each row. Both 2AB switches are turned
// off so that DT is independent of alpha/beta. With the acute tie on, a DT of 18 beside a ratio of
// 10 could not be stored and read back, since the tied value is twice the ratio, 20.
void TestPlotSettingsCore::init()
{
    Module1::InitGlobals();
    Module1::gCourseNum = 0;
    Module1::gAcuteEffects = true;
    Module1::gUse2ABAcute = false;
    Module1::gUse2ABLate = false;
}

// Sets known values, takes a snapshot, overwrites the values and pops. The snapshot is an ordinary
// value that the caller keeps and hands back to PopSettings().
void TestPlotSettingsCore::popPutsBackEveryParameter()
{
    using namespace Module1;
    RegimenClass &c = gCourse[0];
    c.Alpha = 0.3;
    c.RBE = 1.1;
    SetABRatio(10, true);
    SetDTDose(18, true);
    SetDTkFactor(1.2, true);
    gPlotLowY = 5;
    gSrcLeft = -20;
    gDestWidth = 0.8;
    gNumYLogs = 7;
    const PlotSettingsCore::Snapshot saved = PlotSettingsCore::PushSettings();

    // Each edit differs from the value saved above, so a parameter that PopSettings() forgot would
    // keep its edit and fail its comparison.
    c.Alpha = 0.5;
    c.RBE = 2;
    SetABRatio(3, true);
    SetDTDose(7, true);
    SetDTkFactor(2, true);
    gPlotLowY = 50;
    gSrcLeft = 300;
    gDestWidth = 2;
    gNumYLogs = 3;
    gPlotN = true; // not in the snapshot
    PlotSettingsCore::PopSettings(saved);

    QCOMPARE(c.Alpha, 0.3);
    QCOMPARE(c.RBE, 1.1);
    QCOMPARE(GetABRatio(true), 10.0);
    QCOMPARE(GetDTDose(true), 18.0);
    QCOMPARE(GetDTkFactor(true), 1.2);
    QCOMPARE(gPlotLowY, 5.0);
    QCOMPARE(gSrcLeft, -20);
    QCOMPARE(gDestWidth, 0.8);
    QCOMPARE(gNumYLogs, 7);
    QVERIFY2(gPlotN, "the n switch is not in the snapshot and keeps its edit");
}

// With the tie on, DT is read as twice alpha/beta and is never set here. The edit to 5 would make
// it 10; popping the ratio back to 3 must bring DT to 6 as well, so a restored ratio with a stale
// DT is caught.
void TestPlotSettingsCore::popFollowsATiedDT()
{
    // Both switches point at the late side, matching the false argument of the getters and setters
    // below, which selects the late values.
    Module1::gUse2ABLate = true;
    Module1::gAcuteEffects = false;
    Module1::SetABRatio(3, false);
    const PlotSettingsCore::Snapshot saved = PlotSettingsCore::PushSettings();
    Module1::SetABRatio(5, false);
    PlotSettingsCore::PopSettings(saved);
    QCOMPARE(Module1::GetABRatio(false), 3.0);
    QCOMPARE(Module1::GetDTDose(false), 6.0);
}

void TestPlotSettingsCore::defaultsSetTheRangesOnly()
{
    using namespace Module1;
    // Every range and switch starts opposite to or away from its default, so a setting that
    // SetDefaults() skipped would show. Auto X starts on because its default is off, unlike the
    // other three switches.
    gPlotAcute = gPlotLate = gPlotAutoY = false;
    gPlotAutoX = true;
    gPlotLowY = 3;
    gPlotHiY = 30;
    gPlotFirstX = 4;
    gPlotLastX = 9;
    gPlotLateFactor = 0.5;
    gPlotDivisions = 3;
    gNumYLogs = 4;
    gAcuteColor = Qt::green;
    PlotSettingsCore::SetDefaults();
    QVERIFY(gPlotAcute && gPlotLate && gPlotAutoY && !gPlotAutoX);
    QCOMPARE(gPlotLowY, 0.0);
    QCOMPARE(gPlotHiY, 200.0);
    QCOMPARE(gPlotFirstX, 0);
    QCOMPARE(gPlotLastX, 50);
    QCOMPARE(gPlotLateFactor, 1.0);
    QCOMPARE(gPlotDivisions, 10);
    // The number of decades and the colours lie outside what SetDefaults() touches, so the 4 and
    // the green set above must survive.
    QCOMPARE(gNumYLogs, 4);
    QCOMPARE(gAcuteColor, QColor(Qt::green));
}

void TestPlotSettingsCore::typedTexts_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<double>("value");

    // Field and Verdict travel as int, so the columns need no metatype for the two enums;
    // typedTexts() casts the field back. Rows that are not accepted carry 0.0 only to fill the
    // column, as their value is not compared.
    const int ok = int(Verdict::Accept), wait = int(Verdict::Incomplete), no = int(Verdict::Reject);
    // clang-format off
    QTest::newRow("last x")                     << int(Field::NumF) << "500" << ok << 500.0;
    // Typing reaches further than the arrows do: 500 is accepted here although the up arrow stops
    // at 100. There is still an upper limit, and 99999 is beyond it.
    QTest::newRow("last x too long to loop")    << int(Field::NumF) << "99999" << no << 0.0;
    QTest::newRow("last x 0")                   << int(Field::NumF) << "0" << ok << 0.0;
    QTest::newRow("fraction in a whole field")  << int(Field::NumF) << "12.5" << no << 0.0;
    QTest::newRow("empty")                      << int(Field::NumF) << "" << no << 0.0;
    QTest::newRow("letters")                    << int(Field::LowBED) << "abc" << no << 0.0;
    QTest::newRow("negative upper y")           << int(Field::HiBED) << "-3" << no << 0.0;
    QTest::newRow("upper y as typed")           << int(Field::HiBED) << "123.456" << ok << 123.456;
    QTest::newRow("divisions 0 refused")        << int(Field::PlotDivisions) << "0" << no << 0.0;
    QTest::newRow("divisions above 100")        << int(Field::PlotDivisions) << "101" << no << 0.0;
    QTest::newRow("divisions 1")                << int(Field::PlotDivisions) << "1" << ok << 1.0;
    QTest::newRow("x spacing 0 refused")        << int(Field::XmajorIncr) << "0" << no << 0.0;
    QTest::newRow("decades 0 refused")          << int(Field::NumYLogs) << "0" << no << 0.0;
    QTest::newRow("decades 150 refused")        << int(Field::NumYLogs) << "150" << no << 0.0;
    QTest::newRow("x decades 99")               << int(Field::NumXLogs) << "99" << ok << 99.0;
    QTest::newRow("x decades 100 refused")      << int(Field::NumXLogs) << "100" << no << 0.0;
    // A zero that is not a legal value can still be the beginning of one, as in 0.5, so decimal
    // fields report Incomplete and let the user go on typing. Whole-number fields such as
    // divisions refuse 0 at once.
    QTest::newRow("alpha/beta 0 waits")         << int(Field::AlphaBeta) << "0" << wait << 0.0;
    QTest::newRow("alpha/beta 0. waits")        << int(Field::AlphaBeta) << "0." << wait << 0.0;
    QTest::newRow("alpha/beta 0.5")             << int(Field::AlphaBeta) << "0.5" << ok << 0.5;
    QTest::newRow("alpha/beta 50")              << int(Field::AlphaBeta) << "50" << ok << 50.0;
    QTest::newRow("alpha 0")                    << int(Field::Alpha) << "0" << ok << 0.0;
    QTest::newRow("a lone point waits")         << int(Field::DT) << "." << wait << 0.0;
    QTest::newRow("TD max 0 waits")             << int(Field::YaxisTDmax) << "0" << wait << 0.0;
    QTest::newRow("source width 0 refused")     << int(Field::SrcWidth) << "0" << no << 0.0;
    QTest::newRow("source width 5000")          << int(Field::SrcWidth) << "5000" << ok << 5000.0;
    QTest::newRow("source left negative")       << int(Field::SrcLeft) << "-1000" << ok << -1000.0;
    QTest::newRow("source left fraction")       << int(Field::SrcLeft) << "-2.5" << no << 0.0;
    // A lone minus is a valid beginning only where negative numbers are allowed, as for the
    // source's left edge. In a field that excludes them, such as upper y, -3 is rejected outright.
    QTest::newRow("source left lone minus")     << int(Field::SrcLeft) << "-" << wait << 0.0;
    QTest::newRow("destination left negative")  << int(Field::DestLeft) << "-0.25" << ok << -0.25;
    QTest::newRow("destination width negative") << int(Field::DestWidth) << "-1" << no << 0.0;
    // clang-format on
}

void TestPlotSettingsCore::typedTexts()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(int, verdict);
    QFETCH(double, value);
    // The start value of -1 matches no accepted row, so a checkText() that returned Accept without
    // writing its result would fail the comparison below.
    double read = -1;
    QCOMPARE(int(PlotSettingsCore::checkText(Field(field), text, read)), verdict);
    if (verdict == int(Verdict::Accept))
        QCOMPARE(read, value);
}

// Builds two rows per field from the field table, so a field added there is covered without
// editing this test. Fields with no positive small step are skipped, because the arrows could not
// carry them to a bound. QTest calls this before init(), so it reads only the field definitions
// and no settings.
void TestPlotSettingsCore::eachDisplayedValueIsAccepted_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("up");
    for (int f = 0; f < int(Field::Count); ++f) {
        if (PlotSettingsCore::fieldDef(Field(f)).smallStep <= 0)
            continue;
        const QByteArray name = PlotSettingsCore::fieldDef(Field(f)).control;
        QTest::newRow(name + " at its upper bound") << f << true;
        QTest::newRow(name + " at its lower bound") << f << false;
    }
}

// Where the arrows can take a setting, the field's own text of it is a text the field takes.
void TestPlotSettingsCore::eachDisplayedValueIsAccepted()
{
    QFETCH(int, field);
    QFETCH(bool, up);
    const Field f = Field(field);
    const PlotSettingsCore::FieldDef &d = PlotSettingsCore::fieldDef(f);
    // Control does not mean a bigger step everywhere: it moves alpha by 0.001 instead of 0.01, but
    // lower y by more than a plain press. Taking the larger of the two steps lets the loop below
    // reach the bound within its 20000 presses.
    const bool largeStep = d.controlStep > d.smallStep;
    double value = PlotSettingsCore::fieldValue(f);
    for (int i = 0; i < 20000; ++i)
        value = PlotSettingsCore::arrowResult(f, value, up, largeStep);
    // fieldText() reads the stored setting, not the local value, so the result has to be stored
    // before its text is requested.
    PlotSettingsCore::storeFieldValue(f, value);
    // Once the bound is reached, the remaining presses must stay on it. QCOMPARE tolerates only a
    // relative error on doubles, so a bound of 0 has to be met exactly.
    QCOMPARE(value, up ? d.arrowMax : d.arrowMin);
    double read = 0;
    const QString text = PlotSettingsCore::fieldText(f);
    QVERIFY2(PlotSettingsCore::checkText(f, text, read) == Verdict::Accept, qPrintable(text));
}

void TestPlotSettingsCore::arrows_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("control");
    QTest::addColumn<double>("expected");
    // clang-format off
    QTest::newRow("last x above the bound, up")    << int(Field::NumF) << 500.0 << true << false << 100.0;
    QTest::newRow("last x above the bound, down")  << int(Field::NumF) << 500.0 << false << false << 499.0;
    // The lower bound of the arrows can lie above the smallest typed value. Divisions accept a
    // typed 1, but pressing down from there gives 2.
    QTest::newRow("divisions down from 1")         << int(Field::PlotDivisions) << 1.0 << false << false << 2.0;
    QTest::newRow("x spacing down from 0")         << int(Field::XmajorIncr) << 0.0 << false << false << 1.0;
    QTest::newRow("factor up from 3")              << int(Field::LateF) << 3.0 << true << false << 2.0;
    // The step for upper y shrinks with the value: 12 moves by 1, 9.5 by 0.1 and 0.5 by 0.01 on
    // the way down. The direction matters too, since 0.5 goes up by 0.1.
    QTest::newRow("upper y 12 down")               << int(Field::HiBED) << 12.0 << false << false << 11.0;
    QTest::newRow("upper y 9.5 down")              << int(Field::HiBED) << 9.5 << false << false << 9.4;
    QTest::newRow("upper y 0.5 down")              << int(Field::HiBED) << 0.5 << false << false << 0.49;
    QTest::newRow("upper y 0.5 up")                << int(Field::HiBED) << 0.5 << true << false << 0.6;
    QTest::newRow("upper y 5 down with Control")   << int(Field::HiBED) << 5.0 << false << true << 4.5;
    QTest::newRow("upper y 0.01 down")             << int(Field::HiBED) << 0.01 << false << false << 0.01;
    QTest::newRow("lower y 3 down with Control")   << int(Field::LowBED) << 3.0 << false << true << 0.0;
    QTest::newRow("x decades 97 up with Control")  << int(Field::NumXLogs) << 97.0 << true << true << 99.0;
    QTest::newRow("x decades 3 down with Control") << int(Field::NumXLogs) << 3.0 << false << true << 1.0;
    QTest::newRow("alpha up")                      << int(Field::Alpha) << 0.3 << true << false << 0.31;
    QTest::newRow("alpha up with Control")         << int(Field::Alpha) << 0.3 << true << true << 0.301;
    QTest::newRow("alpha/beta 50 up")              << int(Field::AlphaBeta) << 50.0 << true << false << 30.0;
    // Results are rounded to what the field displays, so the stored value and the visible text
    // agree. Here 8.12345 plus 0.1 is 8.22345, which ends as 8.223.
    QTest::newRow("DT ends as its field shows it") << int(Field::DT) << 8.12345 << true << false << 8.223;
    QTest::newRow("alpha/beta ends as shown")      << int(Field::AlphaBeta) << 3.141592 << false << true << 3.14059;
    QTest::newRow("factor ends as shown")          << int(Field::LateF) << 0.777 << false << false << 0.77;
    QTest::newRow("destination width from 0.0004") << int(Field::DestWidth) << 0.0004 << true << false << 0.001;
    QTest::newRow("k 0.03 down with Control")      << int(Field::DTk) << 0.03 << false << true << 0.01;
    QTest::newRow("source left down to -1000")     << int(Field::SrcLeft) << -998.0 << false << true << -1000.0;
    QTest::newRow("source left 998 up")            << int(Field::SrcLeft) << 998.0 << true << true << 1000.0;
    QTest::newRow("source width 3000 up")          << int(Field::SrcWidth) << 3000.0 << true << false << 2000.0;
    QTest::newRow("source width 102 down")         << int(Field::SrcWidth) << 102.0 << false << true << 100.0;
    QTest::newRow("destination left -0.999 down")  << int(Field::DestLeft) << -0.999 << false << true << -1.0;
    QTest::newRow("destination width 9.998 up")    << int(Field::DestWidth) << 9.998 << true << true << 10.0;
    // clang-format on
}

void TestPlotSettingsCore::arrows()
{
    QFETCH(int, field);
    QFETCH(double, from);
    QFETCH(bool, up);
    QFETCH(bool, control);
    QFETCH(double, expected);
    // The tolerance absorbs binary rounding, since decimal steps such as 0.1 have no exact double.
    QCOMPARE_NEAR(PlotSettingsCore::arrowResult(Field(field), from, up, control), expected, 1e-12);
}

// Stores the current parameters, colours and line styles in a curve set, changes them all, then
// recovers the set. Saving from course 2 and recovering into course 5 shows that the values go to
// the current course, not the one recorded in the set.
void TestPlotSettingsCore::copyThenRecoverACurveSet()
{
    using namespace Module1;
    gCourseNum = 2;
    gCourse[2].Alpha = 0.25;
    gCourse[2].RBE = 1.1;
    SetABRatio(4, true);
    SetDTDose(9, true);
    SetDTkFactor(1.5, true);
    gLateColor = QColor(1, 2, 3);
    gBEDColor[4] = QColor(4, 5, 6);
    gBEDDashed[5] = true;
    gPlotLQLX = false;
    gAcute2Heavy = true;
    gPlotDataIndex = 20; // forced into 0..15
    PlotSettingsCore::SavePlotData();
    QCOMPARE(gPlotDataIndex, 15);
    const IsoEffectClass &set = gIsoEffectPlotData[15];
    QCOMPARE(set.courseNum, 2);
    QCOMPARE(set.alpha, 0.25);
    QCOMPARE(set.abRatio, 4.0);
    // Derived values are stored with the inputs: beta is 0.25 / 4 = 0.0625, RE1 is 1.1 + 9 / 4 =
    // 3.35, and gamma is 0.25 x 1.5 x 5.5 = 2.0625.
    QCOMPARE(set.beta, 0.0625);
    QCOMPARE(set.RE1, 1.1 + 9.0 / 4.0);
    QCOMPARE(set.gamma, 0.25 * 1.5 * (2 * 9.0 / 4.0 + 1));
    QVERIFY2(!set.enable, "storing leaves the set's enable switch alone");

    // Everything changes, then the set comes back into the current course (5).
    gCourseNum = 5;
    gCourse[5].Alpha = 0.4;
    gCourse[5].RBE = 1;
    SetABRatio(10, true);
    SetDTDose(20, true);
    SetDTkFactor(1, true);
    gLateColor = Qt::red;
    gBEDColor[4] = Qt::red;
    gBEDDashed[5] = false;
    gPlotLQLX = true;
    gAcute2Heavy = false;
    // No index is set again, because SavePlotData() wrote the corrected 15 back to gPlotDataIndex
    // and recovery reads the same slot.
    QVERIFY(PlotSettingsCore::RecoverPlotData());
    QCOMPARE(gCourse[5].Alpha, 0.25);
    QCOMPARE(gCourse[5].RBE, 1.1);
    QCOMPARE(gCourse[2].Alpha, 0.25);
    QCOMPARE(GetABRatio(true), 4.0);
    QCOMPARE(GetDTDose(true), 9.0);
    QCOMPARE(GetDTkFactor(true), 1.5);
    QCOMPARE(gLateColor, QColor(1, 2, 3));
    QCOMPARE(gBEDColor[4], QColor(4, 5, 6));
    QVERIFY(gBEDDashed[5]);
    QVERIFY(!gPlotLQLX);
    QVERIFY(gAcute2Heavy);
}

// Recovering a set that was never stored must return false before it writes anything; otherwise
// the current course would be overwritten with the set's blank values. The message for the user
// has to name the set's number.
void TestPlotSettingsCore::recoverOfAnEmptySetChangesNothing()
{
    using namespace Module1;
    gPlotDataIndex = 7;
    gCourse[0].Alpha = 0.3;
    gCourse[0].RBE = 1;
    SetABRatio(10, true);
    const QColor acute = gAcuteColor;
    QVERIFY(PlotSettingsCore::IsEmptySet(gIsoEffectPlotData[7]));
    QVERIFY(!PlotSettingsCore::RecoverPlotData());
    QCOMPARE(gCourse[0].Alpha, 0.3);
    QCOMPARE(gCourse[0].RBE, 1.0);
    QCOMPARE(GetABRatio(true), 10.0);
    QCOMPARE(gAcuteColor, acute);
    QVERIFY(PlotSettingsCore::EmptySetMessage(7).contains(QLatin1String("7")));
}

void TestPlotSettingsCore::resetAllKeepsTheValues()
{
    Module1::gPlotDataIndex = 3;
    Module1::gCourse[0].Alpha = 0.35;
    PlotSettingsCore::SavePlotData();
    // Saving does not enable a set, so the switch is turned on by hand; without this the loop
    // below would have nothing to prove for set 3.
    Module1::gIsoEffectPlotData[3].enable = true;
    PlotSettingsCore::ResetAllSets();
    for (const IsoEffectClass &set : std::as_const(Module1::gIsoEffectPlotData))
        QVERIFY(!set.enable);
    QCOMPARE(Module1::gIsoEffectPlotData[3].alpha, 0.35);
}

// Both colour buttons cover curve colours 0 to 15 and leave entry 16 as it was, so its marker
// colour is checked after each of them. SetAllBlack() is not black throughout: the second acute
// and late colours and the major grid become mid grey, and the minor grid a lighter grey.
void TestPlotSettingsCore::colourButtons()
{
    using namespace Module1;
    gBEDColor[16] = QColor(9, 9, 9);
    gLateHeavy = true;
    PlotSettingsCore::SetAllBlack();
    QCOMPARE(gAcuteColor, QColor(0, 0, 0));
    QCOMPARE(gAcute2Color, QColor(128, 128, 128));
    QCOMPARE(gLate2Color, QColor(128, 128, 128));
    QCOMPARE(gMajorGridColor, QColor(128, 128, 128));
    QCOMPARE(gMinorGridColor, QColor(176, 176, 176));
    for (size_t i = 0; i <= 15; ++i)
        QCOMPARE(gBEDColor[i], QColor(0, 0, 0));
    QCOMPARE(gBEDColor[16], QColor(9, 9, 9));
    QVERIFY2(gLateHeavy, "the colour buttons leave the line styles alone");
    PlotSettingsCore::ResetColors();
    QCOMPARE(gBEDColor[4], QColor(64, 255, 64));
    QCOMPARE(gMinorGridColor, QColor(244, 244, 244));
    QCOMPARE(gMajorGridColor, QColor(224, 224, 224));
    QCOMPARE(gBEDColor[10], QColor(255, 175, 32));
    QCOMPARE(gBEDColor[16], QColor(9, 9, 9));
}

void TestPlotSettingsCore::gammaReadout()
{
    // alpha 0.3, alpha/beta 10, DT tied (20), k 1.2 with the tangent: 0.3 x 1.2 x 5.
    Module1::gUse2ABAcute = true;
    Module1::gUseTangentAcute = true;
    Module1::gCourse[0].Alpha = 0.3;
    Module1::SetABRatio(10, true);
    Module1::SetDTkFactor(1.2, true);
    QCOMPARE_NEAR(PlotSettingsCore::Gamma(), 1.8, 1e-12);
}

void TestPlotSettingsCore::xAxisLabel_data()
{
    QTest::addColumn<int>("plot");
    QTest::addColumn<bool>("asBED");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fractions") << 4 << true << "Fractions:";
    QTest::newRow("dose-response") << 5 << true << "Dose (Gy):";
    QTest::newRow("isoeffect") << 8 << true << "Dose/Fraction (Gy):";
    QTest::newRow("NTCP against BED") << 9 << true << "BED Gy(a/b):";
    QTest::newRow("NTCP against dose") << 9 << false << "Dose (Gy):";
    // The third argument of XAxisLabel() is the text to keep when the plot number has no label.
    // "before" equals none of the real labels, so getting it back proves the fallback was used.
    QTest::newRow("unknown plot keeps the text") << 12 << true << "before";
}

void TestPlotSettingsCore::xAxisLabel()
{
    QFETCH(int, plot);
    QFETCH(bool, asBED);
    QFETCH(QString, expected);
    QCOMPARE(PlotSettingsCore::XAxisLabel(plot, asBED, QStringLiteral("before")), expected);
}

void TestPlotSettingsCore::pictureReset()
{
    using namespace Module1;
    gSrcLeft = 4;
    gSrcWidth = 7;
    gDestTop = 0.5;
    // A null image stands for having no picture; the source rectangle then falls back to 500 by
    // 500 at the origin, and the destination to full width.
    gBkgPicture = QImage();
    PlotSettingsCore::InitBkgPicture();
    QCOMPARE(gSrcLeft, 0);
    QCOMPARE(gSrcWidth, 500);
    QCOMPARE(gSrcHeight, 500);
    QCOMPARE(gDestTop, 0.0);
    QCOMPARE(gDestWidth, 1.0);
    // With a picture loaded, the source size is the image's own size. The width of 3000 also shows
    // that it is not cut to 2000, where the up arrow stops.
    gBkgPicture = QImage(3000, 480, QImage::Format_RGB32);
    PlotSettingsCore::InitBkgPicture();
    QCOMPARE(gSrcWidth, 3000);
    QCOMPARE(gSrcHeight, 480);
    // The picture is a global, so it is released here instead of being left set when the test
    // ends.
    gBkgPicture = QImage();
}

// The class uses Q_OBJECT inside a .cpp file, so the moc include that follows is required: it
// supplies the meta-object through which QTest finds the slots.
KALVORA_TEST(TestPlotSettingsCore)
#include "tst_plotsettings_core.moc"
