/*
 * Checks the logic behind the patient list by feeding it fixed dates and hand-built plans and
 * comparing the texts, tags and colours that come back. Tests that need a database pick an engine,
 * write rows with PlanRows::StoreRow() and read them back through QueryFilter() and
 * SelectPatients() or through BuildOutlook(). The others pass values straight to PatientList, or
 * set the Module1 globals it reads. The helpers in the unnamed namespace build the plans, filters
 * and expected tags. init() prepares globals, the database layer and message capture before each
 * case, and cleanup() closes the fixture after it.
 */
#include "DatabaseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/DateTime.h"
#include "model/Module1.h"
#include "patientdb/core/PatientList.h"
#include "patientdb/core/PlanRows.h"

#include <algorithm>

// Lets a FilterState travel inside a QVariant, which the data tables need for their "state" column
// and QFETCH. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(PatientList::FilterState)

// The patient database window without its widgets: the list's query from its filters, its
// cells and colours, the two-week outlook, the status lines and the e-mail wording, over plans
// stored on both engines.
class TestPatientList : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this pair around each data row, not once per test function, so rows don't build
    // on one another's stored plans.
    void init();
    void cleanup();

    void listUnderFilters_data();
    void listUnderFilters();
    void invalidTypedDayRefused_data();
    void invalidTypedDayRefused();
    // These rows supply the "engine" column that cellsOfStoredRow() fetches. The two outlook tests
    // that store plans get theirs the same way.
    void cellsOfStoredRow_data() { addEngineRows(); }
    void cellsOfStoredRow();
    void courseOrder_data();
    void courseOrder();
    void cellColours_data();
    void cellColours();
    void filterFieldsAndLabel_data();
    void filterFieldsAndLabel();
    void outlookFourteenDays_data() { addEngineRows(); }
    void outlookFourteenDays();
    void outlookStartAndColours();
    void outlookFailureGivesNothing_data() { addEngineRows(); }
    void outlookFailureGivesNothing();
    void dailyMailLine_data();
    void dailyMailLine();
    void databaseIDLine_data();
    void databaseIDLine();
    void emailWording_data();
    void emailWording();
    void emailChecksUseTheirLists();

private:
    // Shared by all tests of the class. Its message list is what the tests read to prove that a
    // step reported an error or stayed silent.
    DatabaseFixture m_db;
};

KALVORA_TEST(TestPatientList)

