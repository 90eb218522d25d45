/*
 * Runs version checks against a local web server and compares the messages they raise with the
 * expected texts. Each test sets what the server answers, or points MakerInfo at an address that
 * stays silent, then starts a check through Module1::CheckForVersionUpdate() or the about window
 * and reads the result from the Msg history. The server, the network probe, the message handler
 * and the preferences are shared by all tests, so init() puts the address, timeout and history
 * back before each one, while a test that swaps the probe or handler restores it itself.
 */
#include "app/core/LocalWebServer.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/AppModule.h"
#include "app/KLVAboutWndw.h"
#include "app/core/MakerInfo.h"
#include "app/core/VersionCheck.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Version.h"
#include "widgets/ProgressWheel.h"

#include <QGuiApplication>
#include <QTimer>
#include <QToolButton>

// The reports of the Help menu, start-up and about window checks against the tests' own web
// server. The request and parsing are tested in tests/app/core.
class TestVersionCheckReports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void messages_data();
    void messages();
    void silentServerIsReportedAsFailed();
    void noNetworkSendsNothing();
    void aboutWindowCheck();
    void aboutWindowMayCloseWhileWaiting();

private:
    static QStringList texts();

    LocalWebServer m_web;
};

void TestVersionCheckReports::initTestCase()
{
    // start() returns an error text, and an empty one means the server is up.
    const QString error = m_web.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Module1::InitGlobals();
    // With a fixed answer from the probe the results don't depend on the network of the machine
    // running the tests.
    VersionCheck::setNetworkProbe([] { return true; });
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

void TestVersionCheckReports::cleanupTestCase()
{
    m_web.stop();
    VersionCheck::setNetworkProbe(nullptr);
    MakerInfo::setWebServer(QString());
    Msg::setHandler(nullptr);
}

void TestVersionCheckReports::init()
{
    // Runs before every data row too. The silent server tests change the address and the timeout,
    // and texts() must see only the messages of the current row.
    MakerInfo::setWebServer(m_web.address());
    Module1::gPrefs.updatesTimeout = 5;
    Msg::clearHistory();
}

QStringList TestVersionCheckReports::texts()
{
    QStringList list;
    for (const Msg::Request &r : Msg::history())
        list << r.text;
    return list;
}

void TestVersionCheckReports::messages_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: not served (404)
    QTest::addColumn<bool>("report");
    QTest::addColumn<QString>("message"); // empty: nothing shown

    // Both are derived from VersionCode so that the rows stay right when the version is raised:
    // with a code of 100 they would be 101 and 99.
    const QString newer = QString::number(VersionCode + 1);
    const QString older = QString::number(VersionCode - 1);
    const QString failed = QStringLiteral("Could not check for updates due to an error while "
                                          "trying to connect to the world wide web.");
    // Tab-separated fields may follow the number; only the number appears in the message.
    QTest::newRow("menu, newer") << (newer + "\tf\tp").toUtf8() << true
                                 << "A newer version (" + newer
            + ") of this application is available for download.";
    // With report false a newer version is still announced and a failure still shown, but the same
    // or an older version stays silent.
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

void TestVersionCheckReports::messages()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, report);
    QFETCH(QString, message);
    // A null pointer makes the server answer 404, which is how the rows with empty content get
    // their failed fetch.
    QVERIFY(m_web.serve(content.isEmpty() ? nullptr : &content));
    Module1::CheckForVersionUpdate(report);
    // Comparing the whole list also catches a second message, or one shown where silence is
    // expected.
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList {message});
    if (message.startsWith("A newer")) {
        // The comparison above has already ensured that the history holds one entry.
        const Msg::Request &r = Msg::history().constFirst();
        QCOMPARE(r.buttons, QStringList {"OK"});
        QCOMPARE(r.icon, Msg::Icon::Critical);
        QCOMPARE(r.informative, "You can download it from " + MakerInfo::webServer() + ".");
    }
    // Null when no override cursor is set, so a check must take back any it put up, after a
    // failure as well.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestVersionCheckReports::silentServerIsReportedAsFailed()
{
    MakerInfo::setWebServer(m_web.silentAddress());
    // Shorter than the 5 set in init(), as this test has to sit out the whole timeout.
    Module1::gPrefs.updatesTimeout = 1;
    m_web.resetSilentConnections();
    Module1::CheckForVersionUpdate(true);
    // One connection shows that the request did reach the server and was not repeated, so the
    // failure comes from the missing answer.
    QCOMPARE(m_web.silentConnections(), 1);
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().startsWith("Could not check for updates"));
    QVERIFY(Msg::history().first().informative.contains("did not answer"));
}

