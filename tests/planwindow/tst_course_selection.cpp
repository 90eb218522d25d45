/*
 * Drives the plan window with simulated mouse and key events, then compares what the window shows
 * with the course records it stores in Module1. The event path is the same for most tests: a press
 * marks a control as used, the change that follows is written to the active course, and the plan
 * is recalculated and the course list rebuilt. init() puts the shared global courses into a known
 * state before each test, so tests may write to them directly, but the window shows such writes
 * only after a refresh. Several tests also check the reverse rule, that a change made by code
 * without a press stores nothing.
 */
#include "common/QuickClicks.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/TreatmentDays.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

// Qt Test runs the private slots in the order declared, and runs init() and cleanup() around each
// data row as well as each plain test. A slot whose name ends in _data supplies the rows for the
// slot of the same name without that ending.
class TestCourseSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void courseButtonMakesTheCourseActive();
    void widestCellsFitTheirColumns();
    void inclusionText_data();
    void inclusionText();
    void fieldsTakeTheActiveCourseColour();
    void modalitySetsTheRBE_data();
    void modalitySetsTheRBE();
    void radionuclideSetsCodeAndRBE();
    void setCourseIsotopeIgnoresTheModality();
    void menuChangedByCodeLeavesTheCourseAlone();
    void bidRecountsTheDays();
    void daysPerWeekKeepsTheWeekdays();
    void checkBoxesToggleTheStoredMarks_data();
    void checkBoxesToggleTheStoredMarks();
    void setSimulationOnAnotherCourseRecalculates();
    void newActiveCourseClearsLeftOverFlags();
    void listRowClickMakesTheCourseActive();
    void inclusionTickAlwaysToggles();
    void intendedMarks_data();
    void intendedMarks();
    void listPainting();
    void totalsEndDateNeedsACountingCourse_data();
    void totalsEndDateNeedsACountingCourse();
    void compareRows_data();
    void compareRows();
    void titleMenuHoldsTheBuiltInTitles();
    void choosingATitleStoresOnlyTheTitle_data();
    void choosingATitleStoresOnlyTheTitle();
    void titleChoiceWithoutPressChangesNothing();
    void typingTheTitle();
    void titleOfAnExcludedCourseIsAnnounced();

private:
    // Usable only between initTestCase(), which opens the window, and cleanupTestCase(), which
    // closes it.
    static KLVWndw *w() { return KLVWndw::instance(); }
    static QRect cellRect(int row, int column);
    static void clickCell(int row, int column);
    // As Qt delivers one: a press and its release, then the second press as a double click.
    static void doubleClickCell(int row, int column);
    // Opens the title pop-up as a user would and picks group / title; false when the menu did
    // not offer them.
    static bool chooseTitle(const QString &group, const QString &title);
    // Counts the notices whose parts are exactly Courses. init() sets it to 0, so a test can
    // demand that its own action sent one and no more.
    int m_calendarRefreshes = 0;
    // Kept so that cleanup() can drop the connection. Without that, the second test would have two
    // counting lambdas connected and a single notice would count as 2.
    QMetaObject::Connection m_notices;
};

using PlanWindowDriver::chooseRowByMouse;

// One window serves all the tests. The empty beep handler goes in first, so that messages raised
// while the window opens are silent too.
void TestCourseSelection::initTestCase()
{
    Msg::setBeepHandler([] {});
    QVERIFY(PlanWindowDriver::openWindow());
}

void TestCourseSelection::cleanupTestCase()
{
    Msg::setBeepHandler(nullptr);
    QVERIFY(PlanWindowDriver::closeWindow());
}

// The window reads its courses from globals that the previous test may have changed, so the order
// matters: the records are reset, the plan is described, and only then is the window filled from
// it.
void TestCourseSelection::init()
{
    // A plan of three included courses.
    for (int i = 0; i < 8; ++i)
        Module1::gCourse[size_t(i)].Init(i);
    // Courses 0 to 2 count in the totals, and 3 to 7 stay out unless a test includes them. Many
    // expectations rest on this split, such as course 5 being an excluded row and course 1
    // lowering the totals when it is taken out.
    for (int i = 0; i < 3; ++i)
        Module1::gCourse[size_t(i)].include = true;
    Module1::gCourse[1].name = QStringLiteral("Boost");
    Module1::gCourse[2].name = QStringLiteral("HDR boost");
    Module1::gCourse[2].type = kHDR;
    Module1::gCourse[2].isotope = 192;
    Module1::gModel = 0;
    Module1::gAcuteEffects = true;
    w()->Init();
    // No line above sets the active course number, which an earlier test may have moved. Course 0
    // is made active here, and tests such as the tick test rely on it.
    PlanCore::SetActiveCourse(0);
    w()->Init();
    m_calendarRefreshes = 0;
    // The notices of a course change without a recalculation (the title's own), which the
    // calendar's list follows.
    m_notices
        = QObject::connect(&PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
                           [this](PlanNotices::Parts parts) {
                               // An equality test, not a test for one bit: a notice that names
                               // other parts along with Courses is not counted. The connection is
                               // made after the window has been set up, so notices sent during
                               // setup are not counted either.
                               if (parts == PlanNotices::Courses)
                                   ++m_calendarRefreshes;
                           });
}

void TestCourseSelection::cleanup()
{
    QObject::disconnect(m_notices);
}

// The rectangle is in the coordinates of the list's viewport, not of the list widget. Clicks and
// pixel checks must therefore use the viewport too, or the header's height would shift them to
// another row.
QRect TestCourseSelection::cellRect(int row, int column)
{
    QTreeWidget *list = w()->CourseListBox();
    return list->visualRect(list->model()->index(row, column));
}