namespace {

// Sunday 28 January 2024, the "today" of the list's filter cases.
const QDate kToday(2024, 1, 28);

// One course in use, in the short form the cases are written in. The slot is a zero-based index
// into the eight course slots of a row.
struct Course
{
    int slot; // 0..7
    QDate date;
    QString name;
    bool complete = false;
};

// Builds a plan ready for storing. The ID comes from the first letter of the name, so "Ada" gives
// "A-1" and the file name "Ada_A-1.klv"; plans stored together in one case therefore need
// different first letters.
PlanRows::PatientRow patient(const QString &name, const QString &doctor, const QString &planner,
                             const QList<Course> &courses, const QString &resident = QString())
{
    PlanRows::PatientRow row;
    row.name = name;
    row.ID = name.left(1) + QStringLiteral("-1");
    row.filename = name + QStringLiteral("_") + row.ID + QStringLiteral(".klv");
    row.doctor = doctor;
    row.resident = resident;
    row.planner = planner;
    row.image = QByteArrayLiteral("not a plan");
    // Unused slots get a date as well, and one that falls inside the tested windows. A query that
    // looked at dates without checking for the "not included" name would then list plans it should
    // not, and the filter cases would fail.
    for (PlanRows::CourseSlot &slot : row.course) {
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
        slot.date = kToday; // the day of storing
    }
    for (const Course &c : courses) {
        row.course[c.slot].name = c.name;
        row.course[c.slot].date = c.date;
        row.course[c.slot].planComplete = c.complete;
    }
    return row;
}

// Counterpart of patient() for tests that skip the database: it fills in just the courses, as if
// the row had come from a query. Unused slots keep their default date here.
PlanRows::ListRow listRow(const QList<Course> &courses)
{
    PlanRows::ListRow row;
    for (PlanRows::CourseSlot &slot : row.course)
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
    for (const Course &c : courses) {
        row.course[c.slot].name = c.name;
        row.course[c.slot].date = c.date;
        row.course[c.slot].planComplete = c.complete;
    }
    return row;
}

// The plans of the filter cases, each course given as days from kToday.
QList<PlanRows::PatientRow> knownPlans()
{
    const auto day = [](int offset) { return kToday.addDays(offset); };
    // Dan's real course is in slot 1 on 1 June 2024, far outside a look-ahead of 7 days.
    PlanRows::PatientRow dan
        = patient(QStringLiteral("Dan"), QStringLiteral("Dr Curie"), QStringLiteral("Other"),
                  {{1, day(125), QStringLiteral("B")}});
    // A slot that is not included keeps a date inside the window: never listed for it.
    dan.course[0].date = day(1);
    return {
        patient(QStringLiteral("Ada"), QStringLiteral("Dr Babbage"), QStringLiteral("Herschel"),
                {{0, day(0), QStringLiteral("Lung")}}, QStringLiteral("Res One")),
        patient(QStringLiteral("Brian"), QStringLiteral("dr babbage"), QStringLiteral("Other"),
                {{0, day(7), QStringLiteral("Prostate")}}),
        patient(QStringLiteral("Cara"), QStringLiteral("O'Neil"), QStringLiteral("Other"),
                {{0, day(8), QStringLiteral("Breast")}}),
        dan,
        patient(QStringLiteral("Eve"), QStringLiteral("Dr Curie"), QStringLiteral("Herschel"),
                {{0, day(-26), QStringLiteral("Brain")}}),
        patient(QStringLiteral("Finn"), QStringLiteral("Dr Curie"), QStringLiteral("Other"),
                {{2, day(364), QStringLiteral("Last listed")}}),
        patient(QStringLiteral("Gus"), QStringLiteral("Dr Curie"), QStringLiteral("Other"),
                {{0, day(365), QStringLiteral("Too late")}}),
    };
}

// The numbers are menu rows. In the day menus, first-day row 3 and last-day row 1 are the ones
// whose text is typed. An empty text leaves the default of FilterState in place, which the "last
// day still All Days text" case depends on.
PatientList::FilterState filters(int doctor, int resident, int planner, int firstDay,
                                 const QString &firstText = QString(), int lastDay = 0,
                                 const QString &lastText = QString())
{
    PatientList::FilterState s;
    s.doctorIndex = doctor;
    s.residentIndex = resident;
    s.plannerIndex = planner;
    s.firstDayIndex = firstDay;
    if (!firstText.isEmpty())
        s.firstDay = firstText;
    s.lastDayIndex = lastDay;
    if (!lastText.isEmpty())
        s.lastDay = lastText;
    return s;
}

// Finds the menu row by its text, so cases can name a number of days without knowing its position.
// A number the menu lacks gives -1, which is no row, so use only values the menu offers.
int lookAhead(int days)
{
    return int(PatientList::LastDayRows().indexOf(QString::number(days)));
}

// Turns a colour into text such as "255,128,0", so it can sit in a data table and a failed
// comparison prints the numbers. Alpha is not compared.
QString rgb(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// The tag a course cell should carry: the start day at 12 o'clock in seconds, negated when the
// plan is complete. One number thus holds both the date and the state, and 0 is left to mean no
// course.
double tagOf(const QDate &day, bool complete)
{
    const double seconds = DateTime::fromDate(day, 12).TotalSeconds();
    return complete ? -seconds : seconds;
}

} // namespace

// A failed check here makes Qt Test skip the test body, so nothing runs without a usable
// directory. Message capture is installed last, once the globals and the database layer are set
// up.
void TestPatientList::init()
{
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

// Runs after a failed case too, so a check that returns early from a test does not leave the
// fixture open for the next one.
void TestPatientList::cleanup()
{
    m_db.finish();
}

void TestPatientList::listUnderFilters_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<PatientList::FilterState>("state");
    // The texts of the chosen rows, passed apart from the indexes in the state. The index only
    // tells whether a filter applies; the text is what gets matched.
    QTest::addColumn<QStringList>("menuRows"); // doctor, resident, planner rows chosen
    QTest::addColumn<QStringList>("expected");

    const QStringList all {"Ada", "Brian", "Cara", "Dan", "Eve", "Finn", "Gus"};
    const QStringList none {QString(), QString(), QString()};
    const QString manually = QStringLiteral("Enter Manually");
    const std::pair<const char *, const char *> engines[]
        = {{"local file", "local"}, {"SQL server", "server"}};
    for (const auto &[label, engine] : engines) {
        // Starts a row with the engine already streamed in, so each case continues with the state
        // column. The label prefix keeps row names distinct, as the same cases run once per
        // engine.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromLatin1(label) + QStringLiteral(": ")
                                            + QString::fromLatin1(name)))
                << QString::fromLatin1(engine);
        };
        // With the first day on All Courses there is no date limit at all, so even Gus, 365 days
        // ahead, is listed.
        row("every menu on its first row") << filters(0, 0, 0, 0) << none << all;
        // Ada is stored with "Dr Babbage" and Brian with "dr babbage"; both engines have to match
        // without regard to case.
        row("doctor row, any letter case")
            << filters(1, 0, 0, 0) << QStringList {"Dr Babbage", "", ""}
            << QStringList {"Ada", "Brian"};
        // Both conditions must hold. Brian has the doctor but another planner, Eve has the planner
        // but another doctor, so Ada alone remains.
        row("doctor and planner rows")
            << filters(2, 0, 3, 0) << QStringList {"DR BABBAGE", "", "herschel"}
            << QStringList {"Ada"};
        row("resident row") << filters(0, 1, 0, 0) << QStringList {"", "Res One", ""}
                            << QStringList {"Ada"};
        // The quote in the name must reach the query as part of the value. If it ended a text
        // literal early, the statement would fail or Cara would be missed.
        row("name with a quote") << filters(4, 0, 0, 0) << QStringList {"o'neil", "", ""}
                                 << QStringList {"Cara"};
        // Index 0 switches the filter off, whatever text comes with it.
        row("a row text while the index is 0")
            << filters(0, 0, 0, 0) << QStringList {"Dr Curie", "", ""} << all;
        // A menu can shrink while its old index is kept, leaving an index of 7 with no text. That
        // must mean no filter; matching doctors against an empty name would list nobody.
        row("an index past a shortened menu")
            << filters(7, 0, 0, 0) << QStringList {"", "", ""} << all;
        // The window is 28 January to 4 February with both ends included: Brian on day 7 is in,
        // Cara on day 8 is out. Dan stays out although his unused slot is dated 29 January.
        row("Today and look-ahead 7")
            << filters(0, 0, 0, 1, QString(), lookAhead(7)) << none << QStringList {"Ada", "Brian"};
        // This Month reaches back before today, so Eve on 2 January is listed. All Days still has
        // an end: Finn on 26 January 2025, day 364, is in and Gus one day later is not.
        row("This Month and All Days")
            << filters(0, 0, 0, 2) << none
            << QStringList {"Ada", "Brian", "Cara", "Dan", "Eve", "Finn"};
        row("typed first and last day, both listed")
            << filters(0, 0, 0, 3, QStringLiteral("2024-02-04"), 1, QStringLiteral("2024-02-05"))
            << none << QStringList {"Brian", "Cara"};
        // A look-ahead of 1 ends on 29 January, one day after today. Counted from the typed 2
        // January it would end on 3 January and Ada would be missing.
        row("typed first day, look-ahead counted from today")
            << filters(0, 0, 0, 3, QStringLiteral("2024-01-02"), lookAhead(1)) << none
            << QStringList {"Ada", "Eve"};
        // With All Courses the day fields are not used, so a text that is no date must not stop
        // the query.
        row("All Courses ignores a bad typed last day")
            << filters(0, 0, 0, 0, manually, 1, QStringLiteral("soon")) << none << all;
        // Doctor and date limits are combined: Gus also has Dr Curie but lies past the last day.
        row("doctor row within This Month")
            << filters(3, 0, 0, 2) << QStringList {"Dr Curie", "", ""}
            << QStringList {"Dan", "Eve", "Finn"};
    }
}

