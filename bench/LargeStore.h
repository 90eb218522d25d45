// Built beside the compared revision too: a large clinic's stores of the patient database
// benchmarks, on the local database file and on the PostgreSQL server that scripts/bench
// starts (KALVORA_TEST_PG_*, as scripts/test passes them to the tests).
#pragma once

#include "StoredPlans.h"

#include "model/Module1.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>

inline const char *const kLargeStoreDoctors[]
    = {"Dr Babbage", "Dr Curie", "Dr Noether", "Dr Turing", "Dr Hopper"};

// One store: its engine and the number of plans it holds.
struct LargeStore
{
    enum class Engine { Local, Server };
    Engine engine = Engine::Local;
    int plans = 0;
    bool operator==(const LargeStore &) const = default;

    const char *engineName() const { return engine == Engine::Local ? "local" : "server"; }
};

namespace LargeStores {

// Rows stored by the program's own save; the rest are copies of them under new keys. Row i and
// its copies i + c * kSaved get the same doctor (kSaved is a multiple of 5) and the same course
// dates (7 kSaved is a multiple of 730), as storePatients would have given them.
inline constexpr int kSaved = 730;

inline bool serverConfigured()
{
    return qEnvironmentVariableIsSet("KALVORA_TEST_PG_HOST");
}

inline QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString localFile(int plans)
{
    return folder().filePath(QStringLiteral("bench-%1.rsd").arg(plans));
}

// This program's database of that size on the server: a plain identifier of its own name,
// process id and size, so programs running side by side never meet.
inline QString serverDatabase(int plans)
{
    QString program;
    for (const QChar c :
         QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower())
        program += (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? c : u'_';
    return QStringLiteral("kalvora_%1_%2_%3")
        .arg(program.left(32))
        .arg(QCoreApplication::applicationPid())
        .arg(plans);
}

inline QSqlDatabase serverConnection(const QString &connection, const QString &database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
    db.setHostName(qEnvironmentVariable("KALVORA_TEST_PG_HOST"));
    db.setPort(qEnvironmentVariable("KALVORA_TEST_PG_PORT").toInt());
    db.setUserName(qEnvironmentVariable("KALVORA_TEST_PG_USER"));
    db.setPassword(qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
    db.setDatabaseName(database);
    return db;
}

inline QList<int> &madeServerDatabases()
{
    static QList<int> made;
    return made;
}

// Runs statement on the server's maintenance database with database's name in place of %1;
// an empty text when it ran, else why not.
inline QString onMaintenance(const QString &statement, const QString &database)
{
    static const QString kName = QStringLiteral("bench-maintenance");
    QString why;
    {
        QSqlDatabase db = serverConnection(kName, qEnvironmentVariable("KALVORA_TEST_PG_DB"));
        QSqlQuery q(db);
        if (!db.open())
            why = QStringLiteral("PostgreSQL server unreachable: ") + db.lastError().text();
        else if (!q.exec(
                     statement.arg(db.driver()->escapeIdentifier(database, QSqlDriver::TableName))))
            why = q.lastError().text();
    }
    QSqlDatabase::removeDatabase(kName);
    return why;
}

// Run as the application object goes: the program's connections end first.
inline void dropServerDatabases()
{
    DatabaseLayer::CloseConnections();
    for (const int plans : madeServerDatabases()) {
        const QString why = onMaintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)"),
                                          serverDatabase(plans));
        if (!why.isEmpty())
            qWarning("could not drop %s: %s", qPrintable(serverDatabase(plans)), qPrintable(why));
    }
    madeServerDatabases().clear();
}

// Connects the program to store as its preferences would (the store is not made); an empty
// text when connected, else why not.
inline QString connectTo(const LargeStore &store)
{
    DatabaseLayer::CloseConnections();
    Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
    if (store.engine == LargeStore::Engine::Local) {
        openLocalFile(localFile(store.plans));
    } else {
        if (!serverConfigured())
            return QStringLiteral("no PostgreSQL server: KALVORA_TEST_PG_HOST and its siblings "
                                  "are not set (scripts/bench starts one)");
        PrefsClass &p = Module1::gPrefs;
        p.databaseLocation = kRemoteDatabase;
        p.databaseHost = qEnvironmentVariable("KALVORA_TEST_PG_HOST");
        p.databasePort = qEnvironmentVariable("KALVORA_TEST_PG_PORT");
        p.databaseUsername = qEnvironmentVariable("KALVORA_TEST_PG_USER");
        p.databaseName = serverDatabase(store.plans);
        p.databasePassword.clear();
        p.databaseTimeOut = QStringLiteral("5");
        p.databaseSSLMode = QStringLiteral("prefer");
        SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                                 qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
        Module1::gPrefsLoaded = true;
        Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
    }
    if (!DatabaseLayer::currentEngine())
        return QStringLiteral("the %1 store of %2 plans could not be connected")
            .arg(QString::fromLatin1(store.engineName()))
            .arg(store.plans);
    return QString();
}

// The Patients columns of the connected store, as the engine names them.
inline QStringList patientsColumns(LargeStore::Engine engine)
{
    const bool local = engine == LargeStore::Engine::Local;
    QSqlQuery query;
    QStringList names;
    if (DatabaseLayer::MySQLSelect(
            QStringLiteral("bench"),
            local ? QStringLiteral("PRAGMA table_info(Patients)")
                  : QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                   "table_schema = current_schema() AND table_name = 'patients'"),
            {}, query))
        while (query.next())
            names.append(query.value(local ? 1 : 0).toString());
    return names;
}

