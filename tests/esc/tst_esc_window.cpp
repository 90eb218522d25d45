/*
 * Qt Test cases that send mouse and key events to the calculator window, then compare three
 * things: the course held in the global Module1::gAlt, the texts and states its widgets show, and
 * the number of beeps. The tests share the Module1 globals, so init() puts them back to one known
 * course before each test. Many tests write globals directly, and then a recalculation or a posted
 * notice has to run before the widgets are read, since an assignment alone tells the window
 * nothing. Expected texts come from the ESCCore functions applied to gAlt, which ties what is
 * shown to what is stored. Picture tests compare the window as it stands with one repainted
 * without kept pictures.
 */
#include "common/CachesSwitched.h"
#include "common/PaintCounts.h"
#include "common/QuickClicks.h"
#include "common/ScheduleBound.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "dialogs/BiologyWndw.h"
#include "esc/ESCWndw.h"
#include "esc/core/ESCTexts.h"
#include "files/KLVDocument.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/core/PlanCore.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/Radiobiology.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// The calculator window driven as a user drives it: typing, arrows, menus, presets, the
// title menu, and its course pasted into the plan.

namespace {

ESCWndw *w()
{
    return ESCWndw::instance();
}

// Ctrl+A selects the old text, so the first key replaces it. The keys arrive one at a time and the
// field passes through each prefix: "20" is first "2", then "20". A test that counts beeps or
// messages has to allow for those intermediate values.
void typeInto(QLineEdit *edit, const QString &keys)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, keys);
}

// One widget holds both arrows, and the height of the press selects one: y = 1 is in the upper
// arrow and height - 2 in the lower, which is y = 21 for an arrow pair 23 pixels high.
void clickArrow(UpDownArrows *arrows, bool up, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint at(arrows->width() / 2, up ? 1 : arrows->height() - 2);
    QTest::mouseClick(arrows, Qt::LeftButton, mods, at);
    QTest::mouseMove(arrows, at);
}

// The list opens and closes through the event loop, hence the waiting checks. By default a failed
// check in here leaves only this helper: the failure is recorded, but the calling test goes on
// with the menu at its old row.
void chooseRowByMouse(QComboBox *menu, int row)
{
    QTest::mouseClick(menu, Qt::LeftButton);
    QAbstractItemView *view = menu->view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(view->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(menu->currentIndex(), row);
}

// The press lands 6 pixels from the left edge, on the box itself. The middle of the widget can lie
// beyond the end of the label, where a click need not count.
void clickCheck(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// Menu rows of the modality pop-up: EBRT, SBRT, SRS, HDR, LDR, Perm.
int modalityRow(qint32 type)
{
    // A type that the map does not hold gives row 0.
    return Module1::gCourseTypeToMenu.value(type, 0);
}

// The title is made different from the menu name so that a test can tell which of the two reached
// the course. A preset without a rate argument gets rate 0.
PresetClass preset(const char *menuName, const char *modality, int fractions, double rate = 0)
{
    PresetClass p;
    p.menuName = QString::fromLatin1(menuName);
    p.name = QStringLiteral("Title of ") + p.menuName;
    p.modality = QString::fromLatin1(modality);
    p.numFractions = fractions;
    p.doseRate = rate;
    p.isotope = 192;
    return p;
}

// A plan of one included course of n fractions, the calculator matching its BED.
void matchPlanOf(int fractions)
{
    // Only the first course's include switch and count are written here; its other values stay as
    // init() left them.
    Module1::gCourse[0].include = true;
    Module1::gCourse[0].numFractions = fractions;
    Module1::gAlt.matchTR = true;
    // This call takes the new values to the calculator, so it must follow the assignments. The
    // events are then run so that a picture taken next already has the repaints in it.
    PlanCore::HandleTRChanged();
    QCoreApplication::processEvents();
}

QColor textColour(QWidget *widget)
{
    // A label draws its text in the WindowText role and a line edit in Text; asking for the other
    // role would return a colour the widget does not use.
    return widget->palette().color(qobject_cast<QLabel *>(widget) ? QPalette::WindowText
                                                                  : QPalette::Text);
}

} // namespace

namespace {

// Lets the pending repaints run, then compares the window's picture with the one a repaint of
// the whole window with no kept picture gives; the message names the step and the first pixel
// that differs. The pictures are kept where KALVORA_SCREENSHOTS names a folder, to compare
// builds.
QString differenceFromFreshDrawing(ESCWndw *window, const char *step)
{
    QCoreApplication::processEvents();
    // Taken before anything is forced to repaint, because this picture has to show what partial
    // updates really left on the window.
    const QImage shown = shownPixels(window);
    const QString folder = qEnvironmentVariable("KALVORA_SCREENSHOTS");
    // The step becomes part of the file name, so each step needs its own wording; a repeated one
    // would overwrite the earlier picture.
    if (!folder.isEmpty())
        shown.save(
            QDir(folder).filePath(QStringLiteral("esc-step-%1.png").arg(QLatin1String(step))));
    // update() only queues a paint, so the events must run inside this function, while the kept
    // pictures are still off. findChildren() goes down the whole tree, which also reaches controls
    // nested in group boxes.
    const QImage fresh = withoutCaches([window] {
        window->update();
        for (QWidget *child : window->findChildren<QWidget *>())
            child->update();
        QCoreApplication::processEvents();
        return shownPixels(window);
    });
    QCoreApplication::processEvents(); // what the repaint left queued
    // An empty string means the two pictures are equal; callers test for that and print the rest
    // as the failure message.
    const QString difference = firstPixelDifference(shown, fresh);
    if (!difference.isEmpty())
        return QStringLiteral("%1 (shown, then freshly drawn): %2")
            .arg(QLatin1String(step), difference);
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the test of the same name, and init() and cleanup() run around each row of it, so rows
// do not build on one another.
class TestESCWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void installsItsHooksAndPage();
    void contentAndControlGeometry_data();
    void contentAndControlGeometry();
    void typedFractionsSolveTheCourse();
    void menuPasteSolvesTheCourse();
    void resultsReadByScreenReaders();
    void refreshesNeverBeep();
    void zeroIsodoseRefused_data();
    void zeroIsodoseRefused();
    void refusedPercentageShowsTheStoredValueOnceTheEditEnds_data();
    void refusedPercentageShowsTheStoredValueOnceTheEditEnds();
    void onePercentIsTaken_data();
    void onePercentIsTaken();
    void courseLongerThanTenYearsIsRefused_data();
    void courseLongerThanTenYearsIsRefused();
    void invalidTimeShowsStoredValue();
    void arrowsKeepTheirOwnBound_data();
    void arrowsKeepTheirOwnBound();
    void warningColoursResetOnModalityChange();
    void modalityShowsItsControls_data();
    void modalityShowsItsControls();
    void radionuclideMenuNeedsNoPlanWindow();
    void matchBoxFollowsPlan();
    void openedPlanShowsItsEquivalentCourse_data();
    void openedPlanShowsItsEquivalentCourse();
    void matchBoxesShowTheOpenedSwitch_data();
    void matchBoxesShowTheOpenedSwitch();
    void quickPairOnACheckBoxIsTwoClicks();
    void presetsInstalledAndForgotten();
    void ldrPresetMeetsItsRate();
    void sbrtPresetAfterSrsPreset();
    void titleMenuWritesTitleOnly();
    void copyCourseIntoPlanKeepsBED_data();
    void copyCourseIntoPlanKeepsBED();
    void biologyDialogOkSolvesAgain();
    void hideAndClose();
    void refreshShowsTheNewCourse();
    void hiddenWindowCatchesUpWhenShown();
    void repaintedPartsMatchAFreshDrawing();
    void targetFieldDrawsAsTheStyle();
    void screenshots_data();
    void screenshots();

private:
    // Raised by the handler that init() installs. Tests compare it exactly, so that a second beep
    // for one edit fails as much as a missing one.
    int m_beeps = 0;
};

// Gives each test the same start: an EBRT course of 30 fractions solved for a BED of 60, not
// matched to the plan. The 60 that many tests expect comes from here.
void TestESCWindow::init()
{
    // Comes first, because it would overwrite the course values set further down.
    Module1::InitGlobals();
    App::instance()->setQuitting(false);
    // Answers each message with 0 at once, so no message box waits for a click. The messages can
    // still be read from Msg::history().
    Msg::setHandler([](const Msg::Request &) { return 0; });
    m_beeps = 0;
    // The handler holds a pointer to this object, which is why cleanup() takes it out again.
    Msg::setBeepHandler([this] { ++m_beeps; });
    // Makes the plan window when none exists, as after the test that deletes it.
    KLVWndw::instance();
    // With matching on, the target would follow the plan's BED and the 60 set on the next line
    // would not be the one solved for.
    Module1::gAlt.matchTR = false;
    Module1::gAlt.targetBED = 60;
    Module1::gAlt.type = kEBRT;
    Module1::gAlt.numFractions = 30;
    // The course is solved before the notice is posted, so that the fields are filled with solved
    // values.
    w()->Init();
    w()->UpdateAltPresetMenu();
    w()->CalcAltRegimen();
    w()->UpdateAltCourseBtns();
    PlanNotices::post(PlanNotices::Calculator);
    w()->show();
    w()->activateWindow();
    // Clicks, focus and isVisible() checks all need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    // Cleared a second time, so that a beep during the set-up is not charged to the test.
    m_beeps = 0;
}

void TestESCWindow::cleanup()
{
    Msg::setBeepHandler({});
}

void TestESCWindow::installsItsHooksAndPage()
{
    // Each hook is a callable that may be empty; the conversion to bool asks whether the window
    // has filled it, without calling it.
    QVERIFY(bool(WindowHooks::esc().invalidatePreset));
    QVERIFY(bool(WindowHooks::esc().typeNumFractions));
    QVERIFY(bool(WindowHooks::esc().position.geometry));
    QVERIFY(Printing::windowProducer(Printing::kESCWindow).isValid());
    QVERIFY(Printing::documentProducer(Printing::kESCDocument).isValid());
    // The plan's recalculation reaches the window: it shows its course solved for the plan's
    // new BED.
    matchPlanOf(30);
    // Remembered while the plan has 30 fractions, for comparison with the text after the change to
    // 20.
    const QString dose = w()->AltTotalDose()->text();
    Module1::gCourse[0].numFractions = 20;
    PlanCore::HandleTRChanged();
    // Both checks are needed: the first shows that the recalculation reached the window at all,
    // the second that the new text belongs to the course now stored.
    QVERIFY(w()->AltTotalDose()->text() != dose);
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
}

void TestESCWindow::contentAndControlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Positions are relative to the content widget, as x, y, width and height. The banner runs
    // from 20 to 20 + 426 = 446 and the Hide button ends at 376 + 70 = 446, which leaves a margin
    // of 20 in the content width of 466.
    QTest::newRow("banner canvas") << "AltBEDCanvas" << QRect(20, 22, 426, 84);
    QTest::newRow("target field") << "AltTargetBED" << QRect(156, 130, 60, 20);
    QTest::newRow("preset menu") << "AltPresetMenu" << QRect(156, 220, 280, 20);
    QTest::newRow("fractions arrows") << "AltNumFracArrows" << QRect(223, 399, 13, 23);
    QTest::newRow("Rx fraction text") << "AltDosePerFraction" << QRect(164, 500, 264, 26);
    QTest::newRow("Hide button") << "OKButton" << QRect(376, 638, 70, 20);
}

void TestESCWindow::contentAndControlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QWidget *content = w()->centralWidget();
    QCOMPARE(content->size(), QSize(466, 680));
    auto *control = content->findChild<QWidget *>(name);
    QVERIFY(control);
    // A control's own position counts from its direct parent, which may be a group box. Mapping
    // its corner to the content widget puts all rows in one coordinate system.
    QCOMPARE(QRect(control->mapTo(content, QPoint()), control->size()), geometry);
}

