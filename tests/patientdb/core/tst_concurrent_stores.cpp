#include "DatabaseFixture.h"
#include "StoreClientProcess.h"
#include "common/TestMain.h"

#include "model/Module1.h"
#include "patientdb/core/PlanRows.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <memory>
#include <vector>

// Several clients storing the same patients at the same moment, each a program of its own
// (patientdb_store_client), as the workstations of a clinic do.
class TestConcurrentStores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clientsStoringAtOnceKeepOneRowPerKey_data();
    void clientsStoringAtOnceKeepOneRowPerKey();
    void storeFailsOnlyWhileTheFileStaysBusy();
    void clientsConnectingAtOnceToNewTables_data();
    void clientsConnectingAtOnceToNewTables();
    void clientGoesOnWithTablesMadeMeanwhile();

private:
    DatabaseFixture m_db;
};

KALVORA_TEST(TestConcurrentStores)

namespace {

constexpr int kStores = 40; // by each client
constexpr int kPatients = 3;
const QStringList kTableNames = {"Patients", "Doctors", "Residents", "Planners"};

// The test database on the server with none of the program's tables; the layer not connected.
QString emptyServerDatabase()
{
    DatabaseLayer::CloseConnections();
    QSqlQuery q(DatabaseFixture::admin());
    q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    if (!q.exec(QStringLiteral("DROP TABLE IF EXISTS Patients, Doctors, Residents, Planners")))
        return q.lastError().text();
    return QString();
}

// The lines of a client's output that tell a message shown.
QStringList shownMessages(const QByteArray &output)
{
    QStringList shown;
    for (const QString &line : QString::fromUtf8(output).split(u'\n')) {
        if (line.startsWith(QStringLiteral("message: ")))
            shown << line.mid(9).trimmed();
    }
    return shown;
}

// The tables, the key column and the unique key index a client makes, as the server has them.
QString serverTablesSummary()
{
    QStringList found;
    QSqlQuery q(DatabaseFixture::admin());
    if (!q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                               "table_schema = current_schema() ORDER BY table_name")))
        return q.lastError().text();
    while (q.next())
        found << q.value(0).toString();
    found << QString::number(DatabaseFixture::count(
        QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                       "current_schema() AND table_name = 'patients' AND column_name = "
                       "'filenamekey'")));
    found << QString::number(DatabaseFixture::count(
        QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                       "indexname = 'patientskey' AND indexdef LIKE 'CREATE UNIQUE INDEX%'")));
    // The change log: its triggers and its one mark.
    found << QString::number(DatabaseFixture::count(
        QStringLiteral("SELECT COUNT(*) FROM pg_trigger WHERE tgrelid = 'patients'::regclass AND "
                       "tgname LIKE 'patientschange%'")));
    found << QString::number(
        DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM PatientsChangeMark")));
    return found.join(QLatin1Char(' '));
}

// The tables, columns and indexes of a local file, as its catalogue holds them.
QString localSchema(const QString &path)
{
    const QString connection = QStringLiteral("tst-schema");
    QStringList found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (!db.open()
            || !q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                      "ORDER BY type, name")))
            found << QStringLiteral("not read: ") + q.lastError().text();
        while (q.next())
            found << QStringList {q.value(0).toString(), q.value(1).toString(),
                                  q.value(2).toString(), q.value(3).toString()}
                         .join(QLatin1Char(' '));
    }
    QSqlDatabase::removeDatabase(connection);
    return found.join(QLatin1Char('\n'));
}

} // namespace

void TestConcurrentStores::init()
{
    QVERIFY(m_db.dir.isValid());
    Module1::InitGlobals();
    DatabaseLayer::Init();
    m_db.installMessages();
}

void TestConcurrentStores::cleanup()
{
    m_db.finish();
}

void TestConcurrentStores::clientsStoringAtOnceKeepOneRowPerKey_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("clients");
    QTest::newRow("local file, 2 clients") << QStringLiteral("local") << 2;
    QTest::newRow("local file, 4 clients") << QStringLiteral("local") << 4;
    QTest::newRow("SQL server, 2 clients") << QStringLiteral("server") << 2;
    QTest::newRow("SQL server, 4 clients") << QStringLiteral("server") << 4;
}

