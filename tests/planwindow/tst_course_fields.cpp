/*
 * Drives the course editor of the plan window with key, mouse and menu events and compares the
 * active course, the shown texts, the beeps and the recalculation count with expected values.
 * init() puts the model globals and the eight courses back to new; a test then writes its start
 * state straight into a course and has the window show it. An edit goes from the text through the
 * window's handler into the course, and the value derived from it is filled into another field.
 * Dirty flags on the window separate a user's edit from such a refill, so several tests end by
 * checking that they are clear.
 */
#include "common/ScheduleBound.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

// The course editor's value fields, lock buttons and arrows, driven as a user would.
class TestCourseFields : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls initTestCase() and cleanupTestCase() once for the class, and init() before each
    // test function and again before each of its data rows. A slot named like a test plus "_data"
    // supplies the rows. A test may therefore leave the course and its fields changed, but a
    // global that init() does not reset has to be put back by the test itself.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void lockRule_data();
    void lockRule();
    void refillAfterAModelChangeIsNoEdit();
    void validation_data();
    void validation();
    void restoredValueIsNotApplied();
    void refusedPercentageShowsTheStoredValueOnceTheEditEnds_data();
    void refusedPercentageShowsTheStoredValueOnceTheEditEnds();
    void onePercentIsTaken_data();
    void onePercentIsTaken();
    void courseLongerThanTenYearsIsRefused_data();
    void courseLongerThanTenYearsIsRefused();
    void pastedCourseLongerThanTenYearsIsRefused_data();
    void pastedCourseLongerThanTenYearsIsRefused();
    void arrowStepPastTenYearsIsRefusedAtOnce();
    void modalityPastTenYearsIsRefused();
    void refusedEntryLeftForAnotherCourseKeepsTheFormerValues();
    void hiddenDoseRateStoresNothing();
    void arrows_data();
    void arrows();
    void rowsByModalityAndLock_data();
    void rowsByModalityAndLock();
    void lockClickStoresTheCodeOnly_data();
    void lockClickStoresTheCodeOnly();
    void lockSelectedByCodeWritesNothing();
    void fractionsColour_data();
    void fractionsColour();
    void doseColour_data();
    void doseColour();
    void doseColourFollowsEveryEdit_data();
    void doseColourFollowsEveryEdit();
    void lockedFieldsStayLegible_data();
    void lockedFieldsStayLegible();
    void warningColoursStayWhenLocked();
    void modalityChangeFillsTheShownRows_data();
    void modalityChangeFillsTheShownRows();
    void displaysStoreTheTotalDose();
    void clickLeftInAFieldDoesNotEditAnotherCourse();
    void clickLeftInAFieldDoesNotEditAfterAnotherEdit();
    void menuEditsAreTheUsersEdit_data();
    void menuEditsAreTheUsersEdit();
    void editorRowsShowTheirWholeText();

private:
    static KLVWndw *w() { return KLVWndw::instance(); }
    // The index is read on each call, so course() follows gCourseNum while a reference taken
    // earlier stays with the course it was taken from. Tests that switch course in the middle rely
    // on this difference.
    static RegimenClass &course() { return Module1::gCourse[size_t(Module1::gCourseNum)]; }
    static QLineEdit *field(const QString &name);
    // Shows the active course in every value field without recomputing anything.
    static void showCourse();
    // Writes the model alone. The window still shows the former modality and lock until
    // UpdateLockBtns() or showCourse() runs.
    static void setCourse(int type, int lock);
    // Raised by the handler that initTestCase() installs and zeroed at the end of init(). A test
    // reads it as the number of beeps since its own start.
    int m_beeps = 0;
    // Counts the plan's recalculations.
    PlanWindowDriver::RecalcCounter m_recalcs;
};

using PlanWindowDriver::clickArrow;
using PlanWindowDriver::typeInto;

void TestCourseFields::initTestCase()
{
    // The handler captures this, so it must be taken out again in cleanupTestCase() before the
    // test object is destroyed.
    Msg::setBeepHandler([this] { ++m_beeps; });
    QVERIFY(PlanWindowDriver::openWindow());
    m_recalcs.install();
}

// Undoes initTestCase(), with the counter and the beep handler removed before the window closes,
// so nothing that happens during closing reaches this object.
void TestCourseFields::cleanupTestCase()
{
    m_recalcs.remove();
    Msg::setBeepHandler(nullptr);
    // The result is kept and checked last. QVERIFY returns from the function on failure, which
    // would leave the message handler in place if it stood here.
    const bool closed = PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
    QVERIFY(closed);
}

// The order matters: globals and courses first, then the window's Init(), then the fields, and the
// counters last. Filling the fields could itself beep or recalculate, and a test must start from
// zero for both.
void TestCourseFields::init()
{
    Module1::gModel = 0;
    Module1::gAcuteEffects = true;
    Module1::gABAcute = 10;
    Module1::gUse2ABAcute = false;
    Module1::gDTAcute = 10;
    // Course index 0 becomes active before anything calls course(), so a test that switched to
    // another course does not pass its choice on to the next one.
    Module1::gCourseNum = 0;
    for (int i = 0; i < 8; ++i)
        Module1::gCourse[size_t(i)].Init(i);
    w()->Init();
    showCourse();
    m_beeps = 0;
    m_recalcs.runs = 0;
}

// Looks the field up by its object name, which is how the data rows name it. findChild() gives
// null when no child matches, and the callers use the pointer without a test, so a name in a row
// must be spelled exactly as in the window.
QLineEdit *TestCourseFields::field(const QString &name)
{
    return w()->content()->findChild<QLineEdit *>(name);
}

// Call it after writing to the course directly, since assigning a member does not touch the
// window. UpdateLockBtns() comes last and brings the row states and lock buttons in line with the
// modality and lock. Tests that count recalculations from here on zero the counter after this
// call.
void TestCourseFields::showCourse()
{
    w()->UpdateTD();
    w()->UpdateNF();
    w()->UpdateDpF();
    w()->UpdateDoseRate();
    w()->UpdateTime();
    w()->UpdateRBE();
    w()->UpdateDoseRxPct();
    w()->UpdateDoseTxPct();
    w()->UpdateThalf();
    w()->UpdateLockBtns();
}

// A course holds two lock codes side by side, one for LDR (type 3) and one for the other
// modalities. Only the one belonging to the given type is written, so the other keeps what it had.
// setCourse(3, 4) locks the time and leaves the EBRT lock alone.
void TestCourseFields::setCourse(int type, int lock)
{
    RegimenClass &c = course();
    c.type = type;
    if (type == 3)
        c.LDRLockedField = lock;
    else
        c.EBRTLockedField = lock;
}

// ---- the lock rule -------------------------------------------------------------------------