void TestVersionCheckReports::noNetworkSendsNothing()
{
    MakerInfo::setWebServer(m_web.silentAddress());
    m_web.resetSilentConnections();
    VersionCheck::setNetworkProbe([] { return false; });
    Module1::CheckForVersionUpdate(false);
    KLVAboutWndw::instance()->CheckVersion();
    // Put back before the first comparison, because a failing QCOMPARE returns at once and would
    // leave the later tests without a network.
    VersionCheck::setNetworkProbe([] { return true; });
    // Gives a connection started by mistake time to arrive and be counted.
    QTest::qWait(50);
    QCOMPARE(m_web.silentConnections(), 0);
    // The two callers word the same failure differently; the order is that of the calls above.
    QCOMPARE(texts(),
             (QStringList {"Could not check for updates due to an error while trying to connect "
                           "to the world wide web.",
                           "This application has detected an error while trying to connect to the "
                           "world wide web. Please check your settings and try again."}));
    QVERIFY(!KLVAboutWndw::instance()->ProgressWheel1()->isVisible());
    KLVAboutWndw::instance()->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
}

void TestVersionCheckReports::aboutWindowCheck()
{
    // The fields are the version number, the file name and the path; the last two must end up in
    // the window's fileName and pathName.
    const QByteArray newer = QByteArray::number(VersionCode + 1) + "\tKalvora.tgz\t/KLV/get/";
    QVERIFY(m_web.serve(&newer));
    KLVAboutWndw *about = KLVAboutWndw::instance();
    about->show();
    // While the message is up, the wheel turns and the button waits.
    bool wheelDuringMessage = false;
    // Both flags start at the opposite of what is expected, so the test also fails if the handler
    // is never called.
    bool buttonDuringMessage = true;
    Msg::setHandler([&](const Msg::Request &) {
        wheelDuringMessage = about->ProgressWheel1()->isVisible();
        buttonDuringMessage = about->URLBtn3()->isEnabled();
        return 0;
    });
    about->URLBtn3()->click();
    // The handler holds references to local variables and must be replaced before this function
    // returns.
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
    QVERIFY(m_web.serve(&same));
    Msg::clearHistory();
    // Called directly, without the button, and still reports the equal version that a start-up
    // check would keep quiet about.
    about->CheckVersion();
    QCOMPARE(texts(), QStringList {"Your version is up-to-date"});
    about->close();
    QTRY_VERIFY(!KLVAboutWndw::exists());
}

void TestVersionCheckReports::aboutWindowMayCloseWhileWaiting()
{
    MakerInfo::setWebServer(m_web.silentAddress());
    Module1::gPrefs.updatesTimeout = 2;
    KLVAboutWndw *about = KLVAboutWndw::instance();
    about->show();
    // Fires at 200 ms, well within the timeout of 2, so the window closes in mid-check. This works
    // only because CheckVersion() lets events run while it waits. With the window as context, the
    // timer is dropped if the window is destroyed first.
    QTimer::singleShot(200, about, [about] { about->close(); });
    // The window may be gone when this returns, so about must not be used below.
    about->CheckVersion();
    // The window went away during the wait; the failed check is still reported.
    QTRY_VERIFY(!KLVAboutWndw::exists());
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().startsWith("This application has detected an error"));
    // The running state has to end even though the window that started the check no longer exists.
    QVERIFY(!VersionCheck::Running());
}

KALVORA_TEST(TestVersionCheckReports)
#include "tst_versioncheck.moc"