void TestESCWindow::typedFractionsSolveTheCourse()
{
    typeInto(w()->AltNumFractions(), QStringLiteral("20"));
    QCOMPARE(Module1::gAlt.numFractions, 20);
    QCOMPARE_NEAR(Module1::gAlt.AcuteBED, 60, 1e-9);
    // The BED is worked out again from the course's fields, on a copy so that gAlt stays
    // untouched. This catches a stored AcuteBED of 60 that the solved dose does not actually give.
    RegimenClass c = Module1::gAlt;
    Module1::CalcCourseBED(c);
    QCOMPARE_NEAR(c.AcuteBED, 60, 1e-9);
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
    QCOMPARE(m_beeps, 0);
}

// Edit > Paste chosen from the menu is the user's edit of the field, as Ctrl+V is.
void TestESCWindow::menuPasteSolvesTheCourse()
{
    // The menu commands act on the field with the focus in the active window, so the test waits
    // until the calculator is active.
    w()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w()));
    typeInto(w()->AltNumFractions(), QStringLiteral("25"));
    QCOMPARE(Module1::gAlt.numFractions, 25);
    QApplication::clipboard()->setText(QStringLiteral("20"));
    // Without this selection the paste would go in at the cursor behind the typed text and give
    // "2520" instead of "20".
    ESCMenuBar::instance()->item(QStringLiteral("EditSelectAll"))->trigger();
    ESCMenuBar::instance()->item(QStringLiteral("EditPaste"))->trigger();
    QCOMPARE(w()->AltNumFractions()->text(), QStringLiteral("20"));
    QCOMPARE(Module1::gAlt.numFractions, 20);
    QCOMPARE_NEAR(Module1::gAlt.AcuteBED, 60, 1e-9);
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
    QCOMPARE(m_beeps, 0);
}

// A screen reader reads each result as a read-only text: its text interface gives the text
// shown, also after the result changes.
void TestESCWindow::resultsReadByScreenReaders()
{
    // The second round changes the result, which would expose an interface that still reads out
    // the first text.
    for (const QString &fractions : {QStringLiteral("30"), QStringLiteral("20")}) {
        typeInto(w()->AltNumFractions(), fractions);
        // Built inside the loop, after the typing, because the expected texts are taken from gAlt
        // as it is at that moment.
        const struct
        {
            const char *name;
            QString shown;
        } results[] = {
            {"AltDosePerFraction", ESCCore::rxFractionText(Module1::gAlt)},
            {"AltDpF2Label", ESCCore::doseFractionText(Module1::gAlt)},
        };
        for (const auto &r : results) {
            const QString name = QLatin1String(r.name);
            auto *box = w()->findChild<QWidget *>(name);
            QVERIFY(box);
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(box);
            QVERIFY(reader);
            // A widget that offers no text interface gives null here; the check on the next line
            // stops the test before it is used.
            QAccessibleTextInterface *text = reader->textInterface();
            QVERIFY2(text, qPrintable(name + " has no text to read"));
            QCOMPARE(text->text(0, text->characterCount()), r.shown);
            QVERIFY2(reader->state().readOnly, qPrintable(name + " reads as editable"));
        }
        // The name a reader announces is the caption beside the box, kept apart from the value
        // that the text interface gives.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(w()->findChild<QWidget *>("AltDosePerFraction"))
                ->text(QAccessible::Name),
            QStringLiteral("Rx fraction:"));
    }
}

