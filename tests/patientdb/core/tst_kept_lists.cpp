#include "DatabaseFixture.h"
#include "StoreClientProcess.h"
#include "common/CachesSwitched.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/SecretStore.h"
#include "patientdb/core/PatientList.h"
#include "patientdb/core/PlanRows.h"

#include <QProcess>
#include <cstdio>
#include <functional>

// The patient lists the program keeps (the list of every plan, a doctor's plans, a date window
// and the two-week outlook) are, after every kind of change to the stored plans, row for row and
// field for field what a fresh read of the database gives.
class TestKeptLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ownStoreOfANewPlan_data();
    void ownStoreOfANewPlan();
    void ownStoreAgainOfAStoredPlan_data();
    void ownStoreAgainOfAStoredPlan();
    void ownDelete_data();
    void ownDelete();
    void severalOwnChangesBetweenReads_data();
    void severalOwnChangesBetweenReads();
    void anotherClientsChange_data();
    void anotherClientsChange();
    void ownChangeRightAfterAnotherClients_data();
    void ownChangeRightAfterAnotherClients();
    void fileReplacedAtItsPath_data();
    void fileReplacedAtItsPath();
    void unusualValuesOfAnotherProgram_data();
    void unusualValuesOfAnotherProgram();
    void overlappingAndMissedWrites_data();
    void overlappingAndMissedWrites();
    void serverTablesReplaced_data();
    void serverTablesReplaced();
    void loginWithoutRightsReadsEveryRow_data();
    void loginWithoutRightsReadsEveryRow();

private:
    DatabaseFixture m_db;
    std::unique_ptr<TemporaryHome> m_home; // the user's data folder (the deletion log)
};

KALVORA_TEST(TestKeptLists)

