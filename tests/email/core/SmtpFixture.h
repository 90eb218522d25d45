#pragma once

#include "email/core/SmtpClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>
#include <QUuid>

// The SMTP sink that scripts/test starts on loopback (KALVORA_TEST_SMTP_*): a STARTTLS listener
// with AUTH after TLS, a plain one without TLS, one JSON file per accepted message. Without it
// the tests skip, unless KALVORA_TEST_REQUIRE_SMTP asks for it, when they fail.
namespace SmtpFixture {

inline QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

inline bool required()
{
    return qEnvironmentVariableIsSet("KALVORA_TEST_REQUIRE_SMTP");
}

inline bool configured()
{
    return !env("KALVORA_TEST_SMTP_HOST").isEmpty() && !env("KALVORA_TEST_SMTP_PORT").isEmpty()
        && QDir(env("KALVORA_TEST_SMTP_MAILDIR")).exists();
}

inline QString user()
{
    return env("KALVORA_TEST_SMTP_USER");
}

inline QString password()
{
    return env("KALVORA_TEST_SMTP_PASSWORD");
}

inline QString refusedAddress()
{
    return env("KALVORA_TEST_SMTP_REFUSE");
}

inline QString dropAddress()
{
    return env("KALVORA_TEST_SMTP_DROP");
}

inline QString slowAddress()
{
    return env("KALVORA_TEST_SMTP_SLOW");
}

enum class Listener { Tls, Plain };

// The client pointed at one listener, trusting the sink's certificate, without a login.
inline void configure(SmtpClient &client, Listener listener)
{
    client.setServer(env("KALVORA_TEST_SMTP_HOST"));
    client.setPort(
        env(listener == Listener::Tls ? "KALVORA_TEST_SMTP_PORT" : "KALVORA_TEST_SMTP_PLAIN_PORT")
            .toInt());
    client.setCaFile(env("KALVORA_TEST_SMTP_CAFILE"));
    client.setUserName(QString());
}

inline void login(SmtpClient &client)
{
    client.setUserName(user());
    client.setPassword(password());
}

inline QString newToken()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A schedule-like message marked with token, so a test finds its own mail in the shared sink.
inline EmailMessage message(const QString &token, const QString &to)
{
    EmailMessage m;
    m.fromAddress = QStringLiteral("kalvora@kalvora.test");
    m.subject = QStringLiteral("Upcoming Patients");
    m.plainBody = QStringLiteral("This is an HTML email");
    m.htmlBody = QStringLiteral("<HTML><BODY><P>Hello</P></BODY></HTML>");
    m.headers << qMakePair(QStringLiteral("X-Mailer"), QStringLiteral("KLV SMTP"))
              << qMakePair(QStringLiteral("X-Kalvora-Test"), token);
    m.to << to;
    return m;
}

inline QString header(const QJsonObject &mail, const QString &name, const char *list = "headers")
{
    for (const QJsonValue &h : mail.value(QLatin1String(list)).toArray()) {
        const QJsonArray pair = h.toArray();
        if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return pair.at(1).toString();
    }
    return QString();
}

inline QStringList strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << v.toString();
    return out;
}

