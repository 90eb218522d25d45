/*
 * Runs PlanRows against a real Patients table, in a local file and on a SQL server, and checks
 * what storing, fetching, replacing, deleting, automatic deletion and listing leave behind. The
 * plan under test lives in the Module1 globals: init fills them with a known plan, a test picks an
 * engine, alters some globals and calls PlanRows. The results are then compared mostly through the
 * fixture's own queries, so a fault in PlanRows cannot hide itself. Messages the program shows are
 * collected in the fixture and compared too. Tests of the kept list read the same rows with the
 * caches on and off and expect no difference.
 */
#include "DatabaseFixture.h"
#include "common/CachesSwitched.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Paths.h"
#include "model/WindowHooks.h"
#include "patientdb/core/PlanRows.h"

#include <QDir>
#include <QRegularExpression>

// Plans stored as rows of Patients, fetched, replaced and deleted, on both engines.
class TestPlanRows : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and again for every data row, and cleanup
    // after it. Tests may therefore change the global plan and preferences freely, because the
    // next row starts from setUpPlan again.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name plus _data and runs the latter first to
    // build the table. The engine column added there is what QFETCH reads in the test, so a test
    // that fetches engine needs such a slot.
    void storeWritesEveryColumn_data() { addEngineRows(); }
    void storeWritesEveryColumn();
    void fetchOpensThePlanAgain_data() { addEngineRows(); }
    void fetchOpensThePlanAgain();
    void fetchOfUnknownKey_data() { addEngineRows(); }
    void fetchOfUnknownKey();
    void fieldTextStoredUnchanged_data();
    void fieldTextStoredUnchanged();
    void unstorableCharacterInFieldIsRefused_data();
    void unstorableCharacterInFieldIsRefused();
    void overlongKeyIsRefusedOnBothEngines_data() { addEngineRows(); }
    void overlongKeyIsRefusedOnBothEngines();
    void imageBytesUnchanged_data() { addEngineRows(); }
    void imageBytesUnchanged();
    void replaceLeavesOneRow_data() { addEngineRows(); }
    void replaceLeavesOneRow();
    void replaceIgnoresLetterCase_data() { addEngineRows(); }
    void replaceIgnoresLetterCase();
    void failedInsertKeepsOldRow_data() { addEngineRows(); }
    void failedInsertKeepsOldRow();
    // Has no data slot: ending a session from outside makes sense on the server alone, so the test
    // names its engine itself.
    void droppedConnectionKeepsOldRow();
    void storeWhileDisconnected_data() { addEngineRows(); }
    void storeWhileDisconnected();
    void unknownLocationStoresNothing();
    void deleteAsksFirst_data() { addEngineRows(); }
    void deleteAsksFirst();
    void autoDeleteAtCutOff_data();
    void autoDeleteAtCutOff();
    void autoDeleteOffOrShortDays_data() { addEngineRows(); }
    void autoDeleteOffOrShortDays();
    void autoDeleteKeepsUnreadablePlan_data() { addEngineRows(); }
    void autoDeleteKeepsUnreadablePlan();
    void autoDeleteSparesPlanStoredMeanwhile_data();
    void autoDeleteSparesPlanStoredMeanwhile();
    void autoDeleteIsLogged_data() { addEngineRows(); }
    void autoDeleteIsLogged();
    void listFiltersByWindowAndStaff_data() { addEngineRows(); }
    void listFiltersByWindowAndStaff();
    void listFollowsEveryChange_data() { addEngineRows(); }
    void listFollowsEveryChange();
    void keptWindowIsTheStatements_data();
    void keptWindowIsTheStatements();
    void keptListIsAFreshRead_data();
    void keptListIsAFreshRead();
    void listWithoutCachesIsTheKeptList_data() { addEngineRows(); }
    void listWithoutCachesIsTheKeptList();
    void typedDates_data();
    void typedDates();
    void saveLocalFirstWhenAsked();

private:
    // Collects the texts of shown messages in messages and replies to questions with the button
    // index in answer, where 0 is Yes and 1 is No. Tests that compare messages after an expected
    // failure clear the list before they go on.
    DatabaseFixture m_db;
    std::unique_ptr<TemporaryHome> m_home; // the user's data folder of one test
    void setUpPlan();
};

KALVORA_TEST(TestPlanRows)

namespace {
// The two starts lie 63 days apart, which leaves room for a date window between them that holds
// neither.
const QDate kStart1(2026, 3, 2);
const QDate kStart2(2026, 5, 4);

// Counts the whole table without a key, so a replace that left a second row under another spelling
// would show.
int patientRows()
{
    return DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients"));
}

// Stores a row as another client does (delete and insert in one transaction), through the
// test's own connection.
bool storeFromOtherClient(const PlanRows::PatientRow &row)
{
    // Works on the fixture's connection, so PlanRows gets no notice of the change and has to find
    // out by itself. The delete and the insert share one transaction, so no reader sees the table
    // without the row in between.
    QSqlDatabase db = DatabaseFixture::admin();
    if (!db.transaction())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"));
    q.addBindValue(row.filename);
    if (!q.exec())
        return false;
    // Just Filename, Name, the image and the eight course slots are written, 3 + 8 * 3 = 27
    // columns. Doctor and the other text columns stay unset even when the given row has them, so
    // such a row does not match a doctor filter.
    QStringList names = {"Filename", "Name", "KLVFileImage"};
    QVariantList values = {row.filename, row.name, row.image};
    for (int k = 0; k < 8; ++k) {
        // Slots count from 0 in the program and from 1 in the table: course[0] goes to
        // Course1Name, Course1Date and Course1Plan. Names and values are appended in the same
        // order, as the binding below goes by position.
        const QString c = QStringLiteral("Course") + QString::number(k + 1);
        names << c + "Name" << c + "Date" << c + "Plan";
        values << row.course[k].name << DatabaseLayer::dateValue(row.course[k].date)
               << row.course[k].planComplete;
    }
    // The number of question marks comes from names, so a column added above needs its value in
    // values but no change here.
    q.prepare(QStringLiteral("INSERT INTO Patients (") + names.join(", ")
              + QStringLiteral(") VALUES (") + QStringList(names.size(), "?").join(", ") + ")");
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning() << q.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

// Every value of the listed rows as the list shows them, a row a line.
QStringList shownRows(const std::optional<QList<PlanRows::ListRow>> &rows)
{
    // A failed select gives a line of its own, so it cannot pass for an empty list when two
    // results are compared.
    if (!rows)
        return {QStringLiteral("select failed")};
    // Comparing two QStrings with == treats null and empty as equal, which would hide a NULL
    // turned into an empty text. Here null becomes <null> and empty becomes a pair of quotes.
    const auto text = [](const QString &t) {
        return t.isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + t + QLatin1Char('"');
    };
    QStringList out;
    for (const PlanRows::ListRow &r : *rows) {
        QStringList cells = {text(r.name),     text(r.ID),      text(r.site),
                             text(r.revision), text(r.doctor),  text(r.resident),
                             text(r.planner),  text(r.emailCC), r.emailOK ? "OK" : "no"};
        // A slot becomes its name, its date or a dash, and a plus when the plan is complete. The
        // first course of setUpPlan reads "Primary"2026-03-02+ and the second "Boost"2026-05-04.
        for (const PlanRows::CourseSlot &slot : r.course)
            cells << text(slot.name)
                    + (slot.date.isValid() ? slot.date.toString(Qt::ISODate) : QStringLiteral("-"))
                    + (slot.planComplete ? QStringLiteral("+") : QString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Reads one column of the row with exactly this key. The name of a column cannot be bound as a
// parameter, so it is joined into the statement, while the key is bound and may hold quotes. A
// NULL comes back as an empty text, so tests that care about NULL ask the fixture for the value
// itself.
QString column(const QString &col, const QString &key)
{
    // col is one of this file's fixed column names.
    return DatabaseFixture::value(QStringLiteral("SELECT ") + col
                                      + QStringLiteral(" FROM Patients WHERE Filename = ?"),
                                  {key})
        .toString();
}
} // namespace

// The temporary home comes first, so whatever the following steps and the test put in the user's
// data folder lands there. setUpPlan comes last because InitGlobals would otherwise be free to
// overwrite the plan. When a QVERIFY fails here, Qt Test skips the test function.
void TestPlanRows::init()
{
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
    setUpPlan();
}

// The hook is cleared first because a test's callback refers to local variables that are gone by
// now. The database is finished while the temporary home still exists, and the home goes last.
void TestPlanRows::cleanup()
{
    PlanRows::setBeforeAutoDeleteForTesting(nullptr);
    m_db.finish();
    m_home.reset();
}

// The plan the tests start from. Name, ID, site and revision make its key, Ada
// Lovelace_1815_Lung_B.klv, which many tests spell out, so a change to one of these four has to be
// made there too. The e-mail text holds a line break on purpose, to be carried through the store
// and the list.
void TestPlanRows::setUpPlan()
{
    using namespace Module1;
    gPatient.Init();
    gPatient.name = QStringLiteral("Ada Lovelace");
    gPatient.ID = QStringLiteral("1815");
    gPatient.site = QStringLiteral("Lung");
    gPatient.revision = QStringLiteral("B");
    gPatient.gender = QStringLiteral("F");
    gPatient.stage = QStringLiteral("T2N0");
    gPatient.protocol = QStringLiteral("RTOG 0236");
    gPatient.misc = QStringLiteral("first plan");
    gPatient.emailcc = QStringLiteral("a@example.org,\nb@example.org");
    gPatient.emailOK = false;
    gDoctorName = QStringLiteral("Dr Babbage");
    gResidentName = QStringLiteral("Dr Somerville");
    gPlannerName = QStringLiteral("Herschel");
    // Every slot is reset, because the rows carry values for all eight courses and not just for
    // the included ones. Completeness alternates: true at indexes 0, 2, 4 and 6, so a shift by one
    // slot would be noticed.
    for (int k = 0; k < 8; ++k) {
        gCourse[k].Init(k);
        gCourse[k].include = false;
        gCourse[k].planComplete = k % 2 == 0;
    }
    gCourse[0].include = true;
    gCourse[0].name = QStringLiteral("Primary");
    // Start dates are set at noon, while the table and the list are compared by date alone.
    gCourse[0].startDate = DateTime::fromDate(kStart1, 12);
    gCourse[0].numDays = 40;
    gCourse[1].include = true;
    gCourse[1].name = QStringLiteral("Boost");
    gCourse[1].startDate = DateTime::fromDate(kStart2, 12);
    gCourse[1].numDays = 5;
}

// Checks the columns one by one against setUpPlan, so two swapped columns of text would fail: no
// two of the text fields hold the same value.
void TestPlanRows::storeWritesEveryColumn()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));

    const QString key = QStringLiteral("Ada Lovelace_1815_Lung_B.klv");
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Name", key), QStringLiteral("Ada Lovelace"));
    QCOMPARE(column("ID", key), QStringLiteral("1815"));
    QCOMPARE(column("Site", key), QStringLiteral("Lung"));
    QCOMPARE(column("Revision", key), QStringLiteral("B"));
    QCOMPARE(column("Doctor", key), QStringLiteral("Dr Babbage"));
    QCOMPARE(column("Resident", key), QStringLiteral("Dr Somerville"));
    QCOMPARE(column("Planner", key), QStringLiteral("Herschel"));
    QCOMPARE(column("Gender", key), QStringLiteral("F"));
    QCOMPARE(column("Stage", key), QStringLiteral("T2N0"));
    QCOMPARE(column("Protocol", key), QStringLiteral("RTOG 0236"));
    QCOMPARE(column("Misc", key), QStringLiteral("first plan"));
    QCOMPARE(column("EmailCC", key), QStringLiteral("a@example.org,\nb@example.org"));
    // Leaves out the key, which is fine as the count above has shown that the table holds a single
    // row. The same goes for the other queries without a WHERE below.
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT EmailOK FROM Patients")).toBool(),
             false);
    QCOMPARE(column("Course1Name", key), QStringLiteral("Primary"));
    QCOMPARE(column("Course2Name", key), QStringLiteral("Boost"));
    QCOMPARE(DatabaseLayer::readDate(
                 DatabaseFixture::value(QStringLiteral("SELECT Course1Date FROM Patients"))),
             kStart1);
    QCOMPARE(DatabaseLayer::readDate(
                 DatabaseFixture::value(QStringLiteral("SELECT Course2Date FROM Patients"))),
             kStart2);
    // A slot without an included course is not left empty: it holds the text "not included" and
    // the day of storing. Automatic deletion and the date windows both depend on this, as later
    // tests show.
    const QDate today = DateTime::now().date();
    for (int k = 3; k <= 8; ++k) {
        const QString n = QString::number(k);
        QCOMPARE(column(QStringLiteral("Course") + n + QStringLiteral("Name"), key),
                 QStringLiteral("not included"));
        QCOMPARE(DatabaseLayer::readDate(DatabaseFixture::value(
                     QStringLiteral("SELECT Course") + n + QStringLiteral("Date FROM Patients"))),
                 today);
    }
    // k is the number in the column name, counted from 1, so k - 1 is the index that setUpPlan
    // used: Course1Plan is true and Course2Plan false. The excluded courses have their value
    // stored as well.
    for (int k = 1; k <= 8; ++k)
        QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT Course") + QString::number(k)
                                        + QStringLiteral("Plan FROM Patients"))
                     .toBool(),
                 (k - 1) % 2 == 0);
    // Nothing writes these.
    QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT Private FROM Patients")).isNull());
    QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT Course1Data FROM Patients")).isNull());
}

