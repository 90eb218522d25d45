#include "patientdb/core/DatabaseLayer.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/SecretStore.h"
#include "patientdb/core/ServerLogin.h"
#include "patientdb/core/SqlStaffTables.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStorageInfo>
#include <algorithm>
#include <array>
#include <map>
#include <sqlite3.h>

namespace DatabaseLayer {

namespace {

const QString kLocalConnection = QStringLiteral("KalvoraLocalDatabase");
const QString kRemoteConnection = QStringLiteral("KalvoraRemoteDatabase");
const QString kDefaultDatabaseName = QStringLiteral("KLVDatabase");
const QString kLocalDriver = QStringLiteral("QSQLITE");
const QString kRemoteDriver = QStringLiteral("QPSQL");

bool s_localFallback = false;
bool s_loginRefused = false; // the last server connect failed at the login
bool s_remoteTransaction = false; // a Transaction is open on the server connection
QString s_localPath;
// For the data version of the local file: its openings, and our statements that may have
// written to it since (the engine counts only the commits of other connections).
qint64 s_localOpenings = 0;
qint64 s_localWrites = 0;

qint64 s_selects = 0;

void noteWrite(Engine engine)
{
    if (engine == Engine::Local)
        ++s_localWrites;
}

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

// Writes of the local file kept prepared for their next run, with the number of values they
// bind: the engine compiles a statement of some forty columns in more time than it runs it.
struct KeptWrite
{
    QSqlQuery query;
    qsizetype values = 0;
};

// A map, not a QHash: a query is moved, never copied.
std::map<QString, KeptWrite> &keptWrites()
{
    static std::map<QString, KeptWrite> writes;
    return writes;
}

// Closes and forgets a connection; no query of it may be alive.
void dropConnection(const QString &connection)
{
    if (connection == kLocalConnection)
        keptWrites().clear();
    if (!QSqlDatabase::contains(connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QString errorCode(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    return code.isEmpty() ? QString::number(int(error.type())) : code;
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.driverText().trimmed() : text;
}

void DisplayLocalDatabaseError(const QString &where, const QSqlError &error)
{
    Msg::show(QStringLiteral("Local database error from ") + where + QStringLiteral(": ")
                  + errorCode(error) + QStringLiteral("\n\n") + errorText(error),
              QString(), Msg::Icon::Warning);
}

// Ends our own session on the server: closing our connection ends exactly that session. The
// user is told whenever our session was known, also when the server had already ended it
// (the driver then no longer reports the connection open).
void HandleRemoteDatabaseError()
{
    if (isOpen(kRemoteConnection))
        QSqlDatabase::database(kRemoteConnection, false).close();
    if (QSqlDatabase::contains(kRemoteConnection) && !Module1::gConnectionID.isEmpty())
        Msg::show(QStringLiteral("The connection to the SQL server has been closed, try "
                                 "reconnecting in KLV preferences."),
                  QString(), Msg::Icon::Warning);
    Module1::gREALSQLServerConnected = false;
}

void DisplayRemoteDatabaseError(const QString &where, const QSqlError &error)
{
    Msg::show(QStringLiteral("Remote database error from ") + where + QStringLiteral(": ")
                  + errorCode(error) + QStringLiteral("\n\n") + errorText(error),
              QString(), Msg::Icon::Warning);
    HandleRemoteDatabaseError();
}

void reportError(Engine engine, const QString &where, const QSqlError &error)
{
    if (engine == Engine::Local)
        DisplayLocalDatabaseError(where, error);
    else
        DisplayRemoteDatabaseError(where, error);
}

// Reports a failed statement and lets it go. On the server the aborted transaction is rolled
// back first, so the statement can still be freed before our connection is closed.
void failStatement(Engine engine, const QString &where, QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    if (engine == Engine::Remote && s_remoteTransaction && isOpen(kRemoteConnection)) {
        QSqlDatabase::database(kRemoteConnection, false).rollback();
        s_remoteTransaction = false;
    }
    query = QSqlQuery();
    reportError(engine, where, error);
}

// Where the next statement goes: the location's connection when it is marked connected and
// open; for the server, the local file while it stands in after a failed start-up.
enum class Route { Local, Remote, NotConnected, UnknownLocation };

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

// The connection of a statement operation, or nothing (with the message of an unknown
// location already shown).
std::optional<Engine> routeFor(const char *operation)
{
    switch (route()) {
    case Route::Local:
        return Engine::Local;
    case Route::Remote:
        return Engine::Remote;
    case Route::NotConnected:
        return std::nullopt;
    case Route::UnknownLocation:
        break;
    }
    Msg::show(QString::fromLatin1(operation)
                  + QStringLiteral(" error: database location constant not recognized"),
              QString(), Msg::Icon::Warning);
    return std::nullopt;
}

bool holdsNul(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0));
}

// A statement's refusal of a text holding a NUL character: the server would take the text as
// ending there and fail the statement (closing our connection).
NulRefusal statementRefusal(const char *operation)
{
    return {QString::fromLatin1(operation) + QStringLiteral(" error: the text of "),
            QStringLiteral(" holds a NUL character; the statement was not run."),
            QStringLiteral("Remove the character (it can come in with pasted text) and try "
                           "again.")};
}

// The values of a statement are named by their place ("value 2").
bool refuseNulValues(const char *operation, const QVariantList &values)
{
    // The names are made only for a statement that is refused.
    if (std::none_of(values.begin(), values.end(), holdsNul))
        return false;
    QList<QPair<QString, QVariant>> named;
    named.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        named.append({QStringLiteral("value ") + QString::number(i + 1), values.at(i)});
    return refuseNulText(named, statementRefusal(operation));
}

bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

// Runs a write statement; on the local file through a statement kept prepared from its last
// run. A failed statement is not kept: it runs once more freshly prepared (a failed statement
// changes nothing), so a kept one the driver finalized meanwhile costs no failure. Returns the
// query that ran (kept, or fresh), whose results and error the caller reads before the next
// write; ran tells whether it succeeded.
QSqlQuery &runWrite(Engine engine, const QString &sql, const QVariantList &values, QSqlQuery &fresh,
                    bool &ran)
{
    std::map<QString, KeptWrite> &kept = keptWrites();
    if (engine == Engine::Local) {
        const auto found = kept.find(sql);
        if (found != kept.end() && found->second.values == values.size()) {
            QSqlQuery &query = found->second.query;
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values.at(i));
            if (query.exec()) {
                ran = true;
                return query;
            }
            kept.erase(found);
        }
    }
    fresh = QSqlQuery(QSqlDatabase::database(connectionName(engine), false));
    ran = prepareAndRun(fresh, sql, values);
    // A statement that reads rows would hold its read lock while it is kept.
    if (ran && engine == Engine::Local && !fresh.isSelect()) {
        if (kept.size() >= 16)
            kept.clear();
        const qsizetype count = values.size();
        return kept.insert_or_assign(sql, KeptWrite {std::move(fresh), count}).first->second.query;
    }
    return fresh;
}

// Runs a fixed statement on one connection (table creation, session queries).
bool runOn(Engine engine, const QString &sql, QSqlError *error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName(engine), false));
    const bool ok = query.exec(sql);
    if (!ok && error)
        *error = query.lastError();
    return ok;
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

const std::array<Table, 4> kTables
    = {Table::Patients, Table::Doctors, Table::Residents, Table::Planners};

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

// Creates the fixed tables missing on the local file; false when the patients table could
// not be had. Each failure is reported.
bool createLocalTables(const QStringList &present, const Progress &progress)
{
    bool patientsOk = true;
    for (Table table : kTables) {
        if (present.contains(tableName(table).toLower()))
            continue;
        QSqlError error;
        if (!runOn(Engine::Local, CreateTableStatement(table, Engine::Local), &error)) {
            if (table == Table::Patients) {
                Msg::show(QStringLiteral("Database Error from CreateLocalDatabaseFile: \n\n"
                                         "There was an error when creating the database."),
                          errorText(error), Msg::Icon::Warning);
                patientsOk = false;
            } else {
                DisplayLocalDatabaseError(QStringLiteral("CreateLocalNamesTable"), error);
            }
            continue;
        }
        if (progress)
            progress(localCreatedText(table));
    }
    // The list's columns as an index of their own, so listing reads them without walking past
    // every stored plan image. Only speed depends on it: a file that refuses it (read-only,
    // another program's table) still lists.
    if (patientsOk) {
        QSqlError error;
        if (!runOn(Engine::Local,
                   QStringLiteral("CREATE INDEX IF NOT EXISTS PatientsList ON Patients (")
                       + listColumns().join(QStringLiteral(", ")) + QLatin1Char(')'),
                   &error))
            qInfo().noquote() << "Kalvora: the patient list's index was not made:" << error.text();
    }
    return patientsOk;
}

// The key column the layer keeps beside the table's own columns: the key case-folded, so a
// store finds the rows of its key without regard to letter case through an index instead of
// walking every key. Rows written without it (by an earlier version or another client) hold
// NULL there until the next open fills them in.
const QString kKeyColumn = QStringLiteral("FilenameKey");
std::array<bool, 2> s_keyColumn = {false, false}; // present on the Patients table, by engine

bool &keyColumnPresent(Engine engine)
{
    return s_keyColumn[engine == Engine::Local ? 0 : 1];
}

// The columns of the Patients table on a connection, in lower case; empty when it has none.
std::optional<QStringList> patientsColumns(Engine engine)
{
    QSqlQuery query(QSqlDatabase::database(connectionName(engine), false));
    const bool ok = engine == Engine::Local
        ? query.exec(QStringLiteral("PRAGMA table_info(Patients)"))
        : query.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                    "table_schema = current_schema() AND table_name = 'patients'"));
    if (!ok)
        return std::nullopt;
    const int name = engine == Engine::Local ? 1 : 0;
    QStringList names;
    while (query.next())
        names.append(query.value(name).toString().toLower());
    return names;
}