namespace {

using PlanRows::ListRow;
using PlanRows::PatientRow;

const QDate kDay(2026, 3, 2); // the courses lie around it
const QDate kOutlookStart = kDay.addDays(-3);

QString notIncluded()
{
    return QString::fromLatin1(PlanRows::kNotIncluded);
}

// ---- the lists and their comparison -------------------------------------------------------

struct Lists
{
    std::optional<QList<ListRow>> all; // every plan
    std::optional<QList<ListRow>> doctor; // "dr a", letter case ignored
    std::optional<QList<ListRow>> doctorB; // "DR B": stored as "Dr B" alone
    std::optional<QList<ListRow>> window; // a course starting kDay .. kDay + 6
    // A course starting kDay + 1 .. kDay + 9, read only after a change: answered from the rows
    // by day that the list keeps, not from an answer kept before.
    std::optional<QList<ListRow>> laterWindow;
    std::optional<PatientList::Outlook> outlook; // from kOutlookStart
};

PlanRows::ListFilter doctorFilter()
{
    PlanRows::ListFilter filter;
    filter.doctor = QStringLiteral("dr a");
    return filter;
}

PlanRows::ListFilter doctorBFilter()
{
    PlanRows::ListFilter filter;
    filter.doctor = QStringLiteral("DR B");
    return filter;
}

PlanRows::ListFilter windowFilter(int first = 0, int last = 6)
{
    PlanRows::ListFilter filter;
    filter.firstDay = kDay.addDays(first);
    filter.lastDay = kDay.addDays(last);
    return filter;
}

// The four lists as a window asks for them; afterChange reads them in another order, so the
// date window and the outlook come before the list of every plan is asked for again.
Lists readLists(bool afterChange = false)
{
    Lists lists;
    if (afterChange) {
        lists.window = PlanRows::SelectPatients(windowFilter());
        lists.laterWindow = PlanRows::SelectPatients(windowFilter(1, 9));
        lists.outlook = PatientList::BuildOutlook(kOutlookStart);
        lists.doctor = PlanRows::SelectPatients(doctorFilter());
        lists.doctorB = PlanRows::SelectPatients(doctorBFilter());
        lists.all = PlanRows::SelectPatients({});
        return lists;
    }
    lists.all = PlanRows::SelectPatients({});
    lists.doctor = PlanRows::SelectPatients(doctorFilter());
    lists.doctorB = PlanRows::SelectPatients(doctorBFilter());
    lists.window = PlanRows::SelectPatients(windowFilter());
    if (!KeptCaches::enabled())
        lists.laterWindow = PlanRows::SelectPatients(windowFilter(1, 9));
    lists.outlook = PatientList::BuildOutlook(kOutlookStart);
    return lists;
}

// The same lists read afresh from the database.
Lists freshLists()
{
    return withoutCaches([] { return readLists(); });
}

QString shown(const QString &text)
{
    return text.isNull() ? QStringLiteral("NULL") : QLatin1Char('"') + text + QLatin1Char('"');
}

QString shown(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QStringLiteral("no date");
}

QString shown(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// Every field of a list row, named, as text; texts equal when the fields are.
QList<QPair<QString, QString>> fields(const ListRow &row)
{
    // clang-format off
    QList<QPair<QString, QString>> out = {
        {QStringLiteral("Name"), shown(row.name)},
        {QStringLiteral("ID"), shown(row.ID)},
        {QStringLiteral("Site"), shown(row.site)},
        {QStringLiteral("Revision"), shown(row.revision)},
        {QStringLiteral("Doctor"), shown(row.doctor)},
        {QStringLiteral("Resident"), shown(row.resident)},
        {QStringLiteral("Planner"), shown(row.planner)},
        {QStringLiteral("EmailCC"), shown(row.emailCC)},
        {QStringLiteral("EmailOK"), shown(row.emailOK)},
    };
    // clang-format on
    for (int k = 0; k < 8; ++k) {
        const QString course = QStringLiteral("course %1 ").arg(k + 1);
        out.append({course + QStringLiteral("name"), shown(row.course[k].name)});
        out.append({course + QStringLiteral("date"), shown(row.course[k].date)});
        out.append({course + QStringLiteral("plan flag"), shown(row.course[k].planComplete)});
    }
    return out;
}

QString rowText(const ListRow &row)
{
    QStringList texts;
    for (const auto &[name, value] : fields(row))
        texts << value;
    return texts.mid(0, 4).join(QLatin1Char(' '));
}

// Null and empty texts read alike: no list shows them apart.
bool sameField(const QString &a, const QString &b)
{
    const auto plain
        = [](const QString &t) { return t == QLatin1String("NULL") ? QStringLiteral("\"\"") : t; };
    return plain(a) == plain(b);
}

// The first row and field where a list differs from a fresh read; empty when they are equal.
QString listDifference(const QString &list, const std::optional<QList<ListRow>> &kept,
                       const std::optional<QList<ListRow>> &fresh)
{
    if (!kept || !fresh)
        return kept.has_value() == fresh.has_value()
            ? QStringLiteral("%1: no list read, nor a fresh one").arg(list)
            : QStringLiteral("%1: %2").arg(list,
                                           kept ? QStringLiteral("the fresh read failed")
                                                : QStringLiteral("no list read"));
    for (qsizetype i = 0; i < std::min(kept->size(), fresh->size()); ++i) {
        const auto keptFields = fields(kept->at(i));
        const auto freshFields = fields(fresh->at(i));
        for (qsizetype f = 0; f < keptFields.size(); ++f)
            if (!sameField(keptFields[f].second, freshFields[f].second))
                return QStringLiteral("%1, row %2: %3 is %4, a fresh read gives %5 (row %6)")
                    .arg(list)
                    .arg(i)
                    .arg(keptFields[f].first, keptFields[f].second, freshFields[f].second,
                         rowText(fresh->at(i)));
    }
    if (kept->size() != fresh->size()) {
        const bool longer = kept->size() > fresh->size();
        const ListRow &extra = longer ? kept->at(fresh->size()) : fresh->at(kept->size());
        return QStringLiteral("%1: %2 rows, a fresh read gives %3; row %4 is %5 (%6)")
            .arg(list)
            .arg(kept->size())
            .arg(fresh->size())
            .arg(std::min(kept->size(), fresh->size()))
            .arg(longer ? QStringLiteral("not in the fresh read") : QStringLiteral("missing"),
                 rowText(extra));
    }
    return QString();
}

QString outlookDifference(const std::optional<PatientList::Outlook> &kept,
                          const std::optional<PatientList::Outlook> &fresh)
{
    if (!kept || !fresh)
        return QStringLiteral("outlook: %1")
            .arg(kept ? QStringLiteral("the fresh read failed") : QStringLiteral("not read"));
    for (int k = 0; k < PatientList::kOutlookDays; ++k) {
        const PatientList::OutlookDay &a = (*kept)[k];
        const PatientList::OutlookDay &b = (*fresh)[k];
        if (a.day != b.day || a.heading != b.heading)
            return QStringLiteral("outlook day %1 is \"%2\", a fresh read gives \"%3\"")
                .arg(k)
                .arg(a.heading, b.heading);
        for (qsizetype r = 0; r < std::min(a.rows.size(), b.rows.size()); ++r)
            if (!(a.rows[r] == b.rows[r]))
                return QStringLiteral("outlook day %1, row %2: \"%3\" (tag %4), a fresh read "
                                      "gives \"%5\" (tag %6)")
                    .arg(k)
                    .arg(r)
                    .arg(a.rows[r].text)
                    .arg(a.rows[r].tag)
                    .arg(b.rows[r].text)
                    .arg(b.rows[r].tag);
        if (a.rows.size() != b.rows.size())
            return QStringLiteral("outlook day %1: %2 rows, a fresh read gives %3")
                .arg(k)
                .arg(a.rows.size())
                .arg(b.rows.size());
    }
    return QString();
}

// Where the lists differ from a fresh read, a line each; empty when they are all equal.
QString differences(const Lists &kept, const Lists &fresh)
{
    QStringList out;
    for (const QString &d :
         {listDifference(QStringLiteral("list of every plan"), kept.all, fresh.all),
          listDifference(QStringLiteral("Dr A's list"), kept.doctor, fresh.doctor),
          listDifference(QStringLiteral("Dr B's list"), kept.doctorB, fresh.doctorB),
          listDifference(QStringLiteral("date window"), kept.window, fresh.window),
          listDifference(QStringLiteral("later date window"), kept.laterWindow, fresh.laterWindow),
          outlookDifference(kept.outlook, fresh.outlook)})
        if (!d.isEmpty())
            out << d;
    return out.join(QLatin1Char('\n'));
}

// ---- the stored plans ---------------------------------------------------------------------

struct Course
{
    int slot; // 0 .. 7
    int day; // from kDay
    const char *name;
    bool complete = false;
};

// A row as the program stores it: the slots without a course hold "not included", dated the
// day of storing.
PatientRow planRow(const QString &name, const QString &ID, const QString &site,
                   const QString &revision, const QString &doctor, const QList<Course> &courses)
{
    PatientRow row;
    row.name = name;
    row.ID = ID;
    row.site = site;
    row.revision = revision;
    row.filename = Module1::BuildFileName(name, ID, site, revision);
    row.doctor = doctor;
    row.resident = QStringLiteral("Res ") + name.left(1);
    row.planner = QStringLiteral("Planner ") + QString::number(name.size() % 3);
    row.gender = QStringLiteral("F");
    row.misc = QStringLiteral("stored by this program");
    row.emailOK = name.size() % 2 == 0;
    row.emailCC = row.emailOK ? QStringLiteral("family@example.org") : QString();
    for (PlanRows::CourseSlot &slot : row.course)
        slot = {notIncluded(), DateTime::now().date(), false};
    for (const Course &course : courses)
        row.course[course.slot]
            = {QString::fromUtf8(course.name), kDay.addDays(course.day), course.complete};
    return row;
}

// The plans stored before the first read: names sorting in the middle of the alphabet, rows
// that share a name, doctors written in other letter cases, courses inside and outside the
// window and the outlook, in any slot, two on one day, some planned.
QList<PatientRow> basePlans()
{
    // clang-format off
    QList<PatientRow> rows = {
        planRow("Ada Byron", "ID1", "Lung", "A", "Dr A", {{0, 0, "Primary"}, {1, 12, "Boost", true}}),
        planRow("Ada Byron", "ID2", "Lung", "A", "Dr B", {{0, 3, "Primary"}}),
        planRow("Ada Byron", "ID1", "Brain", "A", "dr a", {{0, -2, "SRS"}}),
        planRow("Ben Ode", "ID3", "Prostate", "1", "Dr B", {{0, 1, "Primary"}, {1, 1, "Boost"}}),
        planRow("Cleo Park", "ID4", "Breast", "", "Dr C", {{0, 5, "Whole breast"}, {3, 30, "Boost"}}),
        planRow("Dan Frey", "ID5", "Rectum", "2", "DR A", {{0, -40, "Old"}}),
        planRow("Eva Lund", "ID6", "Cervix", "1", "Dr B", {{2, 6, "EBRT"}, {5, 9, "HDR 1", true}}),
        planRow("Finn Ox", "ID7", "Lung", "1", "", {{0, 2, "SBRT", true}}),
        planRow("Gia Ray", "ID8", "Skin", "1", "Dr A", {{7, 8, "Electrons"}}),
        planRow("Hal Ives", "ID9", "Bone", "1", "Dr C", {}),
        planRow("Ivo Kim", "ID10", "Liver", "1", "Dr A", {{0, 4, "SBRT"}, {1, 4, "SBRT 2"}}),
        planRow("Jon Marsh", "ID11", "Head and neck", "3", "Dr B", {{0, 7, "Primary"}}),
        planRow("Kai Nu", "ID12", "Lung", "1", "dr A", {{0, -3, "Primary"}, {1, 10, "Boost"}}),
        planRow("Lea Orr", "ID13", "Brain", "1", "Dr C", {{0, 6, "WBRT"}}),
        planRow("Mo Pike", "ID14", "Breast", "2", "Dr A", {{0, 100, "Later"}}),
        planRow("Wes Young", "ID15", "Lung", "1", "Dr B", {{0, 0, "Primary", true}}),
    };
    // clang-format on
    rows[4].emailOK = false;
    rows[4].emailCC = QStringLiteral("a@example.org,\nb@example.org");
    return rows;
}

// The row with the document image of a plan (the tables are made before any test runs, the
// image when a row is stored).
PatientRow withImage(PatientRow row)
{
    static const QByteArray image = PlanRows::PlanImage().value_or(QByteArray("image"));
    if (row.image.isEmpty())
        row.image = image;
    return row;
}

bool storeAll(const QList<PatientRow> &rows)
{
    for (const PatientRow &row : rows)
        if (!PlanRows::StoreRow(withImage(row)))
            return false;
    return true;
}

QString keyOf(const ListRow &row)
{
    return Module1::BuildFileName(row.name, row.ID, row.site, row.revision);
}

// Every column a store of the program writes, with their values.
QList<QPair<QString, QVariant>> columnsOf(const PatientRow &row)
{
    // clang-format off
    QList<QPair<QString, QVariant>> record = {
        {"Filename", row.filename},
        {"FilenameKey", DatabaseLayer::foldedKey(row.filename)},
        {"Name", row.name},
        {"ID", row.ID},
        {"Site", row.site},
        {"Revision", row.revision},
        {"Doctor", row.doctor},
        {"Resident", row.resident},
        {"Planner", row.planner},
        {"Gender", row.gender},
        {"Stage", row.stage},
        {"Protocol", row.protocol},
        {"Misc", row.misc},
        {"EmailCC", row.emailCC},
        {"EmailOK", row.emailOK},
        {"KLVFileImage", withImage(row).image},
    };
    // clang-format on
    DatabaseFixture::appendCourseColumns(record, row);
    return record;
}

// Runs one statement on a connection of the test's own; its error, or empty. A statement
// without values runs unprepared (the server prepares no TRUNCATE, CREATE or SET).
QString runOn(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (values.isEmpty())
        return q.exec(sql) ? QString() : q.lastError().text();
    if (!q.prepare(sql))
        return q.lastError().text();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    return q.exec() ? QString() : q.lastError().text();
}

// Stores a row as another client of the database does: its rows of the key deleted and the
// row inserted with every column the program writes, in one transaction of a connection of
// the test's own. Its error, or empty.
QString storeAsAnotherClient(const PatientRow &row, QSqlDatabase db = DatabaseFixture::admin())
{
    if (!db.transaction())
        return db.lastError().text();
    QString why = runOn(db, QStringLiteral("DELETE FROM Patients WHERE FilenameKey = ?"),
                        {DatabaseLayer::foldedKey(row.filename)});
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : columnsOf(row)) {
        names << name;
        values << value;
    }
    if (why.isEmpty())
        why = runOn(db,
                    QStringLiteral("INSERT INTO Patients (") + names.join(QStringLiteral(", "))
                        + QStringLiteral(") VALUES (")
                        + QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                        + QLatin1Char(')'),
                    values);
    if (!why.isEmpty()) {
        db.rollback();
        return why;
    }
    return db.commit() ? QString() : db.lastError().text();
}

// ---- the cases ----------------------------------------------------------------------------

// What a case works on: the database, its engine, and the lists read before the change.
struct Scene
{
    DatabaseFixture &db;
    QString engine;
    Lists before;
    bool local() const { return engine == QLatin1String("local"); }
};
using Step = std::function<void(Scene &)>;

struct Change
{
    const char *name;
    Step change; // between the first read and the next
    Step setUp = {}; // the rows stored before the first read; empty: basePlans()
    bool localOnly = false;
    QString told = {}; // a word of the one message the next read shows; empty: none
    // The next read may read every row again (the file or the tables are others now); else,
    // with the caches on, it reads only the rows that changed.
    bool readsAll = false;
};

void storeBase(Scene &)
{
    QVERIFY(storeAll(basePlans()));
}

Step stores(const QList<PatientRow> &rows)
{
    return [rows](Scene &) {
        for (const PatientRow &row : rows)
            QVERIFY2(PlanRows::StoreRow(withImage(row)), qPrintable(row.filename));
    };
}

// The own delete of a key, the question answered Yes.
void deleteKey(Scene &scene, const QString &key)
{
    scene.db.answer = 0;
    QVERIFY2(PlanRows::DoDeleteDBPatient(key), qPrintable(key));
    QCOMPARE(scene.db.messages,
             QStringList {QStringLiteral("Delete ") + key + QStringLiteral(" from database?")});
    scene.db.messages.clear();
}

// The own delete of the row at index (from the end when negative) of the list read before.
Step deletesListed(int index)
{
    return [index](Scene &scene) {
        QVERIFY(scene.before.all && !scene.before.all->isEmpty());
        const QList<ListRow> &rows = *scene.before.all;
        const qsizetype at
            = index < 0 ? rows.size() + index : std::min<qsizetype>(index, rows.size() - 1);
        deleteKey(scene, keyOf(rows.at(at)));
    };
}

Step deletesMiddle()
{
    return [](Scene &scene) {
        QVERIFY(scene.before.all && !scene.before.all->isEmpty());
        deleteKey(scene, keyOf(scene.before.all->at(scene.before.all->size() / 2)));
    };
}

// Runs steps one after another; with reads, the lists are read (and kept) after each.
Step inTurn(const QList<Step> &steps, bool readsBetween)
{
    return [steps, readsBetween](Scene &scene) {
        for (const Step &step : steps) {
            step(scene);
            if (QTest::currentTestFailed())
                return;
            if (readsBetween)
                QVERIFY(readLists().all);
        }
    };
}

Step anotherClientStores(const PatientRow &row)
{
    return [row](Scene &) {
        const QString why = storeAsAnotherClient(row);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    };
}

Step anotherClientRuns(const QString &sql, const QVariantList &values = {})
{
    return [sql, values](Scene &) {
        const QString why = runOn(DatabaseFixture::admin(), sql, values);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    };
}

// Other programs of this kind (patientdb_store_client), started at once, store three plans
// each, some under a key in capitals, and read their own lists meanwhile.
Step storeClientsStore(int clients)
{
    return [clients](Scene &scene) {
        const QString failed = runStoreClients(
            scene.engine, scene.local() ? scene.db.localFile() : DatabaseFixture::serverDatabase(),
            clients, 3, 3, 120000);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    };
}

// A connection of the test's own to the database in use, opened under name.
QSqlDatabase openOwnConnection(const Scene &scene, const QString &name)
{
    QSqlDatabase db = scene.local()
        ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)
        : DatabaseFixture::serverConnection(name, DatabaseFixture::serverDatabase());
    if (scene.local())
        db.setDatabaseName(scene.db.localFile());
    db.open();
    return db;
}