void TestCourseSelection::clickCell(int row, int column)
{
    QTest::mouseClick(w()->CourseListBox()->viewport(), Qt::LeftButton, {},
                      cellRect(row, column).center());
}

void TestCourseSelection::doubleClickCell(int row, int column)
{
    QWidget *viewport = w()->CourseListBox()->viewport();
    const QPoint at = cellRect(row, column).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}

// Works in two halves. The steps through the menu are queued first, then the click opens the menu,
// and the queued steps run from the event loop while the menu is up. True means that the title was
// found and picked. What was stored is left for the caller to check.
bool TestCourseSelection::chooseTitle(const QString &group, const QString &title)
{
    bool offered = false;
    // Whatever happens, no menu stays open.
    QTimer guard;
    // The limit for a menu that is left open is 5000 ms. The handler closes at most four nested
    // pop-ups, so a pop-up that refuses to close cannot keep it looping. The timer is a local
    // object and stops by itself when the function returns.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
    });
    guard.start(5000);
    // The lambda holds references to this function's locals, so it must run before the function
    // returns. It must also be queued before the click below, because the click does not get past
    // an open menu that waits for a choice.
    QTimer::singleShot(0, [&] {
        auto *top = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!top)
            return;
        QAction *groupItem = nullptr;
        for (QAction *a : top->actions())
            if (a->text() == group)
                groupItem = a;
        // A group that is absent, or an entry without a submenu, ends the attempt. The menu is
        // closed here so that the waiting click can return and the result stays false.
        if (!groupItem || !groupItem->menu()) {
            top->close();
            return;
        }
        // Right opens the submenu of the highlighted entry, so the group has to be made active
        // first. The active pop-up is then read again, as it should now be the submenu.
        top->setActiveAction(groupItem);
        QTest::keyClick(top, Qt::Key_Right);
        auto *sub = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *titleItem = nullptr;
        // If the submenu did not open, the active pop-up is still the top menu. Comparing it with
        // the group's own menu keeps a title from being looked up in the wrong list.
        if (sub == groupItem->menu())
            for (QAction *a : sub->actions())
                if (a->text() == title)
                    titleItem = a;
        if (!titleItem) {
            // The innermost menu is closed before its parent.
            if (sub)
                sub->close();
            top->close();
            return;
        }
        offered = true;
        sub->setActiveAction(titleItem);
        QTest::keyClick(sub, Qt::Key_Return);
    });
    QTest::mouseClick(w()->CourseTitlePopupArrow(), Qt::LeftButton, {}, QPoint(5, 5));
    return offered;
}

// ---- selectors and refresh -----------------------------------------------------------------

void TestCourseSelection::courseButtonMakesTheCourseActive()
{
    QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 2);
    QVERIFY(!w()->course2BtnDirty);
    const QList<BevelButton *> buttons {
        w()->BevelButton0(), w()->BevelButton1(), w()->BevelButton2(), w()->BevelButton3(),
        w()->BevelButton4(), w()->BevelButton5(), w()->BevelButton6(), w()->BevelButton7()};
    // Checks the other seven buttons as well, since making one course active must also release the
    // button of the course that was active before.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(buttons[k]->isChecked(), k == 2);
    QCOMPARE(w()->CourseTypeMenu()->currentText(), QStringLiteral("HDR"));
    QCOMPARE(w()->CourseIsotopeMenu()->currentText(), QStringLiteral("Ir-192"));
    QVERIFY(w()->CourseIncludeCheckBox()->isChecked());
    // The menu starts at one day per week, so its row is the stored number less one: five days a
    // week is row 4.
    QCOMPARE(w()->CourseTxDaysPerWkMenu()->currentIndex(), Module1::gCourse[2].TxDaysPerWk - 1);

    // The active course's button again: refreshed and recalculated.
    Module1::gCourse[2].include = false;
    // The record was changed behind the window's back, and the active course stays 2. Only a
    // refresh run by this second press can bring the check box and the list's tick into line.
    QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 2);
    QVERIFY(!w()->CourseIncludeCheckBox()->isChecked());
    QVERIFY(w()->CourseListBox()->topLevelItem(2)->checkState(2) == Qt::Unchecked);
}

void TestCourseSelection::inclusionText_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<QString>("text");
    // The texts number the courses from 1, so the record at index 2 is called Course 3.
    QTest::newRow("included") << true << false
                              << "BEDn from Course 3 will be summed with BEDn from other "
                                 "included courses in the calculation of total BED.";
    QTest::newRow("included simulation")
        << true << true
        << "Course 3 is included as a simulation and will NOT be included in scheduling, "
           "calculation of total dose or total BED.";
    QTest::newRow("excluded") << false << false
                              << "Course 3 is currently NOT included in scheduling or the "
                                 "calculation of total BED. To include this course click the "
                                 "'include' checkbox.";
    // The simulation mark changes the text only for an included course. An excluded one gives the
    // same text with or without it.
    QTest::newRow("excluded simulation")
        << false << true
        << "Course 3 is currently NOT included in scheduling or the calculation of total BED. "
           "To include this course click the 'include' checkbox.";
}

void TestCourseSelection::inclusionText()
{
    QFETCH(bool, include);
    QFETCH(bool, simulation);
    QFETCH(QString, text);
    // Both marks are written before the course becomes active, because the click is what makes the
    // window read them.
    Module1::gCourse[2].include = include;
    Module1::gCourse[2].simulation = simulation;
    QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
    QCOMPARE(w()->InclText()->toPlainText(), text);
    QCOMPARE(w()->CourseSimCheckBox()->isChecked(), simulation);
}