void TestCourseFields::lockRule_data()
{
    // The course before the edit; every value not named is the new course's.
    QTest::addColumn<int>("type");
    // The code means the same quantity in both families for 2 (dose per fraction), but 0 and 1
    // belong to the EBRT family and 3 and 4 to LDR. A row must pair type and lock accordingly and
    // must type into a field that the lock leaves open.
    QTest::addColumn<int>("lock");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("rxFrac");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("rxPct");
    QTest::addColumn<double>("txPct");
    // The edit, then the course after it and the derived field's text.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("expTotal");
    QTest::addColumn<int>("expFractions");
    QTest::addColumn<double>("expRxFrac");
    QTest::addColumn<double>("expRate");
    QTest::addColumn<double>("expTime");
    QTest::addColumn<QString>("shownField");
    QTest::addColumn<QString>("shownText");

    // EBRT family: lock 0 total dose, 1 fractions, 2 dose per fraction.
    QTest::newRow("EBRT dose/frac locked: total dose sets fractions, keeps the typed total")
        << 0 << 2 << 5400.0 << 30 << 180.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseTD"
        << "5000" << 5000.0 << 27 << 180.0 << 50.0 << 0.0 << "CourseNumF"
        << "27";
    // 6000 / 30 = 200. The start values do not agree with each other on purpose of the check: 30 x
    // 180 is 5400, not 5000, so a result built from the old total or the old dose would differ
    // from 200.
    QTest::newRow("EBRT fractions locked: total dose sets dose/frac")
        << 0 << 1 << 5000.0 << 30 << 180.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseTD"
        << "6000" << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseRxF"
        << "200.0";
    // The prescription is a share of the treated dose: 6000 / 30 = 200 cGy treated per fraction,
    // and 80 % of that is 160.
    QTest::newRow("EBRT fractions locked, Rx to 80 %: the Rx dose is 80 % of the treated")
        << 0 << 1 << 5000.0 << 30 << 180.0 << 50.0 << 0.0 << 80.0 << 100.0 << "CourseTD"
        << "6000" << 6000.0 << 30 << 160.0 << 50.0 << 0.0 << "CourseRxF"
        << "160.0";
    // The BED percentage is left out when a total is typed: 6000 / 30 = 200. Dividing by 0.9 as
    // well would give 222.2.
    QTest::newRow("EBRT fractions locked, BED at 90 %: total dose ignores the BED %")
        << 0 << 1 << 5000.0 << 30 << 180.0 << 50.0 << 0.0 << 100.0 << 90.0 << "CourseTD"
        << "6000" << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseRxF"
        << "200.0";
    // The opposite direction does use the BED percentage: 200 x 30 x 0.9 = 5400. So typing a total
    // and typing the matching dose per fraction are not inverse to each other unless the
    // percentage is 100.
    QTest::newRow("EBRT fractions locked, BED at 90 %: dose/frac sets the treated total")
        << 0 << 1 << 6000.0 << 30 << 180.0 << 50.0 << 0.0 << 100.0 << 90.0 << "CourseRxF"
        << "200" << 5400.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseTD"
        << "5400.0";
    QTest::newRow("EBRT total locked: fractions set dose/frac")
        << 0 << 0 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseNumF"
        << "25" << 6000.0 << 25 << 240.0 << 50.0 << 0.0 << "CourseRxF"
        << "240.0";
    // With the total locked the dose per fraction is total / fractions. A count of 0 must give 0
    // here instead of a division by zero, and the locked total stays at 6000.
    QTest::newRow("EBRT total locked: 0 fractions give dose/frac 0")
        << 0 << 0 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseNumF"
        << "0" << 6000.0 << 0 << 0.0 << 50.0 << 0.0 << "CourseRxF"
        << "0.0";
    QTest::newRow("EBRT total locked: dose/frac sets fractions")
        << 0 << 0 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseRxF"
        << "250" << 6000.0 << 24 << 250.0 << 50.0 << 0.0 << "CourseNumF"
        << "24";
    QTest::newRow("EBRT dose/frac locked: fractions set total")
        << 0 << 2 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseNumF"
        << "25" << 5000.0 << 25 << 200.0 << 50.0 << 0.0 << "CourseTD"
        << "5000.0";
    // Fractions come from dividing by the dose per fraction, which is 0 in this course. The count
    // becomes 0 and the typed total is kept, so the course holds 3000 cGy in no fractions.
    QTest::newRow("EBRT dose/frac locked at 0: total dose gives 0 fractions")
        << 0 << 2 << 6000.0 << 30 << 0.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseTD"
        << "3000" << 3000.0 << 0 << 0.0 << 50.0 << 0.0 << "CourseNumF"
        << "0";
    // Here the dose per fraction is a proper 200 cGy and the divisor vanishes through the
    // percentage instead. The outcome is the same: 0 fractions, total as typed.
    QTest::newRow("EBRT dose/frac locked, BED at 0 %: total dose gives 0 fractions")
        << 0 << 2 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 0.0 << "CourseTD"
        << "3000" << 3000.0 << 0 << 200.0 << 50.0 << 0.0 << "CourseNumF"
        << "0";
    // The next three rows take SBRT, SRS and HDR through the same lock codes as EBRT: 5 x 1200 =
    // 6000, 2400 / 3 = 800 and 4 x 600 = 2400.
    QTest::newRow("SBRT fractions locked: dose/frac sets total")
        << 5 << 1 << 5000.0 << 5 << 1000.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseRxF"
        << "1200" << 6000.0 << 5 << 1200.0 << 50.0 << 0.0 << "CourseTD"
        << "6000.0";
    QTest::newRow("SRS total locked: fractions set dose/frac")
        << 1 << 0 << 2400.0 << 1 << 2400.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseNumF"
        << "3" << 2400.0 << 3 << 800.0 << 50.0 << 0.0 << "CourseRxF"
        << "800.0";
    QTest::newRow("HDR dose/frac locked: fractions set total")
        << 2 << 2 << 3000.0 << 5 << 600.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseNumF"
        << "4" << 2400.0 << 4 << 600.0 << 50.0 << 0.0 << "CourseTD"
        << "2400.0";
    // LDR: lock 2 dose per fraction, 3 dose rate, 4 time; the total follows every edit.
    QTest::newRow("LDR dose rate locked: dose/frac sets time")
        << 3 << 3 << 0.0 << 2 << 500.0 << 50.0 << 10.0 << 100.0 << 100.0 << "CourseRxF"
        << "1000" << 2000.0 << 2 << 1000.0 << 50.0 << 20.0 << "CourseTime"
        << "20.00";
    // Time fixed at 10 h: 600 cGy / 10 h = 60 cGy/h, and the total follows as 2 x 600 = 1200.
    QTest::newRow("LDR time locked: dose/frac sets dose rate")
        << 3 << 4 << 0.0 << 2 << 500.0 << 50.0 << 10.0 << 100.0 << 100.0 << "CourseRxF"
        << "600" << 1200.0 << 2 << 600.0 << 60.0 << 10.0 << "CourseDoseRate"
        << "60.00";
    // A fraction of 0 h leaves no rate to compute. The dose rate becomes 0, and the total still
    // follows the typed dose: 2 x 600 = 1200.
    QTest::newRow("LDR time locked at 0: dose/frac gives dose rate 0")
        << 3 << 4 << 0.0 << 2 << 500.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseRxF"
        << "600" << 1200.0 << 2 << 600.0 << 0.0 << 0.0 << "CourseDoseRate"
        << "0.00";
    // 1000 cGy at 40 cGy/h take 25 h. The next row runs it the other way: 1000 cGy in 20 h need 50
    // cGy/h.
    QTest::newRow("LDR dose/frac locked: dose rate sets time")
        << 3 << 2 << 0.0 << 2 << 1000.0 << 50.0 << 20.0 << 100.0 << 100.0 << "CourseDoseRate"
        << "40" << 2000.0 << 2 << 1000.0 << 40.0 << 25.0 << "CourseTime"
        << "25.00";
    QTest::newRow("LDR dose/frac locked: time sets dose rate")
        << 3 << 2 << 0.0 << 2 << 1000.0 << 40.0 << 25.0 << 100.0 << 100.0 << "CourseTime"
        << "20" << 2000.0 << 2 << 1000.0 << 50.0 << 20.0 << "CourseDoseRate"
        << "50.00";
    // The one quantity left open is the dose: 50 cGy/h x 12 h = 600 cGy, so 1200 cGy for two
    // fractions.
    QTest::newRow("LDR dose rate locked: time sets dose/frac")
        << 3 << 3 << 0.0 << 2 << 1000.0 << 50.0 << 20.0 << 100.0 << 100.0 << "CourseTime"
        << "12" << 1200.0 << 2 << 600.0 << 50.0 << 12.0 << "CourseRxF"
        << "600.0";
    // 60 cGy/h x 10 h = 600 cGy treated, of which 80 % is prescribed: 480. The total counts the
    // treated dose, 2 x 600 = 1200, not 2 x 480 = 960.
    QTest::newRow("LDR time locked: dose rate sets dose/frac, Rx to 80 %")
        << 3 << 4 << 0.0 << 2 << 1000.0 << 50.0 << 10.0 << 80.0 << 100.0 << "CourseDoseRate"
        << "60" << 1200.0 << 2 << 480.0 << 60.0 << 10.0 << "CourseRxF"
        << "480.0";
    // The number of fractions takes no part in the relation between dose, rate and time, so those
    // three stay and the total alone moves: 4 x 1000.
    QTest::newRow("LDR fractions under any lock: the total follows")
        << 3 << 3 << 0.0 << 2 << 1000.0 << 50.0 << 20.0 << 100.0 << 100.0 << "CourseNumF"
        << "4" << 4000.0 << 4 << 1000.0 << 50.0 << 20.0 << "CourseTD"
        << "4000.0";
    // A permanent implant: only the dose rate, and the total from the half-life (I-125).
    QTest::newRow("Perm dose rate sets total from the half-life")
        << 4 << 0 << 0.0 << 30 << 200.0 << 5.0 << 0.0 << 100.0 << 100.0 << "CourseDoseRate"
        << "7" << 1425.6 * 7 * 1.44 << 30 << 200.0 << 7.0 << 0.0 << "CourseTD"
        << "14370.0";
    // The percentages and RBE.
    QTest::newRow("BED at 105 %: the total follows")
        << 0 << 0 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseDoseTxPct"
        << "105" << 6300.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseTD"
        << "6300.0";
    // Changing the prescription percentage stores the percentage and leaves the doses alone. It
    // takes effect when a later edit derives one dose from another, as in the 80 % rows above.
    QTest::newRow("Rx to 1 %, the lowest taken: nothing else moves")
        << 0 << 0 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseDoseRxPct"
        << "1" << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseTD"
        << "6000.0";
    QTest::newRow("Rx to 250 %: accepted, nothing else moves")
        << 0 << 1 << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << 100.0 << 100.0 << "CourseDoseRxPct"
        << "250" << 6000.0 << 30 << 200.0 << 50.0 << 0.0 << "CourseRxF"
        << "200.0";
    QTest::newRow("RBE is stored alone")
        << 3 << 2 << 2000.0 << 2 << 1000.0 << 50.0 << 20.0 << 100.0 << 100.0 << "CourseRBE"
        << "1.4" << 2000.0 << 2 << 1000.0 << 50.0 << 20.0 << "CourseTD"
        << "2000.0";
}

// Fills the course from the row, types into one field and then checks three things: the stored
// values, the text of the derived field and the side effects. The unedited values are compared as
// well, so a handler that moves a locked quantity is caught.
void TestCourseFields::lockRule()
{
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(double, total);
    QFETCH(int, fractions);
    QFETCH(double, rxFrac);
    QFETCH(double, rate);
    QFETCH(double, time);
    QFETCH(double, rxPct);
    QFETCH(double, txPct);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(double, expTotal);
    QFETCH(int, expFractions);
    QFETCH(double, expRxFrac);
    QFETCH(double, expRate);
    QFETCH(double, expTime);
    QFETCH(QString, shownField);
    QFETCH(QString, shownText);

    setCourse(type, lock);
    RegimenClass &c = course();
    c.totalDose = total;
    c.numFractions = fractions;
    c.RxFrac = rxFrac;
    c.doseRate = rate;
    c.time = time;
    c.doseRxPct = rxPct;
    c.doseTxPct = txPct;
    showCourse();
    // Zeroed after the fields were filled, so a count above 0 further down comes from the typing.
    m_recalcs.runs = 0;

    QLineEdit *edit = field(typed);
    QVERIFY2(edit->isEnabled() && edit->isVisibleTo(w()), "the typed field is not editable");
    typeInto(edit, keys);

    // The typed text is expected back as typed. Rewriting "5000" as "5000.0" during the edit would
    // disturb the user's next key.
    QCOMPARE(edit->text(), keys);
    QCOMPARE(m_beeps, 0);
    QVERIFY2(m_recalcs.runs > 0, "the edit did not recalculate the plan");
    QCOMPARE_NEAR(c.totalDose, expTotal, 1e-9);
    QCOMPARE(c.numFractions, expFractions);
    QCOMPARE_NEAR(c.RxFrac, expRxFrac, 1e-9);
    QCOMPARE_NEAR(c.doseRate, expRate, 1e-9);
    QCOMPARE_NEAR(c.time, expTime, 1e-9);
    QCOMPARE(field(shownField)->text(), shownText);
    // Rows with 0 fractions, 0 h or a dose rate of 0 could turn a division into infinity or NaN.
    // Such a value would spread from the course into the plan sums, so both levels are checked.
    for (double v : {c.AcuteBED, c.LateBED, Module1::gAcuteBED, Module1::gLateBED})
        QVERIFY2(std::isfinite(v), "a BED is not finite");
    // A flag still set would make the next refill of that field count as an edit and write the
    // rounded text back into the course. This covers the typed field and the fields filled from
    // it.
    QVERIFY(!w()->courseTDDirty && !w()->courseNFDirty && !w()->CourseRxFDirty
            && !w()->courseDRDirty && !w()->courseTimeDirty && !w()->courseRBEDirty
            && !w()->courseDoseRxPctDirty && !w()->courseDoseTxPctDirty);
}

// ---- validation ----------------------------------------------------------------------------

void TestCourseFields::validation_data()
{
    // The key strings are a small script for typeInto(): "\b" empties the field, the prefix
    // "paste:" puts the rest in as one change, and anything else is typed key by key over the old
    // text. The expected text shows what is left in view.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<bool>("recalculated");

    QTest::newRow("total dose emptied: beep, stored value shown") << "CourseTD"
                                                                  << "\b"
                                                                  << "6000.0" << 1 << false;
    // 30 is the count of a new course. An emptied dose or count field is refilled at once, whereas
    // the two percentage fields further down stay empty until the edit ends.
    QTest::newRow("fractions emptied: beep, stored value shown") << "CourseNumF"
                                                                 << "\b"
                                                                 << "30" << 1 << false;
    QTest::newRow("lone point in dose/frac") << "CourseRxF"
                                             << "."
                                             << "200.0" << 1 << false;
    // The comma is not taken as a decimal point, so "1,5" is refused as a whole and does not
    // become 1 or 1.5.
    QTest::newRow("pasted text that is not a number") << "CourseRBE"
                                                      << "paste:1,5"
                                                      << "1.00" << 1 << false;
    QTest::newRow("pasted negative number") << "CourseTD"
                                            << "paste:-20"
                                            << "6000.0" << 1 << false;
    QTest::newRow("Rx % emptied: beep, the text stays empty") << "CourseDoseRxPct"
                                                              << "\b"
                                                              << "" << 1 << false;
    QTest::newRow("BED % emptied: beep, the text stays empty") << "CourseDoseTxPct"
                                                               << "\b"
                                                               << "" << 1 << false;
    // Two ways of refusing meet in this table. A key that cannot belong to a number is dropped
    // before the text changes, so there is no beep; a text that changes into something unusable
    // beeps once.
    QTest::newRow("letter swallowed without a sound") << "CourseTD"
                                                      << "a"
                                                      << "6000.0" << 0 << false;
    QTest::newRow("minus swallowed in fractions") << "CourseNumF"
                                                  << "-"
                                                  << "30" << 0 << false;
    // The point is dropped and the digits around it are kept, so "2.5" ends as 25 fractions. The
    // edit is a valid one and recalculates, unlike the rows where nothing but a swallowed key
    // arrives.
    QTest::newRow("point swallowed in fractions") << "CourseNumF"
                                                  << "2.5"
                                                  << "25" << 0 << true;
    QTest::newRow("space swallowed in the BED %") << "CourseDoseTxPct"
                                                  << "1 0"
                                                  << "10" << 0 << true;
    QTest::newRow("decimal dose/frac accepted") << "CourseRxF"
                                                << "187.5"
                                                << "187.5" << 0 << true;
}