// A writer whose transaction began first (on the server with its transaction id taken) commits
// after another client's store, which this program has read meanwhile.
void commitsInReverseOrder(Scene &scene)
{
    const QString name = QStringLiteral("tst-first-writer");
    {
        QSqlDatabase first = openOwnConnection(scene, name);
        QVERIFY2(first.isOpen(), qPrintable(first.lastError().text()));
        QVERIFY(first.transaction());
        if (!scene.local())
            QCOMPARE(runOn(first, QStringLiteral("SELECT txid_current()")), QString());
        const QString why = storeAsAnotherClient(
            planRow("Una Later", "ID42", "Lung", "1", "Dr A", {{0, 2, "Primary"}}));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(readLists().all);
        QCOMPARE(runOn(first,
                       QStringLiteral("UPDATE Patients SET Name = 'Aab First', Course1Date = ? "
                                      "WHERE Filename = ?"),
                       {"2026-03-05", basePlans().at(4).filename}),
                 QString());
        QVERIFY(first.commit());
        first.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// An upsert of a listed plan as another program writes it: SQLite's INSERT OR REPLACE, which
// pushes the old row out without a delete trigger; the server's INSERT ... ON CONFLICT.
void upsertsAListedPlan(Scene &scene)
{
    const PatientRow row = planRow("Ben Ode", "ID3", "Prostate", "1", "Dr C", {{0, 4, "Upsert"}});
    QStringList names;
    QVariantList values;
    for (const auto &[name, value] : columnsOf(row)) {
        names << name;
        values << value;
    }
    QString sql = QStringLiteral(" INTO Patients (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (")
        + QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))
        + QLatin1Char(')');
    sql = scene.local() ? QStringLiteral("INSERT OR REPLACE") + sql
                        : QStringLiteral("INSERT") + sql
            + QStringLiteral(" ON CONFLICT (Filename) DO UPDATE SET Doctor = excluded.Doctor, "
                             "Course1Name = excluded.Course1Name, Course1Date = "
                             "excluded.Course1Date");
    const QString why = runOn(DatabaseFixture::admin(), sql, values);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

// This program's connection goes (closed, or on the server its session ended by the server)
// while another client stores and deletes; then the user reconnects.
Step disconnectedWhileOthersWrite(bool sessionEnded)
{
    return [sessionEnded](Scene &scene) {
        if (sessionEnded && !scene.local()) {
            QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"),
                                           {Module1::gConnectionID.toInt()})
                        .toBool());
        } else {
            DatabaseLayer::CloseConnections();
        }
        QString why = storeAsAnotherClient(
            planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}}));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        why = runOn(DatabaseFixture::admin(),
                    QStringLiteral("DELETE FROM Patients WHERE Filename = ?"),
                    {basePlans().at(6).filename});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        DatabaseLayer::ResetDatabaseConnection();
        QVERIFY(Module1::gREALSQLConnected || Module1::gREALSQLServerConnected);
        scene.db.messages.clear(); // a lost session was reported at the reconnect's close
    };
}