// Mend: a refresh writes stored values (0 fractions reads "0") and validates nothing.
void TestESCWindow::refreshesNeverBeep()
{
    // Written straight into the course, past the checks that typing would meet, to bring an
    // unusable value into a refresh.
    Module1::gAlt.numFractions = 0;
    w()->CalcAltRegimen();
    PlanNotices::post(PlanNotices::Calculator);
    QCOMPARE(w()->AltNumFractions()->text(), QStringLiteral("0"));
    // A press left in the fields (their flags set) does not turn the next refresh into edits.
    QTest::mouseClick(w()->AltNumFractions(), Qt::LeftButton);
    QTest::mouseClick(w()->AltDoseRxPct(), Qt::LeftButton);
    // Set again after the two presses, so that the refresh meets both unusable values while the
    // fields have been clicked.
    Module1::gAlt.numFractions = 0;
    Module1::gAlt.doseRxPct = 0; // as a damaged document can hold it
    PlanCore::HandleTRChanged();
    w()->UpdateAltCourseBtns();
    QCOMPARE(m_beeps, 0);
    QCOMPARE(Module1::gAlt.numFractions, 0);
    QCOMPARE(w()->AltDoseRxPct()->text(), QStringLiteral("0.0"));
    // Zero fractions and a zero percentage can both end up as divisors, and the quotient would
    // print as nan or inf. The three result texts are searched for either.
    for (const QString &t : {w()->AltTotalDose()->text(), w()->AltDosePerFraction()->toPlainText(),
                             w()->AltDpF2Label()->toPlainText()})
        QVERIFY2(!t.contains(QLatin1String("nan")) && !t.contains(QLatin1String("inf")),
                 qPrintable(t));
}

void TestESCWindow::zeroIsodoseRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("Rx to % isodose") << "AltDoseRxPct";
    QTest::newRow("Calculate BED to") << "AltDoseTxPct";
}

// Mend: 0 % is refused with a beep; the typed text stays and the course keeps its value.
void TestESCWindow::zeroIsodoseRefused()
{
    QFETCH(QString, field);
    auto *edit = w()->centralWidget()->findChild<QLineEdit *>(field);
    // The dose per fraction is kept as a number before the edit; comparing it afterwards shows
    // that the refused value did not start a solve with a different outcome.
    const double rx = Module1::gAlt.RxFrac;
    typeInto(edit, QStringLiteral("0"));
    // Ctrl+A followed by one key is a single change of the text, so exactly one beep is due.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(edit->text(), QStringLiteral("0"));
    QCOMPARE(Module1::gAlt.doseRxPct, 100.0);
    QCOMPARE(Module1::gAlt.doseTxPct, 100.0);
    QCOMPARE(Module1::gAlt.RxFrac, rx);
    // Going on to type 90 is taken.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The field is empty after the backspace and passes through "9" on its way to "90", so the
    // final percentage is the one from the last key.
    QTest::keyClicks(edit, QStringLiteral("90"));
    // Both rows share this test; the field's name decides which of the two percentages must have
    // taken the value.
    QCOMPARE(field == QLatin1String("AltDoseRxPct") ? Module1::gAlt.doseRxPct
                                                    : Module1::gAlt.doseTxPct,
             90.0);
}

// A percentage the course cannot use is refused with a beep, as in the plan window: below 1 %
// no isodose line can carry the prescription. The text stays while it is typed and gives way
// to the course's percentage when the edit ends.
void TestESCWindow::refusedPercentageShowsTheStoredValueOnceTheEditEnds_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");
    // "0" is one key and so can be typed. The longer texts are pasted because typing them would
    // pass through shorter refused texts: "0.99" starts with "0", and the count of one beep would
    // no longer hold.
    QTest::newRow("Rx %: 0 typed") << "AltDoseRxPct"
                                   << "0" << false;
    QTest::newRow("Rx %: 0.0000001 pasted") << "AltDoseRxPct"
                                            << "0.0000001" << true;
    QTest::newRow("Rx %: 0.99 pasted") << "AltDoseRxPct"
                                       << "0.99" << true;
    QTest::newRow("Rx %: letters pasted") << "AltDoseRxPct"
                                          << "abc" << true;
    QTest::newRow("Rx %: negative pasted") << "AltDoseRxPct"
                                           << "-5" << true;
    QTest::newRow("BED %: 0 typed") << "AltDoseTxPct"
                                    << "0" << false;
    QTest::newRow("Rx %: 0.5 pasted") << "AltDoseRxPct"
                                      << "0.5" << true;
    QTest::newRow("BED %: 0.5 pasted") << "AltDoseTxPct"
                                       << "0.5" << true;
    QTest::newRow("BED %: 0.99 pasted") << "AltDoseTxPct"
                                        << "0.99" << true;
    QTest::newRow("BED %: letters pasted") << "AltDoseTxPct"
                                           << "abc" << true;
    QTest::newRow("BED %: negative pasted") << "AltDoseTxPct"
                                            << "-5" << true;
}

void TestESCWindow::refusedPercentageShowsTheStoredValueOnceTheEditEnds()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, pasted);
    w()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w()));
    auto *edit = w()->centralWidget()->findChild<QLineEdit *>(field);
    // The start value differs from each text in the table, so its return after Tab is a visible
    // change.
    QCOMPARE(edit->text(), QStringLiteral("100.0"));
    // A copy of the whole course, since it is compared field by field and also used below to
    // produce the expected dose text.
    const RegimenClass before = Module1::gAlt;
    if (pasted) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        typeInto(edit, text);
    }
    QCOMPARE(m_beeps, 1);
    // Still the refused text: nothing is put back while the field has the focus.
    QCOMPARE(edit->text(), text);
    // Tab ends the edit.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), QStringLiteral("100.0"));
    // The count stays at one, so neither the end of the edit nor writing the stored percentage
    // back is treated as another refusal.
    QCOMPARE(m_beeps, 1);
    QCOMPARE(Module1::gAlt.doseRxPct, before.doseRxPct);
    QCOMPARE(Module1::gAlt.doseTxPct, before.doseTxPct);
    QCOMPARE(Module1::gAlt.RxFrac, before.RxFrac);
    QCOMPARE(Module1::gAlt.AcuteBED, before.AcuteBED);
    // The text is formed from the copy taken before the edit. Forming it from gAlt would also pass
    // if course and window had changed together.
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(before));
}

// 1 % is the lowest percentage taken, in either percentage field.
void TestESCWindow::onePercentIsTaken_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("Rx to % isodose") << "AltDoseRxPct";
    QTest::newRow("Calculate BED to") << "AltDoseTxPct";
}

void TestESCWindow::onePercentIsTaken()
{
    QFETCH(QString, field);
    auto *edit = w()->centralWidget()->findChild<QLineEdit *>(field);
    typeInto(edit, QStringLiteral("1"));
    // Together with the refused 0.99 in the table above, this fixes the limit: 0.99 beeps, 1 does
    // not.
    QCOMPARE(m_beeps, 0);
    QCOMPARE(field == QLatin1String("AltDoseRxPct") ? Module1::gAlt.doseRxPct
                                                    : Module1::gAlt.doseTxPct,
             1.0);
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
}

