/*
 * Opens the biology and make-up dialogs over the program's global courses, acts on their widgets,
 * then compares the globals, the shown texts, the beeps and the recalculation count with what is
 * expected. init() resets the globals, hooks messages, beeps and plan notices, and swaps the
 * make-up solve for a closed formula; tests that need the calculator's own solve put m_realSolve
 * back. Tests of the make-up set up courses and recalculate the plan first, since the dialog works
 * from the BEDs held in the courses. After a button that closes a dialog, the deferred deletes are
 * flushed so that exists() tells whether it is gone.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "dialogs/BiologyWndw.h"
#include "dialogs/MakeupWndw.h"
#include "dialogs/core/DialogFixtures.h"
#include "esc/ESCWndw.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/ModelParameters.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <cmath>
#include <functional>

using BiologyCore::Field;

// The two dialogs driven as a user would: keys, clicks, arrows and buttons.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as tests, except init(), cleanup() and those ending in _data.
    // A _data slot fills the table for the test of the same name, and init() and cleanup() run
    // around each row, so rows share no hooks or counters.
    void biologyMenuPasteIsTheUsersEdit();
    void init();
    void cleanup();
    void biologyKeys_data();
    void biologyKeys();
    void biologyDefaultThenCancelRestores();
    void copyToAllThenCancelPutsBackEveryCourse_data();
    void copyToAllThenCancelPutsBackEveryCourse();
    void openedForCalculatorShowsWhite();
    void makeupShowsDefaultsAndCalculates();
    void makeupArrowsAndFractionField();
    void makeupArrowKeysLeaveTheReactionButtons();
    void makeupWithTheRealCalculator_data();
    void makeupWithTheRealCalculator();
    void biologyRefreshStoresNoRoundedText_data();
    void biologyRefreshStoresNoRoundedText();
    void escapeInANumericFieldCloses_data();
    void escapeInANumericFieldCloses();
    void makeupKeepsTheInterruption_data();
    void makeupKeepsTheInterruption();
    void makeupReachesTheIntendedBEDShown_data();
    void makeupReachesTheIntendedBEDShown();

private:
    // Makes the given course the active one and shows the dialog on it. The course must hold its
    // starting values before the call, since they are what Cancel is expected to bring back.
    BiologyWndw *openBiology(RegimenClass *course);
    void closeAll();
    // Counted by the handler set in init(). Tests set it back to 0 just before the keys they
    // judge, so beeps from opening a dialog don't count.
    int m_beeps = 0;
    int m_recalcs = 0;
    // Kept because the connection has a lambda and no receiver object, so cleanup() has to cut it
    // by hand. Left in place, it would add to the next test's count as well.
    QMetaObject::Connection m_notices;
    // The solve found in place before init() puts in its own.
    std::function<void()> m_realSolve;
};

namespace {
using DialogFixtures::PlanBiology;
using DialogFixtures::PlanCourse;
using DialogFixtures::setCourse;

// Replaces the field's whole text, since Ctrl+A selects it before the first key. Three forms of
// keys: "paste:-3" puts "-3" on the clipboard and presses Ctrl+V, a lone "\b" presses Backspace
// and so empties the field, and other text is typed key by key. A paste reaches the field as one
// edit, while typing lets it judge each character.
void typeInto(QLineEdit *edit, const QString &keys)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (keys.startsWith(QLatin1String("paste:"))) {
        QApplication::clipboard()->setText(keys.mid(6));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (keys == QLatin1String("\b")) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, keys);
    }
}

void saveShot(QWidget *w, const QString &name)
{
    w->grab().save(picturePath(name));
}
} // namespace

void TestDialogs::init()
{
    // Tests write straight into the global courses, so each one starts from freshly set globals.
    Module1::InitGlobals();
    Module1::gInclProlif = false;
    m_beeps = 0;
    m_recalcs = 0;
    Msg::clearHistory();
    // Answers each message with 1 at once, so that no message box waits for a click. Tests read
    // the texts from Msg::history() instead.
    Msg::setHandler([](const Msg::Request &) { return 1; });
    Msg::setBeepHandler([this] { ++m_beeps; });
    // The calculator's window first: it installs its own solve, which the stand-in replaces.
    ESCWndw::instance();
    // Copied out before the assignment below overwrites it.
    m_realSolve = MakeupCore::solve();
    // Counts the plan's recalculations: the notices that carry the totals.
    m_notices
        = QObject::connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
                           [this](PlanNotices::Parts parts) {
                               if (parts & PlanNotices::Totals)
                                   ++m_recalcs;
                           });
    // Stands in for the calculator's solve in the make-up (plain LQ).
    MakeupCore::solve() = [] {
        // Solves n * d * (1 + d / ab) = targetBED for the dose per fraction d, taking the positive
        // root. With ab = 10, n = 10 and a target of 24 Gy: sqrt(1 + 96 / 100) = 1.4, so d = 0.4 *
        // 10 / 2 = 2 Gy, and 10 * 2 * 1.2 gives 24 again.
        RegimenClass &e = Module1::gAlt;
        const double ab = Module1::GetABRatio(Module1::gAcuteEffects);
        // At least 1, because n is a divisor below.
        const double n = std::max(e.numFractions, 1);
        const double d = (-1 + std::sqrt(1 + 4 * e.targetBED / (n * ab))) * ab / 2;
        // The formula has no RBE factor, so the course must carry a neutral one.
        e.RBE = 1;
        // From Gy to cGy, and from the treated to the prescribed dose: 2 Gy with equal percentages
        // becomes 200.
        e.RxFrac = 100 * d * e.doseRxPct / e.doseTxPct;
    };
}

void TestDialogs::cleanup()
{
    // Cut before the dialogs close, so that closing them is no longer counted.
    QObject::disconnect(m_notices);
    closeAll();
    // The handler set in init() captures this test object, so it is taken out when the test ends.
    Msg::setBeepHandler({});
}

// Asks exists() first because instance() would create a dialog just to close it. The flush at the
// end carries out the deletes that closing has posted, so that the next test gets new dialogs and
// not ones with old contents.
void TestDialogs::closeAll()
{
    if (BiologyWndw::exists())
        BiologyWndw::instance()->close();
    if (MakeupWndw::exists())
        MakeupWndw::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BiologyWndw *TestDialogs::openBiology(RegimenClass *course)
{
    // The dialog gets no course as an argument; it finds it through this global, which must
    // therefore be set before instance().
    Module1::gActiveCourse = course;
    // Cleared here so that a flag found set later was set by this session.
    Module1::gBiologyDirty = false;
    BiologyWndw *w = BiologyWndw::instance();
    w->show();
    return w;
}

void TestDialogs::biologyKeys_data()
{
    // Field goes through the table as an int and is cast back in the test.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("beeps");
    // Fields differ in how they refuse a key: alpha drops the letter silently, while the power
    // field below keeps the "1" and beeps for the "x".
    QTest::newRow("letter in alpha: silent") << int(Field::Alpha) << "x" << 0.3 << 0;
    QTest::newRow("letter in T/N power: beep") << int(Field::KLVTNPower) << "1x" << 1.0 << 1;
    // Typed, the minus is dropped and the 4 still counts, giving 4. Pasted, as in the "paste:-3"
    // row, the negative text is refused as a whole with one beep, and the old value stays.
    QTest::newRow("minus swallowed in Tpot") << int(Field::Tpot) << "-4" << 4.0 << 0;
    QTest::newRow("negative power accepted") << int(Field::KLVdPower) << "-0.2" << -0.2 << 0;
    QTest::newRow("0 into k") << int(Field::k) << "0" << 0.0 << 0;
    QTest::newRow("mask text accepted") << int(Field::Alpha) << ".325" << 0.325 << 0;
    QTest::newRow("negative pasted into Tpot") << int(Field::Tpot) << "paste:-3" << 5.123456 << 1;
    // A minus alone is not yet a number, so the course keeps 1.0 without a beep until digits
    // follow.
    QTest::newRow("lone minus waits for digits") << int(Field::KLVdPower) << "-" << 1.0 << 0;
    QTest::newRow("emptied alpha keeps its value") << int(Field::Alpha) << "\b" << 0.3 << 1;
}

void TestDialogs::biologyKeys()
{
    QFETCH(int, field);
    QFETCH(QString, keys);
    RegimenClass &c = Module1::gCourse[1];
    // Known values set before opening, because several rows expect the old value to survive.
    c.Alpha = 0.3;
    c.KLVdPower = 1.0;
    c.KLVTNPower = 1.0;
    c.Tpot = 5.123456;
    BiologyWndw *w = openBiology(&c);
    QLineEdit *edit = w->field(Field(field));
    m_beeps = 0;
    typeInto(edit, keys);
    QTEST(BiologyCore::fieldValue(c, Field(field)), "stored");
    QTEST(m_beeps, "beeps");
}

// Edit > Paste into a biology field is the user's edit, as typing is: the menu announces it to
// the field's window before it pastes.
void TestDialogs::biologyMenuPasteIsTheUsersEdit()
{
    RegimenClass &c = Module1::gCourse[1];
    c.Thalf = 1.5;
    BiologyWndw *w = openBiology(&c);
    QLineEdit *edit = w->field(Field::Thalf);
    QApplication::clipboard()->setText(QStringLiteral("2.25"));
    edit->setFocus();
    edit->selectAll();
    // Has to come before paste(): a paste made in code carries no key press that would mark it as
    // the user's.
    UserActionFlags::announceMenuEdit(edit);
    edit->paste();
    QCOMPARE(c.Thalf, 2.25);
}

void TestDialogs::biologyDefaultThenCancelRestores()
{
    RegimenClass &c = Module1::gCourse[2];
    c.Tk = 21.5;
    c.Alpha = 0.35;
    c.Tpot = 3.7;
    // A copy, not a reference, since the dialog writes into c while it is open. Thalf and
    // useLateRepair were not set above, so they can only be checked against this copy.
    const RegimenClass opening = c;
    BiologyWndw *w = openBiology(&c);
    typeInto(w->field(Field::Thalf), QStringLiteral("2.25"));
    // The edit reaches the course while typing, before any button is pressed. Cancel therefore has
    // to restore values, not merely drop them.
    QCOMPARE(c.Thalf, 2.25);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("DefaultBtn")), Qt::LeftButton);
    // Default replaces the 21.5 set above, in the course as well as in the field's text.
    QCOMPARE(c.Tk, 28.0);
    QCOMPARE(w->field(Field::Tk)->text(), QStringLiteral("28.00"));
    QCOMPARE(w->field(Field::KLVTNPower)->text(), QStringLiteral("-0.169"));
    QTest::mouseClick(w->LQUseLateRepairCheckBox(), Qt::LeftButton);
    QCOMPARE(c.useLateRepair, !opening.useLateRepair);
    saveShot(w, QStringLiteral("kalvora-biology.png"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("PushButton2")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!BiologyWndw::exists());
    QCOMPARE(c.Tk, 21.5);
    QCOMPARE(c.Alpha, 0.35);
    QCOMPARE(c.Tpot, 3.7);
    QCOMPARE(c.Thalf, opening.Thalf);
    QCOMPARE(c.useLateRepair, opening.useLateRepair);
    QVERIFY(!Module1::gBiologyDirty);
    // Typing, Default and the check box changed this one course and Cancel undid it, with no copy
    // to other courses, so the plan had nothing to recalculate.
    QCOMPARE(m_recalcs, 0);
}

void TestDialogs::copyToAllThenCancelPutsBackEveryCourse_data()
{
    QTest::addColumn<bool>("fromCalculator");
    QTest::newRow("plan course 3") << false;
    QTest::newRow("calculator's course") << true;
}

void TestDialogs::copyToAllThenCancelPutsBackEveryCourse()
{
    QFETCH(bool, fromCalculator);
    Module1::gInclProlif = true;
    for (int i = 0; i < 3; ++i)
        setCourse(i, 10, 200, true, 14 * i);
    // Each course its own repopulation, as a plan of different sites has.
    for (int i = 0; i < 8; ++i)
        Module1::gCourse[size_t(i)].Tpot = 3.0 + i;
    // Outside the 3 to 10 of the courses, so a mix-up between them and the calculator's course
    // shows too.
    Module1::gAlt.Tpot = 2.5;
    // Recalculates before the copies are taken, so that they hold the BEDs belonging to these
    // values.
    PlanCore::HandleTRChanged();
    const double before = Module1::gAcuteBED;
    const std::array<RegimenClass, 8> opening = Module1::gCourse;
    const RegimenClass openingAlt = Module1::gAlt;
    Module1::gCourseNum = 2;
    // In the calculator row gCourseNum still points at course index 2, but the dialog edits gAlt.
    RegimenClass *edited = fromCalculator ? &Module1::gAlt : &Module1::gCourse[2];
    BiologyWndw *w = openBiology(edited);
    typeInto(w->field(Field::Tpot), QStringLiteral("1.5"));
    typeInto(w->field(Field::k), QStringLiteral("0.9"));
    typeInto(w->field(Field::Tk), QStringLiteral("0"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("CopyToAllBtn")), Qt::LeftButton);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text, QString::fromLatin1(BiologyCore::kCopiedMessage));
    // Course index 0 is edited in neither row, so 1.5 can only have come from the copy. The same
    // holds for index 1 after the second copy.
    QCOMPARE(Module1::gCourse[0].Tpot, 1.5);
    // A second copy after another edit: Cancel still goes back to the opening.
    typeInto(w->field(Field::Tpot), QStringLiteral("2"));
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("CopyToAllBtn")), Qt::LeftButton);
    QCOMPARE(Module1::gCourse[1].Tpot, 2.0);
    // Leaves out what the two copies caused, so that the next count is Cancel's alone.
    m_recalcs = 0;
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("PushButton2")), Qt::LeftButton);
    // One recalculation for the whole restore, not one per course.
    QCOMPARE(m_recalcs, 1);
    // Cancel puts back every course the copies changed, each with its own values.
    for (int i = 0; i < 8; ++i) {
        const RegimenClass &c = Module1::gCourse[size_t(i)];
        const RegimenClass &o = opening[size_t(i)];
        // Exact comparison: the restored values must be the very numbers from before, not ones
        // read back from rounded field text.
        QVERIFY2(c.Tpot == o.Tpot && c.k == o.k && c.Tk == o.Tk && c.Alpha == o.Alpha
                     && c.Thalf == o.Thalf && c.Tgap == o.Tgap && c.useK == o.useK
                     && c.KLVdPower == o.KLVdPower && c.KLVTNPower == o.KLVTNPower,
                 qPrintable(QStringLiteral("course %1 keeps copied values").arg(i + 1)));
        QCOMPARE(c.AcuteBED, o.AcuteBED);
    }
    QCOMPARE(Module1::gAlt.Tpot, openingAlt.Tpot);
    QCOMPARE(Module1::gAlt.k, openingAlt.k);
    QCOMPARE(Module1::gAlt.Tk, openingAlt.Tk);
    // What the plan shows is what a fresh recalculation gives: the plan before the dialog.
    const double shown = Module1::gAcuteBED;
    // The displayed BED is read before this call. Read after it, a total left stale by Cancel
    // would be hidden.
    PlanCore::HandleTRChanged();
    QCOMPARE(shown, Module1::gAcuteBED);
    QCOMPARE(shown, before);
}

void TestDialogs::openedForCalculatorShowsWhite()
{
    // The plan's current course is a different one, so the name shown must come from the active
    // course.
    Module1::gCourseNum = 1;
    Module1::gAlt.name = QStringLiteral("ESC");
    BiologyWndw *w = openBiology(&Module1::gAlt);
    QCOMPARE(w->courseName()->text(), QStringLiteral("ESC"));
    QVERIFY(!w->courseName()->isEnabled());
    QVERIFY(w->field(Field::Alpha)->styleSheet().contains(QStringLiteral("#ffffff")));
    QCOMPARE(w->field(Field::DTk)->text(),
             Format(Module1::GetDTkFactor(Module1::gAcuteEffects), QStringLiteral("#.000")));
    typeInto(w->field(Field::DTk), QStringLiteral("1.2"));
    QCOMPARE(Module1::GetDTkFactor(Module1::gAcuteEffects), 1.2);
    // The factor is held separately for acute and late effects, so editing the one in view must
    // leave the other at 1.0.
    QCOMPARE(Module1::GetDTkFactor(!Module1::gAcuteEffects), 1.0);
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("PushButton1")), Qt::LeftButton);
    // PushButton1 accepts the edits, and the flag reports that; after PushButton2, which cancels,
    // it stays clear.
    QVERIFY(Module1::gBiologyDirty);
    QCOMPARE(m_recalcs, 1); // the plan follows the program-wide factor
}

void TestDialogs::makeupShowsDefaultsAndCalculates()
{
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 12, 200, true);
    setCourse(2, 6, 200, true, 21);
    PlanCore::HandleTRChanged();
    // Read after the recalculation, and before the make-up course is added to the plan.
    const double intended = Module1::gCourse[0].AcuteBED;
    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    QCOMPARE(w->control<QComboBox>("IntendedCourseMenu")->currentIndex(), 0);
    // Indexes 0 to 2 are taken by the three courses above, so the first free one is offered.
    QCOMPARE(w->control<QComboBox>("MakeupCourseMenu")->currentIndex(), 3);
    // 30 intended fractions less the 12 + 6 given leave 12.
    QCOMPARE(w->control<QLineEdit>("NumFractions")->text(), QStringLiteral("12"));
    QCOMPARE(w->control<QLabel>("IntendedCourseInfo")->text(), QStringLiteral("30 x 200.0 cGy"));
    QCOMPARE(w->control<QLabel>("MakeupBEDLabel")->text(), QStringLiteral("Acute BED to makeup:"));
    QVERIFY(w->control<QPushButton>("OKBtn")->isEnabled());
    saveShot(w, QStringLiteral("kalvora-makeup.png"));
    QTest::mouseClick(w->control<QPushButton>("OKBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MakeupWndw::exists());
    QVERIFY(Module1::gCourse[3].include);
    QCOMPARE(Module1::gCourseNum, 3);
    // Equal within 1e-6 because the make-up is solved for the missing BED and then counted by the
    // plan's own recalculation.
    QCOMPARE_NEAR(Module1::gAcuteBED, intended, 1e-6);
}

void TestDialogs::makeupWithTheRealCalculator_data()
{
    QTest::addColumn<bool>("acute");
    QTest::newRow("acute BED intended") << true;
    QTest::newRow("late BED intended") << false;
}

void TestDialogs::makeupWithTheRealCalculator()
{
    QFETCH(bool, acute);
    // The calculator's own solve, not the stand-in.
    MakeupCore::solve() = m_realSolve;
    // An empty std::function is false here, so the test stops before it could call one.
    QVERIFY(MakeupCore::solve());
    setCourse(0, 30, 200, false);
    (acute ? Module1::gCourse[0].AcuteIntended : Module1::gCourse[0].LateIntended) = true;
    setCourse(1, 12, 200, true);
    setCourse(2, 6, 200, true, 21);
    Module1::gAcuteEffects = acute;
    PlanCore::HandleTRChanged();
    const double intended = acute ? Module1::gCourse[0].AcuteBED : Module1::gCourse[0].LateBED;
    ESCWndw *calculator = ESCWndw::instance();
    calculator->show();
    // Hides the calculator on an early return as well, since a failed QVERIFY or QCOMPARE leaves
    // the function at once.
    const auto hide = qScopeGuard([calculator] { calculator->hide(); });
    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    QTest::mouseClick(w->control<QPushButton>("OKBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MakeupWndw::exists());
    const RegimenClass &made = Module1::gCourse[3];
    QVERIFY(made.include);
    QCOMPARE(made.numFractions, 12);
    QVERIFY2(made.RxFrac > 1, qPrintable(QString::number(made.RxFrac)));
    QCOMPARE_NEAR(acute ? Module1::gAcuteBED : Module1::gLateBED, intended, 1e-6);
    // The plan's recalculation shows the solved course in the calculator, its course buttons
    // included.
    QCOMPARE(calculator->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
    QCOMPARE(calculator->AltTitle()->text(),
             QStringLiteral("Makeup for ") + Module1::gCourse[0].name);
    QCOMPARE(made.name, calculator->AltTitle()->text());
    QCOMPARE(calculator->AltNumFractions()->text(), QStringLiteral("12"));
}

void TestDialogs::makeupArrowKeysLeaveTheReactionButtons()
{
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 12, 200, true);
    PlanCore::HandleTRChanged();
    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    // A widget gets keyboard focus only in an active window, so without this wait the focus check
    // below could fail by chance.
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *acute = w->control<QRadioButton>("AcuteBtn");
    QVERIFY(acute->isChecked());
    acute->setFocus();
    QCOMPARE(QApplication::focusWidget(), acute);
    // An arrow would move the check to "Late" without its flag while the dialog kept acute.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(acute, key);
        QVERIFY(acute->isChecked());
        QCOMPARE(w->control<QLabel>("MakeupBEDLabel")->text(),
                 QStringLiteral("Acute BED to makeup:"));
    }
}

void TestDialogs::makeupArrowsAndFractionField()
{
    setCourse(0, 10, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 10, 200, true);
    setCourse(2, 1, 100, false);
    PlanCore::HandleTRChanged();
    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    auto *field = w->control<QLineEdit>("NumFractions");
    auto *ok = w->control<QPushButton>("OKBtn");
    // 10 intended less 10 given.
    QCOMPARE(field->text(), QStringLiteral("0"));
    // Nothing to make up: the delivered course equals the intended one.
    QVERIFY(!ok->isEnabled());
    // Raises the intended BED by hand, so that there is something to make up. No recalculation
    // follows, and Default makes the dialog read the new value.
    Module1::gCourse[0].AcuteBED += 5;
    QTest::mouseClick(w->control<QPushButton>("DefaultBtn"), Qt::LeftButton);
    QVERIFY(!ok->isEnabled()); // 0 fractions
    auto *arrows = w->control<UpDownArrows>("NumFracArrows");
    // One pixel from the top lies on the up arrow. A plain click adds 1 to the 0; the Ctrl click
    // further down adds 5, from 1 to 6.
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::NoModifier, QPoint(arrows->width() / 2, 1));
    QCOMPARE(w->choices().makeupFractions, 1);
    QVERIFY(ok->isEnabled());
    QTest::mouseClick(arrows, Qt::LeftButton, Qt::ControlModifier, QPoint(arrows->width() / 2, 1));
    QCOMPARE(w->choices().makeupFractions, 6);
    m_beeps = 0;
    // The letter is dropped silently and the digits around it join to 15.
    typeInto(field, QStringLiteral("1a5"));
    QCOMPARE(w->choices().makeupFractions, 15);
    QCOMPARE(m_beeps, 0);
    // An empty field is refused with a beep, and the last number comes back as its text.
    typeInto(field, QStringLiteral("\b"));
    QCOMPARE(m_beeps, 1);
    QCOMPARE(field->text(), QStringLiteral("15"));
    // Zero, unlike an empty field, is accepted as a number, but it leaves no fractions to solve
    // for, so OK goes off.
    typeInto(field, QStringLiteral("0"));
    QCOMPARE(w->choices().makeupFractions, 0);
    QVERIFY(!ok->isEnabled());
}

void TestDialogs::biologyRefreshStoresNoRoundedText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<double>("opening");
    // Steps: "type:<text>", "click" (into the field), "Default", "Cancel".
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("alpha typed, clicked, Cancel")
        << int(Field::Alpha) << 0.3456 << QStringList {"type:0.4", "click", "Cancel"};
    QTest::newRow("Tpot clicked, Default, clicked, Cancel")
        << int(Field::Tpot) << 3.14159 << QStringList {"click", "Default", "click", "Cancel"};
    // The field shows three decimals: -0.16912 appears as -0.169. Were the shown text stored on a
    // refresh or a click, the last digits would be lost and Cancel could not give the opening
    // value.
    QTest::newRow("T/N power typed, clicked, Cancel")
        << int(Field::KLVTNPower) << -0.16912 << QStringList {"type:-0.2", "click", "Cancel"};
    QTest::newRow("DTk typed, clicked, Cancel")
        << int(Field::DTk) << 1.23456 << QStringList {"type:2", "click", "Cancel"};
}

void TestDialogs::biologyRefreshStoresNoRoundedText()
{
    QFETCH(int, field);
    QFETCH(double, opening);
    QFETCH(QStringList, steps);
    RegimenClass &c = Module1::gCourse[1];
    // Stored as a number, not typed, so the course holds more digits than the field can show.
    BiologyCore::storeFieldValue(c, Field(field), opening);
    const RegimenClass before = c;
    BiologyWndw *w = openBiology(&c);
    QLineEdit *edit = w->field(Field(field));
    for (const QString &step : steps) {
        // Steps are matched by their exact text, and the rows end with "Cancel" because the dialog
        // must be gone after the loop.
        if (step.startsWith(QLatin1String("type:")))
            typeInto(edit, step.mid(5));
        else if (step == QLatin1String("click"))
            QTest::mouseClick(edit, Qt::LeftButton);
        else if (step == QLatin1String("Default"))
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("DefaultBtn")),
                              Qt::LeftButton);
        else if (step == QLatin1String("Cancel"))
            QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("PushButton2")),
                              Qt::LeftButton);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!BiologyWndw::exists());
    QCOMPARE(BiologyCore::fieldValue(c, Field(field)), opening);
    // Working in one field must not store rounded text for the others either.
    for (Field other : {Field::Alpha, Field::Tpot, Field::Thalf, Field::k, Field::Tk, Field::Tgap,
                        Field::LateRepair, Field::DTk, Field::KLVdPower, Field::KLVTNPower})
        QCOMPARE(BiologyCore::fieldValue(c, other), BiologyCore::fieldValue(before, other));
}

void TestDialogs::escapeInANumericFieldCloses_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("fieldName");
    QTest::newRow("biology, alpha") << "biology"
                                    << "LQAlphaField";
    QTest::newRow("biology, power of d") << "biology"
                                         << "KLVdPower";
    QTest::newRow("makeup, fractions") << "makeup"
                                       << "NumFractions";
}

void TestDialogs::escapeInANumericFieldCloses()
{
    QFETCH(QString, dialog);
    QFETCH(QString, fieldName);
    RegimenClass &c = Module1::gCourse[1];
    c.Alpha = 0.3456;
    c.KLVdPower = 1.23456;
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(2, 12, 200, true);
    PlanCore::HandleTRChanged();
    // The slot where the make-up would be written, copied before the dialog opens.
    const RegimenClass before = Module1::gCourse[3];
    // Both dialogs are handled through the base class from here on, and the field is found by its
    // object name.
    QDialog *w = nullptr;
    if (dialog == QLatin1String("biology")) {
        w = openBiology(&c);
    } else {
        w = MakeupWndw::instance();
        w->show();
    }
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto *edit = w->findChild<QLineEdit *>(fieldName);
    QVERIFY(edit);
    // Gives Escape a real edit to undo.
    typeInto(edit, QStringLiteral("7"));
    // The field must still hold the focus, so that it is the first to receive Escape, ahead of the
    // dialog.
    QCOMPARE(QApplication::focusWidget(), edit);
    m_beeps = 0;
    QTest::keyClick(edit, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!BiologyWndw::exists() && !MakeupWndw::exists(), "Escape left the dialog open");
    // The field must not take Escape for a wrong character.
    QCOMPARE(m_beeps, 0);
    // Escape is Cancel: the opening's values, no make-up written.
    QCOMPARE(c.Alpha, 0.3456);
    QCOMPARE(c.KLVdPower, 1.23456);
    QCOMPARE(Module1::gCourse[3].include, before.include);
    QCOMPARE(Module1::gCourse[3].numFractions, before.numFractions);
}

void TestDialogs::makeupKeepsTheInterruption_data()
{
    QTest::addColumn<int>("breakDays");
    QTest::newRow("5-day break") << 5;
    QTest::newRow("20-day break") << 20;
}

void TestDialogs::makeupKeepsTheInterruption()
{
    QFETCH(int, breakDays);
    MakeupCore::solve() = m_realSolve;
    // With repopulation counted, the length of the break changes the BED, so a moved course would
    // show in the total.
    Module1::gInclProlif = true;
    // The calculator was last used for an LDR Pd-103 course.
    Module1::gAlt.isotope = kPd103;
    // Leftovers in gAlt, which the solve works on, must not find their way into the make-up for
    // these kEBRT-like fraction courses.
    ESCCore::SetCourseType(Module1::gAlt, kLDR);
    setCourse(0, 30, 200, false);
    Module1::gCourse[0].AcuteIntended = true;
    setCourse(1, 12, 200, true);
    // Needed before the next course is placed, because its start is taken from the endDate of
    // course index 1.
    PlanCore::HandleTRChanged();
    setCourse(2, 6, 200, true);
    // The 1 steps past the last treatment day. With an end on day 10 and a 5-day break, the start
    // is day 16 and days 11 to 15 are free.
    Module1::gCourse[2].startDate = Module1::gCourse[1].endDate.addDays(1 + breakDays);
    // Takes the moved start date into the BEDs and dates read below.
    PlanCore::HandleTRChanged();
    const DateTime start1 = Module1::gCourse[1].startDate, start2 = Module1::gCourse[2].startDate;
    const double expected = Module1::gCourse[0].AcuteBED; // the intended BED shown
    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    QTest::mouseClick(w->control<QPushButton>("OKBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!MakeupWndw::exists());
    QVERIFY(Msg::history().isEmpty());
    // The make-up may only be added after the given courses; closing the gap between them would
    // reach the BED in the wrong way.
    QCOMPARE(Module1::gCourse[1].startDate, start1);
    QCOMPARE(Module1::gCourse[2].startDate, start2);
    const RegimenClass &m = Module1::gCourse[3];
    QVERIFY(m.include);
    QVERIFY(m.startDate > Module1::gCourse[2].endDate);
    // The plan's own pass over the plan as written.
    PlanCore::HandleTRChanged();
    QVERIFY2(std::abs(Module1::gAcuteBED - expected) <= 1e-6,
             qPrintable(QStringLiteral("plan BED %1 Gy, intended %2 Gy")
                            .arg(Module1::gAcuteBED, 0, 'f', 9)
                            .arg(expected, 0, 'f', 9)));
}

void TestDialogs::makeupReachesTheIntendedBEDShown_data()
{
    QTest::addColumn<PlanBiology>("biology");
    QTest::addColumn<QList<PlanCourse>>("courses");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<bool>("reachable");
    for (const DialogFixtures::MakeupExample &e : DialogFixtures::makeupExamples())
        QTest::newRow(e.name) << e.biology << e.courses << e.fractions << true;

    // With the make-up in the plan the plan starts with it, and the complete course loses no
    // repopulation any more: it alone lies above the intended BED.
    PlanCourse complete {kEBRT, 29, 200};
    // Its 29 fractions are fewer than the 30 intended, so there seems to be something to make up.
    // Once it alone exceeds the target, no added dose can bring the total down, hence reachable is
    // false.
    complete.complete = true;
    QTest::newRow("complete course above the intended BED once the make-up starts the plan")
        << DialogFixtures::repopulationBiology() << QList<PlanCourse> {{kEBRT, 30, 200}, complete}
        << 1 << false;
}

void TestDialogs::makeupReachesTheIntendedBEDShown()
{
    QFETCH(PlanBiology, biology);
    QFETCH(QList<PlanCourse>, courses);
    QFETCH(int, fractions);
    QFETCH(bool, reachable);
    MakeupCore::solve() = m_realSolve;
    DialogFixtures::setPlan(biology, courses);
    const bool acute = biology.acute;
    const QString delivered = DialogFixtures::shownPlanBED(acute);
    // The first slot behind the plan's courses, where the make-up goes: with two courses, index 2.
    const RegimenClass before = Module1::gCourse[size_t(courses.size())];

    MakeupWndw *w = MakeupWndw::instance();
    w->show();
    const QString intended = w->control<QLabel>("IntendedBEDText")->text();
    // Compared as displayed text, so the dialog and the plan must agree to the digits the user
    // sees.
    QCOMPARE(intended, DialogFixtures::shownIntendedBED(acute));
    // Replaces the count the dialog proposes by the one of the row.
    typeInto(w->control<QLineEdit>("NumFractions"), QString::number(fractions));
    QCOMPARE(w->choices().makeupFractions, fractions);
    QVERIFY(w->control<QPushButton>("OKBtn")->isEnabled());
    QTest::mouseClick(w->control<QPushButton>("OKBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (reachable) {
        QVERIFY(!MakeupWndw::exists());
        QVERIFY(Msg::history().isEmpty());
        QCOMPARE(DialogFixtures::shownPlanBED(acute), intended);
        return;
    }
    // A failed solve keeps the dialog open with one message, and the plan's BED and the target
    // slot stay as they were. cleanup() closes the dialog.
    QVERIFY(MakeupWndw::exists());
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The makeup course could not be calculated."));
    QCOMPARE(DialogFixtures::shownPlanBED(acute), delivered);
    const RegimenClass &after = Module1::gCourse[size_t(courses.size())];
    QCOMPARE(after.include, before.include);
    QCOMPARE(after.RxFrac, before.RxFrac);
    QCOMPARE(after.numFractions, before.numFractions);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class has no meta-object code to link.
KALVORA_TEST(TestDialogs)
#include "tst_dialogs.moc"
