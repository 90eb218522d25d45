/*
 * Simulated clicks, keystrokes and menu commands drive the single plan window here, and the
 * results are read back from the Module1 globals, the window's fields and the files on disk. File
 * dialogs are answered by functions put into WindowHooks::plan(), and questions by a handler that
 * counts them and returns a preset answer. The window and the globals outlive each test, so init()
 * installs a new plan, cancelling dialogs and a clear message history before each one, and
 * cleanup() empties the patients folder. Whatever else a test changes, such as the active course
 * number, the database hook or the URL opener, it must put back itself.
 */
#include "common/DocumentBytes.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "app/core/UrlOpener.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/WindowHooks.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanDocuments.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "radiobiology/ModelParameters.h"
#include "tolerance/ToleranceWndw.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

// New, open, save and export of plan documents from the plan window, and its navigation
// buttons, driven through the window's buttons, menu commands and file dialogs.
class TestPlanFiles : public QObject
{
    Q_OBJECT
public slots:
    // The desktop's URL opener, replaced so no browser starts.
    void openUrl(const QUrl &url) { m_opened << url; }

private slots:
    // Qt Test calls these four by name: initTestCase() once at the start, init() and cleanup()
    // around each test function and each of its data rows, cleanupTestCase() once at the end.
    // Private slots are run as tests, which is why openUrl() is a public one.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newPatientAnsweredNoChangesNothing();
    void newPatientResetsThePlan();
    void fileNewDoesNotAsk();
    void saveThenOpenRestoresThePlan();
    void planComesBackFromTheRecentList();
    void lockedTotalDoseOpensAsSaved();
    void openedPlanShowsBiologyValuesAsAFreshStart();
    void tangentControlsUnderKLVAsOpened();
    // A slot ending in _data is not a test: it fills the table of rows for the test of the same
    // name, which then runs once per row. It runs before init(), so it sees the plan as the
    // previous test left it.
    void unreadableDocumentLeavesThePlan_data();
    void unreadableDocumentLeavesThePlan();
    void cancelledOpenChangesNothing();
    void openByNameOnlyInsideThePatientsFolder_data();
    void openByNameOnlyInsideThePatientsFolder();
    void documentNamesAreOneSafeComponent_data();
    void documentNamesAreOneSafeComponent();
    void exportWritesTheTable();
    void exportCancelledOrUnwritable();
    void saveToDatabaseHandsOver();
    void navigationButtonsShowTheirWindows();
    void toleranceIsModalWithinThePlanWindow();
    void userGuideOpensTheLocalPage();
    void userGuideWithoutABrowserIsReported_data();
    void userGuideWithoutABrowserIsReported();
    void exportDialogStartsInThePatientsFolder();

private:
    // Fetched anew on each call, so no pointer to the window is kept here beyond closeWindow().
    static KLVWndw *w() { return KLVWndw::instance(); }
    void enterPatient(const QString &name, const QString &id, const QString &site,
                      const QString &revision);
    void enterStaff();
    void enterEightCourses();
    // File Save with the save dialog answering path (empty: cancel); the request it saw.
    SaveDialogRequest saveAs(const QString &path);
    void openWithDialog(const QString &path);
    // The entries of the recent-patients menu as it pops up; then the first is chosen, or the
    // menu is closed.
    QStringList recentMenuItems(bool chooseFirst = false);
    QString patients(const QString &name) const { return QDir(m_patients.path()).filePath(name); }

    // Serves as the patients folder. cleanup() deletes the files in it after each test, and the
    // directory goes away with this object.
    QTemporaryDir m_patients;
    // Lies outside the patients folder, for exports and for documents that must not count as the
    // patient's own. cleanup() does not touch it, so a test that reuses a name here removes the
    // old file first.
    QTemporaryDir m_other;
    QList<QUrl> m_opened;
    // Number of questions asked since init().
    int m_asked = 0;
    // Index of the button the handler chooses: with the buttons "Yes" and "No", 0 proceeds and 1
    // declines.
    int m_answer = 0;
};

