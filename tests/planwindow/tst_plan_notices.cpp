#include "common/CachesSwitched.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "esc/core/ESCSolver.h"
#include "esc/core/ESCTexts.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanCore.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/HolidayFiles.h"
#include "scheduling/TreatmentDays.h"
#include "tolerance/ToleranceWndw.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <utility>

// The real windows against the plan's notices: a change of any one part of the plan leaves every
// window, shown all along or hidden and shown again, showing what a fresh window shows; one
// edit is announced once and a hidden window does no display work. Each window installs its own
// hooks when it is made and clears them when it goes.

namespace {

using WindowHooks::Position;

bool positionSet(const Position &p)
{
    return p.geometry && p.setTopLeft;
}

struct HookRow
{
    const char *name;
    bool (*isSet)();
};

// clang-format off
// Every hook a real window installs for itself.
const HookRow kHooks[] = {
    {"plan window: saveDialog",          [] { return bool(WindowHooks::plan().saveDialog); }},
    {"plan window: openDialog",          [] { return bool(WindowHooks::plan().openDialog); }},
    {"plan window: numFractionsText",    [] { return bool(WindowHooks::plan().numFractionsText); }},
    {"plan window: typeNumFractions",    [] { return bool(WindowHooks::plan().typeNumFractions); }},
    {"plan window: setSimulation",       [] { return bool(WindowHooks::plan().setSimulation); }},
    {"plan window: openFile",            [] { return bool(WindowHooks::plan().openFile); }},
    {"plan window: validateABRatio",     [] { return bool(WindowHooks::plan().validateABRatio); }},
    {"plan window: position",            [] { return positionSet(WindowHooks::plan().position); }},
    {"calculator: invalidatePreset",     [] { return bool(WindowHooks::esc().invalidatePreset); }},
    {"calculator: numFractionsText",     [] { return bool(WindowHooks::esc().numFractionsText); }},
    {"calculator: typeNumFractions",     [] { return bool(WindowHooks::esc().typeNumFractions); }},
    {"calculator: position",             [] { return positionSet(WindowHooks::esc().position); }},
    {"calendar: position",               [] { return positionSet(WindowHooks::calendar().position); }},
    {"preview: adjustToPrinter",         [] { return bool(WindowHooks::preview().adjustToPrinter); }},
    {"preview: position",                [] { return positionSet(WindowHooks::preview().position); }},
    {"plots: position and size",         [] { const Position &p = WindowHooks::plot().position;
                                              return positionSet(p) && p.setSize && p.minimumSize; }},
    {"database: savePlan",               [] { return bool(WindowHooks::database().savePlan); }},
    {"database: position",               [] { return positionSet(WindowHooks::database().position); }},
};
// clang-format on

// Every hook of a group is empty.
bool cleared(const WindowHooks::PlanWindow &h)
{
    return !h.saveDialog && !h.openDialog && !h.numFractionsText && !h.typeNumFractions
        && !h.setSimulation && !h.openFile && !h.validateABRatio && !h.position.geometry
        && !h.position.setTopLeft;
}
bool cleared(const WindowHooks::ESCWindow &h)
{
    return !h.invalidatePreset && !h.numFractionsText && !h.typeNumFractions && !h.position.geometry
        && !h.position.setTopLeft;
}
bool cleared(const WindowHooks::CalendarWindow &h)
{
    return !h.position.geometry;
}
bool cleared(const WindowHooks::PreviewWindow &h)
{
    return !h.adjustToPrinter && !h.position.geometry;
}
bool cleared(const WindowHooks::PlotWindow &h)
{
    return !h.position.geometry && !h.position.setSize;
}
bool cleared(const WindowHooks::DatabaseWindow &h)
{
    return !h.savePlan && !h.position.geometry;
}

void makeWindows()
{
    ESCWndw::instance();
    CalendarWndw::instance();
    PreviewWndw::instance();
    PlotWndw::instance();
    PatientDatabaseWndw::instance();
    // A dialog of the plan window, made within it as its button makes it.
    ToleranceWndw::instance(KLVWndw::instance());
}

// What the chain has done to the preview and the plots, which it refreshes with members of
// their own.
struct Runs
{
    int validates, menus, plots;