// Types a row's keys and checks text, beeps and recalculation together. For a refused entry the
// course must equal the copy taken before the typing; an accepted one is checked through its text
// and the recalculation here and through its values in lockRule().
void TestCourseFields::validation()
{
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    QFETCH(bool, recalculated);

    setCourse(0, 1); // fractions locked: dose/frac and total editable
    // The count is the locked field under lock 1 and would be disabled, so the rows that type into
    // it lock the total dose instead.
    if (typed == QLatin1String("CourseNumF"))
        setCourse(0, 0);
    showCourse();
    // A copy by value. course() returns a reference, and comparing the live course with itself
    // would pass whatever happened.
    const RegimenClass before = course();
    QLineEdit *edit = field(typed);
    typeInto(edit, keys);

    QCOMPARE(edit->text(), shown);
    QCOMPARE(m_beeps, beeps);
    // The counter was zeroed in init() and not again after showCourse(), so for the refused rows
    // this also demands that filling the fields recalculates nothing.
    QCOMPARE(m_recalcs.runs > 0, recalculated);
    if (!recalculated) {
        const RegimenClass &c = course();
        QCOMPARE(c.totalDose, before.totalDose);
        QCOMPARE(c.numFractions, before.numFractions);
        QCOMPARE(c.RxFrac, before.RxFrac);
        QCOMPARE(c.RBE, before.RBE);
        QCOMPARE(c.doseRxPct, before.doseRxPct);
        QCOMPARE(c.doseTxPct, before.doseTxPct);
    }
}

void TestCourseFields::restoredValueIsNotApplied()
{
    // A stored total that its one-decimal text rounds: showing it again must not store the
    // rounded value, nor move the dose per fraction by it.
    setCourse(0, 1);
    // 5999.96 is shown as "6000.0", and 5999.96 / 30 is 199.9987. If the refill were taken as an
    // edit, the course would end at 6000 and 200, which the comparisons below would notice.
    course().totalDose = 5999.96;
    course().RxFrac = 199.9987;
    showCourse();
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("6000.0"));
    // Emptying the field beeps and brings the stored value back into view. That setting of the
    // text happens while the user's edit is open, which is what makes it easy to mistake for
    // typing.
    typeInto(w()->CourseTD(), QStringLiteral("\b"));
    QCOMPARE(m_beeps, 1);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("6000.0"));
    QCOMPARE(course().totalDose, 5999.96);
    QCOMPARE(course().RxFrac, 199.9987);
    QCOMPARE(m_recalcs.runs, 0);
    QVERIFY(!w()->courseTDDirty);
    // The next keystroke is an edit again.
    QTest::keyClick(w()->CourseTD(), Qt::Key_Backspace);
    // Removing the last character of "6000.0" leaves "6000.", which reads as 6000. Now the value
    // is the user's own, so it is stored and the dose per fraction follows as 6000 / 30 = 200.
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("6000."));
    QCOMPARE(course().totalDose, 6000.0);
    QCOMPARE(course().RxFrac, 200.0);
}

// A percentage the course cannot use stays in view while it is typed, and gives way to the
// course's percentage when the edit ends. Below 1 % no isodose line can carry the prescription.
void TestCourseFields::refusedPercentageShowsTheStoredValueOnceTheEditEnds_data()
{
    // The rows cover both percentage fields with the same kinds of entry: no number, negative,
    // empty, zero and below one. All expect a single beep, and the pasted rows reach the field as
    // one change, so there is one refusal to hear.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("beeps");

    QTest::newRow("Rx %: letters pasted") << "CourseDoseRxPct"
                                          << "paste:abc" << 1;
    QTest::newRow("Rx %: negative pasted") << "CourseDoseRxPct"
                                           << "paste:-5" << 1;
    QTest::newRow("Rx %: emptied") << "CourseDoseRxPct"
                                   << "\b" << 1;
    QTest::newRow("Rx %: 0 typed") << "CourseDoseRxPct"
                                   << "0" << 1;
    QTest::newRow("Rx %: 0.0000001 pasted") << "CourseDoseRxPct"
                                            << "paste:0.0000001" << 1;
    // 0.99 lies just below the bound of 1; onePercentIsTaken() holds the other side of it.
    QTest::newRow("Rx %: 0.99 pasted") << "CourseDoseRxPct"
                                       << "paste:0.99" << 1;
    QTest::newRow("Rx %: 0.5 pasted") << "CourseDoseRxPct"
                                      << "paste:0.5" << 1;
    QTest::newRow("BED %: 0 typed") << "CourseDoseTxPct"
                                    << "0" << 1;
    QTest::newRow("BED %: 0.5 pasted") << "CourseDoseTxPct"
                                       << "paste:0.5" << 1;
    QTest::newRow("BED %: 0.99 pasted") << "CourseDoseTxPct"
                                        << "paste:0.99" << 1;
    QTest::newRow("BED %: letters pasted") << "CourseDoseTxPct"
                                           << "paste:abc" << 1;
    QTest::newRow("BED %: negative pasted") << "CourseDoseTxPct"
                                            << "paste:-5" << 1;
    QTest::newRow("BED %: emptied") << "CourseDoseTxPct"
                                    << "\b" << 1;
}

// Checks the two moments of a refused percentage: during the edit the text stays as entered, after
// Tab the field shows the stored 100.0 again. Between them the course must not change, and neither
// moment may recalculate the plan.
void TestCourseFields::refusedPercentageShowsTheStoredValueOnceTheEditEnds()
{
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(int, beeps);

    setCourse(0, 0);
    showCourse();
    // Computes the course's results before the copy is taken, so the BED compared at the end is
    // the one belonging to these values.
    w()->HandleTRChanged();
    m_recalcs.runs = 0;
    const RegimenClass before = course();
    QLineEdit *edit = field(typed);
    QCOMPARE(edit->text(), QStringLiteral("100.0"));
    typeInto(edit, keys);

    // Works out the text expected in view from the key script: the part after the six characters
    // of "paste:", nothing for "\b", otherwise the keys themselves.
    const QString inView = keys.startsWith(QLatin1String("paste:")) ? keys.mid(6)
        : keys == QLatin1String("\b")                               ? QString()
                                                                    : keys;
    QCOMPARE(edit->text(), inView);
    QCOMPARE(m_beeps, beeps);
    // Tab ends the edit.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("100.0"));
    // Leaving the field puts the stored value back silently. The beep count is still that of the
    // entry, with no second one for the same refusal.
    QCOMPARE(m_beeps, beeps);
    QCOMPARE(m_recalcs.runs, 0);
    const RegimenClass &c = course();
    QCOMPARE(c.doseRxPct, before.doseRxPct);
    QCOMPARE(c.doseTxPct, before.doseTxPct);
    QCOMPARE(c.totalDose, before.totalDose);
    QCOMPARE(c.AcuteBED, before.AcuteBED);
    QVERIFY(!w()->courseDoseRxPctDirty && !w()->courseDoseTxPctDirty);
}

// 1 % is the lowest percentage taken, in either percentage field.
void TestCourseFields::onePercentIsTaken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("Rx to % isodose") << "CourseDoseRxPct";
    QTest::newRow("Calculate dose to") << "CourseDoseTxPct";
}

// The counterpart of the refused entries: 1 is stored without a beep in whichever field the row
// names, and the plan is recalculated.
void TestCourseFields::onePercentIsTaken()
{
    QFETCH(QString, typed);
    setCourse(0, 0);
    showCourse();
    typeInto(field(typed), QStringLiteral("1"));
    QCOMPARE(m_beeps, 0);
    const RegimenClass &c = course();
    QCOMPARE(typed == QLatin1String("CourseDoseRxPct") ? c.doseRxPct : c.doseTxPct, 1.0);
    QTest::keyClick(field(typed), Qt::Key_Tab);
    // An accepted entry is not reformatted when the edit ends: the field keeps "1" and does not
    // turn to "1.0".
    QCOMPARE(field(typed)->text(), QStringLiteral("1"));
    QVERIFY(m_recalcs.runs > 0);
}

// A value that would need more treatment days than ten years hold is not taken. Each key is
// taken as typed, so the text stays while it is typed (a count on the way to another may not
// fit) and the end of the edit refuses it with a message: the course goes back to what it held
// when the typing began, with its BED, its row of the course list and its fields. A long
// course within the bound is taken, and so is a dose per fraction typed through a digit that
// alone would not fit.
void TestCourseFields::courseLongerThanTenYearsIsRefused_data()
{
    // A new course of 6000 cGy in 30 fractions of 200 cGy is the start for the EBRT rows. At five
    // treatment days a week, ten years hold roughly 2600 fractions, so the counts in the rows lie
    // well to either side of that.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lock");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("closedEveryDay");
    QTest::addColumn<bool>("refused");

    // clang-format off
    QTest::newRow("fractions 4000 typed under the total dose lock, 400 on the way")         << 0 << 0 << "CourseNumF" << "4000"            << false << true;
    // 3, 30 and 300 fit and are stored as they are typed. The last zero makes 3000, about 600
    // weeks, and the course has to return to its 30 fractions, not to the 300 accepted one key
    // earlier.
    QTest::newRow("fractions 3000 typed under the dose per fraction lock, 300 on the way")  << 0 << 2 << "CourseNumF" << "3000"            << false << true;
    QTest::newRow("99 999 999 fractions pasted")                                             << 0 << 0 << "CourseNumF" << "paste:99999999"  << false << true;
    // Under the total dose lock a small dose means many fractions: 6000 / 1.5 = 4000. The first
    // key already gives 6000 / 1 = 6000.
    QTest::newRow("Rx 1.5 cGy typed under the total dose lock")                              << 0 << 0 << "CourseRxF"  << "1.5"             << false << true;
    QTest::newRow("Rx 0.0000001 cGy pasted under the total dose lock")                       << 0 << 0 << "CourseRxF"  << "paste:0.0000001" << false << true;
    // 600000 / 200 = 3000 fractions. The number typed is a dose, so the bound has to be tested on
    // the count derived from it.
    QTest::newRow("total dose of 3000 fractions typed under the dose per fraction lock")     << 0 << 2 << "CourseTD"   << "600000"          << false << true;
    // The test sets LDR fractions to 24 h with no gap, so 5000 of them are 5000 days. The row of
    // 500 fractions at the end of the table stays within the bound for the same reason.
    QTest::newRow("LDR, 5000 fractions of 24 h typed")                                       << 3 << 2 << "CourseNumF" << "5000"            << false << true;
    // Here the length comes from the fraction and not from the count: 9999 h are more than 416
    // days, and the course has 30 such fractions.
    QTest::newRow("LDR, 9999 h a fraction typed under the dose per fraction lock")           << 3 << 2 << "CourseTime" << "9999"            << false << true;
    // The time is derived: 1200 cGy / 0.1 cGy/h = 12000 h, or 500 days for one fraction.
    QTest::newRow("LDR, 0.1 cGy/h typed under the dose per fraction lock")                   << 3 << 2 << "CourseDoseRate" << "paste:0.1"   << false << true;
    QTest::newRow("every day closed, 31 fractions typed")                                    << 0 << 0 << "CourseNumF" << "31"              << true  << true;
    // With the fractions locked, a new dose changes the total and not the number of treatment
    // days. It is accepted although the holidays leave the course without an end inside ten years.
    QTest::newRow("every day closed, Rx typed under the fractions lock: taken")              << 0 << 1 << "CourseRxF"  << "180"             << true  << false;
    // 2000 fractions at five a week are 400 weeks, or 2800 days.
    QTest::newRow("2000 fractions, eight years: taken")                                      << 0 << 0 << "CourseNumF" << "paste:2000"      << false << false;
    // The first key stands for 6000 fractions and does not fit, the next gives 6000 / 18 = 333 and
    // fits. A message at the first key would make it impossible to type 180, which is why the
    // refusal waits for the end of the edit.
    QTest::newRow("Rx of 180 cGy typed through 1 cGy: taken")                                << 0 << 0 << "CourseRxF"  << "180"             << false << false;
    QTest::newRow("LDR, 500 fractions of 24 h: taken")                                       << 3 << 2 << "CourseNumF" << "500"             << false << false;
    // clang-format on
}