// Copies the rows "Patient 0" .. "Patient <kSaved - 1>" under the names and keys of the rows up
// to "Patient <plans - 1>", in one statement. Every other column is copied as it stands.
inline bool copySavedRows(const LargeStore &store)
{
    QStringList copied;
    bool keyColumn = false;
    for (const QString &column : patientsColumns(store.engine)) {
        const QString lower = column.toLower();
        if (lower == QLatin1String("filenamekey"))
            keyColumn = true;
        else if (lower != QLatin1String("name") && lower != QLatin1String("filename"))
            copied.append(column);
    }
    if (copied.isEmpty())
        return false;
    const QString number = QStringLiteral("CAST(s.copy_number AS varchar)");
    QString sql = QStringLiteral("INSERT INTO Patients (Name, Filename");
    if (keyColumn)
        sql += QStringLiteral(", FilenameKey");
    sql += QStringLiteral(", ") + copied.join(QStringLiteral(", "))
        + QStringLiteral(") WITH RECURSIVE copies(c) AS (SELECT 1 UNION ALL SELECT c + 1 FROM "
                         "copies WHERE c < ?) SELECT 'Patient ' || ")
        + number + QStringLiteral(", 'Patient ' || ") + number + QStringLiteral(" || '.klv'");
    if (keyColumn)
        sql += QStringLiteral(", 'patient ' || ") + number + QStringLiteral(" || '.klv'");
    for (const QString &column : copied)
        sql += QStringLiteral(", s.") + column;
    sql += QStringLiteral(" FROM (SELECT p.*, CAST(substr(p.Name, 9) AS integer) + copies.c * ? "
                          "AS copy_number FROM Patients p, copies) AS s WHERE s.copy_number < ?");
    const int copies = (store.plans - 1) / kSaved;
    if (copies < 1)
        return true;
    return DatabaseLayer::MySQLExecute(sql, {copies, kSaved, store.plans});
}

