/*
 * Checks how a HolidayClass is read and written in its two forms, a tab-delimited text file and a
 * binary block. Small helpers run one direction each on in-memory buffers, so a test can write,
 * read back and compare. Text carries all entries, while the block carries just those with rule 8,
 * after their count. The text reader sets numDays from the entries it keeps; the block reader
 * appends to dateList and leaves numDays alone. Globals and message history are reset before each
 * test, which the message counts rely on.
 */
#include "common/HolidayEntries.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/HolidayClass.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/StreamIO.h"
#include "model/Version.h"

#include <QDataStream>
#include <QTextStream>

namespace {

using Entry = std::tuple<int, int, int, int, int, QString, QString>; // y, m, d, rule, status, ...

// Follows the order of the Entry tuple, so expected rows must list year, month, day, rule and
// status in that order; swapping two of these integers would still compile.
Entry entryOf(const MyDateClass &e)
{
    return {e.year, e.month, e.day, e.schedule, e.enabled, e.name, e.comment};
}

QList<Entry> entriesOf(const HolidayClass &h)
{
    QList<Entry> out;
    for (const MyDateClass &e : h.dateList)
        out.append(entryOf(e));
    return out;
}

// Runs Init() first, so month names the text doesn't set come back as defaults. The result of
// Read() is dropped; readDamagedHeader() opens its own stream to check it.
HolidayClass readText(const QString &text)
{
    HolidayClass h;
    h.Init();
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    h.Read(in);
    return h;
}

QString writeText(const HolidayClass &h)
{
    QString text;
    QTextStream out(&text, QIODevice::WriteOnly);
    h.Write(out);
    out.flush();
    return text;
}

QByteArray writeBlock(const HolidayClass &h)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    StreamIO::prepare(out);
    h.WriteBinary(out);
    return bytes;
}

// One block record as a writer of the given version lays it out.
void putRecord(QDataStream &s, int version, int year, int month, int day, int rule, int status,
               const QString &name, const QString &comment)
{
    // The year exists from version 109 on. A record for 108 has 16 bytes of integers before its
    // strings, a later one 20, so a reader given the wrong version would be four bytes out of
    // step.
    if (version >= 109)
        StreamIO::writeInt32(s, year);
    StreamIO::writeInt32(s, month);
    StreamIO::writeInt32(s, day);
    StreamIO::writeInt32(s, rule);
    StreamIO::writeInt32(s, status);
    StreamIO::writePString(s, name);
    StreamIO::writePString(s, comment);
}

const QString kHead = QStringLiteral("KLV Holidays\n");

} // namespace

// Qt Test runs each private slot as a test, apart from the set-up and clean-up ones and the
// _data() slots, which fill the table for the test of the same name.
class TestHolidays : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init()
    {
        Module1::InitGlobals();
        // Qt calls init() before each data row too, so a message raised by one row can't be
        // counted in the next.
        Msg::clearHistory();
        Msg::setHandler([](const Msg::Request &) { return 0; });
    }
    void cleanup() { Msg::setHandler(nullptr); }

    void entryInitKeepsRuleAndTexts();
    void initSetsDefaultMonthNames();
    void readEntries_data();
    void readEntries();
    void readMonthNames();
    void readDamagedHeader_data();
    void readDamagedHeader();
    void writeLayout();
    void textRoundTrip();
    void binaryBlockLayout();
    void binaryOldVersionHasNoYear();
    void binaryDropsOtherRecords();
    void binaryAppendsWithoutInit();
    void binaryRoundTrip();
    void binaryDamaged_data();
    void binaryDamaged();
};

// Init() on a single entry is a partial reset: the date goes to 0/0/0 and the status to 1, while
// rule, name and comment stay. Code that reuses an entry must set those three itself.
void TestHolidays::entryInitKeepsRuleAndTexts()
{
    MyDateClass e = holidayEntry(2009, 3, 3, 8, 2, QStringLiteral("n"), QStringLiteral("c"));
    e.Init();
    QCOMPARE(entryOf(e), Entry(0, 0, 0, 8, 1, QStringLiteral("n"), QStringLiteral("c")));
}