void TestPlanFiles::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip the tests, so none runs without its
    // folders or its window.
    QVERIFY(m_patients.isValid());
    QVERIFY(m_other.isValid());
    // The handler reads m_answer at the moment of the question, so a test only has to set it
    // before the click. It holds this, which is why cleanupTestCase() takes the handler away.
    QVERIFY(PlanWindowDriver::openWindow([this](const Msg::Request &) {
        ++m_asked;
        return m_answer;
    }));
    // Only the "file" scheme is redirected, which covers the local guide. The slot is found by its
    // name at run time, so renaming openUrl() would not fail to compile.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void TestPlanFiles::cleanupTestCase()
{
    // The handler is registered for the whole process and points at this object, so it must be
    // gone before the object is.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    WindowHooks::plan().saveDialog = {};
    WindowHooks::plan().openDialog = {};
    // Windows opened by the tests are hidden first, so that the plan window is the only one still
    // showing when it is closed.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (other != w())
            other->hide();
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

void TestPlanFiles::init()
{
    // The folder is set first, so that everything after it already works on the temporary
    // directory.
    Module1::gPrefs.patientsFolder = m_patients.path();
    // An empty path stands for a cancelled dialog. It is the default, so a test that expects no
    // dialog cannot read or write a file by accident.
    WindowHooks::plan().saveDialog = [](const SaveDialogRequest &) { return QString(); };
    WindowHooks::plan().openDialog = [](const SaveDialogRequest &) { return QString(); };
    // The reset comes before the history and the counter are cleared, so nothing it might report
    // is charged to the test that follows.
    w()->DoNew();
    Msg::clearHistory();
    m_asked = 0;
    m_answer = 0;
}

// Hidden files are listed too, so dot files do not survive. Only files directly in the folder are
// removed; a test that makes a sub-folder deletes it itself.
void TestPlanFiles::cleanup()
{
    QDir dir(m_patients.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// Real key events are used instead of setText(), so the window's own handling of edits runs and
// carries the text into Module1::gPatient.
void TestPlanFiles::enterPatient(const QString &name, const QString &id, const QString &site,
                                 const QString &revision)
{
    const std::pair<QLineEdit *, QString> fields[] = {{w()->PatientName(), name},
                                                      {w()->PatientID(), id},
                                                      {w()->PatientSite(), site},
                                                      {w()->PatientRevision(), revision}};
    for (const auto &[edit, text] : fields) {
        // The old text is selected and erased before typing. An empty text therefore leaves an
        // empty field and not the previous value.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
}

// Types without clearing, so the fields must be empty, as they are after a new plan. A new plan
// has gender "M", so clicking the female button gives a value that a later reset or reload can be
// told by.
void TestPlanFiles::enterStaff()
{
    QTest::keyClicks(w()->DoctorName(), QStringLiteral("Dr. Ada"));
    QTest::keyClicks(w()->ResidentName(), QStringLiteral("Res Bo"));
    QTest::keyClicks(w()->PlannerName(), QStringLiteral("Plan Cy"));
    QTest::keyClicks(w()->PatientMisc(), QStringLiteral("left side"));
    QTest::mouseClick(w()->PatientFemaleBtn(), Qt::LeftButton);
}

// Writes the courses straight into the globals, each with its own numbers so that a mixed-up
// course would show. The first gets 2 fractions of 180, in total 360; the eighth gets 9 of 250, in
// total 2250.
void TestPlanFiles::enterEightCourses()
{
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[size_t(i)];
        c.name = QStringLiteral("Phase %1").arg(i + 1);
        c.include = true;
        c.numFractions = 2 + i;
        c.RxFrac = 180 + 10 * i;
        c.totalDose = c.numFractions * c.RxFrac;
    }
    // The assignments above bypass the window, so it has to be told. The callers read gAcuteBED
    // and gLateBED right after this.
    w()->HandleTRChanged();
}

// Returning the request lets a caller check the proposed name and folder even when path is empty
// and nothing is saved.
SaveDialogRequest TestPlanFiles::saveAs(const QString &path)
{
    SaveDialogRequest seen;
    WindowHooks::plan().saveDialog = [&seen, path](const SaveDialogRequest &r) {
        seen = r;
        return path;
    };
    w()->handleMenuItem(QStringLiteral("FileSave"), -1);
    // The previous function refers to the local variable seen, so it has to be replaced before
    // this method returns.
    WindowHooks::plan().saveDialog = [](const SaveDialogRequest &) { return QString(); };
    return seen;
}

// The dialog function checks the request itself and cancels if folder, extension or title is
// wrong. Such a mistake then shows in the caller as a plan that did not open.
void TestPlanFiles::openWithDialog(const QString &path)
{
    WindowHooks::plan().openDialog = [path](const SaveDialogRequest &r) {
        // The dialog starts in the patients folder, for plan documents.
        if (r.folder != Module1::GetPatientFolder() || r.type.extension != QLatin1String("klv")
            || r.title != QLatin1String("Select a Kalvora file"))
            return QString();
        return path;
    };
    w()->handleMenuItem(QStringLiteral("FileOpen"), -1);
    WindowHooks::plan().openDialog = [](const SaveDialogRequest &) { return QString(); };
}

// The click on the arrow does not return while the menu is open, so the work inside the menu is
// scheduled beforehand and runs in the menu's event loop. The local list can be captured by
// reference because this method is still waiting in the click at that time.
QStringList TestPlanFiles::recentMenuItems(bool chooseFirst)
{
    QStringList shown;
    QTimer::singleShot(0, this, [&shown, chooseFirst] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Inside the lambda a failed check leaves only the lambda, not the calling test; the list
        // then stays empty and the caller's comparison fails.
        QVERIFY(menu);
        for (QAction *a : menu->actions())
            shown << a->text();
        if (chooseFirst) {
            // Return triggers the active entry, so the first one is made active before the key is
            // sent. In both branches the menu closes, which lets the click below return.
            menu->setActiveAction(menu->actions().constFirst());
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    QTest::mouseClick(w()->PatientPopupArrow(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    return shown;
}

void TestPlanFiles::newPatientAnsweredNoChangesNothing()
{
    enterPatient(QStringLiteral("Doe"), QStringLiteral("123"), QString(), QString());
    Module1::gCourse[2].include = true;
    // File name and title are set by hand to imitate an opened document, so that their survival
    // can be checked without saving a file.
    Module1::gFileName = QStringLiteral("Kept.klv");
    w()->setWindowTitle(QStringLiteral("Kalvora: Kept.klv"));
    m_answer = 1; // No
    QTest::mouseClick(w()->ResetBtn(), Qt::LeftButton);
    QCOMPARE(m_asked, 1);
    const Msg::Request &asked = Msg::history().constLast();
    QCOMPARE(asked.text,
             QStringLiteral("You are about to reset the calculators to default conditions. "
                            "Proceed?"));
    QCOMPARE(asked.buttons, (QStringList {"Yes", "No"}));
    // Button 0 is "Yes", so the default answer is to proceed.
    QCOMPARE(asked.defaultButton, 0);
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Doe"));
    QVERIFY(Module1::gCourse[2].include);
    QCOMPARE(Module1::gFileName, QStringLiteral("Kept.klv"));
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: Kept.klv"));
}

// Sets values that differ from the defaults in the courses, the equivalent regimen, the model, the
// patient and the staff, then confirms the reset and checks each group. A value equal to its
// default would prove nothing.
void TestPlanFiles::newPatientResetsThePlan()
{
    enterPatient(QStringLiteral("Doe"), QStringLiteral("123"), QStringLiteral("Lung"),
                 QStringLiteral("2"));
    enterStaff();
    enterEightCourses();
    Module1::gCourseNum = 3;
    Module1::gFileName = QStringLiteral("Old.klv");
    w()->setWindowTitle(QStringLiteral("Kalvora: Old.klv"));
    Module1::gModel = 1;
    Module1::gAlt.name = QStringLiteral("Some ESC");
    Module1::gAlt.doseRate = 40;

    m_answer = 0; // Yes
    QTest::mouseClick(w()->ResetBtn(), Qt::LeftButton);
    QCOMPARE(m_asked, 1);

    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora"));
    QCOMPARE(Module1::gFileName, QString());
    QCOMPARE(Module1::gCourseNum, 3); // the active course stays
    QCOMPARE(Module1::gModel, 0);
    for (int i = 0; i < 8; ++i) {
        const RegimenClass &c = Module1::gCourse[size_t(i)];
        QCOMPARE(c.name, QStringLiteral("Course #%1").arg(i + 1));
        // After a reset only the first course takes part; the names count from 1, so index 7 is
        // "Course #8".
        QCOMPARE(c.include, i == 0);
    }
    const RegimenClass &alt = Module1::gAlt;
    QCOMPARE(alt.name, QStringLiteral("Equivalent regimen"));
    QCOMPARE(alt.type, 0);
    // The default regimen agrees with itself: 30 fractions of 200 give 6000.
    QCOMPARE(alt.totalDose, 6000.0);
    QCOMPARE(alt.numFractions, 30);
    QCOMPARE(alt.RxFrac, 200.0);
    QCOMPARE(alt.doseRate, 0.0);
    QCOMPARE(alt.time, 0.0);
    QCOMPARE(Module1::gPatient.name, QString());
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("M"));
    QCOMPARE(Module1::gDoctorName, QString());
    QCOMPARE(Module1::gResidentName, QString());
    QCOMPARE(Module1::gPlannerName, QString());
    // The header shows the new plan.
    for (QLineEdit *edit :
         {w()->PatientName(), w()->PatientID(), w()->PatientSite(), w()->PatientMisc(),
          w()->PatientRevision(), w()->DoctorName(), w()->ResidentName(), w()->PlannerName()})
        QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(w()->PatientMaleBtn()->isChecked());
    // The reset keeps the active course, so init() would hand course 3 on to the following tests,
    // which expect the first one.
    Module1::gCourseNum = 0;
}

void TestPlanFiles::fileNewDoesNotAsk()
{
    Module1::gCourse[5].include = true;
    Module1::gFileName = QStringLiteral("Old.klv");
    // A click left in a value field must not turn the refill of the new plan into an edit.
    QTest::mouseClick(w()->CourseRxF(), Qt::LeftButton);
    // Makes sure the click really marked the field. Without this the check after the command would
    // pass even if nothing had been there to clear.
    QVERIFY(w()->CourseRxFDirty);
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileNew"), -1));
    QVERIFY(!w()->CourseRxFDirty);
    QCOMPARE(m_asked, 0);
    QVERIFY(!Module1::gCourse[5].include);
    QCOMPARE(Module1::gFileName, QString());
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora"));
}

// Makes a full round trip: enter, save, start a new plan, open, compare. The new plan in between
// matters, because without it the old values would still be in memory and a load that did nothing
// would pass.
void TestPlanFiles::saveThenOpenRestoresThePlan()
{
    enterPatient(QStringLiteral("Doe"), QStringLiteral("123"), QStringLiteral("Prostate"),
                 QStringLiteral("2"));
    enterStaff();
    enterEightCourses();
    const double acute = Module1::gAcuteBED;
    const double late = Module1::gLateBED;
    // Rules out comparing zero with zero after the document is opened.
    QVERIFY(acute > 0 && late > 0);

    const QString path = patients(QStringLiteral("Doe_123_Prostate_2.klv"));
    const SaveDialogRequest request = saveAs(path);
    // The proposed name joins name, ID, site and revision with underscores.
    QCOMPARE(request.suggestedName, QStringLiteral("Doe_123_Prostate_2.klv"));
    QCOMPARE(request.folder, Module1::GetPatientFolder());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: Doe_123_Prostate_2.klv"));

    QVERIFY(w()->handleMenuItem(QStringLiteral("FileNew"), -1));
    // One header field and the last course are sampled to show that the plan is gone before it is
    // loaded again.
    QCOMPARE(w()->PatientName()->text(), QString());
    QVERIFY(!Module1::gCourse[7].include);

    openWithDialog(path);
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: Doe_123_Prostate_2.klv"));
    QCOMPARE(Module1::gFileName, QStringLiteral("Doe_123_Prostate_2.klv"));
    const std::pair<QLineEdit *, QString> shown[]
        = {{w()->PatientName(), "Doe"},       {w()->PatientID(), "123"},
           {w()->PatientSite(), "Prostate"},  {w()->PatientRevision(), "2"},
           {w()->PatientMisc(), "left side"}, {w()->DoctorName(), "Dr. Ada"},
           {w()->ResidentName(), "Res Bo"},   {w()->PlannerName(), "Plan Cy"}};
    for (const auto &[edit, text] : shown)
        QCOMPARE(edit->text(), text);
    QVERIFY(w()->PatientFemaleBtn()->isChecked());
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("F"));
    QCOMPARE(Module1::gDoctorName, QStringLiteral("Dr. Ada"));
    for (int i = 0; i < 8; ++i) {
        const RegimenClass &c = Module1::gCourse[size_t(i)];
        QCOMPARE(c.name, QStringLiteral("Phase %1").arg(i + 1));
        QVERIFY(c.include);
        QCOMPARE(c.numFractions, 2 + i);
        QCOMPARE(c.RxFrac, 180.0 + 10 * i);
    }
    // The results are compared with a small tolerance and not bit by bit, while the entered values
    // above must match exactly.
    QCOMPARE_NEAR(Module1::gAcuteBED, acute, 1e-9);
    QCOMPARE_NEAR(Module1::gLateBED, late, 1e-9);
    // The fields were filled from the plan, so nothing is stored back or marked as typed.
    QVERIFY(!w()->nameDirty && !w()->doctorDirty && !w()->namedDataDirty);
}

// Opens through the recent-patients menu alone. The open dialog still cancels, so the plan can
// only have come from the chosen entry. With no revision the file name has three parts.
void TestPlanFiles::planComesBackFromTheRecentList()
{
    enterPatient(QStringLiteral("Roe"), QStringLiteral("9"), QStringLiteral("Lung"), QString());
    enterEightCourses();
    const double late = Module1::gLateBED;
    saveAs(patients(QStringLiteral("Roe_9_Lung.klv")));
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileNew"), -1));

    QCOMPARE(recentMenuItems(true), QStringList {"Roe_9_Lung.klv"});
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: Roe_9_Lung.klv"));
    QCOMPARE(w()->PatientName()->text(), QStringLiteral("Roe"));
    QCOMPARE(Module1::gCourse[7].name, QStringLiteral("Phase 8"));
    QCOMPARE_NEAR(Module1::gLateBED, late, 1e-9);
}

// A locked total may disagree with fractions times dose: 10 x 597 is 5970, but 6000 stays. A load
// that worked the total out again would show 5970.0, which is what this test would catch.
void TestPlanFiles::lockedTotalDoseOpensAsSaved()
{
    // HDR, total dose locked, Rx 600 (10 fractions), then the Rx arrow down three times: the
    // locked total stays 6000 cGy beside 10 x 597.
    Module1::gCourseNum = 0;
    // gCourseNum was assigned directly, so the window is refreshed before its controls are used.
    w()->UpdateAllTreatment();
    PlanWindowDriver::chooseRowByMouse(w()->CourseTypeMenu(),
                                       Module1::gCourseTypeToMenu.value(kHDR));
    QTest::mouseClick(w()->CourseTDLock(), Qt::LeftButton);
    QCOMPARE(Module1::gCourse[0].EBRTLockedField, 0);
    PlanWindowDriver::typeInto(w()->CourseRxF(), QStringLiteral("600"));
    // With the total locked, the fraction count gives way: 6000 / 600 = 10.
    QCOMPARE(Module1::gCourse[0].numFractions, 10);
    for (int i = 0; i < 3; ++i)
        PlanWindowDriver::clickArrow(w()->CourseRxFArrows(), false);
    // Collects total, fractions and dose twice, from the first row of the course list and from the
    // edit fields, so that one comparison also catches the two places disagreeing.
    const auto shown = [] {
        const QTreeWidgetItem *row = w()->CourseListBox()->topLevelItem(0);
        return QStringList {row->text(4),
                            row->text(5),
                            row->text(6),
                            w()->CourseTD()->text(),
                            w()->CourseNumF()->text(),
                            w()->CourseRxF()->text()};
    };
    const QStringList saved = shown();
    QCOMPARE(saved, (QStringList {"6000.0", "10", "597.0", "6000.0", "10", "597.0"}));
    const double acute = Module1::gAcuteBED;

    const QString path = patients(QStringLiteral("Locked.klv"));
    saveAs(path);
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileNew"), -1));
    openWithDialog(path);
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: Locked.klv"));
    QCOMPARE(shown(), saved);
    QCOMPARE(Module1::gCourse[0].totalDose, 6000.0);
    QCOMPARE_NEAR(Module1::gAcuteBED, acute, 1e-12);
    // Saved again without an edit, the document is the same.
    const QByteArray first = fileBytes(path);
    // The bytes of the first save are read before this, because the second save overwrites the
    // same path.
    saveAs(path);
    QCOMPARE(fileBytes(path), first);
}

void TestPlanFiles::openedPlanShowsBiologyValuesAsAFreshStart()
{
    // A fresh start shows the alpha/beta ratio with two decimals.
    const QString fresh = w()->AlphaBetaField()->text();
    QCOMPARE(fresh,
             QStringLiteral("%1").arg(Module1::GetABRatio(Module1::gAcuteEffects), 0, 'f', 2));
    // Takes the digits before the decimal point, so "10.00" would be typed as "10". The test needs
    // the default ratio to be a whole number: from "3.50" it would type "3", and the opened plan
    // could not show the fresh text again.
    const QString value = fresh.left(fresh.indexOf(QLatin1Char('.')));
    PlanWindowDriver::typeInto(w()->AlphaBetaField(), value);
    // The field keeps the text as typed, without decimals. This makes the difference visible once
    // opening the document formats it again.
    QCOMPARE(w()->AlphaBetaField()->text(), value);
    const QString path = patients(QStringLiteral("Typed.klv"));
    saveAs(path);
    openWithDialog(path);
    QCOMPARE(w()->AlphaBetaField()->text(), fresh);
}

void TestPlanFiles::tangentControlsUnderKLVAsOpened()
{
    // Lists the enabled states in a fixed order; index 0 is the "Tan" check box, which the test
    // looks at separately.
    const auto enabled = [] {
        return QList<bool> {w()->UseTangentCheckBox()->isEnabled(),
                            w()->GARatioField()->isEnabled(), w()->GARatioArrows()->isEnabled(),
                            w()->Use2ABCheckBox()->isEnabled(), w()->DTField()->isEnabled()};
    };
    // LQ-L, then the KLV model: "Tan" keeps what LQ-L gave it.
    PlanWindowDriver::chooseRowByMouse(w()->LQModeMenu(), 1);
    PlanWindowDriver::chooseRowByMouse(w()->BioModelMenu(), 1);
    QCOMPARE(Module1::gModel, 1);
    const QList<bool> shown = enabled();
    QVERIFY(shown[0]);
    const QString path = patients(QStringLiteral("KLV.klv"));
    saveAs(path);
    // Opened over a plan of the LQ model, and over the same plan.
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileNew"), -1));
    // In a new plan the box is disabled, so the first opening has to enable it. The second starts
    // from the state already reached. Both must end the same, whatever was on screen before.
    QVERIFY(!w()->UseTangentCheckBox()->isEnabled());
    openWithDialog(path);
    QCOMPARE(enabled(), shown);
    openWithDialog(path);
    QCOMPARE(enabled(), shown);
}

void TestPlanFiles::unreadableDocumentLeavesThePlan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("reason"); // what the message says; empty: not looked at
    // A valid document of the plan in memory at this point. Its content does not matter, since
    // only its first half is used as a truncated file.
    QByteArray whole;
    {
        QDataStream s(&whole, QIODevice::WriteOnly);
        QVERIFY(Module1::SaveFile(&s));
    }
    const QByteArray picture = DocumentBytes::pngPicture();
    QVERIFY(!picture.isEmpty());
    const QByteArray negativeHalfLife = DocumentBytes::negativeHalfLife();
    QVERIFY(!negativeHalfLife.isEmpty());
    const QString notAPlan = QStringLiteral("It is not a Kalvora plan document.");
    QTest::newRow("not a plan document") << QByteArray("GIF89a and more text") << true << notAPlan;
    QTest::newRow("empty file") << QByteArray() << true << QString();
    QTest::newRow("cut in the middle") << whole.left(whole.size() / 2) << true << QString();
    QTest::newRow("missing file") << QByteArray() << false << QString();
    QTest::newRow("4 096 zero bytes") << QByteArray(4096, '\0') << true << notAPlan;
    QTest::newRow("PNG picture") << picture << true << notAPlan;
    // The message counts courses from 1, so course 3 is gCourse[2], whose half-time the test
    // compares before and after.
    QTest::newRow("negative half-life")
        << negativeHalfLife << true
        << QStringLiteral("course 3 has a repair half-time (T 1/2) of -3 hrs");
}

// Saves a good plan, notes what the window, the globals and the recent list show, tries to open
// the broken file twice, and expects all of it unchanged. A load that failed halfway after
// overwriting some globals would be caught by these comparisons.
void TestPlanFiles::unreadableDocumentLeavesThePlan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, reason);
    enterPatient(QStringLiteral("Keep"), QStringLiteral("1"), QString(), QString());
    enterEightCourses();
    saveAs(patients(QStringLiteral("Keep_1.klv")));
    const QString title = w()->windowTitle();
    QCOMPARE(title, QStringLiteral("Kalvora: Keep_1.klv"));
    const QStringList recent = recentMenuItems();
    QCOMPARE(recent, QStringList {"Keep_1.klv"});
    // What the fractions field shows of the active course once the window is refreshed.
    const QString fractionsShown
        = QString::number(Module1::gCourse[size_t(Module1::gCourseNum)].numFractions);
    // The active course is the first, and enterEightCourses() gives it 2 + 0 fractions.
    QCOMPARE(fractionsShown, QStringLiteral("2"));
    const double halfLife = Module1::gCourse[2].Thalf;
    QVERIFY(halfLife >= 0);

    const QString path = m_other.filePath(QStringLiteral("Broken.klv"));
    // The file of the previous row would still be there, and the row for a missing file depends on
    // its absence.
    QFile::remove(path);
    if (exists) {
        // The file object lives only in this block, so the bytes are written out and the file
        // closed before it is opened as a document.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Msg::clearHistory();
    // The same path is tried through the dialog and then directly, because OpenFile() also has to
    // return false. That makes two messages, hence the cleared history.
    openWithDialog(path);
    QVERIFY(!w()->OpenFile(path));
    QCOMPARE(Msg::history().size(), 2); // said so, once per attempt
    for (const Msg::Request &shown : Msg::history()) {
        QCOMPARE(shown.text, QStringLiteral("The plan document \"Broken.klv\" could not be read."));
        QVERIFY2(shown.informative.contains(reason), qPrintable(shown.informative));
        QVERIFY2(shown.informative.endsWith(QLatin1String("The open plan was left unchanged.")),
                 qPrintable(shown.informative));
    }
    QCOMPARE(w()->windowTitle(), title);
    QCOMPARE(Module1::gFileName, QStringLiteral("Keep_1.klv"));
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Keep"));
    QCOMPARE(w()->PatientName()->text(), QStringLiteral("Keep"));
    QCOMPARE(Module1::gCourse[7].name, QStringLiteral("Phase 8"));
    // Checks the field as well as the global, since a window refreshed from a half-read plan could
    // differ from it.
    QCOMPARE(w()->CourseNumF()->text(), fractionsShown);
    QCOMPARE(Module1::gCourse[2].Thalf, halfLife);
    QVERIFY(Module1::gCourse[7].include);
    QCOMPARE(recentMenuItems(), recent);
}

// An empty path counts as a cancel, both from the dialog and passed directly to OpenFile(): the
// plan stays and no message appears, unlike for a file that cannot be read.
void TestPlanFiles::cancelledOpenChangesNothing()
{
    Module1::gCourse[4].include = true;
    openWithDialog(QString());
    QVERIFY(Module1::gCourse[4].include);
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora"));
    QVERIFY(!w()->OpenFile(QString()));
    QVERIFY(Msg::history().isEmpty());
}

void TestPlanFiles::openByNameOnlyInsideThePatientsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opens");
    QTest::newRow("bare name") << "Inside.klv" << true;
    QTest::newRow("not there") << "Missing.klv" << false;
    QTest::newRow("no extension added") << "Inside" << false;
    // The temporary directories have names known only at run time, so the test replaces PARENT and
    // ABSOLUTE with real paths.
    QTest::newRow("parent folder") << "PARENT" << false;
    QTest::newRow("absolute path") << "ABSOLUTE" << false;
    QTest::newRow("sub-folder") << "sub/Inside.klv" << false;
    QTest::newRow("empty") << "" << false;
}

void TestPlanFiles::openByNameOnlyInsideThePatientsFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, opens);
    // This name serves as a marker. It is written into the documents and then wiped from memory by
    // DoNew(), so afterwards it can only come back by loading one of them.
    Module1::gCourse[6].name = QStringLiteral("From a document");
    QVERIFY(Module1::SaveKLVFile(patients(QStringLiteral("Inside.klv"))));
    QDir(m_patients.path()).mkpath(QStringLiteral("sub"));
    // The documents in the sub-folder and beside the patients folder really exist. The refusals
    // below therefore cannot be explained by a missing file.
    QVERIFY(Module1::SaveKLVFile(patients(QStringLiteral("sub/Inside.klv"))));
    // A document that exists, beside the patients folder.
    const QString outside = m_other.filePath(QStringLiteral("Outside.klv"));
    QVERIFY(Module1::SaveKLVFile(outside));
    // Both temporary directories have the same parent, so "../", the other directory's name and
    // "/Outside.klv" lead from the patients folder to the existing document.
    if (name == QLatin1String("ABSOLUTE"))
        name = outside;
    else if (name == QLatin1String("PARENT"))
        name = QStringLiteral("../") + QFileInfo(m_other.path()).fileName()
            + QStringLiteral("/Outside.klv");
    w()->DoNew();

    QCOMPARE(w()->DoOpenPatient(name), opens);
    QCOMPARE(Module1::gCourse[6].name,
             opens ? QStringLiteral("From a document") : QStringLiteral("Course #7"));
    QCOMPARE(w()->windowTitle(),
             opens ? QStringLiteral("Kalvora: Inside.klv") : QStringLiteral("Kalvora"));
    // A refused name gives only the return value false and no message, in contrast to OpenFile()
    // with an unreadable document.
    QVERIFY(Msg::history().isEmpty());
    // cleanup() removes neither files in the other directory nor sub-folders, so both are deleted
    // here.
    QFile::remove(outside);
    QDir(patients(QStringLiteral("sub"))).removeRecursively();
}

