/*
 * Drives the program's own save and load functions against faults set up on disk, then compares
 * the target's bytes, the entries in its folder and the recorded messages with what was there
 * before. The tests run row by row on a record name, which save() turns into a path and a call, so
 * one test body serves many file types. Each row gets a fresh data root and home folder from
 * init(), because the globals in Module1 and the message history are shared by the whole process.
 * A good first save has to come before the fault, since it supplies the old bytes to compare with.
 */
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/DocumentFixtures.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "files/SettingsFiles.h"
#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "scheduling/HolidayFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

const QByteArray kUsa = "KLV Holidays\n0\t12\t25\t0\t1\tChristmas\t\n";
const QByteArray kDoctors = "KLV Names\nDr Shipped\ttrue\t2\tshipped@example.org\n";

// Lists hidden and system entries too, so that a temporary file left by a failed save, or a FIFO,
// shows up when the list before is compared with the list after.
QStringList entriesBeside(const QString &path)
{
    return QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::System | QDir::Hidden
                                           | QDir::NoDotAndDotDot);
}

PersonClass person(const QString &name)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.address = QStringLiteral("someone@example.org");
    return p;
}

QString userCopy(const QString &relative)
{
    return Paths::userDataFolder() + QLatin1Char('/') + relative;
}

} // namespace

// Every file the program saves or reads, on a full disk and with something other than a
// regular file in its place: a save says so and keeps the old file, a reader says so once and
// neither hangs nor drops what it had.
class TestFileFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init();
    void cleanup();

    void fullDiskKeepsEverySavedFile_data();
    void fullDiskKeepsEverySavedFile();
    void fileSizeLimitGivesTheSystemsReason_data();
    void fileSizeLimitGivesTheSystemsReason();
    void unreadableFileReportedOnce_data();
    void unreadableFileReportedOnce();
    void documentSaveReplacesOnlyAFile_data();
    void documentSaveReplacesOnlyAFile();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TemporaryHome> m_home;
    QString root(const QString &relative) const { return m_root->filePath(relative); }
    // Saves the record the way the program does; path receives the file written.
    bool save(const QString &record, QString *path);
};

// Runs before each data row. Both folders must exist before the data root is pointed at one of
// them and the shipped holiday and staff files are written there. The handler answers 0 at once,
// so no message waits for a user. The history is cleared last, which lets a test count messages
// from zero.
void TestFileFaults::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_home = std::make_unique<TemporaryHome>();
    QVERIFY(m_root->isValid() && m_home->isValid());
    Paths::setDataRootForTesting(m_root->path());
    QVERIFY(writeBytes(root("KLVHolidays/USA.txt"), kUsa));
    QVERIFY(writeBytes(root("KLVStaff/KLVDoctors.txt"), kDoctors));
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::clearHistory();
}

// The data root is reset before the folder it names is removed.
void TestFileFaults::cleanup()
{
    Msg::setHandler({});
    Paths::setDataRootForTesting(QString());
    m_home.reset();
    m_root.reset();
}

// Sets path before it calls the save function, so the caller knows the target even when the save
// fails. The last two lines take the "holiday file" row, and with it any name not matched above,
// so a new record needs its own branch.
bool TestFileFaults::save(const QString &record, QString *path)
{
    using namespace Module1;
    if (record == QLatin1String("plan document")) {
        *path = QDir(GetPatientFolder()).filePath(QStringLiteral("Doe.klv"));
        return SaveKLVFile(*path);
    }
    if (record == QLatin1String("restore document")) {
        *path = RestorePath();
        return SaveRestore();
    }
    if (record == QLatin1String("preferences")) {
        *path = PreferencesPath();
        return SavePreferences();
    }
    if (record == QLatin1String("record-and-verify preferences")) {
        *path = RVPreferencesPath();
        return SaveRVPreferences();
    }
    if (record == QLatin1String("window positions")) {
        *path = WindowsStatesPath();
        return SaveWindowsStates();
    }
    if (record == QLatin1String("staff list")) {
        *path = userCopy(QStringLiteral("KLVStaff/KLVDoctors.txt"));
        return SaveDoctors();
    }
    *path = HolidaysSaveFolder() + QStringLiteral("/Mine.txt");
    return SaveHolidays(*path);
}

void TestFileFaults::fullDiskKeepsEverySavedFile_data()
{
    QTest::addColumn<QString>("record");
    for (const char *record :
         {"plan document", "restore document", "preferences", "record-and-verify preferences",
          "window positions", "staff list", "holiday file"})
        QTest::newRow(record) << record;
}

