#pragma once

#include "email/core/EmailMessage.h"

#include <QObject>
#include <QString>
#include <memory>

// The program's one SMTP client (the patient database window's socket1). Messages are queued
// with append() and go out in queue order, over one connection where the server allows it,
// when send() is called; send() returns at once and the signals report what follows. Runs on
// the event loop through libcurl's multi interface: no threads, nothing blocks.
//
// A login (user name set) goes only over TLS with a verified certificate (STARTTLS, or SMTPS on
// port 465); a server that offers no TLS gets no password. Without a login TLS is used whenever
// the server offers it. The password is kept in memory only and never logged.
//
// Addresses are checked when a message is appended: a message without a valid To address, or
// with a line break in its subject or a header, is refused (serverError with code 0) and never
// sent; an invalid To or Cc address beside a valid To is dropped (recipientDropped).
class SmtpClient : public QObject
{
    Q_OBJECT
public:
    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    void setServer(const QString &address);
    void setPort(int port); // 0: 25
    void setUserName(const QString &name); // empty: no login
    void setPassword(const QString &password); // kept in memory only
    void append(const EmailMessage &m); // end of the queue
    void send(); // returns at once; events follow
    int queued() const;
    bool busy() const;

    QString server() const;
    int port() const;
    QString userName() const;
    bool hasPassword() const; // a password is set for the login

    // A failure and how many messages it left unsent: what, then " 1 message was not sent."
    // or " N messages were not sent." (nothing for none).
    static QString failureText(const QString &what, int notSent);

    // Certificates trusted for the server (a PEM file); empty: the system's store.
    void setCaFile(const QString &path);
    // Time-outs in milliseconds: connecting (up to the greeting and the login), waiting for one
    // reply, one whole message.
    void setConnectTimeout(int ms);
    void setResponseTimeout(int ms);
    void setMessageTimeout(int ms);

signals:
    void connectionEstablished(const QString &greeting);
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void messageSent(const EmailMessage &m);
    // code 0: refused by the client before sending (no valid recipient, a line break in a
    // header); otherwise the server's reply code, with its reply text as received.
    void serverError(int code, const QString &replyText, const EmailMessage &m);
    void mailSent(); // queue empty; connection closed
    // No connection, or it broke; the queue is emptied. notSent counts the messages of this run
    // that did not go; failureText() gives the whole text.
    void error(const QString &what, int notSent);
    // An address of the message that is not valid and was left out; the message still goes.
    void recipientDropped(const QString &text, const EmailMessage &m);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