void TestHolidays::initSetsDefaultMonthNames()
{
    HolidayClass h;
    h.dateList.append(holidayEntry(0, 1, 1, 0, 1, QStringLiteral("x")));
    h.numDays = 1;
    // Init() must leave slot 13, past December, as it is, yet overwrite the names below it: slot 5
    // goes from Mai back to May.
    h.monthName[13] = QStringLiteral("kept");
    h.monthName[5] = QStringLiteral("Mai");
    h.Init();
    QCOMPARE(h.numDays, 0);
    QVERIFY(h.dateList.isEmpty());
    QCOMPARE(h.monthName[0], QStringLiteral("?"));
    QCOMPARE(h.monthName[1], QStringLiteral("January"));
    QCOMPARE(h.monthName[5], QStringLiteral("May"));
    QCOMPARE(h.monthName[12], QStringLiteral("December"));
    QCOMPARE(h.monthName[13], QStringLiteral("kept"));
}

void TestHolidays::readEntries_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QList<Entry>>("expected");
    const QString t = QStringLiteral("\t");

    QTest::newRow("header only") << QString() << QList<Entry> {};
    QTest::newRow("the file's own example")
        << QStringLiteral("0\t11\t4\t5\t1\tThanksgiving\n")
        << QList<Entry> {{0, 11, 4, 5, 1, QStringLiteral("Thanksgiving"), QString()}};
    QTest::newRow("name and comment")
        << QStringLiteral("2010\t12\t25\t0\t2\tChristmas\topen this year\n")
        << QList<Entry> {
               {2010, 12, 25, 0, 2, QStringLiteral("Christmas"), QStringLiteral("open this year")}};
    QTest::newRow("day not checked against the month")
        << QStringLiteral("0\t2\t30\t0\t1\tx\n")
        << QList<Entry> {{0, 2, 30, 0, 1, QStringLiteral("x"), QString()}};
    QTest::newRow("status kept unchecked")
        << QStringLiteral("0\t1\t1\t0\t7\tx\n")
        << QList<Entry> {{0, 1, 1, 0, 7, QStringLiteral("x"), QString()}};
    QTest::newRow("rule 8 entries are read")
        << QStringLiteral("2009\t3\t3\t8\t1\tskip\n")
        << QList<Entry> {{2009, 3, 3, 8, 1, QStringLiteral("skip"), QString()}};
    // The bad values lie just outside what is accepted, such as rules 9 and -1, where other rows
    // show 0 and 8 being kept. The valid last line proves that a dropped line doesn't end the
    // read.
    QTest::newRow("out of range dropped, later lines still read")
        << QStringLiteral("0\t1\t1\t9\t1\tbad rule\n0\t13\t1\t0\t1\tbad month\n"
                          "0\t1\t0\t0\t1\tbad day\n0\t1\t32\t0\t1\tbad day\n"
                          "0\t1\t1\t-1\t1\tbad rule\n0\t7\t4\t0\t1\tok\n")
        << QList<Entry> {{0, 7, 4, 0, 1, QStringLiteral("ok"), QString()}};
    QTest::newRow("blank before slashes is no comment, dropped")
        << QStringLiteral(" // not a comment\n") << QList<Entry> {};
    // Without the test for slashes the first line would become an entry: its first field has no
    // leading number and would count as 0, and the rest would give month 1, day 1, rule 0 and
    // status 1.
    QTest::newRow("comments, empty lines and text ignored")
        << QStringLiteral("// 0\t1\t1\t0\t1\tx\n\nsome words\n") << QList<Entry> {};
    QTest::newRow("duplicates kept")
        << QStringLiteral("0\t1\t1\t0\t1\tNew Year\n0\t1\t1\t0\t1\tNew Year\n")
        << QList<Entry> {{0, 1, 1, 0, 1, QStringLiteral("New Year"), QString()},
                         {0, 1, 1, 0, 1, QStringLiteral("New Year"), QString()}};
    // The leading number counts and the rest of the field is skipped: 5abc gives 5, 2.0 gives 2,
    // and closed, with no number, gives 0. The blank before 9 is passed over, and fields after the
    // comment are ignored.
    QTest::newRow("numbers are what a field begins with")
        << QStringLiteral("0x\t5abc\t 9\t2.0\tclosed\tx\tc\textra\n")
        << QList<Entry> {{0, 5, 9, 2, 0, QStringLiteral("x"), QStringLiteral("c")}};
    // 99999999999 doesn't fit in 32 bits and is clamped to 2147483647, not wrapped.
    QTest::newRow("negative year and huge status")
        << QStringLiteral("-3\t1\t1\t0\t99999999999\tx\n")
        << QList<Entry> {{-3, 1, 1, 0, 2147483647, QStringLiteral("x"), QString()}};
    QTest::newRow("CRLF line ends")
        << QStringLiteral("0\t1\t1\t0\t1\ta\r\n0\t1\t2\t0\t1\tb\r\n")
        << QList<Entry> {{0, 1, 1, 0, 1, QStringLiteral("a"), QString()},
                         {0, 1, 2, 0, 1, QStringLiteral("b"), QString()}};
    // QTextStream::readLine() doesn't end a line at a lone CR, so used alone it would take this
    // text as one line. The last line has no line end and still counts.
    QTest::newRow("CR line ends") << QStringLiteral("0\t1\t1\t0\t1\ta\r0\t1\t2\t0\t1\tb")
                                  << QList<Entry> {{0, 1, 1, 0, 1, QStringLiteral("a"), QString()},
                                                   {0, 1, 2, 0, 1, QStringLiteral("b"), QString()}};
    QTest::newRow("month lines make no entry")
        << QStringLiteral("m1\tJanvier\nm13\tx\n") << QList<Entry> {};
}

