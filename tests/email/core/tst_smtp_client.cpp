#include "SmtpFixture.h"
#include "common/TestMain.h"
#include "email/core/SmtpClient.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace SmtpFixture;

// The SMTP client against the loopback sink: what arrives, over which security, and what the
// client reports. No message ever leaves the machine.
class TestSmtpClient : public QObject
{
    Q_OBJECT

private slots:
    void init() { SMTP_REQUIRE_SINK(); }

    void htmlMessageIsMultipartAlternative();
    void plainOnlyMessage();
    void recipientsAndCopies();
    void twoAppendsGiveTwoMessagesOverOneConnection();
    void loginOverStartTls();
    void wrongPasswordIsServerError();
    void noLoginUsesTlsWhenOffered();
    void noLoginWithoutTlsSendsInClear();
    void loginRefusedWithoutTlsSendsNoPassword();
    void untrustedCertificateSendsNothing();
    void refusedRecipientGoesOnWithNext();
    void droppedConnectionDropsTheQueue();
    void noServerIsError();
    void silentServerTimesOut();
    void unsafeMessageNeverSent_data();
    void unsafeMessageNeverSent();
    void invalidCopyAddressIsDropped();
    void progressEvents();
    void eventLoopRunsDuringSend();
};

void TestSmtpClient::htmlMessageIsMultipartAlternative()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    const QString subject = QStringLiteral("Patiënten für Übermorgen – 日本 ✓");
    m.subject = subject;
    m.htmlBody
        = QStringLiteral("<HTML><BODY><TABLE><TR><TD>Müller</TD></TR></TABLE></BODY></HTML>");
    client.append(m);
    QCOMPARE(client.queued(), 1);
    client.send();
    QVERIFY2(r.order.isEmpty(), "send() raised events before returning");
    QVERIFY(client.busy());
    QVERIFY2(r.wait(), qPrintable(r.order.join(u' ')));
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.sent.size(), 1);
    QCOMPARE(r.done, 1);
    QCOMPARE(r.order.first(), QStringLiteral("greeting"));
    QVERIFY2(r.greetings.first().contains(QStringLiteral("kalvora-test")),
             qPrintable(r.greetings.first()));
    QVERIFY2(!r.greetings.first().startsWith(QStringLiteral("220")), "greeting keeps its code");
    QCOMPARE(client.queued(), 0);
    QVERIFY(!client.busy());

    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(mail.value("content_type").toString(), QStringLiteral("multipart/alternative"));
    const QJsonArray parts = mail.value("parts").toArray();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(parts.at(0).toObject().value("text").toString().trimmed(),
             QStringLiteral("This is an HTML email"));
    QCOMPARE(parts.at(1).toObject().value("content_type").toString(), QStringLiteral("text/html"));
    QCOMPARE(parts.at(1).toObject().value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(parts.at(1).toObject().value("text").toString().trimmed(), m.htmlBody);
    QCOMPARE(header(mail, "Subject"), subject);
    QVERIFY2(
        header(mail, "Subject", "raw_headers").trimmed().startsWith(QStringLiteral("=?UTF-8?B?")),
        qPrintable(header(mail, "Subject", "raw_headers")));
    QVERIFY2(mail.value("raw_is_ascii").toBool(), "the message holds 8-bit bytes");
    QCOMPARE(header(mail, "X-Mailer"), QStringLiteral("KLV SMTP"));
    QVERIFY(!header(mail, "Date").isEmpty());
    QVERIFY(header(mail, "Message-ID").endsWith(QStringLiteral("@kalvora.test>")));
    QCOMPARE(header(mail, "From"), m.fromAddress);
    QCOMPARE(mail.value("mail_from").toString(), m.fromAddress);
    QCOMPARE(strings(mail.value("rcpt_tos")), m.to);
}

void TestSmtpClient::plainOnlyMessage()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    m.htmlBody.clear();
    const QString longLine(1200, u'x');
    // Composed texts end their lines with CR; a line of a lone dot must survive SMTP.
    m.plainBody
        = QStringLiteral("Copy for Zoë\r.\r") + longLine + QStringLiteral("\rtrailing space \rend");
    client.append(m);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.sent.size(), 1);

    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(mail.value("content_type").toString(), QStringLiteral("text/plain"));
    const QJsonArray parts = mail.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    const QJsonObject part = parts.at(0).toObject();
    QCOMPARE(part.value("charset").toString(), QStringLiteral("utf-8"));
    QString expected = m.plainBody;
    expected.replace(u'\r', u'\n');
    QString text = part.value("text").toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(text.trimmed(), expected);
    QVERIFY(mail.value("raw_is_ascii").toBool());
    const QStringList rawLines = mail.value("raw").toString().split(QStringLiteral("\r\n"));
    for (const QString &line : rawLines)
        QVERIFY2(line.size() <= 998, "a line of the message is longer than SMTP allows");
    QCOMPARE(header(mail, "X-Mailer"), QStringLiteral("KLV SMTP"));
}