// Stores the plan, spoils the globals, fetches the plan and compares. Only values that were
// spoiled first prove anything afterwards, hence the reset patient, the excluded second course and
// the other doctor.
void TestPlanRows::fetchOpensThePlanAgain()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(PlanRows::AddPatientToDatabase());
    // The image is built from the globals, so it is copied here, before they are changed.
    const QByteArray stored = *PlanRows::PlanImage();

    // Another plan is open meanwhile.
    Module1::gPatient.Init();
    Module1::gCourse[1].include = false;
    Module1::gDoctorName = QStringLiteral("someone else");

    QString openedPath;
    // The callback receives the path of a temporary file that holds the image and has to load it
    // before it returns, since the file is removed once the call is over. The path is noted to
    // check just that.
    QVERIFY(PlanRows::OpenPatientFromDatabase(QStringLiteral("Ada Lovelace_1815_Lung_B.klv"),
                                              [&openedPath](const QString &path) {
                                                  openedPath = path;
                                                  return Module1::LoadKLVFile(path);
                                              }));
    QCOMPARE(QFileInfo(openedPath).fileName(), QStringLiteral("KLVTempFileImage.klv"));
    // The private folder is gone with the image.
    QVERIFY(!QFileInfo::exists(openedPath));
    QVERIFY(!QFileInfo::exists(QFileInfo(openedPath).absolutePath()));
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Ada Lovelace"));
    QCOMPARE(Module1::gDoctorName, QStringLiteral("Dr Babbage"));
    QVERIFY(Module1::gCourse[1].include);
    // Building the image again from the loaded plan gives the same bytes, which covers every field
    // written to the document and not just the few compared above.
    QCOMPARE(*PlanRows::PlanImage(), stored);

    // The default opener names the plan after its patient, not after the temporary file.
    Module1::gFileName.clear();
    // The name is cleared first because the load above may have set one, and a leftover would let
    // the comparison below pass or fail for the wrong reason.
    QVERIFY(PlanRows::OpenPatientFromDatabase(QStringLiteral("Ada Lovelace_1815_Lung_B.klv")));
    QCOMPARE(Module1::gFileName, Module1::DefaultDocumentName());
}

// An unknown key fails both the plain fetch and the open, and the open must not run its callback,
// as there is no image to hand over.
void TestPlanRows::fetchOfUnknownKey()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(!PlanRows::GetPatientFromDatabase(QStringLiteral("nobody.klv")));
    bool opened = false;
    QVERIFY(!PlanRows::OpenPatientFromDatabase(QStringLiteral("nobody.klv"),
                                               [&opened](const QString &) {
                                                   opened = true;
                                                   return true;
                                               }));
    QVERIFY(!opened);
    // Compares the complete list: the two failed calls together give a single message, not one
    // each.
    QCOMPARE(m_db.messages, QStringList {"Could not get nobody.klv from database"});
}

void TestPlanRows::fieldTextStoredUnchanged_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    // Texts that would break a statement put together by hand: quotes, comments, placeholder signs
    // of several database drivers, and letters of two, three and four bytes in UTF-8.
    const QList<QPair<const char *, QString>> texts = {
        {"quotes", QStringLiteral("O'Neil \"Jack\" ''")},
        {"semicolon and comment", QStringLiteral("a; b -- c /* d */")},
        {"SQL text", QStringLiteral("x'); DROP TABLE Patients; --")},
        {"backslashes", QStringLiteral("C:\\\\path\\' \\x00")},
        {"question marks and colons", QStringLiteral("? :name $1 %s")},
        {"letters beyond Latin-1", QStringLiteral("Żółć 日本 🙂")},
    };
    for (const QString &engine : {QStringLiteral("local"), QStringLiteral("server")}) {
        for (const auto &[name, text] : texts)
            QTest::addRow("%s: %s", engine == QLatin1String("local") ? "local file" : "SQL server",
                          name)
                << engine << text;
    }
}