void TestHolidays::readEntries()
{
    QFETCH(QString, body);
    QFETCH(QList<Entry>, expected);
    const HolidayClass h = readText(kHead + body);
    QCOMPARE(entriesOf(h), expected);
    QCOMPARE(h.numDays, qint32(expected.size()));
    QVERIFY(Msg::history().isEmpty());
}

void TestHolidays::readMonthNames()
{
    // The header is matched without regard to case and may have more text after it. The digits of
    // m1m2 are taken together as 12, so December is set and January keeps its default. Numbers
    // outside 1 to 12, and a keyword without digits, change nothing.
    const HolidayClass h = readText(QStringLiteral("klv holidays of somewhere\n"
                                                   "M3\tMärz\n"
                                                   "m0\tnothing\n"
                                                   "m13\tnothing\n"
                                                   "m1m2\tDezember\n"
                                                   "m5\t\n"
                                                   "month\tx\n"
                                                   "m7\tJuli\textra\n"));
    QCOMPARE(h.monthName[3], QStringLiteral("März"));
    QCOMPARE(h.monthName[12], QStringLiteral("Dezember"));
    QCOMPARE(h.monthName[7], QStringLiteral("Juli"));
    QCOMPARE(h.monthName[5], QStringLiteral("May")); // empty name ignored
    QCOMPARE(h.monthName[1], QStringLiteral("January"));
    QCOMPARE(h.monthName[0], QStringLiteral("?"));
    QCOMPARE(h.monthName[13], QString());
    QVERIFY(h.dateList.isEmpty());
}

// A bad first line is final. In the first row a proper header and a valid entry follow, and still
// nothing is read; in the second, a comment isn't skipped in search of the header. An empty file
// is reported just like an empty first line.
void TestHolidays::readDamagedHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty first line")
        << QStringLiteral("\nKLV Holidays\n0\t1\t1\t0\t1\tx\n")
        << QStringLiteral("The KLV holidays file appears to be damaged. '' 0");
    QTest::newRow("comment first")
        << QStringLiteral("// KLV Holiday list\n0\t1\t1\t0\t1\tx\n")
        << QStringLiteral("The KLV holidays file appears to be damaged. '// KLV Holiday list' 0");
    QTest::newRow("empty file") << QString()
                                << QStringLiteral(
                                       "The KLV holidays file appears to be damaged. '' 0");
}

void TestHolidays::readDamagedHeader()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    int beeps = 0;
    Msg::setBeepHandler([&beeps] { ++beeps; });
    HolidayClass h;
    h.Init();
    // Differs from the default name, so a failed Read() that reset the month names would show.
    h.monthName[4] = QStringLiteral("before");
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    QVERIFY(!h.Read(in));
    Msg::setBeepHandler(nullptr);
    QVERIFY(h.dateList.isEmpty());
    QCOMPARE(h.numDays, 0);
    QCOMPARE(h.monthName[4], QStringLiteral("before"));
    QCOMPARE(beeps, 1);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text, message);
}

