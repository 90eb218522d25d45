#include "patientdb/core/DatabaseLayer_Private.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtEndian>
#include <algorithm>

// The key column of the Patients table (case-folded keys, their index, the server's unique
// keys) and the stores' look-up and lock of a key.
namespace DatabaseLayer {

using namespace detail;

namespace {

std::array<bool, 2> s_keyColumn = {false, false}; // present on the Patients table, by engine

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

// Writes the folded key of each of the rows filenames into its key column.
bool writeKeys(QSqlDatabase &db, const QStringList &filenames, QSqlError *failure)
{
    QSqlQuery update(db);
    bool ok = update.prepare(QStringLiteral("UPDATE Patients SET ") + kKeyColumn
                             + QStringLiteral(" = ? WHERE Filename = ?"));
    for (qsizetype i = 0; ok && i < filenames.size(); ++i) {
        update.bindValue(0, foldedKey(filenames.at(i)));
        update.bindValue(1, filenames.at(i));
        ok = update.exec();
    }
    if (!ok)
        *failure = update.lastError();
    return ok;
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
        engine, [&db, &keys](QSqlError *failure) { return writeKeys(db, keys, failure); }, error);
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
            QStringList unkeyed; // rows without their key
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
                        unkeyed.append(filename);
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
            if (!writeKeys(db, unkeyed, failure))
                return false;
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

} // namespace

namespace detail {

bool &keyColumnPresent(Engine engine)
{
    return s_keyColumn[engine == Engine::Local ? 0 : 1];
}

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
    // Another client may add it at the same moment. On the server the statement waits for
    // that one's and then finds the column there; on the local file the columns are looked up
    // again once the transaction holds the write lock.
    const QString addColumn = QStringLiteral("ALTER TABLE Patients ADD COLUMN ")
        + (engine == Engine::Remote ? QStringLiteral("IF NOT EXISTS ") : QString()) + kKeyColumn
        + QStringLiteral(" varchar");
    const auto addMissingColumn = [engine, &addColumn](QSqlError *failure) {
        if (engine == Engine::Local) {
            const std::optional<QStringList> now = patientsColumns(engine);
            if (now && now->contains(kKeyColumn.toLower()))
                return true;
        }
        return runOn(engine, addColumn, failure);
    };
    if (!columns->contains(kKeyColumn.toLower())
        && !inTransaction(engine, addMissingColumn, &error)) {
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
                          run(QStringLiteral("CREATE INDEX IF NOT EXISTS PatientsKey ON Patients (")
                              + kKeyColumn + QLatin1Char(')')),
                          &error))
        qInfo().noquote() << "Kalvora: the patients' key index was not made:" << error.text();
    if (!fillKeyColumn(engine, &error))
        qInfo().noquote() << "Kalvora: the key column of older rows was not filled in:"
                          << error.text();
}

} // namespace detail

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

} // namespace DatabaseLayer
