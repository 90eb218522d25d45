#include "patientdb/core/DatabaseLayer.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/SecretStore.h"
#include "patientdb/core/LocalFileIdentity.h"
#include "patientdb/core/ServerLogin.h"
#include "patientdb/core/SqlStaffTables.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStorageInfo>
#include <QUrl>
#include <QtEndian>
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
// The file the local connection has open, to tell before each write that it is still the one
// at its path.
LocalFileIdentity s_localFile;
// The local file was opened as one that never changes: a file in write-ahead-log mode on a
// medium that cannot hold its -shm (read only; writes are refused by the engine).
bool s_localUnchanging = false;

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

bool runOn(Engine engine, const QString &sql, QSqlError *error);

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
    if (s_localFile.change(localDataVersion()) == LocalFileIdentity::Change::None) {
        runOn(Engine::Local, QStringLiteral("PRAGMA journal_mode = DELETE"), nullptr);
        return;
    }
    if (sqlite3 *connection = localHandle())
        sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    s_localFile.removeNotedLog();
}

// The kept statements end with their connection, and at the latest with the application
// object: after it the parts of Qt that free a statement are gone, and it would be leaked.
void dropKeptWrites()
{
    keptWrites().clear();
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

// Before a write on the local file: the file our connection has open must still be the one at
// its path. When it is not, the connection is closed without a word of it reaching either file,
// the user is told, and the file now at the path is connected. Only a write that begins a
// transaction goes on there (true); any other fails, as its transaction is gone with the old
// connection. With no file at the path nothing is connected and nothing stored.
bool localFileStillAtPath(bool beginsTransaction)
{
    const LocalFileIdentity::Change change = s_localFile.change(localDataVersion());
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

// The connection of a write operation, as routeFor() gives it, once the local file is known to
// be still ours.
std::optional<Engine> routeForWrite(const char *operation, bool beginsTransaction = false)
{
    const std::optional<Engine> engine = routeFor(operation);
    if (engine != Engine::Local || localFileStillAtPath(beginsTransaction))
        return engine;
    return std::nullopt;
}

QString unstorableIn(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString ? unstorableCharacter(value.toString())
                                                       : QString();
}

// A statement's refusal of a text the tables cannot keep: the server would take a NUL as the
// end of the text and fail the statement (closing our connection); the local file would give
// the others back changed.
TextRefusal statementRefusal(const char *operation)
{
    return {QString::fromLatin1(operation) + QStringLiteral(" error: the text of "),
            QStringLiteral("; the statement was not run."),
            QStringLiteral("Remove the character (it can come in with pasted text) and try "
                           "again.")};
}

// The values of a statement are named by their place ("value 2").
bool refuseUnstorableValues(const char *operation, const QVariantList &values)
{
    // The names are made only for a statement that is refused.
    if (std::all_of(values.begin(), values.end(),
                    [](const QVariant &value) { return unstorableIn(value).isEmpty(); }))
        return false;
    QList<QPair<QString, QVariant>> named;
    named.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        named.append({QStringLiteral("value ") + QString::number(i + 1), values.at(i)});
    return refuseUnstorableText(named, statementRefusal(operation));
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
        if (kept.empty()) {
            // Once for each application object: its list of routines is emptied as it runs.
            qRemovePostRoutine(dropKeptWrites);
            qAddPostRoutine(dropKeptWrites);
        }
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

// Whether the server's key index is unique and every row has its key; nothing when that
// cannot be read.
std::optional<bool> serverKeysUnique(QSqlError *error)
{
    QSqlQuery query(QSqlDatabase::database(kRemoteConnection, false));
    if (!query.exec(QStringLiteral("SELECT (SELECT bool_or(indexdef LIKE 'CREATE UNIQUE INDEX%') "
                                   "FROM pg_indexes WHERE schemaname = current_schema() AND "
                                   "indexname = 'patientskey'), EXISTS (SELECT 1 FROM Patients "
                                   "WHERE ")
                    + kKeyColumn + QStringLiteral(" IS NULL)"))
        || !query.next()) {
        *error = query.lastError();
        return std::nullopt;
    }
    return query.value(0).toBool() && !query.value(1).toBool();
}

// Clients store side by side on the server: its key index keeps one row per key without
// regard to letter case. Made once for a table of an earlier version, with the table locked
// meanwhile: the rows whose keys differ only in letter case are folded into the newest of them
// (the last written; of rows written at once, the later in the table), and every row gets its
// key.
bool makeServerKeysUnique(QSqlError *error)
{
    const std::optional<bool> unique = serverKeysUnique(error);
    if (!unique)
        return false;
    if (*unique)
        return true;
    QSqlDatabase db = QSqlDatabase::database(kRemoteConnection, false);
    return inTransaction(
        Engine::Remote,
        [&db](QSqlError *failure) {
            if (!runOn(Engine::Remote,
                       QStringLiteral("LOCK TABLE Patients IN SHARE ROW EXCLUSIVE MODE"), failure))
                return false;
            // Another client may have made it meanwhile.
            const std::optional<bool> done = serverKeysUnique(failure);
            if (!done || *done)
                return bool(done);
            QStringList folded; // rows with a newer one of the same key
            QList<QPair<QString, QString>> keys; // rows without their key: key, row
            {
                QSqlQuery rows(db);
                rows.setForwardOnly(true);
                if (!rows.exec(QStringLiteral("SELECT Filename, ") + kKeyColumn
                               + QStringLiteral(" FROM Patients ORDER BY age(xmin), ctid DESC"))) {
                    *failure = rows.lastError();
                    return false;
                }
                QSet<QString> seen;
                while (rows.next()) {
                    const QString filename = rows.value(0).toString();
                    const QString key = foldedKey(filename);
                    if (seen.contains(key)) {
                        folded.append(filename);
                        continue;
                    }
                    seen.insert(key);
                    if (rows.value(1).isNull() || rows.value(1).toString() != key)
                        keys.append({key, filename});
                }
            }
            QSqlQuery remove(db);
            bool ok = remove.prepare(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"));
            for (qsizetype i = 0; ok && i < folded.size(); ++i) {
                remove.bindValue(0, folded.at(i));
                ok = remove.exec();
            }
            if (!ok) {
                *failure = remove.lastError();
                return false;
            }
            QSqlQuery update(db);
            ok = update.prepare(QStringLiteral("UPDATE Patients SET ") + kKeyColumn
                                + QStringLiteral(" = ? WHERE Filename = ?"));
            for (qsizetype i = 0; ok && i < keys.size(); ++i) {
                update.bindValue(0, keys.at(i).first);
                update.bindValue(1, keys.at(i).second);
                ok = update.exec();
            }
            if (!ok) {
                *failure = update.lastError();
                return false;
            }
            if (!folded.isEmpty())
                qInfo().noquote() << "Kalvora:" << folded.size()
                                  << "plan rows were folded into a newer row whose key differs "
                                     "only in letter case";
            return (keyIndexPresent(Engine::Remote) == false
                    || runOn(Engine::Remote, QStringLiteral("DROP INDEX PatientsKey"), failure))
                && runOn(Engine::Remote,
                         QStringLiteral("CREATE UNIQUE INDEX PatientsKey ON Patients (")
                             + kKeyColumn + QLatin1Char(')'),
                         failure);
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
    if (engine == Engine::Remote) {
        if (!makeServerKeysUnique(&error))
            qInfo().noquote() << "Kalvora: the patients' keys were not made unique:"
                              << error.text();
        return;
    }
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

namespace {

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
    if (!engine || refuseUnstorableValues("MySQLSelect", values))
        return false;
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
    const std::optional<Engine> engine = routeForWrite("MySQLExecute");
    if (!engine || refuseUnstorableValues("MySQLExecute", values))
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
    const std::optional<Engine> engine = routeForWrite("MySQLCommit");
    if (!engine)
        return false;
    noteWrite(*engine);
    QSqlError error;
    if (*engine == Engine::Local) {
        // As a statement, so a failure shows the engine's own code (the driver's commit gives
        // only its own kind of error).
        if (runOn(Engine::Local, QStringLiteral("COMMIT"), &error))
            return true;
    } else {
        // The driver's commit, which tells a transaction the server ended (its COMMIT then
        // answers ROLLBACK) from one it committed.
        QSqlDatabase db = QSqlDatabase::database(kRemoteConnection, false);
        if (db.commit())
            return true;
        error = db.lastError();
    }
    reportError(*engine, QStringLiteral("MySQLCommit"), error);
    return false;
}

bool MyInsertRecord(Table table, const QList<QPair<QString, QVariant>> &record)
{
    const std::optional<Engine> engine = routeForWrite("MyInsertRecord");
    if (!engine || record.isEmpty()
        || refuseUnstorableText(record, statementRefusal("MyInsertRecord")))
        return false;
    // A key the server could not index would fail the statement and close our connection.
    if (table == Table::Patients) {
        for (const auto &[column, value] : record) {
            if (column != QLatin1String("Filename"))
                continue;
            if (const qsizetype bytes = keyBytes(value.toString()); bytes > kMaxKeyBytes) {
                Msg::show(QStringLiteral("MyInsertRecord error: the key takes %1 bytes, where at "
                                         "most %2 fit; the statement was not run.")
                              .arg(bytes)
                              .arg(kMaxKeyBytes),
                          QString(), Msg::Icon::Warning);
                return false;
            }
        }
    }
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

qsizetype keyBytes(const QString &key)
{
    return std::max(key.toUtf8().size(), foldedKey(key).toUtf8().size());
}

bool LockKey(const QString &caller, const QString &key)
{
    if (currentEngine() != Engine::Remote)
        return true;
    // A lock of the transaction named by two numbers: our own for the stores' keys, and the
    // first four bytes of the folded key's MD5, the same in every client.
    constexpr qint32 kKeyLocks = 0x4B4C5650; // "KLVP"
    const QByteArray digest
        = QCryptographicHash::hash(foldedKey(key).toUtf8(), QCryptographicHash::Md5);
    const qint32 lock = qFromBigEndian<qint32>(digest.constData());
    QSqlQuery rows;
    return MySQLSelect(caller, QStringLiteral("SELECT pg_advisory_xact_lock(?, ?)"),
                       {kKeyLocks, lock}, rows);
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

QString unstorableCharacter(const QString &text)
{
    const auto code = [](char16_t c) {
        return QStringLiteral("U+") + QString::number(c, 16).toUpper().rightJustified(4, u'0');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == 0)
            return QStringLiteral("a NUL character");
        if (c == 0xFFFE || c == 0xFFFF)
            return QStringLiteral("the character ") + code(c);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return QStringLiteral("an incomplete character (") + code(c)
                + QStringLiteral(" without its pair)");
    }
    return QString();
}

bool refuseUnstorableText(const QList<QPair<QString, QVariant>> &fields, const TextRefusal &words)
{
    for (const auto &[name, value] : fields) {
        const QString what = unstorableIn(value);
        if (!what.isEmpty()) {
            Msg::show(words.before + name + QStringLiteral(" holds ") + what + words.after,
                      words.advice, Msg::Icon::Warning);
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
    const std::optional<Engine> engine = routeForWrite("MySQLExecute", true);
    if (!engine)
        return;
    m_connection = connectionName(*engine);
    QSqlError error;
    if (*engine == Engine::Local) {
        // The write lock at once: a transaction that reads first and then writes is refused at
        // its first write while another program writes (its read may have gone stale), without
        // the busy timeout. Run as a statement, so a failure shows the engine's own code.
        m_active = runOn(Engine::Local, QStringLiteral("BEGIN IMMEDIATE"), &error);
    } else {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        m_active = db.transaction();
        if (!m_active)
            error = db.lastError();
        else
            s_remoteTransaction = true;
    }
    if (!m_active)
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