// Looks at the course twice: with the refused text still in view, and after Tab has ended the
// edit. Up to Tab there is neither beep nor message; Tab then brings exactly one message for a
// refused value and none for a value that was taken.
void TestCourseFields::courseLongerThanTenYearsIsRefused()
{
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(bool, closedEveryDay);
    QFETCH(bool, refused);

    // Restores the holidays however the function is left. QCOMPARE and QVERIFY return at the first
    // failure, and without the guard a plan with every day closed would remain for the tests that
    // follow.
    const auto reopenHolidays
        = qScopeGuard([saved = Module1::gHolidays] { Module1::gHolidays = saved; });
    if (closedEveryDay)
        closeEveryDay();
    setCourse(type, lock);
    if (type == kLDR) {
        // These four values agree with each other, 50 cGy/h x 24 h = 1200 cGy, so a lock rule
        // applied by the typed edit starts from a consistent course. The gap of 0 makes one
        // fraction equal one day.
        course().time = 24;
        course().Tgap = 0;
        course().doseRate = 50;
        course().RxFrac = 1200;
    }
    showCourse();
    // Computes days, BED and the list row for the start state. The copies below are taken from
    // this result, and a restored course can match them only if its computed values were restored
    // too.
    w()->HandleTRChanged();
    Msg::clearHistory();
    const RegimenClass before = course();
    const qint32 totalDaysBefore = Module1::gTotalDays;
    // The texts of the 14 columns in the first row of the list, which belongs to the course under
    // test. They are copied because the row is rewritten as the course changes.
    const QStringList listBefore = [] {
        QStringList cells;
        for (int col = 0; col < 14; ++col)
            cells << w()->CourseListBox()->topLevelItem(0)->text(col);
        return cells;
    }();
    QLineEdit *edit = field(typed);
    const QString text = keys.startsWith(QLatin1String("paste:")) ? keys.mid(6) : keys;
    typeInto(edit, keys);
    QCOMPARE(edit->text(), text);
    QCOMPARE(m_beeps, 0);
    QCOMPARE(Msg::history().size(), 0);
    const RegimenClass &c = course();
    if (refused) {
        // While the refused text is in view the course holds its values already.
        QCOMPARE(c.numFractions, before.numFractions);
        QCOMPARE(c.totalDose, before.totalDose);
        QCOMPARE(c.AcuteBED, before.AcuteBED);
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(5), listBefore[5]);
    }
    // Tab ends the edit.
    QTest::keyClick(edit, Qt::Key_Tab);
    // A value that was taken keeps its typed text after Tab, without a message. The taken rows
    // type into either the fractions or the dose per fraction, so two branches are enough to find
    // the stored value.
    if (!refused) {
        QCOMPARE(Msg::history().size(), 0);
        QCOMPARE(edit->text(), text);
        if (typed == QLatin1String("CourseNumF"))
            QCOMPARE(c.numFractions, text.toInt());
        else
            QCOMPARE(c.RxFrac, text.toDouble());
        // 3653 days are ten years with their leap days. With every day closed there is no such day
        // count to check, so that row passes on the condition before it.
        QVERIFY(closedEveryDay || (c.numDays > 0 && c.numDays <= 3653));
        return;
    }
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The course would need more than ten years of treatment days."));
    // Sixty characters are exactly the opening sentence. Whatever the message adds after it is
    // left free.
    QCOMPARE(Msg::history().first().informative.left(60),
             QStringLiteral("The value was not taken: the course keeps its former values."));
    // Everything an edit can reach is compared: the value typed, the one derived from it, the
    // computed days and BED, the plan's total days, and further down the list row and the field
    // texts. A partial return to the old state fails at one of them.
    QCOMPARE(c.numFractions, before.numFractions);
    QCOMPARE(c.totalDose, before.totalDose);
    QCOMPARE(c.RxFrac, before.RxFrac);
    QCOMPARE(c.time, before.time);
    QCOMPARE(c.doseRate, before.doseRate);
    QCOMPARE(c.numDays, before.numDays);
    QCOMPARE(c.AcuteBED, before.AcuteBED);
    QCOMPARE(c.LateBED, before.LateBED);
    QCOMPARE(Module1::gTotalDays, totalDaysBefore);
    for (int col = 0; col < 14; ++col)
        QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(col), listBefore[col]);
    // The expected texts are built with the display format of each field, since the fields are
    // refilled from the course and show its values rounded that way.
    QCOMPARE(w()->CourseNumF()->text(), Format(c.numFractions, QStringLiteral("###")));
    QCOMPARE(w()->CourseRxF()->text(), Format(c.RxFrac, QStringLiteral("####.0")));
    QCOMPARE(w()->CourseTD()->text(), Format(c.totalDose, QStringLiteral("#####.0")));
    QCOMPARE(w()->CourseTime()->text(), Format(c.time, QStringLiteral("###.00")));
    QCOMPARE(w()->CourseDoseRate()->text(), Format(c.doseRate, QStringLiteral("###.00")));
    // Where the holidays leave no course within ten years, the list says so.
    QCOMPARE(listBefore[8] == QLatin1String("over 10 years"), closedEveryDay);
    QCOMPARE(listBefore[9] == QLatin1String("> 3653"), closedEveryDay);
}

// A course that would need more than ten years of treatment days is not pasted: the message
// says so and the active course keeps its values. A course pasted from the calculator comes
// with its fractions locked.
void TestCourseFields::pastedCourseLongerThanTenYearsIsRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<bool>("refused");
    // At five fractions a week 2700 fractions take 540 weeks, or 3780 days, just past the bound of
    // 3653.
    QTest::newRow("calculator's EBRT course of 2700 fractions") << 0 << 2700 << true;
    // Two weeks apart, 1000 fractions span close to 14000 days. The count alone would fit as an
    // EBRT course, so the check has to look at the schedule of the copied modality.
    QTest::newRow("LDR course of 1000 fractions of 24 h, 14 days apart") << 3 << 1000 << true;
    QTest::newRow("EBRT course of 40 fractions: pasted") << 0 << 40 << false;
}

// Builds a course, puts it on the course clipboard as a copy command would leave it, and pastes it
// through the menu item. A refusal must leave modality, values and computed results of the active
// course alone and show one message.
void TestCourseFields::pastedCourseLongerThanTenYearsIsRefused()
{
    QFETCH(int, type);
    QFETCH(int, fractions);
    QFETCH(bool, refused);
    RegimenClass copied;
    copied.Init(2);
    copied.type = type;
    copied.numFractions = fractions;
    copied.time = 24;
    copied.RxFrac = 180;
    copied.totalDose = fractions * 180.0;
    copied.EBRTLockedField = kLockNumFractions;
    Module1::gRegimenClipboard = copied;
    // The clipboard course counts only together with this flag, so both are set before the paste.
    Module1::gRegimenClipboardValid = true;
    w()->HandleTRChanged();
    const RegimenClass before = course();
    Msg::clearHistory();
    // The menu item counts as handled in the refused case as well. The refusal shows in the
    // message and in the unchanged course, not in this return value.
    QVERIFY(w()->handleMenuItem(QStringLiteral("EditPasteCourse"), -1));
    const RegimenClass &c = course();
    if (!refused) {
        QCOMPARE(Msg::history().size(), 0);
        QCOMPARE(c.numFractions, fractions);
        QCOMPARE(w()->CourseNumF()->text(), QString::number(fractions));
        return;
    }
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The course would need more than ten years of treatment days."));
    QCOMPARE(c.type, before.type);
    QCOMPARE(c.numFractions, before.numFractions);
    QCOMPARE(c.totalDose, before.totalDose);
    QCOMPARE(c.numDays, before.numDays);
    QCOMPARE(c.AcuteBED, before.AcuteBED);
    QCOMPARE(w()->CourseNumF()->text(), QStringLiteral("30"));
}

void TestCourseFields::arrowStepPastTenYearsIsRefusedAtOnce()
{
    // Total dose locked at 6000 cGy: 3 cGy a fraction is 2000 fractions, 2 cGy would be 3000.
    setCourse(0, 0);
    course().RxFrac = 3;
    course().numFractions = 2000;
    showCourse();
    w()->HandleTRChanged();
    const RegimenClass before = course();
    Msg::clearHistory();
    // One step down is 2 cGy, and 6000 / 2 = 3000 fractions do not fit. A step is a finished edit,
    // unlike a key that may be followed by another, so the message is expected here without
    // leaving the field.
    clickArrow(w()->CourseRxFArrows(), false);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The course would need more than ten years of treatment days."));
    QCOMPARE(course().RxFrac, before.RxFrac);
    QCOMPARE(course().numFractions, before.numFractions);
    QCOMPARE(course().numDays, before.numDays);
    // Both the field of the arrows and the field of the derived count are back at the former
    // values, and their flags are clear, so the refill did not pass as a new edit.
    QCOMPARE(w()->CourseRxF()->text(), QStringLiteral("3.0"));
    QCOMPARE(w()->CourseNumF()->text(), QStringLiteral("2000"));
    QVERIFY(!w()->CourseRxFDirty && !w()->courseNFDirty);
}

