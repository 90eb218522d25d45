#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/AppModule.h"
#include "app/KLVAboutWndw.h"
#include "app/core/MakerInfo.h"
#include "app/core/VersionCheck.h"
#include "app/widgets/ProgressWheel.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

// The version check against a web server of its own: python3's http.server on a free loopback
// port, serving KLV/VersionInfo.txt from a temporary folder, and a listener that never answers.
class TestVersionCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void addressIsHttpsByDefault();
    void fields_data();
    void fields();
    void serverOutcomes_data();
    void serverOutcomes();
    void messages_data();
    void messages();
    void silentServerTimesOut();
    void noNetworkSendsNothing();
    void aboutWindowCheck();
    void aboutWindowMayCloseWhileWaiting();

private:
    void serve(const QByteArray *content);
    static QStringList texts();

    QTemporaryDir m_folder;
    QProcess m_server;
    quint16 m_port = 0;
    QTcpServer m_silent;
    int m_silentConnections = 0;
};

void TestVersionCheck::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("KLV")));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed for the local web server");

    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_port = probe.serverPort();
    probe.close();
    m_server.setProgram(python);
    m_server.setArguments({"-m", "http.server", QString::number(m_port), "--bind", "127.0.0.1",
                           "--directory", m_folder.path()});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    QVERIFY2(m_server.waitForStarted(5000), "the local web server did not start");
    bool ready = false;
    for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        ready = socket.waitForConnected(100);
        if (!ready)
            QTest::qWait(100);
    }
    QVERIFY2(ready, "the local web server does not answer");

    QVERIFY(m_silent.listen(QHostAddress::LocalHost, 0));
    connect(&m_silent, &QTcpServer::newConnection, this, [this] {
        // Takes the connection and says nothing.
        while (QTcpSocket *s = m_silent.nextPendingConnection()) {
            s->setParent(&m_silent);
            ++m_silentConnections;
        }
    });

    Module1::InitGlobals();
    VersionCheck::setNetworkProbe([] { return true; });
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

void TestVersionCheck::cleanupTestCase()
{
    m_server.kill();
    m_server.waitForFinished(5000);
    VersionCheck::setNetworkProbe(nullptr);
    MakerInfo::setWebServer(QString());
    Msg::setHandler(nullptr);
}

void TestVersionCheck::init()
{
    MakerInfo::setWebServer(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
    Module1::gPrefs.updatesTimeout = 5;
    Msg::clearHistory();
}

void TestVersionCheck::serve(const QByteArray *content)
{
    const QString path = m_folder.filePath(QStringLiteral("KLV/VersionInfo.txt"));
    QFile::remove(path);
    if (!content)
        return;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(*content);
}

QStringList TestVersionCheck::texts()
{
    QStringList list;
    for (const Msg::Request &r : Msg::history())
        list << r.text;
    return list;
}

void TestVersionCheck::addressIsHttpsByDefault()
{
    MakerInfo::setWebServer(QString());
    const QUrl url = MakerInfo::versionInfoUrl();
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/KLV/VersionInfo.txt"));
    QCOMPARE(MakerInfo::onlineGuideUrl().path(), QStringLiteral("/KLV/Index.htm"));
}

void TestVersionCheck::fields_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("field1");
    QTest::addColumn<QString>("field2");
    QTest::addColumn<QString>("field3");
    QTest::addColumn<int>("code"); // -1: no code

    QTest::newRow("three fields") << "161\tKalvora.tgz\t/KLV/get/"
                                  << "161"
                                  << "Kalvora.tgz"
                                  << "/KLV/get/" << 161;
    QTest::newRow("code alone") << "161"
                                << "161"
                                << ""
                                << "" << 161;
    QTest::newRow("line end dropped") << "161\tf\tp\r\n"
                                      << "161"
                                      << "f"
                                      << "p" << 161;
    QTest::newRow("first line only") << "160\n170"
                                     << "160"
                                     << ""
                                     << "" << 160;
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "" << -1;
    QTest::newRow("leading blank") << " 161"
                                   << " 161"
                                   << ""
                                   << "" << -1;
    QTest::newRow("code with text") << "161beta"
                                    << "161beta"
                                    << ""
                                    << "" << -1;
    QTest::newRow("error page") << "<html>"
                                << "<html>"
                                << ""
                                << "" << -1;
    QTest::newRow("too many digits") << "1234567890"
                                     << "1234567890"
                                     << ""
                                     << "" << -1;
}