// Stores the known plans, turns the menu state into a query filter and compares the names that
// come back. The day is passed in as kToday, so the result does not depend on the clock.
void TestPatientList::listUnderFilters()
{
    QFETCH(QString, engine);
    QFETCH(PatientList::FilterState, state);
    QFETCH(QStringList, menuRows);
    QFETCH(QStringList, expected);
    USE_ENGINE(m_db, engine);
    for (const PlanRows::PatientRow &plan : knownPlans())
        QVERIFY2(PlanRows::StoreRow(plan), qPrintable(plan.name));

    const std::optional<PlanRows::ListFilter> filter
        = PatientList::QueryFilter(state, menuRows[0], menuRows[1], menuRows[2], kToday);
    QVERIFY2(filter, qPrintable(m_db.messages.join(QStringLiteral(" | "))));
    const std::optional<QList<PlanRows::ListRow>> rows = PlanRows::SelectPatients(*filter);
    QVERIFY2(rows, qPrintable(m_db.messages.join(QStringLiteral(" | "))));
    QStringList names;
    for (const PlanRows::ListRow &r : *rows)
        names << r.name;
    // Sorted here because the case is about which plans are listed, not about the order in which
    // an engine returns them.
    names.sort();
    QCOMPARE(names, expected);
    // Rows alone are not enough: a message would mean that something was reported on the way even
    // though the list came out right.
    QCOMPARE(m_db.messages, QStringList());
}

void TestPatientList::invalidTypedDayRefused_data()
{
    // The second column is the text that the message has to quote, so the user can see which field
    // was refused.
    QTest::addColumn<PatientList::FilterState>("state");
    QTest::addColumn<QString>("named");

    QTest::newRow("first day with month 13")
        << filters(0, 0, 0, 3, QStringLiteral("2024-13-01")) << QStringLiteral("2024-13-01");
    QTest::newRow("first day written day first")
        << filters(0, 0, 0, 3, QStringLiteral("28/01/2024")) << QStringLiteral("28/01/2024");
    // The text starts with a valid date. It has to be refused as a whole, not cut down to the part
    // that parses.
    QTest::newRow("first day that is SQL")
        << filters(0, 0, 0, 3, QStringLiteral("2024-01-01' OR '1'='1"))
        << QStringLiteral("2024-01-01' OR '1'='1");
    // Here the first day is Today and needs no typing, so the refusal can only come from the last
    // day.
    QTest::newRow("last day a word")
        << filters(0, 0, 0, 1, QString(), 1, QStringLiteral("tomorrow"))
        << QStringLiteral("tomorrow");
    // Row 1 asks for a typed last day, but no text was given, so the field still holds the default
    // "All Days". That is no date and is refused like any other wrong text.
    QTest::newRow("last day still All Days text")
        << filters(0, 0, 0, 2, QString(), 1) << PatientList::kAllDays;
}

void TestPatientList::invalidTypedDayRefused()
{
    QFETCH(PatientList::FilterState, state);
    QFETCH(QString, named);
    // No database at all: a refused day must not get as far as a statement.
    QVERIFY(!PatientList::QueryFilter(state, QString(), QString(), QString(), kToday));
    // Exactly one message: a refusal must not be silent, nor reported twice.
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY2(m_db.messages.first().contains(named), qPrintable(m_db.messages.first()));
}

// Follows one plan from storing through the query to its table cells, checking text and tag of
// each column. The later course is given first and in the higher slot, so the cells also show that
// courses are placed by date.
void TestPatientList::cellsOfStoredRow()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PlanRows::PatientRow plan
        = patient(QStringLiteral("Ada"), QStringLiteral("Dr B"), QStringLiteral("Herschel"),
                  {{4, QDate(2024, 3, 1), QStringLiteral("Boost"), true},
                   {1, QDate(2024, 2, 1), QStringLiteral("Pelvis")}},
                  QStringLiteral("Res"));
    plan.site = QStringLiteral("Cervix");
    plan.revision = QStringLiteral("2");
    plan.emailOK = false;
    plan.emailCC = QStringLiteral("a@example.org, b@example.org");
    QVERIFY(PlanRows::StoreRow(plan));
    // A default state sets no filter and no date limit, so the one stored plan must come back.
    PatientList::FilterState all;
    const auto rows = PlanRows::SelectPatients(
        *PatientList::QueryFilter(all, QString(), QString(), QString(), kToday));
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);

    const PatientList::Row cells = PatientList::RowCells(rows->first());
    // Seven columns of plan data, eight for courses, then the e-mail flag and the copy addresses
    // make 17. The list of texts below has to keep that length.
    QCOMPARE(cells.size(), PatientList::kColumns);
    QStringList texts;
    for (const PatientList::Cell &c : cells)
        texts << c.text;
    QCOMPARE(texts,
             (QStringList {"Ada", "A-1", "Cervix", "2", "Dr B", "Res", "Herschel",
                           "2/1/2024 Pelvis", "3/1/2024 Boost", "", "", "", "", "", "", "no",
                           "a@example.org, b@example.org"}));
    // The role columns by name, as the e-mail reads them.
    const QStringList &headings = PatientList::Headings();
    QCOMPARE(headings.at(PatientList::kDoctorColumn), QStringLiteral("Doctor"));
    QCOMPARE(headings.at(PatientList::kResidentColumn), QStringLiteral("Resident"));
    QCOMPARE(headings.at(PatientList::kPlannerColumn), QStringLiteral("Planner"));
    QCOMPARE(cells[PatientList::kDoctorColumn].text, plan.doctor);
    QCOMPARE(cells[PatientList::kResidentColumn].text, plan.resident);
    QCOMPARE(cells[PatientList::kPlannerColumn].text, plan.planner);
    // Pelvis on 1 February is the earlier course and takes column 7 with a positive tag. Boost is
    // complete, so column 8 holds a negative one.
    QCOMPARE(cells[7].tag, tagOf(QDate(2024, 2, 1), false));
    QCOMPARE(cells[8].tag, tagOf(QDate(2024, 3, 1), true));
    // Cells without a course must have tag 0, since the colour functions read the tag as a date
    // and a state.
    for (int j = 0; j < PatientList::kColumns; ++j)
        if (j != 7 && j != 8)
            QVERIFY2(cells[j].tag == 0, qPrintable(QString::number(j)));
}