// Another client drops the tables and makes them again (with other plans) while this program
// keeps its lists.
void tablesMadeAgain(Scene &scene)
{
    QSqlDatabase db = DatabaseFixture::admin();
    QCOMPARE(runOn(db, QStringLiteral("SET client_min_messages TO WARNING")), QString());
    QCOMPARE(
        runOn(db, QStringLiteral("DROP TABLE Patients, PatientsChangeMark, PatientsChangeLog")),
        QString());
    QCOMPARE(runOn(db,
                   DatabaseLayer::CreateTableStatement(DatabaseLayer::Table::Patients,
                                                       DatabaseLayer::Engine::Remote)),
             QString());
    QCOMPARE(runOn(db, QStringLiteral("ALTER TABLE Patients ADD COLUMN FilenameKey varchar")),
             QString());
    for (const PatientRow &row : basePlans().mid(3, 4)) {
        const QString why = storeAsAnotherClient(row);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

// The tables as a backup held them put back without the triggers, and other stores after it
// bring the log's position back to the one this program's lists were read at.
void backupRestoredUnderTheSamePosition(Scene &scene)
{
    QSqlDatabase db = DatabaseFixture::admin();
    const qint64 read
        = DatabaseFixture::value(QStringLiteral("SELECT Position FROM PatientsChangeMark"))
              .toLongLong();
    QCOMPARE(runOn(db, QStringLiteral("ALTER TABLE Patients DISABLE TRIGGER USER")), QString());
    for (const char *table : {"Patients", "PatientsChangeMark", "PatientsChangeLog"}) {
        const QString name = QString::fromLatin1(table);
        QCOMPARE(runOn(db, QStringLiteral("DELETE FROM ") + name), QString());
        QCOMPARE(runOn(db,
                       QStringLiteral("INSERT INTO ") + name
                           + QStringLiteral(" SELECT * FROM Backup") + name),
                 QString());
    }
    QCOMPARE(runOn(db, QStringLiteral("ALTER TABLE Patients ENABLE TRIGGER USER")), QString());
    for (int i = 0;
         DatabaseFixture::value(QStringLiteral("SELECT Position FROM PatientsChangeMark"))
             .toLongLong()
         < read;
         ++i) {
        QVERIFY(i < 20);
        const QString why
            = storeAsAnotherClient(planRow(QStringLiteral("Restored %1").arg(i), "ID60", "Lung",
                                           "1", "Dr A", {{0, i % 7, "After"}}));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT Position FROM PatientsChangeMark"))
                 .toLongLong(),
             read);
}

// The base plans, a backup of the tables, then stores the lists are read after.
void storeBaseAndBackUp(Scene &scene)
{
    storeBase(scene);
    for (const char *table : {"Patients", "PatientsChangeMark", "PatientsChangeLog"}) {
        const QString name = QString::fromLatin1(table);
        QCOMPARE(runOn(DatabaseFixture::admin(),
                       QStringLiteral("CREATE TABLE Backup") + name
                           + QStringLiteral(" AS SELECT * FROM ") + name),
                 QString());
    }
    for (const PatientRow &row :
         {planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}}),
          planRow("Fay Other", "ID41", "Lung", "1", "Dr B", {{0, 3, "Primary"}})}) {
        const QString why = storeAsAnotherClient(row);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

// Another database file with plans of its own, put over the open file at its path as a restore
// tool does (only the layer holds the file open then, as in the program).
void fileReplaced(Scene &scene)
{
    DatabaseFixture::dropAdmin();
    const QString other = scene.db.dir.filePath(QStringLiteral("other.rsd"));
    const QString connection = QStringLiteral("tst-other-file");
    {
        // A copy of the open file's tables, as a backup tool makes it, then other plans in it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(scene.db.localFile());
        QVERIFY(db.open());
        QString why = runOn(db, QStringLiteral("VACUUM INTO ?"), {other});
        QVERIFY2(why.isEmpty(), qPrintable(why));
        db.close();
        db.setDatabaseName(other);
        QVERIFY(db.open());
        why = runOn(db, QStringLiteral("DELETE FROM Patients"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // clang-format off
        const QList<PatientRow> plans = {
            planRow("Olga Other", "O1", "Lung", "1", "Dr A", {{0, 1, "Primary"}}),
            planRow("Ada Byron", "ID1", "Lung", "A", "Dr B", {{0, 2, "Restored"}}),
            planRow("Pia Other", "O2", "Brain", "1", "dr a", {{0, 20, "Later"}}),
        };
        // clang-format on
        for (const PatientRow &plan : plans) {
            why = storeAsAnotherClient(plan, db);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QCOMPARE(std::rename(QFile::encodeName(other).constData(),
                         QFile::encodeName(scene.db.localFile()).constData()),
             0);
    // The test's own connection, on the file now at the path.
    QSqlDatabase admin
        = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), DatabaseFixture::kAdmin);
    admin.setDatabaseName(scene.db.localFile());
    QVERIFY(admin.open());
}

// Rows as another program may have written them into the listed columns: a name that is NULL
// or a number, a course date with a time of day or as a number, an EmailOK as text. The server's
// typed columns keep the date with a time of day as a date and take no number as a date.
void unusualRows(Scene &scene)
{
    storeBase(scene);
    if (QTest::currentTestFailed())
        return;
    struct Odd
    {
        QVariant name, ID, date1, emailOK;
        bool localOnly;
    };
    const QVariant null;
    // clang-format off
    const QList<Odd> odds = {
        {null, "X1", "2026-03-04 08:00:00", "yes", false},
        {"Ben Ode", "X2", "2026-03-03", "false", false},
        {42, "X3", "2026-03-05 23:59:59", "true", true},
        {"Ivo Kim", 7, 20260303, 1, true},
        {"Mo Pike", "X5", "2026-03-06T10:00", "no", true},
    };
    // clang-format on
    for (const Odd &odd : odds) {
        if (odd.localOnly && !scene.local())
            continue;
        // Site and revision are NULL.
        const QString filename
            = Module1::BuildFileName(odd.name.toString(), odd.ID.toString(), QString(), QString());
        const QString why = runOn(
            DatabaseFixture::admin(),
            QStringLiteral("INSERT INTO Patients (Filename, Name, ID, Doctor, EmailOK, "
                           "Course1Name, Course1Date, Course1Plan, Course2Name, Course2Date, "
                           "Course3Name, Course3Date, Course4Name, Course4Date, Course5Name, "
                           "Course5Date, Course6Name, Course6Date, Course7Name, Course7Date, "
                           "Course8Name, Course8Date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {filename,      odd.name,
             odd.ID,        QStringLiteral("Dr A"),
             odd.emailOK,   QStringLiteral("Odd"),
             odd.date1,     false,
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01",
             notIncluded(), "2026-12-01"});
        QVERIFY2(why.isEmpty(), qPrintable(filename + QStringLiteral(": ") + why));
    }
}

void addRows(const QList<Change> &changes,
             std::initializer_list<const char *> engines = {"local", "server"})
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("caches");
    QTest::addColumn<int>("change");
    for (const char *engine : engines)
        for (const bool caches : {true, false})
            for (qsizetype i = 0; i < changes.size(); ++i) {
                if (changes[i].localOnly && QLatin1String(engine) != QLatin1String("local"))
                    continue;
                QTest::addRow("%s, caches %s: %s",
                              QLatin1String(engine) == QLatin1String("local") ? "local file"
                                                                              : "SQL server",
                              caches ? "on" : "off", changes[i].name)
                    << QString::fromLatin1(engine) << caches << int(i);
            }
}

// Stores the rows of the case, reads the lists (so they are kept), makes the change, then reads
// them again: they must be what a fresh read gives, and that read every row of the table.
void checkChange(DatabaseFixture &db, const QList<Change> &changes)
{
    QFETCH(QString, engine);
    QFETCH(bool, caches);
    QFETCH(int, change);
    USE_ENGINE(db, engine);
    const CachesSwitched switched(caches);
    const Change &c = changes.at(change);
    Scene scene {db, engine, {}};
    (c.setUp ? c.setUp : Step(storeBase))(scene);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(db.messages.isEmpty(), qPrintable(db.messages.join(" | ")));
    scene.before = readLists();
    QVERIFY(scene.before.all && scene.before.doctor && scene.before.doctorB && scene.before.window
            && scene.before.outlook);
    QVERIFY2(db.messages.isEmpty(), qPrintable(db.messages.join(" | ")));

    c.change(scene);
    if (QTest::currentTestFailed())
        return;

    const qint64 fullReads = PlanRows::fullReadsForTesting();
    const Lists after = readLists(true);
    if (caches && !c.readsAll)
        QCOMPARE(PlanRows::fullReadsForTesting() - fullReads, 0);
    if (c.told.isEmpty()) {
        QVERIFY2(db.messages.isEmpty(), qPrintable(db.messages.join(" | ")));
    } else {
        QCOMPARE(db.messages.size(), 1);
        QVERIFY2(db.messages.first().contains(c.told), qPrintable(db.messages.first()));
        db.messages.clear();
    }
    const Lists fresh = freshLists();
    const QString difference = differences(after, fresh);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(fresh.all->size(),
             DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")));
    QVERIFY2(db.messages.isEmpty(), qPrintable(db.messages.join(" | ")));
}

// clang-format off
const QList<Change> &ownStoresOfNewPlans()
{
    static const QList<Change> changes = {
        {"a name that sorts first",
         stores({planRow("Aaron Abel", "ID20", "Lung", "1", "Dr A", {{0, 1, "Primary"}})})},
        {"a name in the middle",
         stores({planRow("Jo March", "ID21", "Brain", "1", "Dr B", {{0, 3, "Primary"}})})},
        {"a name that sorts last",
         stores({planRow("Zack Zed", "ID22", "Lung", "1", "dr a", {{0, 6, "Primary"}})})},
        {"the same name, another ID",
         stores({planRow("Ada Byron", "ID0", "Lung", "A", "Dr A", {{0, 2, "Primary"}})})},
        {"the same name and ID, another site",
         stores({planRow("Ada Byron", "ID1", "Heart", "A", "Dr A", {{0, 4, "Primary"}})})},
        {"the same name, ID and site, another revision",
         stores({planRow("Ada Byron", "ID1", "Lung", "B", "Dr A", {{0, 0, "Replan"}})})},
        {"names in other letter cases and accents, one the key of a stored plan",
         stores({planRow("ada byron", "ID1", "Lung", "A", "Dr A", {{0, 1, "lower"}}),
                 planRow("ADA BYRON", "ID30", "LUNG", "A", "DR A", {{0, 2, "upper"}}),
                 planRow(QStringLiteral("Émile Zoë"), "ID31", "Lung", "1", "Dr A", {{0, 3, "É"}}),
                 planRow(QStringLiteral("Åse Ørsted"), "ID32", "Lung", "1", "Dr B", {{0, 4, "Å"}}),
                 planRow("zed lower", "ID33", "Lung", "1", "Dr A", {{0, 5, "z"}})})},
        {"an empty name",
         stores({planRow("", "ID23", "Lung", "1", "Dr A", {{0, 2, "Nameless"}})})},
        {"every field empty",
         stores({[] {
             PatientRow row = planRow("", "", "", "", "", {{0, 3, ""}});
             row.resident = row.planner = row.emailCC = QString();
             row.emailOK = false;
             return row;
         }()})},
        {"no course included",
         stores({planRow("Nia None", "ID24", "Lung", "1", "Dr A", {})})},
        {"all eight courses",
         stores({planRow("Ola Eight", "ID25", "Lung", "1", "Dr A",
                         {{0, -5, "One"}, {1, 0, "Two", true}, {2, 1, "Three"}, {3, 1, "Four", true},
                          {4, 6, "Five"}, {5, 7, "Six"}, {6, 10, "Seven", true}, {7, 60, "Eight"}})})},
        {"the open plan, as Save to Database stores it",
         [](Scene &) {
             using namespace Module1;
             gPatient.Init();
             for (int k = 0; k < 8; ++k) {
                 gCourse[k].Init(k);
                 gCourse[k].include = false;
             }
             gPatient.name = QStringLiteral("Jon Open");
             gPatient.ID = QStringLiteral("ID26");
             gPatient.site = QStringLiteral("Lung");
             gDoctorName = QStringLiteral("Dr A");
             gCourse[0].include = true;
             gCourse[0].name = QStringLiteral("Primary");
             gCourse[0].startDate = DateTime::fromDate(kDay.addDays(2), 12);
             gCourse[0].planComplete = true;
             gCourse[1].include = true;
             gCourse[1].name = QStringLiteral("Boost");
             gCourse[1].startDate = DateTime::fromDate(kDay.addDays(9), 12);
             QVERIFY(PlanRows::AddPatientToDatabase());
         }},
        {"forty, each sorting just before the one stored before it",
         [](Scene &scene) {
             // Each goes between the same two rows, which the list's order keeps apart.
             QList<PatientRow> rows;
             for (int n = 40; n >= 1; --n)
                 rows << planRow(QStringLiteral("Ada Byron %1").arg(n, 2, 10, QLatin1Char('0')),
                                 "ID50", "Lung", "1", "Dr B", {{0, n % 9, "Primary"}});
             stores(rows)(scene);
         }},
        {"into an empty table",
         stores({planRow("Una First", "ID27", "Lung", "1", "Dr A", {{0, 1, "Primary"}})}),
         [](Scene &) {}},
    };
    return changes;
}

const QList<Change> &ownStoresOfStoredPlans()
{
    static const QList<Change> changes = {
        {"changed courses",
         stores({planRow("Ben Ode", "ID3", "Prostate", "1", "Dr B",
                         {{0, 8, "Primary"}, {2, -1, "Moved", true}})})},
        {"every course taken out",
         stores({planRow("Ivo Kim", "ID10", "Liver", "1", "Dr A", {})})},
        {"the key in other letter case",
         stores({planRow("ADA BYRON", "id2", "LUNG", "a", "Dr B", {{0, 3, "Primary"}})})},
        {"the key in other letter case, sorting elsewhere",
         stores({planRow("wes young", "ID15", "lung", "1", "Dr B", {{0, 0, "Primary"}})})},
        {"a changed doctor that Dr A's list gains",
         stores({planRow("Cleo Park", "ID4", "Breast", "", "DR A", {{0, 5, "Whole breast"}})})},
        {"a changed doctor that Dr A's list loses",
         stores({planRow("Gia Ray", "ID8", "Skin", "1", "Dr C", {{7, 8, "Electrons"}})})},
        {"a changed e-mail permission and copy list",
         [](Scene &scene) {
             PatientRow row = basePlans().at(4);
             row.emailOK = !row.emailOK;
             row.emailCC = QStringLiteral("new@example.org");
             stores({row})(scene);
         }},
    };
    return changes;
}

const QList<Change> &ownDeletes()
{
    static const QList<Change> changes = {
        {"the first row", deletesListed(0)},
        {"a middle row", deletesMiddle()},
        {"the last row", deletesListed(-1)},
        {"the only row", deletesListed(0),
         stores({planRow("Una Only", "ID1", "Lung", "1", "Dr A", {{0, 1, "Primary"}})})},
        {"a row that shares its name with others",
         [](Scene &scene) { deleteKey(scene, QStringLiteral("Ada Byron_ID2_Lung_A.klv")); }},
        {"the automatic deletion of old plans",
         [](Scene &) {
             Module1::gPrefs.autoDelete = true;
             Module1::gPrefs.autoDeleteDays = 30;
             const std::optional<int> deleted = PlanRows::AutoDeletePatients();
             QVERIFY(deleted);
             QCOMPARE(*deleted, 3);
         },
         [](Scene &scene) {
             storeBase(scene);
             // Stored long ago with no course included: the automatic deletion takes them.
             for (const char *name : {"Aaa Old", "Kim Old", "Zzz Old"}) {
                 PatientRow row = planRow(name, "OLD", "Lung", "1", "Dr A", {});
                 for (PlanRows::CourseSlot &slot : row.course)
                     slot.date = QDate(2020, 1, 6);
                 QVERIFY(PlanRows::StoreRow(withImage(row)));
             }
         }},
    };
    return changes;
}

QList<Step> severalChanges()
{
    return {
        stores({planRow("Aaron Abel", "ID20", "Lung", "1", "Dr A", {{0, 1, "Primary"}})}),
        deletesMiddle(),
        stores({planRow("ADA BYRON", "id2", "LUNG", "a", "Dr A", {{0, 4, "Again"}})}),
        stores({planRow("Jo March", "ID21", "Brain", "1", "Dr B", {{0, 3, "Primary"}})}),
        [](Scene &scene) { deleteKey(scene, QStringLiteral("Aaron Abel_ID20_Lung_1.klv")); },
        stores({planRow("Zack Zed", "ID22", "Lung", "1", "dr a", {{0, 6, "Primary"}})}),
        deletesListed(-1),
        stores({planRow("Jo March", "ID21", "Brain", "1", "Dr A", {{0, 5, "Moved"}})}),
        deletesListed(0),
    };
}

const QList<Change> &severalOwnChanges()
{
    static const QList<Change> changes = {
        {"stores and deletes without a read between", inTurn(severalChanges(), false)},
        {"stores and deletes with a read after each", inTurn(severalChanges(), true)},
    };
    return changes;
}

const QList<Change> &anotherClientsChanges()
{
    static const QList<Change> changes = {
        {"renames a listed patient",
         anotherClientRuns("UPDATE Patients SET Name = 'Aaa Renamed' WHERE Filename = ?",
                           {"Jon Marsh_ID11_Head and neck_3.klv"})},
        {"changes a listed doctor",
         anotherClientRuns("UPDATE Patients SET Doctor = 'Dr A' WHERE Filename = ?",
                           {"Lea Orr_ID13_Brain_1.klv"})},
        {"moves a course into the window",
         anotherClientRuns("UPDATE Patients SET Course1Date = ? WHERE Filename = ?",
                           {"2026-03-04", "Mo Pike_ID14_Breast_2.klv"})},
        {"stores a new plan",
         anotherClientStores(planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}}))},
        {"stores a listed plan again",
         anotherClientStores(planRow("Ben Ode", "ID3", "Prostate", "1", "dr a", {{0, 6, "Again"}}))},
        {"deletes a listed plan",
         anotherClientRuns("DELETE FROM Patients WHERE Filename = ?", {"Eva Lund_ID6_Cervix_1.klv"})},
        {"stores through another program", storeClientsStore(1)},
        {"inserts a plan in plain SQL",
         anotherClientRuns("INSERT INTO Patients (Filename, Name, ID, Doctor, Course1Name, Course1Date, "
                           "Course2Name, Course3Name, Course4Name, Course5Name, Course6Name, Course7Name, "
                           "Course8Name) VALUES ('Sql Plain.klv', 'Sql Plain', 'S1', 'Dr A', 'Typed', "
                           "'2026-03-03', 'not included', 'not included', 'not included', 'not included', "
                           "'not included', 'not included', 'not included')")},
        {"changes a plan's key", anotherClientRuns("UPDATE Patients SET Filename = 'Renamed key.klv', "
                                                   "Name = 'Renamed Key' WHERE Filename = ?",
                                                   {"Gia Ray_ID8_Skin_1.klv"})},
        {"deletes every plan", anotherClientRuns("DELETE FROM Patients")},
    };
    return changes;
}

