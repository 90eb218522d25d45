/*
 * Writes staff lists to a database, reads them back and deletes from them, checking the stored
 * rows, the returned flags and the messages raised. Each test fetches an engine name from its data
 * row and selects that engine through the fixture before it touches a table. The usual path is a
 * PersonsListClass stored with UpdateDatabase, read into a second list with ReadFromDatabase and
 * compared as sorted text lines. Where a list cannot show the result, the tests query the table
 * directly. The fixture's message list is shared state: the tests use it to tell a reported
 * failure from a silent one.
 */
#include "DatabaseFixture.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/DateTime.h"
#include "model/PersonsListClass.h"
#include "patientdb/core/SqlStaffTables.h"

#include <algorithm>

// The staff lists kept in the Doctors, Residents and Planners tables, on both engines.
class TestStaffTables : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each data row of each test and cleanup after it, so no test should
    // count on what an earlier row set up.
    void init();
    void cleanup();

    void listRoundTrip_data();
    void listRoundTrip();
    // The rows added here must fill the "engine" column, because the test body fetches it by that
    // name.
    void nameMatchesWithoutCase_data() { addEngineRows(); }
    void nameMatchesWithoutCase();
    void mailSentIsWallClock_data() { addEngineRows(); }
    void mailSentIsWallClock();
    void deleteRemovesTheRow_data() { addEngineRows(); }
    void deleteRemovesTheRow();
    void deleteRollsBackOnFailure_data() { addEngineRows(); }
    void deleteRollsBackOnFailure();
    void nulInFieldIsRefused_data() { addEngineRows(); }
    void nulInFieldIsRefused();
    void notConnected_data() { addEngineRows(); }
    void notConnected();

private:
    DatabaseFixture m_db;
};

KALVORA_TEST(TestStaffTables)

namespace {
// Fields not passed in keep what Init gives them. That includes mailSent, so a test that needs a
// sent time assigns it afterwards.
PersonClass person(const QString &name, bool email, const QString &days, const QString &address)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.email = email;
    p.mailDays = days;
    p.address = address;
    return p;
}

// Turns each person into one line such as "Keep|yes|2||0", so a failed comparison prints readable
// text. The list is taken by value and sorted by name, which leaves the caller's order alone and
// makes the result independent of the order in which the database returns rows. A null and an
// empty string look the same here.
QStringList described(QList<PersonClass> persons)
{
    std::sort(persons.begin(), persons.end(),
              [](const PersonClass &a, const PersonClass &b) { return a.name < b.name; });
    QStringList out;
    for (const PersonClass &p : persons)
        out << p.name + QLatin1Char('|') + (p.email ? "yes" : "no") + QLatin1Char('|') + p.mailDays
                + QLatin1Char('|') + p.address + QLatin1Char('|') + QString::number(p.mailSent);
    return out;
}
} // namespace

void TestStaffTables::init()
{
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestStaffTables::cleanup()
{
    m_db.finish();
}

void TestStaffTables::listRoundTrip_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    // Three tables on two engines give six rows. The values must be streamed in the order of the
    // columns above, engine first.
    for (const char *table : {"Doctors", "Residents", "Planners"}) {
        QTest::addRow("local file: %s", table) << "local" << table;
        QTest::addRow("SQL server: %s", table) << "server" << table;
    }
}

void TestStaffTables::listRoundTrip()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    USE_ENGINE(m_db, engine);
    PersonsListClass list;
    // These names hold a single quote, a semicolon, a non-ASCII letter, double quotes and a
    // question mark. They would break or alter a statement that pasted values into its SQL text.
    // The second person also covers empty mail days and an empty address.
    list.persons = {person(QStringLiteral("O'Brien; DROP TABLE Doctors; --"), true,
                           QStringLiteral("246"), QStringLiteral("ob@example.org")),
                    person(QStringLiteral("Dr Ångström"), false, QString(), QString()),
                    person(QStringLiteral("Dr \"Q\" ?"), true, QStringLiteral("1234567"),
                           QStringLiteral("q@example.org"))};
    // A non-zero time is stored on purpose; otherwise the zero expected after reading would prove
    // nothing.
    list.persons[0].mailSent = DateTime::fromYMD(2026, 12, 1, 4).TotalSeconds();
    list.numPersons = 3;
    QVERIFY2(list.UpdateDatabase(table), qPrintable(m_db.messages.join(" | ")));

    PersonsListClass back;
    back.ReadFromDatabase(table);
    QCOMPARE(back.numPersons, 3);
    // Everything but mailSent, which a list read from its table starts without.
    QList<PersonClass> expected = list.persons;
    expected[0].mailSent = 0;
    QCOMPARE(described(back.persons), described(expected));
    QVERIFY(m_db.messages.isEmpty());
}