// Whether the key column's index is there; nothing when that cannot be read.
std::optional<bool> keyIndexPresent(Engine engine)
{
    QSqlQuery query(QSqlDatabase::database(connectionName(engine), false));
    const bool ok = engine == Engine::Local
        ? query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                    "lower(name) = 'patientskey'"))
        : query.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                    "current_schema() AND indexname = 'patientskey'"));
    if (!ok)
        return std::nullopt;
    return query.next();
}

// Runs statements in one transaction. On the server it waits a few seconds at most for the
// locks other clients hold, so a busy server never holds up the connection.
bool inTransaction(Engine engine, const std::function<bool(QSqlError *)> &statements,
                   QSqlError *error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(engine), false);
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    const bool ok = (engine == Engine::Local
                     || runOn(engine, QStringLiteral("SET LOCAL lock_timeout = '5s'"), error))
        && statements(error);
    if (ok && db.commit())
        return true;
    if (ok)
        *error = db.lastError();
    db.rollback();
    return false;
}

// Writes the key column of the rows that have none.
bool fillKeyColumn(Engine engine, QSqlError *error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(engine), false);
    QStringList keys;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT Filename FROM Patients WHERE ") + kKeyColumn
                        + QStringLiteral(" IS NULL"))) {
            *error = query.lastError();
            return false;
        }
        while (query.next())
            keys.append(query.value(0).toString());
    }
    if (keys.isEmpty())
        return true;
    return inTransaction(
        engine,
        [&db, &keys](QSqlError *failure) {
            QSqlQuery update(db);
            bool ok = update.prepare(QStringLiteral("UPDATE Patients SET ") + kKeyColumn
                                     + QStringLiteral(" = ? WHERE Filename = ?"));
            for (qsizetype i = 0; ok && i < keys.size(); ++i) {
                update.bindValue(0, foldedKey(keys.at(i)));
                update.bindValue(1, keys.at(i));
                ok = update.exec();
            }
            if (!ok)
                *failure = update.lastError();
            return ok;
        },
        error);
}