void TestCourseSelection::fieldsTakeTheActiveCourseColour()
{
    // One included course and one excluded course: the fields take the colour in both cases.
    for (int k : {1, 6}) {
        PlanCore::SetActiveCourse(k);
        const QColor colour = Module1::gCourseColor[size_t(k)];
        // The getters return different widget types, so the list has to name QWidget * as its
        // common element type.
        for (QWidget *field : std::initializer_list<QWidget *> {
                 w()->CourseTD(), w()->CourseRxF(), w()->CourseDoseRate(), w()->CourseTime(),
                 w()->CourseRBE(), w()->CourseTitle(), w()->CourseDoseRxPct(),
                 w()->CourseDoseTxPct(), w()->InclText()})
            QVERIFY2(field->palette().color(QPalette::Base) == colour,
                     qPrintable(field->objectName()));
    }
}

// ---- modality, radionuclide and schedule ---------------------------------------------------

void TestCourseSelection::modalitySetsTheRBE_data()
{
    // The row is the one picked in the modality menu, and the new type is what that row must
    // store. In these cases SRS, HDR and SBRT end at an RBE of 1.0. LDR and Perm take the value of
    // the radionuclide: 1.4 for I-125 and 1.9 for Pd-103.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("isotope");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("newType");
    QTest::addColumn<double>("rbe");
    // The total dose after the change (cGy); -1: the one before.
    QTest::addColumn<double>("total");
    // clang-format off
    QTest::newRow("LDR I-125 to SRS") << int(kLDR) << 125 << 2 << int(kSRS) << 1.0 << -1.0;
    QTest::newRow("SRS I-125 to LDR") << int(kSRS) << 125 << 4 << int(kLDR) << 1.4 << -1.0;
    QTest::newRow("LDR Ir-192 to HDR") << int(kLDR) << 192 << 3 << int(kHDR) << 1.0 << -1.0;
    // An implant's total follows its initial dose rate: 50 cGy/h x 1.44 x 408 h.
    QTest::newRow("HDR Pd-103 to Perm") << int(kHDR) << 103 << 5 << int(kPerm) << 1.9 << 29376.0;
    QTest::newRow("typed RBE replaced by SBRT") << int(kEBRT) << 125 << 1 << int(kSBRT) << 1.0 << -1.0;
    // clang-format on
}

void TestCourseSelection::modalitySetsTheRBE()
{
    QFETCH(int, type);
    QFETCH(int, isotope);
    QFETCH(int, row);
    QFETCH(int, newType);
    QFETCH(double, rbe);
    QFETCH(double, total);
    RegimenClass &c = Module1::gCourse[1];
    c.type = type;
    c.isotope = isotope;
    // 1.3 is none of the expected results, so a modality change that left the RBE alone would fail
    // in each row.
    c.RBE = 1.3; // as if typed
    c.doseRate = 50;
    // The old total has to be read before the menu is used, since c is a reference and shows the
    // new value afterwards.
    const double dose = total < 0 ? c.totalDose : total;
    const int fractions = c.numFractions;
    // Done after the direct writes, so that the menu starts from the stored modality and picking
    // another row is a real change.
    PlanCore::SetActiveCourse(1);
    chooseRowByMouse(w()->CourseTypeMenu(), row);
    QCOMPARE(c.type, newType);
    QCOMPARE(c.RBE, rbe);
    QCOMPARE(c.isotope, isotope);
    // The modality change must not touch the schedule or the radionuclide. The total dose moves
    // only in the Perm case.
    QCOMPARE(c.numFractions, fractions);
    QCOMPARE(c.totalDose, dose);
    QVERIFY(!w()->courseTypeDirty);
    QCOMPARE(w()->CourseListBox()->topLevelItem(1)->text(3), Module1::gCourseName[newType]);
}

void TestCourseSelection::radionuclideSetsCodeAndRBE()
{
    RegimenClass &c = Module1::gCourse[2];
    QCOMPARE(c.RBE, 1.0);
    PlanCore::SetActiveCourse(2);
    chooseRowByMouse(w()->CourseIsotopeMenu(), 1);
    // Row 1 of the menu is Pd-103. Its RBE of 1.9 replaces the 1.0 checked above, while the
    // modality stays HDR.
    QCOMPARE(c.isotope, 103);
    QCOMPARE(c.RBE, 1.9);
    QCOMPARE(c.type, int(kHDR));
    QCOMPARE(w()->CourseIsotopeMenu()->currentText(), QStringLiteral("Pd-103"));
}

void TestCourseSelection::setCourseIsotopeIgnoresTheModality()
{
    // An external beam course, which has no use for a radionuclide, shows that the setter works
    // from the menu index alone: index 2 stores code 125 and RBE 1.4.
    RegimenClass &c = Module1::gCourse[3];
    w()->SetCourseIsotope(c, 2);
    QCOMPARE(c.isotope, 125);
    QCOMPARE(c.RBE, 1.4);
    QCOMPARE(c.type, int(kEBRT));
    w()->SetCourseIsotope(c, 9); // past the eight radionuclides
    // An index outside the table stores code 0 and RBE 1.0 and leaves nothing of the I-125 values
    // behind.
    QCOMPARE(c.isotope, 0);
    QCOMPARE(c.RBE, 1.0);
    w()->SetCourseType(c, 12); // no such modality
    QCOMPARE(c.RBE, 1.0);
    // The lookup has to be the inverse of the table: a code turned into a menu index and read back
    // from gIsotope gives the same code. An unknown code such as 99 falls back to index 0.
    for (int code : {60, 103, 125, 137, 192, 198, 222, 226})
        QCOMPARE(Module1::gIsotope[w()->GetIsotopeMenuIndex(code)], code);
    QCOMPARE(w()->GetIsotopeMenuIndex(99), 0);
}