// Puts the same awkward text into every text field, then follows the row through storing, listing,
// replacing, fetching and deleting. The key is made of four of these fields, so it holds the text
// four times.
void TestPlanRows::fieldTextStoredUnchanged()
{
    QFETCH(QString, engine);
    QFETCH(QString, text);
    USE_ENGINE(m_db, engine);
    using namespace Module1;
    // Nearly every field gets a prefix of its own. Without it a value written to the wrong column
    // would be equal to the right one and the test would not notice.
    gPatient.name = QStringLiteral("N ") + text;
    gPatient.ID = QStringLiteral("I ") + text;
    gPatient.site = QStringLiteral("S ") + text;
    gPatient.revision = QStringLiteral("R ") + text;
    gPatient.gender = text;
    gPatient.stage = QStringLiteral("St ") + text;
    gPatient.protocol = QStringLiteral("P ") + text;
    gPatient.misc = QStringLiteral("M ") + text;
    gPatient.emailcc = QStringLiteral("E ") + text;
    gDoctorName = QStringLiteral("D ") + text;
    gResidentName = QStringLiteral("Re ") + text;
    gPlannerName = QStringLiteral("Pl ") + text;
    gCourse[0].name = QStringLiteral("C ") + text;
    QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
    // The key is built by the program's own function from the same four fields, not spelled out,
    // because the file name may be put together differently for such characters.
    const QString key = BuildFileName(gPatient.name, gPatient.ID, gPatient.site, gPatient.revision);
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Filename", key), key);
    QCOMPARE(column("Name", key), gPatient.name);
    QCOMPARE(column("ID", key), gPatient.ID);
    QCOMPARE(column("Site", key), gPatient.site);
    QCOMPARE(column("Revision", key), gPatient.revision);
    QCOMPARE(column("Gender", key), gPatient.gender);
    QCOMPARE(column("Stage", key), gPatient.stage);
    QCOMPARE(column("Protocol", key), gPatient.protocol);
    QCOMPARE(column("Misc", key), gPatient.misc);
    QCOMPARE(column("EmailCC", key), gPatient.emailcc);
    QCOMPARE(column("Doctor", key), gDoctorName);
    QCOMPARE(column("Resident", key), gResidentName);
    QCOMPARE(column("Planner", key), gPlannerName);
    QCOMPARE(column("Course1Name", key), gCourse[0].name);

    // The list reads them back the same, and filters by them.
    PlanRows::ListFilter filter;
    // The filter carries the awkward text as well, so the doctor's name has to reach the select
    // unchanged and still match one row.
    filter.doctor = gDoctorName;
    const std::optional<QList<PlanRows::ListRow>> list = PlanRows::SelectPatients(filter);
    QVERIFY(list);
    QCOMPARE(list->size(), 1);
    QCOMPARE(list->first().name, gPatient.name);
    QCOMPARE(list->first().planner, gPlannerName);
    QCOMPARE(list->first().course[0].name, gCourse[0].name);

    // Stored again under the same key: replaced, then fetched and deleted by that key.
    gPatient.misc = QStringLiteral("second ") + text;
    QVERIFY(PlanRows::AddPatientToDatabase());
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Misc", key), gPatient.misc);
    QVERIFY(PlanRows::GetPatientFromDatabase(key));
    // Deletion asks a question first. The fixture's answer is left as it is, and the row is
    // expected to go.
    QVERIFY(PlanRows::DoDeleteDBPatient(key));
    QCOMPARE(patientRows(), 0);
}

// For each engine, a NUL is tried in all thirteen fields, the four other characters in the name,
// and U+FFFF in two more fields. That makes 13 + 4 + 2 = 19 rows an engine.
void TestPlanRows::unstorableCharacterInFieldIsRefused_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("named"); // as the message names it
    const QList<QPair<QString, QString>> others = {
        {QString(QChar(0xFFFE)), QStringLiteral("the character U+FFFE")},
        {QString(QChar(0xFFFF)), QStringLiteral("the character U+FFFF")},
        {QString(QChar(0xD83D)),
         QStringLiteral("an incomplete character (U+D83D without its pair)")},
        {QString(QChar(0xDE00)),
         QStringLiteral("an incomplete character (U+DE00 without its pair)")},
    };
    for (const QString &engine : {QStringLiteral("local"), QStringLiteral("server")}) {
        const char *where = engine == QLatin1String("local") ? "local file" : "SQL server";
        // Course2Name stands for the course names. Its course is included in setUpPlan; the name
        // of an excluded one would not reach the table.
        for (const char *field : {"Name", "ID", "Site", "Revision", "Doctor", "Resident", "Planner",
                                  "Gender", "Stage", "Protocol", "Misc", "EmailCC", "Course2Name"})
            QTest::addRow("%s: %s, NUL", where, field)
                << engine << QString::fromLatin1(field) << QString(QChar(0))
                << QStringLiteral("a NUL character");
        for (const auto &[character, named] : others)
            QTest::addRow("%s: Name, %s", where, qPrintable(named))
                << engine << QStringLiteral("Name") << character << named;
        for (const char *field : {"Site", "Course2Name"})
            QTest::addRow("%s: %s, %s", where, field, qPrintable(others.at(1).second))
                << engine << QString::fromLatin1(field) << others.at(1).first
                << others.at(1).second;
    }
}

// A character the tables cannot keep never reaches a statement: a NUL, at which the server would
// break off and close our connection (the local file would keep it), and U+FFFE, U+FFFF or
// half of a surrogate pair, which the local file gives back as U+FFFD, so the key rebuilt from
// the list would find no row. The message names the field, the stored plan stays as it was.
void TestPlanRows::unstorableCharacterInFieldIsRefused()
{
    QFETCH(QString, engine);
    QFETCH(QString, field);
    QFETCH(QString, character);
    QFETCH(QString, named);
    USE_ENGINE(m_db, engine);
    // A good plan is stored first, so the test can tell a refusal that leaves the old row alone
    // from one that deletes it and then stops.
    QVERIFY(PlanRows::AddPatientToDatabase());
    const QString key = QStringLiteral("Ada Lovelace_1815_Lung_B.klv");

    using namespace Module1;
    // The character sits in the middle of the text, so neither trimming nor a check of the first
    // or last character would deal with it.
    const QString text = QStringLiteral("pasted") + character + QStringLiteral("text");
    // clang-format off
    const QHash<QString, QString *> fields = {
        {"Name", &gPatient.name},
        {"ID", &gPatient.ID},
        {"Site", &gPatient.site},
        {"Revision", &gPatient.revision},
        {"Doctor", &gDoctorName},
        {"Resident", &gResidentName},
        {"Planner", &gPlannerName},
        {"Gender", &gPatient.gender},
        {"Stage", &gPatient.stage},
        {"Protocol", &gPatient.protocol},
        {"Misc", &gPatient.misc},
        {"EmailCC", &gPatient.emailcc},
        {"Course2Name", &gCourse[1].name},
    };
    // clang-format on
    QVERIFY(fields.contains(field));
    *fields.value(field) = text;
    QVERIFY(!PlanRows::AddPatientToDatabase());
    QCOMPARE(m_db.messages,
             QStringList {QStringLiteral("The plan was not stored in the patient database: its "
                                         "field ")
                          + field + QStringLiteral(" holds ") + named + QLatin1Char('.')});
    QCOMPARE(Msg::history().last().informative,
             QStringLiteral("Remove the character (it can come in with pasted text) and save "
                            "again."));
    QCOMPARE(Msg::history().last().icon, Msg::Icon::Warning);
    // The old row is looked up by its old key even when the name, ID, site or revision was
    // changed, as these would give a new key. One row in total means nothing was stored under the
    // new key either.
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Misc", key), QStringLiteral("first plan"));
    QCOMPARE(column("Course2Name", key), QStringLiteral("Boost"));
    // The connection stays: the next store goes through.
    QVERIFY(engine == QLatin1String("local") || Module1::gREALSQLServerConnected);
    *fields.value(field) = QStringLiteral("mended");
    m_db.messages.clear();
    // Now the store succeeds. The rows are not counted, since the outcome depends on the field: a
    // mended name makes a new key and so a second row, a mended doctor replaces the first.
    QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
}

namespace {
// A name whose key (with ID 1815, site Lung, revision B) takes exactly bytes, of letters that
// repeat little, so the server cannot make them smaller: CJK characters (3 bytes of UTF-8),
// Latin letters (1), or letters that grow when case-folded (2, folded 3).
QString nameForKey(qsizetype bytes, char16_t first, int letters, int letterBytes, int foldedBytes)
{
    // What the key holds beside the name: "_1815_Lung_B.klv" is 16 bytes, and those count toward
    // the requested size. The literal has to match the ID, site and revision of setUpPlan.
    const qsizetype rest = QByteArray("_1815_Lung_B.klv").size();
    QString name;
    qsizetype size = rest;
    // Counts each letter at the larger of its plain and folded size. U+023A takes 2 bytes but 3
    // when folded, so it is counted as 3. The loop stops before a letter would exceed the target.
    for (int i = 0; size + std::max(letterBytes, foldedBytes) <= bytes; ++i) {
        // Steps through the letters by 7919, which shares no factor with 20000 or 26, so each
        // letter is used once before one comes again. With 26 letters from a the text begins a, p,
        // e.
        name += QChar(char16_t(first + (i * 7919) % letters));
        size += std::max(letterBytes, foldedBytes);
    }
    // Fills the gap with one-byte letters so the size is met exactly. For letters of 3 bytes that
    // is at most two x.
    while (size < bytes) {
        name += QLatin1Char('x');
        ++size;
    }
    return name;
}
} // namespace

