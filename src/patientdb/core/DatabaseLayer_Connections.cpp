#include "patientdb/core/DatabaseLayer_Private.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/SecretStore.h"
#include "patientdb/core/LocalFileIdentity.h"
#include "patientdb/core/ServerLogin.h"
#include "patientdb/core/SqlStaffTables.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUrl>
#include <sqlite3.h>

// The connections of the patient database: opening the local file and the server, the
// start-up fall-back, the reconnect and the closing, and the version of the local file's data.
namespace DatabaseLayer {

using namespace detail;

namespace {

const QString kDefaultDatabaseName = QStringLiteral("KLVDatabase");
const QString kLocalDriver = QStringLiteral("QSQLITE");
const QString kRemoteDriver = QStringLiteral("QPSQL");

bool s_localFallback = false;
// How the last server connect failed.
enum class ServerFailure { Unreachable, LoginRefused, TablesNotMade };
ServerFailure s_serverFailure = ServerFailure::Unreachable;
QString s_localPath;
// For the data version of the local file: its openings, and our statements that may have
// written to it since (the engine counts only the commits of other connections).
qint64 s_localOpenings = 0;
qint64 s_localWrites = 0;
// The openings of the server connection: a list read before a reconnect is read anew.
qint64 s_remoteOpenings = 0;
// The file the local connection has open, to tell before each write that it is still the one
// at its path.
LocalFileIdentity s_localFile;
// The local file was opened as one that never changes: a file in write-ahead-log mode on a
// medium that cannot hold its -shm (read only; writes are refused by the engine).
bool s_localUnchanging = false;

// The local connection's own SQLite handle, for its commit hook and its checkpoint setting.
sqlite3 *localHandle()
{
    static qint64 checkedOpening = -1;
    static bool sameEngine = false;
    QSqlDatabase db = QSqlDatabase::database(kLocalConnection, false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return nullptr;
    // Kept for those two calls: they are safe only when the driver runs our own libsqlite3.
    if (checkedOpening != s_localOpenings) {
        QSqlQuery query(db);
        sameEngine = query.exec(QStringLiteral("SELECT sqlite_source_id()")) && query.next()
            && query.value(0).toString() == QLatin1String(sqlite3_sourceid());
        checkedOpening = s_localOpenings;
    }
    return sameEngine ? connection : nullptr;
}

// The local connection's PRAGMA data_version; nothing when it cannot be read.
std::optional<qint64> localDataVersion()
{
    QSqlQuery query(QSqlDatabase::database(kLocalConnection, false));
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

// Before the local connection closes. A file still ours is left in rollback-journal mode, the
// form any reader can open (a write-ahead log needs its -shm beside it, which a read-only
// medium cannot hold); the engine refuses the change while other connections use the file.
// A file that is no longer ours gets nothing of our log: no checkpoint into it, and our -wal
// and -shm removed, so no later opener reads them as the log of the file now at the path.
void closeLocalFile()
{
    if (!s_localFile.noted())
        return;
    if (s_localFile.change(localDataVersion) == LocalFileIdentity::Change::None) {
        runOn(Engine::Local, QStringLiteral("PRAGMA journal_mode = DELETE"), nullptr);
        return;
    }
    if (sqlite3 *connection = localHandle())
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    s_localFile.removeNotedLog();
}

// Closes and forgets a connection; no query of it may be alive.
void dropConnection(const QString &connection)
{
    if (connection == kLocalConnection)
        dropKeptWrites();
    forgetChangeLog(connection == kLocalConnection ? Engine::Local : Engine::Remote);
    if (!QSqlDatabase::contains(connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (connection == kLocalConnection && db.isOpen() && !s_localUnchanging)
            closeLocalFile();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (connection == kLocalConnection) {
        s_localFile.clear();
        s_localUnchanging = false;
    }
}

// Our commits' hook on the local file: SQLite's automatic checkpoint (at 1000 pages of log),
// whose writes into the file are then known as our own.
int afterLocalCommit(void *, sqlite3 *connection, const char *database, int pages)
{
    if (pages >= 1000) {
        sqlite3_wal_checkpoint_v2(connection, database, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        s_localFile.ownWritesDone();
    }
    return SQLITE_OK;
}

// Names of the fixed tables present on a connection, in lower case.
std::optional<QStringList> presentTables(Engine engine, QSqlError *error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName(engine), false));
    const QString sql = engine == Engine::Local
        ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
        : QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema()");
    if (!query.exec(sql)) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString().toLower());
    return names;
}

// The fixed tables not among the present ones (names in lower case), in their order.
QList<Table> missingFrom(const QStringList &present)
{
    QList<Table> missing;
    for (Table table : kTables) {
        if (!present.contains(tableName(table).toLower()))
            missing.append(table);
    }
    return missing;
}

QString localCreatedText(Table table)
{
    switch (table) {
    case Table::Patients:
        return QStringLiteral("Creating new patients table");
    case Table::Doctors:
        return QStringLiteral("Creating new doctors table");
    case Table::Residents:
        return QStringLiteral("Creating new residents table");
    case Table::Planners:
        return QStringLiteral("Creating new planners table");
    }
    return QString();
}

// Whether the local file has the list's index; nothing when that cannot be read.
std::optional<bool> listIndexPresent()
{
    QSqlQuery query(QSqlDatabase::database(kLocalConnection, false));
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                   "lower(name) = 'patientslist'")))
        return std::nullopt;
    return query.next();
}

// Creates the fixed tables missing on the local file, and the list's index; false when the
// patients table could not be had. Programs opening a new file at once take turns through the
// file's write lock (each waits for it as long as the busy time-out), and each looks the tables
// up again once it holds it. Each failure is reported.
bool createLocalTables(const QStringList &present, const Progress &progress)
{
    const bool complete = missingFrom(present).isEmpty();
    // A complete file is not written to: it may be read-only.
    if (complete && listIndexPresent() != false)
        return true;
    QList<Table> created;
    QList<QPair<Table, QSqlError>> failed;
    QSqlError error;
    const bool ok = inTransaction(
        Engine::Local,
        [&](QSqlError *failure) {
            const std::optional<QStringList> now = presentTables(Engine::Local, failure);
            if (!now)
                return false;
            // A table that cannot be made fails alone: the others are made all the same.
            for (Table table : missingFrom(*now)) {
                QSqlError tableError;
                if (runOn(Engine::Local, CreateTableStatement(table, Engine::Local), &tableError))
                    created.append(table);
                else
                    failed.append({table, tableError});
            }
            // The list's columns as an index of their own, so listing reads them without
            // walking past every stored plan image. Only speed depends on it: a file that
            // refuses it (another program's table) still lists.
            QSqlError indexError;
            if (!runOn(Engine::Local,
                       QStringLiteral("CREATE INDEX IF NOT EXISTS PatientsList ON Patients (")
                           + listColumns().join(QStringLiteral(", ")) + QLatin1Char(')'),
                       &indexError))
                qInfo().noquote() << "Kalvora: the patient list's index was not made:"
                                  << indexError.text();
            return true;
        },
        &error);
    if (!ok) {
        // Nothing was made: the file's tables stay as they were found.
        created.clear();
        failed.clear();
        if (complete)
            qInfo().noquote() << "Kalvora: the patient list's index was not made:" << error.text();
        for (Table table : missingFrom(present))
            failed.append({table, error});
    }
    bool patientsOk = true;
    for (const auto &[table, tableError] : std::as_const(failed)) {
        if (table == Table::Patients) {
            Msg::show(QStringLiteral("Database Error from CreateLocalDatabaseFile: \n\n"
                                     "There was an error when creating the database."),
                      errorText(tableError), Msg::Icon::Warning);
            patientsOk = false;
        } else {
            DisplayLocalDatabaseError(QStringLiteral("CreateLocalNamesTable"), tableError);
        }
    }
    if (progress) {
        for (Table table : std::as_const(created))
            progress(localCreatedText(table));
    }
    return patientsOk;
}

// Creates the fixed tables missing on the server. Clients connecting at once take turns through
// a lock of the transaction, and each looks the tables up again once it has the lock. A program
// that takes no turn (an earlier version) may still make a table meanwhile: that duplicate
// fails the transaction, and the tables are looked up again. Each table made is announced, a
// failure reported under the name of the step that failed.
bool createRemoteTables()
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        QList<Table> created;
        QString where = QStringLiteral("CreateRemoteDatabaseTable");
        QSqlError error;
        const bool ok = inTransaction(
            Engine::Remote,
            [&](QSqlError *failure) {
                if (!runOn(Engine::Remote,
                           QStringLiteral("SELECT pg_advisory_xact_lock(%1, 0)").arg(kTablesLock),
                           failure))
                    return false;
                const std::optional<QStringList> present = presentTables(Engine::Remote, failure);
                if (!present)
                    return false;
                for (Table table : missingFrom(*present)) {
                    if (!runOn(Engine::Remote, CreateTableStatement(table, Engine::Remote),
                               failure)) {
                        if (table != Table::Patients)
                            where = QStringLiteral("CreateRemoteNamesTable");
                        return false;
                    }
                    created.append(table);
                }
                return true;
            },
            &error);
        if (ok) {
            for (Table table : created)
                Msg::show(QStringLiteral("Table ") + tableName(table)
                          + QStringLiteral(" created on remote server"));
            return true;
        }
        // 23505: a row of the catalogue another session inserted at once; 42P07: the table
        // that session has already committed.
        const QString code = errorCode(error);
        const bool madeMeanwhile = code == QLatin1String("23505") || code == QLatin1String("42P07");
        if (!madeMeanwhile || attempt == kAttempts) {
            DisplayRemoteDatabaseError(where, error);
            return false;
        }
    }
}