// Every store goes through while the others store too (on the local file a store waits for
// the one writing), every list read meanwhile shows each patient once, whichever letter case
// the clients store its key in, and each patient ends with one row.
void TestConcurrentStores::clientsStoringAtOnceKeepOneRowPerKey()
{
    QFETCH(QString, engine);
    QFETCH(int, clients);
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    const QString failed
        = runStoreClients(engine, local ? m_db.localFile() : DatabaseFixture::serverDatabase(),
                          clients, kStores, kPatients, 240000);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    QSqlQuery rows(DatabaseFixture::admin());
    QVERIFY(rows.exec(QStringLiteral("SELECT Filename FROM Patients")));
    QStringList keys;
    QSet<QString> folded;
    while (rows.next()) {
        keys << rows.value(0).toString();
        folded.insert(DatabaseLayer::foldedKey(keys.last()));
    }
    QVERIFY2(keys.size() == kPatients && folded.size() == kPatients,
             qPrintable(keys.join(QStringLiteral(" | "))));
    QVERIFY2(m_db.messages.isEmpty(), qPrintable(m_db.messages.join(" | ")));
}

// Another program holds the local file's write lock past the busy timeout: the store fails
// with the engine's message (its code 5 at the begin, before anything was read or written),
// the stored plan stays, and once the file is free the next store goes through.
void TestConcurrentStores::storeFailsOnlyWhileTheFileStaysBusy()
{
    USE_ENGINE(m_db, QStringLiteral("local"));
    PlanRows::PatientRow row = DatabaseFixture::rowWithoutCourses(
        QStringLiteral("Ada Lovelace"), QStringLiteral("Ada Lovelace.klv"), QDate(2026, 12, 1));
    row.misc = QStringLiteral("first");
    QVERIFY(PlanRows::StoreRow(row));

    QSqlQuery other(DatabaseFixture::admin());
    QVERIFY2(other.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(other.lastError().text()));
    PlanRows::PatientRow another = row;
    another.name = QStringLiteral("Mary Somerville");
    another.filename = QStringLiteral("Mary Somerville.klv");
    QVERIFY(!PlanRows::StoreRow(another));
    QCOMPARE(m_db.messages,
             QStringList {QStringLiteral("Local database error from MySQLExecute: 5\n\n"
                                         "database is locked")});
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

    m_db.messages.clear();
    QVERIFY2(PlanRows::StoreRow(another), qPrintable(m_db.messages.join(" | ")));
    QCOMPARE(DatabaseFixture::count(QStringLiteral("SELECT COUNT(*) FROM Patients")), 2);
    QCOMPARE(DatabaseFixture::value(QStringLiteral("SELECT Misc FROM Patients WHERE Filename = ?"),
                                    {row.filename})
                 .toString(),
             QStringLiteral("first"));
}

void TestConcurrentStores::clientsConnectingAtOnceToNewTables_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("rounds");
    QTest::newRow("SQL server, empty database") << QStringLiteral("server") << 4;
    QTest::newRow("local file, new empty file") << QStringLiteral("local") << 20;
}

