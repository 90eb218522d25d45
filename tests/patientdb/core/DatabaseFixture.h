#pragma once

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/SecretStore.h"
#include "patientdb/core/DatabaseLayer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The two engines of the patient database for real: a local file in the test's temporary
// folder, and the PostgreSQL server that scripts/test starts (KALVORA_TEST_PG_*). Without
// those variables the server rows skip, unless KALVORA_TEST_REQUIRE_PG asks for the server,
// when they fail.
class DatabaseFixture
{
public:
    static inline const QString kAdmin = QStringLiteral("tst-admin");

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
        p.databaseName = qEnvironmentVariable("KALVORA_TEST_PG_DB");
        p.databasePassword.clear();
        p.databaseTimeOut = QStringLiteral("5");
        p.databaseSSLMode = QStringLiteral("prefer");
        SecretStore::setPassword(SecretStore::Secret::DatabasePassword,
                                 qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
        Module1::gPrefsLoaded = true;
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
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdmin);
            db.setHostName(qEnvironmentVariable("KALVORA_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariable("KALVORA_TEST_PG_PORT").toInt());
            db.setUserName(qEnvironmentVariable("KALVORA_TEST_PG_USER"));
            db.setPassword(qEnvironmentVariable("KALVORA_TEST_PG_PASSWORD"));
            db.setDatabaseName(qEnvironmentVariable("KALVORA_TEST_PG_DB"));
            if (!db.open())
                return QStringLiteral("PostgreSQL test server unreachable: ")
                    + db.lastError().text();
            QSqlQuery q(db);
            // Test programs run side by side on the one server database: each holds this
            // lock from here until its next use() or finish() closes the admin connection.
            if (!q.exec(QStringLiteral("SELECT pg_advisory_lock(20260315)")))
                return QStringLiteral("could not lock the test server: ") + q.lastError().text();
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
            if (!q.exec(
                    QStringLiteral("DROP TABLE IF EXISTS Patients, Doctors, Residents, Planners")))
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

    static void dropAdmin()
    {
        if (QSqlDatabase::contains(kAdmin)) {
            admin().close();
            QSqlDatabase::removeDatabase(kAdmin);
        }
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