// Makes store anew and leaves the program connected to it: kSaved plans stored by the
// program's own save (doctor kLargeStoreDoctors[i % 5], courses spread over two years), then
// copied in one statement up to store.plans. An empty text when made, else why not.
inline QString make(const LargeStore &store)
{
    if (store.engine == LargeStore::Engine::Local) {
        QFile::remove(localFile(store.plans));
    } else if (serverConfigured()) {
        const QString database = serverDatabase(store.plans);
        if (const QString why
            = onMaintenance(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0"), database);
            !why.isEmpty())
            return QStringLiteral("could not create the database %1: %2").arg(database, why);
        if (madeServerDatabases().isEmpty())
            qAddPostRoutine(dropServerDatabases);
        madeServerDatabases().append(store.plans);
    }
    if (const QString why = connectTo(store); !why.isEmpty())
        return why;
    setUpThreeCourses();
    const auto save = [&store] {
        storePatients(std::min(store.plans, kSaved), spreadOverTwoYears,
                      [](PlanRows::PatientRow &row, int i) {
                          row.doctor = QString::fromLatin1(kLargeStoreDoctors[i % 5]);
                      });
    };
    if (store.engine == LargeStore::Engine::Local)
        withoutDiskWaits(save);
    else
        save();
    if (!copySavedRows(store))
        return QStringLiteral("the saved rows could not be copied");
    // The server's own maintenance would have looked at the table by now.
    if (store.engine == LargeStore::Engine::Server)
        DatabaseLayer::MySQLExecute(QStringLiteral("ANALYZE Patients"));
    return QString();
}

// Connects the program to store, made on first use and kept for the run; an empty text when
// connected, else why not.
inline QString use(const LargeStore &store)
{
    static QList<LargeStore> made;
    if (made.contains(store))
        return connectTo(store);
    const QString why = make(store);
    if (why.isEmpty())
        made.append(store);
    return why;
}

} // namespace LargeStores

// Another workstation's connection to a store: it stores a plan again as the program's save
// does, deleting its row and inserting it anew in one transaction.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const LargeStore &store)
    {
        QSqlDatabase db;
        if (store.engine == LargeStore::Engine::Local) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
            db.setDatabaseName(LargeStores::localFile(store.plans));
        } else {
            db = LargeStores::serverConnection(kName, LargeStores::serverDatabase(store.plans));
        }
        m_open = db.open();
        if (m_open && store.engine == LargeStore::Engine::Local)
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }
    ~OtherWorkstation() { QSqlDatabase::removeDatabase(kName); }
    OtherWorkstation(const OtherWorkstation &) = delete;
    OtherWorkstation &operator=(const OtherWorkstation &) = delete;

    // Stores "Patient <patient>" again with value as its Misc; false when that failed.
    bool store(int patient, int value)
    {
        if (!m_open)
            return false;
        QSqlDatabase db = QSqlDatabase::database(kName);
        const QString key = QStringLiteral("Patient %1.klv").arg(patient);
        QSqlQuery read(db);
        read.prepare(QStringLiteral("SELECT * FROM Patients WHERE Filename = ?"));
        read.addBindValue(key);
        if (!read.exec() || !read.next())
            return false;
        const QSqlRecord row = read.record();
        read = QSqlQuery();
        QStringList names, marks;
        for (int c = 0; c < row.count(); ++c) {
            names.append(row.fieldName(c));
            marks.append(QStringLiteral("?"));
        }
        if (!db.transaction())
            return false;
        QSqlQuery remove(db);
        remove.prepare(QStringLiteral("DELETE FROM Patients WHERE Filename = ?"));
        remove.addBindValue(key);
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO Patients (%1) VALUES (%2)")
                .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (int c = 0; c < row.count(); ++c)
            insert.addBindValue(row.fieldName(c).compare(QLatin1String("Misc"), Qt::CaseInsensitive)
                                        == 0
                                    ? QVariant(QString::number(value))
                                    : row.value(c));
        if (!remove.exec() || !insert.exec()) {
            db.rollback();
            return false;
        }
        return db.commit();
    }

private:
    static inline const QString kName = QStringLiteral("BenchOtherWorkstation");
    bool m_open = false;
};