// 999 fractions fit four years Monday to Friday, but as LDR fractions of 24 h two weeks apart
// they would take 38 years: the modality stays.
void TestCourseFields::modalityPastTenYearsIsRefused()
{
    RegimenClass &c = course();
    // At five a week 999 fractions are about 200 weeks. With 14 days from one to the next they
    // would span 999 x 14 = 13986 days against the 3653 allowed.
    c.numFractions = 999;
    c.time = 24;
    c.Tgap = 14;
    w()->UpdateCourseBtns();
    w()->UpdateAllTreatment();
    // Computes the course as EBRT before the copy is taken, so the days and the BED compared later
    // are those of the modality that has to stay.
    w()->HandleTRChanged();
    const RegimenClass before = c;
    Msg::clearHistory();
    QComboBox *menu = w()->CourseTypeMenu();
    QTest::mouseClick(menu, Qt::LeftButton);
    QAbstractItemView *view = menu->view();
    // The popup opens and closes through the event loop, so its state is polled. A Return sent
    // before it is visible would miss the list.
    QTRY_VERIFY(view->isVisible());
    // Menu rows and type codes are numbered differently: LDR is type 3 but stands in row 4. The
    // map translates the type into the row.
    view->setCurrentIndex(view->model()->index(Module1::gCourseTypeToMenu.value(kLDR), 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The course would need more than ten years of treatment days."));
    QCOMPARE(c.type, before.type);
    QCOMPARE(c.numDays, before.numDays);
    QCOMPARE(c.AcuteBED, before.AcuteBED);
    // The menu had already moved to LDR when the change was refused, so it has to be set back to
    // the course's modality as well.
    QCOMPARE(menu->currentIndex(), Module1::gCourseTypeToMenu.value(kEBRT));
}

// "4000" typed passes through 400 fractions, which fit; another course chosen while the
// refused text is in view leaves the first one as it was before the typing.
void TestCourseFields::refusedEntryLeftForAnotherCourseKeepsTheFormerValues()
{
    setCourse(0, 0);
    showCourse();
    w()->HandleTRChanged();
    const RegimenClass before = course();
    typeInto(w()->CourseNumF(), QStringLiteral("4000"));
    // A click on the button of the second course ends the edit and switches the course in one go.
    // The refused entry must be settled for the course it was typed in before the fields are
    // filled from the other one.
    QTest::mouseClick(w()->BevelButton1(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 1);
    // Addressed by its index, since course() now returns the second course.
    const RegimenClass &first = Module1::gCourse[0];
    QCOMPARE(first.numFractions, before.numFractions);
    QCOMPARE(first.RxFrac, before.RxFrac);
    QCOMPARE(first.AcuteBED, before.AcuteBED);
    QCOMPARE(w()->CourseNumF()->text(), QString::number(Module1::gCourse[1].numFractions));
}

void TestCourseFields::hiddenDoseRateStoresNothing()
{
    // An EBRT course: the dose-rate field is hidden, a flagged change of it is dropped.
    QVERIFY(!w()->CourseDoseRate()->isVisibleTo(w()));
    // The flag is set by hand because a hidden field cannot be clicked. It makes the following
    // setText() look like a user's change, and the handler has to drop it for the modality and
    // clear the flag too.
    w()->courseDRDirty = true;
    w()->CourseDoseRate()->setText(QStringLiteral("75"));
    QCOMPARE(course().doseRate, 50.0);
    QCOMPARE(m_recalcs.runs, 0);
    QVERIFY(!w()->courseDRDirty);
}

// ---- arrows --------------------------------------------------------------------------------

void TestCourseFields::arrows_data()
{
    // The limits bind a step that would cross them: 99990 + 20 stops at 99999.9, and 1.5 % - 1
    // stops at 1. A start value already outside moves by a plain step towards the range: 1500
    // fractions go to 1499, not to 999. The lock in a row leaves the stepped field open.
    QTest::addColumn<QString>("arrows");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lock");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("control");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("total up stops at 99999.9")
        << "CourseTDArrows" << 0 << 1 << 99990.0 << true << false << 99999.9 << "99999.9";
    QTest::newRow("total Ctrl-up stops at 99999.9")
        << "CourseTDArrows" << 0 << 1 << 99950.0 << true << true << 99999.9 << "99999.9";
    QTest::newRow("total down stops at 0")
        << "CourseTDArrows" << 0 << 1 << 10.0 << false << false << 0.0 << "0.0";
    QTest::newRow("total Ctrl-down by 100")
        << "CourseTDArrows" << 0 << 2 << 150.0 << false << true << 50.0 << "50.0";
    QTest::newRow("total up by 20")
        << "CourseTDArrows" << 0 << 1 << 6000.0 << true << false << 6020.0 << "6020.0";
    QTest::newRow("fractions Ctrl-down stops at 0")
        << "CourseNumFArrows" << 0 << 2 << 3.0 << false << true << 0.0 << "0";
    QTest::newRow("fractions Ctrl-up stops at 999")
        << "CourseNumFArrows" << 0 << 0 << 997.0 << true << true << 999.0 << "999";
    QTest::newRow("fractions up by 1")
        << "CourseNumFArrows" << 3 << 2 << 2.0 << true << false << 3.0 << "3";
    QTest::newRow("fractions above 999 come down one step")
        << "CourseNumFArrows" << 0 << 2 << 1500.0 << false << false << 1499.0 << "1499";
    QTest::newRow("dose/frac up by 1")
        << "CourseRxFArrows" << 0 << 1 << 200.0 << true << false << 201.0 << "201.0";
    QTest::newRow("dose/frac Ctrl-up stops at 9999.9")
        << "CourseRxFArrows" << 0 << 0 << 9998.0 << true << true << 9999.9 << "9999.9";
    QTest::newRow("dose/frac Ctrl-down stops at 0")
        << "CourseRxFArrows" << 3 << 3 << 3.0 << false << true << 0.0 << "0.0";
    QTest::newRow("LDR dose rate up by 1")
        << "CourseDRArrows" << 3 << 2 << 7.0 << true << false << 8.0 << "8.00";
    // The step depends on the modality: a permanent implant moves its dose rate by 0.1, or by 0.5
    // with Ctrl, where LDR moves by 1.
    QTest::newRow("permanent implant dose rate up by 0.1")
        << "CourseDRArrows" << 4 << 0 << 7.0 << true << false << 7.1 << "7.10";
    QTest::newRow("permanent implant dose rate Ctrl-down by 0.5")
        << "CourseDRArrows" << 4 << 0 << 7.0 << false << true << 6.5 << "6.50";
    QTest::newRow("LDR dose rate Ctrl-up stops at 9999")
        << "CourseDRArrows" << 3 << 4 << 9997.0 << true << true << 9999.0 << "9999.00";
    QTest::newRow("time up by 1") << "CourseTimeArrows" << 3 << 3 << 1.0 << true << false << 2.0
                                  << "2.00";
    QTest::newRow("time Ctrl-up stops at 999")
        << "CourseTimeArrows" << 3 << 2 << 998.0 << true << true << 999.0 << "999.00";
    QTest::newRow("RBE up by 0.1")
        << "CourseRBEArrows" << 0 << 0 << 1.0 << true << false << 1.1 << "1.10";
    QTest::newRow("RBE Ctrl-up stops at 999")
        << "CourseRBEArrows" << 0 << 0 << 998.8 << true << true << 999.0 << "999.00";
    QTest::newRow("RBE above 999 comes down one step")
        << "CourseRBEArrows" << 0 << 0 << 1500.0 << false << false << 1499.9 << "1499.90";
    QTest::newRow("Rx % down stops at 1")
        << "CourseDoseRxPctArrows" << 0 << 0 << 1.5 << false << false << 1.0 << "1.0";
    QTest::newRow("Rx % Ctrl-up stops at 200")
        << "CourseDoseRxPctArrows" << 0 << 0 << 199.0 << true << true << 200.0 << "200.0";
    QTest::newRow("Rx % below 1 goes up one step")
        << "CourseDoseRxPctArrows" << 0 << 0 << 0.5 << true << false << 1.5 << "1.5";
    QTest::newRow("BED % Ctrl-down stops at 1")
        << "CourseDoseTxPctArrows" << 0 << 0 << 3.0 << false << true << 1.0 << "1.0";
    QTest::newRow("BED % up by 1")
        << "CourseDoseTxPctArrows" << 0 << 0 << 100.0 << true << false << 101.0 << "101.0";
}

// Sets one value, clicks the arrows once and reads the same value back from the course and from
// its field. The table below ties the name of an arrow control to its field and to the course
// member it moves.
void TestCourseFields::arrows()
{
    QFETCH(QString, arrows);
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(double, start);
    QFETCH(bool, up);
    QFETCH(bool, control);
    QFETCH(double, stored);
    QFETCH(QString, shown);

    struct Target
    {
        const char *arrows, *field;
        // A pointer to a double member lets one code path read and write the different values. The
        // fraction count is an integer and cannot be reached this way, so its entry is null and it
        // is handled apart.
        double RegimenClass::*member;
    };
    static const Target kTargets[]
        = {{"CourseTDArrows", "CourseTD", &RegimenClass::totalDose},
           {"CourseNumFArrows", "CourseNumF", nullptr},
           {"CourseRxFArrows", "CourseRxF", &RegimenClass::RxFrac},
           {"CourseDRArrows", "CourseDoseRate", &RegimenClass::doseRate},
           {"CourseTimeArrows", "CourseTime", &RegimenClass::time},
           {"CourseRBEArrows", "CourseRBE", &RegimenClass::RBE},
           {"CourseDoseRxPctArrows", "CourseDoseRxPct", &RegimenClass::doseRxPct},
           {"CourseDoseTxPctArrows", "CourseDoseTxPct", &RegimenClass::doseTxPct}};
    const Target *target = nullptr;
    for (const Target &t : kTargets)
        if (arrows == QLatin1String(t.arrows))
            target = &t;
    // Stops a row whose arrow name is not in the table before the null pointer is used.
    QVERIFY(target);

    setCourse(type, lock);
    RegimenClass &c = course();
    if (target->member)
        c.*(target->member) = start;
    else
        c.numFractions = qint32(start);
    showCourse();
    m_recalcs.runs = 0;
    auto *arrowsControl = w()->content()->findChild<UpDownArrows *>(arrows);
    QVERIFY2(arrowsControl->isEnabled() && arrowsControl->isVisibleTo(w()),
             "the arrows are not in use");
    clickArrow(arrowsControl, up, control ? Qt::ControlModifier : Qt::NoModifier);

    const double value = target->member ? c.*(target->member) : double(c.numFractions);
    // The tolerance is needed for steps of 0.1, which have no exact binary form: 7.0 + 0.1 need
    // not equal the literal 7.1 to the last bit.
    QCOMPARE_NEAR(value, stored, 1e-12);
    QCOMPARE(field(QLatin1String(target->field))->text(), shown);
    QVERIFY2(m_recalcs.runs > 0, "the step did not recalculate the plan");
    QCOMPARE(m_beeps, 0);
}

// ---- rows by modality and lock -------------------------------------------------------------

void TestCourseFields::rowsByModalityAndLock_data()
{
    // Row states: "on" editable, "locked" shown but disabled, "readonly" the computed total,
    // "hidden".
    QTest::addColumn<int>("type");
    // A column for each value row, the lock button expected to be checked, and four switches for
    // the parts that come and go with the modality. The radionuclide parts belong to HDR, LDR and
    // the permanent implant, the weekly schedule to the types with an EBRT lock.
    QTest::addColumn<int>("lock");
    QTest::addColumn<QString>("td");
    QTest::addColumn<QString>("nf");
    QTest::addColumn<QString>("rxf");
    QTest::addColumn<QString>("dr");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("radionuclide");
    QTest::addColumn<bool>("schedule");
    QTest::addColumn<bool>("fractionsLockAndBID");
    QTest::addColumn<bool>("doseRateLock");

    QTest::newRow("EBRT total dose locked") << 0 << 0 << "locked"
                                            << "on"
                                            << "on"
                                            << "hidden"
                                            << "hidden"
                                            << "CourseTDLock" << false << true << true << false;
    QTest::newRow("EBRT fractions locked") << 0 << 1 << "on"
                                           << "locked"
                                           << "on"
                                           << "hidden"
                                           << "hidden"
                                           << "CourseNumFLock" << false << true << true << false;
    QTest::newRow("EBRT dose/frac locked") << 0 << 2 << "on"
                                           << "on"
                                           << "locked"
                                           << "hidden"
                                           << "hidden"
                                           << "CourseRxFLock" << false << true << true << false;
    QTest::newRow("SRS total dose locked") << 1 << 0 << "locked"
                                           << "on"
                                           << "on"
                                           << "hidden"
                                           << "hidden"
                                           << "CourseTDLock" << false << true << true << false;
    QTest::newRow("SBRT dose/frac locked") << 5 << 2 << "on"
                                           << "on"
                                           << "locked"
                                           << "hidden"
                                           << "hidden"
                                           << "CourseRxFLock" << false << true << true << false;
    QTest::newRow("HDR fractions locked, with radionuclide")
        << 2 << 1 << "on"
        << "locked"
        << "on"
        << "hidden"
        << "hidden"
        << "CourseNumFLock" << true << true << true << false;
    QTest::newRow("LDR dose/frac locked") << 3 << 2 << "readonly"
                                          << "on"
                                          << "locked"
                                          << "on"
                                          << "on"
                                          << "CourseRxFLock" << true << false << false << true;
    QTest::newRow("LDR dose rate locked") << 3 << 3 << "readonly"
                                          << "on"
                                          << "on"
                                          << "locked"
                                          << "on"
                                          << "CourseDRLock" << true << false << false << true;
    QTest::newRow("LDR time locked") << 3 << 4 << "readonly"
                                     << "on"
                                     << "on"
                                     << "on"
                                     << "locked"
                                     << "CourseTimeLock" << true << false << false << true;
    // No lock step: the buttons keep the state before (EBRT, fractions locked).
    QTest::newRow("permanent implant: dose rate only")
        << 4 << 0 << "readonly"
        << "hidden"
        << "hidden"
        << "on"
        << "hidden"
        << "CourseNumFLock" << true << false << false << false;
    // A document can bring in a code that fits no row of its modality. Nothing is locked then, and
    // the buttons keep the earlier choice because none of them matches.
    QTest::newRow("EBRT lock code 3 from a document: all three rows editable")
        << 0 << 3 << "on"
        << "on"
        << "on"
        << "hidden"
        << "hidden"
        << "CourseNumFLock" << false << true << true << false;
    // Code 0 has no meaning for LDR. The fractions button stays checked although it is hidden for
    // this modality, so the checked state is read without regard to what is visible.
    QTest::newRow("LDR lock code 0: all four rows editable")
        << 3 << 0 << "readonly"
        << "on"
        << "on"
        << "on"
        << "on"
        << "CourseNumFLock" << true << false << false << true;
    // A modality code outside 0 to 5 changes no row. The expected states are those of the EBRT
    // course with locked fractions from which the test starts.
    QTest::newRow("modality code 9 leaves the editor as it was")
        << 9 << 0 << "on"
        << "locked"
        << "on"
        << "hidden"
        << "hidden"
        << "CourseNumFLock" << false << true << true << false;
}

// Calls UpdateLockBtns() twice, for a known start state and then for the row's course. Without the
// first call, the rows that expect the editor or its buttons to stay as they were would depend on
// whatever was shown before.
void TestCourseFields::rowsByModalityAndLock()
{
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(QString, td);
    QFETCH(QString, nf);
    QFETCH(QString, rxf);
    QFETCH(QString, dr);
    QFETCH(QString, time);
    QFETCH(QString, checked);
    QFETCH(bool, radionuclide);
    QFETCH(bool, schedule);
    QFETCH(bool, fractionsLockAndBID);
    QFETCH(bool, doseRateLock);

    // Start from an EBRT course with its fractions locked.
    setCourse(0, 1);
    w()->UpdateLockBtns();
    setCourse(type, lock);
    w()->UpdateLockBtns();

    KLVWndw *win = w();
    // Reduces a field and its arrows to one word. Arrows must be visible exactly when the field is
    // shown and can be edited, and must be enabled together with it. A mismatch yields its own
    // text, so the failed comparison says what is wrong and not just that something is.
    auto state = [win](QLineEdit *f, QWidget *arrows) {
        const bool shown = f->isVisibleTo(win);
        if (arrows->isVisibleTo(win) != (shown && !f->isReadOnly()))
            return QStringLiteral("arrows shown wrongly");
        if (!shown)
            return f->isEnabled() ? QStringLiteral("hidden but enabled") : QStringLiteral("hidden");
        // The computed total must be read-only and disabled at once. Its arrows were already
        // required to be hidden by the first check.
        if (f->isReadOnly())
            return f->isEnabled() ? QStringLiteral("readonly but enabled")
                                  : QStringLiteral("readonly");
        if (arrows->isEnabled() != f->isEnabled())
            return QStringLiteral("arrows enabled wrongly");
        return f->isEnabled() ? QStringLiteral("on") : QStringLiteral("locked");
    };
    QCOMPARE(state(win->CourseTD(), win->CourseTDArrows()), td);
    QCOMPARE(state(win->CourseNumF(), win->CourseNumFArrows()), nf);
    QCOMPARE(state(win->CourseRxF(), win->CourseRxFArrows()), rxf);
    QCOMPARE(state(win->CourseDoseRate(), win->CourseDRArrows()), dr);
    QCOMPARE(state(win->CourseTime(), win->CourseTimeArrows()), time);
    QVERIFY(win->StaticText12()->isVisibleTo(win));
    QCOMPARE(win->CourseNumFLabel()->isVisibleTo(win), nf != QLatin1String("hidden"));
    QCOMPARE(win->CourseRxFLabel()->isVisibleTo(win), rxf != QLatin1String("hidden"));
    QCOMPARE(win->CourseDRLabel()->isVisibleTo(win), dr != QLatin1String("hidden"));
    QCOMPARE(win->CourseTimeLabel()->isVisibleTo(win), time != QLatin1String("hidden"));

    QCOMPARE(win->CourseTDLock()->isVisibleTo(win), td != QLatin1String("readonly"));
    QCOMPARE(win->CourseNumFLock()->isVisibleTo(win), fractionsLockAndBID);
    QCOMPARE(win->CourseBIDCheckBox()->isVisibleTo(win), fractionsLockAndBID);
    QCOMPARE(win->CourseRxFLock()->isVisibleTo(win), rxf != QLatin1String("hidden"));
    // This has its own column because the row alone does not decide it: a permanent implant shows
    // the dose rate but offers no lock for it.
    QCOMPARE(win->CourseDRLock()->isVisibleTo(win), doseRateLock);
    QCOMPARE(win->CourseTimeLock()->isVisibleTo(win), time != QLatin1String("hidden"));
    QStringList on;
    for (QRadioButton *b : {win->CourseTDLock(), win->CourseNumFLock(), win->CourseRxFLock(),
                            win->CourseDRLock(), win->CourseTimeLock()})
        if (b->isChecked())
            on << b->objectName();
    // Compares the whole list, so two checked buttons or none fail as well as the wrong one.
    QCOMPARE(on, QStringList {checked});

    QCOMPARE(win->CourseRadionuclideLabel()->isVisibleTo(win), radionuclide);
    QCOMPARE(win->CourseIsotopeMenu()->isVisibleTo(win), radionuclide);
    QCOMPARE(win->CourseThalfText()->isVisibleTo(win), radionuclide);
    QCOMPARE(win->CourseTxDaysLabel()->isVisibleTo(win), schedule);
    QCOMPARE(win->CourseTxDaysPerWkMenu()->isVisibleTo(win), schedule);
}

// ---- lock buttons --------------------------------------------------------------------------

void TestCourseFields::lockClickStoresTheCodeOnly_data()
{
    // The two lock codes before a click are 1 and 4, and both are listed after it. The code that
    // does not belong to the modality must keep its value, as in the LDR row where the EBRT lock
    // remains 1 while the LDR lock turns to 2.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("ebrtLock");
    QTest::addColumn<int>("ldrLock");
    QTest::addColumn<QString>("disabledField");

    // Before the click: EBRT lock 1, LDR lock 4.
    QTest::newRow("EBRT dose/frac lock") << 0 << "CourseRxFLock" << 2 << 4 << "CourseRxF";
    QTest::newRow("EBRT total dose lock") << 0 << "CourseTDLock" << 0 << 4 << "CourseTD";
    QTest::newRow("SBRT dose/frac lock") << 5 << "CourseRxFLock" << 2 << 4 << "CourseRxF";
    QTest::newRow("LDR dose/frac lock keeps the EBRT lock")
        << 3 << "CourseRxFLock" << 1 << 2 << "CourseRxF";
    QTest::newRow("LDR dose rate lock") << 3 << "CourseDRLock" << 1 << 3 << "CourseDoseRate";
}

// Clicks a lock button with the mouse and expects the code stored and the matching field disabled.
// Choosing a lock computes nothing: the values stay and the plan is not recalculated, since the
// lock decides how the next edit is shared out.
void TestCourseFields::lockClickStoresTheCodeOnly()
{
    QFETCH(int, type);
    QFETCH(QString, button);
    QFETCH(int, ebrtLock);
    QFETCH(int, ldrLock);
    QFETCH(QString, disabledField);

    RegimenClass &c = course();
    c.type = type;
    c.EBRTLockedField = 1;
    c.LDRLockedField = 4;
    showCourse();
    m_recalcs.runs = 0;
    const RegimenClass before = c;
    auto *radio = w()->content()->findChild<QRadioButton *>(button);
    QVERIFY(radio->isVisibleTo(w()) && radio->isEnabled());
    QTest::mouseClick(radio, Qt::LeftButton);

    QCOMPARE(c.EBRTLockedField, ebrtLock);
    QCOMPARE(c.LDRLockedField, ldrLock);
    QVERIFY(radio->isChecked());
    QVERIFY(!field(disabledField)->isEnabled());
    QCOMPARE(m_recalcs.runs, 0);
    QCOMPARE(c.totalDose, before.totalDose);
    QCOMPARE(c.numFractions, before.numFractions);
    QCOMPARE(c.RxFrac, before.RxFrac);
    QCOMPARE(c.doseRate, before.doseRate);
    QCOMPARE(c.time, before.time);
}

// click() sends no mouse press to the button, so the window must not take the change for the
// user's. Otherwise setting a button from code while showing a course would write into that
// course.
void TestCourseFields::lockSelectedByCodeWritesNothing()
{
    setCourse(0, 0);
    w()->UpdateLockBtns();
    w()->CourseRxFLock()->click(); // no mouse-down first
    QCOMPARE(course().EBRTLockedField, 0);
}

// ---- colours -------------------------------------------------------------------------------

void TestCourseFields::fractionsColour_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<bool>("warning");
    QTest::newRow("SRS 5 fractions") << 1 << 5 << false;
    // The limit for SRS lies between 5, which is still plain, and 6. The EBRT and HDR rows show
    // that a higher count is no reason for a warning there.
    QTest::newRow("SRS 6 fractions") << 1 << 6 << true;
    QTest::newRow("SBRT 8 fractions") << 5 << 8 << true;
    QTest::newRow("EBRT 30 fractions") << 0 << 30 << false;
    QTest::newRow("HDR 6 fractions") << 2 << 6 << false;
}

// Checks text and background of the fractions field, since the warning changes both: white on
// light red against black on the plain tint.
void TestCourseFields::fractionsColour()
{
    QFETCH(int, type);
    QFETCH(int, fractions);
    QFETCH(bool, warning);
    // The plain background expected below is compared for the third course, so that course is made
    // active before its fields are coloured.
    Module1::gCourseNum = 2;
    RegimenClass &c = course();
    c.type = type;
    c.numFractions = fractions;
    w()->UpdateLockBtns();
    const QPalette p = w()->CourseNumF()->palette();
    QCOMPARE(p.color(QPalette::Active, QPalette::Text),
             warning ? QColor(255, 255, 255) : QColor(0, 0, 0));
    QCOMPARE(p.color(QPalette::Active, QPalette::Base),
             warning ? QColor(255, 128, 128) : QColor(192, 224, 255));
}

void TestCourseFields::doseColour_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("rxFrac");
    QTest::addColumn<bool>("warning");
    // DT is 10 Gy: the warning starts at 1000 cGy.
    QTest::newRow("EBRT at the transition dose") << 0 << 1000.0 << true;
    // The bound belongs to the warning: 1000 cGy is marked, 999.9 is not.
    QTest::newRow("EBRT 0.1 cGy below it") << 0 << 999.9 << false;
    QTest::newRow("SBRT above it") << 5 << 1800.0 << true;
    QTest::newRow("LDR above it") << 3 << 5000.0 << false;
    QTest::newRow("permanent implant above it") << 4 << 5000.0 << false;
}

// Calls the display method directly after setting type and dose, so the colour is tested apart
// from typing. LDR and the permanent implant stay black at 5000 cGy, because their rows are exempt
// whatever the dose.
void TestCourseFields::doseColour()
{
    QFETCH(int, type);
    QFETCH(double, rxFrac);
    QFETCH(bool, warning);
    course().type = type;
    course().RxFrac = rxFrac;
    w()->UpdateDpF();
    QCOMPARE(w()->CourseRxF()->palette().color(QPalette::Active, QPalette::Text),
             warning ? QColor(0xC0, 0x40, 0x40) : QColor(0, 0, 0));
}

void TestCourseFields::doseColourFollowsEveryEdit_data()
{
    // A dose per fraction typed into its field (fractions locked), then an edit of it or of
    // DT (Gy, LQ-L): the colour before the edit is the opposite of the one after it.
    QTest::addColumn<int>("type");
    // DT is given in Gy and the dose in cGy. In the row where DT is typed as 5, the dose of 700
    // cGy passes from below 1000 to above 500 and turns red without being touched itself.
    QTest::addColumn<double>("dtGy");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("warning");

    // clang-format off
    QTest::newRow("HDR: 700 cGy typed after 2000") << 2 << 10.0 << "2000" << "CourseRxF" << "700" << false;
    QTest::newRow("HDR: 2000 cGy typed after 700") << 2 << 10.0 << "700" << "CourseRxF" << "2000" << true;
    QTest::newRow("EBRT: 999 cGy typed after 1000") << 0 << 10.0 << "1000" << "CourseRxF" << "999" << false;
    QTest::newRow("SBRT: DT typed below the dose") << 5 << 10.0 << "700" << "DTField" << "5" << true;
    QTest::newRow("SBRT: DT typed above the dose") << 5 << 5.0 << "700" << "DTField" << "8" << false;
    // clang-format on
}

// Types a first dose, checks its colour, then makes the second edit and checks that the colour has
// turned. The first check matters: without it a field that is simply stuck on the expected colour
// would pass.
void TestCourseFields::doseColourFollowsEveryEdit()
{
    QFETCH(int, type);
    QFETCH(double, dtGy);
    QFETCH(QString, first);
    QFETCH(QString, edited);
    QFETCH(QString, keys);
    QFETCH(bool, warning);

    const QColor red(0xC0, 0x40, 0x40);
    Module1::gLQModeAcute = 1; // LQ-L: the DT field is open
    // Set before the window is updated, so the DT field opens and shows the row's value.
    Module1::gDTAcute = dtGy;
    setCourse(type, 1);
    w()->UpdateAllTreatment();
    w()->UpdateLockBtns();
    QVERIFY(w()->CourseRxF()->isEnabled());
    typeInto(w()->CourseRxF(), first);
    QCOMPARE(course().RxFrac, first.toDouble());
    auto shownRed = [this, red] {
        return w()->CourseRxF()->palette().color(QPalette::Active, QPalette::Text) == red;
    };
    QCOMPARE(shownRed(), !warning);

    QLineEdit *target = field(edited);
    QVERIFY2(target->isEnabled(), qPrintable(edited));
    typeInto(target, keys);
    if (target == w()->CourseRxF())
        QCOMPARE(course().RxFrac, keys.toDouble());
    else
        QCOMPARE(Module1::gDTAcute, keys.toDouble());
    QCOMPARE(shownRed(), warning);
    // The typed text stays as typed.
    QCOMPARE(target->text(), keys);

    // The LQ mode is set in this test and init() has no line for it, so it is put back here
    // together with DT, and the window is brought in line again.
    Module1::gLQModeAcute = 0;
    Module1::gDTAcute = 10;
    w()->UpdateAllTreatment();
}

void TestCourseFields::lockedFieldsStayLegible_data()
{
    // Each of the eight courses is combined with the seven lock states, 56 rows in all, since the
    // colours of a field can depend on the course as well as on the lock.
    QTest::addColumn<int>("courseIndex");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lock");

    struct Lock
    {
        const char *name;
        int type;
        int lock;
    };
    // clang-format off
    const Lock locks[] = {
        {"EBRT total dose locked", 0, 0},
        {"EBRT fractions locked", 0, 1},
        {"EBRT dose/frac locked", 0, 2},
        {"LDR dose/frac locked", 3, 2},
        {"LDR dose rate locked", 3, 3},
        {"LDR time locked", 3, 4},
        {"permanent implant", 4, 0},
    };
    // clang-format on
    for (int k = 0; k < 8; ++k)
        for (const Lock &l : locks)
            QTest::addRow("course %d, %s", k + 1, l.name) << k << l.type << l.lock;
}

// Goes through the five fields, picks those that are visible and disabled, and measures the
// contrast of text against background. Failures are collected, so one run names each illegible
// field with its colours.
void TestCourseFields::lockedFieldsStayLegible()
{
    QFETCH(int, courseIndex);
    QFETCH(int, type);
    QFETCH(int, lock);

    Module1::gCourseNum = courseIndex;
    RegimenClass &c = course();
    setCourse(type, lock);
    c.numFractions = 30;
    c.RxFrac = 200; // below DT: no warning colour
    c.doseRate = 50;
    c.time = 4;
    w()->UpdateCourseBtns();
    showCourse();

    QStringList locked;
    QStringList failures;
    for (QLineEdit *f : {w()->CourseTD(), w()->CourseNumF(), w()->CourseRxF(),
                         w()->CourseDoseRate(), w()->CourseTime()}) {
        // Hidden fields have nothing to read and open ones are not the subject here. For LDR and
        // the permanent implant the computed total also counts as locked, since it is shown
        // disabled.
        if (!f->isVisibleTo(w()) || f->isEnabled())
            continue;
        locked << f->objectName();
        QVERIFY2(!f->text().isEmpty(), qPrintable(f->objectName()));
        const QPalette p = f->palette();
        const double fromPalette
            = PlanWindowDriver::contrastRatio(p.color(QPalette::Disabled, QPalette::Text),
                                              p.color(QPalette::Disabled, QPalette::Base));
        // The palette says what the field was told to use and the second measurement what it
        // shows. A style may paint disabled text in its own way, so both have to reach 4.5.
        const PlanWindowDriver::ShownColours shown = PlanWindowDriver::shownColours(f);
        const double onScreen = PlanWindowDriver::contrastRatio(shown.text, shown.background);
        if (fromPalette < 4.5 || onScreen < 4.5)
            failures << QStringLiteral("%1: palette %2, shown %3 (%4 on %5)")
                            .arg(f->objectName())
                            .arg(fromPalette, 0, 'f', 2)
                            .arg(onScreen, 0, 'f', 2)
                            .arg(shown.text.name(), shown.background.name());
    }
    // Guards the loop above: if it skipped all five fields, there would be no failures and the
    // test would pass without having looked at anything.
    QVERIFY2(!locked.isEmpty(), "no locked field shown");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

void TestCourseFields::warningColoursStayWhenLocked()
{
    // SRS with too many fractions, the count locked: white on light red.
    setCourse(1, 1);
    // 8 fractions exceed what SRS allows without a warning, and lock 1 disables the very field
    // that carries it. The colours are therefore read from the Disabled group of the palette.
    course().numFractions = 8;
    w()->UpdateCourseBtns();
    showCourse();
    QVERIFY(!w()->CourseNumF()->isEnabled());
    const QPalette count = w()->CourseNumF()->palette();
    QCOMPARE(count.color(QPalette::Disabled, QPalette::Text), QColor(255, 255, 255));
    QCOMPARE(count.color(QPalette::Disabled, QPalette::Base), QColor(255, 128, 128));

    // A dose per fraction at DT, locked: still the warning red.
    setCourse(0, 2);
    // 1200 cGy against a DT of 10 Gy, which is 1000 cGy. The type is EBRT again, so the fractions
    // warning of the first half plays no part.
    course().RxFrac = 1200;
    w()->UpdateCourseBtns();
    showCourse();
    QVERIFY(!w()->CourseRxF()->isEnabled());
    QCOMPARE(w()->CourseRxF()->palette().color(QPalette::Disabled, QPalette::Text),
             QColor(0xC0, 0x40, 0x40));
}

void TestCourseFields::modalityChangeFillsTheShownRows_data()
{
    // The course: 4 x 500 cGy, 7 cGy/h for 2 h, I-125; the modality chosen from the menu,
    // then each value field's text ("" for a hidden row).
    QTest::addColumn<int>("typeBefore");
    // Row numbers of the menu, not type codes: rows 0 to 5 are EBRT, SBRT, SRS, HDR, LDR and the
    // permanent implant, while the codes in the same order are 0, 5, 1, 2, 3 and 4.
    QTest::addColumn<int>("menuRow");
    QTest::addColumn<QString>("td");
    QTest::addColumn<QString>("nf");
    QTest::addColumn<QString>("rxf");
    QTest::addColumn<QString>("dr");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("rbe");

    // clang-format off
    QTest::newRow("EBRT to SBRT") << 0 << 1 << "2000.0" << "4" << "500.0" << "" << "" << "1.00";
    QTest::newRow("EBRT to SRS") << 0 << 2 << "2000.0" << "4" << "500.0" << "" << "" << "1.00";
    QTest::newRow("EBRT to HDR") << 0 << 3 << "2000.0" << "4" << "500.0" << "" << "" << "1.40";
    QTest::newRow("EBRT to LDR") << 0 << 4 << "2000.0" << "4" << "500.0" << "7.00" << "2.00" << "1.40";
    // 7 cGy/h x 1.44 x 1425.6 h
    QTest::newRow("EBRT to permanent implant") << 0 << 5 << "14370.0" << "" << "" << "7.00" << "" << "1.40";
    QTest::newRow("LDR to EBRT") << 3 << 0 << "2000.0" << "4" << "500.0" << "" << "" << "1.00";
    QTest::newRow("permanent implant to LDR") << 4 << 4 << "2000.0" << "4" << "500.0" << "7.00" << "2.00" << "1.40";
    // clang-format on
}

// Empties the rows the first modality hides, then changes the modality by mouse and reads the
// fields. A row that becomes visible must be filled by that change, because nothing else has
// written to it since it was cleared.
void TestCourseFields::modalityChangeFillsTheShownRows()
{
    QFETCH(int, typeBefore);
    QFETCH(int, menuRow);
    QFETCH(QString, td);
    QFETCH(QString, nf);
    QFETCH(QString, rxf);
    QFETCH(QString, dr);
    QFETCH(QString, time);
    QFETCH(QString, rbe);

    RegimenClass &c = course();
    c.type = typeBefore;
    c.isotope = 125;
    // Starts from the value that fits the first modality, so an expected 1.40 after EBRT, or 1.00
    // after LDR, proves that the change of modality set it.
    c.RBE = typeBefore == 0 ? 1.0 : 1.4;
    c.numFractions = 4;
    c.RxFrac = 500;
    c.totalDose = 2000;
    // 7 cGy/h for 2 h make 14 cGy, not the 500 of the course. Changing the modality is no dose
    // edit, so the disagreeing values are expected side by side; applying the lock rule would
    // alter one of them.
    c.doseRate = 7;
    c.time = 2;
    w()->UpdateCourseBtns();
    w()->UpdateAllTreatment();
    // The rows the modality hides show nothing, as in a window that never showed them.
    const QList<QLineEdit *> fields = {w()->CourseTD(),       w()->CourseNumF(), w()->CourseRxF(),
                                       w()->CourseDoseRate(), w()->CourseTime(), w()->CourseRBE()};
    for (QLineEdit *f : fields) {
        if (f->isVisibleTo(w()))
            continue;
        // Without the blocker, clearing the text would reach the window's handler like a change of
        // the field, and a hidden field must not affect the course here.
        const QSignalBlocker blocker(f);
        f->clear();
    }

    PlanWindowDriver::chooseRowByMouse(w()->CourseTypeMenu(), menuRow);
    QCOMPARE(c.type, Module1::gCourseMenuToType[menuRow]);
    const QStringList expected = {td, nf, rxf, dr, time, rbe};
    for (int i = 0; i < fields.size(); ++i) {
        QLineEdit *f = fields[i];
        // A hidden row counts as empty whatever text it still holds, which matches the "" in the
        // data.
        const QString shown = f->isVisibleTo(w()) ? f->text() : QString();
        QVERIFY2(shown == expected[i],
                 qPrintable(QStringLiteral("%1 shows \"%2\", expected \"%3\"")
                                .arg(f->objectName(), shown, expected[i])));
    }
}

// ---- displays ------------------------------------------------------------------------------

void TestCourseFields::displaysStoreTheTotalDose()
{
    RegimenClass &c = course();
    // 200 x 30 x 1.05 = 6300 for the total and 200 x 1.05 = 210 for the label. The field of the
    // dose per fraction keeps the prescribed 200, so the two texts differ on purpose of the
    // percentage.
    c.doseTxPct = 105;
    w()->UpdateCourseEBRTTotalDose();
    w()->UpdateDpF();
    QCOMPARE(c.totalDose, 6300.0);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("6300.0"));
    QCOMPARE(w()->CourseRxF()->text(), QStringLiteral("200.0"));
    QCOMPARE(w()->CourseRxF2Label()->text(), QStringLiteral("Dose/frac = 210.0 cGy"));

    c.type = 4;
    c.isotope = 198;
    c.doseRate = 10;
    // A marker text in a field that the permanent implant does not use. It must still be there
    // after the total was computed.
    w()->CourseTime()->setText(QStringLiteral("1.00"));
    w()->UpdateCoursePermTotalDose();
    // The total is dose rate x 1.44 x half-life: 10 x 1.44 x 64.8 h = 933.12. It is stored in full
    // and shown as 933.1.
    QCOMPARE_NEAR(c.totalDose, 933.12, 1e-12);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("933.1"));
    QCOMPARE(w()->CourseTime()->text(), QStringLiteral("1.00"));
    QCOMPARE(m_recalcs.runs, 0); // displays recalculate nothing
}

