/*
 * Works the patient database window with clicks, keys, menu choices and timer ticks on a local
 * file or an SQL server, and compares its list, outlook, buttons, messages and status lines with
 * known rows or with a fresh read. Rows go in through the program's own store function, through
 * the window's save hook, or behind its back through a second connection, which shows whether the
 * window notices changes that are not its own. A typical test chooses an engine, stores plans,
 * makes the window and then acts, in that order, so that the first list already holds the plans.
 * The tests share the program's global state, and init resets just the staff lists, the outlook
 * mode and the recorded messages.
 */
#include "common/CachesSwitched.h"
#include "common/DocumentBytes.h"
#include "common/ScreenReader.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "calendar/CalendarWndw.h"
#include "email/core/SmtpClient.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/FileIO.h"
#include "model/Module1.h"
#include "model/SecretStore.h"
#include "model/WindowHooks.h"
#include "patientdb/DatabaseWindowFixture.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "patientdb/TaggedList.h"
#include "patientdb/core/DatabaseFixture.h"
#include "patientdb/core/PatientList.h"
#include "patientdb/core/PlanRows.h"
#include "planwindow/KLVWndw.h"
#include "planwindow/PlanWindowDriver.h"
#include "planwindow/core/PlanDocuments.h"
#include "printing/PreviewWndw.h"
#include "printing/PrintingGuiFixtures.h"
#include "printing/core/PageProducers.h"
#include "widgets/MenuBar.h"
#include "widgets/SmallControls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace DatabaseWindowFixture;

namespace {

// The text form the day fields show and the course date columns hold, so it serves for typing, for
// comparing and for binding to a statement.
QString iso(const QDate &d)
{
    return DateTime::fromDate(d, 12).isoDate();
}

// A stored row of the known database; the copy list only where e-mail is allowed.
PlanRows::PatientRow knownRow(const QString &name, const QString &doctor, const QString &resident,
                              const QString &planner, const QList<Course> &courses,
                              bool emailOK = true)
{
    return storedRow(name, doctor, resident, planner, courses, emailOK,
                     emailOK ? QStringLiteral("family@example.org") : QString());
}

// The day of the month's first day from today (0 on the 1st).
int firstOfMonth()
{
    // On the 15th this is 1 - 15 = -14. It is never above 0, so the day is today or in the past.
    return 1 - today().day();
}

} // namespace