void TestHolidays::writeLayout()
{
    HolidayClass h;
    h.Init();
    // An empty name is still written, as m2 and a tab. readMonthNames() shows that such a line is
    // ignored on reading, so an empty name comes back as the default.
    h.monthName[2] = QString();
    // numDays is still 0 after Init(), so the writer has to go by dateList. The rule 8 entry is
    // written among the others here, unlike in the block.
    h.dateList = {holidayEntry(0, 11, 4, 5, 1, QStringLiteral("Thanksgiving")),
                  holidayEntry(-1, 12, 25, 0, 2, QString(), QStringLiteral("note")),
                  holidayEntry(2009, 3, 3, 8, 1, QStringLiteral("skip"), QString())};
    QStringList expected {
        QStringLiteral("KLV Holidays"),
        QStringLiteral("// lines like this one beginning with double slashes are comments"),
        QStringLiteral("// localized month names: <keyword> <tab> MONTHNAME"),
        QStringLiteral("m1\tJanuary"),
        QStringLiteral("m2\t"),
    };
    for (int i = 3; i <= 12; ++i)
        expected << QStringLiteral("m%1\t").arg(i) + Module1::gMonthName[i];
    expected << QStringLiteral("// the basic form of each tab delimited holiday entry line is:")
             << QStringLiteral("// YEAR <tab> MONTH <tab> DAY <tab> MODIFIER <tab> CLOSED <tab> "
                               "NAME <tab> COMMENT <cr>")
             << QStringLiteral("//")
             << QStringLiteral("// if YEAR=0 then the holiday occurs on this date every year")
             << QStringLiteral("// if MODIFIER=0 then MONTH & DAY represent an absolute date")
             << QStringLiteral("// if MODIFIER<>0 then DAY encodes the nth WEEKDAY of MONTH and "
                               "MODIFIER=WEEKDAY")
             << QStringLiteral("// where WEEKDAY = (Sunday=1,Monday=2,...,Saturday=7) and n =5 is "
                               "the last weekday of a month")
             << QStringLiteral("// e.g. 0\t11\t4\t5\t1\trepresents the 4th thursday in Nov "
                               "every year")
             << QStringLiteral("// if CLOSED=0 this holiday is disabled")
             << QStringLiteral("// if CLOSED=1 the RadOnc dept is closed for patient treatments")
             << QStringLiteral("// if CLOSED=2 the RadOnc dept is open for patient treatments")
             << QStringLiteral("//") << QStringLiteral("// data begins here:")
             << QStringLiteral("0\t11\t4\t5\t1\tThanksgiving\t")
             << QStringLiteral("-1\t12\t25\t0\t2\t\tnote")
             << QStringLiteral("2009\t3\t3\t8\t1\tskip\t");
    // Every line, the last included, is ended by a line end.
    expected << QString();
    // Splitting text that ends in a line end gives one empty piece after it, which the last
    // element of expected matches; a missing or doubled line end would change the list.
    QCOMPARE(writeText(h).split(QLatin1Char('\n')), expected);
}

void TestHolidays::textRoundTrip()
{
    HolidayClass h;
    h.Init();
    h.monthName[1] = QStringLiteral("Jänner");
    h.monthName[12] = QStringLiteral("Dezember");
    // Rule 8, status 0 and an exact duplicate are all here, so a reader or writer that filtered or
    // merged entries would fail. The list isn't in date order, so sorting would show as well.
    h.dateList = {
        holidayEntry(0, 1, 1, 0, 1, QStringLiteral("Neujahr"), QStringLiteral("fixed")),
        holidayEntry(0, 5, 5, 2, 1, QStringLiteral("Memorial Day")),
        holidayEntry(2009, 3, 3, 8, 1, QStringLiteral("unknown"), QStringLiteral("user defined")),
        holidayEntry(2010, 12, 24, 0, 0, QStringLiteral("Heiligabend")),
        holidayEntry(0, 1, 1, 0, 1, QStringLiteral("Neujahr"), QStringLiteral("fixed"))};
    const HolidayClass back = readText(writeText(h));
    QCOMPARE(entriesOf(back), entriesOf(h));
    QCOMPARE(back.numDays, 5);
    for (int i = 1; i <= 12; ++i)
        QCOMPARE(back.monthName[i], h.monthName[i]);
}