void TestSmtpClient::recipientsAndCopies()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    m.htmlBody.clear();
    m.cc << QStringLiteral("Zoë Ångström <zoe@kalvora.test>")
         << QStringLiteral("ward@kalvora.test");
    client.append(m);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QVERIFY(r.dropped.isEmpty());

    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(
        strings(mail.value("rcpt_tos")),
        QStringList({QStringLiteral("dr.babbage@kalvora.test"), QStringLiteral("zoe@kalvora.test"),
                     QStringLiteral("ward@kalvora.test")}));
    QCOMPARE(header(mail, "To"), QStringLiteral("dr.babbage@kalvora.test"));
    QCOMPARE(header(mail, "Cc"),
             QStringLiteral("Zoë Ångström <zoe@kalvora.test>, ward@kalvora.test"));
    QVERIFY(header(mail, "Cc", "raw_headers").contains(QStringLiteral("=?UTF-8?B?")));
}

void TestSmtpClient::twoAppendsGiveTwoMessagesOverOneConnection()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage first = message(token, QStringLiteral("first@kalvora.test"));
    first.htmlBody = QStringLiteral("<HTML>Dear first</HTML>");
    EmailMessage second = message(token, QStringLiteral("second@kalvora.test"));
    second.htmlBody = QStringLiteral("<HTML>Dear second</HTML>");
    client.append(first);
    client.send();
    // A second request while the first is still going joins it.
    client.append(second);
    client.send();
    QCOMPARE(client.queued(), 2);
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.done, 1);
    QCOMPARE(r.sent.size(), 2);
    QCOMPARE(r.sent.at(0).to, first.to);
    QCOMPARE(r.sent.at(1).to, second.to);
    QCOMPARE(r.greetings.size(), 1);

    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 2);
    QCOMPARE(strings(mails.at(0).value("rcpt_tos")), first.to);
    QCOMPARE(strings(mails.at(1).value("rcpt_tos")), second.to);
    QCOMPARE(header(mails.at(0), "To"), first.to.first());
    QCOMPARE(header(mails.at(1), "To"), second.to.first());
    QVERIFY(mails.at(1).value("parts").toArray().at(1).toObject().value("text").toString().contains(
        QStringLiteral("Dear second")));
    QCOMPARE(mails.at(0).value("peer"), mails.at(1).value("peer"));
    QVERIFY(header(mails.at(0), "Message-ID") != header(mails.at(1), "Message-ID"));
}

void TestSmtpClient::loginOverStartTls()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    login(client);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.sent.size(), 1);
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails.first().value("tls").toBool());
    QVERIFY(mails.first().value("authenticated").toBool());
    QCOMPARE(mails.first().value("auth_user").toString(), user());
}

void TestSmtpClient::wrongPasswordIsServerError()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    client.setUserName(user());
    const QString wrong = QStringLiteral("not-") + password();
    client.setPassword(wrong);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.refused.size(), 1);
    QCOMPARE(r.refused.first().code, 535);
    QVERIFY2(r.refused.first().text.startsWith(QStringLiteral("535")),
             qPrintable(r.refused.first().text));
    QVERIFY(!r.refused.first().text.contains(wrong));
    QCOMPARE(r.done, 1);
    QVERIFY(r.sent.isEmpty());
    QVERIFY(received(token).isEmpty());
}

void TestSmtpClient::noLoginUsesTlsWhenOffered()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails.first().value("tls").toBool());
    QVERIFY(!mails.first().value("authenticated").toBool());
}

void TestSmtpClient::noLoginWithoutTlsSendsInClear()
{
    SmtpClient client;
    configure(client, Listener::Plain);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().value("listener").toString(), QStringLiteral("plain"));
    QVERIFY(!mails.first().value("tls").toBool());
}