// The file the preferences name, when it is an absolute path in an existing folder.
QString preferredLocalPath()
{
    const QString file = Module1::gPrefs.databaseFile.trimmed();
    if (file.isEmpty())
        return QString();
    const QFileInfo info(file);
    if (!info.isAbsolute() || info.isDir() || !QFileInfo(info.absolutePath()).isDir())
        return QString();
    return info.absoluteFilePath();
}

QString sslMode()
{
    const QString mode = Module1::gPrefs.databaseSSLMode.trimmed().toLower();
    for (const char *allowed : {"prefer", "require", "verify-ca", "verify-full"}) {
        if (mode == QLatin1String(allowed))
            return mode;
    }
    return QStringLiteral("prefer");
}

// Whether a database file says it keeps a write-ahead log (its header's format bytes).
bool headerSaysWriteAheadLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3")
        && (header.at(18) == 2 || header.at(19) == 2);
}

// Opens a file left in write-ahead-log mode as a file that never changes, when the normal
// opening failed: a read-only medium (a CD, a read-only share, an archive) cannot hold the
// -shm its log needs. Not when a log with content lies beside it: without the -shm the engine
// would read the file without that content.
bool openUnchanging(const QString &path)
{
    // Closed first: a descriptor of the file closed in this process would drop its locks.
    dropConnection(kLocalConnection);
    if (!headerSaysWriteAheadLog(path) || QFileInfo(path + QStringLiteral("-wal")).size() > 0)
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(kLocalDriver, kLocalConnection);
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(QStringLiteral("immutable=1"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    if (!db.open())
        return false;
    s_localUnchanging = true;
    return true;
}

} // namespace

namespace detail {

QString connectionName(Engine engine)
{
    return engine == Engine::Local ? kLocalConnection : kRemoteConnection;
}

bool isOpen(const QString &connection)
{
    if (!QSqlDatabase::contains(connection))
        return false;
    return QSqlDatabase::database(connection, false).isOpen();
}

void noteWrite(Engine engine)
{
    if (engine == Engine::Local)
        ++s_localWrites;
}

Route route()
{
    switch (Module1::gPrefs.databaseLocation) {
    case kLocalDatabase:
        return Module1::gREALSQLConnected && isOpen(kLocalConnection) ? Route::Local
                                                                      : Route::NotConnected;
    case kRemoteDatabase:
        if (Module1::gREALSQLServerConnected && isOpen(kRemoteConnection))
            return Route::Remote;
        if (s_localFallback && Module1::gREALSQLConnected && isOpen(kLocalConnection))
            return Route::Local;
        return Route::NotConnected;
    default:
        return Route::UnknownLocation;
    }
}

bool localFileStillAtPath(bool beginsTransaction)
{
    const LocalFileIdentity::Change change = s_localFile.change(localDataVersion);
    if (change == LocalFileIdentity::Change::None)
        return true;
    const QString path = s_localPath;
    dropConnection(kLocalConnection);
    Module1::gREALSQLConnected = false;
    if (change == LocalFileIdentity::Change::Gone) {
        Msg::show(QStringLiteral("The local database file was deleted or moved while Kalvora "
                                 "had it open: nothing was stored."),
                  path
                      + QStringLiteral("\n\nPut the file back, or reconnect in KLV preferences "
                                       "to start a new file there."),
                  Msg::Icon::Warning);
        return false;
    }
    Msg::show(QStringLiteral("The local database file was replaced by another file while "
                             "Kalvora had it open. Kalvora now uses the file at its place."),
              path
                  + QStringLiteral("\n\nPlans stored before the replacement are in it only "
                                   "when the new file holds them."),
              Msg::Icon::Warning);
    Module1::gREALSQLConnected = ConnectToLocalDatabase();
    return beginsTransaction && Module1::gREALSQLConnected;
}

} // namespace detail

void Init()
{
    dropConnection(kLocalConnection);
    dropConnection(kRemoteConnection);
    s_localFallback = false;
    s_localPath.clear();
    PersonsListClass::setStaffTables(std::make_shared<SqlStaffTables>());
}

QString localDatabaseFile()
{
    const QString preferred = preferredLocalPath();
    return preferred.isEmpty() ? Paths::localDatabaseFile() : preferred;
}

bool LocalFileBeforeRead(bool *fileChanged)
{
    if (fileChanged)
        *fileChanged = false;
    if (route() != Route::Local)
        return true;
    // A file found replaced is connected anew, one found gone is not.
    const qint64 opening = s_localOpenings;
    const bool connected = localFileStillAtPath(true);
    if (fileChanged)
        *fileChanged = !connected || s_localOpenings != opening;
    return connected;
}

bool usingLocalFallback()
{
    return s_localFallback;
}

std::optional<Engine> currentEngine()
{
    switch (route()) {
    case Route::Local:
        return Engine::Local;
    case Route::Remote:
        return Engine::Remote;
    default:
        return std::nullopt;
    }
}

bool UsesWriteAheadLog(const QByteArray &fileSystemType)
{
    static const QByteArrayList kShared
        = {"nfs",    "nfs4", "cifs",  "smb3", "smbfs",     "afs",   "ncpfs", "9p",      "ceph",
           "lustre", "gpfs", "davfs", "coda", "glusterfs", "ocfs2", "gfs2",  "virtiofs"};
    const QByteArray type = fileSystemType.toLower();
    return !type.isEmpty() && !type.startsWith("fuse") && !kShared.contains(type);
}

bool ConnectToLocalDatabase(const Progress &progress)
{
    ++s_localOpenings;
    dropConnection(kLocalConnection);
    keyColumnPresent(Engine::Local) = false;
    if (!QSqlDatabase::isDriverAvailable(kLocalDriver)) {
        Msg::show(QStringLiteral("The local database file cannot be opened: the SQLite driver "
                                 "of Qt (libqt6sql6-sqlite) is not installed."),
                  QString(), Msg::Icon::Warning);
        return false;
    }
    const QString path = localDatabaseFile();
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return false;
    s_localPath = path;
    const bool exists = QFileInfo(path).isFile();

    QSqlError openError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kLocalDriver, kLocalConnection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!exists && progress)
            progress(QStringLiteral("Creating new database file"));
        if (!db.open())
            openError = db.lastError();
    }
    if (openError.isValid() && !(exists && openUnchanging(path))) {
        if (exists)
            DisplayLocalDatabaseError(QStringLiteral("ConnectToLocalDatabase"), openError);
        else
            Msg::show(QStringLiteral("Database Error from CreateLocalDatabaseFile: \n\n"
                                     "There was an error when creating the database."),
                      errorText(openError), Msg::Icon::Warning);
        return false;
    }

    // Reading the schema also proves the file is an SQLite database.
    QSqlError error;
    std::optional<QStringList> present = presentTables(Engine::Local, &error);
    if (!present && exists && !s_localUnchanging && openUnchanging(path))
        present = presentTables(Engine::Local, &error);
    if (!present) {
        DisplayLocalDatabaseError(QStringLiteral("ConnectToLocalDatabase"), error);
        dropConnection(kLocalConnection);
        return false;
    }
    if (!createLocalTables(*present, progress)) {
        dropConnection(kLocalConnection);
        return false;
    }
    prepareKeyColumn(Engine::Local);
    if (!s_localUnchanging)
        prepareChangeLog(Engine::Local);
    // Room in memory for the list's index of some 50,000 plans, so a list read again finds its
    // pages there; a setting of this connection only, never of the file.
    runOn(Engine::Local, QStringLiteral("PRAGMA cache_size = -32768"), nullptr);
    // A write-ahead log commits a store with one wait for the disk instead of four, and as
    // durably with synchronous FULL; it needs every reader on this machine, so a file on a
    // network share keeps the rollback journal. Where the mode cannot change (another
    // client has the file open), the file keeps the one it has.
    runOn(Engine::Local,
          QStringLiteral("PRAGMA journal_mode = ")
              + (UsesWriteAheadLog(QStorageInfo(path).fileSystemType()) ? QStringLiteral("WAL")
                                                                        : QStringLiteral("DELETE")),
          nullptr);
    runOn(Engine::Local, QStringLiteral("PRAGMA synchronous = FULL"), nullptr);
    // The file as opened, with its log (the data version read first opens the log), and our
    // own checkpoints told from other programs' writes into it.
    if (!s_localUnchanging) {
        sqlite3 *connection = localHandle();
        if (connection)
            sqlite3_wal_hook(connection, afterLocalCommit, nullptr);
        if (const std::optional<qint64> version = localDataVersion())
            s_localFile.note(path, *version, connection != nullptr);
    }
    if (exists && progress)
        progress(QFileInfo(path).fileName() + QStringLiteral(" found"));
    return true;
}