void TestCourseSelection::menuChangedByCodeLeavesTheCourseAlone()
{
    PlanCore::SetActiveCourse(2);
    // setCurrentIndex() sends the same change signal as a user's choice, but no press came before
    // it. The window tells the two apart by that press, so the three menus now differ from the
    // stored course.
    w()->CourseTypeMenu()->setCurrentIndex(0);
    w()->CourseIsotopeMenu()->setCurrentIndex(2);
    w()->CourseTxDaysPerWkMenu()->setCurrentIndex(0);
    const RegimenClass &c = Module1::gCourse[2];
    QCOMPARE(c.type, int(kHDR));
    QCOMPARE(c.isotope, 192);
    // Row 0 of this menu stands for one day per week, so a stored 1 would mean that the change had
    // got through.
    QVERIFY(c.TxDaysPerWk != 1);
    // The next refresh shows the stored course again.
    w()->HandleTRChanged();
    QCOMPARE(w()->CourseTypeMenu()->currentText(), QStringLiteral("HDR"));
    QCOMPARE(w()->CourseIsotopeMenu()->currentText(), QStringLiteral("Ir-192"));
}

void TestCourseSelection::bidRecountsTheDays()
{
    RegimenClass &c = Module1::gCourse[0];
    // The expected count is worked out on a copy, so the course itself is still untouched when the
    // box is clicked.
    RegimenClass expected = c;
    expected.BID = true;
    const qint32 bidDays = Module1::CalcNumDays(expected);
    // Makes sure that the two schedules differ in length. With equal counts, the comparison after
    // the click would pass even if nothing had been recounted.
    QVERIFY(bidDays < c.numDays);
    QTest::mouseClick(w()->CourseBIDCheckBox(), Qt::LeftButton);
    QVERIFY(c.BID);
    QCOMPARE(c.numDays, bidDays);
    QVERIFY(w()->CourseBIDCheckBox()->isChecked());
    QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(9), QString::number(bidDays));
    QTest::mouseClick(w()->CourseBIDCheckBox(), Qt::LeftButton);
    QVERIFY(!c.BID);
    QVERIFY(!w()->CourseBIDCheckBox()->isChecked());
}

void TestCourseSelection::daysPerWeekKeepsTheWeekdays()
{
    RegimenClass &c = Module1::gCourse[0];
    // Three weekdays are marked, at indices 1, 3 and 5, to match the three days per week. The menu
    // then raises the number to 5 while the three marks must stay as they are.
    c.dayEnabled = {false, true, false, true, false, true, false};
    c.TxDaysPerWk = 3;
    PlanCore::SetActiveCourse(0);
    const auto weekdays = c.dayEnabled;
    chooseRowByMouse(w()->CourseTxDaysPerWkMenu(), 4);
    QCOMPARE(c.TxDaysPerWk, 5);
    QVERIFY(c.dayEnabled == weekdays);
    RegimenClass expected = c;
    // The number of days must agree with a fresh count made from a copy of the changed course.
    QCOMPARE(c.numDays, Module1::CalcNumDays(expected));
    QCOMPARE(w()->CourseTxDaysPerWkMenu()->currentText(), QStringLiteral("5"));
}

void TestCourseSelection::checkBoxesToggleTheStoredMarks_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("include") << "CourseIncludeCheckBox";
    QTest::newRow("simulation") << "CourseSimCheckBox";
    QTest::newRow("plan complete") << "CoursePlanCheckBox";
}

void TestCourseSelection::checkBoxesToggleTheStoredMarks()
{
    QFETCH(QString, box);
    // The box is found by its object name, so the names in the data rows must match those given to
    // the widgets in the window.
    auto *check = w()->content()->findChild<QCheckBox *>(box);
    QVERIFY(check);
    RegimenClass &c = Module1::gCourse[1];
    PlanCore::SetActiveCourse(1);
    // Reads the record afresh at each call. The box's own state is compared separately, so a box
    // that changes without storing anything is noticed.
    auto stored = [&c, &box] {
        if (box == QLatin1String("CourseIncludeCheckBox"))
            return c.include;
        if (box == QLatin1String("CourseSimCheckBox"))
            return c.simulation;
        return c.planComplete;
    };
    const bool before = stored();
    const double lateBefore = Module1::gLateBED;
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(stored(), !before);
    QCOMPARE(check->isChecked(), !before);
    // The plan complete mark is left out of this check because it has no such effect on the
    // totals.
    if (box != QLatin1String("CoursePlanCheckBox")) // both take the course out of the totals
        QVERIFY(Module1::gLateBED < lateBefore);
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(stored(), before);
    QCOMPARE(check->isChecked(), before);
    // The second click must bring back the earlier total as well as the mark. QCOMPARE allows for
    // rounding when it compares doubles.
    QCOMPARE(Module1::gLateBED, lateBefore);
    // Two quick presses, the second a double click, are two clicks.
    QuickClicks::pair(check);
    QCOMPARE(stored(), before);
    QCOMPARE(check->isChecked(), before);

    // A change made without a press on the box (from code) stores nothing.
    check->click();
    // click() does flip the box, so box and record now disagree. Only the record is checked here.
    QCOMPARE(stored(), before);
}

void TestCourseSelection::setSimulationOnAnotherCourseRecalculates()
{
    const double before = Module1::gAcuteBED;
    // Course 0 is active, so this changes a course whose fields are not on show. The totals and
    // the list must follow all the same, and the active course must not move.
    w()->SetSimulation(Module1::gCourse[1], true);
    QVERIFY(Module1::gCourse[1].simulation);
    QCOMPARE(Module1::gCourseNum, 0);
    QVERIFY(Module1::gAcuteBED < before);
    QCOMPARE(w()->CourseListBox()->topLevelItem(1)->foreground(3).color(), QColor(128, 128, 128));
}