void TestPlanFiles::documentNamesAreOneSafeComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<QString>("expected"); // empty: only checked to be safe
    const QString today = DateTime::now().isoDate();
    QTest::newRow("all parts") << "Doe"
                               << "123"
                               << "Prostate"
                               << "2"
                               << "Doe_123_Prostate_2.klv";
    // Empty fields are replaced: the name by "Unknown", the ID by today's date and the site by
    // "unknown site". An empty revision is left out together with its underscore, as the next row
    // shows.
    QTest::newRow("empty fields") << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "Unknown_" + today + "_unknown site.klv";
    QTest::newRow("no revision") << "Doe"
                                 << "7"
                                 << "Lung"
                                 << ""
                                 << "Doe_7_Lung.klv";
    QTest::newRow("climbs out") << "../../etc/passwd"
                                << "1"
                                << "x"
                                << ""
                                << "";
    QTest::newRow("leading dots") << ".."
                                  << "."
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("separators") << "a/b\\c"
                                << "1:2"
                                << "s/t"
                                << "r/1"
                                << "";
}

void TestPlanFiles::documentNamesAreOneSafeComponent()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, site);
    QFETCH(QString, revision);
    QFETCH(QString, expected);
    enterPatient(name, id, site, revision);
    // The patient's name itself must be kept as typed; only the file name made from it may be
    // altered.
    QCOMPARE(Module1::gPatient.name, name);
    // An empty path cancels the save, so this call serves only to obtain the proposed name.
    const SaveDialogRequest request = saveAs(QString());
    const QString suggested = request.suggestedName;
    if (!expected.isEmpty())
        QCOMPARE(suggested, expected);
    QVERIFY2(!Paths::childPath(m_patients.path(), suggested).isEmpty(), qPrintable(suggested));
    // The backslash is refused on every platform, though it separates folders only on Windows.
    QVERIFY(!suggested.contains(QLatin1Char('/')) && !suggested.contains(QLatin1Char('\\')));
    // A leading dot would make a hidden file on Unix, or the start of a relative path such as
    // "..".
    QVERIFY(!suggested.startsWith(QLatin1Char('.')));
    QVERIFY(suggested.endsWith(QLatin1String(".klv")));

    // Saved under the proposed name, the document lies in the patients folder.
    saveAs(patients(suggested));
    QVERIFY(QFileInfo(patients(suggested)).isFile());
    QCOMPARE(w()->windowTitle(), QStringLiteral("Kalvora: ") + suggested);
}