// Both engines take the same names: a key up to the longest the server can index stores and is
// fetched again on both; a longer one is refused with a message before anything is stored, and
// the connection stays.
void TestPlanRows::overlongKeyIsRefusedOnBothEngines()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    const qsizetype limit = DatabaseLayer::kMaxKeyBytes;
    using namespace Module1;
    struct Letters
    {
        // One kind of letter: the first code unit, how many follow on from it, and the UTF-8 bytes
        // of one letter as written and as folded.
        char16_t first;
        int count, bytes, folded;
    };
    // clang-format off
    const QList<Letters> kinds = {
        {0x4E00, 20000, 3, 3}, // CJK ideographs
        {u'a', 26, 1, 1},
        {0x023A, 1, 2, 3}, // A with stroke, folded U+2C65
    };
    // clang-format on
    int stored = 0;
    for (const Letters &kind : kinds) {
        gPatient.name = nameForKey(limit, kind.first, kind.count, kind.bytes, kind.folded);
        const QString key
            = BuildFileName(gPatient.name, gPatient.ID, gPatient.site, gPatient.revision);
        // Confirms that the name really sits on the limit, so the success below and the refusal
        // one byte later test the boundary itself. For U+023A this holds only when the layer
        // counts the folded size.
        QCOMPARE(DatabaseLayer::keyBytes(key), limit);
        QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
        QCOMPARE(patientRows(), ++stored);
        QVERIFY(PlanRows::GetPatientFromDatabase(key));
        QCOMPARE(column("Name", key), gPatient.name);

        // One more byte is enough: limit + 1 is refused, and the message states both numbers. The
        // next round sets a new name, so the extra letter does not carry over.
        gPatient.name += QLatin1Char('x');
        QVERIFY(!PlanRows::AddPatientToDatabase());
        QCOMPARE(m_db.messages,
                 QStringList {QStringLiteral("The plan was not stored in the patient database: "
                                             "its name, ID, site and revision are too long "
                                             "together.")});
        QCOMPARE(Msg::history().last().informative,
                 QStringLiteral("Its key takes %1 bytes, where at most %2 fit. Shorten one of "
                                "them and save again.")
                     .arg(limit + 1)
                     .arg(limit));
        m_db.messages.clear();
    }
    // A thousand CJK characters, beyond what the server can index at all; stored through the
    // layer directly, the insert itself refuses it.
    gPatient.name = nameForKey(3016, 0x4E00, 20000, 3, 3);
    // 3016 bytes are the 16 bytes of the rest and 1000 ideographs of 3 bytes. This first refusal
    // comes from the check before storing and gives the first of the two messages counted below.
    QVERIFY(!PlanRows::AddPatientToDatabase());
    // RowFromPlan and StoreRow together go round the check made by AddPatientToDatabase, so the
    // layer's own limit is what answers here. The row is built all the same, as its length is not
    // looked at until it is stored.
    PlanRows::PatientRow row = *PlanRows::RowFromPlan(QDate(2026, 1, 5));
    QVERIFY(!PlanRows::StoreRow(row));
    QCOMPARE(m_db.messages.size(), 2);
    QCOMPARE(m_db.messages.last(),
             QStringLiteral("MyInsertRecord error: the key takes 3016 bytes, where at most %1 "
                            "fit; the statement was not run.")
                 .arg(limit));
    QCOMPARE(patientRows(), stored);
    QVERIFY(engine == QLatin1String("local") || Module1::gREALSQLServerConnected);
    m_db.messages.clear();
    gPatient.name = QStringLiteral("Ada Lovelace");
    QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
    // Three long keys were stored, one for each kind, and this plan makes the fourth row. No
    // refused attempt has left or removed one.
    QCOMPARE(patientRows(), stored + 1);
}

// StoreRow takes the image as it is, so the bytes need not be a readable plan. They are fetched
// back but not opened.
void TestPlanRows::imageBytesUnchanged()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // Every byte value, and a NUL at each end.
    QByteArray bytes;
    // Runs through 0 to 255 four times and adds one NUL, 1025 bytes in all. The first byte is a
    // NUL too, so treating the image as a C string anywhere on the way would give nothing.
    for (int i = 0; i < 1024; ++i)
        bytes.append(char(i % 256));
    bytes.append('\0');
    PlanRows::PatientRow row = *PlanRows::RowFromPlan(QDate(2026, 1, 5));
    row.image = bytes;
    QVERIFY(PlanRows::StoreRow(row));
    QCOMPARE(*PlanRows::GetPatientFromDatabase(row.filename), bytes);
}

// Misc and the courses are not part of the key, so changing them replaces the row. The revision is
// part of it, so changing that adds a row.
void TestPlanRows::replaceLeavesOneRow()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(PlanRows::AddPatientToDatabase());
    Module1::gPatient.misc = QStringLiteral("second plan");
    Module1::gCourse[2].include = true;
    Module1::gCourse[2].name = QStringLiteral("Third");
    QVERIFY(PlanRows::AddPatientToDatabase());
    QCOMPARE(patientRows(), 1);
    const QString key = QStringLiteral("Ada Lovelace_1815_Lung_B.klv");
    QCOMPARE(column("Misc", key), QStringLiteral("second plan"));
    QCOMPARE(column("Course3Name", key), QStringLiteral("Third"));
    // Another revision is another plan.
    Module1::gPatient.revision = QStringLiteral("C");
    QVERIFY(PlanRows::AddPatientToDatabase());
    QCOMPARE(patientRows(), 2);
}

// Two spellings that differ in letter case are one key on both engines. The row that stays carries
// the later spelling in Filename, which shows that the key is rewritten too and not just the other
// columns.
void TestPlanRows::replaceIgnoresLetterCase()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gPatient.name = QStringLiteral("o'neil");
    QVERIFY(PlanRows::AddPatientToDatabase());
    Module1::gPatient.name = QStringLiteral("O'Neil");
    QVERIFY(PlanRows::AddPatientToDatabase());
    QCOMPARE(patientRows(), 1);
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT Filename FROM Patients")).toString(),
             QStringLiteral("O'Neil_1815_Lung_B.klv"));
}

// A replace deletes the old row and then inserts the new one, so a refused insert must bring the
// old row back. The refusal is set up in the table itself, which lets everything before the insert
// run as usual.
void TestPlanRows::failedInsertKeepsOldRow()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(PlanRows::AddPatientToDatabase());
    // The engine refuses the new row at its insert, after the old row was deleted.
    QSqlQuery q(DatabaseFixture::admin());
    // SQLite gets a trigger that aborts the insert, the server a CHECK constraint. Both look for
    // Misc being exactly "refused", so the row already stored passes and later stores work again
    // as soon as the text differs.
    QVERIFY2(q.exec(engine == QLatin1String("local")
                        ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Patients WHEN "
                                         "NEW.Misc = 'refused' BEGIN SELECT RAISE(ABORT, "
                                         "'refused by test'); END")
                        : QStringLiteral("ALTER TABLE Patients ADD CONSTRAINT refuse CHECK "
                                         "(Misc IS DISTINCT FROM 'refused')")),
             qPrintable(q.lastError().text()));
    Module1::gPatient.misc = QStringLiteral("refused");
    QVERIFY(!PlanRows::AddPatientToDatabase());
    // The order of messages matters: the first comes from the failing insert, the last tells the
    // user that the plan was not stored.
    QVERIFY2(!m_db.messages.isEmpty()
                 && m_db.messages.first().contains(QStringLiteral("error from MyInsertRecord")),
             qPrintable(m_db.messages.join(" | ")));
    QVERIFY(m_db.messages.last().contains(QStringLiteral("was not stored")));
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Misc", QStringLiteral("Ada Lovelace_1815_Lung_B.klv")),
             QStringLiteral("first plan"));

    // No transaction was left open: the next store goes through (after a reconnect on the
    // server, which closes our connection on any failure).
    if (engine == QLatin1String("server")) {
        QVERIFY(!Module1::gREALSQLServerConnected);
        DatabaseLayer::ResetDatabaseConnection();
        QVERIFY(Module1::gREALSQLServerConnected);
    }
    Module1::gPatient.misc = QStringLiteral("accepted");
    m_db.messages.clear();
    QVERIFY2(PlanRows::AddPatientToDatabase(), qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Misc", QStringLiteral("Ada Lovelace_1815_Lung_B.klv")),
             QStringLiteral("accepted"));
}

// The connection breaks before the store begins, not in the middle of it. The store has to notice
// this, clear the connected flag and leave the old row as it was.
void TestPlanRows::droppedConnectionKeepsOldRow()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    QVERIFY(PlanRows::AddPatientToDatabase());
    // The server ends our session (an administrator, a restart): the next store fails.
    QVERIFY(!Module1::gConnectionID.isEmpty());
    // The server ends the backend whose number the program noted when it connected. The check
    // above makes sure there is one, as an empty text would turn into 0.
    QVERIFY(DatabaseFixture::value(QStringLiteral("SELECT pg_terminate_backend(?)"),
                                   {Module1::gConnectionID.toInt()})
                .toBool());
    Module1::gPatient.misc = QStringLiteral("lost");
    QVERIFY(!PlanRows::AddPatientToDatabase());
    QVERIFY(!Module1::gREALSQLServerConnected);
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Misc", QStringLiteral("Ada Lovelace_1815_Lung_B.klv")),
             QStringLiteral("first plan"));
    // Later stores say they stored nothing until the user reconnects.
    m_db.messages.clear();
    QVERIFY(!PlanRows::AddPatientToDatabase());
    QVERIFY(m_db.messages.join(" ").contains(QStringLiteral("not connected")));
}

// Both flags are cleared, so the result does not depend on which of them the engine in use looks
// at. Exactly one message is expected, and the table stays empty.
void TestPlanRows::storeWhileDisconnected()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gREALSQLConnected = false;
    Module1::gREALSQLServerConnected = false;
    QVERIFY(!PlanRows::AddPatientToDatabase());
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY(m_db.messages.first().contains(QStringLiteral("not connected")));
    QCOMPARE(patientRows(), 0);
}

void TestPlanRows::unknownLocationStoresNothing()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    // 2 is the setting of neither engine. The store has to fail with a message instead of falling
    // back to one of them.
    Module1::gPrefs.databaseLocation = 2;
    QVERIFY(!PlanRows::AddPatientToDatabase());
    QVERIFY2(m_db.messages.contains(
                 QStringLiteral("MySQLExecute error: database location constant not recognized")),
             qPrintable(m_db.messages.join(" | ")));
    Module1::gPrefs.databaseLocation = kLocalDatabase;
    QCOMPARE(patientRows(), 0);
}

