#pragma once

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"
#include "patientdb/core/PlanRows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The two engines of the patient database for real: a local file in the test's temporary
// folder, and the PostgreSQL server that scripts/test starts (KALVORA_TEST_PG_*). Without
// those variables the server rows skip, unless KALVORA_TEST_REQUIRE_PG asks for the server,
// when they fail. On the server each test program works in a database of its own, made on
// first use and dropped when the program ends, so programs running side by side never meet.
class DatabaseFixture
{
public:
    static inline const QString kAdmin = QStringLiteral("tst-admin");
    // Reaches the server's KALVORA_TEST_PG_DB, only to make and drop the program's database.
    static inline const QString kMaintenance = QStringLiteral("tst-maintenance");

    QTemporaryDir dir;
    QStringList messages; // every message shown, in order
    int answer = 0; // the button every question gets

    static bool serverRequired() { return qEnvironmentVariableIsSet("KALVORA_TEST_REQUIRE_PG"); }
    static bool serverConfigured() { return qEnvironmentVariableIsSet("KALVORA_TEST_PG_HOST"); }

    QString localFile() const { return dir.filePath(QStringLiteral("KLVDatabase.rsd")); }

    void installMessages()
    {
        messages.clear();
        answer = 0;
        Msg::setHandler([this](const Msg::Request &r) {
            messages << r.text;
            return answer;
        });
    }

    // Prefs for the test server (password only in the credential store's memory).
    static void serverPrefs()
    {
        PrefsClass &p = Module1::gPrefs;
        p.databaseLocation = kRemoteDatabase;
        p.databaseHost = qEnvironmentVariable("KALVORA_TEST_PG_HOST");
        p.databasePort = qEnvironmentVariable("KALVORA_TEST_PG_PORT");
        p.databaseUsername = qEnvironmentVariable("KALVORA_TEST_PG_USER");
        // A database that could not be made stays named, so a connection to it fails.
        if (serverConfigured())
            createServerDatabase();
        p.databaseName = serverDatabase();
        p.databasePassword.clear();
        p.databaseTimeOut = QStringLiteral("5");
        p.databaseSSLMode = QStringLiteral("prefer");
        SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                                 qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
        Module1::gPrefsLoaded = true;
    }

