#include "patientdb/core/DatabaseLayer_Private.h"

#include "model/Module1.h"
#include "model/Msg.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <map>

// The statements of the patient database, how their failures are reported, the refusal of a
// text the tables cannot keep, and the transactions.
namespace DatabaseLayer {

using namespace detail;

namespace {

bool s_remoteTransaction = false; // a Transaction is open on the server connection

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

} // namespace

namespace detail {

bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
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

void DisplayRemoteDatabaseError(const QString &where, const QSqlError &error)
{
    Msg::show(QStringLiteral("Remote database error from ") + where + QStringLiteral(": ")
                  + errorCode(error) + QStringLiteral("\n\n") + errorText(error),
              QString(), Msg::Icon::Warning);
    HandleRemoteDatabaseError();
}

bool runOn(Engine engine, const QString &sql, QSqlError *error)
{
    QSqlQuery query(QSqlDatabase::database(connectionName(engine), false));
    const bool ok = query.exec(sql);
    if (!ok && error)
        *error = query.lastError();
    return ok;
}

bool inTransaction(Engine engine, const std::function<bool(QSqlError *)> &statements,
                   QSqlError *error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName(engine), false);
    // On the local file the write lock at once, waiting for it as long as the busy time-out:
    // a transaction that reads first would be refused at its first write while another
    // program writes, without waiting.
    if (engine == Engine::Local ? !runOn(engine, QStringLiteral("BEGIN IMMEDIATE"), error)
                                : !db.transaction()) {
        if (engine != Engine::Local)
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

void dropKeptWrites()
{
    keptWrites().clear();
}

} // namespace detail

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