void TestPlanRows::deleteAsksFirst()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gPatient.name = QStringLiteral("O'Neil");
    QVERIFY(PlanRows::AddPatientToDatabase());
    const QString key = QStringLiteral("O'Neil_1815_Lung_B.klv");
    // The answer is the index of the button. After No the call reports false and the row is still
    // there; after Yes the same call succeeds. The apostrophe in the key also has to survive both
    // the question and the delete.
    m_db.answer = 1; // No
    QVERIFY(!PlanRows::DoDeleteDBPatient(key));
    QCOMPARE(m_db.messages, QStringList {"Delete O'Neil_1815_Lung_B.klv from database?"});
    QCOMPARE(patientRows(), 1);
    m_db.answer = 0; // Yes
    QVERIFY(PlanRows::DoDeleteDBPatient(key));
    QCOMPARE(patientRows(), 0);
}

void TestPlanRows::autoDeleteAtCutOff_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("startBeforeCutOff"); // days; -1: no included course
    QTest::addColumn<int>("courseDays");
    QTest::addColumn<int>("storedBeforeCutOff"); // days
    QTest::addColumn<bool>("deleted");
    struct Case
    {
        const char *name;
        int start, length, stored;
        bool deleted;
    };
    // A course ends at its start plus its length. Starting 10 days before the cut-off with 9 days
    // it ends the day before and the plan goes; with 10 days it ends on the cut-off day and the
    // plan stays. In the last case the course is over by 95 days, but the seven unused slots hold
    // the day of storing, which is the cut-off day, so the plan stays.
    const Case cases[] = {
        {"course ended the day before the cut-off", 10, 9, 20, true},
        {"course ends on the cut-off day", 10, 10, 20, false},
        {"course started before the cut-off, still running", 5, 30, 20, false},
        {"course starts on the cut-off day", 0, 1, 20, false},
        {"stored the day before the cut-off, no course", -1, 0, 1, true},
        {"stored on the cut-off day, no course", -1, 0, 0, false},
        {"course long over, row stored on the cut-off day", 100, 5, 0, false},
    };
    for (const QString &engine : {QStringLiteral("local"), QStringLiteral("server")}) {
        for (const Case &c : cases)
            QTest::addRow("%s: %s", engine == QLatin1String("local") ? "local file" : "SQL server",
                          c.name)
                << engine << c.start << c.length << c.stored << c.deleted;
    }
}

void TestPlanRows::autoDeleteAtCutOff()
{
    QFETCH(QString, engine);
    QFETCH(int, startBeforeCutOff);
    QFETCH(int, courseDays);
    QFETCH(int, storedBeforeCutOff);
    QFETCH(bool, deleted);
    USE_ENGINE(m_db, engine);
    Module1::gPrefs.autoDelete = true;
    Module1::gPrefs.autoDeleteDays = 60;
    // The cut-off comes from the program's own function and every date below is set relative to
    // it, so the cases hold on whatever day the test runs.
    const QDate cutOff = PlanRows::cutOffDay(DateTime::now().date(), 60);

    for (int k = 0; k < 8; ++k)
        Module1::gCourse[k].include = false;
    // With -1 no course is included at all, so all eight slots take the day of storing and that
    // day alone decides.
    if (startBeforeCutOff >= 0) {
        Module1::gCourse[0].include = true;
        Module1::gCourse[0].startDate = DateTime::fromDate(cutOff.addDays(-startBeforeCutOff), 12);
        Module1::gCourse[0].numDays = courseDays;
    }
    // RowFromPlan takes the day of storing as an argument, which is how a row can be given an age.
    // AddPatientToDatabase would use today.
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff.addDays(-storedBeforeCutOff))));
    // A patient being treated now is never touched.
    Module1::gPatient.name = QStringLiteral("Current");
    Module1::gCourse[0].include = true;
    Module1::gCourse[0].startDate = DateTime::today12();
    // Its seven unused slots are 30 days older than the cut-off, so the course that starts today
    // is the one thing that keeps this row.
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff.addDays(-30))));

    // ignoreMessage does more than silence the log: the test fails if the announced message does
    // not come. It is therefore registered only for the cases where a deletion is expected.
    if (deleted)
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral(
                                 "automatic deletion removed Ada Lovelace_1815_Lung_B\\.klv")));
    const std::optional<int> removed = PlanRows::AutoDeletePatients();
    QVERIFY(removed);
    QCOMPARE(*removed, deleted ? 1 : 0);
    QCOMPARE(patientRows(), deleted ? 1 : 2);
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients WHERE Name = ?"),
                                    {QStringLiteral("Current")}),
             1);
    QVERIFY(m_db.messages.isEmpty());
}

void TestPlanRows::autoDeleteOffOrShortDays()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    for (int k = 0; k < 8; ++k)
        Module1::gCourse[k].include = false;
    const QDate today = DateTime::now().date();
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(today.addDays(-45))));

    // With automatic deletion off, even an invalid number of days is left as it is and nothing is
    // removed. The result is 0, not an empty optional, as this is no failure.
    Module1::gPrefs.autoDelete = false;
    Module1::gPrefs.autoDeleteDays = -3;
    QCOMPARE(PlanRows::AutoDeletePatients(), std::optional<int>(0));
    QCOMPARE(Module1::gPrefs.autoDeleteDays, -3);
    QCOMPARE(patientRows(), 1);

    // Below one day counts as 30: a row stored 45 days ago goes.
    Module1::gPrefs.autoDelete = true;
    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression(QStringLiteral("automatic deletion removed")));
    // The number of days is corrected from -3 to 30 in the preferences themselves, not just for
    // this run.
    QCOMPARE(PlanRows::AutoDeletePatients(), std::optional<int>(1));
    QCOMPARE(Module1::gPrefs.autoDeleteDays, 30);
    QCOMPARE(patientRows(), 0);
}

void TestPlanRows::autoDeleteKeepsUnreadablePlan()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gPrefs.autoDelete = true;
    Module1::gPrefs.autoDeleteDays = 10;
    const QDate today = DateTime::now().date();
    // Leaves a single course, which began 400 days ago and ran 40 days, and unused slots dated 300
    // days ago. By its dates the plan is far beyond a cut-off of 10 days, so the unreadable image
    // is the one reason left to keep it.
    Module1::gCourse[1].include = false;
    Module1::gCourse[0].startDate = DateTime::fromDate(today.addDays(-400), 12);
    PlanRows::PatientRow row = *PlanRows::RowFromPlan(today.addDays(-300));
    // The length has to be given because the data begins with a NUL, where a plain C string would
    // end. 4 bytes and the 8 of " damaged" make 12. The space also ends the escape \x9b, which
    // would otherwise take in the letters d and a.
    row.image = QByteArray("\x00\x00\x00\x9b damaged", 12);
    QVERIFY(PlanRows::StoreRow(row));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("automatic deletion kept")));
    QCOMPARE(PlanRows::AutoDeletePatients(), std::optional<int>(0));
    QCOMPARE(patientRows(), 1);
}

// Both rows of the table end in the same result but for different reasons: in the first a stored
// date changes, in the second the dates in the table are equal and the image alone differs.
void TestPlanRows::autoDeleteSparesPlanStoredMeanwhile_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("sameDates"); // false: stored again today
    for (const QString &engine : {QStringLiteral("local"), QStringLiteral("server")}) {
        const char *e = engine == QLatin1String("local") ? "local file" : "SQL server";
        QTest::addRow("%s: stored again with a fresh date", e) << engine << false;
        QTest::addRow("%s: stored again, same dates, a course lengthened", e) << engine << true;
    }
}

// Another client stores a candidate again between the reading of the candidates and their
// deletion: the newer row stays, the other candidates go.
void TestPlanRows::autoDeleteSparesPlanStoredMeanwhile()
{
    QFETCH(QString, engine);
    QFETCH(bool, sameDates);
    USE_ENGINE(m_db, engine);
    Module1::gPrefs.autoDelete = true;
    Module1::gPrefs.autoDeleteDays = 60;
    const QDate cutOff = PlanRows::cutOffDay(DateTime::now().date(), 60);

    // Eight short courses, all over long before the cut-off.
    for (int k = 0; k < 8; ++k) {
        // All eight courses are included, so no slot takes the day of storing and the dates depend
        // on the courses alone. The last one starts 93 days before the cut-off and ends 88 days
        // before it.
        Module1::gCourse[k].include = true;
        Module1::gCourse[k].name = QStringLiteral("C") + QString::number(k + 1);
        Module1::gCourse[k].startDate = DateTime::fromDate(cutOff.addDays(-100 + k), 12);
        Module1::gCourse[k].numDays = 5;
    }
    // Kept as a copy because the globals are changed below and the new version is compared with
    // its key.
    const PlanRows::PatientRow candidate = *PlanRows::RowFromPlan(cutOff.addDays(-50));
    QVERIFY(PlanRows::StoreRow(candidate));
    Module1::gPatient.name = QStringLiteral("Gone");
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff.addDays(-50))));

    // The plan stored again: either today with one course left out (its slot takes today), or
    // with the same dates and its last course running past the cut-off.
    Module1::gPatient.name = candidate.name;
    // With 200 days the last course ends 107 days after the cut-off, although its start date is
    // the same. A deletion that compared just the dates in the table would take the newer row.
    if (sameDates)
        Module1::gCourse[7].numDays = 200;
    else
        Module1::gCourse[7].include = false;
    const PlanRows::PatientRow again = *PlanRows::RowFromPlan(DateTime::now().date());
    // Both versions must share one key. Otherwise the other client would add a row instead of
    // replacing the candidate, and the test would prove nothing.
    QCOMPARE(again.filename, candidate.filename);
    bool stored = false;
    // The hook runs in the gap between choosing and deleting, which a test could not hit by
    // timing. It writes through the fixture's connection, and stored shows afterwards that it ran
    // and succeeded.
    PlanRows::setBeforeAutoDeleteForTesting(
        [&again, &stored] { stored = storeFromOtherClient(again); });

    QTest::ignoreMessage(QtInfoMsg,
                         QRegularExpression(QStringLiteral("automatic deletion removed Gone_")));
    const std::optional<int> removed = PlanRows::AutoDeletePatients();
    QVERIFY(stored);
    QVERIFY2(removed, qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(*removed, 1);
    QCOMPARE(patientRows(), 1);
    QCOMPARE(column("Filename", candidate.filename), candidate.filename);
    // Comparing the image proves that the row left is the newer version and not the old candidate
    // that escaped deletion.
    QCOMPARE(*PlanRows::GetPatientFromDatabase(candidate.filename), again.image);
    QVERIFY(m_db.messages.isEmpty());
}

