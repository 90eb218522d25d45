/*
 * Checks how Module1 loads and saves its settings, its restore document and its staff lists, by
 * way of the globals those calls fill. QtTest calls init before and cleanup after each test and
 * each data row, so every run starts with a fresh home folder, data root, message history and set
 * of in-memory staff tables, and with the globals reset. A typical test loads once to have the
 * file created, changes a global, saves, resets the global and loads again, so that what it then
 * sees must come from disk. Outcomes are judged by the returned bool together with the messages in
 * Msg::history.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/DocumentFixtures.h"
#include "files/PlanFiles.h"
#include "files/SettingsFiles.h"
#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// Staff tables that keep their rows in memory.
class MemoryTables : public StaffTables
{
public:
    // Keyed by table name. Tests may fill it directly to act as existing table contents, and
    // storePerson adds to it.
    QMap<QString, QList<PersonClass>> rows;
    QStringList stored; // table names, one per stored person

    std::optional<QList<PersonClass>> readPersons(const QString &table) override
    {
        // A table without rows gives an empty list, not an empty optional, so this reader does not
        // report a failed read.
        return rows.value(table);
    }
    bool storePerson(const QString &table, const PersonClass &person) override
    {
        // Only a store is noted here, so rows that a test puts straight into the map do not count
        // as saved.
        stored.append(table);
        rows[table].append(person);
        return true;
    }
};

PersonClass person(const QString &name)
{
    PersonClass p;
    // Init runs before the two assignments, so nothing it sets can overwrite them.
    p.Init();
    p.name = name;
    p.address = name.toLower().remove(QLatin1Char(' ')) + QStringLiteral("@example.org");
    return p;
}

// Returns the global list itself, so changes made through the reference are what the next save
// writes. A name other than "doctors" or "residents" means the planners, as in loadStaff and
// saveStaff.
PersonsListClass &staffList(const QString &which)
{
    if (which == QLatin1String("doctors"))
        return Module1::gDoctors;
    if (which == QLatin1String("residents"))
        return Module1::gResidents;
    return Module1::gPlanners;
}

// Gives no result; callers judge a load by the list's contents and the message history.
void loadStaff(const QString &which)
{
    if (which == QLatin1String("doctors"))
        Module1::LoadDoctors();
    else if (which == QLatin1String("residents"))
        Module1::LoadResidents();
    else
        Module1::LoadPlanners();
}

bool saveStaff(const QString &which)
{
    if (which == QLatin1String("doctors"))
        return Module1::SaveDoctors();
    if (which == QLatin1String("residents"))
        return Module1::SaveResidents();
    return Module1::SavePlanners();
}

} // namespace

// The settings files, the restore document and the staff list files, each in a preferences
// folder and a data root of its own.
class TestSettingsFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstStartCreatesEveryFile();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void damagedTitle_data();
    void damagedTitle();
    void saveNeverCreatesAMissingFile_data();
    void saveNeverCreatesAMissingFile();
    void unopenableFileIsLeftAlone();
    void noPreferencesFolder();

    void firstRunWritesTheRestoreDocument();
    void restoreCarriesThePlanToTheNextRun();
    void saveRestoreNeedsTheFile();
    void damagedRestoreKeepsPlanAndFile();
    void failedRestoreSaveSaysSo();

    void staffWithoutFolder();
    void staffFileRoundTrip_data();
    void staffFileRoundTrip();
    void staffFromTableThenMissingFile();
    void staffSaveToTableWritesNoFile();
    void emptyListToTable();

private:
    // The HOME to go back to, since init points the variable at a folder that cleanup deletes.
    QByteArray m_home;
    // Owned by the fixture: made in init and deleted in cleanup, so it is valid only while a test
    // runs.
    QTemporaryDir *m_dir = nullptr;
    // Shared with PersonsListClass; the fixture keeps its own pointer to fill the rows and to look
    // at what was stored.
    std::shared_ptr<MemoryTables> m_tables;
    // Asked for anew on each call, because HOME differs from test to test.
    QString prefs() const { return Paths::prefsFolder(); }
    // The staff folder under the data root. init does not create it, so a test that needs it has
    // to.
    QString staffFolder() const { return m_dir->filePath(QStringLiteral("root/KLVStaff")); }
    QString userStaffFolder() const
    {
        return Paths::userDataFolder() + QStringLiteral("/KLVStaff");
    }
};

void TestSettingsFiles::initTestCase()
{
    // Comes before HOME is read, so the value kept is the one in force after the test paths are
    // set up.
    useTestPaths();
    m_home = qgetenv("HOME");
}

void TestSettingsFiles::cleanupTestCase()
{
    qputenv("HOME", m_home);
}

void TestSettingsFiles::init()
{
    m_dir = new QTemporaryDir;
    // The preferences folder lies under the home folder, here a fresh one.
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    // Only the root itself is made, without KLVStaff under it; staffWithoutFolder depends on that.
    QDir(m_dir->path()).mkpath(QStringLiteral("root"));
    Paths::setDataRootForTesting(m_dir->filePath(QStringLiteral("root")));
    Module1::InitGlobals();
    // Answers each message with 0 at once, so a test does not wait for a user. The tests read the
    // texts from the history instead.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    // The history outlives a single test, and many tests compare its exact size.
    Msg::clearHistory();
    m_tables = std::make_shared<MemoryTables>();
    PersonsListClass::setStaffTables(m_tables);
}

void TestSettingsFiles::cleanup()
{
    // Takes this test's tables away from the class, which would otherwise keep using them in the
    // next one.
    PersonsListClass::setStaffTables(nullptr);
    Paths::setDataRootForTesting(QString());
    Msg::setHandler({});
    qputenv("HOME", m_home);
    // Deleting the object also removes the folder from disk, so it comes last, once HOME and the
    // data root no longer point into it.
    delete m_dir;
    m_dir = nullptr;
}

void TestSettingsFiles::firstStartCreatesEveryFile()
{
    QVERIFY(QDir(prefs()).isEmpty());
    // A load that finds no file returns false, yet it writes one with the defaults. The save below
    // succeeds only because of that.
    QVERIFY(!Module1::LoadPreferences());
    QVERIFY(QFileInfo::exists(Module1::PreferencesPath()));
    QVERIFY(Module1::SavePreferences());
    QVERIFY(!Module1::LoadRVPreferences());
    QVERIFY(QFileInfo::exists(Module1::RVPreferencesPath()));
    QVERIFY(Module1::SaveRVPreferences());
    QVERIFY(!Module1::LoadWindowsStates());
    // The window states file has a fixed size. The cast gives both sides of the comparison the
    // same type, as size() returns a qint64.
    QCOMPARE(QFileInfo(Module1::WindowsStatesPath()).size(), qint64(WindowsStateClass::kFileSize));
    QCOMPARE(QFileInfo(Module1::PreferencesPath()).fileName(), QStringLiteral("KLVPreferences"));
    QCOMPARE(QFileInfo(Module1::RVPreferencesPath()).fileName(),
             QStringLiteral("KLVRVPreferences"));
    QCOMPARE(QFileInfo(Module1::WindowsStatesPath()).fileName(),
             QStringLiteral("KLVWindowsStates"));
    // Creating the files on a first start is no error, so no message may appear.
    QVERIFY(Msg::history().isEmpty());

    // The next start finds all three.
    QVERIFY(Module1::LoadPreferences());
    QVERIFY(Module1::LoadRVPreferences());
    QVERIFY(Module1::LoadWindowsStates());
}

void TestSettingsFiles::settingsRoundTrip_data()
{
    // Each row picks a branch in the test that uses it; a name other than "prefs" or "rv" takes
    // the window positions branch.
    QTest::addColumn<QString>("record");
    QTest::newRow("preferences") << "prefs";
    QTest::newRow("record-and-verify") << "rv";
    QTest::newRow("window positions") << "windows";
}

void TestSettingsFiles::settingsRoundTrip()
{
    QFETCH(QString, record);
    using namespace Module1;
    if (record == QLatin1String("prefs")) {
        // The first load returns false because init left no file, and it creates the file that
        // SavePreferences needs.
        QVERIFY(!LoadPreferences());
        gPrefs.clinicName = QStringLiteral("North Clinic");
        gPrefs.doctorsSQL = true;
        QVERIFY(SavePreferences());
        // Wipes the values from memory, so the checks after the next load can pass only with what
        // the file holds.
        gPrefs.Init();
        QVERIFY(LoadPreferences());
        QCOMPARE(gPrefs.clinicName, QStringLiteral("North Clinic"));
        QVERIFY(gPrefs.doctorsSQL);
    } else if (record == QLatin1String("rv")) {
        QVERIFY(!LoadRVPreferences());
        gRVPrefs.databaseHost = QStringLiteral("rv.example.org");
        QVERIFY(SaveRVPreferences());
        gRVPrefs.Init();
        QVERIFY(LoadRVPreferences());
        QCOMPARE(gRVPrefs.databaseHost, QStringLiteral("rv.example.org"));
    } else {
        QVERIFY(!LoadWindowsStates());
        // Two different fields with different values, so a mix-up of positions in the file would
        // show.
        gWindowsStates.CalendarWndwLeft = 333;
        gWindowsStates.PlotWndwHeight = 640;
        QVERIFY(SaveWindowsStates());
        gWindowsStates.Init();
        QVERIFY(LoadWindowsStates());
        QCOMPARE(gWindowsStates.CalendarWndwLeft, 333);
        QCOMPARE(gWindowsStates.PlotWndwHeight, 640);
    }
    QVERIFY(Msg::history().isEmpty());
}

void TestSettingsFiles::damagedTitle_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("message");
    QTest::newRow("preferences") << "prefs"
                                 << "The KLV Preferences file appears to be damaged.";
    QTest::newRow("record-and-verify") << "rv"
                                       << "The RV Preferences file appears to be damaged.";
    QTest::newRow("window positions") << "windows"
                                      << "The KLV Window States file appears to be damaged.";
}

void TestSettingsFiles::damagedTitle()
{
    QFETCH(QString, record);
    QFETCH(QString, message);
    using namespace Module1;
    int beeps = 0;
    // The handler counts into a local variable by reference, so it must be taken off again before
    // the function ends.
    Msg::setBeepHandler([&beeps] { ++beeps; });

    // A file written with its defaults, then its title altered by one letter.
    QString path;
    if (record == QLatin1String("prefs")) {
        // The result does not matter here: this load is only meant to write the default file that
        // is then damaged.
        LoadPreferences();
        path = PreferencesPath();
    } else if (record == QLatin1String("rv")) {
        LoadRVPreferences();
        path = RVPreferencesPath();
    } else {
        LoadWindowsStates();
        path = WindowsStatesPath();
    }
    QByteArray bytes = fileBytes(path);
    // Makes sure that the byte at index 2 exists before it is changed.
    QVERIFY(bytes.size() > 4);
    bytes[2] = 'X';
    QVERIFY(writeBytes(path, bytes));
    // Drops anything said so far, so the count of one below covers only the load of the damaged
    // file.
    Msg::clearHistory();

    InitGlobals();
    bool loaded = false;
    if (record == QLatin1String("prefs")) {
        // Copied after InitGlobals and before the load, to show that the damaged file changes
        // neither of the two fields compared.
        const PrefsClass defaults = gPrefs;
        loaded = LoadPreferences();
        QCOMPARE(gPrefs.toleranceFile, defaults.toleranceFile);
        QCOMPARE(gPrefs.updatesTimeout, defaults.updatesTimeout);
    } else if (record == QLatin1String("rv")) {
        // Not a default value, so finding it again shows that the load leaves the record as it was
        // instead of resetting it.
        gRVPrefs.databaseHost = QStringLiteral("kept.example.org");
        loaded = LoadRVPreferences();
        QCOMPARE(gRVPrefs.databaseHost, QStringLiteral("kept.example.org"));
    } else {
        loaded = LoadWindowsStates();
        QCOMPARE(gWindowsStates.KLVWndwTop, 44);
    }
    // Taken off before the checks below, because a failing check returns from the function at
    // once.
    Msg::setBeepHandler({});
    // A damaged title still counts as loaded: false is kept for a file that is missing or cannot
    // be read. The beep and the message are what report the damage.
    QVERIFY(loaded);
    QCOMPARE(beeps, 1);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().at(0).text, message);
    QCOMPARE(fileBytes(path), bytes); // left for the next save to replace
}

void TestSettingsFiles::saveNeverCreatesAMissingFile_data()
{
    // The same three records apply, so the rows are shared.
    settingsRoundTrip_data();
}

void TestSettingsFiles::saveNeverCreatesAMissingFile()
{
    QFETCH(QString, record);
    using namespace Module1;
    // Starts as true, so the check below passes only if a save really returned false.
    bool saved = true;
    QString path;
    if (record == QLatin1String("prefs")) {
        saved = SavePreferences();
        path = PreferencesPath();
    } else if (record == QLatin1String("rv")) {
        saved = SaveRVPreferences();
        path = RVPreferencesPath();
    } else {
        saved = SaveWindowsStates();
        path = WindowsStatesPath();
    }
    // Without a load before it there is no file, and the save refuses instead of making one.
    QVERIFY(!saved);
    QVERIFY(!QFileInfo::exists(path));
}

void TestSettingsFiles::unopenableFileIsLeftAlone()
{
    using namespace Module1;
    // A folder where the file should be: it cannot be read, and it is not replaced.
    QVERIFY(QDir(prefs()).mkdir(QStringLiteral("KLVPreferences")));
    // A name other than the default, so the comparison below shows that the failed load puts the
    // defaults back.
    gPrefs.clinicName = QStringLiteral("changed");
    QVERIFY(!LoadPreferences());
    PrefsClass defaults;
    defaults.Init();
    QCOMPARE(gPrefs.clinicName, defaults.clinicName);
    QVERIFY(QFileInfo(PreferencesPath()).isDir());
    // Said once by the load, not again by the save that follows it at start-up.
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().at(0).text,
             QStringLiteral("The KLV Preferences file could not be read."));
    QCOMPARE(Msg::history().at(0).informative,
             QStringLiteral("It is not a regular file. Kalvora goes on with the default "
                            "settings."));
    QCOMPARE(Msg::history().at(0).icon, Msg::Icon::Warning);
    // The save fails too, but silently: the history still holds the one message from the load.
    QVERIFY(!SavePreferences());
    QVERIFY(QFileInfo(PreferencesPath()).isDir());
    QCOMPARE(Msg::history().size(), 1);
}

void TestSettingsFiles::noPreferencesFolder()
{
    using namespace Module1;
    // A home folder that is a plain file has no preferences folder under it.
    const QString blocked = m_dir->filePath(QStringLiteral("plain"));
    QVERIFY(writeBytes(blocked, "x"));
    // Replaces the HOME set by init for this test only; cleanup puts the first value back.
    qputenv("HOME", QFile::encodeName(blocked));
    // With no folder to be had the path is empty, and each load and save below returns false
    // without a message.
    QVERIFY(PreferencesPath().isEmpty());
    QVERIFY(!LoadPreferences());
    QVERIFY(!SavePreferences());
    QVERIFY(!LoadRVPreferences());
    QVERIFY(!SaveRVPreferences());
    QVERIFY(!LoadWindowsStates());
    QVERIFY(!SaveWindowsStates());
    // Fails here, although with a usable folder a missing restore document makes LoadRestore
    // return true.
    QVERIFY(!LoadRestore());
    QVERIFY(!SaveRestore());
    QVERIFY(Msg::history().isEmpty());
}

void TestSettingsFiles::firstRunWritesTheRestoreDocument()
{
    // Taken straight after init, so these are the bytes of an empty plan.
    const QByteArray fresh = DocumentFixtures::planBytes();
    QVERIFY(!QFileInfo::exists(Module1::RestorePath()));
    // Unlike the settings loads, this one returns true when it had to create the file.
    QVERIFY(Module1::LoadRestore());
    QCOMPARE(QFileInfo(Module1::RestorePath()).fileName(), QStringLiteral("KLVRestore"));
    QVERIFY(QFileInfo::exists(Module1::RestorePath()));
    // Fills the globals so that the second load has something to replace; afterwards the bytes
    // must be those of the empty plan again.
    DocumentFixtures::fillPlan();
    QVERIFY(Module1::LoadRestore());
    QCOMPARE(DocumentFixtures::planBytes(), fresh);
    QCOMPARE(Module1::gPatient.name, QString());
    // Loading the restore document must not make it the plan's current file name.
    QVERIFY(Module1::gFileName.isEmpty());
}

void TestSettingsFiles::restoreCarriesThePlanToTheNextRun()
{
    // Creates the document, without which SaveRestore below would return false.
    QVERIFY(Module1::LoadRestore());
    DocumentFixtures::fillPlan();
    const QByteArray plan = DocumentFixtures::planBytes();
    QVERIFY(Module1::SaveRestore());

    // Stands for a new start of the program: the plan is gone from memory and can come back only
    // from the document.
    Module1::InitGlobals();
    // Four default-built entries replace whatever the list held, so no earlier tolerance row is
    // left in memory when the document is read.
    Module1::gTolerance = QList<ToleranceClass>(4);
    QVERIFY(Module1::LoadRestore());
    QCOMPARE(DocumentFixtures::planBytes(), plan);
    QVERIFY(Module1::gFileName.isEmpty());
}

void TestSettingsFiles::saveRestoreNeedsTheFile()
{
    QVERIFY(!Module1::SaveRestore());
    QVERIFY(!QFileInfo::exists(Module1::RestorePath()));
}

void TestSettingsFiles::damagedRestoreKeepsPlanAndFile()
{
    QVERIFY(Module1::LoadRestore());
    // Keeps the first 700 bytes. left() returns everything when there are fewer, so the test
    // relies on the document being longer.
    const QByteArray cut = fileBytes(Module1::RestorePath()).left(700);
    QVERIFY(writeBytes(Module1::RestorePath(), cut));
    DocumentFixtures::fillPlan();
    const QByteArray plan = DocumentFixtures::planBytes();
    // A cut document makes the load return false, unlike a damaged settings title.
    QVERIFY(!Module1::LoadRestore());
    // The plan is unchanged byte for byte, so nothing read before the cut may have reached the
    // globals.
    QCOMPARE(DocumentFixtures::planBytes(), plan);
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("KLVRestore")));
    QCOMPARE(fileBytes(Module1::RestorePath()), cut);
}

void TestSettingsFiles::failedRestoreSaveSaysSo()
{
    // A folder in the file's place makes the save fail. In contrast to SavePreferences in the same
    // situation, SaveRestore says so itself.
    QVERIFY(QDir(prefs()).mkdir(QStringLiteral("KLVRestore")));
    QVERIFY(!Module1::SaveRestore());
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("could not be saved")));
    QVERIFY(QFileInfo(Module1::RestorePath()).isDir());
}

void TestSettingsFiles::staffWithoutFolder()
{
    for (const QString &which :
         {QStringLiteral("doctors"), QStringLiteral("residents"), QStringLiteral("planners")}) {
        // Without a staff folder the load leaves the list empty and says nothing.
        loadStaff(which);
        QVERIFY(staffList(which).persons.isEmpty());
        // Gives the save something to write, so its false result is not due to an empty list.
        staffList(which).persons.append(person(QStringLiteral("Dr Who")));
        QVERIFY2(!saveStaff(which), qPrintable(which));
    }
    QVERIFY(Msg::history().isEmpty());
    QVERIFY(!QFileInfo::exists(staffFolder()));
    // The failed save must not create the user's folder either.
    QVERIFY(!QFileInfo::exists(userStaffFolder()));
}

void TestSettingsFiles::staffFileRoundTrip_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("doctors") << "doctors"
                             << "KLVDoctors.txt";
    QTest::newRow("residents") << "residents"
                               << "KLVResidents.txt";
    QTest::newRow("planners") << "planners"
                              << "KLVPlanners.txt";
}

void TestSettingsFiles::staffFileRoundTrip()
{
    QFETCH(QString, which);
    QFETCH(QString, fileName);
    // An empty folder under the data root is enough for the save to go ahead; without it,
    // staffWithoutFolder shows that it fails.
    QVERIFY(QDir().mkpath(staffFolder()));
    PersonsListClass &list = staffList(which);
    list.persons = {person(QStringLiteral("Ann Able")), person(QStringLiteral("Ben Baker"))};
    // Kept in step with the two persons assigned above.
    list.numPersons = 2;
    QVERIFY(saveStaff(which));
    // Saved in the user's folder; the folder beside the application stays as shipped.
    QVERIFY(QFileInfo::exists(QDir(userStaffFolder()).filePath(fileName)));
    QVERIFY(QDir(staffFolder()).isEmpty());
    // The doctorsSQL, residentsSQL and plannersSQL flags are not switched on here, so nothing may
    // go to the tables.
    QVERIFY(m_tables->stored.isEmpty());

    // Empties the global through the reference, so both persons below must come from the file.
    list.Init();
    loadStaff(which);
    QCOMPARE(list.persons.size(), 2);
    // Looking at the second entry also shows that the order is kept.
    QCOMPARE(list.persons.at(1).name, QStringLiteral("Ben Baker"));
    QCOMPARE(list.persons.at(1).address, QStringLiteral("benbaker@example.org"));
}

void TestSettingsFiles::staffFromTableThenMissingFile()
{
    QVERIFY(QDir().mkpath(staffFolder()));
    // Written straight into the map, as if the table had held these rows before the program
    // started.
    m_tables->rows[QStringLiteral("Doctors")]
        = {person(QStringLiteral("Dr Table")), person(QStringLiteral("Dr Row"))};
    // The flag chooses where LoadDoctors reads from: the table when true, the file when false.
    Module1::gPrefs.doctorsSQL = true;
    Module1::LoadDoctors();
    QCOMPARE(Module1::gDoctors.persons.size(), 2);
    // Back to the file source, which has no file: the list stays as it was.
    Module1::gPrefs.doctorsSQL = false;
    Module1::LoadDoctors();
    QCOMPARE(Module1::gDoctors.persons.size(), 2);
    QCOMPARE(Module1::gDoctors.persons.at(0).name, QStringLiteral("Dr Table"));
    QVERIFY(Msg::history().isEmpty());
}

void TestSettingsFiles::staffSaveToTableWritesNoFile()
{
    QVERIFY(QDir().mkpath(staffFolder()));
    Module1::gPrefs.residentsSQL = true;
    // Only the list is set, not numPersons, and still both persons must be stored.
    Module1::gResidents.persons
        = {person(QStringLiteral("Res One")), person(QStringLiteral("Res Two"))};
    QVERIFY(Module1::SaveResidents());
    // One entry per person, both under the same table name.
    QCOMPARE(m_tables->stored,
             QStringList({QStringLiteral("Residents"), QStringLiteral("Residents")}));
    // The folder exists, so a file save would have been possible; the flag alone keeps it from
    // happening.
    QVERIFY(QDir(staffFolder()).isEmpty());
    QVERIFY(!QFileInfo::exists(userStaffFolder()));
}

void TestSettingsFiles::emptyListToTable()
{
    Module1::gPrefs.plannersSQL = true;
    // Saving no persons to a table is a success that stores nothing.
    QVERIFY(Module1::SavePlanners());
    QVERIFY(m_tables->stored.isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc code has to be included here,
// after the declaration.
KALVORA_TEST(TestSettingsFiles)
#include "tst_settings_files.moc"