    static Runs now()
    {
        return {PreviewWndw::instance()->validateRuns(), PlotWndw::instance()->updateMenuRuns(),
                PlotWndw::instance()->updatePlotsRuns()};
    }
    Runs since(const Runs &before) const
    {
        return {validates - before.validates, menus - before.menus, plots - before.plots};
    }
};

// The windows that show the plan beside the plan window, each made anew as a fresh one.
struct ShownWindow
{
    const char *name;
    QWidget *(*window)();
    void (*destroy)();
};
template<class W> QWidget *windowOf()
{
    return W::instance();
}
template<class W> void destroyWindow()
{
    if (W::exists())
        delete static_cast<QWidget *>(W::instance());
}
// clang-format off
const ShownWindow kShownWindows[] = {
    {"calculator", &windowOf<ESCWndw>,      &destroyWindow<ESCWndw>},
    {"calendar",   &windowOf<CalendarWndw>, &destroyWindow<CalendarWndw>},
    {"preview",    &windowOf<PreviewWndw>,  &destroyWindow<PreviewWndw>},
    {"plots",      &windowOf<PlotWndw>,     &destroyWindow<PlotWndw>},
};
// clang-format on

// Shows the window and lets its paints pass; false when it is not exposed.
bool settled(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

// What a window made now shows of the plan, with nothing kept from before: the window is made
// anew (and stays, for what follows).
QImage freshPixels(const ShownWindow &shown)
{
    return withoutCaches([&shown] {
        const QRect place = shown.window()->geometry();
        shown.destroy();
        QWidget *window = shown.window();
        window->setGeometry(place);
        return settled(window) ? shownPixels(window) : QImage();
    });
}

// One part of the plan changed alone, by the writer that changes it.
struct PartChange
{
    const char *name;
    void (*change)();
};
// clang-format off
const PartChange kPartChanges[] = {
    {"patient",        [] { PlanWindowDriver::typeInto(KLVWndw::instance()->PatientName(), QStringLiteral("Ada Lovelace")); }},
    {"staff",          [] { PlanWindowDriver::typeInto(KLVWndw::instance()->DoctorName(), QStringLiteral("Dr. Noether")); }},
    {"courses",        [] { Module1::gCourse[0].numFractions += 3; PlanCore::HandleTRChanged(); }},
    {"schedule",       [] { Module1::gCourse[0].startDate = Module1::gCourse[0].startDate.addDays(9); PlanCore::HandleTRChanged(); }},
    {"active course",  [] { PlanCore::SetActiveCourse(Module1::gCourseNum == 0 ? 1 : 0); }},
    {"tissue",         [] { const PlanNotices::Batch batch;
                            Module1::SetABRatio(Module1::GetABRatio(Module1::gAcuteEffects) + 1.5, Module1::gAcuteEffects);
                            PlanNotices::post(PlanNotices::TissueFields); PlanCore::HandleTRChanged(); }},
    {"calculator",     [] { Module1::gAlt.numFractions += 4; ESCCore::CalcAltRegimen(Module1::gAlt); ESCCore::HandleESCChanged(); }},
    {"holidays",       [] { Module1::UseHolidays(QStringLiteral("none")); PlanCore::HandleTRChanged(); }},
    {"page set-up",    [] { Module1::gLeftMargin += 18; PlanNotices::post(PlanNotices::PageSetup); }},
    {"plot",           [] { Module1::gWhichPlot = (Module1::gWhichPlot + 1) % 9; PlanNotices::post(PlanNotices::PlotSettings); }},
    {"tolerance",      [] { Module1::gPlotNTCPasBED = !Module1::gPlotNTCPasBED; PlanNotices::post(PlanNotices::Tolerance); }},
    {"shown document", [] { Module1::gWhichPreview = Module1::gWhichPreview == 0 ? 2 : 0; PlanNotices::post(PlanNotices::ShownDocument); }},
    {"document name",  [] { Module1::gFileName = QStringLiteral("Named plan.klv"); PlanNotices::post(PlanNotices::DocumentName); }},
};
// clang-format on

// A calculator matching a plan whose first course counts, so its fractions move the BED; the
// total dose it is solved to now.
QString matchingCalculator()
{
    Module1::gCourse[0].include = true;
    Module1::gAlt.type = kEBRT;
    Module1::gAlt.numFractions = 30;
    Module1::gAlt.matchTR = true;
    return ESCCore::totalDoseText(Module1::gAlt);
}

// The calculator shows its course as solved now: the total dose of the equivalent course.
QString calculatorDose()
{
    return ESCWndw::instance()->AltTotalDose()->text();
}

} // namespace

class TestPlanNotices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void eachWindowInstallsItsHooks_data();
    void eachWindowInstallsItsHooks();
    void oneEditReachesEveryWindow();
    void hiddenWindowsAreNotRedrawn();
    void newAndOpenRefreshEachWindowOnce_data();
    void newAndOpenRefreshEachWindowOnce();
    void previewButtonValidatesThePreview();
    void calendarFollowsThePlanWindowsFractionsField_data();
    void calendarFollowsThePlanWindowsFractionsField();
    void calendarShowsTheCalculatorsTitle();
    void planWindowRefreshesTheCalendarsPatientLine();
    void calculatorShowsThePlanWindowsIsotopeRow();
    void toleranceOkShowsTheCourseInThePlanWindow();
    void cachesOffShowTheSamePictures();
    void dialogsOpenWithinThePlanWindow_data();
    void dialogsOpenWithinThePlanWindow();
    void destroyedWindowClearsItsHooks_data();
    void destroyedWindowClearsItsHooks();
    // Near the end: it leaves the plan changed.
    void eachPartReachesEveryWindow_data();
    void eachPartReachesEveryWindow();
    // Last: it closes the plan window.
    void closedPlanWindowClearsItsHooks();

private:
    static KLVWndw *w() { return KLVWndw::instance(); }
    // One keystroke into the fractions field, as a user types it.
    static void editFractions(const QString &digit);