// Every automatic deletion is appended to the log in the user's data folder: date and time,
// key and cut-off day, one line each, after the lines already there.
void TestPlanRows::autoDeleteIsLogged()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    Module1::gPrefs.autoDelete = true;
    Module1::gPrefs.autoDeleteDays = 30;
    const QDate cutOff = PlanRows::cutOffDay(DateTime::now().date(), 30);
    // Without courses every slot takes the day of storing, so the three rows below are placed
    // around the cut-off by that day alone: two a day before it, one on it.
    for (int k = 0; k < 8; ++k)
        Module1::gCourse[k].include = false;
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff.addDays(-1))));
    // A tab separates the fields of a log line and a line break ends it, so neither may reach the
    // log from a key. Both are expected as spaces.
    Module1::gPatient.name = QStringLiteral("Tab\tand\nline");
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff.addDays(-1))));
    Module1::gPatient.name = QStringLiteral("Kept");
    QVERIFY(PlanRows::StoreRow(*PlanRows::RowFromPlan(cutOff)));

    const QString log = PlanRows::deletionLogFile();
    QCOMPARE(QFileInfo(log).absolutePath(), Paths::userDataFolder());
    QCOMPARE(QFileInfo(log).fileName(), QStringLiteral("KLVDeletions.log"));
    // An entry from earlier is put in the file first, to show that the log is appended to and not
    // written anew.
    QVERIFY(writeBytes(log, "2026-01-01 04:00:00\tearlier.klv\tcut-off 2025-12-02\n"));

    // Registered twice because each call covers one message, and two plans are deleted.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("automatic deletion")));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("automatic deletion")));
    QCOMPARE(PlanRows::AutoDeletePatients(), std::optional<int>(2));
    const QStringList lines = QString::fromUtf8(fileBytes(log)).split('\n');
    QCOMPARE(lines.size(), 4); // three lines and the end of the last
    QCOMPARE(lines.at(0), QStringLiteral("2026-01-01 04:00:00\tearlier.klv\tcut-off 2025-12-02"));
    QCOMPARE(lines.at(3), QString());
    QStringList keys;
    // Three parts separated by tabs: local date and time, the key, and the cut-off day. The key
    // must hold no tab, so a key that broke the line up would not match.
    const QRegularExpression form(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})\t([^\t]+)\tcut-off (\\d{4}-\\d{2}-\\d{2})$"));
    for (int i = 1; i <= 2; ++i) {
        const QRegularExpressionMatch m = form.match(lines.at(i));
        QVERIFY2(m.hasMatch(), qPrintable(lines.at(i)));
        QVERIFY(
            QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        keys << m.captured(2);
        QCOMPARE(m.captured(3), cutOff.toString(Qt::ISODate));
    }
    // The order in which the two plans are deleted is not part of what is tested, so the keys are
    // sorted before the comparison.
    keys.sort();
    QCOMPARE(keys, (QStringList {"Ada Lovelace_1815_Lung_B.klv", "Tab and line_1815_Lung_B.klv"}));
}

namespace {

// The plan as set up, and "Other" of "Dr Other" a day later with course 2 left out.
bool storeTwoPatients()
{
    if (!PlanRows::AddPatientToDatabase())
        return false;
    // Changes the globals and leaves them that way, so a test that builds a row afterwards starts
    // from "Other" and not from the plan of setUpPlan.
    Module1::gPatient.name = QStringLiteral("Other");
    Module1::gDoctorName = QStringLiteral("Dr Other");
    Module1::gCourse[0].startDate = DateTime::fromDate(kStart1.addDays(1), 12);
    Module1::gCourse[1].include = false;
    return PlanRows::AddPatientToDatabase();
}

} // namespace

void TestPlanRows::listFiltersByWindowAndStaff()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(storeTwoPatients());

    // Returns the names sorted, so the comparison does not depend on the order of the rows. A
    // failed select gives a text that equals none of the expected lists.
    auto names = [](const PlanRows::ListFilter &filter) {
        QStringList out;
        if (const auto rows = PlanRows::SelectPatients(filter)) {
            for (const PlanRows::ListRow &r : *rows)
                out << r.name;
        } else {
            out << QStringLiteral("select failed");
        }
        out.sort();
        return out;
    };
    PlanRows::ListFilter all;
    QCOMPARE(names(all), (QStringList {"Ada Lovelace", "Other"}));
    PlanRows::ListFilter window;
    window.firstDay = kStart1;
    window.lastDay = kStart1; // both ends included
    QCOMPARE(names(window), QStringList {"Ada Lovelace"});
    // From 3 March to 3 May. The first plan starts courses on 2 March and 4 May, just outside at
    // both ends, while the other starts on 3 March. A window looks at the days courses start, not
    // at the days they run.
    window.firstDay = kStart1.addDays(1);
    window.lastDay = kStart2.addDays(-1);
    QCOMPARE(names(window), QStringList {"Other"});
    // One day more takes in the start of the second course on 4 May, so the first plan matches
    // through its second slot although its first lies outside.
    window.lastDay = kStart2;
    QCOMPARE(names(window), (QStringList {"Ada Lovelace", "Other"}));
    // A slot without an included course never matches by its day of storing.
    window.firstDay = window.lastDay = DateTime::now().date();
    QCOMPARE(names(window), QStringList {});
    PlanRows::ListFilter doctor;
    // The doctor is stored as "Dr Babbage", so this matches only when letter case is ignored.
    doctor.doctor = QStringLiteral("DR BABBAGE");
    QCOMPARE(names(doctor), QStringList {"Ada Lovelace"});

    const auto rows = PlanRows::SelectPatients(all);
    QVERIFY(rows);
    for (const PlanRows::ListRow &r : *rows) {
        if (r.name != QLatin1String("Ada Lovelace"))
            continue;
        // The third slot has a date as well, the day of storing, so being included is told by the
        // slot's name and not by whether a date is present.
        QVERIFY(r.included(0) && r.included(1) && !r.included(2));
        QCOMPARE(r.course[1].date, kStart2);
        QVERIFY(r.course[0].planComplete && !r.course[1].planComplete);
        QCOMPARE(r.emailCC, QStringLiteral("a@example.org,\nb@example.org"));
        QVERIFY(!r.emailOK);
    }
}

// The rows read last are kept only while nothing changed: a store, a change or a deletion by
// another client or by this program shows at the next list, under every filter.
void TestPlanRows::listFollowsEveryChange()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(PlanRows::AddPatientToDatabase());
    const auto names = [](const PlanRows::ListFilter &filter) {
        QStringList out;
        if (const auto rows = PlanRows::SelectPatients(filter))
            for (const PlanRows::ListRow &r : *rows)
                out << r.name;
        else
            out << QStringLiteral("select failed");
        out.sort();
        return out;
    };
    PlanRows::ListFilter all;
    PlanRows::ListFilter doctor;
    doctor.doctor = QStringLiteral("dr babbage");
    PlanRows::ListFilter window;
    window.firstDay = window.lastDay = kStart1;
    // Reads each filter once before the first change, so there is something to keep. Without this
    // the later lists would be first reads and could not be out of date.
    for (const auto *filter : {&all, &doctor, &window})
        QCOMPARE(names(*filter), QStringList {"Ada Lovelace"});

    // A row built from the plan, then renamed. The key has to be changed along with the name, as
    // RowFromPlan has already put the plan's own key in it.
    PlanRows::PatientRow other = *PlanRows::RowFromPlan(kStart1);
    other.name = QStringLiteral("Cleo");
    other.filename = QStringLiteral("Cleo.klv");
    QVERIFY(storeFromOtherClient(other));
    QCOMPARE(names(all), (QStringList {"Ada Lovelace", "Cleo"}));
    QCOMPARE(names(window), (QStringList {"Ada Lovelace", "Cleo"}));
    {
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("UPDATE Patients SET Doctor = 'Dr Other' WHERE Name = "
                                      "'Ada Lovelace'")));
    }
    // The change touched neither the number of rows nor a key, so noticing it takes more than
    // counting rows.
    QCOMPARE(names(doctor), QStringList {});
    QCOMPARE(names(all), (QStringList {"Ada Lovelace", "Cleo"}));
    {
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Patients WHERE Name = 'Cleo'")));
    }
    QCOMPARE(names(window), QStringList {"Ada Lovelace"});

    // This program's own store and deletion.
    other.name = QStringLiteral("Dora");
    other.filename = QStringLiteral("Dora.klv");
    other.doctor = QStringLiteral("Dr Babbage");
    // Unlike storeFromOtherClient, StoreRow writes the doctor as well, so this row shows up under
    // the doctor's filter.
    QVERIFY(PlanRows::StoreRow(other));
    QCOMPARE(names(doctor), QStringList {"Dora"});
    QCOMPARE(names(window), (QStringList {"Ada Lovelace", "Dora"}));
    m_db.answer = 0; // Yes
    QVERIFY(PlanRows::DoDeleteDBPatient(QStringLiteral("Dora.klv")));
    QCOMPARE(names(doctor), QStringList {});
    QCOMPARE(names(all), QStringList {"Ada Lovelace"});
}