// Writers that overlap, and writes this program's connection was away for.
const QList<Change> &overlappingAndMissedWrites()
{
    static const QList<Change> changes = {
        {"commits after a later-started store it began before", commitsInReverseOrder},
        {"two programs store at once", storeClientsStore(2)},
        {"upserts a listed plan", upsertsAListedPlan},
        {"writes while this program is disconnected, then it reconnects",
         disconnectedWhileOthersWrite(false), {}, false, {}, true},
        {"writes after the server ended this program's session, then it reconnects",
         disconnectedWhileOthersWrite(true), {}, false, {}, true},
    };
    return changes;
}

// The server's tables and log replaced behind this program's back.
const QList<Change> &serverTablesReplaced()
{
    static const QList<Change> changes = {
        {"the table truncated", anotherClientRuns("TRUNCATE Patients"), {}, false, {}, true},
        {"the tables dropped and made again", tablesMadeAgain, {}, false, {}, true},
        {"a backup restored, then stores up to the position read",
         backupRestoredUnderTheSamePosition, storeBaseAndBackUp, false, {}, true},
    };
    return changes;
}

const QList<Change> &ownChangesAfterAnotherClients()
{
    static const QList<Change> changes = {
        {"an own store after another client's store",
         inTurn({anotherClientStores(planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}})),
                 stores({planRow("Fay Own", "ID41", "Lung", "1", "Dr A", {{0, 3, "Primary"}})})},
                false)},
        {"an own store after another client's change",
         inTurn({anotherClientRuns("UPDATE Patients SET Name = 'Zz Renamed', Course1Date = ? "
                                   "WHERE Filename = ?", {"2026-03-03", "Dan Frey_ID5_Rectum_2.klv"}),
                 stores({planRow("Fay Own", "ID41", "Lung", "1", "Dr A", {{0, 3, "Primary"}})})},
                false)},
        {"an own store after another client's delete",
         inTurn({anotherClientRuns("DELETE FROM Patients WHERE Filename = ?", {"Kai Nu_ID12_Lung_1.klv"}),
                 stores({planRow("Fay Own", "ID41", "Lung", "1", "Dr A", {{0, 3, "Primary"}})})},
                false)},
        {"an own delete after another client's store",
         inTurn({anotherClientStores(planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}})),
                 [](Scene &scene) { deleteKey(scene, QStringLiteral("Hal Ives_ID9_Bone_1.klv")); }},
                false)},
        {"an own store of the plan another client stored",
         inTurn({anotherClientStores(planRow("Ben Ode", "ID3", "Prostate", "1", "Dr C", {{0, 6, "Theirs"}})),
                 stores({planRow("BEN ODE", "ID3", "Prostate", "1", "Dr A", {{0, 5, "Ours"}})})},
                false)},
    };
    return changes;
}

