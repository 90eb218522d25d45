/*
 * These Qt Test cases drive SmtpClient through real SMTP sessions and compare two views of each
 * run: the events the client raised, recorded in s.r, and the messages the sink took in, read back
 * as JSON through s.received(). A test makes its own Session, builds messages with s.mail(),
 * appends them, sends, and then checks both sides. Sending is asynchronous, so nothing can be
 * checked before the wait inside the send helper is over. Three outcomes are kept apart
 * throughout: a refusal costs one message and the queue goes on to done, an error ends the whole
 * queue without done, and a dropped copy costs only that copy.
 */
#include "SmtpFixture.h"
#include "common/TestMain.h"
#include "email/core/SmtpClient.h"
#include "email/core/StaffEmail.h"
#include "model/SecretStore.h"

#include <QRegularExpression>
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
    // Qt Test calls init() before each test function and again before each data row, so the sink
    // is checked for anew every time.
    void init() { SMTP_REQUIRE_SINK(); }

    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // is not a test itself: it fills the table for the slot of the same name, which then runs once
    // per row.
    void htmlMessageIsMultipartAlternative();
    void plainOnlyMessage();
    void recipientsAndCopies();
    void longDisplayNameArrivesWhole_data();
    void longDisplayNameArrivesWhole();
    void dateAndMessageIdOnceInBothForms_data();
    void dateAndMessageIdOnceInBothForms();
    void twoAppendsGiveTwoMessagesOverOneConnection();
    void loginOverStartTls();
    void wrongPasswordIsServerError();
    void refusalAlertSaysWhatFailed_data();
    void refusalAlertSaysWhatFailed();
    void noLoginUsesTlsWhenOffered();
    void noLoginWithoutTlsSendsInClear();
    void loginRefusedWithoutTlsSendsNoPassword();
    void untrustedCertificateSendsNothing();
    void refusedRecipientGoesOnWithNext();
    void droppedConnectionDropsTheQueue();
    void noServerIsError();
    void startFailureCountsEveryMessage_data();
    void startFailureCountsEveryMessage();
    void silentServerTimesOut();
    void unsafeMessageNeverSent_data();
    void unsafeMessageNeverSent();
    void invalidCopyAddressIsDropped();
    void progressEvents();
    void eventLoopRunsDuringSend();
};