void TestFileFaults::fullDiskKeepsEverySavedFile()
{
    QFETCH(QString, record);
    using namespace Module1;
    // The home folder, and with it the preferences and the user's data folder, on a small disk.
    FileFaults::SmallFileSystem disk(m_home->path());
    // Without the small file system there is nothing to fill, so the row is skipped rather than
    // failed.
    if (!disk.mounted())
        QSKIP(qPrintable(disk.whyNot()
                         + QStringLiteral("; TestFileIO checks the flush on /dev/full")));

    // The file as the program first writes it.
    LoadPreferences();
    LoadRVPreferences();
    LoadWindowsStates();
    LoadRestore();
    gDoctors.persons = {person(QStringLiteral("Dr Old"))};
    LoadHolidays(QStringLiteral("USA"));
    QString path;
    QVERIFY(save(record, &path));
    const QByteArray old = fileBytes(path);
    QVERIFY(!old.isEmpty());
    // Taken after the first good save, so the list already holds the file itself and any later
    // difference comes from the failed save.
    const QStringList entries = entriesBeside(path);

    // Every record changed, so the new file differs from the old one.
    DocumentFixtures::fillPlan();
    gPrefs.clinicName = QStringLiteral("North Clinic");
    gRVPrefs.databaseHost = QStringLiteral("rv.example.org");
    gWindowsStates.KLVWndwTop = 99;
    gDoctors.persons.append(person(QStringLiteral("Dr New")));
    gHolidays.monthName[6] = QStringLiteral("Juni");

    // The disk is filled only now, because the first save needed room to write the old file.
    QVERIFY(disk.fill());
    Msg::clearHistory();
    QString again;
    QVERIFY2(!save(record, &again), "a save on a full disk reported success");
    // The second save must aim at the same file, or the unchanged bytes checked below would prove
    // nothing.
    QCOMPARE(again, path);
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY2(Msg::history().at(0).text.contains(QLatin1String("could not be saved")),
             qPrintable(Msg::history().at(0).text));
    QCOMPARE(fileBytes(path), old);
    // An equal list means that the failed save left no partial or temporary file beside the old
    // one.
    QCOMPARE(entriesBeside(path), entries);
}

void TestFileFaults::fileSizeLimitGivesTheSystemsReason_data()
{
    fullDiskKeepsEverySavedFile_data();
}

// Under a file size limit every save fails with the system's reason, whether the file is
// larger than the write buffer (the plan documents) or smaller (the rest).
void TestFileFaults::fileSizeLimitGivesTheSystemsReason()
{
    QFETCH(QString, record);
    using namespace Module1;
    LoadPreferences();
    LoadRVPreferences();
    LoadWindowsStates();
    LoadRestore();
    DocumentFixtures::fillPlan();
    gDoctors.persons = {person(QStringLiteral("Dr Old"))};
    LoadHolidays(QStringLiteral("USA"));
    QString path;
    QVERIFY(save(record, &path));
    const QByteArray old = fileBytes(path);
    const QStringList entries = entriesBeside(path);

    Msg::clearHistory();
    // Starts as true, so the check below can pass only if the save itself returned false.
    bool saved = true;
    QString again;
    {
        // The inner block keeps the limit object alive for this one save. It is destroyed before
        // the checks run, so they are made after its lifetime has ended.
        FileFaults::FileSizeLimit limit(16);
        QVERIFY(limit.isSet());
        saved = save(record, &again);
    }
    QVERIFY2(!saved, "a save beyond the file size limit reported success");
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &message = Msg::history().at(0);
    QVERIFY2(message.text.contains(QLatin1String("could not be saved")), qPrintable(message.text));
    QVERIFY2(message.informative.contains(FileFaults::fileTooLargeText()),
             qPrintable(message.informative));
    QCOMPARE(fileBytes(path), old);
    QCOMPARE(entriesBeside(path), entries);
}

void TestFileFaults::unreadableFileReportedOnce_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("kind");
    for (const char *record : {"preferences", "record-and-verify preferences", "window positions",
                               "staff list", "holiday file", "plan document"}) {
        // Six records with three kinds make 18 rows, less the one left out below; the device row
        // after the loops brings the total back to 18.
        for (const char *kind : {"folder", "fifo", "oversized"}) {
            // A document is read as a stream whose counts are checked, not as a whole.
            if (QLatin1String(record) == QLatin1String("plan document")
                && QLatin1String(kind) == QLatin1String("oversized"))
                continue;
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(record, kind))) << record << kind;
        }
    }
    // The device row reads /dev/zero, which never reaches an end, so a reader that waits for end
    // of file would hang here.
    QTest::newRow("plan document, device") << "plan document"
                                           << "device";
}