    PlanWindowDriver::RecalcCounter m_recalcs;
};

void TestPlanNotices::initTestCase()
{
    QVERIFY(PlanWindowDriver::openWindow());
}

void TestPlanNotices::cleanupTestCase()
{
    // The last test has closed the plan window; asking for it here would open a new one.
    for (QWidget *other : QApplication::topLevelWidgets())
        if (!qobject_cast<KLVWndw *>(other))
            other->hide();
    QVERIFY(PlanWindowDriver::closeWindow());
}

void TestPlanNotices::init()
{
    makeWindows();
    Module1::gWhichPreview = 0;
    m_recalcs.install();
}

void TestPlanNotices::cleanup()
{
    m_recalcs.remove();
    for (QWidget *other : {static_cast<QWidget *>(ESCWndw::instance()),
                           static_cast<QWidget *>(CalendarWndw::instance()),
                           static_cast<QWidget *>(PreviewWndw::instance()),
                           static_cast<QWidget *>(PlotWndw::instance()),
                           static_cast<QWidget *>(PatientDatabaseWndw::instance())})
        other->hide();
}

void TestPlanNotices::editFractions(const QString &digit)
{
    PlanWindowDriver::typeInto(w()->CourseNumF(), digit);
}

void TestPlanNotices::eachPartReachesEveryWindow_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("hidden"); // the window hidden during the change, -1 for none
    for (int c = 0; c < int(std::size(kPartChanges)); ++c) {
        QTest::addRow("%s, all shown", kPartChanges[c].name) << c << -1;
        for (int h = 0; h < int(std::size(kShownWindows)); ++h)
            QTest::addRow("%s, %s hidden", kPartChanges[c].name, kShownWindows[h].name) << c << h;
    }
}