const QList<Change> &replacedFiles()
{
    static const QList<Change> changes = {
        {"then a read", fileReplaced, {}, true, QStringLiteral("replaced"), true},
        {"then an own store",
         inTurn({fileReplaced,
                 stores({planRow("Fay Own", "ID41", "Lung", "1", "Dr A", {{0, 3, "Primary"}})})},
                false),
         {}, true, QStringLiteral("replaced"), true},
    };
    return changes;
}

const QList<Change> &unusualValues()
{
    static const QList<Change> changes = {
        {"then own stores beside them",
         stores({planRow("", "ID50", "Lung", "1", "Dr A", {{0, 3, "Nameless"}}),
                 planRow("Ben Ode", "ID0", "Lung", "1", "Dr A", {{0, 2, "Primary"}}),
                 planRow("42", "X30", "", "", "Dr A", {{0, 4, "Number"}}),
                 planRow("Ivo Kim", "6", "", "", "Dr A", {{0, 1, "Six"}})}),
         unusualRows, false, {}, true},
        {"then an own store over one of them",
         stores({planRow("Ben Ode", "X2", "", "", "Dr B", {{0, 1, "Ours"}})}), unusualRows},
        {"then an own delete",
         [](Scene &scene) { deleteKey(scene, QStringLiteral("Ada Byron_ID1_Brain_A.klv")); },
         unusualRows, false, {}, true},
    };
    return changes;
}
// clang-format on

} // namespace