// ---- flags left by a click -----------------------------------------------------------------

void TestCourseFields::clickLeftInAFieldDoesNotEditAnotherCourse()
{
    // Course 2 shows a total that its one-decimal text rounds: taken as an edit under the
    // dose-per-fraction lock it would lose a fraction.
    setCourse(0, 1);
    showCourse();
    RegimenClass &other = Module1::gCourse[1];
    other.EBRTLockedField = 2;
    other.RxFrac = 33.34;
    other.numFractions = 3;
    // 3 x 33.34 = 100.02, shown as "100.0". Read back as an edit, 100.0 / 33.34 is 2.9994 and
    // would be cut to 2 fractions.
    other.totalDose = 100.02;
    QTest::mouseClick(w()->CourseTD(), Qt::LeftButton);
    // A mere click into the field marks it as being edited. This check makes sure that the
    // situation under test exists before the course is switched.
    QVERIFY(w()->courseTDDirty);
    // Course 2 becomes active; the editor's refill shows it.
    QTest::mouseClick(w()->BevelButton1(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 1);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("100.0"));
    QCOMPARE(other.numFractions, 3);
    QCOMPARE(other.totalDose, 100.02);
    // The refill has to clear the flag. If it stayed set, the next text put into the field by the
    // window would be stored in the second course.
    QVERIFY(!w()->courseTDDirty);
}