void TestSmtpClient::loginRefusedWithoutTlsSendsNoPassword()
{
    const QSet<QString> before = plainLogs();
    SmtpClient client;
    configure(client, Listener::Plain);
    login(client);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.append(message(token, QStringLiteral("dr.lovelace@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(QStringLiteral("password was not sent")),
             qPrintable(r.errors.first()));
    QVERIFY(r.sent.isEmpty());
    QCOMPARE(client.queued(), 0);
    QVERIFY(received(token).isEmpty());

    // The plain listener saw the client (it asked for TLS) and never a login or the password.
    const QSet<QString> logs = plainLogs() - before;
    QVERIFY2(!logs.isEmpty(), "the client never reached the plain listener");
    const QByteArray pw = password().toUtf8();
    const QByteArray u = user().toUtf8();
    for (const QString &name : logs) {
        const QByteArray seen = plainLog(name);
        QVERIFY2(!seen.toUpper().contains("AUTH"), seen.constData());
        QVERIFY(!seen.contains(pw));
        QVERIFY(!seen.contains(pw.toBase64()));
        QVERIFY(!seen.contains(('\0' + u + '\0' + pw).toBase64()));
    }
}

void TestSmtpClient::untrustedCertificateSendsNothing()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    client.setCaFile(QString()); // the system's store does not know the sink's certificate
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    client.append(message(token, QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(QStringLiteral("certificate")),
             qPrintable(r.errors.first()));
    QVERIFY(r.sent.isEmpty());
    QVERIFY(received(token).isEmpty());
}

void TestSmtpClient::refusedRecipientGoesOnWithNext()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    const EmailMessage refused = message(token, refusedAddress());
    const EmailMessage next = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    client.append(refused);
    client.append(next);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.refused.size(), 1);
    QCOMPARE(r.refused.first().code, 550);
    QCOMPARE(r.refused.first().text,
             QStringLiteral("550 5.1.1 <%1>: Recipient address rejected").arg(refusedAddress()));
    QCOMPARE(r.refused.first().message.to, refused.to);
    QCOMPARE(r.sent.size(), 1);
    QCOMPARE(r.sent.first().to, next.to);
    QCOMPARE(r.order.filter(QRegularExpression("^(refused|sent|done)$")),
             QStringList({"refused", "sent", "done"}));
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), next.to);
}

void TestSmtpClient::droppedConnectionDropsTheQueue()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    const EmailMessage waiting = message(token, QStringLiteral("waiting@kalvora.test"));
    client.append(message(token, dropAddress()));
    client.append(waiting);
    client.send();
    QVERIFY(r.wait());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY(r.sent.isEmpty());
    QCOMPARE(r.done, 0);
    QCOMPARE(client.queued(), 0);
    QVERIFY(!client.busy());

    // The next send carries only its own message; the failed ones never go out late.
    r.reset();
    const EmailMessage later = message(token, QStringLiteral("later@kalvora.test"));
    client.append(later);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.sent.size(), 1);
    QCOMPARE(r.sent.first().to, later.to);
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), later.to);
}

void TestSmtpClient::noServerIsError()
{
    // A port nobody listens on: taken and given back at once.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    SmtpClient client;
    client.setServer(QStringLiteral("127.0.0.1"));
    client.setPort(port);
    Recorder r;
    r.attach(client);
    client.append(message(newToken(), QStringLiteral("dr.babbage@kalvora.test")));
    client.append(message(newToken(), QStringLiteral("dr.lovelace@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(QStringLiteral("Could not connect")),
             qPrintable(r.errors.first()));
    QVERIFY2(r.errors.first().contains(QStringLiteral("2 messages were not sent")),
             qPrintable(r.errors.first()));
    QCOMPARE(r.done, 0);
    QVERIFY(r.sent.isEmpty());
    QCOMPARE(client.queued(), 0);
    QVERIFY(!client.busy());
}

void TestSmtpClient::silentServerTimesOut()
{
    // Accepts the connection and never greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held << s;
    });
    SmtpClient client;
    client.setServer(QStringLiteral("127.0.0.1"));
    client.setPort(silent.serverPort());
    client.setConnectTimeout(1000); // the greeting belongs to connecting
    Recorder r;
    r.attach(client);
    client.append(message(newToken(), QStringLiteral("dr.babbage@kalvora.test")));
    client.send();
    QVERIFY(r.wait());
    QCOMPARE(r.errors.size(), 1);
    QVERIFY2(r.errors.first().contains(QStringLiteral("did not answer in time")),
             qPrintable(r.errors.first()));
    QCOMPARE(client.queued(), 0);
}

void TestSmtpClient::unsafeMessageNeverSent_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");

    const QString evil = QStringLiteral("\r\nBcc: evil@kalvora.test");
    // clang-format off
    QTest::newRow("CR LF in subject")      << "subject" << "Upcoming" + evil        << "subject holds a line break";
    QTest::newRow("LF in subject")         << "subject" << "Upcoming\nBcc: x@y.z"   << "subject holds a line break";
    QTest::newRow("CR LF in sender")       << "from"    << "kalvora@kalvora.test" + evil << "sender address";
    QTest::newRow("CR LF in the one To")   << "to"      << "dr@kalvora.test" + evil << "recipient address";
    QTest::newRow("CR LF in display name") << "to"      << "Dr\r\nBcc: e@k.test <dr@kalvora.test>" << "recipient address";
    QTest::newRow("no To at all")          << "to"      << ""                       << "no recipient";
    QTest::newRow("To not an address")     << "to"      << "Dr Babbage"             << "recipient address";
    QTest::newRow("LF in a header value")  << "header"  << "KLV\nBcc: e@k.test"     << "holds a line break";
    QTest::newRow("header the client owns") << "bcc"    << "evil@kalvora.test"      << "cannot be sent";
    // clang-format on
}

