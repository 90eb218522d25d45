/*
 * Tables of input go through the MailFormat functions and the exact bytes or fields that come back
 * are compared. A message takes the path EmailMessage, prepare, Prepared, plainMessage; a
 * non-empty refusal in Prepared means that it does not go out. Where the exact encoded form is not
 * fixed, two small decoders written here turn the output back into text, so that line lengths and
 * content are checked without a copy of the encoder. The tests share no state and can run in any
 * order.
 */
#include "common/TestMain.h"
#include "email/core/MailFormat.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

using namespace MailFormat;

// Header encoding and address checks of outgoing mail, without a server.
class TestMailFormat : public QObject
{
    Q_OBJECT

private slots:
    void parseAddress_data();
    void parseAddress();
    void displayNames_data();
    void displayNames();
    void longDisplayNamesFold_data();
    void longDisplayNamesFold();
    void encodedWordsDecodeToText_data();
    void encodedWordsDecodeToText();
    void plainAsciiTextStaysAsIs();
    void quotedPrintable_data();
    void quotedPrintable();
    void quotedPrintableLongLine();
    void lineEndsBecomeCrLf();
    void headersInOrderAndRecipientsOnce();
    void oneLineTextIsNeverRefused_data();
    void oneLineTextIsNeverRefused();
};

void TestMailFormat::parseAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // For rows that are not valid the address and name stay empty and are not compared.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");

    // clang-format off
    QTest::newRow("bare")                 << "dr.babbage@kalvora.test"        << true  << "dr.babbage@kalvora.test" << "";
    QTest::newRow("spaces around")        << "  a@b.org "                     << true  << "a@b.org" << "";
    QTest::newRow("display name")         << "Dr Babbage <a@b.org>"           << true  << "a@b.org" << "Dr Babbage";
    // The quote marks are syntax and do not belong to the name that is returned.
    QTest::newRow("quoted display name")  << "\"Babbage, C.\" <a@b.org>"      << true  << "a@b.org" << "Babbage, C.";
    QTest::newRow("plus and hyphen")      << "ward+x@mail-1.b.org"            << true  << "ward+x@mail-1.b.org" << "";
    // A host without a dot is accepted, as mail servers on a local network often have such names.
    QTest::newRow("one-label host")       << "staff@mailhost"                 << true  << "staff@mailhost" << "";
    QTest::newRow("empty")                << ""                               << false << "" << "";
    QTest::newRow("no at")                << "Dr Babbage"                     << false << "" << "";
    QTest::newRow("no host")              << "a@"                             << false << "" << "";
    QTest::newRow("no user")              << "@b.org"                         << false << "" << "";
    QTest::newRow("two ats")              << "a@b@c.org"                      << false << "" << "";
    QTest::newRow("space in user")        << "a b@c.org"                      << false << "" << "";
    QTest::newRow("double dot in host")   << "a@b..org"                       << false << "" << "";
    QTest::newRow("leading dot")          << ".a@b.org"                       << false << "" << "";
    QTest::newRow("host starts with -")   << "a@-b.org"                       << false << "" << "";
    // One text holds one address; a list has to be split before it gets here.
    QTest::newRow("two addresses")        << "a@b.org, c@d.org"               << false << "" << "";
    // If a line break got through, what follows it would become a header line of its own, here a
    // hidden recipient. The same goes for a break inside the name, in the next row.
    QTest::newRow("CR LF after")          << "a@b.org\r\nBcc: e@f.org"        << false << "" << "";
    QTest::newRow("LF in name")           << "Dr\nBabbage <a@b.org>"          << false << "" << "";
    QTest::newRow("unclosed bracket")     << "Dr <a@b.org"                    << false << "" << "";
    QTest::newRow("text after bracket")   << "Dr <a@b.org> x"                 << false << "" << "";
    QTest::newRow("two brackets")         << "Dr <a@b.org> <c@d.org>"         << false << "" << "";
    // Characters outside ASCII are accepted in the display name, which can be encoded, but not in
    // the address itself.
    QTest::newRow("non-ASCII user")       << "zoë@b.org"                      << false << "" << "";
    QTest::newRow("non-ASCII host")       << "a@bü.org"                       << false << "" << "";
    // clang-format on
}

