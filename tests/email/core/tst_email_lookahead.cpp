/*
 * Patient rows with known course dates are stored through PlanRows, the look-ahead list is built
 * from them with BuildEmailDBList, and the patients or cells that come back are compared. Qt Test
 * calls init before and cleanup after each data row, so storing and listing happen between the
 * two. The engine has to be chosen with USE_ENGINE before the first row is stored. Days count from
 * the fixed kToday, which is handed to the list builder, so the results do not depend on the
 * clock. lookAheadBounds checks the day arithmetic alone and stores nothing.
 */
#include "MailRecorder.h"
#include "common/TestMain.h"
#include "patientdb/core/DatabaseFixture.h"

#include "email/core/EmailLookAhead.h"
#include "model/Module1.h"
#include "patientdb/core/PlanRows.h"

#include <QTest>
#include <algorithm>
#include <functional>

// The look-ahead list of the scheduled e-mail over plans stored on both engines.
class TestEmailLookAhead : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lookAheadBounds_data();
    void lookAheadBounds();
    void windowSelectsPatients_data();
    void windowSelectsPatients();
    void staffFilters_data();
    void staffFilters();
    void rowShowsEveryCourse_data() { addEngineRows(); }
    void rowShowsEveryCourse();

private:
    DatabaseFixture m_db;
};

KALVORA_TEST(TestEmailLookAhead)

namespace {

const QDate kToday(2024, 3, 4); // a Monday

struct Course
{
    // Index into PatientRow::course, used without a range check in plan(). It says where the
    // course is stored, not where it shows up in the list, which goes by date.
    int slot;
    int day; // from kToday
    QString name;
    bool complete = false;
};

// Builds a row whose key fields come from the name: "Ada" gives ID "A-1" and file name
// "Ada_A-1.klv". Names with the same first letter share an ID, so Day0, Day1 and Day8 are all
// "D-1" and differ by name and file name. Keep the names unique within a test.
PlanRows::PatientRow plan(const QString &name, const QString &doctor, const QString &resident,
                          const QString &planner, const QList<Course> &courses)
{
    PlanRows::PatientRow row;
    row.name = name;
    row.ID = name.left(1) + QStringLiteral("-1");
    row.filename = name + QStringLiteral("_") + row.ID + QStringLiteral(".klv");
    row.doctor = doctor;
    row.resident = resident;
    row.planner = planner;
    row.emailCC = QStringLiteral("cc@") + name;
    // Text instead of plan data, so whatever the list shows has to come from the other fields of
    // the row.
    row.image = QByteArrayLiteral("not a plan");
    // Unused slots are dated today, which lies inside every window tested here. A slot can
    // therefore be kept out of the list by its name but not by its date. This loop has to run
    // before the next one, which overwrites the slots that hold a course.
    for (PlanRows::CourseSlot &slot : row.course) {
        slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
        slot.date = kToday;
    }
    for (const Course &c : courses) {
        row.course[c.slot].name = c.name;
        row.course[c.slot].date = kToday.addDays(c.day);
        row.course[c.slot].planComplete = c.complete;
    }
    return row;
}

// Takes the patient name from column 0 and sorts, so the order of the list itself is not checked
// and the expected names must be written in sorted order.
QStringList namesOf(const QList<PatientList::Row> &rows)
{
    QStringList names;
    for (const PatientList::Row &row : rows)
        names << row.value(0).text;
    names.sort();
    return names;
}

// Calls add once per engine. The label goes into the name of the data row, the second text is the
// value for USE_ENGINE; the callback adds the rows because the tests have different columns.
void addEngineCases(const std::function<void(const QString &label, const QString &engine)> &add)
{
    add(QStringLiteral("local file"), QStringLiteral("local"));
    add(QStringLiteral("SQL server"), QStringLiteral("server"));
}

} // namespace

