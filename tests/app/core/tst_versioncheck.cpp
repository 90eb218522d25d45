/*
 * Runs the version check against a local web server, with message boxes and the network test
 * replaced, so requests, parsing and messages are tried without a user. Data rows feed three
 * stages separately: splitting and parsing a reply, a whole check from URL to outcome, and showing
 * a result. The server address, network probe and message handler are process-wide: they are
 * installed before the first test and taken out after the last. init() puts the local address back
 * and empties the message history between tests, so a test may change the address without
 * disturbing the next.
 */
#include "LocalWebServer.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/core/MakerInfo.h"
#include "app/core/VersionCheck.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Version.h"

// The version check's request, parsing and outcome messages, without a window.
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
    void silentServerTimesOut();
    void resultMessages_data();
    void resultMessages();

private:
    LocalWebServer m_web;
};

void TestVersionCheck::initTestCase()
{
    // start() reports trouble as text, so empty means success. A failure here makes QtTest skip
    // the class's tests instead of failing them one by one.
    const QString error = m_web.start();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Module1::InitGlobals();
    // A fixed yes keeps the outcomes independent of the network state of the machine running the
    // tests.
    VersionCheck::setNetworkProbe([] { return true; });
    // Answers a message at once with 0, so nothing waits for a click; the tests read what was
    // asked from Msg::history().
    Msg::setHandler([](const Msg::Request &) { return 0; });
}

void TestVersionCheck::cleanupTestCase()
{
    m_web.stop();
    VersionCheck::setNetworkProbe(nullptr);
    MakerInfo::setWebServer(QString());
    Msg::setHandler(nullptr);
}

void TestVersionCheck::init()
{
    // QtTest calls init() before each data row as well, which is why resultMessages() can demand a
    // history of exactly one message per row.
    MakerInfo::setWebServer(m_web.address());
    Msg::clearHistory();
}

void TestVersionCheck::addressIsHttpsByDefault()
{
    // Overrides the local address init() has just set: an empty string selects the built-in one.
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

    // Tabs separate the fields, and a field the reply lacks comes out empty, as in the next row.
    QTest::newRow("three fields") << "161\tKalvora.tgz\t/KLV/get/"
                                  << "161"
                                  << "Kalvora.tgz"
                                  << "/KLV/get/" << 161;
    QTest::newRow("code alone") << "161"
                                << "161"
                                << ""
                                << "" << 161;
    // Both characters of the line end must go: the third field is "p", not "p" with a carriage
    // return left on it.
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
    // The blank stays in the field and makes the parse fail; neither step trims it.
    QTest::newRow("leading blank") << " 161"
                                   << " 161"
                                   << ""
                                   << "" << -1;
    // Leading digits are not enough: "161beta" gives no code, not 161.
    QTest::newRow("code with text") << "161beta"
                                    << "161beta"
                                    << ""
                                    << "" << -1;
    QTest::newRow("error page") << "<html>"
                                << "<html>"
                                << ""
                                << "" << -1;
    // This number would still fit an int, whose top is 2147483647, so the refusal comes from the
    // digit count and not from overflow.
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
    // The replies are built from VersionCode so the rows stay right when the version is raised:
    // with a code of 161 they would send 162, 161 and 151.
    const QByteArray newer = QByteArray::number(VersionCode + 1) + "\tKalvora.tgz\t/KLV/get/\n";
    QTest::newRow("newer") << newer << true << int(O::Newer);
    QTest::newRow("same") << QByteArray::number(VersionCode) << true << int(O::UpToDate);
    QTest::newRow("older") << QByteArray::number(VersionCode - 10) << true << int(O::Prerelease);
    QTest::newRow("status 404") << QByteArray() << false << int(O::Failed);
    QTest::newRow("not a number") << QByteArray("<html>oops</html>") << true << int(O::Failed);
    QTest::newRow("empty file") << QByteArray() << true << int(O::Failed);
    // One byte past the limit, the shortest reply that exceeds it.
    QTest::newRow("reply too large")
        << QByteArray(VersionCheck::kMaxReplyBytes + 1, '1') << true << int(O::Failed);
}

void TestVersionCheck::serverOutcomes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, served);
    QFETCH(int, outcome);
    // A null pointer makes the server answer 404, while a pointer to an empty array serves an
    // empty file. The two rows with empty content differ in this alone.
    QVERIFY(m_web.serve(served ? &content : nullptr));
    const VersionCheck::Result r = VersionCheck::Check(MakerInfo::versionInfoUrl(), 5);
    QCOMPARE(int(r.outcome), outcome);
    // Holds both ways: a failure must carry an error text, and a successful check must leave it
    // empty.
    QCOMPARE(r.error.isEmpty(), outcome != int(VersionCheck::Outcome::Failed));
    QVERIFY(!VersionCheck::Running());
}