// Follows one HTML message through the whole path, from the state of the client around send() to
// the structure, encoding, headers and envelope that the server saw. The subject mixes Latin,
// Japanese and a symbol, so no single-byte character set could carry it.
void TestSmtpClient::htmlMessageIsMultipartAlternative()
{
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    const QString subject = QStringLiteral("Patiënten für Übermorgen – 日本 ✓");
    m.subject = subject;
    m.htmlBody
        = QStringLiteral("<HTML><BODY><TABLE><TR><TD>Müller</TD></TR></TABLE></BODY></HTML>");
    s.client.append(m);
    QCOMPARE(s.client.queued(), 1);
    s.client.send();
    // send() may only start the work: the client is busy at once, but every event has to wait for
    // the event loop, which first runs in the wait below. An event raised inside send() would
    // reach callers before the call returned.
    QVERIFY2(s.r.order.isEmpty(), "send() raised events before returning");
    QVERIFY(s.client.busy());
    QVERIFY2(s.r.wait(), qPrintable(s.r.order.join(u' ')));
    QVERIFY2(s.r.errors.isEmpty(), qPrintable(s.r.errors.value(0)));
    QCOMPARE(s.r.sent.size(), 1);
    QCOMPARE(s.r.done, 1);
    QCOMPARE(s.r.order.first(), QStringLiteral("greeting"));
    QVERIFY2(s.r.greetings.first().contains(QStringLiteral("kalvora-test")),
             qPrintable(s.r.greetings.first()));
    // 220 is the SMTP code of a greeting. The client reports the greeting without it, whereas the
    // text of a refusal keeps its code, as the tests for 535 and 550 expect.
    QVERIFY2(!s.r.greetings.first().startsWith(QStringLiteral("220")), "greeting keeps its code");
    QCOMPARE(s.client.queued(), 0);
    QVERIFY(!s.client.busy());

    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(mail.value("content_type").toString(), QStringLiteral("multipart/alternative"));
    const QJsonArray parts = mail.value("parts").toArray();
    // In multipart/alternative the parts go from the plainest to the richest, and mail readers
    // show the last one they understand. The text part must therefore come first and the HTML
    // second; swapped, many readers would show only the placeholder text.
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toObject().value("content_type").toString(), QStringLiteral("text/plain"));
    QCOMPARE(parts.at(0).toObject().value("text").toString().trimmed(),
             QStringLiteral("This is an HTML email"));
    QCOMPARE(parts.at(1).toObject().value("content_type").toString(), QStringLiteral("text/html"));
    QCOMPARE(parts.at(1).toObject().value("charset").toString(), QStringLiteral("utf-8"));
    QCOMPARE(parts.at(1).toObject().value("text").toString().trimmed(), m.htmlBody);
    QCOMPARE(header(mail, "Subject"), subject);
    // The decoded subject compared above does not tell how it travelled. The raw header has to be
    // an encoded word, in UTF-8 and Base64, because plain header lines hold ASCII only.
    QVERIFY2(
        header(mail, "Subject", "raw_headers").trimmed().startsWith(QStringLiteral("=?UTF-8?B?")),
        qPrintable(header(mail, "Subject", "raw_headers")));
    QVERIFY2(mail.value("raw_is_ascii").toBool(), "the message holds 8-bit bytes");
    QCOMPARE(header(mail, "X-Mailer"), QStringLiteral("KLV SMTP"));
    QVERIFY(!header(mail, "Date").isEmpty());
    QVERIFY(header(mail, "Message-ID").endsWith(QStringLiteral("@kalvora.test>")));
    QCOMPARE(header(mail, "From"), m.fromAddress);
    // The envelope sender and the From header are separate in SMTP, and so are the envelope
    // recipients and the To header. Both kinds are checked, since a server delivers by the
    // envelope and a reader shows the header.
    QCOMPARE(mail.value("mail_from").toString(), m.fromAddress);
    QCOMPARE(strings(mail.value("rcpt_tos")), m.to);
}

// Without an HTML body the message must be a single text/plain part, not a multipart with one half
// missing. The body gathers what mail transport tends to damage: non-ASCII letters, a lone dot, an
// overlong line and a blank before a line end.
void TestSmtpClient::plainOnlyMessage()
{
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    m.htmlBody.clear();
    // An SMTP line may hold 998 characters besides its CR LF, so 1200 cannot go out as they stand.
    // The client has to use a transfer encoding that breaks the line up and lets the reader join
    // it again without a gap.
    const QString longLine(1200, u'x');
    // Composed texts end their lines with CR; a line of a lone dot must survive SMTP.
    m.plainBody
        = QStringLiteral("Copy for Zoë\r.\r") + longLine + QStringLiteral("\rtrailing space \rend");
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.sent.size(), 1);

    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(mail.value("content_type").toString(), QStringLiteral("text/plain"));
    const QJsonArray parts = mail.value("parts").toArray();
    QCOMPARE(parts.size(), 1);
    const QJsonObject part = parts.at(0).toObject();
    QCOMPARE(part.value("charset").toString(), QStringLiteral("utf-8"));
    // Both sides are brought to LF before they are compared: the composed text has CR, the
    // received one may have CR LF. "a\rb" and "a\r\nb" both become "a\nb".
    QString expected = m.plainBody;
    expected.replace(u'\r', u'\n');
    QString text = part.value("text").toString();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Trimming takes away only line ends or blanks that transport adds around the text. The
    // expected text begins with "Copy" and finishes with "end", and the blank after "trailing
    // space" lies inside it, so losing that blank would still fail here.
    QCOMPARE(text.trimmed(), expected);
    QVERIFY(mail.value("raw_is_ascii").toBool());
    const QStringList rawLines = mail.value("raw").toString().split(QStringLiteral("\r\n"));
    for (const QString &line : rawLines)
        QVERIFY2(line.size() <= 998, "a line of the message is longer than SMTP allows");
    QCOMPARE(header(mail, "X-Mailer"), QStringLiteral("KLV SMTP"));
}