// A count, a time or a week that would need more than ten years of treatment days is refused
// with the plan window's message, at once: the course goes back to what it held when the
// typing began and shows its own days again.
void TestESCWindow::courseLongerThanTenYearsIsRefused_data()
{
    // The edit column names the control, and its class decides what the test does with it: a line
    // edit is typed or pasted into, a menu is set to its first row, and arrows are clicked up
    // once. A count of -1 asks for the largest count that still fits, worked out in the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("keys");
    // clang-format off
    QTest::newRow("fractions 2700 typed")              << int(kEBRT) << 30  << "AltNumFractions" << "2700";
    // The prefix marks a paste and is cut off by mid(6), which leaves "99999". All digits then
    // arrive as one change.
    QTest::newRow("fractions 99999 pasted")            << int(kEBRT) << 30  << "AltNumFractions" << "paste:99999";
    // 30 fractions of 9999 hours are 299970 hours, about 12499 days. One key earlier, 999 hours
    // give 29970 hours or about 1249 days, which is within the limit of 3653, so the refusal comes
    // with the last digit.
    QTest::newRow("LDR, 9999 h a fraction typed")      << int(kLDR)  << 30  << "AltTime"         << "9999";
    // At 24 hours each, 5000 fractions take about 5000 days, over the limit, while the 500 before
    // the last key take about 500.
    QTest::newRow("LDR, 5000 fractions of 24 h typed") << int(kLDR)  << 30  << "AltNumFractions" << "5000";
    // 999 fractions at one a week need about 999 weeks, near 7000 days. At five a week they fit in
    // about 200 weeks, so the starting course is valid and only the change of the menu breaks the
    // limit.
    QTest::newRow("once a week for 999 fractions")     << int(kEBRT) << 999 << "AltTxDaysPerWkMenu" << "";
    QTest::newRow("fractions arrow up past the bound, once a week") << int(kEBRT) << -1 << "AltNumFracArrows" << "";
    // clang-format on
}

void TestESCWindow::courseLongerThanTenYearsIsRefused()
{
    QFETCH(int, type);
    QFETCH(int, fractions);
    QFETCH(QString, edit);
    QFETCH(QString, keys);
    Module1::gAlt.type = type;
    Module1::gAlt.numFractions = fractions;
    Module1::gAlt.time = 24;
    Module1::gAlt.Tgap = 0;
    // From a Monday, Monday to Friday: 2610 fractions are the most within ten years.
    Module1::gAlt.autoStart = false;
    Module1::gAlt.startDate = DateTime::fromDate(QDate(2009, 3, 2), 12);
    // Starting at the largest count that fits makes one click up enough to be refused.
    if (fractions < 0) {
        Module1::gAlt.numFractions = mostFractionsOnceAWeek(Module1::gAlt);
        Module1::SetCourseFrac(Module1::gAlt, 1);
    }
    // The values above were written directly, so buttons, solution and fields are brought up to
    // date before the state to return to is recorded.
    w()->UpdateAltCourseBtns();
    w()->CalcAltRegimen();
    PlanNotices::post(PlanNotices::Calculator);
    const RegimenClass before = Module1::gAlt;
    const QString days = w()->AltDaysText()->text();
    // The starting course must itself be within the limit. For the weekday course, 2610 fractions
    // are 522 weeks of five; the last falls on a Friday, day 522 x 7 - 2 = 3652. One more would
    // fall on the following Monday, day 3655.
    QVERIFY(before.numDays <= 3653);
    // Emptied here so that the single message counted below can only come from the edit.
    Msg::clearHistory();
    auto *control = w()->centralWidget()->findChild<QWidget *>(edit);
    QVERIFY(control);
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        if (keys.startsWith(QLatin1String("paste:"))) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(keys.mid(6));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else {
            typeInto(field, keys);
        }
        // The text goes back to the value from before the typing, not to the last prefix that was
        // accepted: after "2700" the field must read 30 and not 270.
        QCOMPARE(field->text(),
                 edit == QLatin1String("AltTime") ? QStringLiteral("24.00")
                                                  : QString::number(fractions));
    } else if (auto *menu = qobject_cast<QComboBox *>(control)) {
        menu->setFocus();
        // Home moves to the first row, one day a week. A row is the number of days less one, so a
        // course of five days a week has to be back at row 4 after the refusal.
        QTest::keyClick(menu, Qt::Key_Home);
        QCOMPARE(menu->currentIndex(), before.TxDaysPerWk - 1);
    } else {
        clickArrow(qobject_cast<UpDownArrows *>(control), true);
    }
    // One message for the whole edit, however many keys were sent.
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The course would need more than ten years of treatment days."));
    // The solved values are compared as well as the edited ones, since restoring only the count
    // would leave days and dose of the refused course behind.
    const RegimenClass &c = Module1::gAlt;
    QCOMPARE(c.numFractions, before.numFractions);
    QCOMPARE(c.time, before.time);
    QCOMPARE(c.TxDaysPerWk, before.TxDaysPerWk);
    QCOMPARE(c.numDays, before.numDays);
    QCOMPARE(c.RxFrac, before.RxFrac);
    QCOMPARE(w()->AltDaysText()->text(), days);
    QCOMPARE(w()->AltNumFractions()->text(), QString::number(before.numFractions));
    // The message takes the place of the beep that a refused percentage gives.
    QCOMPARE(m_beeps, 0);
}

void TestESCWindow::invalidTimeShowsStoredValue()
{
    Module1::gAlt.type = kLDR;
    Module1::gAlt.time = 24;
    w()->UpdateAltCourseBtns();
    PlanNotices::post(PlanNotices::Calculator);
    w()->AltTime()->setFocus();
    // End puts the cursor behind "24.00" with nothing selected, so the point is added to the text;
    // typed over a selection it would replace the number.
    QTest::keyClick(w()->AltTime(), Qt::Key_End);
    // A second decimal point.
    QTest::keyClicks(w()->AltTime(), QStringLiteral("."));
    QCOMPARE(m_beeps, 1);
    // This field shows the stored time again at once, unlike the percentage fields, which keep a
    // refused text until the edit ends.
    QCOMPARE(w()->AltTime()->text(), QStringLiteral("24.00"));
    QCOMPARE(Module1::gAlt.time, 24.0);
}

void TestESCWindow::arrowsKeepTheirOwnBound_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("control");
    QTest::addColumn<int>("expected");
    QTest::newRow("Down at 1 stays") << 1 << false << false << 1;
    // The Control rows start two away from a bound and must end on it: 3 gives 1 and 997 gives
    // 999, never a value past them.
    QTest::newRow("Control-Down from 3") << 3 << false << true << 1;
    QTest::newRow("Control-Up from 997") << 997 << true << true << 999;
    // A count already above 999 goes down by one; it is not pulled to 999 first.
    QTest::newRow("Down from 1500") << 1500 << false << false << 1499;
    QTest::newRow("Up from 0") << 0 << true << false << 1;
}

void TestESCWindow::arrowsKeepTheirOwnBound()
{
    QFETCH(int, start);
    QFETCH(bool, up);
    QFETCH(bool, control);
    QFETCH(int, expected);
    // Set in the course and then posted, so that starts such as 0 and 1500 reach the field without
    // being typed.
    Module1::gAlt.numFractions = start;
    PlanNotices::post(PlanNotices::Calculator);
    clickArrow(w()->AltNumFracArrows(), up, control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(Module1::gAlt.numFractions, expected);
    QCOMPARE(w()->AltNumFractions()->text(), QString::number(expected));
}

// Mend: every modality sets the warning colours, so no red is left from an earlier one.
void TestESCWindow::warningColoursResetOnModalityChange()
{
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kSRS));
    typeInto(w()->AltNumFractions(), QStringLiteral("8"));
    // For SRS the warning for 8 fractions is the field's background, so the Base role is read
    // here; the later EBRT warning is the text colour of the total dose. The test takes each kind
    // through one change of modality.
    QCOMPARE(w()->AltNumFractions()->palette().color(QPalette::Base), Module1::gLightRedC);
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kEBRT));
    QCOMPARE(w()->AltNumFractions()->palette().color(QPalette::Base), Module1::gWhiteC);
    QCOMPARE(textColour(w()->AltNumFractions()), Module1::gBlackC);

    typeInto(w()->AltNumFractions(), QStringLiteral("4"));
    // The warning must be seen first; otherwise the black text checked after the change to HDR
    // would prove nothing.
    QCOMPARE(textColour(w()->AltTotalDose()), ESCCore::kWarningRed);
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kHDR));
    QCOMPARE(textColour(w()->AltTotalDose()), Module1::gBlackC);
    QCOMPARE(Module1::gAlt.type, qint32(kHDR));
}