// Workstations started together on a new, empty server database or a new local file all
// connect and store: each table is made once, by one of them, and none is told of a failure
// or falls back to its local file. The file they make together is the file one makes alone.
void TestConcurrentStores::clientsConnectingAtOnceToNewTables()
{
    QFETCH(QString, engine);
    QFETCH(int, rounds);
    constexpr int kClients = 4;
    USE_ENGINE(m_db, engine);
    const bool local = engine == QLatin1String("local");
    const QString aloneSchema = local ? localSchema(m_db.localFile()) : QString();
    const QString program = storeClientProgram();
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    for (int round = 0; round < rounds; ++round) {
        QString target = DatabaseFixture::serverDatabase();
        if (local) {
            target = m_db.dir.filePath(QStringLiteral("new%1.rsd").arg(round));
            QVERIFY(!QFileInfo::exists(target));
        } else {
            const QString why = emptyServerDatabase();
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        std::vector<std::unique_ptr<QProcess>> running;
        std::vector<QByteArray> output(kClients);
        for (int c = 0; c < kClients; ++c) {
            auto client = std::make_unique<QProcess>();
            client->setProcessChannelMode(QProcess::MergedChannels);
            client->start(program,
                          {engine, target, QString::number(c), QStringLiteral("1"),
                           QStringLiteral("1"), QStringLiteral("connect-on-go")});
            QVERIFY2(client->waitForStarted(), qPrintable(client->errorString()));
            QVERIFY2(waitUntilReady(*client, output[c]), output[c].constData());
            running.push_back(std::move(client));
        }
        for (const auto &client : running) {
            client->write("go\n");
            QVERIFY(client->waitForBytesWritten());
        }
        for (int c = 0; c < kClients; ++c) {
            running[c]->waitForFinished(240000);
            output[c] += running[c]->readAll();
        }
        QStringList shown;
        for (int c = 0; c < kClients; ++c) {
            QVERIFY2(running[c]->state() == QProcess::NotRunning, "a client did not end");
            // A step of the tables' set-up that failed is logged as "Kalvora: ...".
            QVERIFY2(
                running[c]->exitStatus() == QProcess::NormalExit && running[c]->exitCode() == 0
                    && output[c].contains("failed 0 doubled 0") && !output[c].contains("Kalvora:"),
                qPrintable(QStringLiteral("round %1: ").arg(round) + QString::fromUtf8(output[c])));
            shown << shownMessages(output[c]);
        }
        shown.sort();
        if (local) {
            QCOMPARE(shown, QStringList());
            QCOMPARE(localSchema(target), aloneSchema);
        } else {
            QStringList created;
            for (const QString &table : kTableNames)
                created << QStringLiteral("Table ") + table
                        + QStringLiteral(" created on remote server |");
            created.sort();
            QCOMPARE(shown, created);
            QCOMPARE(serverTablesSummary(),
                     QStringLiteral("doctors patients patientschangelog patientschangemark "
                                    "planners residents 1 1 4 1"));
        }
    }
}

// A program that takes no part in the clients' turns (an earlier version) makes the tables
// while a client connects: the client waits for it, takes the tables it made and makes the
// others.
void TestConcurrentStores::clientGoesOnWithTablesMadeMeanwhile()
{
    USE_ENGINE(m_db, QStringLiteral("server"));
    const QString why = emptyServerDatabase();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    const QString program = storeClientProgram();
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    QSqlDatabase admin = DatabaseFixture::admin();
    QSqlQuery q(admin);
    QVERIFY(admin.transaction());
    for (const DatabaseLayer::Table table :
         {DatabaseLayer::Table::Patients, DatabaseLayer::Table::Doctors})
        QVERIFY2(q.exec(DatabaseLayer::CreateTableStatement(table, DatabaseLayer::Engine::Remote)),
                 qPrintable(q.lastError().text()));

    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program,
                 {QStringLiteral("server"), DatabaseFixture::serverDatabase(), QStringLiteral("0"),
                  QStringLiteral("1"), QStringLiteral("1")});
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
    // The client's session waits for ours: it has found no tables and makes one.
    QSqlDatabase watcher = DatabaseFixture::serverConnection(QStringLiteral("tst-watcher"),
                                                             DatabaseFixture::serverDatabase());
    const auto dropWatcher = qScopeGuard([&watcher] {
        watcher.close();
        watcher = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("tst-watcher"));
    });
    QVERIFY2(watcher.open(), qPrintable(watcher.lastError().text()));
    const auto clientWaits = [&watcher] {
        QSqlQuery w(watcher);
        return w.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                                     "current_database() AND wait_event_type = 'Lock'"))
            && w.next() && w.value(0).toInt() > 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(clientWaits() || client.state() == QProcess::NotRunning, 120000);
    QVERIFY2(admin.commit(), qPrintable(admin.lastError().text()));

    QByteArray output;
    QVERIFY2(waitUntilReady(client, output), output.constData());
    client.write("go\n");
    QVERIFY(client.waitForBytesWritten());
    client.waitForFinished(240000);
    output += client.readAll();
    QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0
                 && output.contains("failed 0 doubled 0") && !output.contains("Kalvora:"),
             output.constData());
    QCOMPARE(shownMessages(output),
             (QStringList {"Table Residents created on remote server |",
                           "Table Planners created on remote server |"}));
    QCOMPARE(
        serverTablesSummary(),
        QStringLiteral(
            "doctors patients patientschangelog patientschangemark planners residents 1 1 4 1"));
}

#include "tst_concurrent_stores.moc"