// A date window answered from the kept list of every plan gives the rows the statement gives,
// in its order, also for dates stored with a time of day, impossible days, NULL names and dates,
// and (read by the statement instead) a date that is no text.
void TestPlanRows::keptWindowIsTheStatements_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<bool>("numberDate");
    QTest::addColumn<QStringList>("expected");
    const QDate d(2026, 3, 2);
    // Dates compare as text. "2026-03-02 12:00:00" is longer than "2026-03-02" and so sorts after
    // it, which leaves Bea outside a window that ends on that day.
    QTest::newRow("one day: its bare date, not its noon") << d << d << false << QStringList {"Amy"};
    // 1 to 4 March. Gil matches through the second slot, Cal with a NULL name and Dan with an
    // empty one, as neither is the text "not included". Eve has two dates in the window but no
    // included course.
    QTest::newRow("four days") << d.addDays(-1) << d.addDays(2) << false
                               << QStringList {"Amy", "Bea", "Cal", "Dan", "Gil"};
    // 30 February is no date, but as text it lies between 2026-02-28 and 2026-03-01, so Hal is
    // found. Gil's "2026-03-01T08:00" sorts after the last day and stays out.
    QTest::newRow("an impossible day between")
        << QDate(2026, 2, 28) << QDate(2026, 3, 1) << false << QStringList {"Hal"};
    QTest::newRow("second slot") << d.addDays(3) << d.addDays(3) << false << QStringList {"Fay"};
    QTest::newRow("a date that is a number") << d << d << true << QStringList {"Amy"};
}

void TestPlanRows::keptWindowIsTheStatements()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(bool, numberDate);
    QFETCH(QStringList, expected);
    USE_ENGINE(m_db, QStringLiteral("local"));
    // Rows as other programs may have written them: name, then slot 1 and 2 (name, date).
    struct Raw
    {
        const char *name;
        QVariant name1, date1, name2, date2;
    };
    const QVariant null;
    const QString notIncluded = QString::fromLatin1(PlanRows::kNotIncluded);
    // Gil is inserted first but comes last in the expected lists, so the order has to come from
    // the name and not from the order of inserting.
    QList<Raw> raws = {
        {"Gil", notIncluded, "2026-01-01", "x", "2026-03-01T08:00"},
        {"Amy", "One", "2026-03-02", notIncluded, "2026-03-02"},
        {"Bea", "Two", "2026-03-02 12:00:00", notIncluded, null},
        {"Cal", null, "2026-03-03", notIncluded, null},
        {"Dan", "", "2026-03-04", notIncluded, null},
        {"Eve", notIncluded, "2026-03-02", notIncluded, "2026-03-03"},
        {"Fay", "Six", null, "Seven", "2026-03-05"},
        {"Hal", "Odd", "2026-02-30", notIncluded, null},
    };
    // Ivy's date is stored as a number. SQLite sorts numbers before texts, so it fails the
    // comparison with the first day and Ivy stays out of the result.
    if (numberDate)
        raws.append({"Ivy", "Nine", 20260302, notIncluded, null});
    QSqlQuery q(DatabaseFixture::admin());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Patients (Filename, Name, Course1Name, "
                                     "Course1Date, Course2Name, Course2Date) VALUES (?, ?, ?, ?, "
                                     "?, ?)")));
    for (const Raw &raw : raws) {
        const QVariantList values = {QString::fromLatin1(raw.name) + QStringLiteral(".klv"),
                                     QString::fromLatin1(raw.name),
                                     raw.name1,
                                     raw.date1,
                                     raw.name2,
                                     raw.date2};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    const auto names = [](const std::optional<QList<PlanRows::ListRow>> &rows) {
        QStringList out;
        if (rows)
            for (const PlanRows::ListRow &r : *rows)
                out << r.name;
        return out;
    };
    PlanRows::ListFilter window;
    window.firstDay = first;
    window.lastDay = last;
    // The window as a statement of the engine's own (the rows use slots 1 and 2 only), in the
    // list's order, that of its index: by name first.
    const auto statement = [&q, &notIncluded, &first, &last] {
        QStringList out;
        if (!q.prepare(QStringLiteral(
                "SELECT Name FROM Patients WHERE ((Course1Name IS NULL OR Course1Name <> ?) AND "
                "Course1Date >= ? AND Course1Date <= ?) OR ((Course2Name IS NULL OR Course2Name "
                "<> ?) AND Course2Date >= ? AND Course2Date <= ?) ORDER BY Name")))
            return QStringList {q.lastError().text()};
        // The placeholders repeat in the same order for each slot: the text for an excluded
        // course, the first day, the last day.
        for (int slot = 0; slot < 2; ++slot) {
            q.addBindValue(notIncluded);
            q.addBindValue(DatabaseLayer::dateValue(first));
            q.addBindValue(DatabaseLayer::dateValue(last));
        }
        if (!q.exec())
            return QStringList {q.lastError().text()};
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    QCOMPARE(statement(), expected);
    // Answered from the kept list of every plan (unless a stored date is no text), and read
    // afresh with the caches off: the statement's rows either way.
    QVERIFY(PlanRows::SelectPatients(PlanRows::ListFilter()));
    // The list of every plan, read just before, is what this answer can be taken from. The names
    // are not sorted here, so the order counts as well.
    QCOMPARE(names(PlanRows::SelectPatients(window)), expected);
    {
        // The caches are off until the end of this block, so the same window is read from the
        // table itself.
        const CachesSwitched off(false);
        QCOMPARE(names(PlanRows::SelectPatients(window)), expected);
    }

    // Another client's plan in the window shows at the next list.
    const QVariantList joy
        = {QStringLiteral("Joy.klv"),      QStringLiteral("Joy"), QStringLiteral("Ten"),
           DatabaseLayer::dateValue(last), notIncluded,           null};
    // Prepared anew because statement() uses the same query object and has replaced the insert
    // with its select.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Patients (Filename, Name, Course1Name, "
                                     "Course1Date, Course2Name, Course2Date) VALUES (?, ?, ?, ?, "
                                     "?, ?)")));
    for (int i = 0; i < joy.size(); ++i)
        q.bindValue(i, joy.at(i));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    const QStringList changed = statement();
    // Makes sure the plan really falls into the window; otherwise equal lists would say nothing
    // about noticing a change.
    QVERIFY(changed.contains(QStringLiteral("Joy")));
    QCOMPARE(names(PlanRows::SelectPatients(window)), changed);
    QVERIFY(m_db.messages.isEmpty());
}

void TestPlanRows::keptListIsAFreshRead_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("doctor");
    QTest::newRow("every plan") << false << QString();
    QTest::newRow("a date window") << true << QString();
    QTest::newRow("a doctor's plans") << false << QStringLiteral("dr zoë");
    QTest::newRow("a doctor's plans in a window") << true << QStringLiteral("DR ODD");
}