void TestESCWindow::modalityShowsItsControls_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("isotope");
    QTest::addColumn<bool>("fractions");
    QTest::addColumn<bool>("bid");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("rate");
    // The columns say which groups of controls the modality shows. A permanent implant, for
    // example, has a radionuclide and a rate but no fractions, no BID box and no time.
    QTest::newRow("EBRT") << qint32(kEBRT) << false << true << true << false << false;
    QTest::newRow("HDR") << qint32(kHDR) << true << true << true << false << false;
    QTest::newRow("LDR") << qint32(kLDR) << true << true << false << true << true;
    QTest::newRow("Perm") << qint32(kPerm) << true << false << false << false << true;
}

void TestESCWindow::modalityShowsItsControls()
{
    QFETCH(qint32, type);
    QFETCH(bool, isotope);
    QFETCH(bool, fractions);
    QFETCH(bool, bid);
    QFETCH(bool, time);
    QFETCH(bool, rate);
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(type));
    QCOMPARE(Module1::gAlt.type, type);
    QCOMPARE(w()->AltIsotopeMenu()->isVisible(), isotope);
    QCOMPARE(w()->AltThalfText()->isVisible(), isotope);
    QCOMPARE(w()->AltNumFractions()->isVisible(), fractions);
    QCOMPARE(w()->AltBIDCheckBox()->isVisible(), bid);
    QCOMPARE(w()->AltTime()->isVisible(), time);
    QCOMPARE(w()->AltDoseRate()->isVisible(), rate);
    // These two depend on the type alone and so have no column: the fraction text is hidden only
    // for Perm, and the days a week for both LDR and Perm.
    QCOMPARE(w()->AltDosePerFraction()->isVisible(), type != kPerm);
    QCOMPARE(w()->AltTxDaysPerWkMenu()->isVisible(), type != kLDR && type != kPerm);
}

void TestESCWindow::radionuclideMenuNeedsNoPlanWindow()
{
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kHDR));
    // QWidget has a virtual destructor, so deleting through the base pointer still runs the
    // destructor of KLVWndw. A later init() makes the window again.
    delete static_cast<QWidget *>(KLVWndw::instance());
    // exists() only asks; calling instance() here would make the very window whose absence is
    // being tested.
    QVERIFY(!KLVWndw::exists());
    // Cs-137, then Au-198: one of them is a change of the menu, whatever it showed.
    for (const auto &[row, code] : {std::pair {3, 137}, std::pair {5, 198}}) {
        chooseRowByMouse(w()->AltIsotopeMenu(), row);
        QCOMPARE(Module1::gAlt.isotope, code);
        QCOMPARE(Module1::gAlt.RBE, Module1::GetIsotopeRBE(code));
        // Rebuilds the controls from the course. The menu must find its row from the isotope code
        // without the plan window: 137 is row 3 and 198 is row 5.
        w()->UpdateAltCourseBtns();
        QCOMPARE(w()->AltIsotopeMenu()->currentIndex(), row);
    }
    QVERIFY2(!KLVWndw::exists(), "the calculator made a plan window to number its menu");
}

void TestESCWindow::matchBoxFollowsPlan()
{
    // The box matches the BED of the effects shown: the acute one here, whatever the window's
    // set-up left shown (run alone, the late effects).
    Module1::gAcuteEffects = true;
    // Written without a recalculation of the plan, so the box has a known value to match that
    // differs from the target of 60.
    Module1::gAcuteBED = 55;
    clickCheck(w()->AltMatchTRCheckBox());
    QVERIFY(Module1::gAlt.matchTR);
    // A matched target comes from the plan, so its field is closed to typing while it shows the
    // plan's 55.
    QVERIFY(!w()->AltTargetBED()->isEnabled());
    QCOMPARE(w()->AltTargetBED()->text(), QStringLiteral("55.00"));
    QCOMPARE_NEAR(Module1::gAlt.AcuteBED, 55, 1e-9);
    clickCheck(w()->AltMatchTRCheckBox());
    QVERIFY(!Module1::gAlt.matchTR);
    QVERIFY(w()->AltTargetBED()->isEnabled());
    // Switching the match off solves for 60 again, so the user's own target has to survive the
    // time spent matched.
    QCOMPARE_NEAR(Module1::gAlt.AcuteBED, 60, 1e-9);
}

void TestESCWindow::openedPlanShowsItsEquivalentCourse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::newRow("LDR, window shown") << int(kLDR) << true;
    // With the window hidden the file is opened while nothing is being displayed, so the controls
    // have to catch up when it is shown.
    QTest::newRow("LDR, window hidden") << int(kLDR) << false;
    QTest::newRow("EBRT, window hidden") << int(kEBRT) << false;
}

void TestESCWindow::openedPlanShowsItsEquivalentCourse()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    // Saved titled "ESC": LDR of Ir-192, or EBRT three days a week.
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(type));
    // Both choices move a menu away from its start: row 4 is Ir-192, and row 2 is three days a
    // week, since a row is the days less one.
    if (type == kLDR)
        chooseRowByMouse(w()->AltIsotopeMenu(), 4);
    else
        chooseRowByMouse(w()->AltTxDaysPerWkMenu(), 2);
    typeInto(w()->AltTitle(), QStringLiteral("ESC"));
    // The same functions read the controls before saving and after opening, so both lists have the
    // same order and can be compared whole.
    const auto menus = [] {
        return QList<int> {w()->AltCourseTypemenu()->currentIndex(),
                           w()->AltIsotopeMenu()->currentIndex(),
                           w()->AltTxDaysPerWkMenu()->currentIndex()};
    };
    // isVisible() is false for every control in a hidden window. That is why the hidden rows show
    // the window again before this list is read a second time.
    const auto rows = [] {
        return QList<bool> {w()->AltIsotopeMenu()->isVisible(), w()->AltTime()->isVisible(),
                            w()->AltDoseRate()->isVisible(), w()->AltTxDaysPerWkMenu()->isVisible(),
                            w()->AltBIDCheckBox()->isEnabled()};
    };
    const QList<int> savedMenus = menus();
    const QList<bool> savedRows = rows();
    const QString rbe = w()->AltRBE()->text();
    // The folder and the saved plan are removed when this object goes out of scope, so it has to
    // last until the file has been opened.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("esc.klv"));
    QVERIFY(Module1::SaveKLVFile(path));

    // Another plan: a new one, its calculator an EBRT course named "Equivalent regimen".
    KLVWndw::instance()->DoNew();
    QCOMPARE(w()->AltTitle()->text(), QStringLiteral("Equivalent regimen"));
    if (!shown)
        w()->hide();
    QVERIFY(KLVWndw::instance()->OpenFile(path));
    if (!shown) {
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
    }
    QCOMPARE(w()->AltTitle()->text(), QStringLiteral("ESC"));
    QCOMPARE(menus(), savedMenus);
    QCOMPARE(rows(), savedRows);
    QCOMPARE(w()->AltRBE()->text(), rbe);
}

void TestESCWindow::matchBoxesShowTheOpenedSwitch_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Match IMR BED") << "AltMatchTRCheckBox";
    QTest::newRow("Match IMR Calendar") << "AltStartDayCheckBox";
}

