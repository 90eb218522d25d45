#include "patientdb/core/DatabaseLayer_Private.h"

#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

// The change log of the Patients table: triggers in the database note every row any writer
// inserts, updates or deletes (this program, an earlier version, a script), so a list kept here
// follows another client's write by reading the rows it changed.
//
// The local file logs row ids in order of commit (its writers take turns): PatientsChangeLog's
// Seq, one more than the greatest before (the log is trimmed from its oldest end; a log emptied
// by hand starts lower again, which a follow takes for a log it cannot tell). The server logs keys
// under a position that its mark row counts: every writer of Patients takes the mark's row lock
// until it commits, so positions follow the order of the commits and a reader that sees a position
// sees every one before it. The mark also holds a token, made anew whenever the log is made again,
// and the transaction of the last position, so a restored backup or a log made again never passes
// for the one a list was read at.
namespace DatabaseLayer {

using namespace detail;

namespace {

const QString kLogTable = QStringLiteral("PatientsChangeLog");

// The local file's triggers. A row that INSERT OR REPLACE (or UPDATE OR REPLACE) pushes out goes
// without a delete trigger, so the rows of the new key are noted before.
const QStringList &localTriggers()
{
    static const QStringList triggers = {
        QStringLiteral("CREATE TRIGGER PatientsChangeBeforeInsert BEFORE INSERT ON Patients BEGIN "
                       "INSERT INTO PatientsChangeLog (RowId) SELECT rowid FROM Patients WHERE "
                       "Filename = new.Filename; END"),
        QStringLiteral("CREATE TRIGGER PatientsChangeInsert AFTER INSERT ON Patients BEGIN "
                       "INSERT INTO PatientsChangeLog (RowId) VALUES (new.rowid); DELETE FROM "
                       "PatientsChangeLog WHERE Seq <= last_insert_rowid() - 20000; END"),
        QStringLiteral("CREATE TRIGGER PatientsChangeBeforeUpdate BEFORE UPDATE ON Patients BEGIN "
                       "INSERT INTO PatientsChangeLog (RowId) SELECT rowid FROM Patients WHERE "
                       "Filename = new.Filename AND rowid <> old.rowid; END"),
        QStringLiteral("CREATE TRIGGER PatientsChangeUpdate AFTER UPDATE ON Patients BEGIN "
                       "INSERT INTO PatientsChangeLog (RowId) VALUES (old.rowid); INSERT INTO "
                       "PatientsChangeLog (RowId) SELECT new.rowid WHERE new.rowid <> old.rowid; "
                       "DELETE FROM PatientsChangeLog WHERE Seq <= last_insert_rowid() - 20000; "
                       "END"),
        QStringLiteral("CREATE TRIGGER PatientsChangeDelete AFTER DELETE ON Patients BEGIN "
                       "INSERT INTO PatientsChangeLog (RowId) VALUES (old.rowid); DELETE FROM "
                       "PatientsChangeLog WHERE Seq <= last_insert_rowid() - 20000; END"),
    };
    return triggers;
}

const QStringList kLocalTriggerNames
    = {QStringLiteral("patientschangebeforeinsert"), QStringLiteral("patientschangeinsert"),
       QStringLiteral("patientschangebeforeupdate"), QStringLiteral("patientschangeupdate"),
       QStringLiteral("patientschangedelete")};
const QStringList kServerTriggerNames
    = {QStringLiteral("patientschangeinsert"), QStringLiteral("patientschangeupdate"),
       QStringLiteral("patientschangedelete"), QStringLiteral("patientschangetruncate")};

// The server's function behind its triggers: one position for each statement that changed rows,
// the keys before and after. It runs with its maker's rights, so every login that may write
// Patients writes the log too; its search path is fixed where it was made. A mark row that is
// gone leaves the write alone (the clients then read every row).
const QString kServerFunction = QStringLiteral(R"(
CREATE OR REPLACE FUNCTION PatientsLogChange() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $log$
DECLARE
    at_position bigint;
    by_xact bigint := txid_current();
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM 1 FROM added LIMIT 1;
        IF NOT FOUND THEN RETURN NULL; END IF;
    ELSIF TG_OP = 'UPDATE' OR TG_OP = 'DELETE' THEN
        PERFORM 1 FROM removed LIMIT 1;
        IF NOT FOUND THEN RETURN NULL; END IF;
    END IF;
    UPDATE PatientsChangeMark SET Position = Position + 1, Xact = by_xact
        RETURNING Position INTO at_position;
    IF at_position IS NULL THEN RETURN NULL; END IF;
    IF TG_OP = 'INSERT' THEN
        INSERT INTO PatientsChangeLog (Position, Xact, Filename)
            SELECT DISTINCT at_position, by_xact, Filename FROM added;
    ELSIF TG_OP = 'UPDATE' THEN
        INSERT INTO PatientsChangeLog (Position, Xact, Filename)
            SELECT at_position, by_xact, Filename FROM added
            UNION SELECT at_position, by_xact, Filename FROM removed;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO PatientsChangeLog (Position, Xact, Filename)
            SELECT DISTINCT at_position, by_xact, Filename FROM removed;
    ELSE
        INSERT INTO PatientsChangeLog (Position, Xact, Filename) VALUES (at_position, by_xact, NULL);
    END IF;
    DELETE FROM PatientsChangeLog WHERE Position < at_position - 20000;
    RETURN NULL;
END
$log$)");

const QStringList &serverStatements()
{
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS PatientsChangeMark (Token varchar NOT NULL, "
                       "Position bigint NOT NULL, Xact bigint NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS PatientsChangeLog (Position bigint NOT NULL, "
                       "Xact bigint NOT NULL, Filename varchar)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS PatientsChangeLogPosition ON PatientsChangeLog "
                       "(Position)"),
        kServerFunction,
        QStringLiteral("DO $fix$ BEGIN EXECUTE format('ALTER FUNCTION PatientsLogChange() SET "
                       "search_path = %I, pg_temp', current_schema()); END $fix$"),
        // A new token: lists read before the log was made again are read anew.
        QStringLiteral("DELETE FROM PatientsChangeMark"),
        QStringLiteral("DELETE FROM PatientsChangeLog"),
        QStringLiteral("INSERT INTO PatientsChangeMark VALUES (md5(random()::text || "
                       "clock_timestamp()::text), 0, txid_current())"),
        QStringLiteral("INSERT INTO PatientsChangeLog VALUES (0, txid_current(), NULL)"),
        QStringLiteral("DROP TRIGGER IF EXISTS PatientsChangeInsert ON Patients"),
        QStringLiteral("DROP TRIGGER IF EXISTS PatientsChangeUpdate ON Patients"),
        QStringLiteral("DROP TRIGGER IF EXISTS PatientsChangeDelete ON Patients"),
        QStringLiteral("DROP TRIGGER IF EXISTS PatientsChangeTruncate ON Patients"),
        QStringLiteral("CREATE TRIGGER PatientsChangeInsert AFTER INSERT ON Patients REFERENCING "
                       "NEW TABLE AS added FOR EACH STATEMENT EXECUTE PROCEDURE "
                       "PatientsLogChange()"),
        QStringLiteral("CREATE TRIGGER PatientsChangeUpdate AFTER UPDATE ON Patients REFERENCING "
                       "OLD TABLE AS removed NEW TABLE AS added FOR EACH STATEMENT EXECUTE "
                       "PROCEDURE PatientsLogChange()"),
        QStringLiteral("CREATE TRIGGER PatientsChangeDelete AFTER DELETE ON Patients REFERENCING "
                       "OLD TABLE AS removed FOR EACH STATEMENT EXECUTE PROCEDURE "
                       "PatientsLogChange()"),
        QStringLiteral("CREATE TRIGGER PatientsChangeTruncate AFTER TRUNCATE ON Patients FOR EACH "
                       "STATEMENT EXECUTE PROCEDURE PatientsLogChange()"),
    };
    return statements;
}

// The mark of the server's log as one statement reads it: the token, the position and its
// transaction, the table's own id, and how many of the log's triggers are there and enabled.
const QString kServerMark = QStringLiteral(
    "SELECT m.Token, m.Position, m.Xact, 'patients'::regclass::oid::bigint, (SELECT count(*) "
    "FROM pg_trigger t WHERE t.tgrelid = 'patients'::regclass AND t.tgenabled IN ('O', 'A') AND "
    "t.tgname IN ('patientschangeinsert', 'patientschangeupdate', 'patientschangedelete', "
    "'patientschangetruncate')) FROM PatientsChangeMark m");

// A log of more changes than this is not followed: every row is read again.
constexpr qsizetype kMostChanges = 5000;

struct LogState
{
    bool followed = false; // the log is there and this connection reads it
    qint64 schema = -1; // local: the schema version at which that was found
    QString notice; // for the status line, once
};
std::array<LogState, 2> s_log;

LogState &logState(Engine engine)
{
    return s_log[engine == Engine::Local ? 0 : 1];
}

// A statement of the log on a connection, without a message when it fails.
bool quietSelect(Engine engine, const QString &sql, const QVariantList &values, QSqlQuery &query)
{
    query = QSqlQuery(QSqlDatabase::database(connectionName(engine), false));
    return prepareAndRun(query, sql, values);
}

// Whether every trigger of the local log is in the file (names in lower case).
std::optional<bool> localLogPresent()
{
    QSqlQuery query;
    if (!quietSelect(Engine::Local,
                     QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE (type = "
                                    "'trigger' AND tbl_name = 'Patients' COLLATE NOCASE) OR (type "
                                    "= 'table' AND name = 'PatientsChangeLog' COLLATE NOCASE)"),
                     {}, query))
        return std::nullopt;
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    if (!names.contains(kLogTable.toLower()))
        return false;
    return std::all_of(kLocalTriggerNames.begin(), kLocalTriggerNames.end(),
                       [&names](const QString &name) { return names.contains(name); });
}

std::optional<qint64> localSchemaVersion()
{
    QSqlQuery query;
    if (!quietSelect(Engine::Local, QStringLiteral("PRAGMA schema_version"), {}, query)
        || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

void prepareLocalLog()
{
    LogState &state = logState(Engine::Local);
    if (localLogPresent() != true) {
        // Made whole in one write transaction; another program making it at once is found
        // once the transaction holds the write lock.
        QSqlError error;
        const bool made = inTransaction(
            Engine::Local,
            [](QSqlError *failure) {
                if (localLogPresent() == true)
                    return true;
                for (const QString &name : kLocalTriggerNames) {
                    if (!runOn(Engine::Local, QStringLiteral("DROP TRIGGER IF EXISTS ") + name,
                               failure))
                        return false;
                }
                if (!runOn(Engine::Local,
                           QStringLiteral("CREATE TABLE IF NOT EXISTS PatientsChangeLog (Seq "
                                          "INTEGER PRIMARY KEY, RowId INTEGER)"),
                           failure))
                    return false;
                for (const QString &trigger : localTriggers()) {
                    if (!runOn(Engine::Local, trigger, failure))
                        return false;
                }
                return true;
            },
            &error);
        if (!made) {
            qInfo().noquote() << "Kalvora: the local file takes no change log:" << error.text();
            return;
        }
    }
    const std::optional<qint64> schema = localSchemaVersion();
    state.followed = schema.has_value();
    state.schema = schema.value_or(-1);
}

// The mark from a run of kServerMark: the log is whole when it reads as one row with all
// four triggers.
std::optional<LogMark> serverMarkRead(QSqlQuery &query)
{
    if (!query.next() || query.value(4).toLongLong() != kServerTriggerNames.size())
        return std::nullopt;
    LogMark mark {query.value(1).toLongLong(), query.value(2).toLongLong(),
                  query.value(0).toString() + QLatin1Char('/') + query.value(3).toString()};
    if (query.next())
        return std::nullopt;
    return mark;
}

bool serverLogReadable()
{
    QSqlQuery mark;
    return quietSelect(Engine::Remote, kServerMark, {}, mark) && serverMarkRead(mark);
}

void prepareServerLog()
{
    LogState &state = logState(Engine::Remote);
    if (serverLogReadable()) {
        state.followed = true;
        return;
    }
    QSqlError error;
    const bool made = inTransaction(
        Engine::Remote,
        [](QSqlError *failure) {
            if (!runOn(Engine::Remote,
                       QStringLiteral("SELECT pg_advisory_xact_lock(%1, 0)").arg(kTablesLock),
                       failure)
                || !runOn(Engine::Remote, QStringLiteral("SET LOCAL client_min_messages = warning"),
                          failure))
                return false;
            // Another client may have made it meanwhile. Checked through a savepoint, as a
            // statement that fails would end the transaction.
            if (!runOn(Engine::Remote, QStringLiteral("SAVEPOINT present"), failure))
                return false;
            if (serverLogReadable())
                return true;
            if (!runOn(Engine::Remote, QStringLiteral("ROLLBACK TO SAVEPOINT present"), failure))
                return false;
            for (const QString &statement : serverStatements()) {
                if (!runOn(Engine::Remote, statement, failure))
                    return false;
            }
            return true;
        },
        &error);
    state.followed = made && serverLogReadable();
    if (!state.followed) {
        qInfo().noquote() << "Kalvora: the server's patients table takes no change log:"
                          << error.text();
        state.notice = QStringLiteral(
            "This login cannot add or read the change log on the SQL server: other "
            "workstations' changes are found by reading every plan.");
    }
}

} // namespace

namespace detail {

void prepareChangeLog(Engine engine)
{
    logState(engine) = LogState();
    if (engine == Engine::Local)
        prepareLocalLog();
    else
        prepareServerLog();
}

void forgetChangeLog(Engine engine)
{
    logState(engine) = LogState();
}

std::optional<LogMark> changeLogMark(Engine engine)
{
    LogState &state = logState(engine);
    if (!state.followed)
        return std::nullopt;
    QSqlQuery query;
    if (engine == Engine::Local) {
        if (!quietSelect(Engine::Local,
                         QStringLiteral("SELECT s.schema_version, (SELECT max(Seq) FROM "
                                        "PatientsChangeLog) FROM pragma_schema_version s"),
                         {}, query)
            || !query.next())
            return std::nullopt;
        const qint64 schema = query.value(0).toLongLong();
        // Another program changed the file's tables or triggers (or vacuumed it): the log is
        // looked up again, and a list read before is read anew.
        if (schema != state.schema) {
            query = QSqlQuery();
            const std::optional<bool> present = localLogPresent();
            state.schema = schema;
            state.followed = present == true;
            if (!state.followed)
                return std::nullopt;
            return changeLogMark(engine);
        }
        return LogMark {query.value(1).toLongLong(), 0, QString::number(schema)};
    }
    if (!quietSelect(Engine::Remote, kServerMark, {}, query)) {
        // A lost connection is reported as any statement's failure; a log this login can no
        // longer read only means reading every row.
        const QSqlError error = query.lastError();
        QSqlQuery probe;
        if (!quietSelect(Engine::Remote, QStringLiteral("SELECT 1"), {}, probe)) {
            probe = QSqlQuery();
            query = QSqlQuery();
            DisplayRemoteDatabaseError(QStringLiteral("MySQLSelect from CurrentDataVersion"),
                                       error);
        }
        return std::nullopt;
    }
    return serverMarkRead(query);
}

} // namespace detail

QString TakeChangeLogNotice()
{
    const std::optional<Engine> engine = currentEngine();
    if (!engine)
        return QString();
    return std::exchange(logState(*engine).notice, QString());
}

std::optional<LoggedChanges> ChangesBetween(const DataVersion &from, const DataVersion &to)
{
    const std::optional<Engine> engine = currentEngine();
    if (!engine || (*engine == Engine::Remote) != from.server || from.server != to.server
        || from.opening != to.opening || from.logged < 0 || to.logged < from.logged
        || from.lineage != to.lineage || !logState(*engine).followed)
        return std::nullopt;
    LoggedChanges changes;
    if (to.logged == from.logged) {
        if (from.loggedBy != to.loggedBy)
            return std::nullopt; // the same position written again: a restored backup
        return changes;
    }
    if (to.logged - from.logged > kMostChanges)
        return std::nullopt;
    QSqlQuery log;
    if (*engine == Engine::Local) {
        if (!quietSelect(Engine::Local,
                         QStringLiteral("SELECT RowId FROM PatientsChangeLog WHERE Seq > ? AND "
                                        "Seq <= ?"),
                         {from.logged, to.logged}, log))
            return std::nullopt;
        qint64 entries = 0;
        while (log.next()) {
            ++entries;
            changes.rowIds.insert(log.value(0).toLongLong());
        }
        // Entries trimmed away (or removed by hand) leave a gap.
        if (entries != to.logged - from.logged)
            return std::nullopt;
        changes.where = QStringLiteral(
            "rowid IN (SELECT RowId FROM PatientsChangeLog WHERE Seq > ? AND Seq <= ?)");
    } else {
        if (!quietSelect(Engine::Remote,
                         QStringLiteral("SELECT Position, Xact, Filename FROM PatientsChangeLog "
                                        "WHERE Position >= ? AND Position <= ? ORDER BY Position"),
                         {from.logged, to.logged}, log))
            return std::nullopt;
        // Every position from the one the list was read at, written by the same transactions.
        qint64 expected = from.logged;
        bool fromSeen = false, toSeen = false;
        while (log.next()) {
            const qint64 position = log.value(0).toLongLong();
            const qint64 xact = log.value(1).toLongLong();
            if (position != expected && position != expected + 1)
                return std::nullopt;
            expected = position;
            if (position == from.logged) {
                if (xact != from.loggedBy)
                    return std::nullopt;
                fromSeen = true;
                continue;
            }
            if (position == to.logged) {
                if (xact != to.loggedBy)
                    return std::nullopt;
                toSeen = true;
            }
            if (log.value(2).isNull())
                return std::nullopt; // TRUNCATE
            changes.keys.insert(log.value(2).toString());
            if (changes.keys.size() > kMostChanges)
                return std::nullopt;
        }
        if (!fromSeen || !toSeen)
            return std::nullopt;
        changes.where = QStringLiteral("Filename IN (SELECT Filename FROM PatientsChangeLog WHERE "
                                       "Position > ? AND Position <= ?)");
    }
    changes.values = {from.logged, to.logged};
    return changes;
}

} // namespace DatabaseLayer
