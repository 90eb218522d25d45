#pragma once

// What the files of the database layer share: its connections, where a statement goes, how a
// failure is reported, and the key column. Only those files include it.
#include "patientdb/core/DatabaseLayer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace DatabaseLayer::detail {

inline const QString kLocalConnection = QStringLiteral("KalvoraLocalDatabase");
inline const QString kRemoteConnection = QStringLiteral("KalvoraRemoteDatabase");

inline constexpr std::array<Table, 4> kTables
    = {Table::Patients, Table::Doctors, Table::Residents, Table::Planners};

// Connections (DatabaseLayer_Connections.cpp).
QString connectionName(Engine engine);
bool isOpen(const QString &connection);
// Counts a statement of ours that may write, for the data version of the local file.
void noteWrite(Engine engine);

// Where the next statement goes: the location's connection when it is marked connected and
// open; for the server, the local file while it stands in after a failed start-up.
enum class Route { Local, Remote, NotConnected, UnknownLocation };
Route route();

// Before a write on the local file (and before a list is read): the file our connection has
// open must still be the one at its path. When it is not, the connection is closed without a
// word of it reaching either file, the user is told, and the file now at the path is connected.
// Only a write that begins a transaction, or a read, goes on there (true); any other write
// fails, as its transaction is gone with the old connection. With no file at the path nothing
// is connected and nothing stored.
bool localFileStillAtPath(bool beginsTransaction);

// Statements, errors and transactions (DatabaseLayer_Statements.cpp).
// Prepares sql on query's connection, binds values and runs it, forward only; no report.
bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &values);
QString errorCode(const QSqlError &error);
QString errorText(const QSqlError &error);
void DisplayLocalDatabaseError(const QString &where, const QSqlError &error);
// Reports the error, then ends our own session on the server.
void DisplayRemoteDatabaseError(const QString &where, const QSqlError &error);
// Runs a fixed statement on one connection (table creation, session queries).
bool runOn(Engine engine, const QString &sql, QSqlError *error);
// Runs statements in one transaction. On the server it waits a few seconds at most for the
// locks other clients hold, so a busy server never holds up the connection.
bool inTransaction(Engine engine, const std::function<bool(QSqlError *)> &statements,
                   QSqlError *error);
// The kept statements end with their connection, and at the latest with the application
// object: after it the parts of Qt that free a statement are gone, and it would be leaked.
void dropKeptWrites();

// The key column (DatabaseLayer_KeyColumn.cpp): the key case-folded, kept beside the table's
// own columns, so a store finds the rows of its key without regard to letter case through an
// index instead of walking every key. Rows written without it (by an earlier version or another
// client) hold NULL there until the next open fills them in.
inline const QString kKeyColumn = QStringLiteral("FilenameKey");
// Whether the Patients table of an engine has the key column.
bool &keyColumnPresent(Engine engine);
// Adds the key column and its index when they are missing and fills in the rows without a
// key. Only speed depends on them: a table that refuses the column (a read-only file, a
// server table owned by another account) is matched by walking its keys, as before.
void prepareKeyColumn(Engine engine);

// The server's lock of the transaction that makes its tables and what belongs to them.
inline constexpr qint32 kTablesLock = 0x4B4C5654; // "KLVT", beside the stores' "KLVP"

// The change log (DatabaseLayer_ChangeLog.cpp). Made where it is missing, once, in one
// transaction: on the server under kTablesLock, on the local file under its write lock. A
// connection that cannot make or read it follows no log: its lists are read whole.
void prepareChangeLog(Engine engine);
void forgetChangeLog(Engine engine);
// The log's position as one statement reads it, with what the position is counted in;
// nothing when no log follows the data.
struct LogMark
{
    qint64 position = 0;
    qint64 by = 0; // the server's transaction of that position
    QString lineage;
};
std::optional<LogMark> changeLogMark(Engine engine);

} // namespace DatabaseLayer::detail