// One row goes through three spellings. "dr smith" is inserted, then a single update carries both
// "DR SMITH" and "Dr Smith". Both must match the existing row, so the count stays 1 and the last
// entry wins, including its spelling of the name.
void TestStaffTables::nameMatchesWithoutCase()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PersonsListClass list;
    list.persons = {person(QStringLiteral("dr smith"), false, QStringLiteral("2"),
                           QStringLiteral("old@example.org"))};
    QVERIFY(list.UpdateDatabase(QStringLiteral("Doctors")));
    list.persons = {person(QStringLiteral("DR SMITH"), true, QStringLiteral("23"),
                           QStringLiteral("new@example.org")),
                    person(QStringLiteral("Dr Smith"), true, QStringLiteral("234"),
                           QStringLiteral("last@example.org"))};
    QVERIFY(list.UpdateDatabase(QStringLiteral("Doctors")));
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Doctors")), 1);
    PersonsListClass back;
    back.ReadFromDatabase(QStringLiteral("Doctors"));
    QCOMPARE(described(back.persons), QStringList {"Dr Smith|yes|234|last@example.org|0"});
}

void TestStaffTables::mailSentIsWallClock()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PersonsListClass list;
    list.persons = {person(QStringLiteral("Never"), true, QStringLiteral("2"), QString()),
                    person(QStringLiteral("Sent"), true, QStringLiteral("2"), QString())};
    // The stored text must show these same digits. A conversion between local time and UTC would
    // shift the hour wherever the zone has an offset.
    list.persons[1].mailSent = DateTime::fromYMD(2026, 7, 1, 4, 5, 6).TotalSeconds();
    QVERIFY(list.UpdateDatabase(QStringLiteral("Planners")));
    // The column may arrive as a date-time value or as text, so both are brought to one text form
    // before comparing.
    auto stored = [](const QString &name) {
        const QVariant v = DatabaseFixture::value(
            QStringLiteral("SELECT Mailsent FROM Planners WHERE Name = ?"), {name});
        return v.metaType().id() == QMetaType::QDateTime
            ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            : v.toString();
    };
    // A person with no sent time assigned is stored with this date, not as NULL.
    QCOMPARE(stored(QStringLiteral("Never")), QStringLiteral("1904-01-01 00:00:00"));
    QCOMPARE(stored(QStringLiteral("Sent")), QStringLiteral("2026-07-01 04:05:06"));
}

void TestStaffTables::deleteRemovesTheRow()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PersonsListClass list;
    list.persons = {person(QStringLiteral("O'Hara"), true, QStringLiteral("2"), QString()),
                    person(QStringLiteral("Keep"), true, QStringLiteral("2"), QString())};
    QVERIFY(list.UpdateDatabase(QStringLiteral("Residents")));
    // The lower-case spelling must still find "O'Hara", while the other row stays.
    QVERIFY(SqlStaffTables::deletePerson(QStringLiteral("Residents"), QStringLiteral("o'hara")));
    PersonsListClass back;
    back.ReadFromDatabase(QStringLiteral("Residents"));
    QCOMPARE(described(back.persons), QStringList {"Keep|yes|2||0"});
    // A table outside the three staff tables must be turned down with false.
    QVERIFY(!SqlStaffTables::deletePerson(QStringLiteral("Patients"), QStringLiteral("x")));
}