void TestPatientList::courseOrder_data()
{
    QTest::addColumn<QList<int>>("courseSlots"); // slot of each course in use
    QTest::addColumn<QList<int>>("days"); // its start, days from today
    QTest::addColumn<QStringList>("expected"); // titles of columns 7 .. in order

    // Slot indexes count from 0 and titles from 1. Index 6 starts on day 1, index 1 on day 2 and
    // index 4 on day 3, which gives the titles 7, 2, 5.
    QTest::newRow("slots 7, 2, 5 by date") << QList<int> {1, 4, 6} << QList<int> {2, 3, 1}
                                           << QStringList {"slot 7", "slot 2", "slot 5"};
    // Ties are not kept in slot order here. Slot 3 is earliest and changes places with slot 1,
    // which leaves slot 2 ahead of slot 1 although their dates are equal. A stable sort would give
    // 3, 1, 2 and fail this row.
    QTest::newRow("d2, d2, d1 gives C, B, A") << QList<int> {0, 1, 2} << QList<int> {5, 5, 1}
                                              << QStringList {"slot 3", "slot 2", "slot 1"};
    // Without an earlier course behind them nothing is exchanged, so equal dates stay as they
    // were.
    QTest::newRow("equal dates keep slot order")
        << QList<int> {0, 1} << QList<int> {5, 5} << QStringList {"slot 1", "slot 2"};
    // All slots are in use, so this is the one row where the test finds no free slot for its
    // unreadable course.
    QTest::newRow("all eight reversed")
        << QList<int> {0, 1, 2, 3, 4, 5, 6, 7} << QList<int> {8, 7, 6, 5, 4, 3, 2, 1}
        << QStringList {"slot 8", "slot 7", "slot 6", "slot 5",
                        "slot 4", "slot 3", "slot 2", "slot 1"};
    QTest::newRow("none") << QList<int> {} << QList<int> {} << QStringList {};
}

// Works on a row built in memory, so no engine is needed. Courses with an odd slot index are
// marked complete, which lets the tag check cover both signs.
void TestPatientList::courseOrder()
{
    QFETCH(QList<int>, courseSlots);
    QFETCH(QList<int>, days);
    QFETCH(QStringList, expected);
    QList<Course> courses;
    for (qsizetype i = 0; i < courseSlots.size(); ++i)
        courses.append({courseSlots[i], kToday.addDays(days[i]),
                        QStringLiteral("slot %1").arg(courseSlots[i] + 1),
                        courseSlots[i] % 2 == 1});
    // An included slot whose date cannot be read (a row another program wrote) is left out.
    PlanRows::ListRow row = listRow(courses);
    // Takes the first unused slot. With indexes 1, 4 and 6 in use that is slot 0, so the
    // unreadable course stands before the real ones and would push them along if it were not
    // dropped.
    const auto free = std::find_if(row.course.begin(), row.course.end(), [](const auto &slot) {
        return slot.name == QLatin1String(PlanRows::kNotIncluded);
    });
    if (free != row.course.end()) {
        free->name = QStringLiteral("unreadable");
        free->date = QDate();
    }

    const PatientList::Row cells = PatientList::RowCells(row);
    for (int k = 0; k < 8; ++k) {
        const PatientList::Cell &cell = cells[PatientList::kFirstCourseColumn + k];
        // Columns past the expected courses must be blank with tag 0. This is also where an
        // unreadable course that slipped through would show up.
        if (k >= expected.size()) {
            QCOMPARE(cell.text, QString());
            QCOMPARE(cell.tag, 0.0);
            continue;
        }
        QVERIFY2(cell.text.endsWith(QLatin1Char(' ') + expected[k]), qPrintable(cell.text));
        // Goes back from title to date: "slot 7" gives index 6, which is third in courseSlots, so
        // its offset is the third entry in days. In the first case that is 1, and the cell must
        // read "1/29/2024 slot 7".
        const int slot = expected[k].mid(5).toInt() - 1;
        const QDate date = kToday.addDays(days[courseSlots.indexOf(slot)]);
        QCOMPARE(cell.text,
                 DateTime::fromDate(date, 12).shortDate() + QLatin1Char(' ') + expected[k]);
        QCOMPARE(cell.tag, tagOf(date, slot % 2 == 1));
    }
    QCOMPARE(cells[PatientList::kEmailColumn].text, QStringLiteral("no"));
}