// Copies travel twice: as bare addresses in the envelope, after the To address and in the order
// given, and as a Cc header that keeps the display names. A name left in the envelope, or an
// address missing there, would cost that person the mail.
void TestSmtpClient::recipientsAndCopies()
{
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    m.htmlBody.clear();
    m.cc << QStringLiteral("Zoë Ångström <zoe@kalvora.test>")
         << QStringLiteral("ward@kalvora.test");
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);
    QVERIFY(s.r.dropped.isEmpty());

    const QList<QJsonObject> mails = s.received();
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

void TestSmtpClient::longDisplayNameArrivesWhole_data()
{
    // True keeps the HTML body that s.mail() gives, false clears it, so that the header rules are
    // tested for both ways the client builds a message.
    QTest::addColumn<bool>("html");
    QTest::newRow("HTML message") << true;
    QTest::newRow("plain-text message") << false;
}

// A display name of 1000 characters is folded into lines SMTP carries, and the server reads
// the name back whole.
void TestSmtpClient::longDisplayNameArrivesWhole()
{
    QFETCH(bool, html);
    Session s;
    // The pattern has 16 characters, so 63 repeats give 1008; cut to 1000, the name ends in
    // "Charles " and trimming leaves 999. On one line with "To: " and the address that is more
    // than the 998 SMTP allows, so the header cannot arrive without folding.
    const QString name = QStringLiteral("Charles Babbage ").repeated(63).left(1000).trimmed();
    EmailMessage m = s.mail(name + QStringLiteral(" <dr.babbage@kalvora.test>"));
    if (!html)
        m.htmlBody.clear();
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.sent.size(), 1);

    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(header(mail, "To"), name + QStringLiteral(" <dr.babbage@kalvora.test>"));
    QCOMPARE(strings(mail.value("rcpt_tos")),
             QStringList {QStringLiteral("dr.babbage@kalvora.test")});
    const QStringList rawLines = mail.value("raw").toString().split(QStringLiteral("\r\n"));
    // The loop below reads the raw message line by line with two flags. inHeaders falls at the
    // first empty line and never rises again, so a body line that starts with "To:" is not taken
    // for the header.
    bool inHeaders = true;
    bool inTo = false;
    int toLines = 0;
    for (const QString &line : rawLines) {
        QVERIFY2(line.size() <= 998,
                 qPrintable(QStringLiteral("a line of %1 characters").arg(line.size())));
        if (line.isEmpty())
            inHeaders = false; // the message's own headers end here
        // A folded header goes on in lines that begin with a blank or tab. The flag rises at
        // "To:", stays up over such lines and falls at the next header: "To: Charles", " Babbage",
        // "Subject: x" give true, true, false.
        inTo = inHeaders
            && (line.startsWith(QLatin1String("To:"), Qt::CaseInsensitive)
                || (inTo && (line.startsWith(u' ') || line.startsWith(u'\t'))));
        if (inTo) {
            ++toLines;
            // The To lines are held to 78 characters, the length the mail format recommends, which
            // is stricter than the hard limit of 998 checked for the other lines.
            QVERIFY2(line.size() <= 78, qPrintable(line));
        }
    }
    QVERIFY2(toLines > 1, "the To header was not folded");
}

void TestSmtpClient::dateAndMessageIdOnceInBothForms_data()
{
    QTest::addColumn<bool>("html");
    QTest::newRow("HTML message") << true;
    QTest::newRow("plain-text message") << false;
}

void TestSmtpClient::dateAndMessageIdOnceInBothForms()
{
    QFETCH(bool, html);
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    if (!html)
        m.htmlBody.clear();
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);

    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QStringList dates;
    QStringList ids;
    // The full header list is walked because a duplicate has to be counted, and header() gives
    // back just one string. Each entry is a pair of name and value, and names are lower-cased
    // since mail headers ignore case.
    for (const QJsonValue &h : mails.first().value("headers").toArray()) {
        const QString name = h.toArray().at(0).toString().toLower();
        if (name == QLatin1String("date"))
            dates << h.toArray().at(1).toString();
        else if (name == QLatin1String("message-id"))
            ids << h.toArray().at(1).toString();
    }
    QCOMPARE(dates.size(), 1);
    QVERIFY2(QDateTime::fromString(dates.first(), Qt::RFC2822Date).isValid(),
             qPrintable(dates.first()));
    QCOMPARE(ids.size(), 1);
    // The part before the @ must be exactly 32 lower-case hex digits, which is 128 bits. The
    // pattern is anchored at both ends, so an identifier without its angle brackets fails as well.
    static const QRegularExpression id(QStringLiteral("^<[0-9a-f]{32}@kalvora\\.test>$"));
    QVERIFY2(id.match(ids.first()).hasMatch(), qPrintable(ids.first()));
}