void TestKeptLists::init()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestKeptLists::cleanup()
{
    m_db.finish();
    m_home.reset();
}

void TestKeptLists::ownStoreOfANewPlan_data()
{
    addRows(ownStoresOfNewPlans());
}

void TestKeptLists::ownStoreOfANewPlan()
{
    checkChange(m_db, ownStoresOfNewPlans());
}

void TestKeptLists::ownStoreAgainOfAStoredPlan_data()
{
    addRows(ownStoresOfStoredPlans());
}

void TestKeptLists::ownStoreAgainOfAStoredPlan()
{
    checkChange(m_db, ownStoresOfStoredPlans());
}

void TestKeptLists::ownDelete_data()
{
    addRows(ownDeletes());
}

void TestKeptLists::ownDelete()
{
    checkChange(m_db, ownDeletes());
}

void TestKeptLists::severalOwnChangesBetweenReads_data()
{
    addRows(severalOwnChanges());
}

void TestKeptLists::severalOwnChangesBetweenReads()
{
    checkChange(m_db, severalOwnChanges());
}

void TestKeptLists::anotherClientsChange_data()
{
    addRows(anotherClientsChanges());
}

void TestKeptLists::anotherClientsChange()
{
    checkChange(m_db, anotherClientsChanges());
}

void TestKeptLists::ownChangeRightAfterAnotherClients_data()
{
    addRows(ownChangesAfterAnotherClients());
}