bool ConnectToRemoteDatabase(const Progress &progress)
{
    s_serverFailure = ServerFailure::Unreachable;
    if (QNetworkInterface::allInterfaces().isEmpty())
        return false;
    ++s_remoteOpenings;
    dropConnection(kRemoteConnection);
    keyColumnPresent(Engine::Remote) = false;
    if (!QSqlDatabase::isDriverAvailable(kRemoteDriver)) {
        Msg::show(QStringLiteral("SQL server connection failed: the PostgreSQL driver of Qt "
                                 "(libqt6sql6-psql) is not installed."),
                  QString(), Msg::Icon::Warning);
        return false;
    }

    // Without loaded preferences the built-in server settings hold; there is no built-in
    // account, so the user name and password are then empty.
    PrefsClass builtIn;
    builtIn.InitDatabaseSettings();
    const PrefsClass &p = Module1::gPrefsLoaded ? Module1::gPrefs : builtIn;
    const QString name = Module1::gPrefs.databaseName.trimmed().isEmpty()
        ? kDefaultDatabaseName
        : Module1::gPrefs.databaseName.trimmed();
    bool portOk = false;
    const int port = p.databasePort.trimmed().toInt(&portOk);
    bool timeoutOk = false;
    int timeout = p.databaseTimeOut.trimmed().toInt(&timeoutOk);
    if (!timeoutOk || timeout < 1)
        timeout = 1;
    QString password;
    if (Module1::gPrefsLoaded) {
        password = p.databasePassword.isEmpty()
            ? SecretStore::password(SecretStore::Secret::DatabasePassword)
            : p.databasePassword;
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kRemoteDriver, kRemoteConnection);
        db.setHostName(p.databaseHost.trimmed());
        if (portOk && port > 0 && port < 65536)
            db.setPort(port);
        db.setDatabaseName(name);
        db.setUserName(p.databaseUsername);
        db.setPassword(password);
        db.setConnectOptions(QStringLiteral("sslmode=") + sslMode()
                             + QStringLiteral(";connect_timeout=") + QString::number(timeout));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            const bool loginRefused = ServerLogin::isLoginFailure(errorText(error));
            if (loginRefused)
                s_serverFailure = ServerFailure::LoginRefused;
            Msg::show(loginRefused
                          ? ServerLogin::loginFailedText(p.databaseUsername, errorText(error),
                                                         errorCode(error), !password.isEmpty())
                          : QStringLiteral("SQL server connection failed: ") + errorText(error)
                              + QStringLiteral(" (") + errorCode(error) + QLatin1Char(')'),
                      QString(), Msg::Icon::Warning);
            db = QSqlDatabase();
            dropConnection(kRemoteConnection);
            return false;
        }
    }

    // Our own session, by its backend id: never matched by user name or address.
    {
        QSqlQuery query(QSqlDatabase::database(kRemoteConnection, false));
        if (!query.exec(QStringLiteral("SELECT pg_backend_pid(), inet_client_addr(), current_user"))
            || !query.next()) {
            const QSqlError error = query.lastError();
            Msg::show(QStringLiteral("Unable to get connections list from server: ")
                          + errorText(error) + QStringLiteral(" (") + errorCode(error)
                          + QLatin1Char(')'),
                      QString(), Msg::Icon::Warning);
            query = QSqlQuery();
            dropConnection(kRemoteConnection);
            return false;
        }
        Module1::gConnectionID = query.value(0).toString();
        Module1::gConnectionAddress = query.value(1).toString();
        Module1::gConnectionUsername = query.value(2).toString();
    }
    if (progress)
        progress(QStringLiteral("Connected to the SQL server"));

    QSqlError error;
    const std::optional<QStringList> present = presentTables(Engine::Remote, &error);
    if (!present) {
        Msg::show(QStringLiteral("Unable to get list from server: ") + errorText(error)
                      + QStringLiteral(" (") + errorCode(error) + QLatin1Char(')'),
                  QString(), Msg::Icon::Warning);
        return true;
    }
    if (!missingFrom(*present).isEmpty() && !createRemoteTables()) {
        s_serverFailure = ServerFailure::TablesNotMade;
        return false;
    }
    prepareKeyColumn(Engine::Remote);
    prepareChangeLog(Engine::Remote);
    return isOpen(kRemoteConnection);
}