void TestEmailLookAhead::init()
{
    // When this fails, init returns at once and Qt Test does not run the test function for this
    // data row.
    QVERIFY(m_db.dir.isValid());
    // The tests that set no numDays work with the value found after this setup. It must be at
    // least 2, as rowShowsEveryCourse expects a course three days ahead to be listed.
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestEmailLookAhead::cleanup()
{
    m_db.finish();
}

void TestEmailLookAhead::lookAheadBounds_data()
{
    QTest::addColumn<int>("numDays");
    QTest::addColumn<QDate>("last");
    // The last day is today plus numDays plus one: 4 March + 7 + 1 = 12 March, which makes nine
    // days with both ends counted.
    QTest::newRow("7 days: nine calendar days") << 7 << QDate(2024, 3, 12);
    QTest::newRow("0 days: today and tomorrow") << 0 << QDate(2024, 3, 5);
    QTest::newRow("14 days: sixteen calendar days") << 14 << QDate(2024, 3, 19);
    // Values outside 0 to 14 are moved to the nearer end: -5 counts as 0 and gives 4 + 0 + 1 = 5
    // March, 400 counts as 14 and gives 4 + 14 + 1 = 19 March.
    QTest::newRow("below the range counts as 0") << -5 << QDate(2024, 3, 5);
    QTest::newRow("above the range counts as 14") << 400 << QDate(2024, 3, 19);
}

void TestEmailLookAhead::lookAheadBounds()
{
    QFETCH(int, numDays);
    QFETCH(QDate, last);
    const auto [first, lastDay] = EmailLookAhead::lookAheadDays(kToday, numDays);
    QCOMPARE(first, kToday);
    QCOMPARE(lastDay, last);
}

void TestEmailLookAhead::windowSelectsPatients_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("numDays");
    QTest::addColumn<QStringList>("expected");
    addEngineCases([](const QString &label, const QString &engine) {
        // Day8 falls on 12 March, the last day that counts, and Day9 on the 13th is out. A
        // completed course is listed like an open one.
        QTest::addRow("%s: 7 days, 4 .. 12 March", qPrintable(label))
            << engine << 7 << QStringList {"Day0", "Day1", "Day8", "Day8Complete"};
        QTest::addRow("%s: 0 days, today and tomorrow", qPrintable(label))
            << engine << 0 << QStringList {"Day0", "Day1"};
    });
}

void TestEmailLookAhead::windowSelectsPatients()
{
    QFETCH(QString, engine);
    QFETCH(int, numDays);
    QFETCH(QStringList, expected);
    USE_ENGINE(m_db, engine);
    const QString dr = QStringLiteral("Dr A");
    // The courses sit in slots 0, 1, 3 and 7, so a search that looked at the first slot alone
    // would miss Day1, Day8 and Day8Complete.
    const QList<PlanRows::PatientRow> plans {
        plan(QStringLiteral("Yesterday"), dr, {}, {}, {{0, -1, QStringLiteral("Lung")}}),
        plan(QStringLiteral("Day0"), dr, {}, {}, {{0, 0, QStringLiteral("Lung")}}),
        plan(QStringLiteral("Day1"), dr, {}, {}, {{3, 1, QStringLiteral("Boost")}}),
        plan(QStringLiteral("Day8"), dr, {}, {}, {{1, 8, QStringLiteral("Prostate")}}),
        plan(QStringLiteral("Day8Complete"), dr, {}, {}, {{7, 8, QStringLiteral("Brain"), true}}),
        plan(QStringLiteral("Day9"), dr, {}, {}, {{0, 9, QStringLiteral("Breast")}}),
        // Every slot not included keeps the day of storing, today: never listed.
        plan(QStringLiteral("NotIncluded"), dr, {}, {}, {}),
    };
    for (const PlanRows::PatientRow &row : plans)
        QVERIFY(PlanRows::StoreRow(row));
    // The list builder takes no number of days as an argument but uses this preference, so it has
    // to be set before the call.
    Module1::gPrefs.numDays = numDays;
    const auto rows = EmailLookAhead::BuildEmailDBList({}, kToday);
    QVERIFY(rows);
    QCOMPARE(namesOf(*rows), expected);
    QVERIFY(m_db.messages.isEmpty());
}

void TestEmailLookAhead::staffFilters_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("role"); // doctor, resident, planner
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    addEngineCases([](const QString &label, const QString &engine) {
        const QByteArray l = label.toUtf8();
        QTest::addRow("%s: doctor, any letter case", l.constData())
            << engine << "doctor"
            << "dr babbage" << QStringList {"Ada", "Brian"};
        // An apostrophe would end a quoted SQL text early if the name were pasted into the query.
        QTest::addRow("%s: doctor with an apostrophe", l.constData())
            << engine << "doctor"
            << "O'Neil" << QStringList {"Cara"};
        QTest::addRow("%s: resident", l.constData()) << engine << "resident"
                                                     << "Res One" << QStringList {"Ada", "Cara"};
        QTest::addRow("%s: planner", l.constData()) << engine << "planner"
                                                    << "Herschel" << QStringList {"Brian"};
        // An empty name is a filter of its own and matches Cara, who has no planner. It differs
        // from a field left unset, which does not restrict the list.
        QTest::addRow("%s: an empty name lists the rows without one", l.constData())
            << engine << "planner"
            << "" << QStringList {"Cara"};
        QTest::addRow("%s: nobody of that name", l.constData()) << engine << "doctor"
                                                                << "Dr Nobody" << QStringList {};
    });
}