void TestHolidays::binaryBlockLayout()
{
    HolidayClass h;
    h.Init();
    // Only the second and the last entry have rule 8, so the count is 2, and the other three leave
    // no trace in the block. The kept ones stay in order.
    h.dateList = {
        holidayEntry(0, 1, 1, 0, 1, QStringLiteral("a")),
        holidayEntry(2009, 3, 3, 8, 1, QStringLiteral("unknown"), QStringLiteral("user defined")),
        holidayEntry(0, 11, 4, 5, 1, QStringLiteral("b")),
        holidayEntry(0, 7, 4, 0, 1, QStringLiteral("c")),
        holidayEntry(2010, 12, 31, 8, 2, QStringLiteral("x"), QString())};
    const QByteArray bytes = writeBlock(h);

    QByteArray expected;
    {
        QDataStream s(&expected, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, 2);
        putRecord(s, VersionCode, 2009, 3, 3, 8, 1, QStringLiteral("unknown"),
                  QStringLiteral("user defined"));
        putRecord(s, VersionCode, 2010, 12, 31, 8, 2, QStringLiteral("x"), QString());
    }
    QCOMPARE(bytes, expected);
    // The count, then 20 bytes of integers and the two strings of the first record.
    QCOMPARE(bytes.left(24).toHex(),
             QByteArray("00000002"
                        "000007d9"
                        "00000003"
                        "00000003"
                        "00000008"
                        "00000001"));
    // A string is a length byte and then its text. The escape ends at u because that isn't a hex
    // digit; a name starting with a to f would be drawn into it.
    QCOMPARE(bytes.mid(24, 8), QByteArray("\x07unknown"));
    // The count takes 4 bytes, the first record 20 + 8 + 13 = 41 and the second 20 + 2 + 1 = 23,
    // where the empty comment still has its length byte: 68 in all.
    QCOMPARE(bytes.size(), 4 + (20 + 8 + 13) + (20 + 2 + 1));

    HolidayClass none;
    none.Init();
    none.dateList = {holidayEntry(0, 1, 1, 0, 1, QStringLiteral("a"))};
    QCOMPARE(writeBlock(none).toHex(), QByteArray("00000000"));
}

void TestHolidays::binaryOldVersionHasNoYear()
{
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, 2);
        putRecord(s, 108, 0, 3, 3, 8, 1, QStringLiteral("unknown"), QStringLiteral("user defined"));
        putRecord(s, 108, 0, 4, 9, 8, 2, QStringLiteral("b"), QStringLiteral("c"));
        // Reading this back as 12345 proves that ReadBinary() stopped exactly at the end of the
        // second record. Looking for a year in version 108 would have put it out of step.
        StreamIO::writeInt32(s, 12345); // what follows the block
    }
    QDataStream in(bytes);
    HolidayClass h;
    h.Init();
    QVERIFY(h.ReadBinary(in, 108));
    const QList<Entry> expected {
        {0, 3, 3, 8, 1, QStringLiteral("unknown"), QStringLiteral("user defined")},
        {0, 4, 9, 8, 2, QStringLiteral("b"), QStringLiteral("c")}};
    QCOMPARE(entriesOf(h), expected);
    QCOMPARE(StreamIO::readInt32(in), 12345);
}

void TestHolidays::binaryDropsOtherRecords()
{
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // This counts the records stored, not those kept. All five are read in full, three are
        // dropped for rule 3, month 13 and day 0, and the call still succeeds. Leaving a dropped
        // record's strings unread would lose the start of the next one.
        StreamIO::writeInt32(s, 5);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("first"), QString());
        putRecord(s, 150, 2009, 3, 4, 3, 1, QStringLiteral("rule 3"), QString());
        putRecord(s, 150, 2009, 13, 4, 8, 1, QStringLiteral("month 13"), QString());
        putRecord(s, 150, 2009, 2, 0, 8, 1, QStringLiteral("day 0"), QString());
        putRecord(s, 150, 2009, 3, 5, 8, 1, QStringLiteral("last"), QString());
        StreamIO::writeInt32(s, 777);
    }
    QDataStream in(bytes);
    HolidayClass h;
    h.Init();
    QVERIFY(h.ReadBinary(in, 150));
    QCOMPARE(entriesOf(h),
             (QList<Entry> {{2009, 3, 3, 8, 1, QStringLiteral("first"), QString()},
                            {2009, 3, 5, 8, 1, QStringLiteral("last"), QString()}}));
    QCOMPARE(StreamIO::readInt32(in), 777);
}