void TestVersionCheck::fields()
{
    QFETCH(QString, reply);
    QFETCH(QString, field1);
    QFETCH(QString, field2);
    QFETCH(QString, field3);
    QFETCH(int, code);
    const VersionCheck::Fields f = VersionCheck::SplitFields(reply);
    QCOMPARE(f.field1, field1);
    QCOMPARE(f.field2, field2);
    QCOMPARE(f.field3, field3);
    const std::optional<int> parsed = VersionCheck::ParseCode(f.field1);
    QCOMPARE(parsed.value_or(-1), code);
}

void TestVersionCheck::serverOutcomes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("served");
    QTest::addColumn<int>("outcome");

    using O = VersionCheck::Outcome;
    const QByteArray newer = QByteArray::number(VersionCode + 1) + "\tKalvora.tgz\t/KLV/get/\n";
    QTest::newRow("newer") << newer << true << int(O::Newer);
    QTest::newRow("same") << QByteArray::number(VersionCode) << true << int(O::UpToDate);
    QTest::newRow("older") << QByteArray::number(VersionCode - 10) << true << int(O::Prerelease);
    QTest::newRow("status 404") << QByteArray() << false << int(O::Failed);
    QTest::newRow("not a number") << QByteArray("<html>oops</html>") << true << int(O::Failed);
    QTest::newRow("empty file") << QByteArray() << true << int(O::Failed);
    QTest::newRow("reply too large")
        << QByteArray(VersionCheck::kMaxReplyBytes + 1, '1') << true << int(O::Failed);
}

void TestVersionCheck::serverOutcomes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, served);
    QFETCH(int, outcome);
    serve(served ? &content : nullptr);
    const VersionCheck::Result r = VersionCheck::Check(MakerInfo::versionInfoUrl(), 5);
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.error.isEmpty(), outcome != int(VersionCheck::Outcome::Failed));
    QVERIFY(!VersionCheck::Running());
}

void TestVersionCheck::messages_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: not served (404)
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("message"); // empty: nothing shown

    const QString newer = QString::number(VersionCode + 1);
    const QString older = QString::number(VersionCode - 1);
    const QString failed = QStringLiteral("Could not check for updates due to an error while "
                                          "trying to connect to the world wide web.");
    QTest::newRow("menu, newer") << (newer + "\tf\tp").toUtf8() << true
                                 << "A newer version (" + newer
            + ") of this application is available for download.";
    QTest::newRow("start-up, newer")
        << newer.toUtf8() << false
        << "A newer version (" + newer + ") of this application is available for download.";
    QTest::newRow("menu, same") << QByteArray::number(VersionCode) << true
                                << "Your version is up-to-date";
    QTest::newRow("start-up, same") << QByteArray::number(VersionCode) << false << "";
    QTest::newRow("menu, older") << older.toUtf8() << true
                                 << "Your version is prerelease, the current release is " + older;
    QTest::newRow("start-up, older") << older.toUtf8() << false << "";
    // A failed fetch is a failed check, never a prerelease.
    QTest::newRow("menu, 404") << QByteArray() << true << failed;
    QTest::newRow("start-up, 404") << QByteArray() << false << failed;
}