// The messages the sink accepted that pass wanted, oldest first.
template<typename Wanted> QList<QJsonObject> receivedWhere(Wanted wanted)
{
    QList<QJsonObject> out;
    QDir dir(env("KALVORA_TEST_SMTP_MAILDIR"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject mail = QJsonDocument::fromJson(file.readAll()).object();
        if (wanted(mail))
            out << mail;
    }
    return out;
}

// The messages the sink accepted that carry token, oldest first.
inline QList<QJsonObject> received(const QString &token)
{
    return receivedWhere([&token](const QJsonObject &mail) {
        return header(mail, QStringLiteral("X-Kalvora-Test")) == token;
    });
}

// The messages with an envelope recipient whose address contains part (a test's own token
// in the addresses it sends to), oldest first.
inline QList<QJsonObject> receivedFor(const QString &part)
{
    return receivedWhere([&part](const QJsonObject &mail) {
        for (const QJsonValue &to : mail.value(QLatin1String("rcpt_tos")).toArray())
            if (to.toString().contains(part, Qt::CaseInsensitive))
                return true;
        return false;
    });
}

// The plain listener's connection logs (raw bytes each client sent).
inline QSet<QString> plainLogs()
{
    QDir dir(env("KALVORA_TEST_SMTP_PLAINLOG"));
    const QStringList files = dir.entryList({QStringLiteral("*.log")}, QDir::Files);
    return QSet<QString>(files.begin(), files.end());
}

inline QByteArray plainLog(const QString &name)
{
    QFile f(QDir(env("KALVORA_TEST_SMTP_PLAINLOG")).filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every event of one client, in order.
struct Recorder
{
    struct Refusal
    {
        int code;
        QString text;
        EmailMessage message;
    };

    QStringList order; // greeting, progress, sent, refused, dropped, done, error
    QStringList greetings;
    QList<QPair<qint64, qint64>> progress;
    QList<EmailMessage> sent;
    QList<Refusal> refused;
    QStringList dropped;
    QStringList errors;
    int done = 0;

    void attach(SmtpClient &c)
    {
        QObject::connect(&c, &SmtpClient::connectionEstablished, [this](const QString &g) {
            order << QStringLiteral("greeting");
            greetings << g;
        });
        QObject::connect(&c, &SmtpClient::sendProgress, [this](qint64 s, qint64 r) {
            if (order.isEmpty() || order.last() != QLatin1String("progress"))
                order << QStringLiteral("progress");
            progress << qMakePair(s, r);
        });
        QObject::connect(&c, &SmtpClient::messageSent, [this](const EmailMessage &m) {
            order << QStringLiteral("sent");
            sent << m;
        });
        QObject::connect(&c, &SmtpClient::serverError,
                         [this](int code, const QString &text, const EmailMessage &m) {
                             order << QStringLiteral("refused");
                             refused << Refusal {code, text, m};
                         });
        QObject::connect(&c, &SmtpClient::recipientDropped,
                         [this](const QString &text, const EmailMessage &) {
                             order << QStringLiteral("dropped");
                             dropped << text;
                         });
        QObject::connect(&c, &SmtpClient::mailSent, [this] {
            order << QStringLiteral("done");
            ++done;
        });
        QObject::connect(&c, &SmtpClient::error, [this](const QString &what, int notSent) {
            order << QStringLiteral("error");
            errors << SmtpClient::failureText(what, notSent);
        });
    }

    bool finished() const { return done > 0 || !errors.isEmpty(); }
    // Runs the event loop until the send ended (bounded, so a hang fails instead of waiting).
    bool wait(int ms = 60000)
    {
        return QTest::qWaitFor([this] { return finished(); }, ms);
    }
    void reset() { *this = Recorder(); }
};

// One client with its recorder attached, and the token that marks the session's messages.
struct Session
{
    SmtpClient client;
    Recorder r;
    const QString token = newToken();

    // Pointed at one listener of the sink, as configure() does.
    explicit Session(Listener listener = Listener::Tls)
    {
        configure(client, listener);
        r.attach(client);
    }
    // Pointed at a server of the test's own, with no certificate file.
    Session(const QString &server, int port)
    {
        client.setServer(server);
        client.setPort(port);
        r.attach(client);
    }

    // A message to one address, marked with the session's token.
    EmailMessage mail(const QString &to) const { return message(token, to); }
    // Sends what is queued; true when the send ended in time.
    bool send()
    {
        client.send();
        return r.wait();
    }
    // The messages of this session that the sink accepted, oldest first.
    QList<QJsonObject> received() const { return SmtpFixture::received(token); }
};

} // namespace SmtpFixture

// In a test: the session's send ends, and with no error.
#define SMTP_SEND_CLEANLY(session)                                                                 \
    do {                                                                                           \
        QVERIFY2((session).send(), qPrintable((session).r.order.join(u' ')));                      \
        QVERIFY2((session).r.errors.isEmpty(), qPrintable((session).r.errors.value(0)));           \
    } while (0)

// In init(): the sink is there, or the test skips (fails when the sink is required).
#define SMTP_REQUIRE_SINK()                                                                        \
    do {                                                                                           \
        if (!SmtpFixture::configured()) {                                                          \
            if (SmtpFixture::required())                                                           \
                QFAIL("KALVORA_TEST_REQUIRE_SMTP is set but the SMTP test server is missing "      \
                      "(KALVORA_TEST_SMTP_HOST, _PORT, _MAILDIR)");                                \
            QSKIP("No SMTP test server (KALVORA_TEST_SMTP_HOST unset); scripts/test starts one");  \
        }                                                                                          \
    } while (0)
