#pragma once

#include "email/core/EmailMessage.h"

#include <QString>
#include <QStringList>

class DateTime;

// The messages of the staff e-mail and their texts. Sender and subject come from the
// preferences at the moment of composing. Every header text is made one line
// (MailFormat::oneLine), so a subject or name with a line break still goes out; the SMTP
// client refuses any header that holds one all the same.
namespace EmailCompose {

// The plain-text alternative of every HTML message.
inline const QString kHtmlAlternative = QStringLiteral("This is an HTML email");

// The addresses of a copy list: split on CR, LF and commas, each trimmed and made one line,
// empty pieces left out, in the list's order.
QStringList SplitCopyList(const QString &copyList);

// An HTML message (schedule or notice) to one address.
EmailMessage htmlMessage(const QString &address, const QString &html);
// A plain-text copy message: one To address, the copy addresses as Cc.
EmailMessage copyMessage(const QString &to, const QStringList &cc, const QString &text);

// The copy message of the daily run, sent for a doctor's patient.
QString scheduledCopyText(const QString &doctor, const QString &doctorAddress,
                          const QString &patient, const DateTime &stamp);
// The copy message of a patient notice.
QString noticeCopyText(const QString &patient, const QString &doctor, const QString &doctorAddress,
                       const DateTime &now);

// "Email a patient schedule to <name> at <address>?"
QString scheduleQuestion(const QString &name, const QString &address);
// "Email the course schedule of <patient> to <recipients>?"
QString noticeQuestion(const QString &patient, const QString &recipients);

} // namespace EmailCompose