void TestPlanNotices::eachPartReachesEveryWindow()
{
    QFETCH(int, change);
    QFETCH(int, hidden);
    // Every window fresh before the change, so what one shows of another's state (the
    // calendar page shows the calendar's months) starts alike in both.
    for (const ShownWindow &shown : kShownWindows)
        QVERIFY(!freshPixels(shown).isNull());
    if (hidden >= 0)
        kShownWindows[hidden].window()->hide();
    kPartChanges[change].change();
    QList<QImage> now;
    for (const ShownWindow &shown : kShownWindows) {
        QVERIFY(settled(shown.window()));
        now << shownPixels(shown.window());
        QVERIFY(!now.last().isNull());
    }
    for (int i = 0; i < int(std::size(kShownWindows)); ++i) {
        const QImage fresh = freshPixels(kShownWindows[i]);
        const QString difference = firstPixelDifference(now[i], fresh);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QString::fromLatin1(kShownWindows[i].name) + QStringLiteral(": ")
                            + difference));
    }
}

void TestPlanNotices::eachWindowInstallsItsHooks_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kHooks)); ++i)
        QTest::newRow(kHooks[i].name) << i;
}

void TestPlanNotices::eachWindowInstallsItsHooks()
{
    QFETCH(int, row);
    QVERIFY2(kHooks[row].isSet(), "the real window did not install this hook");
}

void TestPlanNotices::oneEditReachesEveryWindow()
{
    // The calculator is refreshed whether it is shown or not; the preview and the plots while
    // they are shown.
    ESCWndw::instance()->hide();
    PreviewWndw::instance()->show();
    PlotWndw::instance()->show();
    const Runs before = Runs::now();
    const QString dose = matchingCalculator();
    m_recalcs.runs = 0;

    editFractions(QStringLiteral("9"));
    QCOMPARE(Module1::gCourse[0].numFractions, 9);
    QCOMPARE(m_recalcs.runs, 1);
    const Runs d = Runs::now().since(before);
    QCOMPARE(d.validates, 1);
    QCOMPARE(d.menus, 1);
    QCOMPARE(d.plots, 1);
    // The calculator matches the plan's new BED, and shows it when it is shown.
    QVERIFY(ESCCore::totalDoseText(Module1::gAlt) != dose);
    ESCWndw::instance()->show();
    QCOMPARE(calculatorDose(), ESCCore::totalDoseText(Module1::gAlt));
    ESCWndw::instance()->hide();
}

void TestPlanNotices::hiddenWindowsAreNotRedrawn()
{
    const Runs before = Runs::now();
    const QString dose = matchingCalculator();
    const QString shown = calculatorDose();
    editFractions(QStringLiteral("7"));
    QCOMPARE(Module1::gCourse[0].numFractions, 7);
    // The calculator's course is solved all the same, but not written into its fields.
    QVERIFY(ESCCore::totalDoseText(Module1::gAlt) != dose);
    QCOMPARE(calculatorDose(), shown);
    // Counted: a hidden window does no display work.
    const Runs d = Runs::now().since(before);
    QCOMPARE(d.validates, 0);
    QCOMPARE(d.menus, 0);
    QCOMPARE(d.plots, 0);
}

void TestPlanNotices::newAndOpenRefreshEachWindowOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new plan") << QStringLiteral("FileNew");
    QTest::newRow("open a document") << QStringLiteral("FileOpen");
}