void ConnectAtStartUp(const Progress &progress)
{
    s_localFallback = false;
    switch (Module1::gPrefs.databaseLocation) {
    case kLocalDatabase:
        Module1::gREALSQLConnected = ConnectToLocalDatabase(progress);
        break;
    case kRemoteDatabase:
        Module1::gREALSQLServerConnected = ConnectToRemoteDatabase(progress);
        if (Module1::gREALSQLServerConnected)
            break;
        Module1::gREALSQLConnected = ConnectToLocalDatabase(progress);
        if (Module1::gREALSQLConnected) {
            s_localFallback = true;
            QString why;
            switch (s_serverFailure) {
            case ServerFailure::LoginRefused:
                why = QStringLiteral("Kalvora could not log in to the SQL server.");
                break;
            case ServerFailure::TablesNotMade:
                why = QStringLiteral("Kalvora could not create its tables on the SQL server.");
                break;
            case ServerFailure::Unreachable:
                why = QStringLiteral("The SQL server could not be reached.");
                break;
            }
            Msg::show(why
                          + QStringLiteral(" Until you reconnect in KLV preferences, plans are "
                                           "stored in the local database file."),
                      s_localPath, Msg::Icon::Warning);
        } else {
            Msg::show(QStringLiteral("Neither the SQL server nor the local database file could "
                                     "be opened; plans cannot be stored in the database."),
                      QString(), Msg::Icon::Warning);
        }
        break;
    default:
        break;
    }
}