void TestPatientList::cellColours_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<double>("tag");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("text");

    const QString white = QStringLiteral("255,255,255"), grey = QStringLiteral("240,240,240");
    const QString black = QStringLiteral("0,0,0"), green = QStringLiteral("0,128,0");
    // Both give a tag for a day counted from kToday: due() for a course still to be planned,
    // done() for a complete one, whose tag is negative.
    const auto due = [](int days) { return tagOf(kToday.addDays(days), false); };
    const auto done = [](int days) { return tagOf(kToday.addDays(days), true); };
    // Days 0 to 6 have a colour of their own, which replaces the white or grey of the row. The
    // rows below check both ends of that range: day 6 is coloured, day 7 and yesterday are not.
    QTest::newRow("due today") << 0 << 7 << 3 << due(0) << "255,128,128" << black;
    QTest::newRow("due tomorrow, odd row") << 1 << 9 << 3 << due(1) << "255,127,0" << black;
    QTest::newRow("due in six days") << 2 << 14 << 3 << due(6) << "229,191,146" << black;
    QTest::newRow("due in seven days") << 0 << 7 << 3 << due(7) << white << black;
    QTest::newRow("due yesterday, odd row") << 1 << 7 << 3 << due(-1) << grey << black;
    // A complete plan loses the day colour even when it starts today; its text turns green
    // instead.
    QTest::newRow("complete today") << 0 << 7 << 3 << done(0) << white << green;
    // Background and text start at different columns. Green text begins at column 5, while the day
    // colour already applies from column 3, as the next rows show.
    QTest::newRow("complete, column 5") << 1 << 5 << 3 << done(0) << grey << green;
    QTest::newRow("complete, column 4") << 0 << 4 << 3 << done(0) << white << black;
    QTest::newRow("column 3 takes the day colour")
        << 0 << 3 << 3 << due(0) << "255,128,128" << black;
    QTest::newRow("column 2 never") << 0 << 2 << 3 << due(0) << white << black;
    QTest::newRow("no tag") << 1 << 7 << 3 << 0.0 << grey << black;
    // With three rows filled, indexes 3 and up are the empty part of the table. A tag there is
    // ignored: the row keeps its stripe and the text stays black.
    QTest::newRow("empty row below, even") << 4 << 7 << 3 << due(0) << white << black;
    QTest::newRow("empty row below, odd") << 3 << 7 << 3 << done(0) << grey << black;
}

void TestPatientList::cellColours()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowCount);
    QFETCH(double, tag);
    QFETCH(QString, background);
    QFETCH(QString, text);
    // Only the background needs today's date, to count the days until the start. The text colour
    // depends on the sign of the tag.
    QCOMPARE(rgb(PatientList::GetCellColor(row, column, rowCount, tag, kToday)), background);
    QCOMPARE(rgb(PatientList::CellTextColor(row, column, rowCount, tag)), text);
}

void TestPatientList::filterFieldsAndLabel_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<QString>("lastField");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("label");

    const QString fromToday = QStringLiteral("days from today");
    QTest::newRow("initial") << kToday << 0 << 0 << "All Courses"
                             << "All Days" << false << "";
    // The look-ahead field is hidden under All Courses but keeps its row and date, so the choice
    // is still there when it is shown again. The label is empty as long as it is hidden.
    QTest::newRow("All Courses, look-ahead 7 kept hidden")
        << kToday << 0 << lookAhead(7) << "All Courses"
        << "2024-02-04" << false << "";
    QTest::newRow("Today, All Days") << kToday << 1 << 0 << "Today"
                                     << "All Days" << true << "";
    QTest::newRow("Today, look-ahead 7 on 28 January") << kToday << 1 << lookAhead(7) << "Today"
                                                       << "2024-02-04" << true << fromToday;
    // The look-ahead counts days, not months: 29 of the 31 days end on 29 February 2024 and the
    // other two lead to 2 March.
    QTest::newRow("look-ahead 31 on 31 January of a leap year")
        << QDate(2024, 1, 31) << 1 << lookAhead(31) << "Today"
        << "2024-03-02" << true << fromToday;
    // The date is still counted from today, not from the first of the month; only the label is
    // shortened to "days".
    QTest::newRow("This Month, look-ahead 7") << kToday << 2 << lookAhead(7) << "This Month"
                                              << "2024-02-04" << true << "days";
    QTest::newRow("typed first day, look-ahead 1") << kToday << 3 << lookAhead(1) << "2024-01-28"
                                                   << "2024-01-29" << true << fromToday;
    // Row 1 starts the typed field with today's date. No label follows, as the field holds a date
    // and not a number of days.
    QTest::newRow("typed last day") << kToday << 3 << 1 << "2024-01-28"
                                    << "2024-01-28" << true << "";
    QTest::newRow("over the end of a year") << QDate(2026, 12, 28) << 1 << lookAhead(5) << "Today"
                                            << "2027-01-02" << true << fromToday;
}

void TestPatientList::filterFieldsAndLabel()
{
    QFETCH(QDate, today);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QString, firstField);
    QFETCH(QString, lastField);
    QFETCH(bool, shown);
    QFETCH(QString, label);
    QCOMPARE(PatientList::FirstDayFieldText(firstRow, today), firstField);
    QCOMPARE(PatientList::LastDayFieldText(lastRow, today), lastField);
    QCOMPARE(PatientList::LookAheadShown(firstRow), shown);
    // The field texts are put back into a state, as the window would hold them, so the label and
    // the query below work on the same values that were just checked.
    PatientList::FilterState state;
    state.firstDayIndex = firstRow;
    state.firstDay = firstField;
    state.lastDayIndex = lastRow;
    state.lastDay = lastField;
    QCOMPARE(PatientList::LastDayText(state), label);

    // The query's last day is the date the look-ahead field shows.
    if (firstRow > 0 && lastRow > 0) {
        const auto filter = PatientList::QueryFilter(state, QString(), QString(), QString(), today);
        QVERIFY(filter);
        QCOMPARE(filter->lastDay.toString(Qt::ISODate), lastField);
    }
}