    // This program's database on the test server: its own name and process id, from a fixed
    // set of characters, so it is always a plain identifier.
    static QString serverDatabase()
    {
        static const QString name = [] {
            QString program;
            for (const QChar c :
                 QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower())
                program += (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ? c : u'_';
            return QStringLiteral("kalvora_%1_%2")
                .arg(program.left(32))
                .arg(QCoreApplication::applicationPid());
        }();
        return name;
    }

    // Makes the program's database once (the test account may create databases); an empty
    // text when it is there, else why not.
    static QString createServerDatabase()
    {
        static bool made = false;
        if (made)
            return QString();
        QString why;
        {
            QSqlDatabase db = maintenance();
            if (!db.open()) {
                why = QStringLiteral("PostgreSQL test server unreachable: ")
                    + db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0")
                               .arg(quotedServerDatabase(db)))) {
                    made = true;
                    qAddPostRoutine(dropServerDatabase);
                } else {
                    why = QStringLiteral("could not create the test database %1: %2")
                              .arg(serverDatabase(), q.lastError().text());
                }
            }
        }
        QSqlDatabase::removeDatabase(kMaintenance);
        return why;
    }

    // Run as the application object goes: nothing of ours may still be connected to it.
    static void dropServerDatabase()
    {
        DatabaseLayer::CloseConnections();
        dropAdmin();
        {
            QSqlDatabase db = maintenance();
            QSqlQuery q(db);
            if (!db.open()
                || !q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                               .arg(quotedServerDatabase(db))))
                qWarning("could not drop the test database %s: %s", qPrintable(serverDatabase()),
                         qPrintable(q.lastError().isValid() ? q.lastError().text()
                                                            : db.lastError().text()));
        }
        QSqlDatabase::removeDatabase(kMaintenance);
    }

    // A clean database of that engine, connected through the layer; an empty text when it is
    // ready, else why not.
    QString use(const QString &engine)
    {
        DatabaseLayer::CloseConnections();
        dropAdmin();
        Module1::gREALSQLConnected = Module1::gREALSQLServerConnected = false;
        if (engine == QLatin1String("local")) {
            QFile::remove(localFile());
            Module1::gPrefs.databaseLocation = kLocalDatabase;
            Module1::gPrefs.databaseFile = localFile();
            Module1::gREALSQLConnected = DatabaseLayer::ConnectToLocalDatabase();
            if (!Module1::gREALSQLConnected)
                return QStringLiteral("local file not opened: ")
                    + messages.join(QStringLiteral(" | "));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kAdmin);
            db.setDatabaseName(localFile());
            if (!db.open())
                return QStringLiteral("admin connection failed");
            return QString();
        }
        if (!serverConfigured())
            return QStringLiteral("No PostgreSQL test server: KALVORA_TEST_PG_HOST and its "
                                  "siblings are not set (scripts/test starts one)");
        if (const QString why = createServerDatabase(); !why.isEmpty())
            return why;
        {
            QSqlDatabase db = serverConnection(kAdmin, serverDatabase());
            if (!db.open())
                return QStringLiteral("PostgreSQL test server unreachable: ")
                    + db.lastError().text();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
            if (!q.exec(
                    QStringLiteral("DROP TABLE IF EXISTS Patients, Doctors, Residents, Planners, "
                                   "PatientsChangeMark, PatientsChangeLog, BackupPatients, "
                                   "BackupPatientsChangeMark, BackupPatientsChangeLog")))
                return QStringLiteral("could not clear the test server: ") + q.lastError().text();
        }
        serverPrefs();
        Module1::gREALSQLServerConnected = DatabaseLayer::ConnectToRemoteDatabase();
        if (!Module1::gREALSQLServerConnected)
            return QStringLiteral("no connection to the test server: ")
                + messages.join(QStringLiteral(" | "));
        messages.clear();
        return QString();
    }

    static QSqlDatabase admin() { return QSqlDatabase::database(kAdmin, false); }

    // The columns of row's eight course slots, as the program's store writes them.
    static void appendCourseColumns(QList<QPair<QString, QVariant>> &record,
                                    const PlanRows::PatientRow &row)
    {
        for (int k = 0; k < 8; ++k) {
            const QString course = QStringLiteral("Course") + QString::number(k + 1);
            record.append({course + QStringLiteral("Name"), row.course[k].name});
            record.append(
                {course + QStringLiteral("Date"), DatabaseLayer::dateValue(row.course[k].date)});
            record.append({course + QStringLiteral("Plan"), row.course[k].planComplete});
        }
    }

    // A connection of the test account to a database of the test server, not yet open.
    static QSqlDatabase serverConnection(const QString &connection, const QString &database)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(qEnvironmentVariable("KALVORA_TEST_PG_HOST"));
        db.setPort(qEnvironmentVariable("KALVORA_TEST_PG_PORT").toInt());
        db.setUserName(qEnvironmentVariable("KALVORA_TEST_PG_USER"));
        db.setPassword(qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
        db.setDatabaseName(database);
        return db;
    }
    static QSqlDatabase maintenance()
    {
        return serverConnection(kMaintenance, qEnvironmentVariable("KALVORA_TEST_PG_DB"));
    }
    static QString quotedServerDatabase(const QSqlDatabase &db)
    {
        return db.driver()->escapeIdentifier(serverDatabase(), QSqlDriver::TableName);
    }

    static void dropAdmin()
    {
        if (QSqlDatabase::contains(kAdmin)) {
            admin().close();
            QSqlDatabase::removeDatabase(kAdmin);
        }
    }

    // A stored row of name and filename with no course included, every slot dated day.
    static PlanRows::PatientRow rowWithoutCourses(const QString &name, const QString &filename,
                                                  const QDate &day)
    {
        PlanRows::PatientRow row;
        row.name = name;
        row.filename = filename;
        for (PlanRows::CourseSlot &slot : row.course) {
            slot.name = QString::fromLatin1(PlanRows::kNotIncluded);
            slot.date = day;
        }
        return row;
    }

    // One value through the test's own connection (not through the layer).
    static QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(admin());
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }
    static int count(const QString &sql, const QVariantList &values = {})
    {
        const QVariant v = value(sql, values);
        return v.isValid() ? v.toInt() : -1;
    }

    void finish()
    {
        DatabaseLayer::CloseConnections();
        dropAdmin();
        Msg::setHandler(nullptr);
    }
};

// Rows for both engines.
inline void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("local file") << QStringLiteral("local");
    QTest::newRow("SQL server") << QStringLiteral("server");
}

#define USE_ENGINE(fixture, engine)                                                                \
    do {                                                                                           \
        const QString why_ = (fixture).use(engine);                                                \
        if (!why_.isEmpty()) {                                                                     \
            if ((engine) == QLatin1String("server") && !DatabaseFixture::serverRequired()          \
                && !DatabaseFixture::serverConfigured())                                           \
                QSKIP(qPrintable(why_));                                                           \
            QFAIL(qPrintable(why_));                                                               \
        }                                                                                          \
    } while (0)