// Adds the key column and its index when they are missing and fills in the rows without a
// key. Only speed depends on them: a table that refuses the column (a read-only file, a
// server table owned by another account) is matched by walking its keys, as before.
void prepareKeyColumn(Engine engine)
{
    bool &present = keyColumnPresent(engine);
    present = false;
    const std::optional<QStringList> columns = patientsColumns(engine);
    if (!columns || columns->isEmpty())
        return;
    QSqlError error;
    const auto run = [engine](const QString &sql) {
        return [engine, sql](QSqlError *failure) { return runOn(engine, sql, failure); };
    };
    if (!columns->contains(kKeyColumn.toLower())
        && !inTransaction(engine,
                          run(QStringLiteral("ALTER TABLE Patients ADD COLUMN ") + kKeyColumn
                              + QStringLiteral(" varchar")),
                          &error)) {
        qInfo().noquote() << "Kalvora: the patients table takes no key column:" << error.text();
        return;
    }
    present = true;
    if (keyIndexPresent(engine) == false
        && !inTransaction(engine,
                          run(QStringLiteral("CREATE INDEX PatientsKey ON Patients (") + kKeyColumn
                              + QLatin1Char(')')),
                          &error))
        qInfo().noquote() << "Kalvora: the patients' key index was not made:" << error.text();
    if (!fillKeyColumn(engine, &error))
        qInfo().noquote() << "Kalvora: the key column of older rows was not filled in:"
                          << error.text();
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

} // namespace