// Exports the table and checks its corners: a header and 50 rows of fraction counts, each across
// 50 doses per fraction from 20 to 1000 cGy.
void TestPlanFiles::exportWritesTheTable()
{
    enterEightCourses();
    const QString path = m_other.filePath(QStringLiteral("table.txt"));
    QFile::remove(path);
    SaveDialogRequest seen;
    WindowHooks::plan().saveDialog = [&seen, path](const SaveDialogRequest &r) {
        seen = r;
        return path;
    };
    // Kept to show that working out the 50 by 50 table does not disturb the plan's own result.
    const double before = Module1::gLateBED;
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileExport"), -1));
    QCOMPARE(seen.suggestedName, QStringLiteral("KLVBED.txt"));
    QVERIFY(seen.type.extension.isEmpty());

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 52); // 51 lines, each ended
    QVERIFY(lines.last().isEmpty());
    const QList<QByteArray> header = lines[0].split('\t');
    // One label and 50 doses.
    QCOMPARE(header.size(), 51);
    QCOMPARE(header[0], QByteArray("NumF|DpF"));
    QCOMPARE(header[1], QByteArray("20.00"));
    QCOMPARE(header[50], QByteArray("1000.00"));
    // Active course 0, EBRT, RBE 1: one fraction of 20 cGy is below 1 Gy.
    const QList<QByteArray> first = lines[1].split('\t');
    QCOMPARE(first[0], QByteArray("1"));
    // Values below 1 are written without the leading zero, so the text starts with the decimal
    // point.
    QVERIFY(first[1].startsWith('.'));
    const double ab = Module1::GetABRatio(Module1::gAcuteEffects);
    // One fraction of d = 0.2 Gy has a BED of d x (1 + d / ratio). With a ratio of 10 that would
    // be 0.2 x 1.02 = 0.204. The tolerance of 0.005 allows for rounding to two decimals.
    QCOMPARE_NEAR(first[1].toDouble(), 0.2 * (1 + 0.2 / ab), 0.005);
    QCOMPARE(lines[50].split('\t')[0], QByteArray("50"));
    QCOMPARE(Module1::gLateBED, before);
}