// Stores plans around the edges of a 14-day window and compares heading and entries of each day.
// Day 0 and day 13 belong to the window; day -1 and day 14 do not.
void TestPatientList::outlookFourteenDays()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // Friday 18 December 2026.
    const QDate start(2026, 12, 18);
    const auto day = [&start](int offset) { return start.addDays(offset); };
    // Lung on 31 December is the last day inside the window, Late on 1 January the first one
    // outside.
    PlanRows::PatientRow cal
        = patient(QStringLiteral("Cal"), QString(), QString(),
                  {{2, day(13), QStringLiteral("Lung")}, {3, day(14), QStringLiteral("Late")}});
    // A date inside the window on a slot that is not in use must not produce an entry on day 2.
    cal.course[0].date = day(2); // not included
    const QList<PlanRows::PatientRow> plans {
        patient(QStringLiteral("Ada"), QStringLiteral("Dr A"), QString(),
                {{1, day(0), QStringLiteral("Boost")},
                 {0, day(5), QStringLiteral("Pelvis")},
                 {4, day(0), QStringLiteral("Nodes"), true}}),
        // A course without a title, as a plan document gives it (a null text, stored NULL).
        patient(QStringLiteral("Ben"), QStringLiteral("Dr B"), QString(), {{0, day(3), QString()}}),
        cal,
        patient(QStringLiteral("Dee"), QString(), QString(),
                {{0, day(-1), QStringLiteral("Before")}, {1, day(7), QStringLiteral("X"), true}}),
        // A row stored without a name: the course name alone.
        patient(QString(), QString(), QString(), {{0, day(9), QStringLiteral("Null course")}}),
    };
    for (const PlanRows::PatientRow &plan : plans)
        QVERIFY(PlanRows::StoreRow(plan));

    const std::optional<PatientList::Outlook> outlook = PatientList::BuildOutlook(start);
    QVERIFY2(outlook, qPrintable(m_db.messages.join(QStringLiteral(" | "))));
    const QStringList weekdays {"Friday",  "Saturday",  "Sunday",  "Monday",
                                "Tuesday", "Wednesday", "Thursday"};
    // Days not filled in here must come out empty. Each entry is the cell text followed by its
    // tag, which in the outlook is just 1 for due or -1 for complete, not seconds. Ada's two
    // courses on day 0 appear in slot order.
    QStringList expected[PatientList::kOutlookDays];
    expected[0] = QStringList {"Ada Boost 1", "Ada Nodes -1"};
    expected[3] = QStringList {"Ben 1"};
    expected[5] = QStringList {"Ada Pelvis 1"};
    expected[7] = QStringList {"Dee X -1"};
    expected[9] = QStringList {"Null course 1"};
    expected[13] = QStringList {"Cal Lung 1"};
    for (int i = 0; i < PatientList::kOutlookDays; ++i) {
        const PatientList::OutlookDay &d = (*outlook)[i];
        QCOMPARE(d.day, day(i));
        // The weekday list begins with Friday because the start is a Friday. A different start
        // date needs the list turned to match.
        QCOMPARE(d.heading,
                 weekdays[i % 7] + QLatin1Char(' ') + DateTime::fromDate(day(i), 12).shortDate());
        QStringList rows;
        for (const PatientList::Cell &c : d.rows)
            rows << c.text + QLatin1Char(' ') + QString::number(c.tag);
        QCOMPARE(rows, expected[i]);
    }
    // Written out in full because the loop builds its headings with shortDate() and would not
    // notice a change in that format.
    QCOMPARE((*outlook)[0].heading, QStringLiteral("Friday 12/18/2026"));
    QCOMPARE((*outlook)[13].heading, QStringLiteral("Thursday 12/31/2026"));
}

// Checks where the outlook starts and how its days are coloured, without a database. In automatic
// mode today wins over the stored start date; otherwise the stored seconds are turned back into a
// day.
void TestPatientList::outlookStartAndColours()
{
    const QDate today(2026, 12, 15);
    Module1::gAuto2WeekOutlook = true;
    Module1::g2WeekOutlookStartDate = DateTime::fromDate(QDate(2026, 11, 24), 12).TotalSeconds();
    QCOMPARE(PatientList::OutlookStart(today), today);
    Module1::gAuto2WeekOutlook = false;
    QCOMPARE(PatientList::OutlookStart(today), QDate(2026, 11, 24));

    // The first week has one distinct colour per day. The second is grey and darkens by 8 a day
    // from 240 on day 7, so day 10 has 240 - 3 * 8 = 216 and day 13 has 192.
    const QStringList colours {"255,128,128", "255,127,0",   "255,255,0",   "128,255,128",
                               "0,255,255",   "96,150,255",  "229,191,146", "240,240,240",
                               "232,232,232", "224,224,224", "216,216,216", "208,208,208",
                               "200,200,200", "192,192,192"};
    for (int i = 0; i < PatientList::kOutlookDays; ++i)
        QCOMPARE(rgb(PatientList::OutlookBackground(i)), colours[i]);
    QCOMPARE(rgb(PatientList::OutlookTextColor(-1)), QStringLiteral("0,128,0"));
    QCOMPARE(rgb(PatientList::OutlookTextColor(1)), QStringLiteral("0,0,0"));
    // Only a negative tag turns the text green, so 0 counts as not complete.
    QCOMPARE(rgb(PatientList::OutlookTextColor(0)), QStringLiteral("0,0,0"));
}

void TestPatientList::outlookFailureGivesNothing()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // A plan for today is stored first, so an outlook built in spite of the lost connection would
    // have something to show.
    QVERIFY(PlanRows::StoreRow(patient(QStringLiteral("Ada"), QString(), QString(),
                                       {{0, kToday, QStringLiteral("Lung")}})));
    // Both flags are cleared, so the same lines cover either engine. The result must be no outlook
    // at all, since fourteen empty days would look like two weeks without patients.
    Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
    QVERIFY(!PatientList::BuildOutlook(kToday));
    // Not connected: the layer stays silent and so does the outlook.
    QCOMPARE(m_db.messages, QStringList());
}