void TestCourseFields::clickLeftInAFieldDoesNotEditAfterAnotherEdit()
{
    setCourse(0, 2);
    course().RxFrac = 33.34;
    showCourse();
    QTest::mouseClick(w()->CourseTD(), Qt::LeftButton);
    // This edit derives a new total of 3 x 33.34 = 100.02 and writes "100.0" into the field that
    // was clicked before. Its flag is still set from that click, so the derived text could come
    // back as a typed total and cut the count to 2.
    typeInto(w()->CourseNumF(), QStringLiteral("3"));
    QCOMPARE(course().numFractions, 3);
    QCOMPARE_NEAR(course().totalDose, 100.02, 1e-12);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("100.0"));
    QVERIFY(!w()->courseTDDirty);
}

void TestCourseFields::menuEditsAreTheUsersEdit_data()
{
    // After "18" typed over course 2's fractions: what is selected (-1: Edit > Select All), the
    // Edit item chosen from the menu, and the fractions shown and stored after it.
    QTest::addColumn<int>("selectFrom");
    // Positions count within "18": start 1, length 1 marks the 8; start 0, length 1 marks the 1.
    // Start 2 with length 0 puts the cursor at the end and selects nothing, which is all that undo
    // needs.
    QTest::addColumn<int>("selectLength");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shown");

    // clang-format off
    QTest::newRow("paste over the whole field") << -1 << 0 << "EditPaste" << "12";
    QTest::newRow("cut the last digit")         << 1 << 1 << "EditCut"   << "1";
    QTest::newRow("clear the first digit")      << 0 << 1 << "EditClear" << "8";
    QTest::newRow("undo the typing")            << 2 << 0 << "EditUndo"  << "30";
    // clang-format on
}