void TestPlanFiles::exportCancelledOrUnwritable()
{
    const QString path = m_other.filePath(QStringLiteral("cancelled.txt"));
    // The command counts as handled even when the user cancels, and likewise below when the file
    // cannot be written, so the return value says nothing about whether a file exists.
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileExport"), -1)); // the dialog cancels
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(Msg::history().isEmpty());

    // The parent folders do not exist, so the file cannot be created. One message has to name it.
    const QString unwritable = m_other.filePath(QStringLiteral("no/such/folder/KLVBED.txt"));
    WindowHooks::plan().saveDialog = [unwritable](const SaveDialogRequest &) { return unwritable; };
    QVERIFY(w()->handleMenuItem(QStringLiteral("FileExport"), -1));
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().constFirst().text.contains(QLatin1String("KLVBED.txt")));
}

void TestPlanFiles::saveToDatabaseHandsOver()
{
    int calls = 0;
    const std::function<void()> real = WindowHooks::database().savePlan;
    WindowHooks::database().savePlan = [&calls] { ++calls; };
    QTest::mouseClick(w()->SaveBtn(), Qt::LeftButton);
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave the
    // hook pointing at a local counter.
    WindowHooks::database().savePlan = real;
    QCOMPARE(calls, 1);
    QCOMPARE(m_asked, 0);
}