void TestESCWindow::matchBoxesShowTheOpenedSwitch()
{
    QFETCH(QString, box);
    QCheckBox *check = w()->findChild<QCheckBox *>(box);
    QVERIFY(check);
    // A reference into the global course, so each later comparison reads the current switch, also
    // after the file has been loaded into it.
    bool &stored = box == QLatin1String("AltMatchTRCheckBox") ? Module1::gAlt.matchTR
                                                              : Module1::gAlt.autoStart;
    // Saved one way, clicked the other, then the file opened.
    const bool saved = stored;
    QCOMPARE(check->isChecked(), saved);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("match.klv"));
    QVERIFY(Module1::SaveKLVFile(path));
    // The click makes box and switch differ from the file, which leaves the opening something to
    // restore.
    clickCheck(check);
    QCOMPARE(stored, !saved);
    QVERIFY(KLVWndw::instance()->OpenFile(path));
    QCOMPARE(stored, saved);
    QCOMPARE(check->isChecked(), saved);
    // Checked in both rows: the target field is open exactly when the course is not matched,
    // whichever switch was clicked.
    QCOMPARE(w()->AltTargetBED()->isEnabled(), !Module1::gAlt.matchTR);
    // A click does what the box shows, also where the box was written out of step.
    clickCheck(check);
    QCOMPARE(check->isChecked(), !saved);
    QCOMPARE(stored, !saved);
    // setChecked() writes the box without a click, so the box shows saved while the switch holds
    // !saved. The next click turns the box to !saved, and the switch must agree. A handler that
    // inverted the switch instead of copying the box would end at saved and fail.
    check->setChecked(saved);
    clickCheck(check);
    QCOMPARE(check->isChecked(), !saved);
    QCOMPARE(stored, !saved);
}

void TestESCWindow::quickPairOnACheckBoxIsTwoClicks()
{
    // The second press of the pair comes as a double click.
    QCheckBox *box = w()->AltMatchTRCheckBox();
    const bool before = Module1::gAlt.matchTR;
    QCOMPARE(box->isChecked(), before);
    // Two changes cancel out. If the second press were lost, box and switch would both end at the
    // opposite value.
    QuickClicks::pair(box, Qt::NoModifier, QPoint(6, box->height() / 2));
    QCOMPARE(Module1::gAlt.matchTR, before);
    QCOMPARE(box->isChecked(), before);
    QCOMPARE(w()->AltTargetBED()->isEnabled(), !before);
}

void TestESCWindow::presetsInstalledAndForgotten()
{
    Module1::gPresets = {preset("Prostate HDR", "HDR", 2), preset("Brain SRS", "SRS", 1)};
    // The presets are altered before the menu is built from them, and gNumPresets is kept in step
    // with the list by hand.
    Module1::gPresets[0].RBE = 0;
    Module1::gPresets[0].doseTxPct = 95;
    Module1::gNumPresets = 2;
    w()->UpdateAltPresetMenu();
    // Two presets and the entry "none" in row 0, so preset i of the list stands in row i + 1.
    QCOMPARE(w()->AltPresetMenu()->count(), 3);
    QCOMPARE(w()->AltPresetMenu()->currentText(), QStringLiteral("none"));

    chooseRowByMouse(w()->AltPresetMenu(), 1);
    // A reference rather than a copy, so the checks further down see the course after each later
    // edit.
    const RegimenClass &alt = Module1::gAlt;
    QCOMPARE(w()->gPresetName, QStringLiteral("Prostate HDR"));
    QCOMPARE(alt.type, qint32(kHDR));
    QCOMPARE(alt.numFractions, 2);
    QCOMPARE(alt.isotope, 192);
    QCOMPARE(alt.doseTxPct, 95.0);
    // The course takes the preset's title, not the name shown in the menu.
    QCOMPARE(alt.name, QStringLiteral("Title of Prostate HDR"));
    QCOMPARE(w()->AltTitle()->text(), alt.name);
    QCOMPARE(w()->AltCourseTypemenu()->currentIndex(), modalityRow(kHDR));
    QCOMPARE_NEAR(alt.AcuteBED, 60, 1e-9);

    // A Tx % edit keeps the preset, a fractions edit forgets it.
    typeInto(w()->AltDoseTxPct(), QStringLiteral("96"));
    QCOMPARE(w()->AltPresetMenu()->currentIndex(), 1);
    typeInto(w()->AltNumFractions(), QStringLiteral("3"));
    QCOMPARE(w()->AltPresetMenu()->currentIndex(), 0);
    // Forgetting the preset resets the name as well as the menu row, but leaves the course it
    // installed, hence the type is still HDR below.
    QCOMPARE(w()->gPresetName, QStringLiteral("none"));
    QCOMPARE(alt.type, qint32(kHDR));
    QCOMPARE(m_beeps, 0);
}

void TestESCWindow::ldrPresetMeetsItsRate()
{
    Module1::gPresets = {preset("LDR cervix", "LDR", 2, 50)};
    Module1::gNumPresets = 1;
    w()->UpdateAltPresetMenu();
    chooseRowByMouse(w()->AltPresetMenu(), 1);
    const RegimenClass &alt = Module1::gAlt;
    QCOMPARE(alt.type, qint32(kLDR));
    // The preset gives a rate but no time, so the time has to be found by the window.
    QVERIFY(alt.time > 1);
    // The solve that follows meets the rate to within the fine step.
    QVERIFY2(std::fabs(alt.doseRate - 50) < 1, qPrintable(QString::number(alt.doseRate)));
    // The BED is held much more closely than the rate, which may be off by up to 1: the target has
    // priority.
    QCOMPARE_NEAR(alt.AcuteBED, 60, 1e-9);
    QCOMPARE(w()->AltDoseRate()->text(), Format(alt.doseRate, QStringLiteral("###.00")));
}

void TestESCWindow::sbrtPresetAfterSrsPreset()
{
    Module1::gPresets = {preset("Brain SRS", "SRS", 1), preset("Lung SBRT", "SBRT", 3)};
    Module1::gNumPresets = 2;
    w()->UpdateAltPresetMenu();
    // The first preset leaves SRS settings in the course, which the second one then has to
    // replace.
    chooseRowByMouse(w()->AltPresetMenu(), 1);
    const RegimenClass &alt = Module1::gAlt;
    QCOMPARE(alt.type, qint32(kSRS));

    chooseRowByMouse(w()->AltPresetMenu(), 2);
    QCOMPARE(w()->gPresetName, QStringLiteral("Lung SBRT"));
    QCOMPARE(alt.type, qint32(kSBRT));
    QCOMPARE(alt.numFractions, 3);
    QCOMPARE(alt.RBE, 1.0);
    QCOMPARE(w()->AltCourseTypemenu()->currentIndex(), modalityRow(kSBRT));
    QCOMPARE_NEAR(alt.AcuteBED, 60, 1e-9);
    QCOMPARE(m_beeps, 0);
}

