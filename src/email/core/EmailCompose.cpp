/*
 * Builds staff e-mails as EmailMessage values, together with the wording of copies and of the
 * questions about sending. htmlMessage() and copyMessage() both start from newMessage(), which
 * reads sender and subject from the shared Module1::gPrefs, and then add their own bodies and
 * recipients. SplitCopyList() turns a typed copy list into the form copyMessage() takes as cc.
 * Addresses are not validated here; MailFormat::prepare() does that, dropping a bad copy address
 * but refusing a message that has no valid sender or To address.
 */
#include "email/core/EmailCompose.h"

#include "email/core/MailFormat.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/PrefsClass.h"

#include <QRegularExpression>

namespace EmailCompose {

namespace {

EmailMessage newMessage()
{
    EmailMessage message;
    message.fromAddress = MailFormat::oneLine(Module1::gPrefs.emailFromAddress);
    message.subject = MailFormat::oneLine(Module1::gPrefs.emailSubject);
    message.headers.append({QStringLiteral("X-Mailer"), QStringLiteral("KLV SMTP")});
    return message;
}

// The closing sentence of the copy texts.
QString contactDoctor(const QString &doctor, const QString &doctorAddress)
{
    return QStringLiteral("Please contact Doctor ") + doctor + QStringLiteral(" (") + doctorAddress
        + QStringLiteral(") for further information.");
}

} // namespace

QStringList SplitCopyList(const QString &copyList)
{
    // A line feed alone separates too: the patient information dialog ends each typed line with
    // one here, and a copy list typed an address a line must reach each of them.
    static const QRegularExpression separators(QStringLiteral("[\\r\\n,]"));
    QStringList addresses;
    // For "a@x\r\n b@y, ,c@z" the split skips the empty piece between CR and LF, but the piece
    // holding one blank survives it. That is why emptiness is tested again after trimming; the
    // result is a@x, b@y, c@z.
    for (const QString &piece : copyList.split(separators, Qt::SkipEmptyParts)) {
        const QString address = piece.trimmed();
        if (!address.isEmpty())
            addresses.append(MailFormat::oneLine(address));
    }
    return addresses;
}

EmailMessage htmlMessage(const QString &address, const QString &html)
{
    EmailMessage message = newMessage();
    // prepare() decides between HTML and plain text by whether htmlBody is empty, so this text
    // alone does not make the message HTML.
    message.plainBody = kHtmlAlternative;
    message.htmlBody = html;
    message.to.append(MailFormat::oneLine(address));
    return message;
}

EmailMessage copyMessage(const QString &to, const QStringList &cc, const QString &text)
{
    EmailMessage message = newMessage();
    // The body keeps its line breaks, unlike the header texts; MailFormat::crlfText() normalises
    // them when the plain message is written.
    message.plainBody = text;
    message.to.append(MailFormat::oneLine(to));
    for (const QString &address : cc)
        message.cc.append(MailFormat::oneLine(address));
    return message;
}

QString scheduledCopyText(const QString &doctor, const QString &doctorAddress,
                          const QString &patient, const DateTime &stamp)
{
    // The values go in unescaped because this is text for a plain body, not for HTML. Date and
    // time both come from the one stamp, so they cannot fall on different sides of midnight.
    return QStringLiteral("An email was generated and sent to Doctor ") + doctor
        + QStringLiteral(" on ") + stamp.longDate() + QStringLiteral(" at ") + stamp.longTime()
        + QStringLiteral(" regarding a scheduled treatment change for patient ") + patient
        + QStringLiteral(" by the ") + Module1::gPrefs.clinicName
        + QStringLiteral(" KLV automated patient tracking system. ")
        + QStringLiteral("You are receiving this message because your address is in the email "
                         "cc list for this patient. ")
        + contactDoctor(doctor, doctorAddress);
}

QString noticeCopyText(const QString &patient, const QString &doctor, const QString &doctorAddress,
                       const DateTime &now)
{
    return QStringLiteral("This email was generated on ") + now.longDate() + QStringLiteral(" at ")
        + now.longTime() + QStringLiteral(" regarding the treatment schedule of patient ") + patient
        + QStringLiteral(" by the ") + Module1::gPrefs.clinicName
        + QStringLiteral(" KLV patient tracking system. ")
        + QStringLiteral("You are receiving this message because your address is in the email "
                         "cc list for the patient. ")
        + contactDoctor(doctor, doctorAddress);
}

QString scheduleQuestion(const QString &name, const QString &address)
{
    return QStringLiteral("Email a patient schedule to ") + name + QStringLiteral(" at ") + address
        + QLatin1Char('?');
}

QString noticeQuestion(const QString &patient, const QString &recipients)
{
    return QStringLiteral("Email the course schedule of ") + patient + QStringLiteral(" to ")
        + recipients + QLatin1Char('?');
}

} // namespace EmailCompose