void TestPlanFiles::navigationButtonsShowTheirWindows()
{
    const auto click = [](QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); };
    click(w()->ESCBtn());
    QVERIFY(ESCWndw::instance()->isVisible());
    click(w()->GraphBtn());
    QVERIFY(PlotWndw::instance()->isVisible());
    click(w()->PatientDatabaseBtn());
    QVERIFY(PatientDatabaseWndw::instance()->isVisible());

    click(w()->CalendarBtn());
    QVERIFY(CalendarWndw::instance()->isVisible());

    // Starts from a value other than 0, to show that the plan window's Preview button selects its
    // own preview and does not keep the last one used.
    Module1::gWhichPreview = 2; // the calendar
    click(w()->PreviewBtn());
    QVERIFY(PreviewWndw::instance()->isVisible());
    QCOMPARE(Module1::gWhichPreview, 0);

    // None of them touched the plan.
    QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Course #1"));
    // The windows are of different classes, so they are cast to one common type for the list. They
    // are hidden so that none stays in front of the plan window for later tests.
    for (QWidget *other :
         {static_cast<QWidget *>(ESCWndw::instance()), static_cast<QWidget *>(PlotWndw::instance()),
          static_cast<QWidget *>(PatientDatabaseWndw::instance()),
          static_cast<QWidget *>(CalendarWndw::instance()),
          static_cast<QWidget *>(PreviewWndw::instance())})
        other->hide();
}