// Triggers Edit items from the menu bar on the fractions field and expects the course to follow as
// if keys had been pressed. A changed text alone is not enough: the count and the total derived
// from it must match what is shown.
void TestCourseFields::menuEditsAreTheUsersEdit()
{
    QFETCH(int, selectFrom);
    QFETCH(int, selectLength);
    QFETCH(QString, item);
    QFETCH(QString, shown);

    // Works in the second course, so the edit has to reach the active course and not simply the
    // first one.
    QTest::mouseClick(w()->BevelButton1(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 1);
    setCourse(0, 2); // dose per fraction locked: the fractions set the total
    course().numFractions = 30;
    course().RxFrac = 200;
    course().totalDose = 6000;
    showCourse();
    typeInto(w()->CourseNumF(), QStringLiteral("18"));
    QCOMPARE(course().numFractions, 18);
    // Set after the typing and in every row, though just the paste row reads it. It differs from
    // the typed 18, so a paste that did nothing would be noticed.
    QApplication::clipboard()->setText(QStringLiteral("12"));
    if (selectFrom < 0)
        KLVMenuBar::instance()->item(QStringLiteral("EditSelectAll"))->trigger();
    else
        w()->CourseNumF()->setSelection(selectFrom, selectLength);
    KLVMenuBar::instance()->item(item)->trigger();

    QCOMPARE(w()->CourseNumF()->text(), shown);
    QCOMPARE(course().numFractions, shown.toInt());
    // Under the dose per fraction lock the total is count x 200: 12 gives 2400, and undoing the
    // typing brings back 30 and 6000.
    QCOMPARE_NEAR(course().totalDose, shown.toInt() * 200.0, 1e-9);
}

// ---- layout --------------------------------------------------------------------------------

void TestCourseFields::editorRowsShowTheirWholeText()
{
    // The widest values each field shows, for the course types whose rows differ.
    const QRect rows(0, 240, 960, 160); // the editor rows inside the course group box
    for (int type : {0, 3}) {
        RegimenClass &c = course();
        c.type = type;
        // The values are the upper stops of the arrows, so they are the widest texts a user
        // reaches by stepping. Type 0 shows the EBRT rows and type 3 the dose rate and time rows.
        c.totalDose = 99999.9;
        c.numFractions = 999;
        c.RxFrac = 9999.9;
        c.doseRate = 9999;
        c.time = 999;
        c.RBE = 999;
        c.doseRxPct = 200;
        c.doseTxPct = 200;
        c.isotope = 192;
        showCourse();
        QStringList clipped;
        for (QLineEdit *f : w()->IMRGroupBox()->findChildren<QLineEdit *>()) {
            // The title holds free text of any length, so it cannot be required to fit.
            if (!f->isVisibleTo(w()) || f == w()->CourseTitle())
                continue;
            QStyleOptionFrame option;
            option.initFrom(f);
            // The width left for text is the field without its frame on both sides and without
            // four more pixels. Text wider than that would be cut off at an edge.
            const int room = f->width()
                - 2 * f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, f) - 4;
            if (QFontMetrics(f->font()).horizontalAdvance(f->text()) > room)
                clipped << f->objectName() + QLatin1Char('=') + f->text();
        }
        QLabel *dose = w()->CourseRxF2Label();
        if (QFontMetrics(dose->font()).horizontalAdvance(dose->text()) > dose->width())
            clipped << dose->objectName() + QLatin1Char('=') + dose->text();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char(' '))));
        // The picture goes to the temporary folder under a name for the modality, so the second
        // pass does not overwrite the first. Saving it is part of the test, and a failed write
        // fails the run.
        const QString out
            = QDir::temp().filePath(type == 0 ? QStringLiteral("course_fields_ebrt.png")
                                              : QStringLiteral("course_fields_ldr.png"));
        QVERIFY(w()->IMRGroupBox()->grab(rows).save(out));
    }
}

// A click left in a value field, then a change that rewrites every field from the plan (here
// the model menu): the rewritten texts are no edits, so nothing is re-applied rounded to the
// display.
void TestCourseFields::refillAfterAModelChangeIsNoEdit()
{
    setCourse(0, 1); // fractions locked: a total dose edit sets the dose per fraction
    RegimenClass &c = course();
    c.numFractions = 3;
    c.include = true;
    // Shows the course before the click, so that the flag set by the click is the one thing left
    // over when the model changes.
    w()->UpdateAllTreatment();
    QTest::mouseClick(w()->CourseTD(), Qt::LeftButton);
    QVERIFY(w()->courseTDDirty);
    // The plan changes behind the field; the refill then shows 3 x 33.3333 as "100.0".
    c.RxFrac = 33.3333;
    // Choosing another model refills the fields while the total is still flagged. Taken as an
    // edit, "100.0" would set the dose per fraction to 100 / 3 = 33.33333..., which differs from
    // the stored 33.3333.
    PlanWindowDriver::chooseRowByKeys(w()->BioModelMenu(), 1);
    QCOMPARE(Module1::gModel, 1);
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("100.0"));
    QCOMPARE(c.RxFrac, 33.3333);
    QVERIFY(!w()->courseTDDirty);
    // Goes back through the menu and not through the global, so the menu and gModel agree again
    // for the next test.
    PlanWindowDriver::chooseRowByKeys(w()->BioModelMenu(), 0);
}

// The class has Q_OBJECT inside a .cpp, so the moc output has to be included at the end, where the
// full class definition is already known.
KALVORA_TEST(TestCourseFields)
#include "tst_course_fields.moc"