void TestESCWindow::titleMenuWritesTitleOnly()
{
    Module1::gPresets = {preset("Brain SRS", "SRS", 1)};
    Module1::gNumPresets = 1;
    w()->UpdateAltPresetMenu();
    // Puts the menu on row 1, so that its return to row 0 at the end shows that a new title
    // forgets the preset.
    chooseRowByMouse(w()->AltPresetMenu(), 1);
    QMenu menu;
    w()->AltTitlePopupArrow_ConstructContextualMenu(&menu);
    // The count is checked before the entries are taken by position, and the text of the entry
    // found is checked before it is used. The local menu must outlive both calls that take its
    // action.
    QCOMPARE(menu.actions().size(), 5);
    QAction *cyber = menu.actions().at(2)->menu()->actions().at(1);
    QCOMPARE(cyber->text(), QStringLiteral("CyberKnife"));
    // Without a press on the arrow the choice does nothing.
    w()->AltTitlePopupArrow_ContextualMenuAction(cyber);
    QCOMPARE(Module1::gAlt.name, QStringLiteral("Title of Brain SRS"));
    // Set by hand in place of a press on the arrow; with it the same call writes the title.
    w()->altTitleDisclosureDirty = true;
    w()->AltTitlePopupArrow_ContextualMenuAction(cyber);
    QCOMPARE(Module1::gAlt.name, QStringLiteral("CyberKnife"));
    // The name chosen is also that of a treatment machine, yet the course must stay SRS: only the
    // title is written.
    QCOMPARE(Module1::gAlt.type, qint32(kSRS));
    QCOMPARE(w()->AltPresetMenu()->currentIndex(), 0);
}

void TestESCWindow::copyCourseIntoPlanKeepsBED_data()
{
    // The rows cover acute and late effects, each with and without the time correction, because
    // the BED compared at the end depends on both switches.
    QTest::addColumn<bool>("acute");
    QTest::addColumn<bool>("prolif");
    QTest::newRow("acute, uncorrected") << true << false;
    QTest::newRow("acute, repopulation") << true << true;
    QTest::newRow("late, uncorrected") << false << false;
    QTest::newRow("late, repair") << false << true;
}

// Copy ESC, then Paste Course in the plan: the plan's BED is the calculator's.
void TestESCWindow::copyCourseIntoPlanKeepsBED()
{
    QFETCH(bool, acute);
    QFETCH(bool, prolif);
    Module1::gAcuteEffects = acute;
    Module1::gInclProlif = prolif;
    const DateTime start = DateTime::fromYMD(2026, 3, 2, 12);
    // Two included courses 150 days apart, the second changed below to 10 fractions of 300, so the
    // paste goes into a plan that has more than one course.
    for (int i = 0; i < 2; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.include = true;
        c.startDate = start.addDays(i * 150);
        c.useLateRepair = true;
        c.LateRepair = 0.5;
    }
    Module1::gCourse[1].numFractions = 10;
    Module1::gCourse[1].RxFrac = 300;
    PlanCore::HandleTRChanged();

    RegimenClass &alt = Module1::gAlt;
    alt.name = QStringLiteral("Equivalent");
    alt.numFractions = 20;
    alt.useLateRepair = true;
    alt.LateRepair = 0.5;
    alt.Tk = 0;
    // Locks the total dose before copying; the copy on the clipboard must have the number of
    // fractions locked instead, which is checked after the copy.
    alt.EBRTLockedField = kLockTotalDose;
    w()->CalcAltRegimen();
    PlanNotices::post(PlanNotices::Calculator);
    const double escBED = alt.GetBED(acute);
    // Rules out an empty match, where a BED of 0 on both sides would pass.
    QVERIFY(escBED > 0);

    QVERIFY(w()->handleMenuItem(QStringLiteral("EditCopyCourse"), -1));
    QVERIFY(Module1::gRegimenClipboardValid);
    QCOMPARE(Module1::gRegimenClipboard.name, QStringLiteral("Equivalent"));
    QCOMPARE(Module1::gRegimenClipboard.EBRTLockedField, qint32(kLockNumFractions));

    // The paste goes into the course with this number, so it has to be set before the action runs.
    Module1::gCourseNum = 0;
    QVERIFY(KLVWndw::instance()->_EditPasteCourse_Action());
    QCOMPARE_NEAR(Module1::gCourse[0].GetBED(acute), escBED, 1e-9);
}

void TestESCWindow::biologyDialogOkSolvesAgain()
{
    const QString rx = w()->AltDosePerFraction()->toPlainText();
    // The click further down does not return until the dialog is closed. The timer is therefore
    // set first, and its function runs in the dialog's own event loop, where it changes the course
    // and accepts.
    QTimer::singleShot(0, this, [] {
        // While the dialog is open the active course must be the calculator's and not one of the
        // plan's.
        QVERIFY(Module1::gActiveCourse == &Module1::gAlt);
        Module1::gAlt.targetBED = 70; // a target the course meets only when solved again
        // No field of the dialog is edited here, so the mark for changed values is set by hand
        // before accepting.
        Module1::gBiologyDirty = true;
        BiologyWndw::instance()->accept();
    });
    w()->AltBiologyBtn()->click();
    QVERIFY(w()->AltDosePerFraction()->toPlainText() != rx);
    QCOMPARE(w()->AltDosePerFraction()->toPlainText(), ESCCore::rxFractionText(Module1::gAlt));
}

void TestESCWindow::hideAndClose()
{
    w()->move(120, 140);
    w()->OKButton()->click();
    QVERIFY(!w()->isVisible());
    // The button only hides the window; the object stays and can be shown again on the next line.
    QVERIFY(ESCWndw::exists());
    w()->show();
    // Read before closing and used in place of 120 and 140: move() places the window with its
    // frame, while geometry() leaves the frame out, so the two can differ by its width and title
    // bar.
    const QRect g = w()->geometry();
    w()->close();
    QCOMPARE(Module1::gWindowsStates.ESCWndwLeft, g.left());
    QCOMPARE(Module1::gWindowsStates.ESCWndwTop, g.top());
}

// A recalculation shows the course solved anew, the window's picture the one a fresh drawing
// gives; one that changes nothing writes no field and changes nothing shown.
void TestESCWindow::refreshShowsTheNewCourse()
{
    matchPlanOf(30);
    // The comparison needs a window at rest; matchPlanOf() has already run the events, so no
    // repaint is due.
    const QImage settled = shownPixels(w());
    QVERIFY(!settled.isNull());
    QSignalSpy writes(w()->AltTargetBED(), &QLineEdit::textChanged);
    // Nothing in the plan has changed since the last recalculation, so neither the target text nor
    // a single pixel may.
    PlanCore::HandleTRChanged();
    QCoreApplication::processEvents();
    QCOMPARE(writes.count(), 0);
    const QImage again = shownPixels(w());
    QVERIFY2(again == settled, qPrintable(firstPixelDifference(again, settled)));

    const QString dose = w()->AltTotalDose()->text();
    Module1::gCourse[0].numFractions = 20; // a smaller plan BED: a smaller equivalent course
    PlanCore::HandleTRChanged();
    QVERIFY(w()->AltTotalDose()->text() != dose);
    const RegimenClass &alt = Module1::gAlt;
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(alt));
    QCOMPARE(w()->AltTargetBED()->text(), ESCCore::targetText(alt));
    QCOMPARE(w()->AltDosePerFraction()->toPlainText(), ESCCore::rxFractionText(alt));
    QCOMPARE(w()->AltDpF2Label()->toPlainText(), ESCCore::doseFractionText(alt));
    const ESCCore::BannerTexts banner = ESCCore::bannerTexts(alt);
    // The banner is painted and has no text to read, so its accessible description is compared:
    // the title, a line break, then value and label together.
    QCOMPARE(w()->AltBEDCanvas()->accessibleDescription(),
             banner.title + QLatin1Char('\n') + banner.value + banner.label);
    const QString difference = differenceFromFreshDrawing(w(), "20 fractions in the plan");
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A hidden calculator still solves its course on a recalculation but writes and paints
// nothing; shown again it shows the course as it is then.
void TestESCWindow::hiddenWindowCatchesUpWhenShown()
{
    matchPlanOf(30);
    w()->hide();
    // The dose and banner from before the change, which the hidden window must go on holding.
    const QString dose = w()->AltTotalDose()->text();
    const QString banner = w()->AltBEDCanvas()->accessibleDescription();
    QSignalSpy writes(w()->AltTargetBED(), &QLineEdit::textChanged);
    // Counted: a hidden window does no display work.
    const PaintCounts paints {w(), w()->AltBEDCanvas(), w()->AltTotalDose(), w()->AltTargetBED()};
    Module1::gCourse[0].numFractions = 20;
    PlanCore::HandleTRChanged();
    QCoreApplication::processEvents();
    // The course was solved although its field still has the old text; without this check the
    // zeros below could mean that nothing was recalculated.
    QVERIFY(ESCCore::totalDoseText(Module1::gAlt) != dose);
    QCOMPARE(writes.count(), 0);
    QCOMPARE(w()->AltTotalDose()->text(), dose);
    QCOMPARE(w()->AltBEDCanvas()->accessibleDescription(), banner);
    QCOMPARE(paints.of(w()), 0);
    QCOMPARE(paints.of(w()->AltBEDCanvas()), 0);

    w()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w()));
    QCOMPARE(w()->AltTotalDose()->text(), ESCCore::totalDoseText(Module1::gAlt));
    QCOMPARE(w()->AltTargetBED()->text(), ESCCore::targetText(Module1::gAlt));
    QCOMPARE(w()->AltDosePerFraction()->toPlainText(), ESCCore::rxFractionText(Module1::gAlt));
    const ESCCore::BannerTexts shown = ESCCore::bannerTexts(Module1::gAlt);
    QCOMPARE(w()->AltBEDCanvas()->accessibleDescription(),
             shown.title + QLatin1Char('\n') + shown.value + shown.label);
    // The count was 0 until the window was shown, so any paint found now belongs to its catching
    // up.
    QVERIFY(paints.of(w()->AltBEDCanvas()) > 0);
}