QString tableName(Table table)
{
    switch (table) {
    case Table::Patients:
        return QStringLiteral("Patients");
    case Table::Doctors:
        return QStringLiteral("Doctors");
    case Table::Residents:
        return QStringLiteral("Residents");
    case Table::Planners:
        return QStringLiteral("Planners");
    }
    return QString();
}

std::optional<Table> tableFromName(const QString &name)
{
    for (Table table : kTables) {
        if (name.compare(tableName(table), Qt::CaseInsensitive) == 0)
            return table;
    }
    return std::nullopt;
}

const QStringList &columns(Table table)
{
    static const QStringList patients = [] {
        QStringList list = {"Filename", "Name",    "ID",      "Revision",    "Doctor",   "Resident",
                            "Planner",  "Gender",  "Site",    "Stage",       "Protocol", "Misc",
                            "EmailCC",  "EmailOK", "Private", "KLVFileImage"};
        for (int k = 1; k <= 8; ++k) {
            const QString n = QString::number(k);
            list << QStringLiteral("Course") + n + QStringLiteral("Name")
                 << QStringLiteral("Course") + n + QStringLiteral("Date")
                 << QStringLiteral("Course") + n + QStringLiteral("Plan")
                 << QStringLiteral("Course") + n + QStringLiteral("Data");
        }
        return list;
    }();
    static const QStringList staff
        = {"Name", "Email", "Maildays", "Address", "Mailsent", "Private"};
    return table == Table::Patients ? patients : staff;
}

const QStringList &listColumns()
{
    static const QStringList list = [] {
        QStringList l = {"Name",     "ID",      "Site",    "Revision", "Doctor",
                         "Resident", "Planner", "EmailOK", "EmailCC"};
        for (int k = 1; k <= 8; ++k) {
            const QString c = QStringLiteral("Course") + QString::number(k);
            l << c + QStringLiteral("Name") << c + QStringLiteral("Date")
              << c + QStringLiteral("Plan");
        }
        return l;
    }();
    return list;
}