void TestPatientList::dailyMailLine_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("expected");

    const QDate day(2026, 12, 15);
    const auto at = [&day](int h, int m, int s) { return QDateTime(day, QTime(h, m, s)); };
    const QString today
        = QStringLiteral("Next scheduled email: 4:00 on Tuesday, December 15, 2026");
    const QString tomorrow
        = QStringLiteral("Next scheduled email: 4:00 on Wednesday, December 16, 2026");
    // The hour itself still counts as today: 04:00:00 names today and one second later names
    // tomorrow.
    QTest::newRow("03:59:59") << true << 4 << at(3, 59, 59) << false << today;
    QTest::newRow("04:00:00") << true << 4 << at(4, 0, 0) << false << today;
    QTest::newRow("04:00:01") << true << 4 << at(4, 0, 1) << false << tomorrow;
    // Once today's mail is out the line moves to tomorrow, even if the hour has not been reached
    // yet.
    QTest::newRow("sent already, before the hour") << true << 4 << at(1, 0, 0) << true << tomorrow;
    QTest::newRow("afternoon hour") << true << 16 << at(9, 30, 0) << false
                                    << "Next scheduled email: 16:00 on Tuesday, December 15, 2026";
    // Hour 0 is written "0:00" without padding. One second past midnight on 31 December the next
    // mail falls in the new year.
    QTest::newRow("over the end of a year")
        << true << 0 << QDateTime(QDate(2026, 12, 31), QTime(0, 0, 1)) << false
        << "Next scheduled email: 0:00 on Friday, January 1, 2027";
    QTest::newRow("disabled") << false << 4 << at(3, 0, 0) << false
                              << "Scheduled email: disabled in preferences";
    // The preference decides first: when disabled, neither the clock nor the sent flag changes the
    // text.
    QTest::newRow("disabled, sent")
        << false << 4 << at(5, 0, 0) << true << "Scheduled email: disabled in preferences";
}

void TestPatientList::dailyMailLine()
{
    QFETCH(bool, enabled);
    QFETCH(int, hour);
    QFETCH(QDateTime, now);
    QFETCH(bool, sent);
    QFETCH(QString, expected);
    PrefsClass prefs;
    prefs.emailEnable = enabled;
    prefs.emailTime = hour;
    // The time is handed in instead of read from the clock, which is what makes the one-second
    // cases possible.
    const DateTime clock = DateTime::fromDate(now.date(), now.time().hour(), now.time().minute(),
                                              now.time().second());
    QCOMPARE(PatientList::DailyMailText(prefs, clock, sent), expected);
}

void TestPatientList::databaseIDLine_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("server");
    QTest::addColumn<QStringList>("identity"); // address, user name, connection ID
    QTest::addColumn<QString>("expected"); // "-": the line stays as it was
    QTest::addColumn<QString>("fallback"); // the local file standing in for the server

    const QStringList who {"10.0.0.5", "kalvora", "4242"};
    QTest::newRow("local, connected")
        << 0 << true << false << who << "Connected to local database on this computer."
        << "";
    // The location selects which connection matters. A reachable server does not help when the
    // local database is the chosen one.
    QTest::newRow("local, not connected, server up")
        << 0 << false << true << who
        << "The database is not responding, try reconnecting in KLV preferences."
        << "";
    QTest::newRow("remote, connected")
        << 1 << false << true << who << "Connected to SQL server at 10.0.0.5 as kalvora, ID = 4242."
        << "";
    // Empty identity parts are inserted as they are, leaving the blanks in the sentence.
    QTest::newRow("remote, connected, empty identity")
        << 1 << false << true << QStringList {"", "", ""}
        << "Connected to SQL server at  as , ID = ."
        << "";
    QTest::newRow("remote, not connected, local file up")
        << 1 << true << false << who
        << "The SQL server is not responding, try reconnecting to the server in KLV preferences."
        << "";
    QTest::newRow("unknown location") << 2 << true << true << who << "-"
                                      << "";
    QTest::newRow("negative location") << -1 << true << true << who << "-"
                                       << "";
    QTest::newRow("remote, local file standing in")
        << 1 << true << false << who
        << "SQL server not reached: plans go to the local file KLVDatabase.rsd."
        << "KLVDatabase.rsd";
    QTest::newRow("remote, stand-in file not connected")
        << 1 << false << false << who
        << "The SQL server is not responding, try reconnecting to the server in KLV preferences."
        << "KLVDatabase.rsd";
    // A working server connection comes before the fallback name, so a name left from an earlier
    // failure does no harm.
    QTest::newRow("remote, connected again")
        << 1 << true << true << who << "Connected to SQL server at 10.0.0.5 as kalvora, ID = 4242."
        << "KLVDatabase.rsd";
    // The fallback name has meaning only when the server is the chosen location.
    QTest::newRow("local location, file named")
        << 0 << true << false << who << "Connected to local database on this computer."
        << "KLVDatabase.rsd";
}

void TestPatientList::databaseIDLine()
{
    QFETCH(int, location);
    QFETCH(bool, local);
    QFETCH(bool, server);
    QFETCH(QStringList, identity);
    QFETCH(QString, expected);
    QFETCH(QString, fallback);
    const std::optional<QString> line = PatientList::DatabaseIDText(
        location, local, server, identity[0], identity[1], identity[2], fallback);
    // No value means the caller keeps the line it already shows. The "-" stands for that in the
    // table, as none of the real texts equals it.
    QCOMPARE(line.value_or(QStringLiteral("-")), expected);
}