// The own change comes before any read of the other's: a list that takes in the own row must
// not miss the other's.
void TestKeptLists::ownChangeRightAfterAnotherClients()
{
    checkChange(m_db, ownChangesAfterAnotherClients());
}

void TestKeptLists::fileReplacedAtItsPath_data()
{
    addRows(replacedFiles());
}

// A backup restored over the open file: the lists are those of the file now at the path, and
// the user is told once.
void TestKeptLists::fileReplacedAtItsPath()
{
    checkChange(m_db, replacedFiles());
}

void TestKeptLists::unusualValuesOfAnotherProgram_data()
{
    addRows(unusualValues());
}

void TestKeptLists::unusualValuesOfAnotherProgram()
{
    checkChange(m_db, unusualValues());
}

void TestKeptLists::overlappingAndMissedWrites_data()
{
    addRows(::overlappingAndMissedWrites());
}

void TestKeptLists::overlappingAndMissedWrites()
{
    checkChange(m_db, ::overlappingAndMissedWrites());
}

void TestKeptLists::serverTablesReplaced_data()
{
    addRows(::serverTablesReplaced(), {"server"});
}

// Whatever the log held, the lists end as the tables are: read whole where the log cannot tell.
void TestKeptLists::serverTablesReplaced()
{
    checkChange(m_db, ::serverTablesReplaced());
}

void TestKeptLists::loginWithoutRightsReadsEveryRow_data()
{
    QTest::addColumn<bool>("logMade");
    QTest::newRow("no change log yet") << false;
    QTest::newRow("a change log the tables' owner made") << true;
}

// A login that may read and write the tables but make nothing lists and stores as any other:
// its lists are read whole, the status line says so once (no message box), and its own stores
// reach the owner's change log all the same.
void TestKeptLists::loginWithoutRightsReadsEveryRow()
{
    QFETCH(bool, logMade);
    USE_ENGINE(m_db, QStringLiteral("server"));
    const QString clerk = qEnvironmentVariable("KALVORA_TEST_PG_CLERK_USER");
    QVERIFY2(!clerk.isEmpty(), "KALVORA_TEST_PG_CLERK_USER is not set (scripts/test sets it)");
    QVERIFY(storeAll(basePlans()));
    QSqlDatabase db = DatabaseFixture::admin();
    QCOMPARE(runOn(db, QStringLiteral("SET client_min_messages TO WARNING")), QString());
    if (!logMade) {
        for (const char *trigger : {"Insert", "Update", "Delete", "Truncate"})
            QCOMPARE(runOn(db,
                           QStringLiteral("DROP TRIGGER PatientsChange%1 ON Patients")
                               .arg(QLatin1String(trigger))),
                     QString());
        QCOMPARE(runOn(db, QStringLiteral("DROP TABLE PatientsChangeMark, PatientsChangeLog")),
                 QString());
        QCOMPARE(runOn(db, QStringLiteral("DROP FUNCTION PatientsLogChange()")), QString());
    }
    QCOMPARE(runOn(db,
                   QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON Patients, Doctors, "
                                  "Residents, Planners TO ")
                       + clerk),
             QString());

    Module1::gPrefs.databaseUsername = clerk;
    SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                             qEnvironmentVariable("KALVORA_TEST_PG_CLERK_PASSWORD"));
    DatabaseLayer::ResetDatabaseConnection();
    QVERIFY2(Module1::gREALSQLServerConnected, qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(Module1::gConnectionUsername, clerk);
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    QVERIFY2(DatabaseLayer::TakeChangeLogNotice().contains(QStringLiteral("every plan")),
             "no notice for the status line");
    QCOMPARE(DatabaseLayer::TakeChangeLogNotice(), QString());

    const Lists before = readLists();
    QVERIFY(before.all);
    QCOMPARE(before.all->size(), basePlans().size());
    const PatientRow own = planRow("Fay Clerk", "ID41", "Lung", "1", "Dr A", {{0, 3, "Primary"}});
    QCOMPARE(storeAsAnotherClient(
                 planRow("Eli Other", "ID40", "Lung", "1", "Dr A", {{0, 2, "Primary"}})),
             QString());
    QVERIFY(PlanRows::StoreRow(withImage(own)));
    const qint64 fullReads = PlanRows::fullReadsForTesting();
    const Lists after = readLists(true);
    QVERIFY(PlanRows::fullReadsForTesting() > fullReads);
    const QString difference = differences(after, freshLists());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(after.all->size(), basePlans().size() + 2);
    if (logMade)
        QCOMPARE(DatabaseFixture::count(
                     QStringLiteral("SELECT COUNT(*) FROM PatientsChangeLog WHERE Filename = ?"),
                     {own.filename}),
                 1);
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
}

#include "tst_kept_lists.moc"