QString CreateTableStatement(Table table, Engine engine)
{
    // The server has no blob type; bytea keeps the bytes as they are.
    const QString blob = engine == Engine::Local ? QStringLiteral("blob") : QStringLiteral("bytea");
    QString sql = QStringLiteral("CREATE TABLE ") + tableName(table);
    if (table == Table::Patients) {
        sql += QStringLiteral(" (Filename varchar NOT NULL PRIMARY KEY, Name varchar, ID varchar, "
                              "Revision varchar, Doctor varchar, Resident varchar, Planner "
                              "varchar, Gender varchar, Site varchar, Stage varchar, Protocol "
                              "varchar, Misc varchar, EmailCC varchar, EmailOK boolean, Private ")
            + blob + QStringLiteral(", KLVFileImage ") + blob;
        for (int k = 1; k <= 8; ++k) {
            const QString c = QStringLiteral(", Course") + QString::number(k);
            sql += c + QStringLiteral("Name varchar") + c + QStringLiteral("Date date") + c
                + QStringLiteral("Plan boolean") + c + QStringLiteral("Data ") + blob;
        }
        sql += QLatin1Char(')');
    } else {
        sql += QStringLiteral(" (Name varchar NOT NULL PRIMARY KEY, Email boolean, Maildays "
                              "varchar, Address varchar, Mailsent TimeStamp, Private ")
            + blob + QLatin1Char(')');
    }
    return sql;
}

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
    static const QByteArrayList kShared = {"nfs",  "nfs4",   "cifs", "smb3",      "smbfs",
                                           "afs",  "ncpfs",  "9p",   "ceph",      "lustre",
                                           "gpfs", "davfs",  "coda", "glusterfs", "ocfs2",
                                           "gfs2", "virtiofs"};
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

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kLocalDriver, kLocalConnection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!exists && progress)
            progress(QStringLiteral("Creating new database file"));
        if (!db.open()) {
            if (exists)
                DisplayLocalDatabaseError(QStringLiteral("ConnectToLocalDatabase"), db.lastError());
            else
                Msg::show(QStringLiteral("Database Error from CreateLocalDatabaseFile: \n\n"
                                         "There was an error when creating the database."),
                          errorText(db.lastError()), Msg::Icon::Warning);
            return false;
        }
    }

    // Reading the schema also proves the file is an SQLite database.
    QSqlError error;
    const std::optional<QStringList> present = presentTables(Engine::Local, &error);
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
    // Room in memory for the list's index of some 50,000 plans, so a list read again finds its
    // pages there; a setting of this connection only, never of the file.
    runOn(Engine::Local, QStringLiteral("PRAGMA cache_size = -32768"), nullptr);
    // A write-ahead log commits a store with one wait for the disk instead of four, and as
    // durably with synchronous FULL; it needs every reader on this machine, so a file on a
    // network share keeps the rollback journal. Where the mode cannot change (another
    // client has the file open), the file keeps the one it has.
    runOn(Engine::Local,
          QStringLiteral("PRAGMA journal_mode = ")
              + (UsesWriteAheadLog(QStorageInfo(path).fileSystemType())
                     ? QStringLiteral("WAL")
                     : QStringLiteral("DELETE")),
          nullptr);
    runOn(Engine::Local, QStringLiteral("PRAGMA synchronous = FULL"), nullptr);
    if (exists && progress)
        progress(QFileInfo(path).fileName() + QStringLiteral(" found"));
    return true;
}