void TestPlanNotices::newAndOpenRefreshEachWindowOnce()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.klv"));
    Module1::gCourse[0].numFractions = 12;
    QVERIFY(Module1::SaveKLVFile(path));
    const auto realOpen = WindowHooks::plan().openDialog;
    WindowHooks::plan().openDialog = [path](const SaveDialogRequest &) { return path; };

    ESCWndw::instance()->show();
    PreviewWndw::instance()->show();
    PlotWndw::instance()->show();
    const Runs before = Runs::now();
    m_recalcs.runs = 0;
    QVERIFY(w()->handleMenuItem(command, -1));
    WindowHooks::plan().openDialog = realOpen;

    // The recalculation refreshes each window; the command adds no second refresh of its own.
    QCOMPARE(m_recalcs.runs, 1);
    QCOMPARE(calculatorDose(), ESCCore::totalDoseText(Module1::gAlt));
    const Runs d = Runs::now().since(before);
    QCOMPARE(d.validates, 1);
    QCOMPARE(d.menus, 1);
    QCOMPARE(d.plots, 1);
}

void TestPlanNotices::previewButtonValidatesThePreview()
{
    Module1::gWhichPreview = 2; // the calendar page
    const int before = PreviewWndw::instance()->validateRuns();
    QTest::mouseClick(w()->PreviewBtn(), Qt::LeftButton);
    QCOMPARE(Module1::gWhichPreview, 0);
    QCOMPARE(PreviewWndw::instance()->validateRuns(), before + 1);
}

void TestPlanNotices::calendarFollowsThePlanWindowsFractionsField_data()
{
    QTest::addColumn<int>("modalityRow"); // of the plan window's modality menu
    QTest::addColumn<QString>("lock"); // the lock radio clicked, none when empty
    QTest::addColumn<bool>("enabled");
    QTest::newRow("EBRT, total dose locked") << 0 << "CourseTDLock" << true;
    QTest::newRow("EBRT, fractions locked") << 0 << "CourseNumFLock" << false;
    QTest::newRow("SRS, dose per fraction locked") << 2 << "CourseRxFLock" << true;
    QTest::newRow("HDR, fractions locked") << 3 << "CourseNumFLock" << false;
    QTest::newRow("LDR, time locked") << 4 << "CourseTimeLock" << true;
    QTest::newRow("permanent implant") << 5 << "" << false;
}

void TestPlanNotices::calendarFollowsThePlanWindowsFractionsField()
{
    QFETCH(int, modalityRow);
    QFETCH(QString, lock);
    QFETCH(bool, enabled);
    QVERIFY(PlanCore::ActiveCourse());
    const qint32 active = Module1::gCourseNum;
    const RegimenClass saved = *PlanCore::ActiveCourse();
    const auto restore = qScopeGuard([&] {
        Module1::gCourse[size_t(active)] = saved;
        PlanCore::SetActiveCourse(active);
    });
    CalendarWndw *calendar = CalendarWndw::instance();
    QVERIFY(calendar->TRCalendar);

    PlanWindowDriver::chooseRowByMouse(w()->CourseTypeMenu(), modalityRow);
    if (!lock.isEmpty()) {
        auto *radio = w()->content()->findChild<QRadioButton *>(lock);
        QVERIFY(radio && radio->isVisible() && radio->isEnabled());
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
        QVERIFY(radio->isChecked());
    }
    calendar->UpdateButtons();
    QCOMPARE(w()->CourseNumF()->isEnabled(), enabled);
    QCOMPARE(w()->CourseNumFArrows()->isEnabled(), enabled);
    QCOMPARE(calendar->CourseNumF()->isEnabled(), enabled);
    QCOMPARE(calendar->CourseNumFArrows()->isEnabled(), enabled);
    QCOMPARE(calendar->windowTitle(), w()->IMRGroupBox()->title() + QStringLiteral(" Calendar"));
    QCOMPARE(calendar->windowTitle(),
             QStringLiteral("Integrated Multicourse Regimen (IMR) Calendar"));
}

void TestPlanNotices::calendarShowsTheCalculatorsTitle()
{
    CalendarWndw *calendar = CalendarWndw::instance();
    calendar->TRCalendar = false;
    calendar->UpdateButtons();
    const QString title = calendar->windowTitle();
    calendar->TRCalendar = true;
    calendar->UpdateButtons();
    QCOMPARE(title, ESCWndw::instance()->windowTitle() + QStringLiteral(" Calendar"));
    QCOMPARE(title, QStringLiteral("Equivalent Single Course (ESC) Calendar"));
}

