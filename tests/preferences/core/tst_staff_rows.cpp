/*
 * Tests how staff lists move between editor rows and PersonsListClass records, and how the three
 * lists are saved or copied. The tests fill the global lists, set the SQL switches in
 * Module1::gPrefs, call StaffRows, and then look at the return value, the collected messages, the
 * table rows and the files in the user's staff folder. While a list's switch is off it is saved to
 * its file, and while it is on, to its table. init puts the global state in place before each test
 * and cleanup takes it away again.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "preferences/core/MemoryStaffTables.h"
#include "preferences/core/StaffRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using StaffRows::List;
using StaffRows::Row;

// Needed so that addColumn and QFETCH can carry the enum in a QVariant.
Q_DECLARE_METATYPE(StaffRows::List)

namespace {

// Init runs first, so fields not set here have the record's defaults. mailSent is 0 unless a test
// wants to see whether it survives.
PersonClass person(const QString &name, double mailSent = 0)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.email = true;
    p.address = QStringLiteral("someone@example.org");
    p.mailSent = mailSent;
    return p;
}

// Planners leaves the switch by break, so the last return serves that case and no path ends
// without a value.
QString fileOf(List list)
{
    switch (list) {
    case List::Doctors:
        return QStringLiteral("KLVDoctors.txt");
    case List::Residents:
        return QStringLiteral("KLVResidents.txt");
    case List::Planners:
        break;
    }
    return QStringLiteral("KLVPlanners.txt");
}

} // namespace

// The staff editors' rows and records, and the save and copy of the lists with their messages,
// each test in a data root and a home of its own.
class TestStaffRows : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rowsPassTextsUnchanged();
    void mailSentKeptByName_data();
    void mailSentKeptByName();
    void noRowsEmptyTheList();

    void saveMessages_data();
    void saveMessages();
    void copyMessages_data();
    void copyMessages();
    void copyLeavesTheSwitchOff();
    void copyOfAListInItsTableWritesNothing();
    void saveAllReportsOneFailure();
    void copyAllReportsOneFailure();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TemporaryHome> m_home;
    // Shared with PersonsListClass; the test keeps its own pointer to look into rows and to fill
    // refuse.
    std::shared_ptr<MemoryStaffTables> m_tables;
    QStringList m_messages;
    QString userStaffFolder() const
    {
        return Paths::userDataFolder() + QStringLiteral("/KLVStaff");
    }
    // Makes KLVStaff in the data root set by init, as if the application shipped one. Saving to a
    // file succeeds only after this.
    void shipStaffFolder() { QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("root/KLVStaff"))); }
};

KALVORA_TEST(TestStaffRows)

void TestStaffRows::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("root")));
    Paths::setDataRootForTesting(m_dir->filePath(QStringLiteral("root")));
    // Runs once the home and the data root are set, so that any path worked out here lies in the
    // temporary folders.
    Module1::InitGlobals();
    m_messages.clear();
    Msg::setHandler([this](const Msg::Request &r) {
        m_messages << r.text;
        return 0;
    });
    m_tables = std::make_shared<MemoryStaffTables>();
    PersonsListClass::setStaffTables(m_tables);
}

void TestStaffRows::cleanup()
{
    // The global table source, data root and message handler are put back first, and only then are
    // the folders removed.
    PersonsListClass::setStaffTables(nullptr);
    Paths::setDataRootForTesting(QString());
    Msg::setHandler({});
    m_dir.reset();
    m_home.reset();
}

// Rows and records carry the same texts both ways: nothing trimmed, checked or completed, and
// repeated names stay two entries.
void TestStaffRows::rowsPassTextsUnchanged()
{
    // The rows hold what a tidying step would change: leading blanks, mail days that are not all
    // digits, blanks around an address, a wholly empty row, and one name used twice with different
    // data.
    const QList<Row> rows = {
        {QStringLiteral("  Dr Lead"), true, QStringLiteral("9x2"), QStringLiteral(" a@b ")},
        {QString(), false, QString(), QString()},
        {QStringLiteral("Twin"), false, QStringLiteral("1"), QStringLiteral("t1@example.org")},
        {QStringLiteral("Twin"), true, QStringLiteral("7"), QStringLiteral("t2@example.org")},
    };
    PersonsListClass list;
    StaffRows::personsFromRows(list, rows);
    // The count is a field of its own beside the list, so it has to follow the number of records.
    QCOMPARE(list.numPersons, 4);
    QCOMPARE(list.persons.at(0).name, QStringLiteral("  Dr Lead"));
    QCOMPARE(list.persons.at(0).mailDays, QStringLiteral("9x2"));
    QCOMPARE(list.persons.at(0).address, QStringLiteral(" a@b "));
    // An added row saved without typing: no mail days, not the record's default of Mon-Fri.
    QCOMPARE(list.persons.at(1).mailDays, QString());
    QCOMPARE(list.persons.at(1).email, false);
    QCOMPARE(StaffRows::rowsFromPersons(list), rows);
}

void TestStaffRows::mailSentKeptByName_data()
{
    QTest::addColumn<QString>("rowName");
    QTest::addColumn<double>("expected");
    const double sent = 3.9e9;
    // The old list holds Dr Smith with 3.9e9. Names match without regard to letter case, so DR
    // SMITH keeps that value, while Dr Smyth counts as a new person and starts at 0.
    QTest::newRow("same name") << QStringLiteral("Dr Smith") << sent;
    QTest::newRow("letter case changed") << QStringLiteral("DR SMITH") << sent;
    QTest::newRow("renamed") << QStringLiteral("Dr Smyth") << 0.0;
    QTest::newRow("new name") << QStringLiteral("Dr New") << 0.0;
    QTest::newRow("blank added") << QString() << 0.0;
}

// Rebuilding a list keeps who was already mailed today, so the next save does not mail again.
void TestStaffRows::mailSentKeptByName()
{
    QFETCH(QString, rowName);
    QFETCH(double, expected);
    PersonsListClass list;
    // The two values differ, which shows that each row takes the one belonging to its own name.
    list.persons
        = {person(QStringLiteral("Dr Jones"), 3.8e9), person(QStringLiteral("Dr Smith"), 3.9e9)};
    // Assigning persons does not change the count, so it is set by hand.
    list.numPersons = 2;
    StaffRows::personsFromRows(list,
                               {{QStringLiteral("Dr Jones"), true, QString(), QString()},
                                {rowName, true, QString(), QString()}});
    QCOMPARE(list.persons.at(0).mailSent, 3.8e9);
    QCOMPARE(list.persons.at(1).mailSent, expected);
}

void TestStaffRows::noRowsEmptyTheList()
{
    PersonsListClass list;
    list.persons = {person(QStringLiteral("A")), person(QStringLiteral("B"))};
    list.numPersons = 2;
    // The list starts with two persons, so it can be empty afterwards only if the conversion
    // cleared it.
    StaffRows::personsFromRows(list, {});
    QVERIFY(list.persons.isEmpty());
    QCOMPARE(list.numPersons, 0);
}

void TestStaffRows::saveMessages_data()
{
    QTest::addColumn<List>("list");
    // Decides the outcome: the same flag is expected as the return value and as the existence of
    // the file.
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("doctors saved")
        << List::Doctors << true << "The KLVDoctors name list has been sucessfully updated.";
    QTest::newRow("residents saved")
        << List::Residents << true << "The KLVResidents name list has been sucessfully updated.";
    QTest::newRow("planners saved")
        << List::Planners << true << "The KLVPlanners name list has been sucessfully updated.";
    QTest::newRow("doctors failed")
        << List::Doctors << false << "An error ocurred while updating the name list.";
    // This one list says "lists".
    QTest::newRow("residents failed")
        << List::Residents << false << "An error ocurred while updating the name lists.";
    QTest::newRow("planners failed")
        << List::Planners << false << "An error ocurred while updating the name list.";
}

// A list kept in a file is written into "KLVStaff" of the user's folder, which is made only
// when the application ships one; without it the save fails and says so.
void TestStaffRows::saveMessages()
{
    QFETCH(List, list);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    if (folder)
        shipStaffFolder();
    // persons(list) gives the global list itself, so saveList finds the record assigned here.
    StaffRows::persons(list).persons = {person(QStringLiteral("Dr Who"))};
    QCOMPARE(StaffRows::saveList(list), folder);
    QCOMPARE(m_messages, QStringList {message});
    const QString file = userStaffFolder() + QLatin1Char('/') + fileOf(list);
    QCOMPARE(QFileInfo::exists(file), folder);
    // A failed save may not leave an empty staff folder behind either.
    QVERIFY(!QFileInfo::exists(userStaffFolder()) || folder);
    QVERIFY(m_tables->rows.isEmpty());
}

void TestStaffRows::copyMessages_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("doctors copied")
        << List::Doctors << false << "The Doctors SQL name table has been sucessfully updated.";
    QTest::newRow("residents copied")
        << List::Residents << false << "The Residents SQL name table has been sucessfully updated.";
    QTest::newRow("planners copied")
        << List::Planners << false << "The Planners SQL name table has been sucessfully updated.";
    // The three refused rows share one message, so a loop adds them and names each after its
    // table.
    for (const List list : {List::Doctors, List::Residents, List::Planners})
        QTest::addRow("%s refused", qPrintable(StaffRows::tableName(list)))
            << list << true << "An error ocurred while updating the name list.";
}

void TestStaffRows::copyMessages()
{
    QFETCH(List, list);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    // Has to be set before the copy, because storePerson looks at refuse on each call.
    if (refused)
        m_tables->refuse << StaffRows::tableName(list);
    StaffRows::persons(list).persons = {person(QStringLiteral("Dr Who"))};
    QCOMPARE(StaffRows::copyList(list), !refused);
    QCOMPARE(m_messages, QStringList {message});
    // value gives an empty list for an unknown table, so 0 also holds when the refused table was
    // never made.
    QCOMPARE(m_tables->rows.value(StaffRows::tableName(list)).size(), refused ? 0 : 1);
}

// A copy writes the table only: the list stays kept in its file, and the file is not touched.
void TestStaffRows::copyLeavesTheSwitchOff()
{
    // With the folder shipped a file could be written, so its absence below shows that the copy
    // wrote none.
    shipStaffFolder();
    Module1::gDoctors.persons = {person(QStringLiteral("Dr Who"), 3.9e9)};
    QVERIFY(StaffRows::copyToTable(List::Doctors));
    QCOMPARE(Module1::gPrefs.doctorsSQL, false);
    QCOMPARE(m_tables->rows.value(QStringLiteral("Doctors")).size(), 1);
    QCOMPARE(m_tables->rows.value(QStringLiteral("Doctors")).first().mailSent, 3.9e9);
    QVERIFY(!QFileInfo::exists(userStaffFolder() + QStringLiteral("/KLVDoctors.txt")));
    // copyToTable is silent; the messages come with copyList and copyAll.
    QVERIFY(m_messages.isEmpty());
}

void TestStaffRows::copyOfAListInItsTableWritesNothing()
{
    // The table is already where this list is kept, so copyList fails without writing anything to
    // it.
    Module1::gPrefs.plannersSQL = true;
    Module1::gPlanners.persons = {person(QStringLiteral("Dr Who"))};
    QVERIFY(!StaffRows::copyList(List::Planners));
    QCOMPARE(Module1::gPrefs.plannersSQL, true);
    QVERIFY(m_tables->rows.isEmpty());
    QCOMPARE(m_messages, QStringList {"An error ocurred while updating the name list."});
}

// One list that fails spoils the common message, but the others are written all the same.
void TestStaffRows::saveAllReportsOneFailure()
{
    shipStaffFolder();
    Module1::gDoctors.persons = {person(QStringLiteral("Dr A"))};
    Module1::gResidents.persons = {person(QStringLiteral("Dr B"))};
    Module1::gPlanners.persons = {person(QStringLiteral("Dr C"))};
    QVERIFY(StaffRows::saveAll());
    QCOMPARE(m_messages,
             QStringList {"The KLVDoctors, KLVResidents and KLVPlanners name lists "
                          "have been sucessfully updated."});

    m_messages.clear();
    // Removes the files of the first round, so the planners file found at the end must come from
    // the second.
    QVERIFY(QDir(userStaffFolder()).removeRecursively());
    // In this round doctors go to a table that refuses them, residents to one that takes them, and
    // planners still to their file.
    Module1::gPrefs.doctorsSQL = true;
    m_tables->refuse << QStringLiteral("Doctors");
    Module1::gPrefs.residentsSQL = true;
    QVERIFY(!StaffRows::saveAll());
    QCOMPARE(m_messages, QStringList {"An error ocurred while updating the name lists."});
    QCOMPARE(m_tables->rows.value(QStringLiteral("Residents")).size(), 1);
    QVERIFY(QFileInfo::exists(userStaffFolder() + QStringLiteral("/KLVPlanners.txt")));
}

void TestStaffRows::copyAllReportsOneFailure()
{
    Module1::gDoctors.persons = {person(QStringLiteral("Dr A"))};
    Module1::gResidents.persons = {person(QStringLiteral("Dr B"))};
    Module1::gPlanners.persons = {person(QStringLiteral("Dr C"))};
    QVERIFY(StaffRows::copyAll());
    QCOMPARE(m_messages,
             QStringList {"The Doctors, Residents and Planners SQL name tables have "
                          "been sucessfully updated."});

    m_messages.clear();
    // Emptied so that the rows found below come from the second copyAll.
    m_tables->rows.clear();
    // Doctors are now kept in their table, so their copy fails, while the two lists after them are
    // still copied.
    Module1::gPrefs.doctorsSQL = true;
    QVERIFY(!StaffRows::copyAll());
    QCOMPARE(m_messages, QStringList {"An error ocurred while updating the name lists."});
    QVERIFY(!m_tables->rows.contains(QStringLiteral("Doctors")));
    QCOMPARE(m_tables->rows.value(QStringLiteral("Residents")).size(), 1);
    QCOMPARE(m_tables->rows.value(QStringLiteral("Planners")).size(), 1);
    QCOMPARE(Module1::gPrefs.residentsSQL, false);
    QCOMPARE(Module1::gPrefs.plannersSQL, false);
}

#include "tst_staff_rows.moc"
