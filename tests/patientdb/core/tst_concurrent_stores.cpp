#include "DatabaseFixture.h"
#include "common/TestMain.h"

#include "model/Module1.h"
#include "patientdb/core/PlanRows.h"

#include <QProcess>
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

private:
    DatabaseFixture m_db;
};

KALVORA_TEST(TestConcurrentStores)

namespace {

constexpr int kStores = 40; // by each client
constexpr int kPatients = 3;

// Reads a client's output up to its "ready" line; false (with what it wrote) when it ends or
// stays silent first.
bool waitUntilReady(QProcess &client, QByteArray &output)
{
    while (true) {
        while (client.canReadLine()) {
            const QByteArray line = client.readLine();
            if (line.trimmed() == "ready")
                return true;
            output += line;
        }
        if (!client.waitForReadyRead(120000)) {
            output += client.readAll();
            return false;
        }
    }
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
    const QString program
        = QCoreApplication::applicationDirPath() + QStringLiteral("/patientdb_store_client");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    std::vector<std::unique_ptr<QProcess>> running;
    for (int c = 0; c < clients; ++c) {
        auto client = std::make_unique<QProcess>();
        client->setProcessChannelMode(QProcess::MergedChannels);
        client->start(program,
                      {engine, local ? m_db.localFile() : DatabaseFixture::serverDatabase(),
                       QString::number(c), QString::number(kStores), QString::number(kPatients)});
        running.push_back(std::move(client));
    }
    // All connected before any of them stores.
    std::vector<QByteArray> output(running.size());
    for (std::size_t c = 0; c < running.size(); ++c) {
        QVERIFY2(running[c]->waitForStarted(), qPrintable(running[c]->errorString()));
        QVERIFY2(waitUntilReady(*running[c], output[c]), output[c].constData());
    }
    // QProcess writes in its own waits: each line is sent at once, not when its client is
    // waited for.
    for (const auto &client : running) {
        client->write("go\n");
        QVERIFY(client->waitForBytesWritten());
    }
    for (std::size_t c = 0; c < running.size(); ++c) {
        running[c]->waitForFinished(240000);
        output[c] += running[c]->readAll();
    }
    for (std::size_t c = 0; c < running.size(); ++c) {
        QVERIFY2(running[c]->state() == QProcess::NotRunning, "a client did not end");
        QVERIFY2(running[c]->exitStatus() == QProcess::NormalExit && running[c]->exitCode() == 0
                     && output[c].contains("failed 0 doubled 0"),
                 output[c].constData());
    }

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

#include "tst_concurrent_stores.moc"
