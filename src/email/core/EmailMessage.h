#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

// One e-mail, complete when it is queued on the SMTP client. Addresses are "user@host" or
// "Display Name <user@host>".
struct EmailMessage
{
    QString fromAddress;
    QString subject;
    QString plainBody; // "This is an HTML email" for schedules
    QString htmlBody; // empty: a plain-text message
    QList<QPair<QString, QString>> headers; // appended in order, e.g. X-Mailer: KLV SMTP
    QStringList to;
    QStringList cc;
};

Q_DECLARE_METATYPE(EmailMessage)