void TestEmailLookAhead::staffFilters()
{
    QFETCH(QString, engine);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    USE_ENGINE(m_db, engine);
    // Two days ahead is inside the window for all three patients, so the filter alone decides who
    // is listed.
    const QList<Course> soon {{0, 2, QStringLiteral("Lung")}};
    QVERIFY(PlanRows::StoreRow(plan(QStringLiteral("Ada"), QStringLiteral("Dr Babbage"),
                                    QStringLiteral("Res One"), QStringLiteral("Other"), soon)));
    QVERIFY(PlanRows::StoreRow(plan(QStringLiteral("Brian"), QStringLiteral("DR BABBAGE"), {},
                                    QStringLiteral("Herschel"), soon)));
    QVERIFY(PlanRows::StoreRow(plan(QStringLiteral("Cara"), QStringLiteral("O'Neil"),
                                    QStringLiteral("Res One"), {}, soon)));
    // The conditional expression below yields one of the three members itself, not a copy, so the
    // assignment fills that member and leaves the other two unset. A role other than doctor or
    // resident ends up in planner.
    EmailLookAhead::StaffFilter filter;
    (role == QLatin1String("doctor")         ? filter.doctor
         : role == QLatin1String("resident") ? filter.resident
                                             : filter.planner)
        = name;
    const auto rows = EmailLookAhead::BuildEmailDBList(filter, kToday);
    // A name that matches nobody still has to give a valid result holding an empty list; a missing
    // result counts as failure.
    QVERIFY(rows);
    QCOMPARE(namesOf(*rows), expected);
}

void TestEmailLookAhead::rowShowsEveryCourse()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // One course in the window, two earlier ones stored after it; the copy list as stored.
    PlanRows::PatientRow row = plan(QStringLiteral("Ada"), QStringLiteral("Dr A"), {}, {},
                                    {{0, 3, QStringLiteral("Boost")},
                                     {1, -40, QStringLiteral("Lung"), true},
                                     {2, -10, QStringLiteral("Node")}});
    // Without e-mail consent the patient is still listed, with "no" in the e-mail column.
    row.emailOK = false;
    row.emailCC = QStringLiteral("a@x.org,\r\nb@y.org");
    QVERIFY(PlanRows::StoreRow(row));
    const auto rows = EmailLookAhead::BuildEmailDBList({}, kToday);
    QVERIFY(rows);
    QCOMPARE(rows->size(), 1);
    const PatientList::Row &cells = rows->first();
    QCOMPARE(cells.size(), PatientList::kColumns);
    const auto text = [](int day, const char *name) {
        return DateTime::fromDate(kToday.addDays(day), 12).shortDate() + QLatin1Char(' ')
            + QLatin1String(name);
    };
    // Course cells start at column 7 and run by date, not by slot: day -40 from slot 1, day -10
    // from slot 2, then day 3 from slot 0. The two past courses appear because one course of the
    // patient lies in the window.
    QCOMPARE(cells[7].text, text(-40, "Lung"));
    QCOMPARE(cells[8].text, text(-10, "Node"));
    QCOMPARE(cells[9].text, text(3, "Boost"));
    // The sign of the tag marks a completed plan: negative for Lung, stored as complete, and the
    // plain seconds of the date at noon for Boost.
    QVERIFY(cells[7].tag < 0);
    QCOMPARE(cells[9].tag, DateTime::fromDate(kToday.addDays(3), 12).TotalSeconds());
    QCOMPARE(cells[10].text, QString());
    QCOMPARE(cells[PatientList::kEmailColumn].text, QStringLiteral("no"));
    QCOMPARE(cells[PatientList::kCCColumn].text, QStringLiteral("a@x.org,\r\nb@y.org"));
}

#include "tst_email_lookahead.moc"