void TestMailFormat::parseAddress()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, address);
    QFETCH(QString, name);

    // The namespace has to be written out, because inside this class the bare name finds the test
    // method of the same name first.
    const std::optional<Address> a = MailFormat::parseAddress(text);
    QCOMPARE(a.has_value(), valid);
    if (a) {
        QCOMPARE(a->address, address);
        QCOMPARE(a->name, name);
    }
}

void TestMailFormat::displayNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    QTest::newRow("none")        << ""             << QByteArray("a@b.org");
    QTest::newRow("plain")       << "Dr Babbage"   << QByteArray("\"Dr Babbage\" <a@b.org>");
    QTest::newRow("comma")       << "Babbage, C."  << QByteArray("\"Babbage, C.\" <a@b.org>");
    // Inside the quoted form a quote mark gets a backslash in front, otherwise it would end the
    // name early.
    QTest::newRow("quote mark")  << "Dr \"C\" B"   << QByteArray("\"Dr \\\"C\\\" B\" <a@b.org>");
    // The UTF-8 bytes are 5A 6F C3 AB; three of them give Wm/D and the last one qw with two
    // padding signs. The encoded form stands without quote marks.
    QTest::newRow("non-ASCII")   << "Zoë"          << QByteArray("=?UTF-8?B?Wm/Dqw==?= <a@b.org>");
    // clang-format on
}

void TestMailFormat::displayNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    QCOMPARE(formatAddress({name, QStringLiteral("a@b.org")}), expected);
}

// Decodes every =?UTF-8?B?...?= word on its own: each must be whole UTF-8.
static QString decodeWords(const QByteArray &encoded, QString *problem)
{
    // Callers pass an empty problem and check it afterwards. A long line or a split character is
    // noted and decoding goes on, so a later problem replaces an earlier one; a word of the wrong
    // form ends the decoding at once.
    QString out;
    const QList<QByteArray> lines = encoded.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > 78)
            *problem = QStringLiteral("line longer than 78: ") + QString::fromLatin1(line);
        // Trimming removes the space that starts a folded line. White space between encoded words
        // is not part of the text, so the decoded parts are joined without any. An empty line
        // gives one empty word and is reported as a problem.
        for (const QByteArray &word : line.trimmed().split(' ')) {
            // An encoded word may be 75 characters long at most, its markers included (RFC 2047).
            if (word.size() > 75 || !word.startsWith("=?UTF-8?B?") || !word.endsWith("?=")) {
                *problem = QStringLiteral("not an encoded word: ") + QString::fromLatin1(word);
                return out;
            }
            // The opening marker takes 10 characters and the closing one 2. For the encoded "Zoë"
            // of 20 characters this leaves the 8 characters from position 10 on.
            const QByteArray bytes = QByteArray::fromBase64(word.mid(10, word.size() - 12));
            // A new stateless decoder for each word carries no bytes over, so a character cut at
            // the end of a word shows up as an error instead of being completed by the next word.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            out += utf8.decode(bytes);
            if (utf8.hasError())
                *problem = QStringLiteral("a word splits a character");
        }
    }
    return out;
}

void TestMailFormat::longDisplayNamesFold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // Tells which of the two forms is expected: quoted text folded at its spaces, or encoded words
    // for names that are not ASCII or have no usable place to fold.
    QTest::addColumn<bool>("quoted"); // else encoded words

    const QString babbage = QStringLiteral("dr.babbage@kalvora.test");
    // clang-format off
    QTest::newRow("1000 letters, no space")      << QString(1000, u'x') << babbage << false;
    // The repeated piece has 16 characters, and 1000 = 62 * 16 + 8 cuts just after the space
    // behind "Charles"; trimming drops that space and leaves 999 characters.
    QTest::newRow("1000 characters with spaces") << QStringLiteral("Charles Babbage ").repeated(63).left(1000).trimmed() << babbage << true;
    QTest::newRow("runs of spaces")              << QStringLiteral("Ada    Lovelace  ").repeated(60).trimmed() << babbage << true;
    QTest::newRow("quote marks, long")           << QStringLiteral("Dr \"C\" B\\ ").repeated(100).trimmed() << babbage << true;
    // The only space comes before the run of 100 letters, which does not fit a line of 78, so the
    // name has to be encoded although it is plain ASCII.
    QTest::newRow("one word too long to fold")   << QStringLiteral("Dr ") + QString(100, u'x') << babbage << false;
    QTest::newRow("non-ASCII, long")             << QStringLiteral("Zoë Ångström ").repeated(77).trimmed() << babbage << false;
    // With its quote marks the name takes 72 characters, and the 6 of "From: " bring the line to
    // exactly 78. There is no space to fold at, so one more letter would not fit in quoted form.
    QTest::newRow("longest one-line name")       << QString(70, u'n') << babbage << true;
    QTest::newRow("short name, long address")    << QStringLiteral("Dr B") << QString(40, u'a') + QStringLiteral("@ward-seven.kalvora.test") << true;
    // clang-format on
}