// The click returns only after the tolerance window has closed, so it is inspected and dismissed
// from a timer set beforehand. The result goes into a flag because a failed check inside the
// lambda would not end the test. If the timer never found the window, the flag stays false.
void TestPlanFiles::toleranceIsModalWithinThePlanWindow()
{
    bool wasModal = false;
    QTimer::singleShot(0, this, [&wasModal] {
        ToleranceWndw *t = ToleranceWndw::instance();
        wasModal = t->isVisible() && t->windowModality() == Qt::WindowModal
            && t->parentWidget() == KLVWndw::instance();
        t->reject();
    });
    QTest::mouseClick(w()->ToleranceBtn(), Qt::LeftButton);
    QVERIFY(wasModal);
    // Closing discards the window; asking for it again would make a new one.
    QVERIFY(!ToleranceWndw::exists());
}

void TestPlanFiles::userGuideOpensTheLocalPage()
{
    // init() does not empty this list, so earlier openings would otherwise be counted.
    m_opened.clear();
    QTest::mouseClick(w()->HelpBtn(), Qt::LeftButton);
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened[0].isLocalFile());
    QVERIFY(m_opened[0].toLocalFile().endsWith(QLatin1String("KLVUserGuide/Index.htm")));
    QVERIFY(Msg::history().isEmpty());
}