void TestVersionCheck::silentServerTimesOut()
{
    MakerInfo::setWebServer(m_web.silentAddress());
    // Earlier connections would spoil the count below, which must cover this check alone.
    m_web.resetSilentConnections();
    const VersionCheck::Result r = VersionCheck::Check(MakerInfo::versionInfoUrl(), 1);
    QCOMPARE(int(r.outcome), int(VersionCheck::Outcome::Failed));
    // Failed is also the outcome of a 404 or an unreadable reply, so the wording is what proves
    // that the wait ran out.
    QVERIFY2(r.error.contains("did not answer"), qPrintable(r.error));
    // One connection shows that the request did reach the silent server and was not repeated.
    QCOMPARE(m_web.silentConnections(), 1);
    QVERIFY(!VersionCheck::Running());
}

void TestVersionCheck::resultMessages_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("reportCurrent");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("text"); // empty: nothing shown
    QTest::addColumn<QString>("informative");
    // Rows that show nothing hold 0 here; the test returns before comparing it.
    QTest::addColumn<int>("icon");

    using O = VersionCheck::Outcome;
    // "<server>" is a mark that resultMessages() replaces with the current server address before
    // comparing.
    const QString download = QStringLiteral("get it at <server>");
    const int stop = int(Msg::Icon::Critical);
    const int info = int(Msg::Icon::Information);
    const int warning = int(Msg::Icon::Warning);
    // Field 1 reads "170b": the message shows it as received.
    QTest::newRow("newer, reporting") << int(O::Newer) << true << ""
                                      << "new 170b" << download << stop;
    // Same expectation as with reporting on: reportCurrent silences the up-to-date and prerelease
    // messages, but not a newer version or a failure.
    QTest::newRow("newer, silent") << int(O::Newer) << false << ""
                                   << "new 170b" << download << stop;
    QTest::newRow("up to date, reporting") << int(O::UpToDate) << true << ""
                                           << "Your version is up-to-date"
                                           << "" << info;
    QTest::newRow("up to date, silent") << int(O::UpToDate) << false << ""
                                        << ""
                                        << "" << 0;
    QTest::newRow("prerelease, reporting")
        << int(O::Prerelease) << true << ""
        << "Your version is prerelease, the current release is 170b"
        << "" << info;
    QTest::newRow("prerelease, silent") << int(O::Prerelease) << false << ""
                                        << ""
                                        << "" << 0;
    QTest::newRow("failed, reporting") << int(O::Failed) << true << "status 404"
                                       << "no check"
                                       << "status 404" << warning;
    QTest::newRow("failed, silent") << int(O::Failed) << false << "timed out"
                                    << "no check"
                                    << "timed out" << warning;
    // A failure without an error text is still shown, with its informative part empty.
    QTest::newRow("no network") << int(O::Failed) << false << ""
                                << "no check"
                                << "" << warning;
}

void TestVersionCheck::resultMessages()
{
    QFETCH(int, outcome);
    QFETCH(bool, reportCurrent);
    QFETCH(QString, error);
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(int, icon);
    VersionCheck::Messages texts;
    // The two %1 take different values: here the first field of the reply, in the download text
    // the server address.
    texts.newer = QStringLiteral("new %1");
    texts.download = QStringLiteral("get it at %1");
    texts.failed = QStringLiteral("no check");
    texts.reportCurrent = reportCurrent;
    // The result is filled by hand, so showResult() is tested without a request.
    VersionCheck::Result result;
    result.outcome = VersionCheck::Outcome(outcome);
    result.fields.field1 = QStringLiteral("170b");
    result.error = error;

    VersionCheck::showResult(result, texts);

    // A silent row must leave the history empty, and then there is no first request to look at.
    if (text.isEmpty()) {
        QVERIFY(Msg::history().isEmpty());
        return;
    }
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &r = Msg::history().constFirst();
    QCOMPARE(r.text, text);
    QCOMPARE(r.informative, QString(informative).replace("<server>", MakerInfo::webServer()));
    QCOMPARE(int(r.icon), icon);
    if (outcome == int(VersionCheck::Outcome::Newer))
        QCOMPARE(r.buttons, QStringList {"OK"});
}

KALVORA_TEST(TestVersionCheck)
#include "tst_versioncheck.moc"