void TestCourseSelection::newActiveCourseClearsLeftOverFlags()
{
    // Presses that no change consumed, then another course becomes active.
    RegimenClass &c = Module1::gCourse[2];
    // The course is HDR, for which a modality change would put 1.0 here. 1.25 therefore survives
    // only if the modality is not stored again.
    c.RBE = 1.25; // typed; a stray modality change would reset it
    w()->courseTDDirty = true;
    w()->CourseRxFDirty = true;
    w()->courseTypeDirty = true;
    w()->courseIsotopeDirty = true;
    w()->courseTxDaysPerWkDirty = true;
    w()->courseTitleDirty = true;
    // Making course 2 active fills the fields and menus from code. With a flag still set, each of
    // those writes would pass for a user's edit and be stored, so the flags have to be cleared in
    // time.
    QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
    QCOMPARE(Module1::gCourseNum, 2);
    QVERIFY(!w()->courseTDDirty && !w()->CourseRxFDirty && !w()->courseTypeDirty);
    QVERIFY(!w()->courseIsotopeDirty && !w()->courseTxDaysPerWkDirty && !w()->courseTitleDirty);
    QCOMPARE(c.type, int(kHDR));
    QCOMPARE(c.RBE, 1.25);
    QCOMPARE(c.name, QStringLiteral("HDR boost"));
    // The course being left must not receive the title that is loaded into the shared title field.
    QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Course #1"));
}

// ---- course list ---------------------------------------------------------------------------

void TestCourseSelection::listRowClickMakesTheCourseActive()
{
    clickCell(5, 1);
    // Course 5 is excluded, which does not stop it from being made active.
    QCOMPARE(Module1::gCourseNum, 5);
    QVERIFY(!w()->courseListDirty);
    QVERIFY(w()->BevelButton5()->isChecked());
    QTreeWidget *list = w()->CourseListBox();
    QVERIFY(list->selectedItems().isEmpty()); // the rebuild leaves no row selected
    QVERIFY(list->topLevelItem(5)->font(4).bold());
    QVERIFY(!list->topLevelItem(0)->font(4).bold());
    // A click in the active course's row runs again.
    clickCell(5, 4);
    // The click lands on a row that is already active, after a rebuild that cleared the selection.
    // It must be handled like any other click and leave the same course active.
    QCOMPARE(Module1::gCourseNum, 5);
    clickCell(0, 0);
    QCOMPARE(Module1::gCourseNum, 0);
    // The keyboard moves on from the active course's row.
    list->setFocus();
    // No row is selected after a rebuild, so Down can work only if the list still has the active
    // course's row as its current one. The second Down shows that this holds after the rebuild
    // caused by the first.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(Module1::gCourseNum, 1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(Module1::gCourseNum, 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("1")); // rows stay in place
}

void TestCourseSelection::inclusionTickAlwaysToggles()
{
    QTreeWidget *list = w()->CourseListBox();
    const double before = Module1::gLateBED;
    // The second round starts from the state the first one left, so a flag or a tick left over
    // from the first pair of clicks would show up as a wrong toggle.
    for (int round = 0; round < 2; ++round) {
        clickCell(1, 2); // the tick of the course numbered 2, not the active one
        QVERIFY(!Module1::gCourse[1].include);
        QCOMPARE(list->topLevelItem(1)->checkState(2), Qt::Unchecked);
        QVERIFY(Module1::gLateBED < before);
        QCOMPARE(Module1::gCourseNum, 0); // a tick click does not change the active course
        clickCell(1, 2);
        QVERIFY(Module1::gCourse[1].include);
        QCOMPARE(list->topLevelItem(1)->checkState(2), Qt::Checked);
        QCOMPARE(Module1::gLateBED, before);
    }
    // The active course's own tick, and a double click (two toggles).
    clickCell(0, 2);
    // This leaves course 0 excluded. The double click below then includes it and excludes it
    // again, so it ends where it began.
    QVERIFY(!Module1::gCourse[0].include);
    QVERIFY(!w()->CourseIncludeCheckBox()->isChecked());
    doubleClickCell(0, 2);
    QVERIFY(!Module1::gCourse[0].include);
    QCOMPARE(list->topLevelItem(0)->checkState(2), Qt::Unchecked);
    QVERIFY(!w()->courseListDirty);
    // A double click in a row makes its course active and leaves no row highlighted.
    doubleClickCell(3, 1);
    QCOMPARE(Module1::gCourseNum, 3);
    QVERIFY(list->selectedItems().isEmpty());
}

void TestCourseSelection::intendedMarks_data()
{
    QTest::addColumn<int>("acuteBefore"); // course index with the acute mark, -1 none
    QTest::addColumn<int>("lateBefore");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("acuteAfter");
    QTest::addColumn<int>("lateAfter");
    // Column 10 holds the acute mark and column 11 the late mark. The plan carries one mark at
    // most: setting either one clears the other kind, wherever it was. Here course index 4 loses
    // its late mark when index 1 gets the acute one.
    QTest::newRow("acute on 2 clears the late mark of 5") << -1 << 4 << 1 << 10 << 1 << -1;
    QTest::newRow("acute on the acute course removes it") << 1 << -1 << 1 << 10 << -1 << -1;
    QTest::newRow("late on the acute course moves the mark") << 1 << -1 << 1 << 11 << -1 << 1;
    QTest::newRow("late on an excluded course") << 0 << -1 << 6 << 11 << -1 << 6;
    QTest::newRow("another column changes nothing") << 3 << -1 << 1 << 9 << 3 << -1;
}