void TestPlanNotices::planWindowRefreshesTheCalendarsPatientLine()
{
    CalendarWndw *calendar = CalendarWndw::instance();
    const QString name = Module1::gPatient.name;
    const QString doctor = Module1::gDoctorName;
    const auto restore = qScopeGuard([&] {
        PlanWindowDriver::typeInto(w()->PatientName(),
                                   name.isEmpty() ? QStringLiteral("\b") : name);
        PlanWindowDriver::typeInto(w()->DoctorName(),
                                   doctor.isEmpty() ? QStringLiteral("\b") : doctor);
        calendar->hide();
    });
    // Shown, the calendar follows the plan window's patient fields as they are typed.
    calendar->show();
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    PlanWindowDriver::typeInto(w()->PatientName(), QStringLiteral("Hook Patient"));
    QVERIFY2(calendar->PatientNameText()->text().contains(QStringLiteral("Hook Patient")),
             qPrintable(calendar->PatientNameText()->text()));

    // Hidden, it is passed by and catches up when it is shown again.
    calendar->hide();
    PlanWindowDriver::typeInto(w()->PatientName(), QStringLiteral("Later Patient"));
    PlanWindowDriver::typeInto(w()->DoctorName(), QStringLiteral("Dr Later"));
    QTest::mouseClick(w()->PatientFemaleBtn(), Qt::LeftButton);
    PlanWindowDriver::typeInto(w()->ResidentName(), QStringLiteral("Resident"));
    calendar->show();
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    const QString line = calendar->PatientNameText()->text();
    QVERIFY2(line.contains(QStringLiteral("Later Patient"))
                 && line.contains(QStringLiteral("Dr Later")),
             qPrintable(line));
}

void TestPlanNotices::calculatorShowsThePlanWindowsIsotopeRow()
{
    const qint32 isotope = Module1::gAlt.isotope;
    Module1::gAlt.isotope = 125; // the third row of the plan window's isotope menu
    ESCWndw::instance()->UpdateAltCourseBtns();
    const int row = ESCWndw::instance()->AltIsotopeMenu()->currentIndex();
    Module1::gAlt.isotope = isotope;
    ESCWndw::instance()->UpdateAltCourseBtns();
    QCOMPARE(row, w()->GetIsotopeMenuIndex(125));
    QCOMPARE(row, 2);
}

void TestPlanNotices::toleranceOkShowsTheCourseInThePlanWindow()
{
    ToleranceClass organ;
    organ.organ = QStringLiteral("Organ");
    organ.abRatio = 2.5;
    organ.DT = 5;
    organ.DTk = 1;
    organ.TD5_5 = {5000, 4000, 4500};
    organ.TD50_5 = {6000, 5500, 5000};
    Module1::gTolerance = {organ};
    Module1::gTDindex = 0;
    Module1::gTDColumn = 7;
    Module1::gTDDosePerFraction = 180;
    Module1::gAcuteEffects = false;
    const int runs = m_recalcs.runs;
    // The window the button shows is the one made within the plan window; OK closes it.
    QTimer::singleShot(
        0, this, [] { QTest::mouseClick(ToleranceWndw::instance()->OKButton(), Qt::LeftButton); });
    QTest::mouseClick(w()->ToleranceBtn(), Qt::LeftButton);
    QVERIFY(!ToleranceWndw::exists());
    QCOMPARE(w()->CourseTitle()->text(), QStringLiteral("TD 5%/5yr to Whole Organ"));
    QCOMPARE(w()->CourseNumF()->text(), QStringLiteral("25"));
    QCOMPARE(w()->CourseTD()->text(), QStringLiteral("4500.0"));
    QCOMPARE(Module1::gABLate, 2.5);
    QCOMPARE(m_recalcs.runs, runs + 1);
    Module1::gTolerance.clear();
    Module1::gTDindex = -1;
}

