#pragma once

#include "email/core/EmailMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The header side of an outgoing message: address checks, RFC 2047 encoded words, the header
// lines and the plain-text body. Every line this produces is ASCII and holds no CR or LF except
// the folds it makes itself.
namespace MailFormat {

struct Address
{
    QString name; // display name, may be empty
    QString address; // user@host
};

// "user@host" or "Display Name <user@host>"; nothing when the text is not one valid address.
std::optional<Address> parseAddress(const QString &text);
// A plain user@host: dot-atom local part, host name of letters, digits and hyphens.
bool isValidAddrSpec(const QString &addrSpec);

// The address as it stands in a header: the display name quoted or encoded where needed.
QByteArray formatAddress(const Address &address);
// Unstructured header text (Subject, extra headers): as it is when plain ASCII, else UTF-8
// encoded words, folded between words.
QByteArray encodeText(const QString &text);
// True when text holds CR, LF or NUL: prepare() refuses a header that does.
bool hasLineBreak(const QString &text);
// Text fit for one header line: CR, LF, every other control character and the Unicode line
// and paragraph separators become blanks, so hasLineBreak() never holds for the result.
QString oneLine(const QString &text);

// The Date header's value, e.g. "14 Mar 2025 09:30:00 +0100".
QByteArray dateValue(const QDateTime &when);
// A Message-ID value, "<unique@domain>", the domain taken from the sender's address.
QByteArray messageId(const QString &senderAddress);

// UTF-8 of text with every line ending (CR, LF, CRLF) made CRLF.
QByteArray crlfText(const QString &text);
// Quoted-printable of CRLF text, lines of at most 76 characters.
QByteArray quotedPrintable(const QByteArray &crlfText);

// A message checked and put into envelope and headers once, when it is queued.
struct Prepared
{
    QString refusal; // not empty: the message is not sent, and why
    QStringList dropped; // one text for each address left out
    QByteArray envelopeFrom; // user@host
    QList<QByteArray> envelopeTo; // To and Cc, user@host each
    QList<QByteArray> headers; // "Name: value" lines, without Date and Message-ID
    bool html = false; // multipart/alternative, else plain text
};
Prepared prepare(const EmailMessage &m);

// The header lines both message forms begin with: Date, Message-ID, the prepared headers.
QList<QByteArray> headerLines(const Prepared &p, const QByteArray &date, const QByteArray &id);

// The whole plain-text message (headers, blank line, quoted-printable body).
QByteArray plainMessage(const Prepared &p, const EmailMessage &m, const QByteArray &date,
                        const QByteArray &id);

} // namespace MailFormat