// RFC 5322 allows 998 characters a line (78 preferred): a display name of any length is
// folded, and reads back whole.
void TestMailFormat::longDisplayNamesFold()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, quoted);

    const QByteArray formatted = formatAddress({name, address});
    // The last bracket opens the address, which must come out whole and unchanged, never folded.
    const qsizetype open = formatted.lastIndexOf('<');
    QCOMPARE(formatted.mid(open), QByteArray('<' + address.toLatin1() + '>'));
    QByteArray namePart = formatted.left(open).trimmed();
    QCOMPARE(namePart.startsWith('"'), quoted);
    QString shownName;
    if (quoted) {
        // Folding puts a line break in front of a space that belongs to the name. Removing just
        // the CR LF therefore restores runs of spaces as they were.
        namePart.replace("\r\n", ""); // unfolding
        // Runs between the outer quote marks. A backslash is skipped and the character after it
        // taken as it is, so an escaped quote mark or backslash comes back as one character.
        for (qsizetype i = 1; i + 1 < namePart.size(); ++i) {
            if (namePart.at(i) == '\\')
                ++i;
            shownName += QLatin1Char(namePart.at(i));
        }
    } else {
        QString problem;
        shownName = decodeWords(namePart, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(shownName, name);

    // The same name now goes through a whole message as sender, recipient and copy, since the
    // header names in front of it use up part of the line.
    EmailMessage m;
    m.fromAddress = name + QStringLiteral(" <kalvora@kalvora.test>");
    m.subject = QStringLiteral("Upcoming Patients");
    m.plainBody = QStringLiteral("This is an HTML email");
    m.to << name + QStringLiteral(" <") + address + u'>';
    m.cc << QStringLiteral("ward@kalvora.test") << name + QStringLiteral(" <nurse@kalvora.test>");
    const Prepared p = prepare(m);
    QVERIFY2(p.refusal.isEmpty(), qPrintable(p.refusal));
    const QByteArray whole = plainMessage(
        p, m, dateValue(QDateTime(QDate(2025, 3, 14), QTime(9, 30))), messageId(m.fromAddress));
    // Equal counts mean that no LF stands without its CR.
    QCOMPARE(whole.count('\n'), whole.count("\r\n"));
    const QList<QByteArray> lines = whole.left(whole.indexOf("\r\n\r\n")).split('\n');
    for (QByteArray line : lines) {
        line.chop(1); // its CR
        QVERIFY2(line.size() <= 78,
                 qPrintable(QStringLiteral("%1 characters: %2")
                                .arg(line.size())
                                .arg(QString::fromLatin1(line.left(90)))));
    }
}

void TestMailFormat::encodedWordsDecodeToText_data()
{
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("accents")           << QStringLiteral("Patiënten für Übermorgen");
    QTest::newRow("CJK and symbols")   << QStringLiteral("日本語の件名 ✓ – €");
    // With 12 of 75 characters taken by the markers, a word has room for 60 Base64 characters, or
    // 45 bytes. An emoji takes four bytes in UTF-8 and two units in a QString, and may be cut in
    // neither form.
    QTest::newRow("emoji (surrogates)") << QStringLiteral("Plan 😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    // The text ends with a space, which has to survive as part of the encoded bytes.
    QTest::newRow("long, many words")  << QString(QStringLiteral("Ärztliche Übersicht ")).repeated(15);
    // Plain ASCII, but sent as it is a mail reader would decode it and show something else, so it
    // must be encoded itself.
    QTest::newRow("looks encoded")     << QStringLiteral("=?UTF-8?B?x?= is text");
    QTest::newRow("tab")               << QStringLiteral("a\tb");
    // clang-format on
}

void TestMailFormat::encodedWordsDecodeToText()
{
    QFETCH(QString, text);
    const QByteArray encoded = encodeText(text);
    // char may be signed, and a byte above 127 would then be negative and pass the comparison
    // without the cast.
    for (char c : encoded)
        QVERIFY2(uchar(c) < 128, "encoded header text holds 8-bit bytes");
    QString problem;
    const QString decoded = decodeWords(encoded, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(decoded, text);
}

void TestMailFormat::plainAsciiTextStaysAsIs()
{
    QCOMPARE(encodeText(QStringLiteral("Upcoming Patients")), QByteArray("Upcoming Patients"));
    QCOMPARE(encodeText(QStringLiteral("KLV SMTP")), QByteArray("KLV SMTP"));
    QCOMPARE(encodeText(QString()), QByteArray());
}

void TestMailFormat::quotedPrintable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");

    // clang-format off
    QTest::newRow("plain")           << QByteArray("Hello")              << QByteArray("Hello");
    QTest::newRow("equals sign")     << QByteArray("a=b")                << QByteArray("a=3Db");
    // White space at the end of a line can get lost on the way, so it is written as =20 or =09,
    // also at the end of the whole text.
    QTest::newRow("trailing space")  << QByteArray("end \r\nnext\t")     << QByteArray("end=20\r\nnext=09");
    QTest::newRow("inner space")     << QByteArray("a b")                << QByteArray("a b");
    // A line with a single dot ends the message in SMTP, so a dot at the start of a line is
    // encoded.
    QTest::newRow("leading dot")     << QByteArray(".\r\n.x")            << QByteArray("=2E\r\n=2Ex");
    QTest::newRow("UTF-8")           << QByteArray("M\xc3\xbcller")      << QByteArray("M=C3=BCller");
    QTest::newRow("empty lines")     << QByteArray("a\r\n\r\nb\r\n")     << QByteArray("a\r\n\r\nb\r\n");
    // clang-format on
}

void TestMailFormat::quotedPrintable()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(MailFormat::quotedPrintable(text), expected);
}

// Soft line breaks join, =XX gives the byte.
static QByteArray decodeQuotedPrintable(const QByteArray &qp)
{
    // Does not check its input: digits that are not hexadecimal give a zero byte, which then fails
    // the comparison in the caller.
    QByteArray out;
    for (qsizetype i = 0; i < qp.size(); ++i) {
        if (qp.at(i) != '=') {
            out += qp.at(i);
        } else if (qp.mid(i + 1, 2) == "\r\n") {
            // Two steps here and one from the loop pass over the equals sign, CR and LF of a soft
            // break.
            i += 2;
        } else {
            out += char(qp.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

void TestMailFormat::quotedPrintableLongLine()
{
    // Both lines need soft breaks. The 74 letters before the last character leave two places in a
    // line of 76, while its bytes take six as =C3=BC, so a break that ignored escapes would cut
    // one in half.
    const QByteArray text = QByteArray(100, 'x') + QByteArray("=\xc3\xbc. ") + QByteArray(150, 'y')
        + "\r\n" + QByteArray(74, 'z') + "\xc3\xbc";
    const QByteArray encoded = MailFormat::quotedPrintable(text);
    for (const QByteArray &line : encoded.split('\n'))
        QVERIFY2(line.size() <= 77, line.constData()); // 76 and the CR
    QCOMPARE(decodeQuotedPrintable(encoded), text);
}

void TestMailFormat::lineEndsBecomeCrLf()
{
    // CR, LF and CR LF each count as one line end, and the two CR at the end as two.
    QCOMPARE(crlfText(QStringLiteral("a\rb\nc\r\nd\r\r")), QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n"));
}

void TestMailFormat::headersInOrderAndRecipientsOnce()
{
    EmailMessage m;
    m.fromAddress = QStringLiteral("kalvora@kalvora.test");
    m.subject = QStringLiteral("Upcoming Patients");
    m.plainBody = QStringLiteral("This is an HTML email");
    m.headers << qMakePair(QStringLiteral("X-Mailer"), QStringLiteral("KLV SMTP"))
              << qMakePair(QStringLiteral("X-Second"), QStringLiteral("two"));
    m.to << QStringLiteral("dr@kalvora.test");
    // Differs from the To address in letter case alone, so it must not be sent to twice; the
    // envelope keeps the first spelling and lists To before Cc.
    m.cc << QStringLiteral("DR@kalvora.test") << QStringLiteral("ward@kalvora.test");
    const Prepared p = prepare(m);
    QVERIFY2(p.refusal.isEmpty(), qPrintable(p.refusal));
    QCOMPARE(p.envelopeFrom, QByteArray("kalvora@kalvora.test"));
    QCOMPARE(p.envelopeTo, QList<QByteArray>({"dr@kalvora.test", "ward@kalvora.test"}));
    const qsizetype mailer = p.headers.indexOf("X-Mailer: KLV SMTP");
    // An index above 0 says that the line was found and that another header comes before it.
    QVERIFY(mailer > 0);
    QCOMPARE(p.headers.value(mailer + 1), QByteArray("X-Second: two"));
    QVERIFY(!p.html);
}

void TestMailFormat::oneLineTextIsNeverRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    // True for CR, LF and NUL, which make prepare refuse the message. The other special characters
    // pass there, but oneLine still turns them into a space.
    QTest::addColumn<bool>("refusedAsIs"); // as a subject

    // Built from a character, because a plain text literal would end at the NUL. Each such
    // character becomes one space, so a CR LF pair leaves two.
    const QString nul(1, QChar(u'\0'));
    // clang-format off
    QTest::newRow("CR LF")               << "Upcoming\r\nBcc: e@f.org" << "Upcoming  Bcc: e@f.org" << true;
    QTest::newRow("LF alone")            << "Ada\nLovelace"            << "Ada Lovelace"           << true;
    QTest::newRow("CR alone")            << "Ada\rLovelace"            << "Ada Lovelace"           << true;
    QTest::newRow("NUL")                 << "Ada" + nul + "Lovelace"    << "Ada Lovelace"           << true;
    QTest::newRow("tab")                 << "Ada\tLovelace"            << "Ada Lovelace"           << false;
    // The escape ends at the L, which is no hexadecimal digit. A name that starts with a letter
    // from A to F would be read as part of the number.
    QTest::newRow("DEL")                 << "Ada\x7fLovelace"          << "Ada Lovelace"           << false;
    QTest::newRow("line separator")      << "Ada\u2028Lovelace"        << "Ada Lovelace"           << false;
    QTest::newRow("paragraph separator") << "Ada\u2029Lovelace"        << "Ada Lovelace"           << false;
    QTest::newRow("plain, not ASCII")    << "Zoë Ångström"              << "Zoë Ångström"           << false;
    // clang-format on
}

// What the composer makes one line goes out: as subject and as display name.
void TestMailFormat::oneLineTextIsNeverRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(bool, refusedAsIs);
    QCOMPARE(oneLine(text), line);
    QCOMPARE(hasLineBreak(text), refusedAsIs);

    EmailMessage m;
    m.fromAddress = QStringLiteral("kalvora@kalvora.test");
    m.plainBody = QStringLiteral("text");
    m.to << QStringLiteral("dr@kalvora.test");
    m.subject = text;
    QCOMPARE(prepare(m).refusal.isEmpty(), !refusedAsIs);

    // The second pass uses the cleaned text in both places, where it must neither be refused nor
    // cost the recipient.
    m.subject = oneLine(text);
    m.to = QStringList {oneLine(text) + QStringLiteral(" <dr@kalvora.test>")};
    const Prepared p = prepare(m);
    QVERIFY2(p.refusal.isEmpty(), qPrintable(p.refusal));
    QVERIFY2(p.dropped.isEmpty(), qPrintable(p.dropped.value(0)));
    // The expected value goes through encodeText as well, so the row with accents is compared in
    // its encoded form.
    QVERIFY(p.headers.contains("Subject: " + encodeText(line)));
    QCOMPARE(p.envelopeTo, QList<QByteArray> {"dr@kalvora.test"});
}

KALVORA_TEST(TestMailFormat)
#include "tst_mail_format.moc"