void TestCourseSelection::intendedMarks()
{
    QFETCH(int, acuteBefore);
    QFETCH(int, lateBefore);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, acuteAfter);
    QFETCH(int, lateAfter);
    if (acuteBefore >= 0)
        Module1::gCourse[size_t(acuteBefore)].AcuteIntended = true;
    if (lateBefore >= 0)
        Module1::gCourse[size_t(lateBefore)].LateIntended = true;
    // The marks were written straight to the records, so the list is rebuilt before the click to
    // show the same state.
    w()->BuildCourseList();
    clickCell(row, column);
    for (int i = 0; i < 8; ++i) {
        // All eight courses are checked, so a mark that was copied and not moved would fail. An
        // expected value of -1 matches no index and demands that no course has the mark.
        QCOMPARE(Module1::gCourse[size_t(i)].AcuteIntended, i == acuteAfter);
        QCOMPARE(Module1::gCourse[size_t(i)].LateIntended, i == lateAfter);
    }
    QCOMPARE(Module1::gCourseNum, row); // the same click makes the course active
}

void TestCourseSelection::listPainting()
{
    // Course 4 (index 3) excluded with the acute mark, course 2 an included simulation with
    // the late mark.
    Module1::gCourse[3].AcuteIntended = true;
    Module1::gCourse[1].simulation = true;
    // Also rebuilds the list, so the marks set above are painted before the items are read.
    PlanCore::SetActiveCourse(2);
    QTreeWidget *list = w()->CourseListBox();
    const QColor grey(128, 128, 128), red(192, 0, 0), black(0, 0, 0);
    const QColor light(240, 240, 240), white(255, 255, 255);

    const QTreeWidgetItem *excluded = list->topLevelItem(3);
    const QColor colour3 = Module1::gCourseColor[3];
    QCOMPARE(excluded->background(0).color(), colour3);
    // In an excluded row, the number cell and the marked cell take the course's colour. The other
    // cells keep the list's alternating background, light for row 3 and white for row 4, with grey
    // text.
    QCOMPARE(excluded->background(10).color(), colour3);
    QCOMPARE(excluded->foreground(10).color(), red);
    QCOMPARE(excluded->background(4).color(), light); // odd row
    QCOMPARE(excluded->foreground(4).color(), grey);
    QCOMPARE(excluded->foreground(0).color(), black);
    QCOMPARE(list->topLevelItem(4)->background(4).color(), white);

    Module1::gCourse[1].LateIntended = true;
    w()->BuildCourseList();
    // Read after the rebuild, because the rebuild may replace the items. The earlier pointer is
    // not used from here on.
    const QTreeWidgetItem *sim = list->topLevelItem(1);
    // An included simulation is coloured across the whole row, with grey text throughout. That
    // includes column 11, where the late mark does not turn the text red as it did in the excluded
    // row.
    for (int col = 1; col < 14; ++col) {
        QCOMPARE(sim->background(col).color(), Module1::gCourseColor[1]);
        QCOMPARE(sim->foreground(col).color(), grey);
    }

    const QTreeWidgetItem *active = list->topLevelItem(2);
    for (int col = 0; col < 14; ++col)
        QVERIFY(active->font(col).bold());
    QVERIFY(active->font(0).underline());
    QVERIFY(!active->font(1).underline());

    // The marked cells are framed in black; the one beside is not.
    const QImage shot = list->viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    // Cell positions are in logical pixels but the image is in device pixels. At a ratio of 2, the
    // point (100, 20) is read at (200, 40).
    auto pixel = [&](const QPoint &p) { return shot.pixelColor((QPointF(p) * dpr).toPoint()); };
    const QRect marked = cellRect(3, 10);
    // Sampled halfway along the edge, clear of the lines of the neighbouring columns. bottomLeft()
    // of a QRect is still inside the cell, so both points lie on the frame itself.
    QCOMPARE(pixel(marked.topLeft() + QPoint(marked.width() / 2, 0)), black);
    QCOMPARE(pixel(marked.bottomLeft() + QPoint(marked.width() / 2, 0)), black);
    const QRect plain = cellRect(3, 9);
    QCOMPARE(pixel(plain.topLeft() + QPoint(plain.width() / 2, 0)), light);
    const QRect simMarked = cellRect(1, 11);
    QCOMPARE(pixel(simMarked.topLeft() + QPoint(simMarked.width() / 2, 0)), black);

    // The totals row: white and black.
    const QTreeWidgetItem *totals = w()->TotalsListBox()->topLevelItem(0);
    QCOMPARE(w()->TotalsListBox()->topLevelItemCount(), 1);
    QCOMPARE(totals->text(1), QStringLiteral("Total"));
    for (int col = 0; col < 14; ++col) {
        QCOMPARE(totals->background(col).color(), white);
        QCOMPARE(totals->foreground(col).color(), black);
    }
}

void TestCourseSelection::totalsEndDateNeedsACountingCourse_data()
{
    QTest::addColumn<bool>("include");
    QTest::addColumn<bool>("simulation");
    QTest::addColumn<bool>("shown");
    // A new plan includes course 1.
    QTest::newRow("new plan") << true << false << true;
    // The end date shows only for a course that is included and is not a simulation, which are the
    // courses that count in the totals.
    QTest::newRow("no course included") << false << false << false;
    QTest::newRow("only a simulation included") << true << true << false;
}