// Two rows that differ only in letter case go together or not at all: the second delete is
// refused by the database, so the first is rolled back.
void TestStaffTables::deleteRollsBackOnFailure()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    PersonsListClass list;
    list.persons = {person(QStringLiteral("O'Hara"), true, QStringLiteral("2"), QString()),
                    person(QStringLiteral("Keep"), true, QStringLiteral("2"), QString())};
    QVERIFY(list.UpdateDatabase(QStringLiteral("Residents")));
    // The doubled quote is SQL escaping for o'hara. The same text serves the trigger condition and
    // the checks below.
    const QString countHaras
        = QStringLiteral("SELECT COUNT(*) FROM Residents WHERE lower(Name) = 'o''hara'");
    {
        QSqlQuery q(DatabaseFixture::admin());
        // Inserted directly, since UpdateDatabase would match the existing name and change that
        // row instead of adding a second.
        q.prepare(QStringLiteral("INSERT INTO Residents (Name) VALUES (?)"));
        q.addBindValue(QStringLiteral("O'HARA"));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Whichever goes first, deleting the last of the two is refused.
        const QStringList refuse = engine == QLatin1String("local")
            ? QStringList {QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Residents WHEN (")
                           + countHaras
                           + QStringLiteral(") < 2 BEGIN SELECT RAISE(ABORT, "
                                            "'refused'); END")}
            : QStringList {
                QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE "
                               "plpgsql AS $$ BEGIN IF (")
                    + countHaras
                    + QStringLiteral(") < 2 THEN RAISE EXCEPTION 'refused'; END IF; "
                                     "RETURN OLD; END $$"),
                QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Residents FOR "
                               "EACH ROW EXECUTE FUNCTION refuse()")};
        // Order matters: the server's trigger names the function, which must exist first.
        for (const QString &sql : refuse)
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QCOMPARE(DatabaseFixture::count(countHaras), 2);
    QVERIFY(!SqlStaffTables::deletePerson(QStringLiteral("Residents"), QStringLiteral("o'hara")));
    QVERIFY(!m_db.messages.isEmpty());
    QCOMPARE(DatabaseFixture::count(countHaras), 2);
    // Both spellings and "Keep" make three.
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Residents")), 3);
}

// A NUL pasted into a staff member's field is refused before any statement, naming the field;
// the stored member stays as it was.
void TestStaffTables::nulInFieldIsRefused()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // The NUL sits in the middle, so code that stopped at it would see just "x" and store a
    // shortened value.
    const QString nul = QStringLiteral("x") + QChar(0) + QStringLiteral("y");
    PersonsListClass list;
    list.persons = {person(QStringLiteral("Dr") + nul, true, QStringLiteral("2"), QString())};
    QVERIFY(!list.UpdateDatabase(QStringLiteral("Doctors")));
    QCOMPARE(m_db.messages,
             QStringList {"The staff member was not stored in the table Doctors: "
                          "the field Name holds a NUL character."});
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Doctors")), 0);

    list.persons = {
        person(QStringLiteral("Dr A"), true, QStringLiteral("2"), QStringLiteral("a@example.org"))};
    QVERIFY(list.UpdateDatabase(QStringLiteral("Doctors")));
    list.persons[0].address = nul;
    // Cleared because the next check compares the whole list, which proves that exactly one
    // message was raised.
    m_db.messages.clear();
    QVERIFY(!list.UpdateDatabase(QStringLiteral("Doctors")));
    QCOMPARE(m_db.messages,
             QStringList {"The staff member was not stored in the table Doctors: "
                          "the field Address holds a NUL character."});
    QCOMPARE(Msg::history().last().informative,
             QStringLiteral("Remove the character (it can come in with pasted text) and try "
                            "again."));
    QCOMPARE(Msg::history().last().icon, Msg::Icon::Warning);
    PersonsListClass back;
    back.ReadFromDatabase(QStringLiteral("Doctors"));
    QCOMPARE(described(back.persons), QStringList {"Dr A|yes|2|a@example.org|0"});
}

void TestStaffTables::notConnected()
{
    QFETCH(QString, engine);
    USE_ENGINE(m_db, engine);
    // Cleared after the engine is selected, so the tables exist but neither connection counts as
    // open.
    Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
    PersonsListClass list;
    list.persons = {person(QStringLiteral("A"), true, QStringLiteral("2"), QString())};
    QVERIFY(!list.UpdateDatabase(QStringLiteral("Doctors")));
    // The list still holds "A" here. Reading without a connection must empty it and set the count
    // to 0, and neither call may raise a message.
    list.ReadFromDatabase(QStringLiteral("Doctors"));
    QVERIFY(list.persons.isEmpty());
    QCOMPARE(list.numPersons, 0);
    QVERIFY(m_db.messages.isEmpty());
}

#include "tst_staff_tables.moc"
