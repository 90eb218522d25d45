// src/email/core/EmailMessage.h
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
struct EmailMessage {
    QString fromAddress;
    QString subject;
    QString plainBody;                            // "This is an HTML email" for schedules
    QString htmlBody;                             // empty: a plain-text message
    QList<QPair<QString, QString>> headers;       // appended in order, e.g. X-Mailer: KLV SMTP
    QStringList to;
    QStringList cc;
};