// Covers an append and a second send() while a run is under way: the later message joins that run,
// and no second connection is opened.
void TestSmtpClient::twoAppendsGiveTwoMessagesOverOneConnection()
{
    Session s;
    EmailMessage first = s.mail(QStringLiteral("first@kalvora.test"));
    first.htmlBody = QStringLiteral("<HTML>Dear first</HTML>");
    EmailMessage second = s.mail(QStringLiteral("second@kalvora.test"));
    second.htmlBody = QStringLiteral("<HTML>Dear second</HTML>");
    s.client.append(first);
    s.client.send();
    // A second request while the first is still going joins it.
    s.client.append(second);
    s.client.send();
    // The event loop has not run since the first send(), so neither message can have left and both
    // still count as queued.
    QCOMPARE(s.client.queued(), 2);
    QVERIFY(s.r.wait());
    QVERIFY2(s.r.errors.isEmpty(), qPrintable(s.r.errors.value(0)));
    // One done event closes the whole run, not each message; the sent events keep the order of the
    // appends.
    QCOMPARE(s.r.done, 1);
    QCOMPARE(s.r.sent.size(), 2);
    QCOMPARE(s.r.sent.at(0).to, first.to);
    QCOMPARE(s.r.sent.at(1).to, second.to);
    QCOMPARE(s.r.greetings.size(), 1);

    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 2);
    QCOMPARE(strings(mails.at(0).value("rcpt_tos")), first.to);
    QCOMPARE(strings(mails.at(1).value("rcpt_tos")), second.to);
    QCOMPARE(header(mails.at(0), "To"), first.to.first());
    QCOMPARE(header(mails.at(1), "To"), second.to.first());
    QVERIFY(mails.at(1).value("parts").toArray().at(1).toObject().value("text").toString().contains(
        QStringLiteral("Dear second")));
    // The same peer for both messages backs up the single greeting above: the server saw one
    // client connection carry the two of them.
    QCOMPARE(mails.at(0).value("peer"), mails.at(1).value("peer"));
    QVERIFY(header(mails.at(0), "Message-ID") != header(mails.at(1), "Message-ID"));
}

// The proof comes from the sink's record of the session, not from the client: the message arrived
// under TLS, after a login, and under the expected user name.
void TestSmtpClient::loginOverStartTls()
{
    Session s;
    login(s.client);
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.sent.size(), 1);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails.first().value("tls").toBool());
    QVERIFY(mails.first().value("authenticated").toBool());
    QCOMPARE(mails.first().value("auth_user").toString(), user());
}

// A rejected login is reported as a refusal of the message with SMTP code 535, not as an error, so
// the run still ends with done although nothing was sent.
void TestSmtpClient::wrongPasswordIsServerError()
{
    Session s;
    s.client.setUserName(user());
    const QString wrong = QStringLiteral("not-") + password();
    s.client.setPassword(wrong);
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.refused.size(), 1);
    QCOMPARE(s.r.refused.first().code, 535);
    QVERIFY2(s.r.refused.first().text.startsWith(QStringLiteral("535")),
             qPrintable(s.r.refused.first().text));
    // The refusal text is meant to be shown to people, so it must not repeat the password that was
    // tried.
    QVERIFY(!s.r.refused.first().text.contains(wrong));
    QCOMPARE(s.r.done, 1);
    QVERIFY(s.r.sent.isEmpty());
    QVERIFY(s.received().isEmpty());
}

