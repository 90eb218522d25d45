#include "DatabaseFixture.h"
#include "common/TestMain.h"

#include "patientdb/core/PlanRows.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// The local database file itself: a copy on a read-only medium opens, and a file deleted or
// replaced while it is open never gets the saves or the log meant for the old one.
class TestLocalFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readOnlyMediumOpensAndLists_data();
    void readOnlyMediumOpensAndLists();
    void replacedFileKeepsItsOwnPlans_data();
    void replacedFileKeepsItsOwnPlans();
    void listAfterReplacementReadsTheNewFile_data();
    void listAfterReplacementReadsTheNewFile();
    void checkpointsOfSQLiteAreNoReplacement();

private:
    DatabaseFixture m_db;
};

KALVORA_TEST(TestLocalFile)

namespace {

const QString kCheck = QStringLiteral("tst-local-file-check");

// Makes a folder read-only as a CD or a read-only share is. Permission bits do not stop root,
// and the tests may run as root: there the folder gets a read-only bind mount, in a mount
// namespace of this thread's own (made private, so no other process sees the mount; SQLite
// opens its files on this thread). Anyone else loses the write permission of the folder and of
// its files. Either way the test checks that nothing can be created there before it goes on.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder) : m_folder(folder)
    {
        const QByteArray path = QFile::encodeName(folder);
        if (::geteuid() != 0) {
            for (const QString &file : QDir(folder).entryList(QDir::Files))
                ::chmod(QFile::encodeName(QDir(folder).filePath(file)).constData(), 0444);
            m_chmodded = ::chmod(path.constData(), 0555) == 0;
            if (!m_chmodded)
                why = QStringLiteral("chmod: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        static bool ownNamespace = false;
        if (!ownNamespace) {
            if (::unshare(CLONE_NEWNS) != 0
                || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                why = QStringLiteral("no mount namespace of our own for a read-only folder as "
                                     "root: ")
                    + QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            ownNamespace = true;
        }
        m_mounted = ::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (!m_mounted
            || ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                       nullptr)
                != 0)
            why = QStringLiteral("read-only bind mount: ")
                + QString::fromLocal8Bit(std::strerror(errno));
    }
    ~ReadOnlyFolder()
    {
        const QByteArray path = QFile::encodeName(m_folder);
        if (m_mounted)
            ::umount2(path.constData(), MNT_DETACH);
        if (m_chmodded) {
            ::chmod(path.constData(), 0755);
            for (const QString &file : QDir(m_folder).entryList(QDir::Files))
                ::chmod(QFile::encodeName(QDir(m_folder).filePath(file)).constData(), 0644);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    QString why; // empty when the folder was made read-only

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_chmodded = false;
};

bool canCreateIn(const QString &folder)
{
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

// Stores one plan under the name given, through the layer.
bool storePlan(const QString &name, const QByteArray &image = {})
{
    std::optional<PlanRows::PatientRow> row = PlanRows::RowFromPlan(QDate(2026, 3, 2));
    if (!row)
        return false;
    row->name = name;
    row->filename = name + QStringLiteral(".klv");
    if (!image.isEmpty())
        row->image = image;
    return PlanRows::StoreRow(*row);
}

// The names the patient list shows, sorted.
QStringList listedNames()
{
    const std::optional<QList<PlanRows::ListRow>> rows = PlanRows::SelectPatients({});
    if (!rows)
        return {QStringLiteral("(no list)")};
    QStringList names;
    for (const PlanRows::ListRow &row : *rows)
        names << row.name;
    names.sort();
    return names;
}

// The file at path as a program opening it afresh finds it: its integrity check and the names
// of its plans, sorted (with the log beside it, when one is there).
struct FileContent
{
    QString integrity;
    QStringList names;
};
FileContent readFile(const QString &path)
{
    FileContent content;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
        db.setDatabaseName(path);
        if (!db.open())
            return {QStringLiteral("not opened: ") + db.lastError().text(), {}};
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
            content.integrity = q.lastError().text();
        while (q.next())
            content.integrity += q.value(0).toString();
        if (q.exec(QStringLiteral("SELECT Name FROM Patients ORDER BY Name"))) {
            while (q.next())
                content.names << q.value(0).toString();
        } else {
            content.names << q.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(kCheck);
    return content;
}

// The journal mode the file's header names (1 rollback journal, 2 write-ahead log).
int headerJournalMode(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = file.read(20);
    return header.size() == 20 ? header.at(19) : -1;
}

// A copy of the open file as a backup tool makes it, through SQLite.
bool backUp(const QString &path, const QString &backup)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        ok = db.open() && q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.bindValue(0, backup);
        ok = ok && q.exec();
    }
    QSqlDatabase::removeDatabase(kCheck);
    return ok;
}

// With only the layer holding the local file open, as in the program: stores `keep` plans of
// image, backs the file up to backup.rsd beside it, stores `more` plans, then deletes the file
// ("delete"), renames the backup over it ("rename") or has another program copy the backup
// over it in place ("copy"). kept gets the names of the plans stored before the backup.
void storeBackUpAndReplace(const DatabaseFixture &db, const QString &how, const QByteArray &image,
                           int keep, int more, QStringList &kept)
{
    DatabaseFixture::dropAdmin();
    const QString path = db.localFile();
    const QString backup = db.dir.filePath(QStringLiteral("backup.rsd"));
    QFile::remove(backup);
    for (int i = 0; i < keep; ++i) {
        kept << QStringLiteral("Kept %1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(storePlan(kept.last(), image));
    }
    QVERIFY(backUp(path, backup));
    for (int i = 0; i < more; ++i)
        QVERIFY(storePlan(QStringLiteral("After the backup %1").arg(i), image));
    QCOMPARE(listedNames().size(), keep + more);

    if (how == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (how == QLatin1String("rename")) {
        QCOMPARE(
            std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()),
            0);
    } else {
        // Another program writes it, as a restore does (a descriptor of this process closed on
        // the file would drop SQLite's locks on it).
        const QString cp = QStandardPaths::findExecutable(QStringLiteral("cp"));
        QVERIFY(!cp.isEmpty());
        QCOMPARE(QProcess::execute(cp, {backup, path}), 0);
    }
}

} // namespace

void TestLocalFile::init()
{
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestLocalFile::cleanup()
{
    m_db.finish();
}

void TestLocalFile::readOnlyMediumOpensAndLists_data()
{
    QTest::addColumn<bool>("leftInLogMode");
    QTest::newRow("closed by Kalvora") << false;
    QTest::newRow("left with a write-ahead log by another program") << true;
}

// A file on a read-only medium cannot have the -shm beside it that a write-ahead log needs.
// Kalvora leaves every file it closes in rollback-journal mode, and still reads one that
// another program left in log mode; saves are refused as on any read-only file.
void TestLocalFile::readOnlyMediumOpensAndLists()
{
    QFETCH(bool, leftInLogMode);
    // A name that must be written as a URI to reach the engine unchanged.
    const QString folder = m_db.dir.filePath(QStringLiteral("archive ü #1?"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("KLVDatabase.rsd"));
    Module1::gPrefs.databaseLocation = kLocalDatabase;
    Module1::gPrefs.databaseFile = path;
    Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
    QVERIFY2(Module1::gREALSQLConnected, qPrintable(m_db.messages.join(" | ")));
    QVERIFY(storePlan(QStringLiteral("Ada")));
    QVERIFY(storePlan(QStringLiteral("Ben")));
    DatabaseLayer::CloseConnections();
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("KLVDatabase.rsd")});
    if (!leftInLogMode) {
        QCOMPARE(headerJournalMode(path), 1);
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kCheck);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        }
        QSqlDatabase::removeDatabase(kCheck);
        QCOMPARE(headerJournalMode(path), 2);
    }

    {
        ReadOnlyFolder readOnly(folder);
        if (!readOnly.why.isEmpty())
            QSKIP(qPrintable(readOnly.why));
        QVERIFY2(!canCreateIn(folder), "the folder must be read-only for this test");

        Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
        QVERIFY2(Module1::gREALSQLConnected, qPrintable(m_db.messages.join(" | ")));
        QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
        QCOMPARE(listedNames(), (QStringList {"Ada", "Ben"}));

        QVERIFY(!storePlan(QStringLiteral("Cy")));
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY2(m_db.messages.first().startsWith(QStringLiteral("Local database error from "))
                     && m_db.messages.first().contains(
                         QStringLiteral("attempt to write a readonly database")),
                 qPrintable(m_db.messages.first()));
        QCOMPARE(listedNames(), (QStringList {"Ada", "Ben"}));
        DatabaseLayer::CloseConnections();
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("KLVDatabase.rsd")});
    const FileContent content = readFile(path);
    QCOMPARE(content.integrity, QStringLiteral("ok"));
    QCOMPARE(content.names, (QStringList {"Ada", "Ben"}));
}

void TestLocalFile::replacedFileKeepsItsOwnPlans_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("backup renamed over it") << "rename";
    QTest::newRow("backup copied over it in place") << "copy";
}

