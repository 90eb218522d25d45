/*
 * Turns an EmailMessage into checked envelope addresses and ASCII header lines, and writes the
 * complete plain-text form. prepare() runs first: it parses the addresses, collects the reason for
 * a refusal or the addresses left out, and formats the headers through formatAddress(),
 * addressList() and encodeText(). plainMessage() then joins headerLines() with the body, which
 * passes through crlfText() before quotedPrintable(), since the latter recognises only CRLF as a
 * line ending. The functions share no changing state; what one step learns travels in Prepared.
 */
#include "email/core/MailFormat.h"

#include <QUuid>

namespace MailFormat {

namespace {

constexpr int kFoldAt = 78; // preferred header line length
constexpr int kWordBytes = 45; // UTF-8 bytes per encoded word: 60 base64 characters, 72 in all
constexpr int kHeaderNameRoom = 6; // "From: ", the longest header start an address follows

// The dot is not in the set on purpose: isValidLocalPart() admits it separately, after checking
// where it stands.
bool isAtext(QChar c)
{
    const char16_t u = c.unicode();
    if (u > 126 || u < 33)
        return false;
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    return QStringLiteral("!#$%&'*+-/=?^_`{|}~").contains(c);
}

bool isValidLocalPart(const QString &local)
{
    // Dots may only separate non-empty parts: "a.b" passes, while ".a", "a." and "a..b" fail.
    if (local.isEmpty() || local.size() > 64 || local.startsWith(u'.') || local.endsWith(u'.')
        || local.contains(QStringLiteral("..")))
        return false;
    for (QChar c : local) {
        if (c != u'.' && !isAtext(c))
            return false;
    }
    return true;
}

bool isValidDomain(const QString &domain)
{
    if (domain.isEmpty() || domain.size() > 253)
        return false;
    // The split keeps empty parts, so "a..b" and a trailing dot both give an empty label and are
    // refused. A single label such as "localhost" is accepted.
    const QStringList labels = domain.split(u'.');
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (QChar c : label) {
            const char16_t u = c.unicode();
            // Explicit ASCII ranges keep out letters of other alphabets, so a valid domain can
            // later be converted with toLatin1() without loss.
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                || (u >= '0' && u <= '9') || u == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// A tab or other control character makes the text not plain, which sends it to the encoded form.
// Empty text counts as plain.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// UTF-8 encoded words of at most kWordBytes each, never splitting a character.
QList<QByteArray> encodedWords(const QString &text)
{
    QList<QByteArray> words;
    QByteArray chunk;
    auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        // Both halves of a surrogate pair must be converted together, because a half on its own
        // has no valid UTF-8 form.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            n = 2;
        const QByteArray utf8 = text.mid(i, n).toUtf8();
        // The word is closed before the character that would overfill it. With 44 bytes collected,
        // a two-byte character would make 46, so the word ends at 44 and the character starts the
        // next one.
        if (chunk.size() + utf8.size() > kWordBytes)
            flush();
        chunk += utf8;
        i += n - 1;
    }
    flush();
    return words;
}

// The length of an item's first line and of its last (an item may hold folds of its own).
qsizetype firstLineLength(const QByteArray &item)
{
    const qsizetype fold = item.indexOf("\r\n");
    return fold < 0 ? item.size() : fold;
}

qsizetype lastLineLength(const QByteArray &item)
{
    const qsizetype fold = item.lastIndexOf("\r\n");
    // The 2 is the CRLF itself. In "ab\r\n cd" the fold is at 2 and the size is 7, leaving 3 for "
    // cd", its leading space included.
    return fold < 0 ? item.size() : item.size() - fold - 2;
}

// Text folded before runs of spaces so that no line passes kFoldAt, the first line starting at
// column; the spaces stay, so unfolding gives the text back. Empty when a run without a space
// is too long for a line of its own.
QByteArray foldedBeforeSpaces(const QByteArray &text, qsizetype column)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < text.size()) {
        // A piece: its leading spaces and the word after them.
        qsizetype end = start;
        while (end < text.size() && text.at(end) == ' ')
            ++end;
        while (end < text.size() && text.at(end) != ' ')
            ++end;
        const qsizetype length = end - start;
        // From column 70, " Jones" reaches 76 and stays; a following " Smith" would reach 82, so
        // it moves to a new line and column becomes 6. The first piece never gets a fold in front
        // of it, since start is still 0.
        if (column + length > kFoldAt && start > 0 && text.at(start) == ' ') {
            out += "\r\n";
            column = 0;
        }
        // Still too long after any fold means no break can help. The empty result tells
        // formatAddress() to use encoded words instead.
        if (column + length > kFoldAt)
            return QByteArray();
        out += text.mid(start, length);
        column += length;
        start = end;
    }
    return out;
}

QByteArray joinFolded(const QList<QByteArray> &items, const QByteArray &separator, int firstColumn)
{
    QByteArray out;
    qsizetype column = firstColumn;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            out += separator.trimmed();
            ++column;
            // The added 1 is the blank before the item. At column 60 after the comma, an item of
            // 20 would end at 81, so the line is folded and the item ends at column 21. The blank
            // written after the CRLF is what marks the line as a continuation.
            if (column + 1 + firstLineLength(items[i]) > kFoldAt) {
                out += "\r\n";
                column = 0;
            }
            out += ' ';
            ++column;
        }
        out += items[i];
        // An item that brings its own folds leaves the column at the length of its last line, not
        // at the sum of its size.
        if (items[i].contains("\r\n"))
            column = lastLineLength(items[i]);
        else
            column += items[i].size();
    }
    return out;
}