void TestSmtpClient::refusalAlertSaysWhatFailed_data()
{
    QTest::addColumn<QString>("to");
    // An empty password is not the same as "-": the user name is still set, so the client tries to
    // log in and the server answers 535. With "-" neither is set and no login takes place.
    QTest::addColumn<QString>("password"); // "-": no login
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("alertStart");
    QTest::addColumn<QString>("advice");
    const QString login
        = QStringLiteral("Error: the login to the mail server as \"%1\" failed: 535").arg(user());
    // clang-format off
    QTest::newRow("wrong password")
        << "dr.babbage@kalvora.test" << QStringLiteral("not-") + password() << 535 << login
        << "Check the SMTP user name and password in KLV Preferences, SMTP Settings.";
    QTest::newRow("no password kept")
        << "dr.babbage@kalvora.test" << "" << 535 << login
        << QStringLiteral("No SMTP password is kept (") + SecretStore::unavailableReason()
            + QStringLiteral(").");
    QTest::newRow("recipient refused, no login")
        << refusedAddress() << "-" << 550 << "Error: 550 5.1.1 <" + refusedAddress() + ">" << "";
    // clang-format on
}

// The alert of a refusal: a refused login says the login failed (and, with no password, that
// none is kept and why); any other refusal shows the server's reply after "Error: ".
void TestSmtpClient::refusalAlertSaysWhatFailed()
{
    QFETCH(QString, to);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(QString, alertStart);
    QFETCH(QString, advice);
    Session s;
    if (password != QLatin1String("-")) {
        s.client.setUserName(user());
        s.client.setPassword(password);
    }
    s.client.append(s.mail(to));
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.refused.size(), 1);
    QCOMPARE(s.r.refused.first().code, code);
    // The same code 535 leads to different advice depending on hasPassword(): check the settings
    // when a password was given, or the reason why none is kept when it was not.
    const QString alert = StaffEmail::refusalText(code, s.r.refused.first().text,
                                                  s.client.userName(), s.client.hasPassword());
    QVERIFY2(alert.startsWith(alertStart), qPrintable(alert));
    QVERIFY2(alert.contains(advice), qPrintable(alert));
    // Every string contains the empty string, so the check above says nothing for a row without
    // advice. Here the alert has to be exactly "Error: " and the server's reply, with nothing
    // added.
    if (advice.isEmpty())
        QCOMPARE(alert, QStringLiteral("Error: ") + s.r.refused.first().text);
    // The two special values are left out: "" is contained in every text, so the check would
    // always fail, and "-" is a marker and not a password.
    if (password.size() > 1)
        QVERIFY(!alert.contains(password));
}

// TLS does not depend on a login: where the server offers it, a message without one goes out
// encrypted too.
void TestSmtpClient::noLoginUsesTlsWhenOffered()
{
    Session s;
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    SMTP_SEND_CLEANLY(s);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails.first().value("tls").toBool());
    QVERIFY(!mails.first().value("authenticated").toBool());
}

// With no TLS on offer and no password at stake, the client falls back to sending in clear. The
// next test shows that a login rules this out.
void TestSmtpClient::noLoginWithoutTlsSendsInClear()
{
    Session s(Listener::Plain);
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    SMTP_SEND_CLEANLY(s);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().value("listener").toString(), QStringLiteral("plain"));
    QVERIFY(!mails.first().value("tls").toBool());
}

void TestSmtpClient::loginRefusedWithoutTlsSendsNoPassword()
{
    // The logs already there are noted first, so that the set difference further down leaves only
    // those written during this test.
    const QSet<QString> before = plainLogs();
    Session s(Listener::Plain);
    login(s.client);
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    s.client.append(s.mail(QStringLiteral("dr.lovelace@kalvora.test")));
    QVERIFY(s.send());
    // Two messages were queued but one error is raised: without TLS no login can follow for
    // either, so the whole queue is given up at once.
    QCOMPARE(s.r.errors.size(), 1);
    QVERIFY2(s.r.errors.first().contains(QStringLiteral("password was not sent")),
             qPrintable(s.r.errors.first()));
    QVERIFY(s.r.sent.isEmpty());
    QCOMPARE(s.client.queued(), 0);
    QVERIFY(s.received().isEmpty());

    // The plain listener saw the client (it asked for TLS) and never a login or the password.
    const QSet<QString> logs = plainLogs() - before;
    // Without this check an empty set would skip the loop below, and the test would pass though no
    // connection had been made.
    QVERIFY2(!logs.isEmpty(), "the client never reached the plain listener");
    const QByteArray pw = password().toUtf8();
    const QByteArray u = user().toUtf8();
    for (const QString &name : logs) {
        const QByteArray seen = plainLog(name);
        QVERIFY2(!seen.toUpper().contains("AUTH"), seen.constData());
        QVERIFY(!seen.contains(pw));
        // AUTH LOGIN sends the password in Base64 on a line of its own, so looking for the plain
        // bytes alone would miss it.
        QVERIFY(!seen.contains(pw.toBase64()));
        // AUTH PLAIN joins a zero byte, the user, another zero byte and the password before
        // encoding. For user "a" and password "b" the log would hold "AGEAYg==", which contains
        // the Base64 of neither one alone.
        QVERIFY(!seen.contains(('\0' + u + '\0' + pw).toBase64()));
    }
}