void ResetDatabaseConnection()
{
    s_localFallback = false;
    if (QSqlDatabase::contains(kLocalConnection)) {
        dropConnection(kLocalConnection);
        Module1::gREALSQLConnected = false;
    }
    if (QSqlDatabase::contains(kRemoteConnection)) {
        dropConnection(kRemoteConnection);
        Module1::gConnectionID.clear();
        Module1::gConnectionAddress.clear();
        Module1::gConnectionUsername.clear();
        Module1::gREALSQLServerConnected = false;
    }
    if (Module1::gPrefs.databaseLocation == kLocalDatabase)
        Module1::gREALSQLConnected = ConnectToLocalDatabase();
    else if (Module1::gPrefs.databaseLocation == kRemoteDatabase)
        Module1::gREALSQLServerConnected = ConnectToRemoteDatabase();
    if (Module1::gREALSQLConnected || Module1::gREALSQLServerConnected) {
        if (Module1::gPrefs.doctorsSQL)
            Module1::LoadDoctors();
        if (Module1::gPrefs.residentsSQL)
            Module1::LoadResidents();
        if (Module1::gPrefs.plannersSQL)
            Module1::LoadPlanners();
    }
}

void CloseConnections()
{
    ++s_localOpenings;
    dropConnection(kLocalConnection);
    dropConnection(kRemoteConnection);
    Module1::gREALSQLConnected = false;
    Module1::gREALSQLServerConnected = false;
    s_localFallback = false;
}

std::optional<DataVersion> CurrentDataVersion()
{
    const std::optional<Engine> engine = currentEngine();
    if (!engine)
        return std::nullopt;
    const std::optional<LogMark> mark = changeLogMark(*engine);
    if (*engine == Engine::Remote) {
        if (!mark)
            return std::nullopt;
        return DataVersion {true, s_remoteOpenings, 0, 0, mark->position, mark->by, mark->lineage};
    }
    const std::optional<qint64> version = localDataVersion();
    if (!version)
        return std::nullopt;
    DataVersion data;
    data.opening = s_localOpenings;
    data.ownWrites = s_localWrites;
    data.others = *version;
    if (mark) {
        data.logged = mark->position;
        data.lineage = mark->lineage;
    }
    return data;
}

} // namespace DatabaseLayer
