#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The patient database: the local database file (QSQLITE) or the department's SQL server
// (QPSQL), chosen for every statement by gPrefs.databaseLocation. Every statement binds its
// values ("?" placeholders); table and column names come only from the fixed lists below.
// Each failure is reported here in a message naming the operation; a failure on the server
// also closes our own connection there and marks the server disconnected.
namespace DatabaseLayer {

enum class Table { Patients, Doctors, Residents, Planners };
enum class Engine { Local, Remote };

// "Patients", "Doctors", "Residents", "Planners".
QString tableName(Table table);
// The fixed table of that name (letter case ignored); nothing for any other text.
std::optional<Table> tableFromName(const QString &name);
// The columns of a table, in the order of its CREATE statement.
const QStringList &columns(Table table);
// The Patients columns the patient list reads, in this order: Name, ID, Site, Revision,
// Doctor, Resident, Planner, EmailOK, EmailCC, then Name, Date and Plan of courses 1 to 8. The
// local file keeps them as an index of their own.
const QStringList &listColumns();
// The CREATE TABLE statement of a table on an engine (blobs are bytea on the server).
QString CreateTableStatement(Table table, Engine engine);

// Start-up progress lines (the start-up window's message line); may be empty.
using Progress = std::function<void(const QString &)>;

// No connections, no fall-back; installs the SQL staff tables behind PersonsListClass.
void Init();
// Opens the local database file, or creates it with its four tables; missing tables of an
// existing file are created too. A file left in write-ahead-log mode where its -shm cannot be
// made (a read-only medium) is opened read only, as a file that does not change. The result
// is the caller's connected flag.
bool ConnectToLocalDatabase(const Progress &progress = {});
// Connects to the SQL server (TLS as gPrefs.databaseSSLMode asks, password from the
// credential store), notes our own session (pg_backend_pid) and creates missing tables.
bool ConnectToRemoteDatabase(const Progress &progress = {});
// The start-up step: connects the database of databaseLocation and sets the connected flags.
// When the server fails, the local file is connected and takes the statements from then on
// (until a reconnect), and the user is told so.
void ConnectAtStartUp(const Progress &progress = {});
// Whether the local file is kept with a write-ahead log on a file system of this type (as
// QStorageInfo names it): not on a network share, a FUSE mount or an unknown one.
bool UsesWriteAheadLog(const QByteArray &fileSystemType);
// The preferences' reconnect: closes both connections, connects the one of
// databaseLocation (no fall-back) and reloads the staff lists kept in tables.
void ResetDatabaseConnection();
// Quitting: closes our own connections (never another client's session). The local file is
// left in rollback-journal mode, which any reader can open, unless another program still has
// it open.
void CloseConnections();

// Before a list is read: on the local file, the look a write gets first (nothing to do on the
// server). When the file at its path is no longer the one opened, the user is told as before a
// write, the file now at the path is connected, and fileChanged (when given) is set; false
// when none is connected then.
bool LocalFileBeforeRead(bool *fileChanged = nullptr);

// The local database file this run uses (the preferences' file when it can be had, else
// "KLVDatabase.rsd" in the user's data folder).
QString localDatabaseFile();
// True while the local file stands in for a server that failed at start-up.
bool usingLocalFallback();
// The engine the next statement goes to; nothing when none is connected (or the location
// is not known).
std::optional<Engine> currentEngine();

// The statement operations. Not connected: false and no message. A location other than 0
// and 1: its "... database location constant not recognized" message and false. A text value
// holding a character the tables cannot keep (unstorableCharacter): a message naming it, false,
// and nothing is run. Before a write on
// the local file (and a Transaction's begin) the file at its path must still be the one
// opened: when it was deleted, replaced or rewritten in place by another program, neither our
// write nor our log reaches it or the old file, the user is told, and the file now at the path
// is connected (none when it is gone); only a Transaction's begin then goes on there.
bool MySQLSelect(const QString &caller, const QString &sql, const QVariantList &values,
                 QSqlQuery &result);
// rowsAffected, when given, gets the number of rows the statement changed.
bool MySQLExecute(const QString &sql, const QVariantList &values = {}, int *rowsAffected = nullptr);
bool MySQLCommit();
// Inserts one row; every column name must belong to the table. A Patients key longer than
// kMaxKeyBytes is refused with a message, and nothing is run.
bool MyInsertRecord(Table table, const QList<QPair<QString, QVariant>> &record);

// The version of the data the next statement reads: the same value while nothing has been
// written to it, by this program or another, so a list read from it can be kept meanwhile.
// Nothing where that cannot be told (the SQL server) or when nothing is connected.
// On the server, where no count of commits can be had, the version is the position of the
// change log (below); nothing without one.
struct DataVersion
{
    bool server = false;
    qint64 opening = 0; // the opening of the local file or of the server connection
    qint64 ownWrites = 0; // our statements that may have written since (local file)
    qint64 others = 0; // the engine's count of commits by other connections (local file)
    qint64 logged = -1; // the change log's position; -1: no log follows the data
    qint64 loggedBy = 0; // the transaction that wrote that position (server)
    QString lineage; // what the positions are counted in: the same for one log
    bool operator==(const DataVersion &) const = default;
};
std::optional<DataVersion> CurrentDataVersion();

// The Patients rows every writer's changes between two versions of the data touched, as the
// change log names them: a condition on Patients (with its values) that selects those rows as
// stored now, and what they were known by before (the row ids of the local file, the keys on
// the server). Nothing when the log cannot tell: no log, another log or file, a gap its
// trimming left, a TRUNCATE, or more changes than reading every row costs.
struct LoggedChanges
{
    QString where;
    QVariantList values;
    QSet<qint64> rowIds; // local file
    QSet<QString> keys; // server
};
std::optional<LoggedChanges> ChangesBetween(const DataVersion &from, const DataVersion &to);
// Once after a connection whose login could not add or read the change log: the status line's
// text saying that changes are then found by reading every row. Empty otherwise.
QString TakeChangeLogNotice();

// The stored keys (Patients.Filename) equal to key when letter case is ignored, as QString
// compares them; nothing when the select failed (reported under the caller's name). The layer
// finds them through a key column of its own, kept case-folded and indexed, where the table
// has it; inserting a Patients row through the layer writes that column.
std::optional<QStringList> MatchingKeys(const QString &caller, const QString &key);
// The text that keys equal without regard to letter case share.
QString foldedKey(const QString &key);
// Within a store's transaction: holds off every other store of a key equal to key without
// regard to letter case until the transaction ends, so two clients never both find the old row
// and both insert (on the server a lock of the transaction; on the local file the write
// transaction already holds off every other writer). False when the lock failed (reported
// under the caller's name).
bool LockKey(const QString &caller, const QString &key);

// The longest Patients key, in bytes of UTF-8, that both engines store and index: the server's
// index takes at most some 2,700 bytes a row (the key and its case-folded form alike).
inline constexpr qsizetype kMaxKeyBytes = 2400;
// The bytes a key takes in the tables: its own UTF-8 or its case-folded one's, the longer.
qsizetype keyBytes(const QString &key);

// What in a text the tables cannot keep, as the message names it ("a NUL character", "the
// character U+FFFE"); empty when there is nothing. A NUL ends the text on the server; U+FFFE,
// U+FFFF and a lone surrogate come back from the local file as U+FFFD, so a key read back
// would no longer find its row.
QString unstorableCharacter(const QString &text);

// The words of the message that refuses such a text: before, the name of its field, " holds ",
// what it holds, after; advice is the message's second line.
struct TextRefusal
{
    QString before;
    QString after;
    QString advice;
};
// Refuses the first of fields whose text holds a character the tables cannot keep: shows the
// warning naming it and returns true. False, and nothing shown, when every text is fit.
// Callers refuse such a text before they store anything; the statement operations refuse it
// too.
bool refuseUnstorableText(const QList<QPair<QString, QVariant>> &fields, const TextRefusal &words);

// A date as the tables keep it (YYYY-MM-DD on both engines).
QVariant dateValue(const QDate &date);
// A column value read back as a date; invalid when it holds none.
QDate readDate(const QVariant &value);

// One write: begins a transaction on the connection in use and rolls it back when it goes
// out of scope without a successful commit(), so no transaction is ever left open. On the
// local file it begins as the writer (BEGIN IMMEDIATE): while another program writes, it waits
// up to the busy timeout, where a transaction that read first would fail at its first write.
class Transaction
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // The transaction was begun (false when not connected or BEGIN failed).
    bool active() const { return m_active; }
    bool commit();

private:
    QString m_connection;
    bool m_active = false;
};

} // namespace DatabaseLayer