// A certificate that cannot be verified stops the send even when no password is involved. The
// client must not go on over that connection or fall back to clear text.
void TestSmtpClient::untrustedCertificateSendsNothing()
{
    Session s;
    s.client.setCaFile(QString()); // the system's store does not know the sink's certificate
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    QVERIFY(s.send());
    QCOMPARE(s.r.errors.size(), 1);
    QVERIFY2(s.r.errors.first().contains(QStringLiteral("certificate")),
             qPrintable(s.r.errors.first()));
    QVERIFY(s.r.sent.isEmpty());
    QVERIFY(s.received().isEmpty());
}

// A refused recipient concerns one message only, so the next one still goes out in the same run.
// The refusal carries its message along, which lets a listener tell which one failed.
void TestSmtpClient::refusedRecipientGoesOnWithNext()
{
    Session s;
    const EmailMessage refused = s.mail(refusedAddress());
    const EmailMessage next = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    s.client.append(refused);
    s.client.append(next);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.refused.size(), 1);
    QCOMPARE(s.r.refused.first().code, 550);
    QCOMPARE(s.r.refused.first().text,
             QStringLiteral("550 5.1.1 <%1>: Recipient address rejected").arg(refusedAddress()));
    QCOMPARE(s.r.refused.first().message.to, refused.to);
    QCOMPARE(s.r.sent.size(), 1);
    QCOMPARE(s.r.sent.first().to, next.to);
    // The filter leaves out greeting and progress events, so that only the relative order of the
    // three outcomes is compared.
    QCOMPARE(s.r.order.filter(QRegularExpression("^(refused|sent|done)$")),
             QStringList({"refused", "sent", "done"}));
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), next.to);
}

// Unlike a refusal, a lost connection ends the run: one error, no done, and the message still
// waiting is discarded with the one in progress. The client must be idle afterwards, since the
// second half uses the same object again.
void TestSmtpClient::droppedConnectionDropsTheQueue()
{
    Session s;
    const EmailMessage waiting = s.mail(QStringLiteral("waiting@kalvora.test"));
    s.client.append(s.mail(dropAddress()));
    s.client.append(waiting);
    QVERIFY(s.send());
    QCOMPARE(s.r.errors.size(), 1);
    QVERIFY(s.r.sent.isEmpty());
    QCOMPARE(s.r.done, 0);
    QCOMPARE(s.client.queued(), 0);
    QVERIFY(!s.client.busy());

    // The next send carries only its own message; the failed ones never go out late.
    s.r.reset();
    const EmailMessage later = s.mail(QStringLiteral("later@kalvora.test"));
    s.client.append(later);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.sent.size(), 1);
    QCOMPARE(s.r.sent.first().to, later.to);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), later.to);
}

void TestSmtpClient::noServerIsError()
{
    // A port nobody listens on: taken and given back at once.
    QTcpServer probe;
    // No port is given, so the system picks a free one. It has to be read before close(), because
    // a server that is not listening reports port 0.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();

    Session s(QStringLiteral("127.0.0.1"), port);
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    s.client.append(s.mail(QStringLiteral("dr.lovelace@kalvora.test")));
    QVERIFY(s.send());
    QCOMPARE(s.r.errors.size(), 1);
    QVERIFY2(s.r.errors.first().contains(QStringLiteral("Could not connect")),
             qPrintable(s.r.errors.first()));
    QVERIFY2(s.r.errors.first().contains(QStringLiteral("2 messages were not sent")),
             qPrintable(s.r.errors.first()));
    QCOMPARE(s.r.done, 0);
    QVERIFY(s.r.sent.isEmpty());
    QCOMPARE(s.client.queued(), 0);
    QVERIFY(!s.client.busy());
}