// The text as it may stand in a message to the user: no control characters, not too long.
QString shown(const QString &text)
{
    QString s;
    for (QChar c : text)
        s += isControl(c) ? QChar(u' ') : c;
    s = s.trimmed();
    // At most 100 characters of the text are kept, with the dots added after them.
    if (s.size() > 100)
        s = s.left(100) + QStringLiteral("...");
    return s;
}

bool isValidHeaderName(const QString &name)
{
    if (name.isEmpty() || name.size() > 76)
        return false;
    for (QChar c : name) {
        // A colon would end the name early, and blanks and control characters lie outside the
        // accepted range.
        if (c.unicode() < 33 || c.unicode() > 126 || c == u':')
            return false;
    }
    return true;
}

// Headers the client writes itself.
bool isReservedHeader(const QString &name)
{
    static const QStringList reserved = {
        QStringLiteral("from"),         QStringLiteral("to"),
        QStringLiteral("cc"),           QStringLiteral("bcc"),
        QStringLiteral("subject"),      QStringLiteral("date"),
        QStringLiteral("message-id"),   QStringLiteral("mime-version"),
        QStringLiteral("content-type"), QStringLiteral("content-transfer-encoding"),
    };
    // Lower-casing the name makes "Subject" and "SUBJECT" match as well. prepare() refuses such
    // extra headers, so they cannot duplicate the ones written here.
    return reserved.contains(name.toLower());
}

QByteArray addressList(const QByteArray &name, const QList<Address> &addresses)
{
    QList<QByteArray> items;
    for (const Address &a : addresses)
        items << formatAddress(a);
    // The start column counts the name plus ": ", which is 4 for "To".
    return name + ": " + joinFolded(items, ", ", int(name.size()) + 2);
}

} // namespace

bool isValidAddrSpec(const QString &addrSpec)
{
    if (addrSpec.size() > 254 || addrSpec.count(u'@') != 1)
        return false;
    const qsizetype at = addrSpec.indexOf(u'@');
    return isValidLocalPart(addrSpec.left(at)) && isValidDomain(addrSpec.mid(at + 1));
}

std::optional<Address> parseAddress(const QString &text)
{
    // This must come before trimming, which would silently remove a line break at either end and
    // let the text pass.
    if (hasLineBreak(text))
        return std::nullopt;
    const QString t = text.trimmed();
    Address a;
    const qsizetype open = t.indexOf(u'<');
    if (open < 0) {
        a.address = t;
    } else {
        if (!t.endsWith(u'>') || t.indexOf(u'<', open + 1) >= 0)
            return std::nullopt;
        a.address = t.mid(open + 1, t.size() - open - 2).trimmed();
        QString name = t.left(open).trimmed();
        // The size test keeps a lone quote from being taken for both the opening and the closing
        // one.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2)
                       .replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (name.contains(u'<') || name.contains(u'>'))
            return std::nullopt;
        for (QChar c : name) {
            if (isControl(c))
                return std::nullopt;
        }
        a.name = name;
    }
    if (!isValidAddrSpec(a.address))
        return std::nullopt;
    return a;
}