// Qt Test runs the private slots in the order they stand here, each data function once before the
// rows of its test, and init before each row.
class TestPatientDatabaseWindow : public QObject, private DatabaseWindowFixture::WindowDriver
{
    Q_OBJECT
private:
    // The known plans; the names say what each one tests.
    void storeKnownPlans()
    {
        // Ada is due today and again later. Cy is 40 days back, outside each filter that starts
        // today or this month, with the doctor in small letters. Fay on day 7 is the last inside a
        // look-ahead of 7 and Dee on day 8 the first outside. O'Hara and Dr O'Neil bring quotes
        // into the statements. Bob has a planned course and no e-mail consent. Gus falls on the
        // first of the month, which is today on one day in each.
        const QList<PlanRows::PatientRow> rows = {
            knownRow("Ada", "Dr One", "Res A", "Pl X", {{0, "Primary"}, {10, "Boost"}}),
            knownRow("Bob", "Dr Two", "Res B", "Pl Y", {{3, "Primary", true}}, false),
            knownRow("Cy", "dr one", "Res A", "Pl Y", {{-40, "Old"}}),
            knownRow("Dee", "Dr Two", "Res B", "Pl X", {{8, "Late"}}),
            knownRow("O'Hara", "Dr O'Neil", "Res B", "Pl X", {{1, "Quoted"}}),
            knownRow("Fay", "Dr Two", "Res A", "Pl X", {{7, "Week"}}),
            knownRow("Gus", "Dr Two", "Res B", "Pl Y", {{firstOfMonth(), "Monthly"}}),
        };
        for (const PlanRows::PatientRow &row : rows)
            QVERIFY(PlanRows::StoreRow(row));
    }
    void staffLists()
    {
        // A menu has its entry for all in row 0, so row n stands for person n - 1. Dr Two and Res
        // B do not want e-mail, which the tests of the menu wording and the buttons rely on.
        Module1::gDoctors.persons = {person("Dr One", true, "one@example.org"),
                                     person("Dr Two", false), person("Dr O'Neil", true)};
        Module1::gResidents.persons = {person("Res A", true), person("Res B", false)};
        Module1::gPlanners.persons = {person("Pl X", true), person("Pl Y", true)};
    }
    // The listed names in alphabetical order.
    QStringList sortedNames()
    {
        // Sorting makes the comparison one of which patients are listed, apart from the order the
        // window puts them in.
        QStringList names = listedNames();
        names.sort();
        return names;
    }
    // Opens the Email menu as the user does (its refresh runs) and closes it again.
    void openEmailMenu()
    {
        // Showing the menu is what brings its texts and states up to date. They stay readable
        // after it is hidden, so the callers look at the items afterwards.
        QMenu *email = PatientDatabaseMenuBar::instance()->menu(QStringLiteral("EmailMenu"));
        QVERIFY(email);
        email->popup(w()->mapToGlobal(QPoint(100, 0)));
        QTRY_VERIFY(email->isVisible());
        email->hide();
    }
    QAction *item(const char *name)
    {
        return PatientDatabaseMenuBar::instance()->item(QLatin1String(name));
    }
    // This button is the "Update" that the test names and comments speak of.
    void update() { QTest::mouseClick(w()->ListBtn(), Qt::LeftButton); }
    // A few dozen plans of the three doctors (in any letter case), with courses on the days of
    // the outlook and after it, some planned.
    void storeManyPlans()
    {
        const QStringList first
            = {"Ada", "Bob", "Cy", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivy", "Jo", "Kim", "Lou"};
        const QStringList doctors = {"Dr One", "Dr Two", "dr one", "Dr O'Neil", "DR TWO"};
        // The names run through the twelve first names three times with a new letter each time:
        // number 0 is "Ada Ason", number 2 "Cy Ason" and number 14 "Cy Bson". The doctors repeat
        // every five rows, so "Dr One" comes 8 times and "dr one" 7 times, 15 rows of the 36 for
        // one doctor.
        for (int i = 0; i < 36; ++i) {
            const QString name = first[i % first.size()] + QLatin1Char(' ')
                + QChar(u'A' + int(i / first.size())) + QStringLiteral("son");
            // The days run from -2 to 14, so some courses lie just before and just after the
            // fourteen days of the outlook. Row 0 gets day -2 and is planned, row 5 gets day 3 and
            // is not.
            QList<Course> courses = {{i % 17 - 2, QStringLiteral("Primary"), i % 3 == 0}};
            // Every fourth row has a second course on one of days 0 to 12, and every other one of
            // these is planned: row 1 is, row 5 is not.
            if (i % 4 == 1)
                courses.append({i % 13, QStringLiteral("Boost"), i % 8 == 1});
            // Residents alternate, every third plan is Pl Y's, and every fifth has no e-mail
            // consent and so no copy list.
            QVERIFY(PlanRows::StoreRow(knownRow(name, doctors[i % doctors.size()],
                                                i % 2 ? "Res A" : "Res B", i % 3 ? "Pl X" : "Pl Y",
                                                courses, i % 5 != 0)));
        }
    }
    // Where the window's list or outlook differs from lists made afresh (caches off): the
    // cells of the rows a fresh read gives for the window's filter, and the outlook read fresh.
    // Empty when they show the same.
    QString shownDiffersFromFresh()
    {
        // The day is read once and used for both fresh reads, so the list and the outlook are
        // built for the same date.
        const QDate day = today();
        // Built from the window's own filter fields and menu texts, so the fresh list answers the
        // same question the window's list did. There is no filter when the fields make none, and
        // that is reported as a difference.
        const std::optional<PlanRows::ListFilter> filter = PatientList::QueryFilter(
            w()->filters, w()->DoctorsMenu()->currentText(), w()->ResidentsMenu()->currentText(),
            w()->PlannersMenu()->currentText(), day);
        if (!filter)
            return QStringLiteral("the window's filters make no list");
        // The caches are off for these two reads; otherwise a stale cache could feed both sides
        // and the comparison would agree with itself.
        const auto rows = withoutCaches([&filter] { return PlanRows::SelectPatients(*filter); });
        const auto outlook = withoutCaches(
            [&day] { return PatientList::BuildOutlook(PatientList::OutlookStart(day)); });
        if (!rows || !outlook)
            return QStringLiteral("the fresh read failed");
        const TaggedList *list = w()->PatientDBListBox();
        // The rows both lists have are compared first, so a wrong row is reported with its place
        // and contents. If the number were checked first, one row too many would hide where the
        // lists part.
        for (int r = 0; r < std::min<int>(list->rowCount(), rows->size()); ++r) {
            const PatientList::Row cells = PatientList::RowCells(rows->at(r));
            // Text and tag both count: the tag also says whether a course is planned, which the
            // text does not show.
            for (int c = 0; c < PatientList::kColumns; ++c)
                if (list->text(r, c) != cells[c].text || list->tag(r, c) != cells[c].tag)
                    return QStringLiteral("list row %1, column %2: \"%3\" (tag %4), a fresh list "
                                          "shows \"%5\" (tag %6) of %7")
                        .arg(r)
                        .arg(c)
                        .arg(list->text(r, c))
                        .arg(list->tag(r, c))
                        .arg(cells[c].text)
                        .arg(cells[c].tag)
                        .arg(cells[0].text);
        }
        // Reached when the common rows agree, so the longer list has extra rows at its end.
        if (list->rowCount() != rows->size())
            return QStringLiteral("the list shows %1 rows, a fresh list %2")
                .arg(list->rowCount())
                .arg(rows->size());
        // The outlook is checked the same way, list by list: the heading, then the common rows,
        // then the number of rows.
        for (int k = 0; k < PatientList::kOutlookDays; ++k) {
            const TaggedList *dayList = w()->DayListBox(k);
            const QList<PatientList::Cell> &fresh = (*outlook)[k].rows;
            if (dayList->heading(0) != (*outlook)[k].heading)
                return QStringLiteral("outlook list %1 is headed \"%2\", a fresh one \"%3\"")
                    .arg(k)
                    .arg(dayList->heading(0), (*outlook)[k].heading);
            for (int r = 0; r < std::min<int>(dayList->rowCount(), fresh.size()); ++r)
                if (dayList->text(r, 0) != fresh[r].text || dayList->tag(r, 0) != fresh[r].tag)
                    return QStringLiteral("outlook list %1, row %2: \"%3\" (tag %4), a fresh "
                                          "one shows \"%5\" (tag %6)")
                        .arg(k)
                        .arg(r)
                        .arg(dayList->text(r, 0))
                        .arg(dayList->tag(r, 0))
                        .arg(fresh[r].text)
                        .arg(fresh[r].tag);
            if (dayList->rowCount() != fresh.size())
                return QStringLiteral("outlook list %1 shows %2 rows, a fresh one %3")
                    .arg(k)
                    .arg(dayList->rowCount())
                    .arg(fresh.size());
        }
        return QString();
    }
    // "Save to Database" of a new open plan through the window's hook.
    void saveOpenPlan(const QString &name, const QString &doctor, int day)
    {
        // Starts from an empty plan so that nothing of an earlier one is saved along. The plan
        // stays open afterwards, and a caller can change a field and save again to replace the
        // same row.
        KLVWndw::instance()->DoNew();
        Module1::gPatient.name = name;
        // The number is made of the first three letters, so "Kim Again" becomes "ID-Kim" and
        // differs from patients whose names begin otherwise.
        Module1::gPatient.ID = QStringLiteral("ID-") + name.left(3);
        Module1::gPatient.site = QStringLiteral("Lung");
        Module1::gDoctorName = doctor;
        Module1::gCourse[0].include = true;
        Module1::gCourse[0].name = QStringLiteral("Saved");
        // The day is counted from noon today, as for the other dates in these tests, so negative
        // days and month ends need no care from the caller.
        Module1::gCourse[0].startDate = DateTime::today12().addDays(day);
        Module1::gPrefs.saveLocalPatient = false;
        // A window that has not set its hook fails here with a clear line and not inside the call.
        QVERIFY(WindowHooks::database().savePlan);
        WindowHooks::database().savePlan();
    }

private slots:
    void initTestCase() { QVERIFY(openPlanWindow()); }
    void cleanupTestCase() { QVERIFY(closeWindows()); }
    void init()
    {
        // A test that went over to the manual outlook leaves this off, and the next one expects
        // its lists to begin today.
        Module1::gAuto2WeekOutlook = true;
        staffLists();
        m_db.messages.clear();
        // 0 is the first button, the Yes of the questions asked here; a test that wants No sets 1.
        m_db.answer = 0;
    }

    void layoutAndStart()
    {
        QVERIFY(freshWindow());
        QCOMPARE(w()->windowTitle(), QStringLiteral("KLV Patient Database"));
        // Its open steps made no second window.
        int windows = 0;
        // The cast gives null for other windows, so the sum counts windows of this class alone.
        for (QWidget *top : QApplication::topLevelWidgets())
            windows += qobject_cast<PatientDatabaseWndw *>(top) != nullptr;
        QCOMPARE(windows, 1);
        QCOMPARE(w()->centralWidget()->size(), QSize(1000, 670));
        QCOMPARE(w()->PatientDBListBox()->geometry(), QRect(20, 278, 960, 235));
        QCOMPARE(w()->Day9ListBox()->geometry(), QRect(294, 135, 136, 120));
        QCOMPARE(w()->OpenPatientBtn()->geometry(), QRect(768, 634, 120, 20));
        QVERIFY(w()->OpenPatientBtn()->font().bold());
        QCOMPARE(w()->PatientDBListBox()->columnCount(), 17);
        QCOMPARE(w()->PatientDBListBox()->columnWidth(16), 500);
        QCOMPARE(w()->PatientDBListBox()->header()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(w()->LastDayMenu()->count(), 33);
        QCOMPARE(w()->FirstDayMenu()->itemText(3), QStringLiteral("Enter Manually"));
        // Armed for the next full hour, and again at each tick.
        QVERIFY(w()->EmailTimer()->interval() > 0 && w()->EmailTimer()->interval() <= 3600000);
        QVERIFY(w()->EmailTimer()->isActive() && w()->EmailTimer()->isSingleShot());
        QCOMPARE(w()->EmailTimer()->timerType(), Qt::PreciseTimer);
        QVERIFY(w()->ProgressBar1()->isHidden());
        QVERIFY(w()->socket1());
        // The client gets its server with the first send, so a window just opened has none,
        // whatever the preferences say.
        QVERIFY(w()->socket1()->server().isEmpty() && w()->socket1()->port() == 0);
        // Filling the menus and fields while the window opens must not pass for typing by the
        // user.
        QVERIFY(!w()->doctorMenuDirty && !w()->lastDayFieldDirty);
        // Focus follows creation: the list, the doctors menu, the look-ahead menu...
        w()->PatientDBListBox()->setFocus();
        QTest::keyClick(w()->PatientDBListBox(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w()->DoctorsMenu());
        QTest::keyClick(w()->DoctorsMenu(), Qt::Key_Tab);
        // The labels take no focus and the hidden look-ahead menu is passed over.
        QCOMPARE(QApplication::focusWidget(), w()->FirstDayMenu());
        // State after Init.
        QCOMPARE(w()->DoctorField()->text(), QStringLiteral("All Doctors"));
        QCOMPARE(w()->ResidentField()->text(), QStringLiteral("All Residents"));
        QCOMPARE(w()->PlannerField()->text(), QStringLiteral("All Planners"));
        QCOMPARE(w()->FirstDayField()->text(), QStringLiteral("All Courses"));
        QCOMPARE(w()->DoctorsMenu()->currentIndex(), 0);
        // The number depends on staffLists: three doctors and the entry for all.
        QCOMPARE(w()->DoctorsMenu()->count(), 4); // "All Doctors" and the three doctors
        QVERIFY(w()->LastDayMenu()->isHidden() && w()->LastDayField()->isHidden()
                && w()->LastDayText()->isHidden());
        // Nothing is selected yet, and both buttons act on the selected row.
        QVERIFY(!w()->OpenPatientBtn()->isEnabled() && !w()->DeleteBtn()->isEnabled());
        // Its hooks and its page.
        QVERIFY(WindowHooks::database().savePlan);
        QVERIFY(WindowHooks::database().position.geometry);
        // Printing and the preview find the page through this entry, so it has to be there as soon
        // as the window is.
        QVERIFY(Printing::documentProducer(Printing::kPatientDatabaseDocument).isValid());
    }

    void listUnderFilters_data()
    {
        QTest::addColumn<QString>("engine");
        // A row number for each menu, with -1 to leave a menu alone. A sixth number chooses in the
        // first-day menu once more, after the look-ahead has been set.
        QTest::addColumn<QList<int>>("menuRows"); // doctor, resident, planner, first, last
        QTest::addColumn<QString>("typedFirst");
        QTest::addColumn<QString>("typedLast");
        QTest::addColumn<QString>("typedDoctor");
        QTest::addColumn<QStringList>("expected");

        const QStringList all {"Ada", "Bob", "Cy", "Dee", "Fay", "Gus", "O'Hara"};
        // From today: Gus too when today is the 1st.
        const bool first = today().day() == 1;
        // Cy is out with a course 40 days back, and so is Gus unless the first of the month is
        // today.
        QStringList fromToday {"Ada", "Bob", "Dee", "Fay", "O'Hara"};
        // Days 0 to 7 with both ends inside: Fay on day 7 stays and Dee on day 8 is out.
        QStringList weekFromToday {"Ada", "Bob", "Fay", "O'Hara"};
        if (first) {
            fromToday << "Gus";
            weekFromToday << "Gus";
        }
        fromToday.sort();
        weekFromToday.sort();
        // Gus is in on any date, since the first of this month opens the range. Cy is out on any
        // date: the first is at most 30 days back, and Cy's course is 40.
        QStringList weekThisMonth {"Ada", "Bob", "Fay", "Gus", "O'Hara"};
        weekThisMonth.sort();
        const QString d1 = iso(today().addDays(1));
        const QString d3 = iso(today().addDays(3));
        for (const char *engine : {"local", "server"}) {
            const QString e = QString::fromLatin1(engine);
            // Begins a row and hands it back for the remaining columns. The engine goes in front
            // of the name because both engines run the same list of cases.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(e + QStringLiteral(": ") + QLatin1String(name)))
                    << e;
            };
            row("no filter") << QList<int> {-1, -1, -1, -1, -1} << ""
                             << ""
                             << "" << all;
            // Cy is stored under "dr one" and has to come with Dr One.
            row("doctor, letter case ignored") << QList<int> {1, -1, -1, -1, -1} << ""
                                               << ""
                                               << "" << QStringList {"Ada", "Cy"};
            // Of Ada and Cy, the two patients of Dr One, Cy alone has Pl Y, the planner in row 2.
            row("doctor and planner") << QList<int> {1, -1, 2, -1, -1} << ""
                                      << ""
                                      << "" << QStringList {"Cy"};
            row("name with a quote") << QList<int> {3, -1, -1, -1, -1} << ""
                                     << ""
                                     << "" << QStringList {"O'Hara"};
            row("resident") << QList<int> {-1, 1, -1, -1, -1} << ""
                            << ""
                            << "" << QStringList {"Ada", "Cy", "Fay"};
            row("today, all days") << QList<int> {-1, -1, -1, 1, -1} << ""
                                   << ""
                                   << "" << fromToday;
            // Rows 0 and 1 of the look-ahead menu are "All Days" and "Enter Manually", so a number
            // of days stands one row further down than its value: "7" is row 8.
            row("today, look-ahead 7 lists day 7") << QList<int> {-1, -1, -1, 1, 8} << ""
                                                   << ""
                                                   << "" << weekFromToday;
            row("this month, look-ahead 7") << QList<int> {-1, -1, -1, 2, 8} << ""
                                            << ""
                                            << "" << weekThisMonth;
            // Days 1 and 3 are the very days of O'Hara and Bob, so this checks that both ends
            // belong to the range. Ada is out, with courses on days 0 and 10.
            row("typed first and last day, both listed")
                << QList<int> {-1, -1, -1, 3, 1} << d1 << d3 << "" << QStringList {"Bob", "O'Hara"};
            // Going back to "All Courses" lifts the last day together with the first: Cy before
            // the range and Dee after it are both listed again.
            row("all courses after a look-ahead") << QList<int> {-1, -1, -1, 1, 8, 0} << ""
                                                  << ""
                                                  << "" << all;
            // The name typed is kept in the filters but does not narrow the list; only a choice in
            // the menu does.
            row("a typed doctor does not filter") << QList<int> {-1, -1, -1, -1, -1} << ""
                                                  << ""
                                                  << "Dr Two" << all;
        }
    }
    void listUnderFilters()
    {
        QFETCH(QString, engine);
        QFETCH(QList<int>, menuRows);
        QFETCH(QString, typedFirst);
        QFETCH(QString, typedLast);
        QFETCH(QString, typedDoctor);
        QFETCH(QStringList, expected);
        USE_ENGINE(m_db, engine);
        storeKnownPlans();
        QVERIFY(freshWindow());
        // In the order of the numbers in menuRows; the first-day menu stands twice for the row
        // that goes back to it.
        const QList<QComboBox *> menus {w()->DoctorsMenu(),  w()->ResidentsMenu(),
                                        w()->PlannersMenu(), w()->FirstDayMenu(),
                                        w()->LastDayMenu(),  w()->FirstDayMenu()};
        for (int i = 0; i < menuRows.size(); ++i)
            if (menuRows[i] >= 0)
                PlanWindowDriver::chooseRowByMouse(menus[i], menuRows[i]);
        // Typing comes after the menus, because choosing "Enter Manually" writes today's date into
        // the field and would replace what was typed.
        if (!typedFirst.isEmpty())
            PlanWindowDriver::typeInto(w()->FirstDayField(), typedFirst);
        if (!typedLast.isEmpty())
            PlanWindowDriver::typeInto(w()->LastDayField(), typedLast);
        if (!typedDoctor.isEmpty()) {
            PlanWindowDriver::typeInto(w()->DoctorField(), typedDoctor);
            QCOMPARE(w()->filters.doctorName, typedDoctor);
        }
        // A choice in a menu makes the list at once, while typed text waits for Update.
        if (!typedFirst.isEmpty() || !typedDoctor.isEmpty())
            update();
        QCOMPARE(sortedNames(), expected);
        // No filter may cause a message: a quote that reached the statement as it is would end in
        // an SQL error here.
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    }

    void listCells()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        // Slots 2, 5 and 7 in use, slot 7 first, then 2, then 5; slot 5 planned.
        PlanRows::PatientRow row = knownRow("Sorted", "Dr One", "Res A", "Pl X", {});
        row.course[1] = {QStringLiteral("Two"), today().addDays(2), false};
        row.course[4] = {QStringLiteral("Five"), today().addDays(30), true};
        row.course[6] = {QStringLiteral("Seven"), today(), false};
        QVERIFY(PlanRows::StoreRow(row));
        QVERIFY(freshWindow());
        TaggedList *list = w()->PatientDBListBox();
        QCOMPARE(rowOf("Sorted"), 0);
        const DateTime d0 = DateTime::fromDate(today(), 12);
        // The course columns begin at column 7 and go by date, not by slot: slot 7 is today, slot
        // 2 in two days and slot 5 in thirty.
        QCOMPARE(list->text(0, 7), d0.shortDate() + " Seven");
        QCOMPARE(list->text(0, 8), d0.addDays(2).shortDate() + " Two");
        QCOMPARE(list->text(0, 9), d0.addDays(30).shortDate() + " Five");
        QCOMPARE(list->text(0, 10), QString());
        // The tag holds the date in seconds, and the minus sign marks the course as planned.
        QCOMPARE(list->tag(0, 9), -d0.addDays(30).TotalSeconds());
        // Column 15 is the e-mail consent and column 16 the copy list, both after the last course
        // column.
        QCOMPARE(list->text(0, 15), QStringLiteral("yes"));
        QCOMPARE(list->text(0, 16), QStringLiteral("family@example.org"));
        // What the list shows: today's course in the day colour, the planned one dark green.
        list->clearSelection();
        // The selection was cleared because its highlight would cover the cell's own colour.
        const QRect cell7 = list->visualRect(list->model()->index(0, 7));
        const QImage shot = list->viewport()->grab().toImage();
        // Two pixels in from the corner, where the background shows and no letter is in the way.
        QCOMPARE(QColor(shot.pixel(cell7.left() + 2, cell7.top() + 2)), Module1::gDayColor[0]);
        // Below the last row: the stripes go on (row 1 odd: grey 240).
        const QRect below = list->rowRect(0).translated(0, list->rowRect(0).height());
        const QImage shot2 = list->viewport()->grab().toImage();
        QCOMPARE(QColor(shot2.pixel(5, below.center().y())), QColor(240, 240, 240));
    }

    void badTypedDateIsRefused()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 3);
        QCOMPARE(w()->FirstDayField()->text(), iso(today()));
        // A month and a day that do not exist, and a quote that could break a statement. The field
        // and the filter take the text as typed; Update refuses it with a single message that
        // quotes it.
        PlanWindowDriver::typeInto(w()->FirstDayField(), QStringLiteral("2026-13-45'"));
        QCOMPARE(w()->filters.firstDay, QStringLiteral("2026-13-45'"));
        update();
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY2(m_db.messages[0].contains(QStringLiteral("2026-13-45'")),
                 qPrintable(m_db.messages[0]));
        // The list was not rebuilt.
        QCOMPARE(sortedNames().size(), 7);
    }

    void lookAheadControls()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 1);
        QCOMPARE(w()->FirstDayField()->text(), QStringLiteral("Today"));
        // The look-ahead has a meaning only with a first day, so its controls appear once "Today"
        // is chosen.
        QVERIFY(w()->LastDayMenu()->isVisible() && w()->LastDayField()->isVisible());
        QCOMPARE(w()->LastDayField()->text(), QStringLiteral("All Days"));
        QCOMPARE(w()->LastDayText()->text(), QString());
        PlanWindowDriver::chooseRowByMouse(w()->LastDayMenu(), 8); // "7"
        // The field shows the date that the number of days leads to, not the number.
        QCOMPARE(w()->LastDayField()->text(), iso(today().addDays(7)));
        QCOMPARE(w()->LastDayText()->text(), QStringLiteral("days from today"));
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 2);
        // With this month as the first day the caption loses its "from today", but the last day is
        // still today plus 7.
        QCOMPARE(w()->LastDayText()->text(), QStringLiteral("days"));
        QCOMPARE(w()->LastDayField()->text(), iso(today().addDays(7)));
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 0);
        QVERIFY(w()->LastDayMenu()->isHidden() && w()->LastDayText()->isHidden());
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 1);
        QVERIFY(w()->LastDayMenu()->isVisible());
        // Hiding the look-ahead menu did not reset it: row 8, the "7", is back when the menu is
        // shown again.
        QCOMPARE(w()->LastDayMenu()->currentIndex(), 8);
        QCOMPARE(w()->LastDayText()->text(), QStringLiteral("days from today"));
        PlanWindowDriver::chooseRowByMouse(w()->LastDayMenu(), 0);
        QCOMPARE(w()->LastDayField()->text(), QStringLiteral("All Days"));
        // "All Days" is no number, so there is no unit behind it.
        QCOMPARE(w()->LastDayText()->text(), QString());
        // "Enter Manually" writes today and the typed text is kept; Update writes it back.
        PlanWindowDriver::chooseRowByMouse(w()->LastDayMenu(), 1);
        QCOMPARE(w()->LastDayField()->text(), iso(today()));
        PlanWindowDriver::typeInto(w()->LastDayField(), iso(today().addDays(5)));
        update();
        // Update reads the typed date and writes it back in the same form, and the menu stays on
        // "Enter Manually".
        QCOMPARE(w()->LastDayField()->text(), iso(today().addDays(5)));
        QCOMPARE(w()->filters.lastDayIndex, 1);
        QVERIFY(m_db.messages.isEmpty());
    }

    void outlook_data() { addEngineRows(); }
    void outlook()
    {
        QFETCH(QString, engine);
        USE_ENGINE(m_db, engine);
        // Ann has two courses on one day, which make two lines. Ben's courses test the edges: day
        // 13 is the last one shown, while 14 and -1 lie just outside. His course on day 13 has no
        // name, so the line there is the patient's name alone.
        QList<PlanRows::PatientRow> rows = {
            knownRow("Ann", "Dr One", "", "", {{0, "Primary"}, {0, "Boost", true}}),
            knownRow("Ben", "Dr Two", "", "", {{13, ""}, {14, "Too late"}, {-1, "Too early"}}),
            knownRow("Cat", "Dr Two", "", "", {{6, "Six"}}),
        };
        // A slot that is not included is never listed, whatever its date.
        rows[2].course[5] = {QString::fromLatin1(PlanRows::kNotIncluded), today(), false};
        for (const auto &row : rows)
            QVERIFY(PlanRows::StoreRow(row));
        QVERIFY(freshWindow());
        for (int k = 0; k < 14; ++k) {
            const DateTime day = DateTime::fromDate(today().addDays(k), 12);
            // The day of the week counts from 1 and the array of names from 0, hence the minus
            // one.
            QCOMPARE(w()->DayListBox(k)->heading(0),
                     Module1::gLongWeekDays[day.dayOfWeek() - 1] + " " + day.shortDate());
        }
        TaggedList *day0 = w()->DayListBox(0);
        QCOMPARE(day0->rowCount(), 2);
        QCOMPARE(day0->text(0, 0), QStringLiteral("Ann Primary"));
        QCOMPARE(day0->text(1, 0), QStringLiteral("Ann Boost"));
        // In the outlook the tag is a mere mark, -1 for a planned course, where the patient list
        // keeps the date in it.
        QCOMPARE(day0->tag(1, 0), -1.0);
        // One line and not two: the course on day 14 did not slip into the last list.
        QCOMPARE(w()->DayListBox(13)->rowCount(), 1);
        QCOMPARE(w()->DayListBox(13)->text(0, 0), QStringLiteral("Ben"));
        QCOMPARE(w()->DayListBox(6)->rowCount(), 1);
        // With days 0, 6 and 13 checked above, these are the other eleven lists. Empty lists show
        // that the excluded slot and the courses out of range appear nowhere.
        for (int k : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
            QCOMPARE(w()->DayListBox(k)->rowCount(), 0);
        // The backgrounds by place, the empty rows included; dark green for a planned course.
        for (int k = 0; k < 14; ++k) {
            TaggedList *list = w()->DayListBox(k);
            const QImage shot = list->viewport()->grab().toImage();
            // From 240 for the first list of the second week down to 240 - 8 * 6 = 192 for the
            // last.
            const int grey = 240 - 8 * (k - 7); // the second week darkens list by list
            const QColor expected = k < 7 ? Module1::gDayColor[k] : QColor(grey, grey, grey);
            // Taken four pixels above the bottom edge, below the rows, to see that the colour
            // fills the list and not just its lines.
            QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() - 4)), expected);
        }
        // Cuts out the line of the planned course, so that the green found below cannot come from
        // elsewhere in the list.
        const QRect boost = day0->rowRect(1);
        const QImage shot = day0->viewport()->grab().toImage().copy(boost);
        // Smoothed glyphs: a pixel far greener than red (the background is light red).
        bool green = false;
        for (int y = 0; y < shot.height() && !green; ++y)
            for (int x = 0; x < shot.width() && !green; ++x) {
                const QColor c(shot.pixel(x, y));
                green = c.red() < 100 && c.green() > c.red() + 40;
            }
        QVERIFY2(green, "the planned course is not written in dark green");

        // A refresh that cannot read the database: every day shows its new date and no rows,
        // so no old row stands beside the new days as if it were current.
        Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
        Module1::gAuto2WeekOutlook = false;
        // The outlook is moved six days on, so each of the fourteen headings has to change.
        // Headings left as they were would show that the refresh gave up too early.
        Module1::g2WeekOutlookStartDate = DateTime::fromDate(today().addDays(6), 12).TotalSeconds();
        w()->UpdateWeekLists();
        for (int k = 0; k < 14; ++k) {
            const DateTime day = DateTime::fromDate(today().addDays(6 + k), 12);
            QCOMPARE(w()->DayListBox(k)->heading(0),
                     Module1::gLongWeekDays[day.dayOfWeek() - 1] + " " + day.shortDate());
            // Without the moved start an empty list could be right by chance; here day 0 of the
            // new range is Cat's day 6, whose row was shown before.
            QCOMPARE(w()->DayListBox(k)->rowCount(), 0);
        }
        QVERIFY(m_db.messages.isEmpty());
    }

    void outlookAutomaticAndManual()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        // A course 20 days back, which the automatic outlook cannot show and the manual one has
        // to.
        QVERIFY(PlanRows::StoreRow(knownRow("Past", "Dr One", "", "", {{-20, "Then"}})));
        QVERIFY(freshWindow());
        const auto heading0 = [this] { return w()->DayListBox(0)->heading(0); };
        const QString todayHeading = heading0();
        // Ctrl-click a day of the calendar: in automatic mode nothing changes yet.
        CalendarWndw *calendar = CalendarWndw::instance();
        calendar->show();
        QVERIFY(QTest::qWaitForWindowExposed(calendar));
        const QDate past = today().addDays(-20);
        // Puts the month of the chosen day into the first grid, where pointOf looks for it.
        calendar->months.setFirst(past.month(), past.year());
        calendar->UpdateCalendars();
        QCoreApplication::processEvents();
        // A day of the first grid, which shows the month of `past`.
        const auto pointOf = [calendar](const QDate &day) {
            for (int i = 0; i < 38; ++i) {
                // A cell counts if it is in use and holds the day. The point lies 16 pixels inside
                // it, away from the border.
                const CalendarDayClass &c = calendar->calendarDay[i];
                if (c.enabled && c.d.date() == day)
                    return QPoint(c.X + 16, c.Y + 16);
            }
            return QPoint();
        };
        const QPoint at = pointOf(past);
        // pointOf gives a null point when it finds no cell, and a click there would go to the
        // corner of the calendar.
        QVERIFY(!at.isNull());
        QTest::mouseClick(calendar->Calendar1(), Qt::LeftButton, Qt::ControlModifier, at);
        // The click stores the date, but the automatic outlook goes on starting today.
        QCOMPARE(heading0(), todayHeading);
        QVERIFY(PrintingGuiFixtures::bringToFront(w()));
        // Manual: the message every time, the lists from the chosen day.
        chooseMenuItem(QStringLiteral("WeekOutlookManual"));
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY(m_db.messages[0].startsWith(QStringLiteral("OSKey-click a date")));
        QVERIFY(!Module1::gAuto2WeekOutlook);
        const DateTime pastNoon = DateTime::fromDate(past, 12);
        QVERIFY(heading0().endsWith(pastNoon.shortDate()));
        // The first list now shows the day of the stored course, so its row proves that the rows
        // moved along with the headings.
        QCOMPARE(w()->DayListBox(0)->rowCount(), 1);
        chooseMenuItem(QStringLiteral("WeekOutlookManual"));
        // Choosing the item a second time changes no mode and still shows the advice.
        QCOMPARE(m_db.messages.size(), 2);
        // The check marks are set when the menus are refreshed, so this has to run before they are
        // read.
        w()->updateMenus();
        QVERIFY(item("WeekOutlookManual")->isChecked()
                && !item("WeekOutlookAutomatic")->isChecked());
        // A Ctrl-click in manual mode moves the outlook at once.
        calendar->show();
        // On the 1st the neighbour is the 2nd, on other days the day before, so the second date
        // lies in the month the first grid shows.
        const QDate other = past.day() > 1 ? past.addDays(-1) : past.addDays(1);
        QTest::mouseClick(calendar->Calendar1(), Qt::LeftButton, Qt::ControlModifier,
                          pointOf(other));
        QVERIFY(heading0().endsWith(DateTime::fromDate(other, 12).shortDate()));
        QVERIFY(PrintingGuiFixtures::bringToFront(w()));
        chooseMenuItem(QStringLiteral("WeekOutlookAutomatic"));
        // Going back to automatic needs no advice, so the number of messages stays at two.
        QCOMPARE(m_db.messages.size(), 2);
        QCOMPARE(heading0(), todayHeading);
        w()->updateMenus();
        QVERIFY(item("WeekOutlookAutomatic")->isChecked()
                && !item("WeekOutlookManual")->isChecked());
        calendar->hide();
    }

    // Its menu items act on it also while another window is active, as when a screen reader
    // presses them.
    void menuItemsPressedFromOutsideActOnTheWindow()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(PlanRows::StoreRow(knownRow("Past", "Dr One", "", "", {{-20, "Then"}})));
        QVERIFY(freshWindow());
        const QString todayHeading = w()->DayListBox(0)->heading(0);
        // Set directly, with no click in the calendar, since this test is about who receives the
        // menu choice.
        Module1::g2WeekOutlookStartDate
            = DateTime::fromDate(today().addDays(-20), 12).TotalSeconds();
        // With the plan window in front, an item that acted on the active window would miss the
        // database window.
        QVERIFY(PrintingGuiFixtures::bringToFront(KLVWndw::instance()));
        QVERIFY(w()->isVisible());

        QVERIFY(pressAsScreenReader(item("WeekOutlookManual")));
        QVERIFY(!Module1::gAuto2WeekOutlook);
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY(m_db.messages[0].startsWith(QStringLiteral("OSKey-click a date")));
        QVERIFY(w()->DayListBox(0)->heading(0).endsWith(
            DateTime::fromDate(today().addDays(-20), 12).shortDate()));
        QCOMPARE(w()->DayListBox(0)->rowCount(), 1);
        QVERIFY(pressAsScreenReader(item("WeekOutlookAutomatic")));
        QVERIFY(Module1::gAuto2WeekOutlook);
        QCOMPARE(w()->DayListBox(0)->heading(0), todayHeading);
        // Pressing the items did not bring the database window to the front.
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(KLVWndw::instance()));
        QCOMPARE(m_db.messages.size(), 1);
    }

    void openFromList_data() { addEngineRows(); }
    void openFromList()
    {
        QFETCH(QString, engine);
        USE_ENGINE(m_db, engine);
        // The stored plan: a patient of its own with one course.
        KLVWndw *plan = KLVWndw::instance();
        plan->DoNew();
        Module1::gPatient.name = QStringLiteral("Stored Patient");
        Module1::gPatient.ID = QStringLiteral("S-1");
        Module1::gPatient.site = QStringLiteral("Prostate");
        Module1::gCourse[0].include = true;
        Module1::gCourse[0].name = QStringLiteral("Stored course");
        Module1::gCourse[0].startDate = DateTime::today12().addDays(2);
        // Makes the row from the open plan, so the stored document is a real one that can be
        // opened again.
        const std::optional<PlanRows::PatientRow> stored = PlanRows::RowFromPlan(today());
        QVERIFY(stored);
        QVERIFY(PlanRows::StoreRow(*stored));
        // This second row is there to be deleted behind the window's back further down.
        QVERIFY(PlanRows::StoreRow(knownRow("Gone", "Dr One", "", "", {{1, "x"}})));
        // Empties the plan window. What the checks after the click find there must then have come
        // from the database.
        plan->DoNew();
        QCOMPARE(Module1::gPatient.name, QString());
        QVERIFY(freshWindow());

        clickRow(rowOf("Stored Patient"));
        QVERIFY(w()->OpenPatientBtn()->isEnabled());
        QTest::mouseClick(w()->OpenPatientBtn(), Qt::LeftButton);
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
        QCOMPARE(Module1::gPatient.name, QStringLiteral("Stored Patient"));
        QCOMPARE(plan->PatientName()->text(), QStringLiteral("Stored Patient"));
        QCOMPARE(Module1::gCourse[0].name, QStringLiteral("Stored course"));
        // The opened plan takes the name of the stored document, the one the row was stored under.
        QCOMPARE(Module1::gFileName, stored->filename);

        // A row deleted elsewhere after the list was built.
        QVERIFY(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")) == 2);
        // The second connection deletes the row without the window's knowledge, so its list still
        // offers it.
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Patients WHERE Name = 'Gone'")));
        clickRow(rowOf("Gone"));
        QTest::mouseClick(w()->OpenPatientBtn(), Qt::LeftButton);
        // The name is built from the patient, the number, the site and a count: "Gone", "ID-Gon",
        // "Lung", 1.
        QCOMPARE(m_db.messages, QStringList {"Could not get Gone_ID-Gon_Lung_1.klv from database"});
        // The plan opened before stays open when the next one cannot be had.
        QCOMPARE(Module1::gPatient.name, QStringLiteral("Stored Patient"));
    }

    // A stored image that holds no plan, or a plan with a value no field accepts: Open Patient
    // says so, naming the stored plan, and the open plan, its name and the title stay.
    void openUnreadableStoredPlan_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QString>("reason");
        const QByteArray negativeHalfLife = DocumentBytes::negativeHalfLife();
        // Stops the data function when the document could not be made; otherwise its rows would
        // test an empty image.
        QVERIFY(!negativeHalfLife.isEmpty());
        const QString notAPlan = QStringLiteral("It is not a Kalvora plan document.");
        // Two images that are no plan at all, and one made from a document with a single bad
        // value. They are refused for different reasons, which the third column tells apart.
        const QByteArray highFirstByte = QByteArray(1, '\x80') + QByteArray(3000, '\x01');
        const QByteArray zeros(4096, '\0');
        for (const auto &[row, engine] :
             {std::pair {"local file", "local"}, {"SQL server", "server"}}) {
            QTest::addRow("%s, first byte 0x80", row) << engine << highFirstByte << notAPlan;
            QTest::addRow("%s, zeros", row) << engine << zeros << notAPlan;
            QTest::addRow("%s, negative half-life", row)
                << engine << negativeHalfLife
                << QStringLiteral("course 3 has a repair half-time (T 1/2) of -3 hrs");
        }
    }
    void openUnreadableStoredPlan()
    {
        QFETCH(QString, engine);
        QFETCH(QByteArray, image);
        QFETCH(QString, reason);
        USE_ENGINE(m_db, engine);
        PlanRows::PatientRow stored = knownRow("Unreadable", "Dr One", "", "", {{1, "x"}});
        stored.image = image;
        QVERIFY(storeAsAnotherClient(stored));

        // The plan open before: a patient of its own, opened from its document.
        KLVWndw *plan = KLVWndw::instance();
        plan->DoNew();
        Module1::gPatient.name = QStringLiteral("Open Patient");
        // A number easy to recognise afterwards, so that a partly loaded document would show in
        // it.
        Module1::gCourse[0].numFractions = 33;
        const QString path = QDir(m_db.dir.path()).filePath(QStringLiteral("Open.klv"));
        QVERIFY(Module1::SaveKLVFile(path));
        // Saved and opened again so that the plan has a file name and a window title, both of
        // which have to outlast the failed opening.
        QVERIFY(plan->OpenFile(path));
        QCOMPARE(plan->windowTitle(), QStringLiteral("Kalvora: Open.klv"));
        QCOMPARE(Module1::gCourse[0].numFractions, 33);
        // The text on the screen is kept apart from the value in memory, because a failed load
        // could disturb one and leave the other.
        const QString fractionsShown = plan->CourseNumF()->text();
        QVERIFY(freshWindow());

        // The history is read by position below, and clearing it makes entry 0 the message of this
        // click.
        Msg::clearHistory();
        m_db.messages.clear();
        clickRow(rowOf("Unreadable"));
        QTest::mouseClick(w()->OpenPatientBtn(), Qt::LeftButton);
        QCOMPARE(m_db.messages,
                 QStringList {"The plan document \"" + stored.filename + "\" could not be read."});
        // The short message names the stored plan; the reason is in the longer text, which the
        // history keeps.
        QVERIFY2(Msg::history().value(0).informative.contains(reason),
                 qPrintable(Msg::history().value(0).informative));
        QCOMPARE(Module1::gPatient.name, QStringLiteral("Open Patient"));
        QCOMPARE(plan->PatientName()->text(), QStringLiteral("Open Patient"));
        QCOMPARE(Module1::gCourse[0].numFractions, 33);
        QCOMPARE(plan->CourseNumF()->text(), fractionsShown);
        QCOMPARE(Module1::gFileName, QStringLiteral("Open.klv"));
        QCOMPARE(plan->windowTitle(), QStringLiteral("Kalvora: Open.klv"));
    }

    void deleteFromList_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        for (const char *engine : {"local", "server"}) {
            const QString e = QString::fromLatin1(engine);
            QTest::newRow(qPrintable(e + ": Yes")) << e << 0 << true;
            QTest::newRow(qPrintable(e + ": No")) << e << 1 << false;
        }
    }
    void deleteFromList()
    {
        QFETCH(QString, engine);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        USE_ENGINE(m_db, engine);
        storeKnownPlans();
        QVERIFY(freshWindow());
        // Known before the click, so that the empty list after it can be put down to the deletion.
        QCOMPARE(w()->DayListBox(1)->rowCount(), 1); // O'Hara tomorrow
        clickRow(rowOf("O'Hara"));
        QVERIFY(w()->DeleteBtn()->isEnabled());
        // Has to be set before the click, which does not return until the question has been
        // answered.
        m_db.answer = answer;
        QTest::mouseClick(w()->DeleteBtn(), Qt::LeftButton);
        QCOMPARE(m_db.messages, QStringList {"Delete O'Hara_ID-O'H_Lung_1.klv from database?"});
        // rowOf gives a negative number for a name that is not listed, so this compares "gone from
        // the list" with what the answer should do.
        QCOMPARE(rowOf("O'Hara") < 0, deleted);
        QCOMPARE(w()->DayListBox(1)->rowCount(), deleted ? 0 : 1);
        // Counted in the database itself: seven known plans, or six after Yes.
        QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")),
                 deleted ? 6 : 7);
        // The selection went with the deleted row, so the buttons that need one are off.
        if (deleted)
            QVERIFY(!w()->DeleteBtn()->isEnabled() && !w()->OpenPatientBtn()->isEnabled());
    }

    void printLongListOnTwoPages()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        // The numbers are padded to two digits, P00 to P24, so no name is the beginning of
        // another.
        for (int i = 0; i < 25; ++i)
            QVERIFY(
                PlanRows::StoreRow(knownRow(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')),
                                            "Dr One", "Res A", "Pl X", {{i % 20, "C"}})));
        QVERIFY(freshWindow());
        // Stands in for the user at the print dialog as long as it lives, and keeps the pages that
        // were printed.
        PrintingGuiFixtures::DialogAnswers answers;
        QTest::mouseClick(w()->PrintBtn(), Qt::LeftButton);
        QCOMPARE(answers.printDialogs, 1);
        QVERIFY(answers.printed());
        const QStringList pages = answers.pages();
        QCOMPARE(pages.size(), 2);
        // The headings again on the next page, and the last patient printed.
        QVERIFY(pages[1].contains(QStringLiteral("Vers.")));
        // Short names, which no column wraps.
        const QRegularExpression last(QStringLiteral("\\bP24\\b"));
        QVERIFY(pages.last().contains(last) && !pages.first().contains(last));
        QVERIFY(pages.last().contains(QStringLiteral("page 2 of 2")));
        // The page count the program calculates has to agree with the pages that came out.
        QCOMPARE(Module1::GetNumPages(w()), qint32(pages.size()));
        answers.savePictures(QStringLiteral("patient-list"));
        // File > Print with the window in front prints its list too.
        PrintingGuiFixtures::DialogAnswers fromMenu;
        QVERIFY(PrintingGuiFixtures::bringToFront(w()));
        chooseMenuItem(QStringLiteral("FilePrint"));
        QCOMPARE(fromMenu.pages().size(), 2);
        QVERIFY(fromMenu.pages().last().contains(last));
        // A cancelled dialog prints nothing.
        PrintingGuiFixtures::DialogAnswers cancelled;
        cancelled.accept = false;
        QTest::mouseClick(w()->PrintBtn(), Qt::LeftButton);
        QVERIFY(!cancelled.printed());
    }

    void previewShowsTheList()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        // Set to another document first, so that the check below sees the click change it.
        Module1::gWhichPreview = Printing::kPlanReportDocument;
        QTest::mouseClick(w()->PreviewBtn(), Qt::LeftButton);
        QCOMPARE(Module1::gWhichPreview, qint32(Printing::kPatientDatabaseDocument));
        QVERIFY(PreviewWndw::instance()->isVisible());
        PreviewWndw::instance()->hide();
        QTest::mouseClick(w()->KLVWndwBtn(), Qt::LeftButton);
        QVERIFY(KLVWndw::instance()->isVisible());
    }

    void emailMenuWording_data()
    {
        QTest::addColumn<int>("doctorRow"); // -1: not chosen
        QTest::addColumn<QString>("typed"); // typed into the doctor field; "-" nothing
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("start") << -1 << "-"
                               << "Send to All Doctors" << true;
        QTest::newRow("doctor who wants e-mail") << 1 << "-"
                                                 << "Send to Doctor Dr One" << true;
        QTest::newRow("doctor who does not") << 2 << "-"
                                             << "Doctor Dr Two does not want email" << false;
        // "Not on the list" and "does not want e-mail" share one wording.
        QTest::newRow("typed name not on the list")
            << -1 << "Dr Nobody"
            << "Doctor Dr Nobody does not want email" << false;
        // The person is found whatever the letter case, while the menu shows the name as it was
        // typed.
        QTest::newRow("typed name, letter case ignored") << -1 << "dr one"
                                                         << "Send to Doctor dr one" << true;
        // Dr One is chosen first, so the typed text has to replace a real choice.
        QTest::newRow("typed all-entry, letter case ignored") << 1 << "all doctors"
                                                              << "Send to All Doctors" << true;
        // "\b" types a backspace, which leaves the field empty. The name in the sentence is then
        // empty too, hence the two blanks.
        QTest::newRow("empty name") << -1 << "\b"
                                    << "Doctor  does not want email" << false;
        // In a menu a single "&" marks a shortcut letter, so a name that contains one needs care.
        QTest::newRow("name with an ampersand") << -1 << "Dr A&B"
                                                << "Doctor Dr A&B does not want email" << false;
        // "DR TWO", who wants e-mail, stands after "Dr Two", who does not: the first decides.
        QTest::newRow("two entries of one name") << 2 << "-"
                                                 << "Doctor Dr Two does not want email" << false;
    }
    void emailMenuWording()
    {
        QFETCH(int, doctorRow);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        USE_ENGINE(m_db, QStringLiteral("local"));
        // Goes to the end of the list, after the three doctors of staffLists, so it does not move
        // the menu rows used in the data.
        Module1::gDoctors.persons.append(person("DR TWO", true));
        QVERIFY(freshWindow());
        if (doctorRow >= 0)
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), doctorRow);
        if (typed != QLatin1String("-"))
            PlanWindowDriver::typeInto(w()->DoctorField(), typed);
        // The wording is made when the menu opens, so the menu has to be opened after the choice
        // and the typing.
        openEmailMenu();
        QAction *doctor = item("EmailSendToDoctor");
        // The menu doubles the ampersand to have it shown as a letter; the comparison turns it
        // back.
        QCOMPARE(doctor->text().replace(QStringLiteral("&&"), QStringLiteral("&")), text);
        QCOMPARE(doctor->isEnabled(), enabled);
        // The button outside the menu follows the same rule, so it cannot start a send that the
        // menu refuses.
        QCOMPARE(w()->EmailDoctorBtn()->isEnabled(), enabled);
        // The others go their own way; the daily send stays enabled.
        QCOMPARE(item("EmailSendtoResident")->text(), QStringLiteral("Send to All Residents"));
        QCOMPARE(item("EmailSendtoPlanner")->text(), QStringLiteral("Send to All Planners"));
        QVERIFY(item("EmailSendDailyNow")->isEnabled());
    }

    void residentAndPlannerWording()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        // Row 2 is Res B, who does not want e-mail, and Pl X below does. One refresh then shows a
        // refusal and an offer side by side.
        PlanWindowDriver::chooseRowByMouse(w()->ResidentsMenu(), 2); // Res B, no e-mail
        PlanWindowDriver::chooseRowByMouse(w()->PlannersMenu(), 1); // Pl X
        openEmailMenu();
        QCOMPARE(item("EmailSendtoResident")->text(),
                 QStringLiteral("Resident Res B does not want email"));
        QVERIFY(!item("EmailSendtoResident")->isEnabled());
        QCOMPARE(item("EmailSendtoPlanner")->text(), QStringLiteral("Send to Planner Pl X"));
        QVERIFY(item("EmailSendtoPlanner")->isEnabled());
        QVERIFY(!w()->EmailResidentBtn()->isEnabled() && w()->EmailPlannerBtn()->isEnabled());
        QCOMPARE(w()->ResidentField()->text(), QStringLiteral("Res B"));
    }

    void buttonsFollowTheSelection()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        QVERIFY(!w()->OpenPatientBtn()->isEnabled() && !w()->DeleteBtn()->isEnabled());
        // Sending asks for more than opening or deleting: a selected row whose patient has agreed
        // to e-mail.
        QVERIFY(!w()->SendEmailBtn()->isEnabled());
        clickRow(rowOf("Ada"));
        QVERIFY(w()->OpenPatientBtn()->isEnabled() && w()->DeleteBtn()->isEnabled());
        QVERIFY(w()->SendEmailBtn()->isEnabled());
        clickRow(rowOf("Bob")); // EmailOK false
        QVERIFY(w()->OpenPatientBtn()->isEnabled() && !w()->SendEmailBtn()->isEnabled());
        w()->PatientDBListBox()->clearSelection();
        QVERIFY(!w()->OpenPatientBtn()->isEnabled() && !w()->DeleteBtn()->isEnabled());
        // A rebuild empties the selection.
        clickRow(rowOf("Ada"));
        // Update builds the rows again and drops the selection, and the buttons have to notice
        // although nothing was clicked in the list.
        update();
        QVERIFY(!w()->OpenPatientBtn()->isEnabled() && !w()->SendEmailBtn()->isEnabled());
        // By keys: End and Home choose the last and the first row, the arrows the next one,
        // Left and Right scroll the columns and keep the row.
        TaggedList *list = w()->PatientDBListBox();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        // The keys have to move the same selection as the mouse, with the buttons following it.
        QCOMPARE(list->selectedRow(), list->rowCount() - 1);
        QVERIFY(w()->OpenPatientBtn()->isEnabled());
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(list->selectedRow(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedRow(), 1);
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Right);
        QCOMPARE(list->selectedRow(), 1);
        // Two steps right and two back left: the columns scroll away and return to 0 while the
        // chosen row stays.
        QVERIFY(list->horizontalScrollBar()->value() > 0);
        QTest::keyClick(list, Qt::Key_Left);
        QTest::keyClick(list, Qt::Key_Left);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        QCOMPARE(list->selectedRow(), 1);
    }

    void statusLines_data()
    {
        // 0 is the local file and 1 the SQL server.
        QTest::addColumn<int>("location");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("emailEnable");
        QTest::addColumn<QString>("databaseLine");
        QTest::newRow("local, connected")
            << 0 << true << false << "Connected to local database on this computer.";
        QTest::newRow("local, not connected")
            << 0 << false << true
            << "The database is not responding, try reconnecting in KLV preferences.";
        QTest::newRow("server, connected")
            << 1 << true << true << "Connected to SQL server at 10.0.0.5 as kalvora, ID = 4711.";
        QTest::newRow("server, not connected")
            << 1 << false << false
            << "The SQL server is not responding, try reconnecting to the server in KLV "
               "preferences.";
    }
    void statusLines()
    {
        QFETCH(int, location);
        QFETCH(bool, connected);
        QFETCH(bool, emailEnable);
        QFETCH(QString, databaseLine);
        // The engine is the local file in each row. The state of the connection is pretended below
        // through the flags and the connection texts, so no server is needed.
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        PrefsClass &prefs = Module1::gPrefs;
        // A full copy, so that the changes to the location and the mail settings can be undone at
        // the end in one step.
        const PrefsClass saved = prefs;
        const bool local = Module1::gREALSQLConnected;
        prefs.databaseLocation = location;
        prefs.emailEnable = emailEnable;
        prefs.emailTime = 4;
        // At most one flag is on, the one that belongs to the location, so the line cannot be
        // right by reading the other.
        Module1::gREALSQLConnected = location == 0 && connected;
        Module1::gREALSQLServerConnected = location == 1 && connected;
        Module1::gConnectionAddress = QStringLiteral("10.0.0.5");
        Module1::gConnectionUsername = QStringLiteral("kalvora");
        Module1::gConnectionID = QStringLiteral("4711");
        // With today's mail marked as sent the next date is tomorrow, whatever hour the test runs
        // at.
        Module1::gMailSent = true;
        update();
        QCOMPARE(w()->DatabaseID()->text(), databaseLine);
        const DateTime tomorrow4 = DateTime::fromDate(today().addDays(1), 4);
        QCOMPARE(w()->DailyMail()->text(),
                 emailEnable ? "Next scheduled email: " + tomorrow4.shortTime() + " on "
                         + tomorrow4.longDate()
                             : QStringLiteral("Scheduled email: disabled in preferences"));
        // A location of no kind leaves the line as it was.
        prefs.databaseLocation = 7;
        update();
        QCOMPARE(w()->DatabaseID()->text(), databaseLine);
        // The flags and preferences are global and would mislead the next test about its
        // connection.
        prefs = saved;
        Module1::gREALSQLConnected = local;
        Module1::gREALSQLServerConnected = false;
        Module1::gMailSent = false;
        m_db.messages.clear();
    }

    // The server failed at start-up and the local file took over: the line says where plans
    // go, naming the file (its path in the tip), until a reconnect ends the stand-in.
    void statusLineNamesTheStandInFile()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        // The start-up connection has to begin with nothing open, as it does when the program
        // starts.
        DatabaseLayer::CloseConnections();
        const PrefsClass saved = Module1::gPrefs;
        DatabaseFixture::serverPrefs();
        QTcpServer closed;
        // Port 0 asks the system for a free port. It is read while the server listens, because a
        // closed server reports 0, and after close a connection to it fails.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        Module1::gPrefs.databaseHost = QStringLiteral("127.0.0.1");
        Module1::gPrefs.databasePort = QString::number(closed.serverPort());
        closed.close(); // nothing listens there now
        Module1::gPrefs.databaseTimeOut = QStringLiteral("2");
        // The file the start-up falls back to when the server is not reached; the status line has
        // to name this one.
        Module1::gPrefs.databaseFile = m_db.localFile();
        DatabaseLayer::ConnectAtStartUp();
        QVERIFY(DatabaseLayer::usingLocalFallback());
        QVERIFY(freshWindow());
        QCOMPARE(w()->DatabaseID()->text(),
                 QStringLiteral("SQL server not reached: plans go to the local file "
                                "KLVDatabase.rsd."));
        QCOMPARE(w()->DatabaseID()->toolTip(), QDir::toNativeSeparators(m_db.localFile()));

        // Reconnecting (still no server) ends the stand-in.
        DatabaseLayer::ResetDatabaseConnection();
        update();
        QCOMPARE(w()->DatabaseID()->text(),
                 QStringLiteral("The SQL server is not responding, try reconnecting to the "
                                "server in KLV preferences."));
        QCOMPARE(w()->DatabaseID()->toolTip(), QString());
        // Back to the preferences from before the server settings were put in.
        Module1::gPrefs = saved;
        m_db.messages.clear();
    }

    void hideShowAndCloseKeepState()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1);
        clickRow(rowOf("Cy"));
        // The OK button hides the window and does not destroy it, which is why the filter and the
        // rows are still there below.
        QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        QVERIFY(!w()->isVisible());
        chooseMenuItem(QStringLiteral("WindowPatientDatabase"));
        QVERIFY(w()->isVisible());
        QCOMPARE(w()->filters.doctorIndex, 1);
        QCOMPARE(w()->DoctorField()->text(), QStringLiteral("Dr One"));
        QCOMPARE(sortedNames(), (QStringList {"Ada", "Cy"}));
        QCOMPARE(w()->selectedRow() >= 0, true);
        // The close box hides it too, storing its place; moving it alone stores nothing.
        QPointer<PatientDatabaseWndw> window(w());
        // Zeroed so that a place written by the move or by the close can be told from an older
        // one.
        Module1::gWindowsStates.DatabaseWndwTop = Module1::gWindowsStates.DatabaseWndwLeft = 0;
        w()->move(140, 90);
        QCOMPARE(Module1::gWindowsStates.DatabaseWndwLeft, 0);
        w()->close();
        // Carries out deletions that were put off, so that a window deleted on closing would be
        // gone by the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window && !window->isVisible());
        QCOMPARE(Module1::gWindowsStates.DatabaseWndwLeft, w()->x());
        QCOMPARE(Module1::gWindowsStates.DatabaseWndwTop, w()->y());
        // The timer goes on while the window is hidden, since mailing and deletion must not depend
        // on its being open.
        QVERIFY(w()->EmailTimer()->isActive());
        QVERIFY(PrintingGuiFixtures::bringToFront(w()));
        QCOMPARE(w()->filters.doctorIndex, 1);
    }

    // Shown again after another client stored a plan with a course today: the list, the outlook
    // and the status lines are those of now, as after Update; the selected patient stays.
    void shownAgainShowsWhatAnotherClientStored_data() { addEngineRows(); }
    void shownAgainShowsWhatAnotherClientStored()
    {
        QFETCH(QString, engine);
        USE_ENGINE(m_db, engine);
        storeKnownPlans();
        PrefsClass &prefs = Module1::gPrefs;
        // Restores the preferences on each way out, also when a failed check returns early.
        const auto restore = qScopeGuard([&prefs, saved = prefs] { prefs = saved; });
        prefs.emailEnable = true;
        prefs.emailTime = 4;
        QVERIFY(freshWindow());
        clickRow(rowOf("Cy"));
        QVERIFY(w()->DailyMail()->text().startsWith(QStringLiteral("Next scheduled email: ")));
        // Hidden before the other client stores its plan, so the window has no chance to learn of
        // it until it is shown again.
        QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        QVERIFY(!w()->isVisible());

        QVERIFY(storeAsAnotherClient(
            knownRow("Newcomer", "Dr One", "Res A", "Pl X", {{0, "Today"}, {2, "Boost"}})));
        prefs.emailEnable = false; // switched off in the preferences meanwhile
        chooseMenuItem(QStringLiteral("WindowPatientDatabase"));
        QVERIFY(w()->isVisible());

        // Nobody pressed Update: showing the window is what has to bring in the new row.
        const int row = rowOf("Newcomer");
        QVERIFY2(row >= 0, qPrintable(listedNames().join(", ")));
        const DateTime d0 = DateTime::fromDate(today(), 12);
        QCOMPARE(w()->PatientDBListBox()->text(row, 7), d0.shortDate() + " Today");
        QCOMPARE(sortedNames().size(), 8);
        QStringList day0;
        for (int r = 0; r < w()->DayListBox(0)->rowCount(); ++r)
            day0 << w()->DayListBox(0)->text(r, 0);
        day0.sort();
        QStringList expectedDay0 {"Ada Primary", "Newcomer Today"};
        // When today is the 1st, Gus has a course today as well.
        if (firstOfMonth() == 0)
            expectedDay0 << "Gus Monthly";
        expectedDay0.sort();
        QCOMPARE(day0, expectedDay0);
        // No known plan has a course on day 2, so the line can come from the new one alone.
        QCOMPARE(w()->DayListBox(2)->rowCount(), 1);
        QCOMPARE(w()->DayListBox(2)->text(0, 0), QStringLiteral("Newcomer Boost"));
        QCOMPARE(w()->DailyMail()->text(),
                 QStringLiteral("Scheduled email: disabled in preferences"));
        // Showing the window keeps the selected patient, where Update drops the selection. The row
        // is looked up again because the new patient may have moved it.
        QCOMPARE(w()->selectedRow(), rowOf("Cy"));
        QVERIFY(w()->OpenPatientBtn()->isEnabled() && w()->DeleteBtn()->isEnabled());
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    }

    // The server ends our session (as a restart does): whatever runs the next statement, the
    // status line then says the server is not connected.
    void lostServerConnectionShowsInTheStatusLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Update") << "update";
        QTest::newRow("shown again") << "show";
        QTest::newRow("a doctor chosen") << "filter";
    }
    void lostServerConnectionShowsInTheStatusLine()
    {
        QFETCH(QString, how);
        USE_ENGINE(m_db, QStringLiteral("server"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        QCOMPARE(w()->DatabaseID()->text(),
                 "Connected to SQL server at " + Module1::gConnectionAddress + " as "
                     + Module1::gConnectionUsername + ", ID = " + Module1::gConnectionID + ".");
        QCOMPARE(sortedNames().size(), 7);
        QCOMPARE(w()->DayListBox(3)->rowCount(), 1); // Bob
        // Hidden while the connection is still good, so that showing the window is the first thing
        // to use the lost one.
        if (how == QLatin1String("show"))
            QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        {
            // The test's own second connection ends the window's session (a role may end its
            // own role's sessions) and waits until it has ended.
            QSqlQuery q(DatabaseFixture::admin());
            // The number is how long the call may wait, in milliseconds; it gives true when the
            // session has ended in that time. Without the wait the window might still get one
            // statement through.
            QVERIFY(q.prepare(QStringLiteral("SELECT pg_terminate_backend(?, 10000)")));
            // The ID in the status line is the server's process number for the window's session,
            // the one the function takes.
            q.addBindValue(Module1::gConnectionID.toInt());
            QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
            QVERIFY(q.value(0).toBool());
        }
        if (how == QLatin1String("update"))
            update();
        else if (how == QLatin1String("show"))
            chooseMenuItem(QStringLiteral("WindowPatientDatabase"));
        else
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1);
        QCOMPARE(w()->DatabaseID()->text(),
                 QStringLiteral("The SQL server is not responding, try reconnecting to the server "
                                "in KLV preferences."));
        // The old rows are gone as well, so nobody works from a list that can no longer be
        // checked.
        QCOMPARE(w()->PatientDBListBox()->rowCount(), 0);
        // Nothing of the outlook reads as current: none of its days keeps its old rows.
        for (int k = 0; k < 14; ++k)
            QCOMPARE(w()->DayListBox(k)->rowCount(), 0);
        // The failed statement was reported, with the closed connection.
        QVERIFY2(m_db.messages.contains(
                     QStringLiteral("The connection to the SQL server has been closed, try "
                                    "reconnecting in KLV preferences.")),
                 qPrintable(m_db.messages.join(" | ")));
        m_db.messages.clear();
    }

    // A login that may use the tables but add nothing to them: the window lists as for any
    // other, and its status line says once that changes are found by reading every plan.
    void loginWithoutRightsSaysSoOnceInTheStatusLine()
    {
        USE_ENGINE(m_db, QStringLiteral("server"));
        storeKnownPlans();
        // The login comes from the environment the test script prepares, so no name or password
        // stands in the code.
        const QString clerk = qEnvironmentVariable("KALVORA_TEST_PG_CLERK_USER");
        QVERIFY2(!clerk.isEmpty(), "KALVORA_TEST_PG_CLERK_USER is not set (scripts/test sets it)");
        {
            QSqlQuery q(DatabaseFixture::admin());
            // Rights on the rows of the four tables and nothing else. The role name is joined to
            // the text because SQL takes no bound value in that place.
            QVERIFY2(q.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON Patients, "
                                           "Doctors, Residents, Planners TO ")
                            + clerk),
                     qPrintable(q.lastError().text()));
        }
        QVERIFY(freshWindow()); // so the window shown after the reconnect is made once
        Module1::gPrefs.databaseUsername = clerk;
        SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                                 qEnvironmentVariable("KALVORA_TEST_PG_CLERK_PASSWORD"));
        // The new user and password take effect with the reconnect; the window made before still
        // used the old ones.
        DatabaseLayer::ResetDatabaseConnection();
        QVERIFY(Module1::gREALSQLServerConnected);
        QVERIFY(freshWindow());
        QCOMPARE(sortedNames().size(), 7);
        QLabel *line = w()->emailStatus();
        // The tip is searched because the line may show the sentence shortened.
        QVERIFY2(line->toolTip().contains(QStringLiteral("reading every plan")),
                 qPrintable(line->toolTip()));
        QVERIFY(!line->text().isEmpty());
        QVERIFY(m_db.messages.isEmpty());
        // Emptied by hand, so that a notice given a second time would be seen after Update.
        line->clear();
        line->setToolTip(QString());
        update();
        QCOMPARE(sortedNames().size(), 7);
        QCOMPARE(line->toolTip(), QString());
    }

    // A backup restored over the local file while the window shows it: whatever reads the
    // list next tells the user, as a save does, and lists the file now at the path.
    void restoredBackupIsListedAfterItsMessage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Update") << "update";
        QTest::newRow("shown again") << "show";
        QTest::newRow("a doctor chosen") << "filter";
    }
    void restoredBackupIsListedAfterItsMessage()
    {
        QFETCH(QString, how);
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        // A backup tool's copy of the file, made through SQLite.
        const QString path = m_db.localFile();
        const QString backup = m_db.dir.filePath(QStringLiteral("backup.rsd"));
        // VACUUM INTO does not write over a file that has something in it, so a left-over copy has
        // to go first.
        QFile::remove(backup);
        {
            QSqlQuery q(DatabaseFixture::admin());
            // Lets SQLite write the copy, which is complete and consistent even though the file is
            // open.
            QVERIFY(q.prepare(QStringLiteral("VACUUM INTO ?")));
            q.addBindValue(backup);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        // Only the layer has the file open, as in the program.
        DatabaseFixture::dropAdmin();
        // Stored after the copy was made. Its presence tells the old file from the restored one.
        QVERIFY(PlanRows::StoreRow(knownRow("Late", "Dr One", "Res A", "Pl X", {{0, "Today"}})));
        QVERIFY(freshWindow());
        QCOMPARE(sortedNames().size(), 8);
        QVERIFY(rowOf("Late") >= 0);
        // Hidden before the file is exchanged, so that showing the window is what finds the new
        // one.
        if (how == QLatin1String("show"))
            QTest::mouseClick(w()->OKButton(), Qt::LeftButton);
        // Puts the backup in the place of the open file in one step; QFile::rename would refuse
        // because the target exists. The program still holds the old file and has to notice that
        // the path now leads to another.
        QCOMPARE(
            std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()),
            0);

        if (how == QLatin1String("update"))
            update();
        else if (how == QLatin1String("show"))
            chooseMenuItem(QStringLiteral("WindowPatientDatabase"));
        else
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // Dr One
        QCOMPARE(m_db.messages,
                 QStringList {QStringLiteral("The local database file was replaced by another file "
                                             "while Kalvora had it open. Kalvora now uses the file "
                                             "at its place.")});
        QVERIFY(Module1::gREALSQLConnected);
        // Dr One's patients in the backup are Ada and Cy. Late is his too and would be listed here
        // from the old file.
        if (how == QLatin1String("filter"))
            QCOMPARE(sortedNames(), (QStringList {"Ada", "Cy"}));
        else
            QCOMPARE(sortedNames(),
                     (QStringList {"Ada", "Bob", "Cy", "Dee", "Fay", "Gus", "O'Hara"}));
        // The outlook too is the new file's.
        QStringList day0;
        for (int r = 0; r < w()->DayListBox(0)->rowCount(); ++r)
            day0 << w()->DayListBox(0)->text(r, 0);
        // Late's course is today and so is Ada's, so the first list shows at once which file it
        // was read from.
        QVERIFY2(day0.contains(QStringLiteral("Ada Primary"))
                     && !day0.contains(QStringLiteral("Late Today")),
                 qPrintable(day0.join(", ")));
        // Told once: the next list reads the new file without a word.
        update();
        // One message in all: the exchange was dealt with, and the new file now counts as the
        // known one.
        QCOMPARE(m_db.messages.size(), 1);
        m_db.messages.clear();
    }

    void hourlyTimerDeletesOldPatients_data()
    {
        QTest::addColumn<bool>("autoDelete");
        QTest::newRow("automatic deletion on") << true;
        QTest::newRow("automatic deletion off") << false;
    }
    void hourlyTimerDeletesOldPatients()
    {
        QFETCH(bool, autoDelete);
        USE_ENGINE(m_db, QStringLiteral("local"));
        // Made before the timer fires, because the deletion writes its log into the data folder of
        // the moment.
        const TemporaryHome home; // the deletion log goes into this test's own data folder
        QVERIFY(home.isValid());
        // Nothing included, stored long before the cut-off day.
        QVERIFY(PlanRows::StoreRow(knownRow("Long gone", "Dr One", "", "", {})));
        QVERIFY(freshWindow());
        Module1::gPrefs.autoDelete = autoDelete;
        // An unusable number of days: the deletion puts 30 in its place. With deletion off the
        // value is not looked at and stays 0.
        Module1::gPrefs.autoDeleteDays = 0; // taken as 30
        Module1::gPrefs.emailEnable = false;
        // The tick comes: the timer fires and is armed again for the next hour.
        w()->EmailTimer()->start(0);
        // start(0) leaves the interval at 0 until the tick sets the next one, so a value above 0
        // shows that the tick has run. No hour has to pass.
        QTRY_VERIFY(w()->EmailTimer()->interval() > 0);
        QVERIFY(w()->EmailTimer()->isActive());
        QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")),
                 autoDelete ? 0 : 1);
        QCOMPARE(Module1::gPrefs.autoDeleteDays, autoDelete ? 30 : 0);
        // The log exists if something was deleted, and this test's own data folder had none to
        // begin with.
        QCOMPARE(QFileInfo::exists(PlanRows::deletionLogFile()), autoDelete);
        Module1::gPrefs.autoDelete = false;
    }

    void shortenedStaffListKeepsTheField()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 3); // Dr O'Neil
        // The filter works at first, which the check after the shortening needs for comparison.
        QCOMPARE(sortedNames(), QStringList {"O'Hara"});
        // Takes away the very doctor the menu stands on, so the stored row number 3 now points
        // past the end.
        Module1::gDoctors.persons.removeLast();
        update();
        // No row past the end is shown; the field keeps its name and nothing is restricted.
        QCOMPARE(w()->DoctorsMenu()->count(), 3);
        // No row is chosen, and the entry for all is not taken in its stead. With no choice in the
        // menu the list is not restricted, and the seven plans are back.
        QCOMPARE(w()->DoctorsMenu()->currentIndex(), -1);
        QCOMPARE(w()->DoctorField()->text(), QStringLiteral("Dr O'Neil"));
        QCOMPARE(sortedNames().size(), 7);
        QVERIFY(m_db.messages.isEmpty());
    }

    void savedPlanReachesTheVisibleList()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        QCOMPARE(w()->PatientDBListBox()->rowCount(), 0);
        KLVWndw::instance()->DoNew();
        Module1::gPatient.name = QStringLiteral("Saved Now");
        Module1::gCourse[0].include = true;
        Module1::gCourse[0].startDate = DateTime::today12().addDays(3);
        Module1::gPrefs.saveLocalPatient = false;
        // Saves by the path the program itself takes and not by the window's hook.
        PlanDocuments::SavePatientToDatabase();
        // There is no Update in between: the save has to bring both the list and the outlook up to
        // date.
        QCOMPARE(sortedNames(), QStringList {"Saved Now"});
        QCOMPARE(w()->DayListBox(3)->rowCount(), 1);
    }

    // Plans another client stores, changes or deletes show at the next choice of a filter
    // and at the next Update, as do the outlook's days.
    void listFollowsAnotherClient()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        storeKnownPlans();
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 2); // "Dr Two"
        QCOMPARE(sortedNames(), (QStringList {"Bob", "Dee", "Fay", "Gus"}));
        {
            QSqlQuery q(DatabaseFixture::admin());
            // Two changes made behind the window's back: Dee goes, and Ada changes to Dr Two in
            // another letter case.
            QVERIFY(q.exec(QStringLiteral("DELETE FROM Patients WHERE Name = 'Dee'")));
            QVERIFY(
                q.exec(QStringLiteral("UPDATE Patients SET Doctor = 'DR TWO' WHERE Name = 'Ada'")));
        }
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // "Dr One"
        // Ada has left Dr One, so a list kept from the first read would show one patient too many
        // here.
        QCOMPARE(sortedNames(), QStringList {"Cy"});
        PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 2);
        QCOMPARE(sortedNames(), (QStringList {"Ada", "Bob", "Fay", "Gus"}));
        // Fay's course moves to the day after tomorrow.
        QSqlQuery q(DatabaseFixture::admin());
        // Fay's day moves from 7 to 2, a change the patient's name and doctor do not show.
        QVERIFY(
            q.prepare(QStringLiteral("UPDATE Patients SET Course1Date = ? WHERE Name = 'Fay'")));
        q.addBindValue(iso(today().addDays(2)));
        QVERIFY(q.exec());
        // Nothing has been read since the change, so the outlook still shows what it knew; Update
        // then brings the new day.
        QCOMPARE(w()->DayListBox(2)->rowCount(), 0);
        update();
        QCOMPARE(sortedNames(), (QStringList {"Ada", "Bob", "Fay", "Gus"}));
        QCOMPARE(w()->DayListBox(2)->rowCount(), 1);
        QCOMPARE(w()->DayListBox(2)->text(0, 0), QStringLiteral("Fay Week"));
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    }

    // After the user's own changes, and after Update following another client's, the window
    // shows what lists made afresh show: every row and cell of the list, every outlook day.
    void windowListsAreFreshReads_data()
    {
        // The checks within an action look for the rows it is about. The comparison at the end of
        // the test is the same for each and covers the rest of the window.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        for (const char *engine : {"local", "server"}) {
            const QString e = QString::fromLatin1(engine);
            for (const char *action :
                 {"Save to Database", "Save to Database under a doctor's filter",
                  "Save to Database again", "Delete from Database",
                  "Update after another client's store",
                  "Save to Database after another client's store", "the doctor menu after a save",
                  "the doctor menu after another client's store",
                  "the first-day menu after another client's store",
                  "the look-ahead menu after another client's store"})
                QTest::newRow(qPrintable(e + QStringLiteral(": ") + QLatin1String(action)))
                    << e << QString::fromLatin1(action);
        }
    }
    void windowListsAreFreshReads()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        USE_ENGINE(m_db, engine);
        storeManyPlans();
        const auto restore = qScopeGuard([saved = Module1::gPrefs.saveLocalPatient] {
            Module1::gPrefs.saveLocalPatient = saved;
        });
        QVERIFY(freshWindow());
        // Nothing is filtered yet, so each of the 36 plans is listed; the counts further down
        // build on that.
        QCOMPARE(w()->PatientDBListBox()->rowCount(), 36);
        if (action == QLatin1String("Save to Database")) {
            saveOpenPlan(QStringLiteral("Ivy Middle"), QStringLiteral("Dr Two"), 2);
            QVERIFY(rowOf("Ivy Middle") >= 0);
        } else if (action == QLatin1String("Save to Database under a doctor's filter")) {
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // "Dr One"
            // Saved as "DR ONE" under the filter "Dr One": the row has to go into the filtered
            // list despite the letter case.
            saveOpenPlan(QStringLiteral("Aaron First"), QStringLiteral("DR ONE"), 0);
            QVERIFY(rowOf("Aaron First") >= 0);
        } else if (action == QLatin1String("Save to Database again")) {
            saveOpenPlan(QStringLiteral("Kim Again"), QStringLiteral("Dr Two"), 4);
            // Date, state and doctor change while name, number and site stay, so the second save
            // has to replace the row and not add one.
            Module1::gCourse[0].startDate = DateTime::today12().addDays(9);
            Module1::gCourse[0].planComplete = true;
            Module1::gDoctorName = QStringLiteral("Dr O'Neil");
            WindowHooks::database().savePlan();
            QCOMPARE(listedNames().count(QStringLiteral("Kim Again")), 1);
        } else if (action == QLatin1String("Delete from Database")) {
            // Read before the click, because after the deletion another patient stands in row 17.
            const QString name = w()->PatientDBListBox()->text(17, 0);
            clickRow(17);
            m_db.answer = 0; // Yes
            QTest::mouseClick(w()->DeleteBtn(), Qt::LeftButton);
            QCOMPARE(m_db.messages.size(), 1);
            QVERIFY2(m_db.messages.first().startsWith(QStringLiteral("Delete ") + name),
                     qPrintable(m_db.messages.first()));
            m_db.messages.clear();
            QCOMPARE(w()->PatientDBListBox()->rowCount(), 35);
        } else if (action == QLatin1String("Update after another client's store")) {
            QVERIFY(storeAsAnotherClient(
                knownRow("Bea Other", "Dr One", "Res A", "Pl X", {{1, "Theirs"}, {5, "Boost"}})));
            // Renamed to the end of the alphabet, so the row changes its place as well as its
            // text.
            QSqlQuery q(DatabaseFixture::admin());
            QVERIFY(q.exec(QStringLiteral("UPDATE Patients SET Name = 'Zed Renamed' WHERE Name = "
                                          "'Cy Ason'")));
            update();
            QVERIFY(rowOf("Bea Other") >= 0 && rowOf("Zed Renamed") >= 0);
        } else if (action == QLatin1String("Save to Database after another client's store")) {
            QVERIFY(storeAsAnotherClient(
                knownRow("Bea Other", "Dr One", "Res A", "Pl X", {{1, "Theirs"}})));
            // The window's own save has to bring in the other client's row too, and not just add
            // its own to the list it had.
            saveOpenPlan(QStringLiteral("Gil Own"), QStringLiteral("Dr Two"), 1);
            QVERIFY(rowOf("Bea Other") >= 0 && rowOf("Gil Own") >= 0);
        } else if (action.endsWith(QLatin1String("menu after another client's store"))) {
            const bool lookAhead = action.startsWith(QLatin1String("the look-ahead menu"));
            // The look-ahead menu is hidden until a first day is chosen.
            if (lookAhead)
                PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 1); // "Today"
            // Today's and the day after tomorrow's counts change.
            QVERIFY(storeAsAnotherClient(
                knownRow("Bea Other", "Dr One", "Res A", "Pl X", {{0, "Theirs"}, {2, "Boost"}})));
            QSqlQuery q(DatabaseFixture::admin());
            // Cy Ason is filed under "dr one" with a course today, so each of the three menu
            // choices would list this patient if the row were still there.
            QVERIFY(q.exec(QStringLiteral("DELETE FROM Patients WHERE Name = 'Cy Ason'")));
            if (action.startsWith(QLatin1String("the doctor menu"))) {
                PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1); // "Dr One"
            } else if (lookAhead) {
                // Row 3 of the look-ahead menu is "2", after "All Days", "Enter Manually" and "1".
                PlanWindowDriver::chooseRowByMouse(w()->LastDayMenu(), 3); // "2"
            } else {
                PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 1); // "Today"
            }
            QVERIFY(rowOf("Bea Other") >= 0 && rowOf("Cy Ason") < 0);
        } else {
            // Saved with no filter chosen. The doctor filter set afterwards has to find the plan
            // although its doctor is written in small letters.
            saveOpenPlan(QStringLiteral("Eli Menu"), QStringLiteral("dr two"), 3);
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 2); // "Dr Two"
            QVERIFY(rowOf("Eli Menu") >= 0);
        }
        // Runs after each action: whatever path brought the window up to date, it has to end at
        // what a fresh read gives.
        const QString difference = shownDiffersFromFresh();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    }

    // The list tells its view (and through it a screen reader) of the rows that changed: a save,
    // a delete and another client's store change one row of it, and an Update that finds
    // nothing changed, none. A doctor chosen takes out the rows of the others.
    void changedRowsAloneAreAnnounced_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("resets");
        for (const char *engine : {"local", "server"}) {
            const QString e = QString::fromLatin1(engine);
            const auto row = [&e](const char *action, int inserted, int removed, int resets) {
                QTest::newRow(qPrintable(e + QStringLiteral(": ") + QLatin1String(action)))
                    << e << QString::fromLatin1(action) << inserted << removed << resets;
            };
            row("Save to Database", 1, 0, 0);
            // A changed row is taken out and put in again, since its new date may give it another
            // place.
            row("Save to Database again", 1, 1, 0);
            row("Delete from Database", 0, 1, 0);
            row("Update after another client's store", 1, 0, 0);
            row("Update with nothing changed", 0, 0, 0);
            // The doctors repeat every five plans. "Dr One" is at 0, 5 and so on to 35, which
            // makes 8, and "dr one" at 2, 7 and so on to 32, which makes 7. The other 36 - 15 = 21
            // rows leave.
            row("the doctor menu", 0, 21, 0); // 15 of the 36 are Dr One's
        }
    }
    void changedRowsAloneAreAnnounced()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, resets);
        USE_ENGINE(m_db, engine);
        storeManyPlans();
        const auto restore = qScopeGuard([saved = Module1::gPrefs.saveLocalPatient] {
            Module1::gPrefs.saveLocalPatient = saved;
        });
        QVERIFY(freshWindow());
        // The first save is made before the spies exist, so that only the second one is counted.
        if (action == QLatin1String("Save to Database again"))
            saveOpenPlan(QStringLiteral("Kim Again"), QStringLiteral("Dr Two"), 4);
        // Views and screen readers learn of changes from the model's signals, so the signals are
        // counted and not the rows on the screen.
        const QAbstractItemModel *model = w()->PatientDBListBox()->model();
        QSignalSpy insertedRows(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedRows(model, &QAbstractItemModel::rowsRemoved);
        // A reset would make a screen reader start the list over, so none is allowed even where
        // the rows come out right.
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        if (action == QLatin1String("Save to Database")) {
            saveOpenPlan(QStringLiteral("Ivy Middle"), QStringLiteral("Dr Two"), 2);
        } else if (action == QLatin1String("Save to Database again")) {
            Module1::gCourse[0].startDate = DateTime::today12().addDays(9);
            WindowHooks::database().savePlan();
        } else if (action == QLatin1String("Delete from Database")) {
            clickRow(17);
            QTest::mouseClick(w()->DeleteBtn(), Qt::LeftButton);
        } else if (action == QLatin1String("Update after another client's store")) {
            QVERIFY(storeAsAnotherClient(
                knownRow("Bea Other", "Dr One", "Res A", "Pl X", {{1, "Theirs"}})));
            update();
        } else if (action == QLatin1String("Update with nothing changed")) {
            update();
        } else {
            PlanWindowDriver::chooseRowByMouse(w()->DoctorsMenu(), 1);
        }
        const auto rowsOf = [](const QSignalSpy &spy) {
            int rows = 0;
            // A signal carries the first and the last row of a block, both included: 3 and 5 mean
            // three rows. Adding up the blocks makes the sum independent of how the rows were
            // grouped.
            for (const QList<QVariant> &signal : spy)
                rows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
            return rows;
        };
        QCOMPARE(rowsOf(insertedRows), inserted);
        QCOMPARE(rowsOf(removedRows), removed);
        QCOMPARE(reset.size(), resets);
        // Sparing with signals must not mean leaving out changes, so the contents are compared as
        // well.
        const QString difference = shownDiffersFromFresh();
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The window's operations that no control calls: the delete question, a list filled from
    // any record set, and the scan of the patients folder.
    void otherOperations()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        QList<Msg::Request> asked;
        int answer = 0;
        // Takes the place of the fixture's handler to see the whole request with its buttons. It
        // refers to local variables, so the earlier handler has to be back before they go.
        const Msg::Handler before = Msg::setHandler([&](const Msg::Request &r) {
            asked << r;
            return answer;
        });
        QVERIFY(w()->ConfirmDelete(QStringLiteral("patient")));
        // The lambda reads answer by reference, so this changes the reply to the next question to
        // the second button, "Cancel".
        answer = 1;
        QVERIFY(!w()->ConfirmDelete(QStringLiteral("patient")));
        Msg::setHandler(before);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].text,
                 QStringLiteral("Are you sure you want to delete the selected patient?"));
        QCOMPARE(asked[0].informative, QStringLiteral("This action cannot be undone."));
        QCOMPARE(asked[0].buttons, (QStringList {"Delete", "Cancel"}));

        storeKnownPlans();
        QSqlQuery records;
        // The doctor is a bound value, and the result is handed to the list as an open record set.
        QVERIFY(DatabaseLayer::MySQLSelect(QStringLiteral("test"),
                                           QStringLiteral("SELECT Name, Doctor FROM Patients "
                                                          "WHERE Doctor = ?"),
                                           {QStringLiteral("Dr Two")}, records));
        TaggedList *list = w()->PatientDBListBox();
        // Fills a list by position: the first field goes to column 0, the second to column 1.
        PatientDatabaseWndw::PopulateListBox(list, records);
        QCOMPARE(list->rowCount(), 4); // Bob, Dee, Fay, Gus
        QCOMPARE(list->text(0, 1), QStringLiteral("Dr Two"));
        QVERIFY(!list->text(0, 0).isEmpty());
        // The record set has two fields, so the columns behind them are empty and keep nothing of
        // the rows shown before.
        QVERIFY(list->text(0, 2).isEmpty());

        // Two plan documents and a folder in the patients folder: the last document read
        // stays in the scan buffers.
        const QDir folder(Module1::GetPatientFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Named to come after both documents, so that a scan which took folders for plans would
        // meet it last.
        QVERIFY(folder.mkpath(QStringLiteral("zz folder")));
        for (const char *name : {"Anna", "Zeno"}) {
            Module1::gPatient.name = QString::fromLatin1(name);
            // The open plan is turned into a document once under each name, so the two files
            // differ in the patient.
            const std::optional<QByteArray> image = PlanRows::PlanImage();
            QVERIFY(image);
            QVERIFY(FileIO::saveBytes(folder.filePath(Module1::gPatient.name + ".klv"), *image));
        }
        // Emptied so that the name found afterwards can come from the scan alone.
        Module1::gTempPatientName.clear();
        w()->BuildPatientList();
        QCOMPARE(Module1::gTempPatientName, QStringLiteral("Zeno"));
        QVERIFY(m_db.messages.isEmpty());
        // Cleared away because the next test scans the same folder and expects its own files
        // there.
        for (const char *name : {"Anna.klv", "Zeno.klv"})
            QFile::remove(folder.filePath(QString::fromLatin1(name)));
        QDir(folder.filePath(QStringLiteral("zz folder"))).removeRecursively();
    }

    // A save killed before it committed leaves its temporary beside the document: the scan
    // passes over it.
    void patientsFolderScanSkipsSaveTemporaries()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        QVERIFY(freshWindow());
        const QDir folder(Module1::GetPatientFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // Patient and file name are given apart, so that the temporary can hold a name of its own.
        const struct
        {
            const char *patient;
            const char *file;
        } documents[] = {{"Zeno", "Zeno.klv"}, {"Half Written", "Zeno.klv.kDAWvA"}};
        // Both files hold a complete plan, so the second would be readable. It also sorts after
        // "Zeno.klv", and a scan that took it in would end with "Half Written".
        for (const auto &d : documents) {
            Module1::gPatient.name = QString::fromLatin1(d.patient);
            const std::optional<QByteArray> image = PlanRows::PlanImage();
            QVERIFY(image);
            QFile file(folder.filePath(QString::fromLatin1(d.file)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(*image), image->size());
        }
        Module1::gTempPatientName.clear();
        w()->BuildPatientList();
        QCOMPARE(Module1::gTempPatientName, QStringLiteral("Zeno"));
        for (const auto &d : documents)
            QFile::remove(folder.filePath(QString::fromLatin1(d.file)));
    }

    void screenshot()
    {
        USE_ENGINE(m_db, QStringLiteral("local"));
        const char *doctors[] = {"Dr One", "Dr Two", "Dr O'Neil"};
        // The courses spread over the fourteen days and the seven after them, with every fourth
        // plan planned and every fifth without consent, so the picture shows the colours and
        // states side by side.
        for (int i = 0; i < 30; ++i) {
            QList<Course> courses {{i % 14, "Primary", i % 4 == 0}};
            if (i % 3 == 0)
                courses.append({i % 14 + 7, "Boost"});
            QVERIFY(
                PlanRows::StoreRow(knownRow(QStringLiteral("Patient %1").arg(i + 1), doctors[i % 3],
                                            "Res A", "Pl X", courses, i % 5 != 0)));
        }
        QVERIFY(freshWindow());
        PlanWindowDriver::chooseRowByMouse(w()->FirstDayMenu(), 1);
        // Makes the look-ahead controls visible, so their texts are measured below as well.
        PlanWindowDriver::chooseRowByMouse(w()->LastDayMenu(), 15); // "14"
        clickRow(2);
        const QImage shot = w()->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath(QStringLiteral("kalvora_patient_database.png")));
        // No caption is cut: each text fits its control.
        for (QLabel *label : w()->findChildren<QLabel *>()) {
            // Hidden and empty labels have nothing to cut off, and a label that wraps may be wider
            // than one line.
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        }
        for (QPushButton *button : w()->findChildren<QPushButton *>()) {
            // The bevel buttons with a picture keep 24 pixels for it.
            const bool picture = button == w()->KLVWndwBtn() || button == w()->PreviewBtn();
            // What is left for the text: the full width less 8 pixels, or less 28 where a picture
            // takes its share.
            const int room = button->width() - (picture ? 28 : 8);
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= room,
                     qPrintable(button->objectName()));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below for the program to link.
KALVORA_TEST(TestPatientDatabaseWindow)

#include "tst_patient_database_window.moc"