// With the kept caches off the calculator and the calendar draw every part afresh; after the
// same edit they show the pictures they show with the caches on.
void TestPlanNotices::cachesOffShowTheSamePictures()
{
    ESCWndw *esc = ESCWndw::instance();
    CalendarWndw *calendar = CalendarWndw::instance();
    const auto restore = qScopeGuard([esc, calendar] {
        KeptCaches::setEnabledForTesting(true);
        esc->hide();
        calendar->hide();
    });
    for (QWidget *window : {static_cast<QWidget *>(esc), static_cast<QWidget *>(calendar)}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    w()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w()));
    const auto shownAfterEdit = [&] {
        editFractions(QStringLiteral("5"));
        QCoreApplication::processEvents();
        editFractions(QStringLiteral("8"));
        QCoreApplication::processEvents();
        return std::pair {shownPixels(esc), shownPixels(calendar)};
    };
    const auto on = shownAfterEdit();
    QVERIFY(!on.first.isNull() && !on.second.isNull());
    KeptCaches::setEnabledForTesting(false);
    const auto off = shownAfterEdit();
    QVERIFY2(
        off.first == on.first,
        qPrintable(QStringLiteral("calculator: ") + firstPixelDifference(off.first, on.first)));
    QVERIFY2(
        off.second == on.second,
        qPrintable(QStringLiteral("calendar: ") + firstPixelDifference(off.second, on.second)));
}

void TestPlanNotices::dialogsOpenWithinThePlanWindow_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("course biology") << QStringLiteral("StdBiologyBtn");
    QTest::newRow("make-up course") << QStringLiteral("MakeupBtn");
    QTest::newRow("tolerance") << QStringLiteral("ToleranceBtn");
}

void TestPlanNotices::dialogsOpenWithinThePlanWindow()
{
    QFETCH(QString, button);
    QWidget *parent = nullptr;
    bool windowModal = false;
    QTimer::singleShot(0, this, [&] {
        // A dialog is a window of its own, whatever its parent.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(top);
            if (!dialog || !dialog->isVisible())
                continue;
            parent = dialog->parentWidget();
            windowModal = dialog->windowModality() == Qt::WindowModal;
            dialog->reject();
        }
    });
    auto *b = w()->content()->findChild<QAbstractButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(parent, static_cast<QWidget *>(w()));
    QVERIFY(windowModal);
}

void TestPlanNotices::destroyedWindowClearsItsHooks_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("calculator") << QStringLiteral("ESCWndw");
    QTest::newRow("calendar") << QStringLiteral("CalendarWndw");
    QTest::newRow("preview") << QStringLiteral("PreviewWndw");
    QTest::newRow("plots") << QStringLiteral("PlotWndw");
    QTest::newRow("patient database") << QStringLiteral("PatientDatabaseWndw");
    QTest::newRow("tolerance") << QStringLiteral("ToleranceWndw");
}