void TestHolidays::binaryAppendsWithoutInit()
{
    HolidayClass h;
    h.Init();
    h.dateList = {holidayEntry(2009, 3, 3, 8, 1, QStringLiteral("unknown"))};
    const QByteArray bytes = writeBlock(h);
    HolidayClass target;
    target.Init();
    // 42 matches no number of entries here, so it shows that ReadBinary() doesn't touch numDays; a
    // caller that needs it must set it.
    target.numDays = 42;
    for (int i = 0; i < 2; ++i) {
        // A new stream on each pass starts at the first byte again, so the one stored record is
        // appended twice.
        QDataStream in(bytes);
        QVERIFY(target.ReadBinary(in, VersionCode));
    }
    QCOMPARE(target.dateList.size(), 2);
    QCOMPARE(target.numDays, 42);
}

void TestHolidays::binaryRoundTrip()
{
    HolidayClass h;
    h.Init();
    const QString user = QStringLiteral("user defined");
    h.dateList
        = {holidayEntry(2009, 3, 3, 8, 1, QStringLiteral("unknown"), user),
           holidayEntry(0, 1, 1, 0, 1, QStringLiteral("rule, not written")),
           holidayEntry(2027, 12, 31, 8, 0, QStringLiteral("Silvester ü"), QStringLiteral("c"))};
    const QByteArray bytes = writeBlock(h);
    // ReadBinary() appends, so without this the three original entries would stand before the two
    // read back.
    h.Init();
    QDataStream in(bytes);
    QVERIFY(h.ReadBinary(in, VersionCode));
    const QList<Entry> expected {
        {2009, 3, 3, 8, 1, QStringLiteral("unknown"), user},
        {2027, 12, 31, 8, 0, QStringLiteral("Silvester ü"), QStringLiteral("c")}};
    QCOMPARE(entriesOf(h), expected);
    QVERIFY(in.atEnd());
}

// Failure doesn't mean that dateList is unchanged: complete records read before the damage stay in
// it, while a bad count stops the read before the first record.
void TestHolidays::binaryDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("entries");

    QByteArray negative;
    {
        QDataStream s(&negative, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, -5);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("x"), QString());
    }
    QByteArray truncated;
    {
        QDataStream s(&truncated, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, 2);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("x"), QString());
        StreamIO::writeInt32(s, 2009);
        StreamIO::writeInt32(s, 3);
    }
    QByteArray countPastData;
    {
        QDataStream s(&countPastData, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, 5);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("x"), QString());
    }
    QByteArray hugeCount;
    {
        QDataStream s(&hugeCount, QIODevice::WriteOnly);
        StreamIO::writeInt32(s, 2147483647);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("x"), QString());
    }
    QByteArray overCap;
    {
        QDataStream s(&overCap, QIODevice::WriteOnly);
        // One above the cap and nothing is read, whereas countPastData, with a count of 5 and the
        // same single record, keeps that record. The count is thus judged before the records.
        StreamIO::writeInt32(s, HolidayClass::kMaxSkipDays + 1);
        putRecord(s, 150, 2009, 3, 3, 8, 1, QStringLiteral("x"), QString());
    }
    QTest::newRow("negative count reads as empty") << negative << true << 0;
    QTest::newRow("record cut short is not kept") << truncated << false << 1;
    QTest::newRow("count beyond the data stops at its end") << countPastData << false << 1;
    // An implausible count is damage: nothing is read, however much data follows.
    QTest::newRow("count of 2^31-1 reads nothing") << hugeCount << false << 0;
    QTest::newRow("count one above the cap reads nothing") << overCap << false << 0;
    // The length is given because a QByteArray made from the pointer alone would end at the first
    // zero. Two bytes are too few for the four of the count.
    QTest::newRow("no count at all") << QByteArray("\x00\x00", 2) << false << 0;
}

void TestHolidays::binaryDamaged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(int, entries);
    QDataStream in(bytes);
    HolidayClass h;
    h.Init();
    QCOMPARE(h.ReadBinary(in, 150), ok);
    QCOMPARE(h.dateList.size(), entries);
}

KALVORA_TEST(TestHolidays)
#include "tst_holidays.moc"