void TestPlanFiles::userGuideWithoutABrowserIsReported_data()
{
    // How the guide is asked for; what the message names.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    // Compared with the end of the requested address and looked for in the message's details, so
    // the user is told which page failed.
    QTest::addColumn<QString>("names");
    QTest::newRow("User Guide button") << "button"
                                       << "The user guide could not be opened"
                                       << "KLVUserGuide/Index.htm";
    QTest::newRow("Help menu, local guide") << "HelpLocal"
                                            << "The user guide could not be opened"
                                            << "KLVUserGuide/Index.htm";
    QTest::newRow("Help menu, online guide") << "HelpInternet"
                                             << "The online user guide could not be opened"
                                             << "/KLV/Index.htm";
}

// Replaces the opener beneath the window, so both the local and the online guide can be made to
// fail. The answer is captured by reference and can be switched halfway through.
void TestPlanFiles::userGuideWithoutABrowserIsReported()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, names);
    bool answer = false; // no browser or viewer on the desktop
    QList<QUrl> asked;
    const UrlOpener::Opener before = UrlOpener::setOpener([&asked, &answer](const QUrl &url) {
        asked << url;
        return answer;
    });
    // One way of asking per data row: a real click on the button, or triggering the menu action.
    auto ask = [this, &how] {
        if (how == QLatin1String("button"))
            QTest::mouseClick(w()->HelpBtn(), Qt::LeftButton);
        else if (how == QLatin1String("HelpLocal"))
            w()->HelpLocal()->trigger();
        else
            w()->HelpInternet()->trigger();
    };
    ask();
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].toString().endsWith(names));
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &message = Msg::history().constFirst();
    QVERIFY2(message.text.startsWith(text), qPrintable(message.text));
    QVERIFY2(message.informative.contains(names), qPrintable(message.informative));
    QCOMPARE(message.icon, Msg::Icon::Warning);

    // A browser that opens it: nothing to say.
    answer = true;
    Msg::clearHistory();
    ask();
    // The list was not cleared between the two attempts, so the second request makes two.
    QCOMPARE(asked.size(), 2);
    QVERIFY(Msg::history().isEmpty());
    // The replacement refers to local variables of this test, so the previous opener must be back
    // before it returns.
    UrlOpener::setOpener(before);
}

void TestPlanFiles::exportDialogStartsInThePatientsFolder()
{
    SaveDialogRequest seen;
    // This function refers to a local variable and stays installed at the end of the test. init()
    // or cleanupTestCase() replaces it before another dialog can be asked for.
    WindowHooks::plan().saveDialog = [&seen](const SaveDialogRequest &r) {
        seen = r;
        return QString(); // cancelled
    };
    // The menu item goes to the window in front.
    w()->activateWindow();
    // Activation is left to the window system and may take a moment, so the check is repeated
    // until it holds or times out.
    QTRY_COMPARE(QApplication::activeWindow(), w());
    // Triggers the menu action itself, where the other export tests call handleMenuItem()
    // directly, so the way from the menu to the window is covered too.
    w()->FileExport()->trigger();
    QCOMPARE(seen.suggestedName, QStringLiteral("KLVBED.txt"));
    QVERIFY(!seen.folder.isEmpty());
    QCOMPARE(seen.folder, Module1::GetPatientFolder());
    // Canonical paths are compared because the temporary directory may be reached through a
    // symbolic link, which would give one folder two spellings.
    QCOMPARE(QDir(seen.folder).canonicalPath(), QDir(m_patients.path()).canonicalPath());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it.
KALVORA_TEST(TestPlanFiles)
#include "tst_plan_files.moc"