void TestFileFaults::unreadableFileReportedOnce()
{
    QFETCH(QString, record);
    QFETCH(QString, kind);
    using namespace Module1;
    QString path;
    if (record == QLatin1String("preferences"))
        path = PreferencesPath();
    else if (record == QLatin1String("record-and-verify preferences"))
        path = RVPreferencesPath();
    else if (record == QLatin1String("window positions"))
        path = WindowsStatesPath();
    else if (record == QLatin1String("staff list"))
        path = userCopy(QStringLiteral("KLVStaff/KLVDoctors.txt"));
    else if (record == QLatin1String("holiday file"))
        path = userCopy(QStringLiteral("KLVHolidays/USA.txt"));
    else
        path = kind == QLatin1String("device") ? QStringLiteral("/dev/zero")
                                               : root(QStringLiteral("plan.klv"));
    // The device exists already; the other kinds have to be made at the path first.
    if (kind != QLatin1String("device"))
        QVERIFY(FileFaults::makeThing(kind, path));
    const QString before = FileFaults::kindOf(path);

    DocumentFixtures::fillPlan();
    const QByteArray plan = DocumentFixtures::planBytes();
    gDoctors.persons = {person(QStringLiteral("Dr Kept"))};
    // Set to a value that is not the default, so the empty name expected further down shows that a
    // failed load put the defaults back.
    gPrefs.clinicName = QStringLiteral("changed");
    // The save at start-up leaves what is no file alone; a file too large to be one is
    // damage, which a sound file replaces.
    const bool replaced = kind == QLatin1String("oversized");
    if (record == QLatin1String("preferences")) {
        QVERIFY(!LoadPreferences());
        QCOMPARE(gPrefs.clinicName, QString()); // the defaults
        // For "folder" and "fifo" the save must return false, for "oversized" it must return true.
        // The same rule holds for the two other preference records below.
        QCOMPARE(SavePreferences(), replaced);
    } else if (record == QLatin1String("record-and-verify preferences")) {
        QVERIFY(!LoadRVPreferences());
        QCOMPARE(SaveRVPreferences(), replaced);
    } else if (record == QLatin1String("window positions")) {
        QVERIFY(!LoadWindowsStates());
        QCOMPARE(SaveWindowsStates(), replaced);
    } else if (record == QLatin1String("staff list")) {
        LoadDoctors();
        // The one person set above survives, so a failed load leaves the staff list in memory as
        // it was.
        QCOMPARE(gDoctors.persons.size(), 1);
        QCOMPARE(gDoctors.persons.at(0).name, QStringLiteral("Dr Kept"));
    } else if (record == QLatin1String("holiday file")) {
        // The user's copy is the one chosen: its rules are not swapped for the shipped ones.
        LoadHolidays(QStringLiteral("USA"));
        QVERIFY(gHolidays.dateList.isEmpty());
        // Loaded a second time on purpose: the count of one message below then shows that the same
        // fault is not reported again.
        LoadHolidays(QStringLiteral("USA"));
    } else {
        QVERIFY(!LoadKLVFile(path));
        // Compares the whole plan as bytes, so a load that changed part of it before failing would
        // show.
        QCOMPARE(DocumentFixtures::planBytes(), plan);
    }
    // One message covers the whole sequence: a save refused after a failed load adds no second
    // one.
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY2(Msg::history().at(0).text.contains(QLatin1String("could not be read")),
             qPrintable(Msg::history().at(0).text));
    QCOMPARE(FileFaults::kindOf(path), before);
    // The size shows that the oversized file really was replaced. The staff list and the holiday
    // file are left out because their branches only load.
    if (replaced && record != QLatin1String("staff list")
        && record != QLatin1String("holiday file"))
        QVERIFY(QFileInfo(path).size() < 1000);
}

void TestFileFaults::documentSaveReplacesOnlyAFile_data()
{
    FileFaults::addNonRegularTargets();
}

void TestFileFaults::documentSaveReplacesOnlyAFile()
{
    QFETCH(QString, kind);
    QString path = root(QStringLiteral("docs/plan.klv"));
    QVERIFY(QDir().mkpath(root("docs")));
    // A null character inside a name cannot be made on disk, so this row only builds the path and
    // creates nothing.
    if (kind == QLatin1String("nul"))
        path = root(QStringLiteral("docs/a")) + QChar(0) + QStringLiteral("b.klv");
    else
        QVERIFY(FileFaults::makeThing(kind, path));
    const QStringList entries
        = QDir(root("docs")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(!Module1::SaveKLVFile(path));
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("could not be saved")));
    // The folder must hold the same names as before, so the refused save neither removed the thing
    // in its way nor left a file of its own.
    QCOMPARE(QDir(root("docs")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             entries);
}

KALVORA_TEST(TestFileFaults)
#include "tst_file_faults.moc"