void TestSmtpClient::startFailureCountsEveryMessage_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("messages");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("no server, one message")    << "" << 25 << 1 << "No mail server is set. 1 message was not sent.";
    QTest::newRow("no server, three messages") << "" << 25 << 3 << "No mail server is set. 3 messages were not sent.";
    QTest::newRow("bad address, two messages") << "mail server" << 25 << 2 << "The mail server address \"mail server\" is not valid. 2 messages were not sent.";
    // 65535 is the highest TCP port. The number must be refused as it stands: cut to 16 bits,
    // 70000 would become 4464 and the client would try some other service.
    QTest::newRow("bad port, one message")     << "127.0.0.1" << 70000 << 1 << "The mail server port 70000 is not valid. 1 message was not sent.";
    // clang-format on
}

// A send that cannot even start counts the message it was starting among those not sent.
void TestSmtpClient::startFailureCountsEveryMessage()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(int, messages);
    QFETCH(QString, expected);

    Session s(server, port);
    for (int i = 0; i < messages; ++i)
        s.client.append(s.mail(QStringLiteral("dr%1@kalvora.test").arg(i)));
    QVERIFY(s.send());
    // The full list is compared, so there must be exactly one error however many messages were
    // queued, with the exact wording, including "1 message was" against "3 messages were".
    QCOMPARE(s.r.errors, QStringList {expected});
    QCOMPARE(s.r.done, 0);
    QVERIFY(s.r.sent.isEmpty());
    QCOMPARE(s.client.queued(), 0);
    QVERIFY(!s.client.busy());
}

void TestSmtpClient::silentServerTimesOut()
{
    // Accepts the connection and never greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // Each waiting connection is accepted and left open without a word. The sockets belong to the
    // server, so the list holds mere pointers and nothing here has to delete them.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held << s;
    });
    Session s(QStringLiteral("127.0.0.1"), silent.serverPort());
    // The TCP connection itself succeeds, so the limit of 1000 ms must keep running until the
    // greeting arrives. If it stopped at the connection, this server could hold the client up for
    // longer.
    s.client.setConnectTimeout(1000); // the greeting belongs to connecting
    s.client.append(s.mail(QStringLiteral("dr.babbage@kalvora.test")));
    QVERIFY(s.send());
    QCOMPARE(s.r.errors.size(), 1);
    QVERIFY2(s.r.errors.first().contains(QStringLiteral("did not answer in time")),
             qPrintable(s.r.errors.first()));
    QCOMPARE(s.client.queued(), 0);
}

void TestSmtpClient::unsafeMessageNeverSent_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("why");

    // Written into a header unchanged, this value would end the line and start a new one:
    // "Subject: Upcoming" followed by a Bcc header of its own. The rows try it, or a lone LF, in
    // every field that ends up in a header.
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
    // This value holds no line break; the message is refused for the header's name alone, since
    // Bcc may not be set through the extra headers.
    QTest::newRow("header the client owns") << "bcc"    << "evil@kalvora.test"      << "cannot be sent";
    // clang-format on
}

void TestSmtpClient::unsafeMessageNeverSent()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, why);

    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    // An empty value for "to" becomes an empty list, not a list with one empty address, because
    // the row is about a message with no recipient at all.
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
    const EmailMessage after = s.mail(QStringLiteral("after@kalvora.test"));
    s.client.append(m);
    s.client.append(after);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.refused.size(), 1);
    // Code 0 marks a refusal by the client itself, before any server reply; refusals by the server
    // carry its code, such as 535 or 550.
    QCOMPARE(s.r.refused.first().code, 0);
    QVERIFY2(s.r.refused.first().text.contains(why), qPrintable(s.r.refused.first().text));
    QVERIFY2(!s.r.refused.first().text.contains(u'\n') && !s.r.refused.first().text.contains(u'\r'),
             "the refusal text carries the line break on");
    QCOMPARE(s.r.sent.size(), 1);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    QCOMPARE(strings(mails.first().value("rcpt_tos")), after.to);
}