void TestCourseSelection::totalsEndDateNeedsACountingCourse()
{
    QFETCH(bool, include);
    QFETCH(bool, simulation);
    QFETCH(bool, shown);
    // Replaces the three-course plan from init() with a new one that has a single included course,
    // so taking that course out leaves none that counts.
    w()->FileNew()->trigger();
    QCOMPARE(Module1::gCourseNum, 0);
    QVERIFY(Module1::gCourse[0].include);
    if (!include)
        clickCell(0, 2);
    if (simulation)
        QTest::mouseClick(w()->CourseSimCheckBox(), Qt::LeftButton);
    QCOMPARE(Module1::gCourse[0].include, include);
    QCOMPARE(Module1::gCourse[0].simulation, simulation);
    // Read after the clicks, since they recalculate the plan and may rebuild the totals row.
    const QTreeWidgetItem *totals = w()->TotalsListBox()->topLevelItem(0);
    QVERIFY(totals);
    if (shown) {
        QCOMPARE(totals->text(8), Module1::gCourse[0].endDate.shortDate());
    } else {
        QCOMPARE(totals->text(8), QString());
        // Only the cell is left empty: the plan keeps the end date of second 0.
        DateTime second0 = DateTime::fromTotalSeconds(0);
        // The stored date has its time set to noon, so the value built here needs the same step
        // before the seconds can be compared.
        second0.setNoon();
        QCOMPARE(Module1::gMaxEndDate.TotalSeconds(), second0.TotalSeconds());
    }
    // The start date is shown either way.
    QVERIFY(!totals->text(7).isEmpty());
    QCOMPARE(totals->text(7), Module1::gMinStartDate.shortDate());
}

void TestCourseSelection::compareRows_data()
{
    // A result of 1 puts the first row after the second, and -1 puts it before. In the total dose
    // column, 6000 against 3000 gives 1 and the swapped pair gives -1. The equal pair gives -1,
    // which keeps course 0 ahead of course 1.
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row2");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("result");
    // Courses 0 and 1: 6000 cGy; course 2: 3000 cGy; course 5 excluded.
    QTest::newRow("equal total doses") << 0 << 1 << 4 << true << -1;
    QTest::newRow("greater total dose") << 0 << 2 << 4 << true << 1;
    QTest::newRow("smaller total dose") << 2 << 0 << 4 << true << -1;
    QTest::newRow("excluded keeps course order") << 5 << 2 << 4 << true << 1;
    QTest::newRow("excluded second") << 0 << 5 << 4 << true << -1;
    QTest::newRow("number column") << 2 << 1 << 0 << true << 1;
    QTest::newRow("BED ignores the model name") << 2 << 0 << 10 << true << -1;
    QTest::newRow("start dates") << 1 << 0 << 7 << true << 2; // 2: by the date tags
    // When the function does not handle a column, the list falls back on its own comparison, and
    // the result here is not looked at.
    QTest::newRow("title left to the list") << 0 << 1 << 1 << false << 0;
    QTest::newRow("gap left to the list") << 0 << 1 << 13 << false << 0;
}

void TestCourseSelection::compareRows()
{
    QFETCH(int, row1);
    QFETCH(int, row2);
    QFETCH(int, column);
    QFETCH(bool, handled);
    QFETCH(int, result);
    Module1::gCourse[2].type = kEBRT;
    Module1::gCourse[2].numFractions = 15;
    Module1::gCourse[2].totalDose = 3000;
    Module1::gCourse[5].totalDose = 9000;
    // Recalculates and refills the list from the records changed above. The comparison works on
    // rows, so it needs them to be up to date.
    w()->HandleTRChanged();
    QTreeWidget *list = w()->CourseListBox();
    // The order of two start dates is taken from the numbers stored with the cells, not from the
    // text. Both must be above 0, as a missing tag would read as 0.
    if (result == 2) {
        const double t1 = list->topLevelItem(row1)->data(column, Qt::UserRole).toDouble();
        const double t2 = list->topLevelItem(row2)->data(column, Qt::UserRole).toDouble();
        QVERIFY(t1 > 0 && t2 > 0);
        result = t1 > t2 ? 1 : -1;
    }
    // 99 is no valid result, so a call that reports the column as handled without setting r is
    // caught.
    int r = 99;
    QCOMPARE(w()->CourseListBox_CompareRows(row1, row2, column, r), handled);
    if (handled)
        QCOMPARE(r, result);
}

// ---- course title --------------------------------------------------------------------------

void TestCourseSelection::titleMenuHoldsTheBuiltInTitles()
{
    // The menu belongs to the test and is never shown. The function only fills it, so its contents
    // can be read without opening a pop-up.
    QMenu menu;
    QVERIFY(w()->CourseTitlePopupArrow_ConstructContextualMenu(&menu));
    const QList<QAction *> groups = menu.actions();
    const QStringList names {"Course #",      "External Beam", "Boosts", "Radiosurgery",
                             "Brachytherapy", "Planning",      "Misc"};
    // In the same order as the names above. The eight entries of the first group match the eight
    // courses, and the sizes add up to the 36 checked below.
    const QList<int> sizes {8, 9, 6, 4, 4, 4, 1};
    QCOMPARE(groups.size(), names.size());
    int total = 0;
    for (int i = 0; i < groups.size(); ++i) {
        QCOMPARE(groups[i]->text(), names[i]);
        QVERIFY(groups[i]->menu());
        QCOMPARE(groups[i]->menu()->actions().size(), sizes[i]);
        total += sizes[i];
    }
    QCOMPARE(total, 36);
    QCOMPARE(groups[2]->menu()->actions().at(3)->text(), QStringLiteral("CyberKnife Boost"));
    QCOMPARE(groups[4]->menu()->actions().at(3)->text(), QStringLiteral("Permanent Implant"));
}