void TestSmtpClient::unsafeMessageNeverSent()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, why);

    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    if (field == QLatin1String("subject"))
        m.subject = value;
    else if (field == QLatin1String("from"))
        m.fromAddress = value;
    else if (field == QLatin1String("to"))
        m.to = value.isEmpty() ? QStringList() : QStringList {value};
    else if (field == QLatin1String("header"))
        m.headers << qMakePair(QStringLiteral("X-Note"), value);
    else
        m.headers << qMakePair(QStringLiteral("Bcc"), value);
    const EmailMessage after = message(token, QStringLiteral("after@kalvora.test"));
    client.append(m);
    client.append(after);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.refused.size(), 1);
    QCOMPARE(r.refused.first().code, 0);
    QVERIFY2(r.refused.first().text.contains(why), qPrintable(r.refused.first().text));
    QVERIFY2(!r.refused.first().text.contains(u'\n') && !r.refused.first().text.contains(u'\r'),
             "the refusal text carries the line break on");
    QCOMPARE(r.sent.size(), 1);
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), after.to);
}

void TestSmtpClient::invalidCopyAddressIsDropped()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    m.cc << QStringLiteral("ward@kalvora.test\r\nBcc: evil@kalvora.test")
         << QStringLiteral("not an address") << QStringLiteral("nurse@kalvora.test");
    client.append(m);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.dropped.size(), 2);
    QVERIFY2(r.dropped.at(1).contains(QStringLiteral("\"not an address\"")),
             qPrintable(r.dropped.at(1)));
    QCOMPARE(r.sent.size(), 1);
    const QList<QJsonObject> mails = received(token);
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(strings(mail.value("rcpt_tos")),
             QStringList({QStringLiteral("dr.babbage@kalvora.test"),
                          QStringLiteral("nurse@kalvora.test")}));
    QCOMPARE(header(mail, "Cc"), QStringLiteral("nurse@kalvora.test"));
    QVERIFY(header(mail, "Bcc").isEmpty());
    QVERIFY(!mail.value("raw").toString().contains(QStringLiteral("evil@")));
}

void TestSmtpClient::progressEvents()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    const QString token = newToken();
    EmailMessage m = message(token, QStringLiteral("dr.babbage@kalvora.test"));
    QString rows;
    for (int i = 0; i < 20000; ++i)
        rows += QStringLiteral("<TR><TD>Patient %1</TD><TD>Müller</TD></TR>\r").arg(i);
    m.htmlBody = QStringLiteral("<HTML><TABLE>") + rows + QStringLiteral("</TABLE></HTML>");
    client.append(m);
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QVERIFY2(r.progress.size() >= 2, "one large message gave fewer than two progress events");
    const qint64 total = r.progress.first().first + r.progress.first().second;
    for (qsizetype i = 0; i < r.progress.size(); ++i) {
        QCOMPARE(r.progress.at(i).first + r.progress.at(i).second, total);
        if (i > 0)
            QVERIFY(r.progress.at(i).first > r.progress.at(i - 1).first);
    }
    QCOMPARE(r.progress.last().second, 0);
    QVERIFY(total > m.htmlBody.size());
    QCOMPARE(r.order.filter(QRegularExpression("^(progress|sent|done)$")),
             QStringList({"progress", "sent", "done"}));
    QCOMPARE(received(token).size(), 1);
}

void TestSmtpClient::eventLoopRunsDuringSend()
{
    SmtpClient client;
    configure(client, Listener::Tls);
    Recorder r;
    r.attach(client);
    // The sink answers this recipient after a pause; the loop must go on meanwhile.
    const QString token = newToken();
    client.append(message(token, slowAddress()));
    int ticksWhileBusy = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (client.busy() && r.sent.isEmpty())
            ++ticksWhileBusy;
    });
    ticker.start();
    client.send();
    QVERIFY(r.wait());
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.value(0)));
    QCOMPARE(r.sent.size(), 1);
    QVERIFY2(ticksWhileBusy > 0, "the 10 ms timer never ticked while the message was going out");
}

KALVORA_TEST(TestSmtpClient)
#include "tst_smtp_client.moc"