QByteArray formatAddress(const Address &address)
{
    // An address accepted by isValidAddrSpec() is pure ASCII, so the conversion loses nothing.
    const QByteArray spec = address.address.toLatin1();
    if (address.name.isEmpty())
        return spec;
    // Folded so that no line of the header grows past kFoldAt: a quoted name before its
    // spaces, else (a run without a space too long for a line, or text that is not plain
    // ASCII) as encoded words, which fold anywhere.
    QByteArray name;
    // A name containing "=?" is encoded even when it is ASCII, because a mail reader could
    // otherwise take it for an encoded word.
    if (isPlainAscii(address.name) && !address.name.contains(QStringLiteral("=?"))) {
        QByteArray quoted = address.name.toLatin1();
        // Backslashes are doubled first; in the other order the backslashes added before quotes
        // would be doubled too.
        quoted.replace('\\', "\\\\").replace('"', "\\\"");
        name = foldedBeforeSpaces('"' + quoted + '"', kHeaderNameRoom);
    }
    // The first encoded word follows the header name: 6 columns plus a full word of 72 gives
    // exactly 78. Each further word stands on its own continuation line.
    if (name.isEmpty())
        name = encodedWords(address.name).join("\r\n ");
    const qsizetype column
        = name.contains("\r\n") ? lastLineLength(name) : kHeaderNameRoom + name.size();
    // The 2 is " <" and the 1 is ">". A quoted name of 42 ends at column 48; with an address of 30
    // the sum is 81, so the address goes on its own line.
    const bool fold = column + 2 + spec.size() + 1 > kFoldAt;
    return name + (fold ? "\r\n <" : " <") + spec + '>';
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

// Characters are replaced one for one, so the length stays the same and a CRLF becomes two blanks.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (isControl(c) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

QByteArray encodeText(const QString &text)
{
    // Plain text is returned unfolded, hence the length limit. With the longest header name that
    // prepare() accepts, the line is 76 + 2 + 900 = 978 characters, within the 998 that Internet
    // mail allows; longer text is split into encoded words.
    if (isPlainAscii(text) && !text.contains(QStringLiteral("=?")) && text.size() <= 900)
        return text.toLatin1();
    return encodedWords(text).join("\r\n ");
}

QByteArray dateValue(const QDateTime &when)
{
    return when.toString(Qt::RFC2822Date).toLatin1();
}

QByteArray messageId(const QString &senderAddress)
{
    // Sender text that does not parse still gets a usable ID, with "localhost" as its domain.
    const std::optional<Address> from = parseAddress(senderAddress);
    QByteArray domain = "localhost";
    if (from)
        domain = from->address.mid(from->address.indexOf(u'@') + 1).toLatin1();
    return '<' + QUuid::createUuid().toByteArray(QUuid::Id128) + '@' + domain + '>';
}

QByteArray crlfText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 32);
    // Working on bytes is sound because CR and LF never occur inside a multi-byte UTF-8 character.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '\r') {
            out += "\r\n";
            // Skipping the LF makes a CRLF pair count as one ending; otherwise it would become
            // two.
            if (i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray &crlfText)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(crlfText.size() + crlfText.size() / 8);
    qsizetype start = 0;
    // The comparison includes the end so that text closing with CRLF has its empty last line
    // handled too. The loop is left through the break below.
    while (start <= crlfText.size()) {
        qsizetype end = crlfText.indexOf("\r\n", start);
        const bool lastLine = end < 0;
        if (lastLine)
            end = crlfText.size();
        int column = 0;
        for (qsizetype i = start; i < end; ++i) {
            const uchar c = uchar(crlfText.at(i));
            const bool atEnd = i + 1 == end;
            QByteArray token;
            // A dot at the start of a line is written as =2E, since SMTP gives a leading dot a
            // special meaning. A space or tab at the end of a line becomes =20 or =09, because
            // trailing blanks may be lost on the way.
            if (c >= 33 && c <= 126 && c != '=' && !(c == '.' && column == 0))
                token = QByteArray(1, char(c));
            else if ((c == ' ' || c == '\t') && !atEnd)
                token = QByteArray(1, char(c));
            else
                token = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // Stopping at 75 leaves room for the "=" of the soft line break, which makes 76. At
            // column 74, the three characters of "=3D" would reach 77, so the line is broken
            // first.
            if (column + token.size() > 75) {
                out += "=\r\n";
                column = 0;
                // This dot was accepted as a literal while the column was not 0; the break has
                // just moved it to the start of a line.
                if (token == ".")
                    token = "=2E";
            }
            out += token;
            column += int(token.size());
        }
        if (lastLine)
            break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

Prepared prepare(const EmailMessage &m)
{
    Prepared p;
    p.html = !m.htmlBody.isEmpty();
    // Only the first reason is kept, so the order of the checks below decides which one the user
    // reads.
    auto refuse = [&p](const QString &why) {
        if (p.refusal.isEmpty())
            p.refusal = QStringLiteral("The message was not sent: ") + why;
    };

    const std::optional<Address> from = parseAddress(m.fromAddress);
    if (!from)
        refuse(QStringLiteral("the sender address \"%1\" is not valid.").arg(shown(m.fromAddress)));
    if (hasLineBreak(m.subject))
        refuse(QStringLiteral("its subject holds a line break."));
    for (const auto &[name, value] : m.headers) {
        if (!isValidHeaderName(name) || isReservedHeader(name))
            refuse(QStringLiteral("the header \"%1\" cannot be sent.").arg(shown(name)));
        else if (hasLineBreak(value))
            refuse(QStringLiteral("the header \"%1\" holds a line break.").arg(shown(name)));
    }

    QList<Address> to;
    QList<Address> cc;
    QStringList seen;
    auto addRecipient = [&](const Address &a) {
        // The envelope takes an address once, whatever its letter case, while the header lists
        // keep each entry. As To is handled before Cc, an address in both appears in the envelope
        // in its To spelling.
        const QString key = a.address.toLower();
        if (!seen.contains(key)) {
            seen << key;
            p.envelopeTo << a.address.toLatin1();
        }
    };
    QStringList badTo;
    for (const QString &t : m.to) {
        if (const std::optional<Address> a = parseAddress(t)) {
            to << *a;
            addRecipient(*a);
        } else {
            badTo << t;
        }
    }
    // One valid To address is enough to send; bad ones beside it are only reported as dropped. A
    // valid Cc address cannot stand in for a missing To.
    if (to.isEmpty()) {
        if (badTo.isEmpty())
            refuse(QStringLiteral("it has no recipient address."));
        else
            refuse(QStringLiteral("the recipient address \"%1\" is not valid.")
                       .arg(shown(badTo.first())));
    }
    for (const QString &t : badTo)
        p.dropped << QStringLiteral("The recipient address \"%1\" is not valid and was not used.")
                         .arg(shown(t));
    for (const QString &t : m.cc) {
        if (const std::optional<Address> a = parseAddress(t)) {
            cc << *a;
            addRecipient(*a);
        } else {
            p.dropped << QStringLiteral("The copy address \"%1\" is not valid and was not used.")
                             .arg(shown(t));
        }
    }
    // A refused message reports its refusal alone, with no notes on dropped addresses and no
    // envelope. Returning here also guarantees that from holds a value when it is used below.
    if (!p.refusal.isEmpty()) {
        p.dropped.clear();
        p.envelopeTo.clear();
        return p;
    }

    p.envelopeFrom = from->address.toLatin1();
    p.headers << "From: " + formatAddress(*from);
    p.headers << addressList("To", to);
    if (!cc.isEmpty())
        p.headers << addressList("Cc", cc);
    p.headers << "Subject: " + encodeText(m.subject);
    for (const auto &[name, value] : m.headers)
        p.headers << name.toLatin1() + ": " + encodeText(value);
    return p;
}

QList<QByteArray> headerLines(const Prepared &p, const QByteArray &date, const QByteArray &id)
{
    QList<QByteArray> lines;
    // Both values come from the caller, because Prepared holds neither.
    lines << "Date: " + date << "Message-ID: " + id;
    lines += p.headers;
    return lines;
}

QByteArray plainMessage(const Prepared &p, const EmailMessage &m, const QByteArray &date,
                        const QByteArray &id)
{
    QList<QByteArray> lines = headerLines(p, date, id);
    lines << "MIME-Version: 1.0"
          << "Content-Type: text/plain; charset=UTF-8"
          << "Content-Transfer-Encoding: quoted-printable";
    // The first CRLF ends the last header and the second makes the blank line that separates
    // headers from body. Call this only when p.refusal is empty: a refused Prepared has no From or
    // To lines.
    return lines.join("\r\n") + "\r\n\r\n" + quotedPrintable(crlfText(m.plainBody)) + "\r\n";
}

} // namespace MailFormat