void TestVersionCheck::messages()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, report);
    QFETCH(QString, message);
    serve(content.isEmpty() ? nullptr : &content);
    Module1::CheckForVersionUpdate(report);
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList {message});
    if (message.startsWith("A newer")) {
        const Msg::Request &r = Msg::history().constFirst();
        QCOMPARE(r.buttons, QStringList {"OK"});
        QCOMPARE(r.icon, Msg::Icon::Critical);
        QCOMPARE(r.informative, "You can download it from " + MakerInfo::webServer() + ".");
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestVersionCheck::silentServerTimesOut()
{
    MakerInfo::setWebServer(QStringLiteral("http://127.0.0.1:%1").arg(m_silent.serverPort()));
    Module1::gPrefs.updatesTimeout = 1;
    m_silentConnections = 0;
    const VersionCheck::Result r = VersionCheck::Check(MakerInfo::versionInfoUrl(), 1);
    QCOMPARE(int(r.outcome), int(VersionCheck::Outcome::Failed));
    QVERIFY2(r.error.contains("did not answer"), qPrintable(r.error));
    QCOMPARE(m_silentConnections, 1);
    Module1::CheckForVersionUpdate(true);
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().startsWith("Could not check for updates"));
}

void TestVersionCheck::noNetworkSendsNothing()
{
    MakerInfo::setWebServer(QStringLiteral("http://127.0.0.1:%1").arg(m_silent.serverPort()));
    m_silentConnections = 0;
    VersionCheck::setNetworkProbe([] { return false; });
    Module1::CheckForVersionUpdate(false);
    KLVAboutWndw::instance()->CheckVersion();
    VersionCheck::setNetworkProbe([] { return true; });
    QTest::qWait(50);
    QCOMPARE(m_silentConnections, 0);
    QCOMPARE(texts(),
             (QStringList {"Could not check for updates due to an error while trying to connect "
                           "to the world wide web.",
                           "This application has detected an error while trying to connect to the "
                           "world wide web. Please check your settings and try again."}));
    QVERIFY(!KLVAboutWndw::instance()->ProgressWheel1()->isVisible());
    KLVAboutWndw::instance()->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
}

void TestVersionCheck::aboutWindowCheck()
{
    const QByteArray newer = QByteArray::number(VersionCode + 1) + "\tKalvora.tgz\t/KLV/get/";
    serve(&newer);
    KLVAboutWndw *about = KLVAboutWndw::instance();
    about->show();
    // While the message is up, the wheel turns and the button waits.
    bool wheelDuringMessage = false;
    bool buttonDuringMessage = true;
    Msg::setHandler([&](const Msg::Request &) {
        wheelDuringMessage = about->ProgressWheel1()->isVisible();
        buttonDuringMessage = about->URLBtn3()->isEnabled();
        return 0;
    });
    about->URLBtn3()->click();
    Msg::setHandler([](const Msg::Request &) { return 0; });
    QVERIFY(wheelDuringMessage);
    QVERIFY(!buttonDuringMessage);
    QCOMPARE(texts(),
             QStringList {"A newer version (" + QString::number(VersionCode + 1)
                          + ") of this application is available for download"});
    QCOMPARE(Msg::history().first().informative,
             "You can download it at " + MakerInfo::webServer() + ".");
    QCOMPARE(about->fileName, QStringLiteral("Kalvora.tgz"));
    QCOMPARE(about->pathName, QStringLiteral("/KLV/get/"));
    QVERIFY(!about->ProgressWheel1()->isVisible());
    QVERIFY(about->URLBtn3()->isEnabled());

    // The about window reports a current version although no report was asked for.
    const QByteArray same = QByteArray::number(VersionCode);
    serve(&same);
    Msg::clearHistory();
    about->CheckVersion();
    QCOMPARE(texts(), QStringList {"Your version is up-to-date"});
    about->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
}

void TestVersionCheck::aboutWindowMayCloseWhileWaiting()
{
    MakerInfo::setWebServer(QStringLiteral("http://127.0.0.1:%1").arg(m_silent.serverPort()));
    Module1::gPrefs.updatesTimeout = 2;
    KLVAboutWndw *about = KLVAboutWndw::instance();
    about->show();
    QTimer::singleShot(200, about, [about] { about->close(); });
    about->CheckVersion();
    // The window went away during the wait; the failed check is still reported.
    QTRY_VERIFY(!KLVAboutWndw::exists());
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().startsWith("This application has detected an error"));
    QVERIFY(!VersionCheck::Running());
}

KALVORA_TEST(TestVersionCheck)
#include "tst_versioncheck.moc"