bool ConnectToRemoteDatabase(const Progress &progress)
{
    s_loginRefused = false;
    if (QNetworkInterface::allInterfaces().isEmpty())
        return false;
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
            s_loginRefused = ServerLogin::isLoginFailure(errorText(error));
            Msg::show(s_loginRefused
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
    for (Table table : kTables) {
        if (present->contains(tableName(table).toLower()))
            continue;
        QSqlError createError;
        if (!runOn(Engine::Remote, CreateTableStatement(table, Engine::Remote), &createError)) {
            DisplayRemoteDatabaseError(table == Table::Patients
                                           ? QStringLiteral("CreateRemoteDatabaseTable")
                                           : QStringLiteral("CreateRemoteNamesTable"),
                                       createError);
            break;
        }
        Msg::show(QStringLiteral("Table ") + tableName(table)
                  + QStringLiteral(" created on remote server"));
    }
    if (isOpen(kRemoteConnection))
        prepareKeyColumn(Engine::Remote);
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
            Msg::show((s_loginRefused
                           ? QStringLiteral("Kalvora could not log in to the SQL server.")
                           : QStringLiteral("The SQL server could not be reached."))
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

bool MySQLSelect(const QString &caller, const QString &sql, const QVariantList &values,
                 QSqlQuery &result)
{
    result = QSqlQuery();
    const std::optional<Engine> engine = routeFor("MySQLSelect");
    if (!engine || refuseNulValues("MySQLSelect", values))
        return false;
    ++s_selects;
    result = QSqlQuery(QSqlDatabase::database(connectionName(*engine), false));
    const bool ok = prepareAndRun(result, sql, values) && result.isSelect();
    if (!ok) {
        failStatement(*engine, QStringLiteral("MySQLSelect from ") + caller, result);
        return false;
    }
    return true;
}

bool MySQLExecute(const QString &sql, const QVariantList &values, int *rowsAffected)
{
    if (rowsAffected)
        *rowsAffected = 0;
    const std::optional<Engine> engine = routeFor("MySQLExecute");
    if (!engine || refuseNulValues("MySQLExecute", values))
        return false;
    noteWrite(*engine);
    QSqlQuery fresh;
    bool ran = false;
    QSqlQuery &query = runWrite(*engine, sql, values, fresh, ran);
    if (ran) {
        if (rowsAffected)
            *rowsAffected = std::max(0, query.numRowsAffected());
        return true;
    }
    failStatement(*engine, QStringLiteral("MySQLExecute"), query);
    return false;
}

bool MySQLCommit()
{
    const std::optional<Engine> engine = routeFor("MySQLCommit");
    if (!engine)
        return false;
    noteWrite(*engine);
    QSqlDatabase db = QSqlDatabase::database(connectionName(*engine), false);
    if (db.commit())
        return true;
    const QSqlError error = db.lastError();
    db = QSqlDatabase();
    reportError(*engine, QStringLiteral("MySQLCommit"), error);
    return false;
}

bool MyInsertRecord(Table table, const QList<QPair<QString, QVariant>> &record)
{
    const std::optional<Engine> engine = routeFor("MyInsertRecord");
    if (!engine || record.isEmpty() || refuseNulText(record, statementRefusal("MyInsertRecord")))
        return false;
    noteWrite(*engine);
    const QStringList &allowed = columns(table);
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[column, value] : record) {
        const qsizetype at = allowed.indexOf(column);
        // A column name that is not the table's own never reaches the statement.
        if (at < 0)
            return false;
        names.append(allowed.at(at));
        marks.append(QStringLiteral("?"));
        values.append(value);
    }
    // The layer's key column goes with every stored plan.
    if (table == Table::Patients && keyColumnPresent(*engine)) {
        const qsizetype key = names.indexOf(QStringLiteral("Filename"));
        if (key >= 0) {
            names.append(kKeyColumn);
            marks.append(QStringLiteral("?"));
            values.append(foldedKey(values.at(key).toString()));
        }
    }
    const QString sql = QStringLiteral("INSERT INTO ") + tableName(table) + QStringLiteral(" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QSqlQuery fresh;
    bool ran = false;
    QSqlQuery &query = runWrite(*engine, sql, values, fresh, ran);
    if (ran)
        return true;
    failStatement(*engine, QStringLiteral("MyInsertRecord"), query);
    return false;
}

namespace {

bool s_localSelects = true;

// The local connection's own SQLite handle, when it is one of the engine this program links:
// the driver must run the same library (same source), or the handle is not ours to use.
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
    if (checkedOpening != s_localOpenings) {
        QSqlQuery query(db);
        sameEngine = query.exec(QStringLiteral("SELECT sqlite_source_id()")) && query.next()
            && query.value(0).toString() == QLatin1String(sqlite3_sourceid());
        checkedOpening = s_localOpenings;
    }
    return sameEngine ? connection : nullptr;
}

// A failure of the engine, as the driver words it.
QSqlError engineError(sqlite3 *connection, const QString &what, int code)
{
    const void *text = sqlite3_errmsg16(connection);
    return QSqlError(what, text ? QString(static_cast<const QChar *>(text)) : QString(),
                     QSqlError::StatementError, QString::number(code));
}

// A text of a column as the driver reads it: ASCII as it is, any other through the engine's
// own UTF-16 form.
QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *bytes = sqlite3_column_text(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = bytes[i] < 0x80;
    if (ascii)
        return QString::fromLatin1(reinterpret_cast<const char *>(bytes), size);
    return QString(static_cast<const QChar *>(sqlite3_column_text16(statement, column)),
                   sqlite3_column_bytes16(statement, column) / qsizetype(sizeof(QChar)));
}

// Binds the values as the driver would; false for a kind of value not bound here.
bool bindAll(sqlite3_stmt *statement, const QVariantList &values, int *code)
{
    if (sqlite3_bind_parameter_count(statement) != values.size())
        return false;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        if (value.metaType().id() != QMetaType::QString && !value.isNull())
            return false;
        const QString text = value.isNull() ? QString() : value.toString();
        if (text.isNull()) {
            *code = sqlite3_bind_null(statement, i + 1);
        } else {
            *code = sqlite3_bind_text16(statement, i + 1, text.utf16(),
                                        int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        if (*code != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

LocalSelect::~LocalSelect()
{
    sqlite3_finalize(static_cast<sqlite3_stmt *>(m_statement));
}

bool LocalSelect::next()
{
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    if (!statement || m_failed)
        return false;
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        m_failed = true;
        const QSqlError error = engineError(sqlite3_db_handle(statement),
                                            QStringLiteral("Unable to fetch row"), code);
        sqlite3_finalize(statement);
        m_statement = nullptr;
        reportError(Engine::Local, QStringLiteral("MySQLSelect from ") + m_caller, error);
        return false;
    }
    sqlite3_finalize(statement);
    m_statement = nullptr;
    return false;
}

QVariant LocalSelect::value(int column) const
{
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    if (!statement || column < 0 || column >= sqlite3_column_count(statement))
        return QVariant();
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return columnText(statement, column);
    }
}

std::optional<QString> LocalSelect::text(int column) const
{
    auto *statement = static_cast<sqlite3_stmt *>(m_statement);
    if (!statement || column < 0 || column >= sqlite3_column_count(statement))
        return std::nullopt;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return columnText(statement, column);
    default:
        return std::nullopt;
    }
}

std::optional<bool> SelectLocal(const QString &caller, const QString &sql,
                                const QVariantList &values, LocalSelect &result)
{
    sqlite3_finalize(static_cast<sqlite3_stmt *>(result.m_statement));
    result.m_statement = nullptr;
    result.m_failed = false;
    result.m_caller = caller;
    if (!s_localSelects || route() != Route::Local)
        return std::nullopt;
    sqlite3 *connection = localHandle();
    if (!connection)
        return std::nullopt;
    if (refuseNulValues("MySQLSelect", values))
        return false;
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const QByteArray text = sql.toUtf8();
    int code
        = sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &statement, &tail);
    const bool onlyOne = tail && QByteArray(tail).trimmed().isEmpty();
    if (code != SQLITE_OK || !statement || !onlyOne || sqlite3_column_count(statement) == 0) {
        const QSqlError error
            = engineError(connection, QStringLiteral("Unable to execute statement"),
                          code == SQLITE_OK ? SQLITE_MISUSE : code);
        sqlite3_finalize(statement);
        reportError(Engine::Local, QStringLiteral("MySQLSelect from ") + caller, error);
        return false;
    }
    code = SQLITE_OK;
    if (!bindAll(statement, values, &code)) {
        sqlite3_finalize(statement);
        if (code == SQLITE_OK)
            return std::nullopt; // a value the driver binds another way
        reportError(Engine::Local, QStringLiteral("MySQLSelect from ") + caller,
                    engineError(connection, QStringLiteral("Unable to bind parameters"), code));
        return false;
    }
    ++s_selects;
    result.m_statement = statement;
    return true;
}

void setLocalSelectsForTesting(bool enabled)
{
    s_localSelects = enabled;
    ++s_localWrites;
}

qint64 selectsRun()
{
    return s_selects;
}

std::optional<DataVersion> CurrentDataVersion()
{
    if (currentEngine() != Engine::Local)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(kLocalConnection, false));
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return std::nullopt;
    return DataVersion {s_localOpenings, s_localWrites, query.value(0).toLongLong()};
}

QString foldedKey(const QString &key)
{
    // Folded code point by code point, as QString compares without letter case.
    return key.toCaseFolded();
}

std::optional<QStringList> MatchingKeys(const QString &caller, const QString &key)
{
    const std::optional<Engine> engine = currentEngine();
    const bool indexed = engine && keyColumnPresent(*engine);
    // Rows stored without the key column are looked at one by one.
    const QString sql = indexed ? QStringLiteral("SELECT Filename FROM Patients WHERE ")
            + kKeyColumn + QStringLiteral(" = ? OR ") + kKeyColumn + QStringLiteral(" IS NULL")
                                : QStringLiteral("SELECT Filename FROM Patients");
    QSqlQuery rows;
    if (!MySQLSelect(caller, sql, indexed ? QVariantList {foldedKey(key)} : QVariantList(), rows))
        return std::nullopt;
    QStringList keys;
    while (rows.next()) {
        const QString stored = rows.value(0).toString();
        if (stored.compare(key, Qt::CaseInsensitive) == 0)
            keys.append(stored);
    }
    return keys;
}

bool refuseNulText(const QList<QPair<QString, QVariant>> &fields, const NulRefusal &words)
{
    for (const auto &[name, value] : fields) {
        if (holdsNul(value)) {
            Msg::show(words.before + name + words.after, words.advice, Msg::Icon::Warning);
            return true;
        }
    }
    return false;
}

QVariant dateValue(const QDate &date)
{
    // Text on both engines: a date type would go through the time zone on its way.
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

QDate readDate(const QVariant &value)
{
    if (value.isNull())
        return QDate();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // "YYYY-MM-DD", possibly followed by a time of day; read by hand, as lists read many.
    const QString text = value.toString().trimmed();
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate();
    auto number = [&text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return -1;
            n = n * 10 + (c.unicode() - '0');
        }
        return n;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (year < 0 || month < 0 || day < 0 || (text.size() > 10 && text.at(10).isDigit()))
        return QDate();
    return QDate(year, month, day); // invalid for a day that does not exist
}

Transaction::Transaction()
{
    const std::optional<Engine> engine = routeFor("MySQLExecute");
    if (!engine)
        return;
    m_connection = connectionName(*engine);
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.transaction()) {
        m_active = true;
        if (*engine == Engine::Remote)
            s_remoteTransaction = true;
        return;
    }
    const QSqlError error = db.lastError();
    db = QSqlDatabase();
    reportError(*engine, QStringLiteral("MySQLExecute"), error);
}

Transaction::~Transaction()
{
    if (m_connection == kRemoteConnection)
        s_remoteTransaction = false;
    if (!m_active)
        return;
    if (m_connection == kLocalConnection)
        noteWrite(Engine::Local);
    if (isOpen(m_connection))
        QSqlDatabase::database(m_connection, false).rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // The statements may have lost the connection meanwhile (a server failure closes it).
    const std::optional<Engine> engine = currentEngine();
    if (!engine || connectionName(*engine) != m_connection)
        return false;
    if (!MySQLCommit())
        return false;
    m_active = false;
    if (m_connection == kRemoteConnection)
        s_remoteTransaction = false;
    return true;
}

} // namespace DatabaseLayer