// Edits of the plan and of the calculator repaint only parts of the calculator; after each,
// its picture is the one a full repaint draws. The window that is typed in stays active
// through its edits, since a change of the active window repaints the whole calculator.
void TestESCWindow::repaintedPartsMatchAFreshDrawing()
{
    matchPlanOf(30);
    KLVWndw *plan = KLVWndw::instance();
    plan->show();
    // The edits below go through the plan's fields, which act on the active course; it must be the
    // first, the one the calculator was matched to.
    PlanCore::SetActiveCourse(0);
    plan->UpdateAllTreatment();
    plan->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(plan));
    // A failed check leaves only this small function, so a step that differs is reported and the
    // steps after it still run.
    const auto expectSame
        = [](const QString &difference) { QVERIFY2(difference.isEmpty(), qPrintable(difference)); };
    expectSame(differenceFromFreshDrawing(w(), "start"));
    const QImage before = shownPixels(w());

    typeInto(plan->CourseNumF(), QStringLiteral("20"));
    QCOMPARE(Module1::gCourse[0].numFractions, 20);
    expectSame(differenceFromFreshDrawing(w(), "20 fractions in the plan"));
    // Two equal pictures would prove little if the edit had no visible effect, so the picture must
    // differ from the one at the start.
    QVERIFY2(shownPixels(w()) != before, "the plan's edit changed nothing shown");
    typeInto(plan->CourseNumF(), QStringLiteral("3")); // a short course: warning colours
    expectSame(differenceFromFreshDrawing(w(), "3 fractions in the plan"));
    typeInto(plan->CourseNumF(), QStringLiteral("45"));
    expectSame(differenceFromFreshDrawing(w(), "45 fractions in the plan"));
    QTest::mouseClick(plan->CourseIncludeCheckBox(), Qt::LeftButton);
    QVERIFY(!Module1::gCourse[0].include);
    expectSame(differenceFromFreshDrawing(w(), "course excluded"));
    // A second click includes the course again, so the steps after it have a plan BED to match.
    QTest::mouseClick(plan->CourseIncludeCheckBox(), Qt::LeftButton);
    expectSame(differenceFromFreshDrawing(w(), "course included again"));
    chooseRowByMouse(plan->CourseTypeMenu(), modalityRow(kHDR));
    expectSame(differenceFromFreshDrawing(w(), "HDR course in the plan"));

    // The typing now moves to the calculator. It is made active before the next picture, so the
    // repaint that activation causes is over by then.
    w()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kSRS));
    expectSame(differenceFromFreshDrawing(w(), "SRS calculator course"));
    typeInto(w()->AltNumFractions(), QStringLiteral("8"));
    expectSame(differenceFromFreshDrawing(w(), "8 SRS fractions"));
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(kLDR));
    expectSame(differenceFromFreshDrawing(w(), "LDR calculator course"));
    // matchPlanOf() left the match on, which closes the target field. This click opens it, so that
    // 75 can be typed.
    clickCheck(w()->AltMatchTRCheckBox());
    typeInto(w()->AltTargetBED(), QStringLiteral("75"));
    expectSame(differenceFromFreshDrawing(w(), "typed target"));

    // A new window colour: the group box's kept picture goes with the old one.
    QPalette tinted = w()->palette();
    tinted.setColor(QPalette::Window, QColor(214, 226, 240));
    w()->setPalette(tinted);
    expectSame(differenceFromFreshDrawing(w(), "new window colour"));
    typeInto(w()->AltTargetBED(), QStringLiteral("80"));
    expectSame(differenceFromFreshDrawing(w(), "typed target, new window colour"));
    // An empty palette takes the tint off again, so it does not carry over to tests that use the
    // window later.
    w()->setPalette(QPalette());
}

// The target field's panel, drawn through the style that keeps its picture, looks as the
// application's style draws it, enabled or not.
void TestESCWindow::targetFieldDrawsAsTheStyle()
{
    QLineEdit *field = w()->AltTargetBED();
    QStyle *own = field->style();
    // style() returns the application's style when a widget has none of its own; the comparison
    // below would then be of one style with itself.
    QVERIFY(own != QApplication::style());
    for (const bool enabled : {true, false}) {
        field->setEnabled(enabled);
        const QImage kept = field->grab().toImage();
        field->setStyle(QApplication::style());
        const QImage plain = field->grab().toImage();
        // The field's own style goes back on before the next round, which has to draw through it.
        // setStyle() does not take ownership, so the pointer kept above remains usable.
        field->setStyle(own);
        QVERIFY2(kept == plain, enabled ? "enabled" : "disabled");
    }
}

void TestESCWindow::screenshots_data()
{
    QTest::addColumn<qint32>("type");
    QTest::newRow("EBRT") << qint32(kEBRT);
    QTest::newRow("HDR") << qint32(kHDR);
    QTest::newRow("LDR") << qint32(kLDR);
}

// Pictures for a look by eye, written where KALVORA_SCREENSHOTS names a folder.
void TestESCWindow::screenshots()
{
    QFETCH(qint32, type);
    chooseRowByMouse(w()->AltCourseTypemenu(), modalityRow(type));
    // LDR is solved with a time of 24 hours, so its picture shows a known length of fraction.
    if (type == kLDR)
        typeInto(w()->AltTime(), QStringLiteral("24"));
    const QImage shot = w()->grab().toImage();
    QVERIFY(!shot.isNull());
    // Without a folder nothing is written, yet the test still shows that each modality can be
    // chosen and drawn.
    const QString folder = qEnvironmentVariable("KALVORA_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(shot.save(QDir(folder).filePath(
            QStringLiteral("esc-%1.png").arg(QLatin1String(QTest::currentDataTag())))));
}

// The class with Q_OBJECT stands in this source file and not in a header, so the generated code is
// included after it, where the class is fully declared.
KALVORA_TEST(TestESCWindow)
#include "tst_esc_window.moc"