// A list answered from the kept list of every plan gives the rows a fresh read gives, value for
// value, also for values other programs may have written.
void TestPlanRows::keptListIsAFreshRead()
{
    QFETCH(bool, window);
    QFETCH(QString, doctor);
    USE_ENGINE(m_db, QStringLiteral("local"));
    setUpPlan();
    Module1::gDoctorName = QStringLiteral("Dr Odd");
    QVERIFY(PlanRows::AddPatientToDatabase());

    // One row for each odd value of one column; expr is how the value is written.
    struct Odd
    {
        // The column under test, the expression that stands for its value in the insert, and the
        // value bound to it.
        const char *column;
        const char *expr;
        QVariant value;
    };
    // The bytes FF and FE do not occur in UTF-8. Bound as a byte array and turned into text by
    // CAST, they reach the table as a broken text, which binding a QString could not do.
    const QByteArray badUtf8("Dr \xff\xfe Odd", 10);
    // clang-format off
    const QList<Odd> odds = {
        {"Name", "?", QVariant()},
        {"Name", "?", QString()},
        {"Name", "?", QStringLiteral("")},
        {"Name", "?", QStringLiteral("Zoë Ünal 李")},
        {"Name", "CAST(? AS TEXT)", badUtf8},
        {"Name", "?", QByteArray("blob name")},
        {"Doctor", "?", QStringLiteral("Dr Zoë")},
        {"Doctor", "?", QVariant()},
        {"Doctor", "CAST(? AS TEXT)", badUtf8},
        {"Doctor", "?", QByteArray("DR ODD")},
        {"ID", "?", 42},
        {"EmailCC", "?", 2.5},
        {"EmailOK", "?", 0},
        {"EmailOK", "?", 2},
        {"EmailOK", "?", QStringLiteral("false")},
        {"EmailOK", "?", QStringLiteral("yes")},
        {"EmailOK", "?", 0.0},
        {"EmailOK", "?", QVariant()},
        {"EmailOK", "?", QByteArray("0")},
        {"Course1Name", "?", QVariant()},
        {"Course1Name", "?", QStringLiteral("NOT INCLUDED")},
        {"Course1Name", "?", QStringLiteral("not included ")},
        {"Course1Name", "?", QStringLiteral("Boost ½")},
        {"Course1Name", "CAST(? AS TEXT)", badUtf8},
        {"Course1Name", "?", QByteArray("not included")},
        {"Course1Date", "?", QStringLiteral("2026-03-02 08:00")},
        {"Course1Date", "?", QStringLiteral("2026-03-021")},
        {"Course1Date", "?", QStringLiteral("2026-02-30")},
        {"Course1Date", "?", QStringLiteral("２０２６-03-02")},
        {"Course1Date", "?", QStringLiteral("2026-03-02")},
        {"Course1Date", "?", 20260302},
        {"Course1Date", "?", 2026.5},
        {"Course1Date", "?", QByteArray("2026-03-02")},
        {"Course1Date", "?", QVariant()},
        {"Course1Plan", "?", QStringLiteral("true")},
        {"Course1Plan", "?", 0},
        {"Course1Plan", "?", 7},
        {"Course1Plan", "?", QVariant()},
        {"Course8Name", "?", QStringLiteral("Last")},
        {"Course8Date", "?", QStringLiteral("2026-03-03")},
    };
    // clang-format on
    QSqlQuery q(DatabaseFixture::admin());
    for (qsizetype i = 0; i < odds.size(); ++i) {
        const Odd &odd = odds.at(i);
        // The other columns as a stored plan has them.
        QStringList names = {"Filename", "Doctor", "Course1Name", "Course1Date"};
        QStringList marks(names.size(), QStringLiteral("?"));
        QVariantList values = {QStringLiteral("odd %1.klv").arg(i), QStringLiteral("Dr Odd"),
                               QStringLiteral("One"), QStringLiteral("2026-03-02")};
        // When the column is among the four standard ones, its value is replaced; otherwise it is
        // added at the end. So Doctor takes the place at index 1, while ID becomes a fifth column.
        qsizetype at = names.indexOf(QLatin1String(odd.column));
        if (at < 0) {
            at = names.size();
            names.append(QLatin1String(odd.column));
            marks.append(QString());
            values.append(QVariant());
        }
        marks[at] = QLatin1String(odd.expr);
        values[at] = odd.value;
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO Patients (") + names.join(", ")
                          + QStringLiteral(") VALUES (") + marks.join(", ") + QLatin1Char(')')));
        for (int v = 0; v < values.size(); ++v)
            q.bindValue(v, values.at(v));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    PlanRows::ListFilter filter;
    filter.doctor = doctor;
    if (window) {
        filter.firstDay = QDate(2026, 3, 2);
        filter.lastDay = QDate(2026, 3, 2);
    }
    // The reference is read with the caches off and before anything else, and the list of every
    // plan is loaded after it. The next select then has that kept list to answer from.
    const QStringList fresh
        = withoutCaches([&] { return shownRows(PlanRows::SelectPatients(filter)); });
    QVERIFY(PlanRows::SelectPatients(PlanRows::ListFilter()));
    const QStringList kept = shownRows(PlanRows::SelectPatients(filter));
    // Guards against comparing two nearly empty lists. Without a doctor more than half of the 40
    // odd rows must be there, even in the window; with a doctor at least one.
    QVERIFY(fresh.size() > (doctor.isEmpty() ? odds.size() / 2 : 0));
    QCOMPARE(kept, fresh);
    QVERIFY(m_db.messages.isEmpty());
}

// With the caches off every list is read afresh: the rows the kept list shows, under every
// filter, and another client's store and change, and our own store, at once.
void TestPlanRows::listWithoutCachesIsTheKeptList()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    QVERIFY(storeTwoPatients());

    PlanRows::ListFilter all;
    PlanRows::ListFilter doctor;
    doctor.doctor = QStringLiteral("dr babbage");
    PlanRows::ListFilter window;
    window.firstDay = kStart1;
    window.lastDay = kStart1.addDays(1);
    PlanRows::ListFilter doctorsWindow = window;
    doctorsWindow.doctor = QStringLiteral("DR OTHER");
    const QList<const PlanRows::ListFilter *> filters = {&all, &doctor, &window, &doctorsWindow};
    // Reads all four filters and returns their lists in the order of filters, so index 0 is every
    // plan, 1 the doctor, 2 the window and 3 the doctor in the window.
    const auto everyList = [&filters] {
        QList<QStringList> lists;
        for (const PlanRows::ListFilter *filter : filters) {
            QStringList rows = shownRows(PlanRows::SelectPatients(*filter));
            rows.sort(); // the server gives no fixed order
            lists << rows;
        }
        return lists;
    };
    // Read twice: the second from what was kept.
    everyList();
    const QList<QStringList> kept = everyList();
    // The window covers 2 and 3 March, the first course of either plan, so it shows both. Each of
    // the two doctors has one plan.
    QCOMPARE(kept.at(0).size(), 2);
    QCOMPARE(kept.at(1).size(), 1);
    QCOMPARE(kept.at(2).size(), 2);
    QCOMPARE(kept.at(3).size(), 1);

    const CachesSwitched off(false);
    QCOMPARE(everyList(), kept);
    PlanRows::PatientRow other = *PlanRows::RowFromPlan(kStart1);
    other.name = QStringLiteral("Cleo");
    other.filename = QStringLiteral("Cleo.klv");
    // The globals still hold the plan "Other", whose first course starts on 3 March, so the date
    // is set here explicitly.
    other.course[0].date = kStart1;
    QVERIFY(storeFromOtherClient(other));
    {
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("UPDATE Patients SET Doctor = 'Dr Other' WHERE Name = "
                                      "'Ada Lovelace'")));
    }
    // And this program's own store.
    other.name = QStringLiteral("Dora");
    other.filename = QStringLiteral("Dora.klv");
    other.doctor = QStringLiteral("Dr Babbage");
    QVERIFY(PlanRows::StoreRow(other));
    const QList<QStringList> changed = everyList();
    // Ada, Other, Cleo and Dora make four, and all start a course in the window. "dr babbage" now
    // finds just Dora, since Ada has moved to "Dr Other", where she joins Other. Cleo has no
    // doctor, as storeFromOtherClient does not write one.
    QCOMPARE(changed.at(0).size(), 4);
    QCOMPARE(changed.at(1).size(), 1);
    QCOMPARE(changed.at(2).size(), 4);
    QCOMPARE(changed.at(3).size(), 2);
    QVERIFY(changed.at(0).join('\n').contains(QStringLiteral("\"Cleo\"")));
    // The name is the first cell of a line and stands in quotes, so this tells that the one row
    // found is Dora's.
    QVERIFY(changed.at(1).join('\n').startsWith(QStringLiteral("\"Dora\"")));
    // Turns the caches back on inside the scope of off. What was kept before the changes may still
    // be there, and the lists must nevertheless equal the fresh ones. The objects are undone in
    // reverse order at the end.
    const CachesSwitched on(true);
    QCOMPARE(everyList(), changed);
    QVERIFY(m_db.messages.isEmpty());
}

void TestPlanRows::typedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: refused
    QTest::newRow("SQL form") << "2026-03-02" << QDate(2026, 3, 2);
    QTest::newRow("spaces around") << " 2026-03-02 " << QDate(2026, 3, 2);
    QTest::newRow("leap day") << "2028-02-29" << QDate(2028, 2, 29);
    QTest::newRow("no such day") << "2026-02-30" << QDate();
    QTest::newRow("other form") << "03/02/2026" << QDate();
    // Begins with a valid date, so a parser that stopped after ten characters would accept it. The
    // whole text has to be a date.
    QTest::newRow("SQL text") << "2026-03-02' OR '1'='1" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void TestPlanRows::typedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const std::optional<QDate> parsed = PlanRows::ParseTypedDate(text);
    QCOMPARE(parsed.has_value(), date.isValid());
    if (parsed)
        QCOMPARE(*parsed, date);
    // Every refused text, the empty one included, gives one message, and an accepted one gives
    // none.
    QCOMPARE(m_db.messages.size(), date.isValid() ? 0 : 1);
}

void TestPlanRows::saveLocalFirstWhenAsked()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    // The save dialog is cancelled: the row is stored all the same.
    int dialogs = 0;
    // An empty path is what the dialog returns when it is cancelled. Counting the calls shows
    // whether the dialog was opened at all.
    WindowHooks::plan().saveDialog = [&dialogs](const SaveDialogRequest &) {
        ++dialogs;
        return QString();
    };
    Module1::gPrefs.saveLocalPatient = true;
    QVERIFY(PlanRows::SavePatientToDatabase());
    QCOMPARE(dialogs, 1);
    // Cancelling the local copy must not look like cancelling the whole save, so the flag is
    // expected to be clear again afterwards.
    QVERIFY(!Module1::gUserCanceled);
    QCOMPARE(patientRows(), 1);
    Module1::gPrefs.saveLocalPatient = false;
    QVERIFY(PlanRows::SavePatientToDatabase());
    // Still one: with the preference off, the second save goes to the database without opening the
    // dialog.
    QCOMPARE(dialogs, 1);
    // The callback refers to the local counter dialogs, so it is taken out before that variable
    // goes out of scope.
    WindowHooks::plan().saveDialog = nullptr;
}

#include "tst_plan_rows.moc"
