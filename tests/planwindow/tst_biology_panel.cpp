/*
 * Drives the biology panel of the plan window through simulated keys and clicks, then compares
 * three things: the static model values in Module1, the text the controls show, and how often a
 * recalculation ran. One window serves the whole class, and the setup before each test or data row
 * puts the shared model values and both counters back to a known start. Most tests then store a
 * starting value, tell the window to refresh, act on a control and check. Because the model is
 * static, a test that changes something the setup does not cover has to undo it itself.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "dialogs/BiologyWndw.h"
#include "model/KLVClass.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/SmallControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data is not a test but fills the table for the slot of the same name, which then runs once
// per row.
class TestBiologyPanel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these three by name: the first runs once before the tests, the second once
    // after them, and init() before every test function and again before every data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void choosingASetInstallsItIntoAllCourses();
    void choosingNoneOnlyRenames();
    void fieldValidation_data();
    void fieldValidation();
    void invalidTextStoresNothing_data();
    void invalidTextStoresNothing();
    void typingThroughAValueOutsideTheRangeKeepsTheSet_data();
    void typingThroughAValueOutsideTheRangeKeepsTheSet();
    void aFinishedEditOutsideTheRangeDropsTheSet();
    void setDefaultABResetsOnlyTheCurrentEffect();
    void oneEditRunsTheChainOnce_data();
    void oneEditRunsTheChainOnce();
    void zeroAlphaBetaShowsNoNaN();
    void widestReadoutFitsItsCanvas();
    void readoutDrawsAtTheLayoutSizes_data();
    void readoutDrawsAtTheLayoutSizes();
    void arrowsClampAndStoreTheShownValue_data();
    void arrowsClampAndStoreTheShownValue();
    void arrowAtItsLimitLeavesNoMark_data();
    void arrowAtItsLimitLeavesNoMark();
    void arrowsDoNotBringBackADroppedSet();
    void lqModeEnablesTheLqlControls();
    void effectSwitchShowsTheOtherColumn();
    void shownValuesOfAnotherEffectOrSetAreNoEdit_data();
    void shownValuesOfAnotherEffectOrSetAreNoEdit();
    void setButtonRecalculatesOnlyAfterOk_data();
    void setButtonRecalculatesOnlyAfterOk();

private:
    static KLVWndw *w() { return KLVWndw::instance(); }
    // Counts beeps since the last init(), which is how a test sees that an input was refused.
    int m_beeps = 0;
    // Counts recalculations. Tests set runs to 0 after their own preparation, so that only the
    // action under test is counted.
    PlanWindowDriver::RecalcCounter m_recalcs;
};

using PlanWindowDriver::chooseRowByKeys;
using PlanWindowDriver::clickArrow;
using PlanWindowDriver::typeInto;

void TestBiologyPanel::initTestCase()
{
    // The handler captures this object, so it must not outlive it; cleanupTestCase() takes it out
    // again.
    Msg::setBeepHandler([this] { ++m_beeps; });
    QVERIFY(PlanWindowDriver::openWindow());
    m_recalcs.install();
}

void TestBiologyPanel::cleanupTestCase()
{
    // The counter and the beep handler go before the window closes, so nothing that happens during
    // closing reaches this object.
    m_recalcs.remove();
    Msg::setBeepHandler(nullptr);
    // The window's other tests open it afresh from their own restore document.
    QVERIFY(PlanWindowDriver::closeWindow());
}

void TestBiologyPanel::init()
{
    // Two tissue sets, one per effect. The numbers in the acute set all differ from one another,
    // so a value copied into the wrong place shows up in a comparison. The late set fills in only
    // the members the tests read and leaves the rest at their defaults.
    KLVClass a;
    a.name = QStringLiteral("Skin");
    a.abRatio = 10;
    a.abRatioMin = 8;
    a.abRatioMax = 12;
    a.DT = 6;
    a.gaRatio = 0.4;
    a.alpha = 0.35;
    a.Tpot = 3;
    a.Thalf = 1.5;
    a.k = 0.9;
    a.Tk = 21;
    a.useK = true;
    a.KLVdPower = 1.2;
    a.KLVTNPower = 0.3;
    a.LateRepair = 0.5;
    a.useLateRepair = true;
    KLVClass l;
    l.name = QStringLiteral("Cord");
    l.abRatio = 2;
    l.abRatioMin = 1;
    l.abRatioMax = 3;
    l.DT = 4;
    // The counts stand beside the lists and have to agree with their sizes.
    Module1::gAcute = {a};
    Module1::gLate = {l};
    Module1::gNumAcute = 1;
    Module1::gNumLate = 1;
    Module1::gFileDataValid = true;
    Module1::gModel = 0;
    Module1::gAcuteEffects = true;
    // Starting point that many expected values rest on: no set chosen for either effect,
    // alpha/beta 10 for acute and 3 for late, no ties, and LQ mode 0, in which the DT and
    // gamma/alpha fields are disabled.
    Module1::gAcuteName = Module1::gLateName = QStringLiteral("none");
    Module1::gABAcute = 10;
    Module1::gABLate = 3;
    Module1::gUse2ABAcute = Module1::gUse2ABLate = false;
    Module1::gUseTangentAcute = Module1::gUseTangentLate = false;
    Module1::gLQModeAcute = Module1::gLQModeLate = 0;
    Module1::gGenericProlif = false;
    // The statics were written behind the window's back, so the controls are refreshed from them
    // here. This has to follow the assignments above, or the panel would still show what the
    // previous test left.
    w()->Init();
    w()->UpdateABMenu();
    w()->SetBioModel(0);
    w()->UpdateAB();
    w()->UpdateDT();
    w()->UpdateGARatio();
    w()->UpdateABState();
    w()->Init();
    // Zeroed last, so that beeps or recalculations caused by the refresh are not charged to the
    // test.
    m_beeps = 0;
    m_recalcs.runs = 0;
}

void TestBiologyPanel::choosingASetInstallsItIntoAllCourses()
{
    QComboBox *menu = w()->ABMenu();
    // Row 0 is "none" and row 1 is the only acute set. The late set must not be listed while acute
    // is the current effect.
    QCOMPARE(menu->count(), 2);
    QCOMPARE(menu->itemText(1), QStringLiteral("Skin"));
    chooseRowByKeys(menu, 1);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("Skin"));
    QCOMPARE(Module1::gABAcute, 10.0);
    QCOMPARE(Module1::gABLate, 3.0); // the other effect keeps its value
    // The set's alpha/beta equals the 10 stored by init(), so that comparison alone would not
    // prove much; the range of 8 to 12 and the values below show that the set arrived.
    QCOMPARE(w()->gABAcuteMin, 8.0);
    QCOMPARE(w()->gABAcuteMax, 12.0);
    // In these accessors true selects the acute effect and false the late one.
    QCOMPARE(Module1::GetDTDose(true), 6.0);
    QCOMPARE(Module1::GetGARatio(true), 0.4);
    // The set goes into all eight courses, not just the current one, and into gAlt as well.
    for (int i = 0; i < 8; ++i) {
        const RegimenClass &c = Module1::gCourse[size_t(i)];
        QCOMPARE(c.Alpha, 0.35);
        QCOMPARE(c.Tk, 21.0);
        QCOMPARE(c.LateRepair, 0.5);
        QVERIFY(c.useK && c.useLateRepair);
    }
    QCOMPARE(Module1::gAlt.KLVdPower, 1.2);
    // init() switched this off, so choosing the set must have turned it on, both in the model and
    // in the button.
    QVERIFY(Module1::gGenericProlif);
    QVERIFY(w()->GenericBtn()->isChecked());
    QCOMPARE(w()->AlphaBetaField()->text(), QStringLiteral("10.00"));
    QCOMPARE(menu->currentText(), QStringLiteral("Skin"));
}

void TestBiologyPanel::choosingNoneOnlyRenames()
{
    chooseRowByKeys(w()->ABMenu(), 1);
    // Changes one course after the set was installed. If "none" installed anything or cleared the
    // courses, this 0.7 would be lost; the range also stays at the set's upper bound of 12.
    Module1::gCourse[3].Alpha = 0.7;
    chooseRowByKeys(w()->ABMenu(), 0);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("none"));
    QCOMPARE(Module1::gABAcute, 10.0);
    QCOMPARE(Module1::gCourse[3].Alpha, 0.7);
    QCOMPARE(w()->gABAcuteMax, 12.0);
}

void TestBiologyPanel::fieldValidation_data()
{
    // "shown" is the text left after typing and "stored" the model value. A swallowed key makes no
    // sound, whereas text that ends up as no number beeps once and brings the stored value back
    // with two decimals. Accepted text stays as typed: "4" does not turn into "4.00".
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("beeps");
    QTest::newRow("alpha/beta letter swallowed") << "AlphaBetaField"
                                                 << "x4"
                                                 << "4" << 4.0 << 0;
    QTest::newRow("alpha/beta minus swallowed") << "AlphaBetaField"
                                                << "-2"
                                                << "2" << 2.0 << 0;
    QTest::newRow("alpha/beta zero accepted") << "AlphaBetaField"
                                              << "0"
                                              << "0" << 0.0 << 0;
    QTest::newRow("alpha/beta emptied") << "AlphaBetaField"
                                        << "\b"
                                        << "10.00" << 10.0 << 1;
    // Typing may go beyond what the arrows allow: 45 is stored as it is, while a step up from
    // there would bring it to 30.
    QTest::newRow("DT large typed") << "DTField"
                                    << "45"
                                    << "45" << 45.0 << 0;
    QTest::newRow("DT emptied") << "DTField"
                                << "\b"
                                << "0.00" << 0.0 << 1;
    QTest::newRow("gamma/alpha typed") << "GARatioField"
                                       << "0.5"
                                       << "0.5" << 0.5 << 0;
    QTest::newRow("gamma/alpha lone point") << "GARatioField"
                                            << "."
                                            << "0.00" << 0.0 << 1;
}

void TestBiologyPanel::fieldValidation()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, beeps);
    // The LQ-L fields are editable in LQ-L mode with neither tie.
    Module1::gLQModeAcute = 1;
    // DT and gamma/alpha start from 0, which is why their rows with unusable text expect "0.00".
    // Alpha/beta keeps the 10 from init() and so returns to "10.00".
    Module1::gDTAcute = 0;
    Module1::SetGARatio(0, true);
    w()->UpdateDT();
    w()->UpdateGARatio();
    w()->UpdateABState();
    // The control is looked up by the object name in the row. A misspelt name gives null, which
    // the next check reports before the pointer is used.
    auto *edit = w()->content()->findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->isEnabled());
    typeInto(edit, keys); // "\b" empties the field
    QCOMPARE(edit->text(), shown);
    QCOMPARE(m_beeps, beeps);
    // Reads back the acute value that belongs to the field; any name other than the first two
    // means gamma/alpha.
    const double value = field == QLatin1String("AlphaBetaField") ? Module1::GetABRatio(true)
        : field == QLatin1String("DTField")                       ? Module1::GetDTDose(true)
                                                                  : Module1::GetGARatio(true);
    QCOMPARE_NEAR(value, stored, 1e-12);
}

void TestBiologyPanel::invalidTextStoresNothing_data()
{
    // Each value has a third decimal that the two shown decimals lose. If the restored text were
    // read back, 10.123 would become 10.12 and the comparison would fail.
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("alpha/beta") << "AlphaBetaField" << 10.123 << "10.12";
    QTest::newRow("DT") << "DTField" << 7.456 << "7.46";
    QTest::newRow("gamma/alpha") << "GARatioField" << 0.789 << "0.79";
}

// Emptying a field shows the stored value again with two decimals; that rounded text is not
// taken as an edit, so the stored value keeps its decimals and nothing is recalculated.
void TestBiologyPanel::invalidTextStoresNothing()
{
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Module1::gLQModeAcute = 1;
    Module1::gABAcute = 10.123;
    Module1::gDTAcute = 7.456;
    Module1::SetGARatio(0.789, true);
    w()->UpdateAB();
    w()->UpdateDT();
    w()->UpdateGARatio();
    w()->UpdateABState();
    auto *edit = w()->content()->findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->isEnabled());
    // The refresh calls above may recalculate, so counting starts here.
    m_recalcs.runs = 0;
    typeInto(edit, QStringLiteral("\b"));
    QCOMPARE(m_beeps, 1);
    QCOMPARE(edit->text(), shown);
    const double value = field == QLatin1String("AlphaBetaField") ? Module1::GetABRatio(true)
        : field == QLatin1String("DTField")                       ? Module1::GetDTDose(true)
                                                                  : Module1::GetGARatio(true);
    QCOMPARE(value, stored);
    QCOMPARE(m_recalcs.runs, 0);
    // A flag still set would let the next text written by code pass for a user's edit.
    QVERIFY(!w()->abRatioDirty && !w()->DTDirty && !w()->gaRatioDirty);
}

void TestBiologyPanel::typingThroughAValueOutsideTheRangeKeepsTheSet_data()
{
    // The chosen set allows 8 to 12, both bounds included. Typing "10" passes through "1", which
    // is outside, yet must end with the set still chosen; "15" and "1" end outside and lose it.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("name");
    QTest::newRow("10 through 1") << "10"
                                  << "Skin";
    QTest::newRow("12 through 1, upper bound") << "12"
                                               << "Skin";
    QTest::newRow("8 at the lower bound") << "8"
                                          << "Skin";
    QTest::newRow("15 ends outside") << "15"
                                     << "none";
    QTest::newRow("1 ends outside") << "1"
                                    << "none";
}

void TestBiologyPanel::typingThroughAValueOutsideTheRangeKeepsTheSet()
{
    QFETCH(QString, keys);
    QFETCH(QString, name);
    chooseRowByKeys(w()->ABMenu(), 1);
    typeInto(w()->AlphaBetaField(), keys);
    QCOMPARE(Module1::gAcuteName, name);
    QCOMPARE(w()->ABMenu()->currentText(), name);
    // The typed number is stored whether or not it fits the range; only the set's name depends on
    // the range.
    QCOMPARE(Module1::gABAcute, keys.toDouble());
    QCOMPARE(Module1::gLateName, QStringLiteral("none"));
}

void TestBiologyPanel::aFinishedEditOutsideTheRangeDropsTheSet()
{
    chooseRowByKeys(w()->ABMenu(), 1);
    typeInto(w()->AlphaBetaField(), QStringLiteral("15"));
    // Leaving the field ends the edit, which makes the loss of the set final. The 10 typed
    // afterwards lies within 8 to 12 but starts a new edit and must not bring the name back.
    QTest::keyClick(w()->AlphaBetaField(), Qt::Key_Tab); // leaves the field
    typeInto(w()->AlphaBetaField(), QStringLiteral("10"));
    QCOMPARE(Module1::gAcuteName, QStringLiteral("none"));
}

void TestBiologyPanel::setDefaultABResetsOnlyTheCurrentEffect()
{
    // Both effects get a set first, so that a reset reaching too far would be noticed on the acute
    // side.
    chooseRowByKeys(w()->ABMenu(), 1);
    QTest::mouseClick(w()->LateBtn(), Qt::LeftButton);
    chooseRowByKeys(w()->ABMenu(), 1);
    QCOMPARE(Module1::gLateName, QStringLiteral("Cord"));
    // Late is the current effect here. Its alpha/beta goes from the set's 2 back to 3, and its
    // range shrinks to that single value, with minimum and maximum both 3.
    w()->SetDefaultAB();
    QCOMPARE(Module1::gLateName, QStringLiteral("none"));
    QCOMPARE(Module1::gABLate, 3.0);
    QCOMPARE(w()->gABLateMin, 3.0);
    QCOMPARE(w()->gABLateMax, 3.0);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("Skin"));
    QCOMPARE(Module1::gABAcute, 10.0);
    QCOMPARE(w()->gABAcuteMax, 12.0);
}

void TestBiologyPanel::oneEditRunsTheChainOnce_data()
{
    QTest::addColumn<bool>("tie");
    QTest::newRow("DT free") << false;
    QTest::newRow("DT = 2 alpha/beta") << true;
}

void TestBiologyPanel::oneEditRunsTheChainOnce()
{
    QFETCH(bool, tie);
    Module1::gLQModeAcute = 1;
    Module1::gUse2ABAcute = tie;
    Module1::gDTAcute = 5;
    w()->UpdateDT();
    w()->UpdateABState();
    m_recalcs.runs = 0;
    // One digit is one change of the text, so exactly one run is expected. With the tie on, the
    // edit also rewrites DT, and that second text must not start a run of its own.
    typeInto(w()->AlphaBetaField(), QStringLiteral("4"));
    QCOMPARE(m_recalcs.runs, 1);
    QCOMPARE(Module1::gABAcute, 4.0);
    // With the tie, DT is twice alpha/beta: 2 * 4 = 8. Without it, the 5 stored above stays.
    QCOMPARE(w()->DTField()->text(), tie ? QStringLiteral("8.00") : QStringLiteral("5.00"));
    // Turning the tie off shows the DT the tie stored, not the one from before.
    if (tie) {
        QTest::mouseClick(w()->Use2ABCheckBox(), Qt::LeftButton);
        QVERIFY(!Module1::gUse2ABAcute);
        QCOMPARE(w()->DTField()->text(), QStringLiteral("8.00"));
        // One run for the typed digit and one for the click on the check box.
        QCOMPARE(m_recalcs.runs, 2);
    }
}

void TestBiologyPanel::zeroAlphaBetaShowsNoNaN()
{
    // Tie and tangent together make gamma/alpha depend on DT divided by alpha/beta. With
    // alpha/beta at 0 the tied DT is 0 too, so a plain division would be 0 / 0. The included
    // course gives the dose figures something to work on.
    Module1::gLQModeAcute = 1;
    Module1::gUse2ABAcute = true;
    Module1::gUseTangentAcute = true;
    Module1::gCourse[0].include = true;
    Module1::gCourse[0].simulation = false;
    typeInto(w()->AlphaBetaField(), QStringLiteral("0"));
    QCOMPARE(Module1::gABAcute, 0.0);
    // Searches for the letters anywhere in the text, so a label with "nan" or "inf" inside a word
    // would fail as well.
    const auto bad = [](const QString &s) {
        return s.contains(QLatin1String("nan"), Qt::CaseInsensitive)
            || s.contains(QLatin1String("inf"), Qt::CaseInsensitive);
    };
    QVERIFY(!bad(w()->GARatioField()->text()));
    QVERIFY(!bad(w()->DTField()->text()));
    const PlanCore::BEDReadoutTexts t = PlanCore::GetBEDReadout();
    QVERIFY2(!bad(t.mainText) && !bad(t.secondText), qPrintable(t.mainText));
    QVERIFY(!bad(PlanCore::GetCurrentFormula()));
    QVERIFY(!bad(w()->AbsDoseInNumDays()->text()));
    QTreeWidget *list = w()->CourseListBox();
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        for (int c = 0; c < list->columnCount(); ++c)
            QVERIFY2(!bad(list->topLevelItem(r)->text(c)),
                     qPrintable(list->topLevelItem(r)->text(c)));
    QVERIFY(std::isfinite(Module1::gAcuteBED) && std::isfinite(Module1::gLateBED));
    // init() does not touch the courses, so the flag is cleared by hand for the tests that follow.
    Module1::gCourse[0].include = false;
}

// The read-out's main line at its widest (four-digit negative BED, two-digit alpha/beta) in
// the fonts of this machine: 20-point bold text and 18-point bold subscript.
void TestBiologyPanel::widestReadoutFitsItsCanvas()
{
    const double bed = Module1::gAcuteBED, ab = Module1::gABAcute;
    Module1::gAcuteBED = -9999.99;
    Module1::gABAcute = 99.9;
    const PlanCore::BEDReadoutTexts t = PlanCore::GetBEDReadout();
    // Put back before the first check, because a failing QVERIFY returns at once and would leave
    // the extreme values in the model.
    Module1::gAcuteBED = bed;
    Module1::gABAcute = ab;
    QVERIFY(t.mainText.endsWith(QLatin1String("Gy?")));
    // Sizes in the layouts' points, one point per pixel.
    QFont text = w()->BEDCanvas()->font(), sub = text;
    text.setPixelSize(20);
    text.setBold(true);
    sub.setPixelSize(18);
    sub.setBold(true);
    // Text and subscript are set in different sizes, so each is measured in its own font and the
    // widths are added.
    const int width = QFontMetrics(text).horizontalAdvance(t.mainText)
        + QFontMetrics(sub).horizontalAdvance(t.mainSubscript);
    QVERIFY2(width <= w()->BEDCanvas()->width(), qPrintable(QString::number(width)));
}

void TestBiologyPanel::readoutDrawsAtTheLayoutSizes_data()
{
    QTest::addColumn<QString>("canvas");
    QTest::addColumn<int>("band"); // ink band from the top: 0 title, 1 main line
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("read-out title, 12 bold") << "BEDCanvas" << 0 << 12 << true;
    QTest::newRow("read-out KLV main line, 20 bold") << "BEDCanvas" << 1 << 20 << true;
    QTest::newRow("formula line, 9 plain") << "StdFormula" << 0 << 9 << false;
}

// The texts are drawn at the sizes of the layout, one point per pixel like every control of
// the window: the painted ink is as wide as the text set at that many pixels.
void TestBiologyPanel::readoutDrawsAtTheLayoutSizes()
{
    QFETCH(QString, canvas);
    QFETCH(int, band);
    QFETCH(int, size);
    QFETCH(bool, bold);
    // Under KLV the read-out has a title and a main line only; the formula is plain LQ.
    Module1::gModel = canvas == QLatin1String("BEDCanvas") ? 1 : 0;
    // KLV and BED get the same ordinary number, so the texts being measured do not depend on what
    // earlier tests calculated.
    Module1::gKLV = Module1::gAcuteBED = 1.23;
    Module1::gInclProlif = false;
    Module1::gCourseNum = 0;
    Module1::gCourse[0].type = kEBRT;
    // The expected texts are fetched while gModel still has the value used for drawing; they must
    // match what the canvas paints below.
    const PlanCore::BEDReadoutTexts t = PlanCore::GetBEDReadout();
    const QString text = canvas == QLatin1String("BEDCanvas") ? (band == 0 ? t.title : t.mainText)
                                                              : PlanCore::GetCurrentFormula();
    auto *c = w()->content()->findChild<Canvas *>(canvas);
    QVERIFY(c);
    const QImage image = c->grab().toImage();
    // Reset as soon as the picture is taken, since any check below may return early.
    Module1::gModel = 0;

    // Rows holding dark ink, grouped into bands separated by blank rows.
    QList<QPair<int, int>> bands;
    // A row with ink extends the last band if that band ended on the row just above; otherwise it
    // opens a new one. Ink on rows 3 to 12 and 18 to 33, for example, gives the two bands (3, 12)
    // and (18, 33).
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 160;
        if (!ink)
            continue;
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({y, y});
    }
    // Guards the index used next: a canvas that painted nothing gives no bands at all.
    QVERIFY2(band < bands.size(), qPrintable(QString::number(bands.size())));
    // The limits start inverted, so the first ink pixel sets both.
    int left = image.width(), right = -1;
    for (int y = bands[band].first; y <= bands[band].second; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QFont f = c->font();
    f.setPixelSize(size);
    f.setBold(bold);
    // The tight rectangle covers the ink rather than the advance width, which would include the
    // blank space around the letters and not compare with painted pixels.
    const int expected = QFontMetrics(f).tightBoundingRect(text).width();
    // Both edges are ink pixels, hence the 1: from 10 to 59 is 50 pixels. Three pixels of
    // difference are allowed for smoothing and rounding at the edges.
    const int painted = right - left + 1;
    QVERIFY2(std::abs(painted - expected) <= 3,
             qPrintable(QStringLiteral("%1: painted %2 px wide, %3 px expected")
                            .arg(text)
                            .arg(painted)
                            .arg(expected)));
}

void TestBiologyPanel::arrowsClampAndStoreTheShownValue_data()
{
    // A plain click moves by 0.1, a click with Control by more. The result is limited to 0.1 at
    // the bottom for alpha/beta and to 30 or 10 at the top for DT and gamma/alpha, then stored as
    // shown: 10.123 + 0.1 gives 10.22, not 10.223.
    QTest::addColumn<QString>("arrows");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("control");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("alpha/beta down to the floor")
        << "AlphaBetaArrows" << 0.15 << false << false << 0.1 << "0.10";
    QTest::newRow("alpha/beta big step clamps")
        << "AlphaBetaArrows" << 0.3 << false << true << 0.1 << "0.10";
    QTest::newRow("alpha/beta from set value")
        << "AlphaBetaArrows" << 10.123 << true << false << 10.22 << "10.22";
    // From 45, above the top, a step up lands on 30, but a step down is only a step and gives
    // 44.9.
    QTest::newRow("DT above the top, up") << "DTArrows" << 45.0 << true << false << 30.0 << "30.00";
    QTest::newRow("DT above the top, down")
        << "DTArrows" << 45.0 << false << false << 44.9 << "44.90";
    QTest::newRow("gamma/alpha big step to top")
        << "GARatioArrows" << 9.99 << true << true << 10.0 << "10.00";
}

void TestBiologyPanel::arrowsClampAndStoreTheShownValue()
{
    QFETCH(QString, arrows);
    QFETCH(double, start);
    QFETCH(bool, up);
    QFETCH(bool, control);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Module1::gLQModeAcute = 1;
    QLineEdit *field = nullptr;
    if (arrows == QLatin1String("AlphaBetaArrows")) {
        Module1::SetABRatio(start, true);
        field = w()->AlphaBetaField();
    } else if (arrows == QLatin1String("DTArrows")) {
        Module1::SetDTDose(start, true);
        field = w()->DTField();
    } else {
        Module1::SetGARatio(start, true);
        field = w()->GARatioField();
    }
    w()->UpdateABState();
    auto *a = w()->content()->findChild<UpDownArrows *>(arrows);
    QVERIFY(a && a->isEnabled());
    // Counting starts after the preparation; one click must cause one run, although it changes
    // both the model and the field.
    m_recalcs.runs = 0;
    clickArrow(a, up, control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(field->text(), shown);
    QCOMPARE(m_recalcs.runs, 1);
    const double value = arrows == QLatin1String("AlphaBetaArrows") ? Module1::GetABRatio(true)
        : arrows == QLatin1String("DTArrows")                       ? Module1::GetDTDose(true)
                                                                    : Module1::GetGARatio(true);
    QCOMPARE_NEAR(value, stored, 1e-9);
}

void TestBiologyPanel::arrowAtItsLimitLeavesNoMark_data()
{
    QTest::addColumn<QString>("arrows");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // Starting values lie just beside a limit and already show as the limit. 29.999 reads "30.00";
    // a step up would be 30.099, is held at 30 and reads "30.00" again.
    QTest::newRow("alpha/beta at the top")
        << "AlphaBetaArrows" << 29.999 << true << 30.0 << "30.00";
    QTest::newRow("alpha/beta at the floor")
        << "AlphaBetaArrows" << 0.101 << false << 0.1 << "0.10";
    QTest::newRow("DT at the top") << "DTArrows" << 29.999 << true << 30.0 << "30.00";
    QTest::newRow("gamma/alpha at the top") << "GARatioArrows" << 9.999 << true << 10.0 << "10.00";
}

// A click that leaves the shown text as it was still stores and recalculates the clamped
// value, and leaves no mark behind for the next text that code writes into the field.
void TestBiologyPanel::arrowAtItsLimitLeavesNoMark()
{
    QFETCH(QString, arrows);
    QFETCH(double, start);
    QFETCH(bool, up);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    Module1::gLQModeAcute = 1;
    QLineEdit *field = nullptr;
    if (arrows == QLatin1String("AlphaBetaArrows")) {
        Module1::SetABRatio(start, true);
        w()->UpdateAB();
        field = w()->AlphaBetaField();
    } else if (arrows == QLatin1String("DTArrows")) {
        Module1::SetDTDose(start, true);
        w()->UpdateDT();
        field = w()->DTField();
    } else {
        Module1::SetGARatio(start, true);
        w()->UpdateGARatio();
        field = w()->GARatioField();
    }
    // This is the condition the test depends on: with the text unchanged, QLineEdit reports no
    // change, so storing and recalculating cannot rely on that signal.
    QCOMPARE(field->text(), shown); // the click below does not change the text
    w()->UpdateABState();
    auto *a = w()->content()->findChild<UpDownArrows *>(arrows);
    QVERIFY(a && a->isEnabled());
    m_recalcs.runs = 0;
    clickArrow(a, up);
    QCOMPARE(field->text(), shown);
    QCOMPARE(m_recalcs.runs, 1);
    const double value = arrows == QLatin1String("AlphaBetaArrows") ? Module1::GetABRatio(true)
        : arrows == QLatin1String("DTArrows")                       ? Module1::GetDTDose(true)
                                                                    : Module1::GetGARatio(true);
    // The tolerance is far smaller than the 0.001 between start and limit, so a click that stored
    // nothing would fail.
    QCOMPARE_NEAR(value, stored, 1e-12);
    QVERIFY(!w()->abRatioDirty && !w()->DTDirty && !w()->gaRatioDirty);
}

// A set dropped by an arrow click that left its range stays dropped when the next click
// comes back into the range.
void TestBiologyPanel::arrowsDoNotBringBackADroppedSet()
{
    chooseRowByKeys(w()->ABMenu(), 1);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("Skin"));
    // Written straight into the model, close below the upper bound of 12, so that one step of 0.1
    // leaves the range at 12.05 and one step back returns to 11.95.
    Module1::SetABRatio(11.95, true);
    w()->UpdateAB();
    clickArrow(w()->AlphaBetaArrows(), true);
    QCOMPARE(Module1::gABAcute, 12.05);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("none"));
    clickArrow(w()->AlphaBetaArrows(), false);
    QCOMPARE(Module1::gABAcute, 11.95);
    QCOMPARE(Module1::gAcuteName, QStringLiteral("none"));
    QCOMPARE(w()->ABMenu()->currentText(), QStringLiteral("none"));
}

void TestBiologyPanel::lqModeEnablesTheLqlControls()
{
    QVERIFY(w()->AlphaBetaField()->isEnabled());
    QVERIFY(!w()->DTField()->isEnabled());
    QVERIFY(!w()->GARatioField()->isEnabled());
    QVERIFY(!w()->Use2ABCheckBox()->isEnabled());
    chooseRowByKeys(w()->LQModeMenu(), 1);
    QCOMPARE(Module1::gLQModeAcute, 1);
    // The mode is kept per effect, so choosing it for acute leaves late at 0.
    QCOMPARE(Module1::gLQModeLate, 0);
    QVERIFY(w()->DTField()->isEnabled());
    QVERIFY(w()->GARatioField()->isEnabled());
    // Each option takes over one value and locks its field: the tangent computes gamma/alpha, the
    // tie computes DT.
    QTest::mouseClick(w()->UseTangentCheckBox(), Qt::LeftButton);
    QVERIFY(Module1::gUseTangentAcute);
    QVERIFY(!w()->GARatioField()->isEnabled());
    QTest::mouseClick(w()->Use2ABCheckBox(), Qt::LeftButton);
    QVERIFY(!w()->DTField()->isEnabled());
    // Tie and tangent with a k factor of 1: gamma/alpha = 2 * 2ab / ab + 1.
    Module1::SetDTkFactor(1, true);
    // With alpha/beta 7 the tied DT is 14, and 2 * 14 / 7 + 1 = 5. Alpha/beta cancels out, so
    // another value above zero would give the same 5.
    typeInto(w()->AlphaBetaField(), QStringLiteral("7"));
    QCOMPARE(w()->GARatioField()->text(), QStringLiteral("5.00"));
}

void TestBiologyPanel::effectSwitchShowsTheOtherColumn()
{
    chooseRowByKeys(w()->ABMenu(), 1);
    QTest::mouseClick(w()->LateBtn(), Qt::LeftButton);
    QVERIFY(!Module1::gAcuteEffects);
    // Late still has its own 3 and no set; the menu now lists the late set in row 1, while the
    // acute choice is kept in the model.
    QCOMPARE(w()->AlphaBetaField()->text(), QStringLiteral("3.00"));
    QCOMPARE(w()->ABMenu()->count(), 2);
    QCOMPARE(w()->ABMenu()->itemText(1), QStringLiteral("Cord"));
    QCOMPARE(Module1::gAcuteName, QStringLiteral("Skin"));
    // Choosing the late set changes late from 3 to 2 and must leave acute at 10.
    chooseRowByKeys(w()->ABMenu(), 1);
    QCOMPARE(Module1::gABLate, 2.0);
    QCOMPARE(Module1::gABAcute, 10.0);
    QTest::mouseClick(w()->AcuteBtn(), Qt::LeftButton);
    QVERIFY(Module1::gAcuteEffects);
    QCOMPARE(w()->ABMenu()->currentText(), QStringLiteral("Skin"));
    // Under KLV the panel's choices are disabled but still shown.
    chooseRowByKeys(w()->BioModelMenu(), 1);
    QCOMPARE(Module1::gModel, 1);
    QVERIFY(!w()->ABMenu()->isEnabled() && !w()->AcuteBtn()->isEnabled());
    QVERIFY(w()->AcuteBtn()->isChecked());
    chooseRowByKeys(w()->BioModelMenu(), 0);
    QVERIFY(w()->ABMenu()->isEnabled());
    QCOMPARE(Module1::gAcuteName, QStringLiteral("Skin"));
}

void TestBiologyPanel::shownValuesOfAnotherEffectOrSetAreNoEdit_data()
{
    QTest::addColumn<bool>("chooseSet");
    QTest::newRow("effect switched to late") << false;
    QTest::newRow("tissue set chosen") << true;
}

// A click left in a value field marks it; the values that the panel then shows for the other
// effect or for a chosen set keep all their decimals.
void TestBiologyPanel::shownValuesOfAnotherEffectOrSetAreNoEdit()
{
    QFETCH(bool, chooseSet);
    Module1::gLQModeAcute = Module1::gLQModeLate = 1;
    Module1::gABLate = 3.123;
    Module1::gDTLate = 6.789;
    Module1::SetGARatio(0.456, false);
    // The set is changed in the list itself and keeps its name, so the menu needs no rebuilding;
    // the new numbers are read when the set is chosen.
    Module1::gAcute[0].abRatio = 10.123;
    Module1::gAcute[0].DT = 6.789;
    Module1::gAcute[0].gaRatio = 0.456;
    w()->UpdateABState();
    // A mere click, with nothing typed, already sets the dirty flag. All three fields accept it
    // because the LQ mode is 1 and no tie or tangent is on.
    for (QLineEdit *field : {w()->AlphaBetaField(), w()->DTField(), w()->GARatioField()})
        QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(w()->abRatioDirty && w()->DTDirty && w()->gaRatioDirty);
    if (chooseSet)
        chooseRowByKeys(w()->ABMenu(), 1);
    else
        QTest::mouseClick(w()->LateBtn(), Qt::LeftButton);
    const bool acute = Module1::gAcuteEffects;
    // Choosing a set stays with acute, while the other row moves to late, so the flag of the row
    // also tells which effect to read.
    QCOMPARE(acute, chooseSet);
    // Had the text written by the panel been taken for an edit, the stored value would be 10.12 or
    // 3.12.
    QCOMPARE(Module1::GetABRatio(acute), acute ? 10.123 : 3.123);
    QCOMPARE(Module1::GetDTDose(acute), 6.789);
    QCOMPARE(Module1::GetGARatio(acute), 0.456);
    QCOMPARE(w()->AlphaBetaField()->text(),
             acute ? QStringLiteral("10.12") : QStringLiteral("3.12"));
    QCOMPARE(acute ? Module1::gAcuteName : Module1::gLateName,
             acute ? QStringLiteral("Skin") : QStringLiteral("none"));
}

void TestBiologyPanel::setButtonRecalculatesOnlyAfterOk_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("runs");
    QTest::newRow("ok") << true << 1;
    QTest::newRow("cancel") << false << 0;
}

void TestBiologyPanel::setButtonRecalculatesOnlyAfterOk()
{
    QFETCH(bool, ok);
    QFETCH(int, runs);
    Module1::gCourseNum = 2;
    RegimenClass *edited = nullptr;
    // The dialog answers as its OK or Cancel would.
    QTimer::singleShot(0, [&] {
        // Noted while the dialog is open, to show that it works on the course selected by
        // gCourseNum, here number 2.
        edited = Module1::gActiveCourse;
        Module1::gBiologyDirty = ok;
        BiologyWndw::instance()->done(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    m_recalcs.runs = 0;
    QTest::mouseClick(w()->StdBiologyBtn(), Qt::LeftButton);
    QCOMPARE(edited, &Module1::gCourse[2]);
    QCOMPARE(m_recalcs.runs, runs);
    // init() does not reset the current course, so it is set back here.
    Module1::gCourseNum = 0;
}

// The include below brings in the moc output, which a class with Q_OBJECT defined in a .cpp file
// needs; it has to come after the class.
KALVORA_TEST(TestBiologyPanel)
#include "tst_biology_panel.moc"