// A file deleted or replaced under the open connection (as restore and sync tools do) gets
// nothing of it: the next save is refused when no file is left, and otherwise lands in the
// file now at the path, which keeps its own plans and stays sound; the user is told.
void TestLocalFile::replacedFileKeepsItsOwnPlans()
{
    QFETCH(QString, how);
    USE_ENGINE(m_db, QStringLiteral("local"));
    // Enough plans of some size that the restored file and the old log share many pages.
    const QByteArray image(20000, 'p');
    QStringList kept;
    storeBackUpAndReplace(m_db, how, image, 60, 20, kept);
    if (QTest::currentTestFailed())
        return;

    m_db.messages.clear();
    const bool stored = storePlan(QStringLiteral("Later"), image);
    if (how == QLatin1String("delete")) {
        QVERIFY(!stored);
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY2(m_db.messages.first().contains(QStringLiteral("deleted or moved")),
                 qPrintable(m_db.messages.first()));
        QVERIFY(!Module1::gREALSQLConnected);
        DatabaseLayer::CloseConnections();
        // Nothing was made in its place, and no log of the old file lies there for the next.
        QCOMPARE(QDir(m_db.dir.path()).entryList(QDir::Files),
                 QStringList {QStringLiteral("backup.rsd")});
        return;
    }
    QVERIFY2(stored, qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY2(m_db.messages.first().contains(QStringLiteral("replaced")),
             qPrintable(m_db.messages.first()));
    QVERIFY(Module1::gREALSQLConnected);
    QStringList expected = kept;
    expected << QStringLiteral("Later");
    expected.sort();
    QCOMPARE(listedNames(), expected);
    QVERIFY(storePlan(QStringLiteral("Latest"), image));
    DatabaseLayer::CloseConnections();

    expected << QStringLiteral("Latest");
    expected.sort();
    const FileContent content = readFile(m_db.localFile());
    QCOMPARE(content.integrity, QStringLiteral("ok"));
    QCOMPARE(content.names, expected);
}

void TestLocalFile::listAfterReplacementReadsTheNewFile_data()
{
    replacedFileKeepsItsOwnPlans_data();
}

// A list read after the file was deleted or replaced under the open connection (a backup
// restored while Kalvora runs) tells the user as a save does: it lists the file now at the path,
// or nothing when none is left.
void TestLocalFile::listAfterReplacementReadsTheNewFile()
{
    QFETCH(QString, how);
    USE_ENGINE(m_db, QStringLiteral("local"));
    const QByteArray image(2000, 'p');
    QStringList kept;
    storeBackUpAndReplace(m_db, how, image, 12, 1, kept);
    if (QTest::currentTestFailed())
        return;

    m_db.messages.clear();
    if (how == QLatin1String("delete")) {
        QCOMPARE(listedNames(), QStringList {QStringLiteral("(no list)")});
        QCOMPARE(m_db.messages.size(), 1);
        QVERIFY2(m_db.messages.first().contains(QStringLiteral("deleted or moved")),
                 qPrintable(m_db.messages.first()));
        QVERIFY(!Module1::gREALSQLConnected);
        return;
    }
    QCOMPARE(listedNames(), kept);
    QCOMPARE(m_db.messages.size(), 1);
    QVERIFY2(m_db.messages.first().contains(QStringLiteral("replaced")),
             qPrintable(m_db.messages.first()));
    QVERIFY(Module1::gREALSQLConnected);
    // Told once: the file now connected lists on without a word.
    QCOMPARE(listedNames(), kept);
    QCOMPARE(m_db.messages.size(), 1);
}

// SQLite's own checkpoints write the file while it is open: ours (a log of more than 1000
// pages) and another connection's after its commits. Neither is taken for a replacement.
void TestLocalFile::checkpointsOfSQLiteAreNoReplacement()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    const QByteArray image(400000, 'p'); // some 100 pages a plan
    for (int i = 0; i < 25; ++i)
        QVERIFY(storePlan(QStringLiteral("Plan %1").arg(i, 2, 10, QLatin1Char('0')), image));
    {
        QSqlQuery q(DatabaseFixture::admin());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Patients WHERE Name = 'Plan 00'")));
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_checkpoint")));
    }
    QVERIFY(storePlan(QStringLiteral("Plan 25"), image));
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(listedNames().size(), 25);
}

#include "tst_local_file.moc"