void TestCourseSelection::choosingATitleStoresOnlyTheTitle_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");
    QTest::newRow("group name is its first title") << "Radiosurgery"
                                                   << "Radiosurgery";
    // This title and some of the others are also words for a modality or a mark. Picking one must
    // not set the matching field.
    QTest::newRow("EBRT is only a title") << "External Beam"
                                          << "EBRT";
    QTest::newRow("HDR is only a title") << "Brachytherapy"
                                         << "HDR";
    QTest::newRow("Simulation is only a title") << "Planning"
                                                << "Simulation";
    QTest::newRow("another course's number") << "Course #"
                                             << "Course #3";
}

void TestCourseSelection::choosingATitleStoresOnlyTheTitle()
{
    QFETCH(QString, group);
    QFETCH(QString, title);
    // A copy, taken before the choice. The reference declared after it shows the record as
    // changed.
    const RegimenClass before = Module1::gCourse[0];
    QVERIFY(chooseTitle(group, title));
    const RegimenClass &c = Module1::gCourse[0];
    QCOMPARE(c.name, title);
    QCOMPARE(w()->CourseTitle()->text(), title);
    QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(1), title);
    QCOMPARE(c.type, before.type);
    QCOMPARE(c.simulation, before.simulation);
    QCOMPARE(c.RBE, before.RBE);
    QVERIFY(!w()->courseTitleDirty && !w()->courseTitleDisclosureDirty);
    // A title has no effect on doses or dates, so the change is announced once as a change of
    // courses only.
    QCOMPARE(m_calendarRefreshes, 1);
}

void TestCourseSelection::titleChoiceWithoutPressChangesNothing()
{
    QMenu menu;
    w()->CourseTitlePopupArrow_ConstructContextualMenu(&menu);
    QAction *item = menu.actions().at(1)->menu()->actions().at(0);
    QCOMPARE(item->text(), QStringLiteral("Primary"));
    // The handler is called directly with a genuine menu entry, and only the press on the arrow is
    // absent. It must turn the choice down and leave the title alone.
    QVERIFY(!w()->CourseTitlePopupArrow_ContextualMenuAction(item));
    QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Course #1"));
    QCOMPARE(w()->CourseListBox()->topLevelItem(0)->text(1), QStringLiteral("Course #1"));
}

void TestCourseSelection::typingTheTitle()
{
    QLineEdit *field = w()->CourseTitle();
    PlanCore::SetActiveCourse(1);
    PlanWindowDriver::typeInto(field, QStringLiteral("Cone down & boost"));
    // The ampersand has to come through unchanged, in the record as well as in the list.
    QCOMPARE(Module1::gCourse[1].name, QStringLiteral("Cone down & boost"));
    QCOMPARE(w()->CourseListBox()->topLevelItem(1)->text(1), QStringLiteral("Cone down & boost"));
    // Clearing the field stores an empty title.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(Module1::gCourse[1].name, QString());
    // Switching courses writes the field from code and changes no title.
    QTest::mouseClick(w()->BevelButton2(), Qt::LeftButton);
    // Course 2's title is now in the same field that was just used for course 1. Had that write
    // passed for typing, one of the two names would have changed.
    QCOMPARE(Module1::gCourse[1].name, QString());
    QCOMPARE(Module1::gCourse[2].name, QStringLiteral("HDR boost"));
}

void TestCourseSelection::titleOfAnExcludedCourseIsAnnounced()
{
    // Course 6 is outside the three included in init(), so its title plays no part in the totals.
    PlanCore::SetActiveCourse(6);
    QVERIFY(chooseTitle(QStringLiteral("Boosts"), QStringLiteral("IMRT Boost")));
    QCOMPARE(Module1::gCourse[6].name, QStringLiteral("IMRT Boost"));
    QCOMPARE(w()->CourseListBox()->topLevelItem(6)->text(1), QStringLiteral("IMRT Boost"));
    // The calendar lists every course, included or not.
    QCOMPARE(m_calendarRefreshes, 1);
}

// Four-digit BEDs with the LQ-L mark, in the active course's bold row, fit their 75-pixel
// columns once condensed as the list draws them (to 60 % at the most).
void TestCourseSelection::widestCellsFitTheirColumns()
{
    // The model is set before the course is made active, because that step recalculates and fills
    // the cells measured below.
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQL;
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[size_t(i)];
        c.include = true;
        c.type = kSRS;
        // Large doses for all eight courses make the BED texts as long as they get here, and
        // including them all fills the result cells in each row.
        c.numFractions = 99;
        c.RxFrac = 2000;
    }
    PlanCore::SetActiveCourse(1);
    QTreeWidget *list = w()->CourseListBox();
    bool sawLQL = false;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = list->topLevelItem(r);
        for (int c = 0; c < list->columnCount(); ++c) {
            QFont f = item->font(c);
            // The item's own font is used, so the active row is measured in bold. 60 is the
            // narrowest stretch that the list applies, so a text that is too wide here would be
            // cut off on screen.
            f.setStretch(60);
            const int room = list->columnWidth(c) - 6; // the cell's text margins
            sawLQL = sawLQL || item->text(c).contains(QLatin1String("LQ-L"));
            QVERIFY2(QFontMetrics(f).horizontalAdvance(item->text(c)) <= room,
                     qPrintable(item->text(c)));
        }
    }
    // Guards against an empty success: had no cell shown the LQ-L mark, the widths measured would
    // not be those of the longest texts.
    QVERIFY(sawLQL);
    // init() does not reset these two globals, so they are put back for the tests that follow.
    Module1::gLQModeAcute = Module1::gLQModeLate = kLQ;
}

// A class with Q_OBJECT that is defined in a source file needs its generated meta-object code
// included at the end of that file, or the program will not link.
KALVORA_TEST(TestCourseSelection)
#include "tst_course_selection.moc"