void TestPatientList::emailWording_data()
{
    QTest::addColumn<QString>("name");
    // This column and the address are expected results of the lookup; the list of doctors is set
    // up in the test itself.
    QTest::addColumn<bool>("wants");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("item");

    QTest::newRow("all-entry") << "All Doctors" << true << ""
                               << "Send to All Doctors";
    // The all-entry is recognised in any letter case, but the menu text uses its standard
    // spelling.
    QTest::newRow("all-entry, other case") << "all doctors" << true << ""
                                           << "Send to All Doctors";
    QTest::newRow("listed, e-mail on") << "Dr Babbage" << true << "babbage@example.org"
                                       << "Send to Doctor Dr Babbage";
    // A single name is repeated as it was given, not as it is spelled in the list.
    QTest::newRow("listed, other case") << "DR BABBAGE" << true << "babbage@example.org"
                                        << "Send to Doctor DR BABBAGE";
    // The e-mail flag alone decides. A missing address leaves the item enabled and comes back
    // empty.
    QTest::newRow("listed, e-mail on, no address") << "Dr Noaddress" << true << ""
                                                   << "Send to Doctor Dr Noaddress";
    QTest::newRow("listed, e-mail off") << "Dr Curie" << false << "curie@example.org"
                                        << "Doctor Dr Curie does not want email";
    QTest::newRow("unknown name") << "Dr Who" << false << ""
                                  << "Doctor Dr Who does not want email";
    QTest::newRow("empty name, two blanks") << "" << false << ""
                                            << "Doctor  does not want email";
    // The list holds "Dr Dup" with e-mail on and then "DR DUP" with it off. The search ignores
    // case and stops at the first match, so the order of the list decides.
    QTest::newRow("duplicates, first wins") << "Dr Dup" << true << "first@example.org"
                                            << "Send to Doctor Dr Dup";
    QTest::newRow("duplicates in other case, first wins") << "dr dup" << true << "first@example.org"
                                                          << "Send to Doctor dr dup";
}

void TestPatientList::emailWording()
{
    QFETCH(QString, name);
    QFETCH(bool, wants);
    QFETCH(QString, address);
    QFETCH(QString, item);
    const auto person = [](const QString &n, bool email, const QString &a) {
        PersonClass p;
        p.Init();
        p.name = n;
        p.email = email;
        p.address = a;
        return p;
    };
    Module1::gDoctors.persons = {
        person(QStringLiteral("Dr Curie"), false, QStringLiteral("curie@example.org")),
        person(QStringLiteral("Dr Babbage"), true, QStringLiteral("babbage@example.org")),
        person(QStringLiteral("Dr Noaddress"), true, QString()),
        person(QStringLiteral("Dr Dup"), true, QStringLiteral("first@example.org")),
        person(QStringLiteral("DR DUP"), false, QStringLiteral("second@example.org")),
    };
    Module1::gDoctors.numPersons = qint32(Module1::gDoctors.persons.size());

    // Filled beforehand to prove that the address is overwritten in each case, including unknown
    // names and the all-entry, where it must become empty.
    QString found = QStringLiteral("left over");
    QCOMPARE(PatientList::DoctorWantsEmail(name, &found), wants);
    QCOMPARE(found, address);
    // The address is optional, and leaving it out must not change the answer.
    QCOMPARE(PatientList::DoctorWantsEmail(name), wants);
    const PatientList::SendToItem sendTo = PatientList::SendToItemFor(
        QStringLiteral("Doctor"), PatientList::kAllDoctors, wants, name);
    QCOMPARE(sendTo.text, item);
    // The item can be chosen exactly when the person wants e-mail, so its text and its state must
    // not disagree.
    QCOMPARE(sendTo.enabled, wants);
}

// Gives residents and planners different people, so a check that searched the wrong list would
// miss the name or return the wrong address.
void TestPatientList::emailChecksUseTheirLists()
{
    PersonClass resident;
    resident.Init();
    resident.name = QStringLiteral("Res One");
    resident.email = true;
    resident.address = QStringLiteral("res@example.org");
    Module1::gResidents.persons = {resident};
    // Copied from the resident, so the e-mail flag is already on; only name and address differ.
    PersonClass planner = resident;
    planner.name = QStringLiteral("Plan One");
    planner.address = QStringLiteral("plan@example.org");
    Module1::gPlanners.persons = {planner};

    QString address;
    QVERIFY(PatientList::ResidentWantsEmail(QStringLiteral("res one"), &address));
    QCOMPARE(address, QStringLiteral("res@example.org"));
    QVERIFY(!PatientList::ResidentWantsEmail(QStringLiteral("Plan One")));
    QVERIFY(PatientList::ResidentWantsEmail(PatientList::kAllResidents));
    // Each check knows only its own all-entry. That of another role is treated as an unknown name.
    QVERIFY(!PatientList::ResidentWantsEmail(PatientList::kAllPlanners));
    QVERIFY(PatientList::PlannerWantsEmail(QStringLiteral("Plan One"), &address));
    QCOMPARE(address, QStringLiteral("plan@example.org"));
    QVERIFY(PatientList::PlannerWantsEmail(PatientList::kAllPlanners));
    // The doctor list is not filled in this test, so a hit could only come from one of the other
    // lists.
    QVERIFY(!PatientList::DoctorWantsEmail(QStringLiteral("Res One")));

    // The same wording is built for the other roles: the role name is put before a single person
    // and left out for the all-entry.
    QCOMPARE(PatientList::SendToItemFor(QStringLiteral("Resident"), PatientList::kAllResidents,
                                        true, PatientList::kAllResidents)
                 .text,
             QStringLiteral("Send to All Residents"));
    QCOMPARE(PatientList::SendToItemFor(QStringLiteral("Planner"), PatientList::kAllPlanners, false,
                                        QStringLiteral("X"))
                 .text,
             QStringLiteral("Planner X does not want email"));
}

#include "tst_patient_list.moc"