void TestPlanNotices::destroyedWindowClearsItsHooks()
{
    QFETCH(QString, window);
    m_recalcs.remove(); // it holds a copy of the calculator's hook
    bool clear = false;
    if (window == QLatin1String("ESCWndw")) {
        delete static_cast<QWidget *>(ESCWndw::instance());
        clear = !ESCWndw::exists() && cleared(WindowHooks::esc());
    } else if (window == QLatin1String("CalendarWndw")) {
        CalendarWndw::instance()->show();
        delete static_cast<QWidget *>(CalendarWndw::instance());
        clear = !CalendarWndw::exists() && cleared(WindowHooks::calendar());
    } else if (window == QLatin1String("PreviewWndw")) {
        PreviewWndw::instance()->show();
        delete static_cast<QWidget *>(PreviewWndw::instance());
        clear = !PreviewWndw::exists() && cleared(WindowHooks::preview());
    } else if (window == QLatin1String("PlotWndw")) {
        PlotWndw::instance()->show();
        delete static_cast<QWidget *>(PlotWndw::instance());
        clear = !PlotWndw::exists() && cleared(WindowHooks::plot());
    } else if (window == QLatin1String("ToleranceWndw")) {
        delete static_cast<QWidget *>(ToleranceWndw::instance());
        clear = !ToleranceWndw::exists() && !Module1::gToleranceShown;
    } else {
        delete static_cast<QWidget *>(PatientDatabaseWndw::instance());
        clear = !PatientDatabaseWndw::exists() && cleared(WindowHooks::database());
    }
    QVERIFY2(clear, "the window left hooks behind");

    // The plan's edits, its commands and the window positions still work without it, and
    // nothing creates it again behind the user's back.
    editFractions(QStringLiteral("5"));
    QCOMPARE(Module1::gCourse[0].numFractions, 5);
    QTest::mouseClick(w()->PatientMaleBtn(), Qt::LeftButton);
    QTest::mouseClick(w()->PatientFemaleBtn(), Qt::LeftButton);
    QCOMPARE(Module1::gPatient.gender, QStringLiteral("F"));
    PlanWindowDriver::typeInto(w()->ResidentName(), QStringLiteral("R"));
    PlanWindowDriver::typeInto(w()->PlannerName(), QStringLiteral("P"));
    QCOMPARE(Module1::gPlannerName, QStringLiteral("P"));
    QTest::mouseClick(w()->SaveBtn(), Qt::LeftButton);
    Module1::gWindowsStates.UpdateAll();
    Module1::gWindowsStates.Install();
    QVERIFY(PlanCore::ActiveCourse());
    const bool exists = window == QLatin1String("ESCWndw") ? ESCWndw::exists()
        : window == QLatin1String("CalendarWndw")          ? CalendarWndw::exists()
        : window == QLatin1String("PreviewWndw")           ? PreviewWndw::exists()
        : window == QLatin1String("PlotWndw")              ? PlotWndw::exists()
        : window == QLatin1String("ToleranceWndw")         ? ToleranceWndw::exists()
                                                           : PatientDatabaseWndw::exists();
    QVERIFY(!exists);
    m_recalcs.install(); // for cleanup(), which makes the window again
}

void TestPlanNotices::closedPlanWindowClearsItsHooks()
{
    m_recalcs.remove();
    QVERIFY(PlanWindowDriver::closeWindow());
    QVERIFY(cleared(WindowHooks::plan()));
    // The core still recalculates without a plan window to show it, and a save finds no
    // dialog to show.
    RegimenClass &course = Module1::gCourse[0];
    course.include = true;
    course.numFractions = 10;
    course.numDays = 0;
    PlanCore::HandleTRChanged();
    QCOMPARE(course.numDays, Module1::CalcNumDays(course));
    QVERIFY(course.numDays >= 10);
    QVERIFY(Module1::ShowSaveDialog(SaveDialogRequest()).isEmpty());
    // The calendar's course band follows the course itself, not the plan window's controls.
    Module1::gCourseNum = 0;
    course.type = kEBRT;
    course.EBRTLockedField = kLockNumFractions;
    CalendarWndw *calendar = CalendarWndw::instance();
    calendar->TRCalendar = true;
    calendar->UpdateButtons();
    QVERIFY2(!calendar->CourseNumF()->isEnabled() && !calendar->CourseNumFArrows()->isEnabled(),
             "the calendar offers a locked fraction count");
    QCOMPARE(calendar->windowTitle(),
             QStringLiteral("Integrated Multicourse Regimen (IMR) Calendar"));
    course.EBRTLockedField = kLockTotalDose;
    calendar->UpdateButtons();
    QVERIFY(calendar->CourseNumF()->isEnabled() && calendar->CourseNumFArrows()->isEnabled());
    QVERIFY(!KLVWndw::exists());
    m_recalcs.install();
}

KALVORA_TEST(TestPlanNotices)
#include "tst_plan_notices.moc"