// A bad To address refuses the whole message, as the test above shows, but a bad copy address is
// only left out and reported. The message still goes to the remaining recipients, and the Cc
// header names only those who get it.
void TestSmtpClient::invalidCopyAddressIsDropped()
{
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    m.cc << QStringLiteral("ward@kalvora.test\r\nBcc: evil@kalvora.test")
         << QStringLiteral("not an address") << QStringLiteral("nurse@kalvora.test");
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.dropped.size(), 2);
    QVERIFY2(s.r.dropped.at(1).contains(QStringLiteral("\"not an address\"")),
             qPrintable(s.r.dropped.at(1)));
    QCOMPARE(s.r.sent.size(), 1);
    const QList<QJsonObject> mails = s.received();
    QCOMPARE(mails.size(), 1);
    const QJsonObject mail = mails.first();
    QCOMPARE(strings(mail.value("rcpt_tos")),
             QStringList({QStringLiteral("dr.babbage@kalvora.test"),
                          QStringLiteral("nurse@kalvora.test")}));
    QCOMPARE(header(mail, "Cc"), QStringLiteral("nurse@kalvora.test"));
    QVERIFY(header(mail, "Bcc").isEmpty());
    // The search covers the raw message, so the address is also found if it slipped into some
    // header other than Bcc.
    QVERIFY(!mail.value("raw").toString().contains(QStringLiteral("evil@")));
}

// The body comes to about 929,000 characters, far more than one step of sending should take, so
// progress has to be reported along the way.
void TestSmtpClient::progressEvents()
{
    Session s;
    EmailMessage m = s.mail(QStringLiteral("dr.babbage@kalvora.test"));
    QString rows;
    for (int i = 0; i < 20000; ++i)
        rows += QStringLiteral("<TR><TD>Patient %1</TD><TD>Müller</TD></TR>\r").arg(i);
    m.htmlBody = QStringLiteral("<HTML><TABLE>") + rows + QStringLiteral("</TABLE></HTML>");
    s.client.append(m);
    SMTP_SEND_CLEANLY(s);
    QVERIFY2(s.r.progress.size() >= 2, "one large message gave fewer than two progress events");
    // Each event is a pair of what has gone out and what is left, so the sum stays the same while
    // the first part grows and the second ends at 0, for example (100, 200), (200, 100), (300, 0).
    const qint64 total = s.r.progress.first().first + s.r.progress.first().second;
    for (qsizetype i = 0; i < s.r.progress.size(); ++i) {
        QCOMPARE(s.r.progress.at(i).first + s.r.progress.at(i).second, total);
        if (i > 0)
            QVERIFY(s.r.progress.at(i).first > s.r.progress.at(i - 1).first);
    }
    QCOMPARE(s.r.progress.last().second, 0);
    // Progress counts the message in its encoded form with headers, which is larger than the HTML
    // text it was made from.
    QVERIFY(total > m.htmlBody.size());
    // One "progress" stands here although at least two events were recorded, so this checks the
    // order of the kinds of event, not their number.
    QCOMPARE(s.r.order.filter(QRegularExpression("^(progress|sent|done)$")),
             QStringList({"progress", "sent", "done"}));
    QCOMPARE(s.received().size(), 1);
}

void TestSmtpClient::eventLoopRunsDuringSend()
{
    Session s;
    // The sink answers this recipient after a pause; the loop must go on meanwhile.
    s.client.append(s.mail(slowAddress()));
    int ticksWhileBusy = 0;
    QTimer ticker;
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        // Only ticks before the sent event count. A client that blocked while waiting for the
        // server's reply would leave the counter at 0, and ticks after the send must not hide
        // that.
        if (s.client.busy() && s.r.sent.isEmpty())
            ++ticksWhileBusy;
    });
    ticker.start();
    SMTP_SEND_CLEANLY(s);
    QCOMPARE(s.r.sent.size(), 1);
    QVERIFY2(ticksWhileBusy > 0, "the 10 ms timer never ticked while the message was going out");
}

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included below
// it; without that include its meta-object code would be missing when the test is linked.
KALVORA_TEST(TestSmtpClient)
#include "tst_smtp_client.moc"
