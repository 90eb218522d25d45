/*
 * Pins the binary course record that RegimenClass::Write and Read exchange, then the defaults, the
 * week and the copying of a course. The record is approached from three sides: a round trip of
 * distinctCourse, fixed offsets in the written bytes, and RecordFixture, whose hand-made layouts
 * catch an error that writer and reader share. Init and the week rules draw on Module1's
 * preferences and colours, so the globals are reset before each test row. A written record is 390
 * bytes long plus the bytes of its name and comment.
 */
#include "common/ByteLayout.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/RegimenClass.h"
#include "model/StreamIO.h"
#include "model/Version.h"

#include <QBuffer>
#include <QDataStream>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

QByteArray writeCourse(const RegimenClass &c)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Write follows the byte order of the stream, so it has to be set before the call.
    s.setByteOrder(QDataStream::BigEndian);
    c.Write(s);
    return bytes;
}

// Reads one record from bytes into c; returns whether the stream stayed good.
bool readCourse(RegimenClass &c, const QByteArray &bytes, qint64 *consumed = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setByteOrder(QDataStream::BigEndian);
    // Bytes left behind the record are no error here; a caller that cares passes consumed and
    // compares.
    c.Read(s);
    if (consumed)
        *consumed = buffer.pos();
    return StreamIO::ok(s);
}

QString weekText(const RegimenClass &c)
{
    // Sunday comes first: Monday to Friday reads 0111110.
    QString t;
    for (bool d : c.dayEnabled)
        t += d ? QLatin1Char('1') : QLatin1Char('0');
    return t;
}

// A course record laid out by hand for one record version (0 writes no version field), so
// the reader is checked against the layout rather than against our own writer.
struct RecordFixture
{
    // Tells bytes() which blocks to write: a version field from 100, eight more Doubles from 123,
    // eight more Booleans from 155.
    qint32 version = VersionCode;
    // Without a version field this is the first Int32, and the reader has to tell the two apart by
    // value: 3 is taken as the type, 100 as a version.
    qint32 type = 3;
    // Bit 0 is Sunday, so Monday to Friday is 2 + 4 + 8 + 16 + 32 = 62.
    qint32 mask = 62;
    qint32 txDaysPerWk = 5;
    // Last of the eight Doubles that start with version 123; older layouts leave it out.
    double doseTxPct = 105;
    double doseRxPct = 95;
    // Written in all layouts, though the reader takes it over from version 141 on.
    bool useLateRepair = true;
    bool acuteIntended = true;
    bool lateIntended = true;
    QString name = QStringLiteral("Boost");
    QString comment = QStringLiteral("note");
    // Any six texts are accepted in the spare slots.
    QStringList spares = {QStringLiteral("a"),       QString(),           QStringLiteral("ccc"),
                          QStringLiteral("string5"), QStringLiteral("e"), QStringLiteral("f")};

    static void pstring(QDataStream &s, const QString &t)
    {
        // The length byte counts UTF-8 bytes, not characters. Nothing is cut here, so a text must
        // not exceed 255 bytes.
        const QByteArray b = t.toUtf8();
        s << quint8(b.size());
        s.writeRawData(b.constData(), int(b.size()));
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::BigEndian);
        // Keeps a double at eight bytes whatever the stream's default is.
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
        if (version >= 100)
            s << version;
        // Spare Int32 carry junk to show they are skipped.
        for (qint32 v :
             {type, 1, 77, 88, 33, 25, 3, 192, 4, 6, 180, txDaysPerWk, 2, mask, 4500, 25})
            s << v;
        // These sixteen Doubles run from KLV to Beta and are in all layouts.
        for (double v : {1.25, 0.125, 60.0, 2.5, 70.0, 1.1, 180.0, 21.0, 1.5, -0.2, 7.0, 0.5, 0.9,
                         3.0, 0.35, 0.035})
            s << v;
        // LateRepair, NTCP_N0, five spares filled with 99, then doseTxPct.
        if (version > 122) {
            for (double v : {0.25, 0.5, 99.0, 99.0, 99.0, 99.0, 99.0, doseTxPct})
                s << v;
        }
        // The last two are the start and end dates in seconds since 1904: 3789115200 - 3786436800
        // = 2678400, which is 31 days.
        for (double v : {doseRxPct, 60.5, 90.25, 5.5, 0.125, 4500.0, 3786436800.0, 3789115200.0})
            s << v;
        // Booleans take one byte each. useLateRepair is the sixth and simulation the seventh,
        // which is why olderLayouts expects simulation to be true.
        for (bool v : {true, true, false, false, false, useLateRepair, true, false})
            s << quint8(v);
        // The first two of the added Booleans are the intended marks; the other six are spares.
        if (version >= 155) {
            for (bool v : {acuteIntended, lateIntended, true, true, true, true, true, true})
                s << quint8(v);
        }
        // Name, six spares, comment: leaving out a spare would make the reader take the wrong text
        // for the comment.
        pstring(s, name);
        for (const QString &t : spares)
            pstring(s, t);
        pstring(s, comment);
        return out;
    }
};

// A course whose every stored field differs from the defaults.
RegimenClass distinctCourse()
{
    // Init gives a defined value to what is not set below. The slot number 2 is then replaced by
    // courseNum 6.
    RegimenClass c;
    c.Init(2);
    c.type = kSBRT;
    c.EBRTLockedField = kLockNumFractions;
    c.numDays = 33;
    c.numFractions = 25;
    c.LDRLockedField = kLockDoseRate;
    c.isotope = 192;
    c.gap = 4;
    c.courseNum = 6;
    // The record stores this as an Int32, so the half is there to show the cut: it comes back as
    // 187.
    c.savedosePerFrac = 187.5;
    c.TxDaysPerWk = 4;
    c.sequence = kConcomitant;
    // Monday to Thursday, mask 2 + 4 + 8 + 16 = 30. numEnabledDays is set by hand to agree, since
    // writing to dayEnabled directly does not count anew.
    c.dayEnabled = {false, true, true, true, true, false, false};
    c.numEnabledDays = 4;
    c.savetotalDose = 4499.9;
    c.savenumFractions = 24;
    c.KLV = 1.25;
    c.NTCP = 0.125;
    c.doseRate = 60;
    c.time = 2.5;
    c.targetBED = 70;
    c.RBE = 1.1;
    c.RxFrac = 180;
    c.Tk = 21;
    c.KLVdPower = 1.5;
    c.KLVTNPower = -0.2;
    c.Tgap = 7;
    c.Thalf = 0.5;
    c.k = 0.9;
    c.Tpot = 3;
    c.Alpha = 0.35;
    c.Beta = 0.035;
    c.LateRepair = 0.25;
    c.NTCP_N0 = 0.5;
    c.doseTxPct = 105;
    c.doseRxPct = 95;
    c.AcuteBED = 60.5;
    c.LateBED = 90.25;
    c.AcutePC = 5.5;
    c.LateRC = 0.125;
    c.totalDose = 4500;
    c.startDate = DateTime::fromYMD(2023, 12, 1, 12);
    // A clock time other than noon shows whether the seconds are kept or just the day.
    c.endDate = DateTime::fromYMD(2024, 1, 8, 9, 30, 15);
    c.BID = true;
    c.include = false;
    c.planComplete = true;
    c.useK = true;
    c.matchTR = false;
    c.useLateRepair = true;
    c.simulation = false;
    c.autoStart = false;
    c.AcuteIntended = true;
    c.LateIntended = false;
    // Five and four bytes of text make the record 390 + 5 + 4 = 399 bytes long; the offsets behind
    // the name and the truncation rows depend on these lengths.
    c.name = QStringLiteral("Boost");
    c.NTCP_comment = QStringLiteral("note");
    return c;
}

} // namespace

class TestCourseRecord : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    // QtTest calls this before each data row. It undoes the change that weekdayMask makes to the
    // preferences' week, which initDefaults needs to be Monday to Friday again.
    void init() { Module1::InitGlobals(); }

    void roundTripKeepsStoredFields();
    void byteLayout_data();
    void byteLayout();
    void byteLayoutTexts();
    void savedWholeNumbers_data();
    void savedWholeNumbers();
    void olderLayouts_data();
    void olderLayouts();
    void repairs_data();
    void repairs();
    void weekdayMask_data();
    void weekdayMask();
    void longTextsCutOnCharacterBoundary();
    void truncatedRecordLeavesCourse_data();
    void truncatedRecordLeavesCourse();

    void initDefaults_data();
    void initDefaults();
    void initDatesAreNoonAndSeparate();
    void setDayEnabled_data();
    void setDayEnabled();
    void copyKeepsSlotAndClearsMarks();
    void copyNames_data();
    void copyNames();
    void copyWeekAndFractionDates();
    void acuteLateSelectors();
};

void TestCourseRecord::roundTripKeepsStoredFields()
{
    const RegimenClass w = distinctCourse();
    RegimenClass r;
    r.Init(0);
    // Marks in two members that Read has to leave alone.
    r.bColor = QColor(1, 2, 3);
    r.fractionDate[5] = 1234;
    // Two records in a row: reading one must stop at the halfway point, or a record that follows
    // would start at the wrong byte.
    const QByteArray bytes = writeCourse(w) + writeCourse(w);
    qint64 consumed = 0;
    QVERIFY(readCourse(r, bytes, &consumed));
    QCOMPARE(consumed, bytes.size() / 2);

    QCOMPARE(r.type, w.type);
    QCOMPARE(r.EBRTLockedField, w.EBRTLockedField);
    QCOMPARE(r.numDays, w.numDays);
    QCOMPARE(r.numFractions, w.numFractions);
    QCOMPARE(r.LDRLockedField, w.LDRLockedField);
    QCOMPARE(r.isotope, w.isotope);
    QCOMPARE(r.gap, w.gap);
    QCOMPARE(r.courseNum, w.courseNum);
    QCOMPARE(r.savedosePerFrac, 187.0); // the fraction is dropped
    QCOMPARE(r.TxDaysPerWk, w.TxDaysPerWk);
    QCOMPARE(r.sequence, w.sequence);
    QCOMPARE(weekText(r), weekText(w));
    // The count is not stored; Read works it out from the weekday mask.
    QCOMPARE(r.numEnabledDays, 4);
    QCOMPARE(r.savetotalDose, 4499.0);
    QCOMPARE(r.savenumFractions, w.savenumFractions);
    QCOMPARE(r.KLV, w.KLV);
    QCOMPARE(r.NTCP, w.NTCP);
    QCOMPARE(r.doseRate, w.doseRate);
    QCOMPARE(r.time, w.time);
    QCOMPARE(r.targetBED, w.targetBED);
    QCOMPARE(r.RBE, w.RBE);
    QCOMPARE(r.RxFrac, w.RxFrac);
    QCOMPARE(r.Tk, w.Tk);
    QCOMPARE(r.KLVdPower, w.KLVdPower);
    QCOMPARE(r.KLVTNPower, w.KLVTNPower);
    QCOMPARE(r.Tgap, w.Tgap);
    QCOMPARE(r.Thalf, w.Thalf);
    QCOMPARE(r.k, w.k);
    QCOMPARE(r.Tpot, w.Tpot);
    QCOMPARE(r.Alpha, w.Alpha);
    QCOMPARE(r.Beta, w.Beta);
    QCOMPARE(r.LateRepair, w.LateRepair);
    QCOMPARE(r.NTCP_N0, w.NTCP_N0);
    QCOMPARE(r.doseTxPct, w.doseTxPct);
    QCOMPARE(r.doseRxPct, w.doseRxPct);
    QCOMPARE(r.AcuteBED, w.AcuteBED);
    QCOMPARE(r.LateBED, w.LateBED);
    QCOMPARE(r.AcutePC, w.AcutePC);
    QCOMPARE(r.LateRC, w.LateRC);
    QCOMPARE(r.totalDose, w.totalDose);
    QCOMPARE(r.startDate, w.startDate);
    QCOMPARE(r.endDate, w.endDate);
    QCOMPARE(r.endDate.hour(), 9); // the clock time survives, not only the day
    QCOMPARE(r.BID, w.BID);
    QCOMPARE(r.include, w.include);
    QCOMPARE(r.planComplete, w.planComplete);
    QCOMPARE(r.useK, w.useK);
    QCOMPARE(r.matchTR, w.matchTR);
    QCOMPARE(r.useLateRepair, w.useLateRepair);
    QCOMPARE(r.simulation, w.simulation);
    QCOMPARE(r.autoStart, w.autoStart);
    QCOMPARE(r.AcuteIntended, w.AcuteIntended);
    QCOMPARE(r.LateIntended, w.LateIntended);
    QCOMPARE(r.name, w.name);
    QCOMPARE(r.NTCP_comment, w.NTCP_comment);
    // Not in the record.
    QCOMPARE(r.bColor, QColor(1, 2, 3));
    QCOMPARE(r.fractionDate[5], 1234.0);
}

void TestCourseRecord::byteLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width"); // 4 Int32, 8 Double, 1 Boolean
    QTest::addColumn<double>("expected");

    // Offsets add up from the item widths: the version and sixteen Int32 end at 68, 32 Doubles at
    // 324, sixteen Booleans at 340, where the name begins. A new item ahead of a row shifts the
    // rows behind it.
    const struct
    {
        const char *name;
        int offset;
        int width;
        double expected;
    } rows[] = {
        {"version", 0, 4, double(VersionCode)},
        {"type", 4, 4, 5},
        {"EBRTLockedField", 8, 4, 1},
        {"spare Int32 a", 12, 4, 0},
        {"spare Int32 b", 16, 4, 0},
        {"numDays", 20, 4, 33},
        {"numFractions", 24, 4, 25},
        {"LDRLockedField", 28, 4, 3},
        {"isotope", 32, 4, 192},
        {"gap", 36, 4, 4},
        {"courseNum", 40, 4, 6},
        {"savedosePerFrac", 44, 4, 187},
        {"TxDaysPerWk", 48, 4, 4},
        {"sequence", 52, 4, 2},
        {"weekday mask Mon-Thu", 56, 4, 30},
        {"savetotalDose", 60, 4, 4499},
        {"savenumFractions", 64, 4, 24},
        {"KLV", 68, 8, 1.25},
        {"NTCP", 76, 8, 0.125},
        {"doseRate", 84, 8, 60},
        {"time", 92, 8, 2.5},
        {"targetBED", 100, 8, 70},
        {"RBE", 108, 8, 1.1},
        {"RxFrac", 116, 8, 180},
        {"Tk", 124, 8, 21},
        {"KLVdPower", 132, 8, 1.5},
        {"KLVTNPower", 140, 8, -0.2},
        {"Tgap", 148, 8, 7},
        {"Thalf", 156, 8, 0.5},
        {"k", 164, 8, 0.9},
        {"Tpot", 172, 8, 3},
        {"Alpha", 180, 8, 0.35},
        {"Beta", 188, 8, 0.035},
        {"LateRepair", 196, 8, 0.25},
        {"NTCP_N0", 204, 8, 0.5},
        {"spare Double 1", 212, 8, 0},
        {"spare Double 5", 244, 8, 0},
        {"doseTxPct", 252, 8, 105},
        {"doseRxPct", 260, 8, 95},
        {"AcuteBED", 268, 8, 60.5},
        {"LateBED", 276, 8, 90.25},
        {"AcutePC", 284, 8, 5.5},
        {"LateRC", 292, 8, 0.125},
        {"totalDose", 300, 8, 4500},
        {"startDate seconds", 308, 8, DateTime::fromYMD(2023, 12, 1, 12).TotalSeconds()},
        {"endDate seconds", 316, 8, DateTime::fromYMD(2024, 1, 8, 9, 30, 15).TotalSeconds()},
        {"BID", 324, 1, 1},
        {"include", 325, 1, 0},
        {"planComplete", 326, 1, 1},
        {"useK", 327, 1, 1},
        {"matchTR", 328, 1, 0},
        {"useLateRepair", 329, 1, 1},
        {"simulation", 330, 1, 0},
        {"autoStart", 331, 1, 0},
        {"AcuteIntended", 332, 1, 1},
        {"LateIntended", 333, 1, 0},
        {"spare Boolean first", 334, 1, 0},
        {"spare Boolean last", 339, 1, 0},
        {"name length byte", 340, 1, 5},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.offset << r.width << r.expected;
}

void TestCourseRecord::byteLayout()
{
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(double, expected);
    const QByteArray b = writeCourse(distinctCourse());
    // The size is checked first, so the reads at fixed offsets below stay inside the bytes.
    QCOMPARE(b.size(), 390 + 5 + 4);
    if (width == 4)
        QCOMPARE(int32At(b, offset), qint32(expected));
    else if (width == 8)
        QCOMPARE(doubleAt(b, offset), expected);
    else
        QCOMPARE(int(quint8(b.at(offset))), int(expected));
}

void TestCourseRecord::byteLayoutTexts()
{
    const QByteArray b = writeCourse(distinctCourse());
    // The literal is split after \x05 because B is a hex digit and would be drawn into the escape.
    QCOMPARE(b.mid(340, 6),
             QByteArray("\x05"
                        "Boost"));
    QByteArray spares;
    // Write fills the spare texts with string2 to string7, eight bytes each with the length byte:
    // 6 * 8 = 48, so the comment starts at 346 + 48 = 394.
    for (int i = 2; i <= 7; ++i)
        spares += char(7) + QByteArrayLiteral("string") + char('0' + i);
    QCOMPARE(b.mid(346, 48), spares);
    QCOMPARE(b.mid(394),
             QByteArray("\x04"
                        "note"));

    // Little-endian streams get the same items in their own byte order.
    QByteArray little;
    QDataStream s(&little, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    distinctCourse().Write(s);
    // Offset 4 holds the type; kSBRT is stored as 5.
    QCOMPARE(qFromLittleEndian<qint32>(little.constData() + 4), 5);
    QCOMPARE(little.size(), b.size());
}

void TestCourseRecord::savedWholeNumbers_data()
{
    // The conversion to Int32 cuts toward zero and is bounded: 1e12 becomes 2147483647 and -1e12
    // becomes -2147483648. A plain cast of such values would be undefined.
    QTest::addColumn<double>("stored");
    QTest::addColumn<qint32>("written");

    QTest::newRow("187.5 drops the fraction") << 187.5 << 187;
    QTest::newRow("187.999 is not rounded") << 187.999 << 187;
    QTest::newRow("negative toward zero") << -2.7 << -2;
    QTest::newRow("NaN writes 0") << qQNaN() << 0;
    QTest::newRow("too large saturates") << 1e12 << std::numeric_limits<qint32>::max();
    QTest::newRow("too small saturates") << -1e12 << std::numeric_limits<qint32>::min();
}

void TestCourseRecord::savedWholeNumbers()
{
    QFETCH(double, stored);
    QFETCH(qint32, written);
    RegimenClass c;
    c.Init(0);
    c.savedosePerFrac = stored;
    c.savetotalDose = stored;
    const QByteArray b = writeCourse(c);
    // 44 and 60 are the offsets of savedosePerFrac and savetotalDose, which follow the same rule.
    QCOMPARE(int32At(b, 44), written);
    QCOMPARE(int32At(b, 60), written);
    RegimenClass r;
    r.Init(0);
    QVERIFY(readCourse(r, b));
    // The course ends up with the whole number, so a further save and load changes nothing more.
    QCOMPARE(r.savedosePerFrac, double(written));
    QCOMPARE(r.savetotalDose, double(written));
}

void TestCourseRecord::olderLayouts_data()
{
    // Rows sit on both sides of a change: 122 and 123, 140 and 141, 154 and 155. Version 999 shows
    // that a record from a later build is read with the newest known layout.
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("hasExtraDoubles");
    QTest::addColumn<bool>("keepsLateRepairSwitch");
    QTest::addColumn<bool>("hasIntendedMarks");

    QTest::newRow("no version field (first Int32 is the type)") << 0 << false << false << false;
    QTest::newRow("100") << 100 << false << false << false;
    QTest::newRow("122 has no items 34 to 41") << 122 << false << false << false;
    QTest::newRow("123 reads items 34 to 41") << 123 << true << false << false;
    QTest::newRow("140 drops useLateRepair") << 140 << true << false << false;
    QTest::newRow("141 keeps useLateRepair") << 141 << true << true << false;
    QTest::newRow("154 has eight Booleans") << 154 << true << true << false;
    QTest::newRow("155 has sixteen Booleans") << 155 << true << true << true;
    QTest::newRow("this build") << int(VersionCode) << true << true << true;
    QTest::newRow("a later build") << 999 << true << true << true;
}

void TestCourseRecord::olderLayouts()
{
    QFETCH(int, version);
    QFETCH(bool, hasExtraDoubles);
    QFETCH(bool, keepsLateRepairSwitch);
    QFETCH(bool, hasIntendedMarks);

    RecordFixture f;
    f.version = version;
    // A second record right behind shows the first consumed exactly its own items.
    RecordFixture next;
    next.version = version;
    next.name = QStringLiteral("Second");
    const QByteArray bytes = f.bytes() + next.bytes();

    RegimenClass c;
    c.Init(1);
    // These differ from the fixture's 0.25, 0.5 and 105: where the record lacks the items, they
    // must still be there after reading.
    c.LateRepair = 0.75;
    c.NTCP_N0 = 0.6;
    c.doseTxPct = 110;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setByteOrder(QDataStream::BigEndian);
    c.Read(s);
    QVERIFY(StreamIO::ok(s));
    // A block too many or too few for the version would leave the position off the end of the
    // first record.
    QCOMPARE(buffer.pos(), qint64(f.bytes().size()));

    QCOMPARE(c.type, 3);
    QCOMPARE(c.EBRTLockedField, 1);
    QCOMPARE(c.savenumFractions, 25);
    QCOMPARE(c.Beta, 0.035);
    QCOMPARE(c.doseRxPct, 95.0);
    QCOMPARE(c.totalDose, 4500.0);
    QCOMPARE(c.endDate.TotalSeconds(), 3789115200.0);
    QCOMPARE(c.simulation, true);
    QCOMPARE(c.name, QStringLiteral("Boost"));
    QCOMPARE(c.NTCP_comment, QStringLiteral("note"));
    QCOMPARE(c.LateRepair, hasExtraDoubles ? 0.25 : 0.75);
    QCOMPARE(c.NTCP_N0, hasExtraDoubles ? 0.5 : 0.6);
    QCOMPARE(c.doseTxPct, hasExtraDoubles ? 105.0 : 110.0);
    // The fixture stores true in all versions; before 141 the course has to end up with false.
    QCOMPARE(c.useLateRepair, keepsLateRepairSwitch);
    // Versions before 155 have no such marks, and the course then reads as intended for neither.
    QCOMPARE(c.AcuteIntended, hasIntendedMarks);
    QCOMPARE(c.LateIntended, hasIntendedMarks);

    // Reads into the same course again: what the first record left must not disturb the second.
    c.Read(s);
    QVERIFY(StreamIO::ok(s));
    QCOMPARE(c.name, QStringLiteral("Second"));
    QVERIFY(buffer.atEnd());

    // Writing it again stamps this build's version and the full layout.
    const QByteArray again = writeCourse(c);
    // Older layouts are not written back: a course read from version 100 comes out like any other,
    // with 6 bytes for "Second" and 4 for "note" on top of the 390.
    QCOMPARE(int32At(again, 0), qint32(VersionCode));
    QCOMPARE(again.size(), 390 + 6 + 4);
}

void TestCourseRecord::repairs_data()
{
    // Percentages of 0, below 0 or NaN become 100, while positive ones pass however small.
    // TxDaysPerWk is held between 1 and 7.
    QTest::addColumn<int>("version");
    QTest::addColumn<double>("storedTx");
    QTest::addColumn<double>("storedRx");
    QTest::addColumn<int>("storedDaysPerWk");
    QTest::addColumn<double>("expectedTx");
    QTest::addColumn<double>("expectedRx");
    QTest::addColumn<int>("expectedDaysPerWk");

    const double nan = qQNaN();
    QTest::newRow("doseRxPct 0 reads 100") << 160 << 105.0 << 0.0 << 5 << 105.0 << 100.0 << 5;
    QTest::newRow("doseRxPct -5 reads 100") << 160 << 105.0 << -5.0 << 5 << 105.0 << 100.0 << 5;
    QTest::newRow("doseRxPct NaN reads 100") << 160 << 105.0 << nan << 5 << 105.0 << 100.0 << 5;
    // The layout without a version has no doseTxPct, so the 110 set before reading stays and just
    // doseRxPct is mended.
    QTest::newRow("doseRxPct 0 without version") << 0 << 105.0 << 0.0 << 5 << 110.0 << 100.0 << 5;
    QTest::newRow("doseTxPct 0 at 123 reads 100") << 123 << 0.0 << 95.0 << 5 << 100.0 << 95.0 << 5;
    QTest::newRow("doseTxPct -1 reads 100") << 160 << -1.0 << 95.0 << 5 << 100.0 << 95.0 << 5;
    QTest::newRow("doseTxPct NaN reads 100") << 160 << nan << 95.0 << 5 << 100.0 << 95.0 << 5;
    QTest::newRow("small positive kept") << 160 << 0.5 << 0.25 << 5 << 0.5 << 0.25 << 5;
    QTest::newRow("TxDaysPerWk 0 reads 1") << 160 << 105.0 << 95.0 << 0 << 105.0 << 95.0 << 1;
    QTest::newRow("TxDaysPerWk -3 reads 1") << 160 << 105.0 << 95.0 << -3 << 105.0 << 95.0 << 1;
    QTest::newRow("TxDaysPerWk 8 reads 7") << 160 << 105.0 << 95.0 << 8 << 105.0 << 95.0 << 7;
    QTest::newRow("TxDaysPerWk 7 kept") << 160 << 105.0 << 95.0 << 7 << 105.0 << 95.0 << 7;
    QTest::newRow("TxDaysPerWk 1 kept") << 160 << 105.0 << 95.0 << 1 << 105.0 << 95.0 << 1;
}

void TestCourseRecord::repairs()
{
    QFETCH(int, version);
    QFETCH(double, storedTx);
    QFETCH(double, storedRx);
    QFETCH(int, storedDaysPerWk);
    QFETCH(double, expectedTx);
    QFETCH(double, expectedRx);
    QFETCH(int, expectedDaysPerWk);

    RecordFixture f;
    f.version = version;
    f.doseTxPct = storedTx;
    f.doseRxPct = storedRx;
    f.txDaysPerWk = storedDaysPerWk;
    RegimenClass c;
    c.Init(0);
    // Differs from the stored 105 and from the fallback of 100, so a value left alone can be told
    // from one that was read or mended.
    c.doseTxPct = 110;
    QVERIFY(readCourse(c, f.bytes()));
    QCOMPARE(c.doseTxPct, expectedTx);
    QCOMPARE(c.doseRxPct, expectedRx);
    QCOMPARE(c.TxDaysPerWk, expectedDaysPerWk);
}

void TestCourseRecord::weekdayMask_data()
{
    // Only the low seven bits count: 129 is 128 + 1 and leaves Sunday, 128 alone leaves no day and
    // falls back to 62. In 65 = 1 + 64, the bits are Sunday and Saturday.
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("week"); // Sunday first
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("writtenBack");

    QTest::newRow("0 reads Monday to Friday") << 0 << "0111110" << 5 << 62;
    QTest::newRow("65 is Sunday and Saturday") << 65 << "1000001" << 2 << 65;
    QTest::newRow("62 is Monday to Friday") << 62 << "0111110" << 5 << 62;
    QTest::newRow("127 is every day") << 127 << "1111111" << 7 << 127;
    QTest::newRow("8 is Wednesday only") << 8 << "0001000" << 1 << 8;
    QTest::newRow("higher bits are ignored") << (129 | (1 << 20)) << "1000000" << 1 << 1;
    QTest::newRow("only higher bits reads Monday to Friday") << 128 << "0111110" << 5 << 62;
    QTest::newRow("all bits set") << -1 << "1111111" << 7 << 127;
}

void TestCourseRecord::weekdayMask()
{
    QFETCH(int, mask);
    QFETCH(QString, week);
    QFETCH(int, count);
    QFETCH(int, writtenBack);

    // Sunday to Wednesday, unlike Monday to Friday: this shows that an empty mask gives the fixed
    // week 62 and not the one from the preferences.
    Module1::gPrefs.dayEnabled = {true, true, true, true, false, false, false};
    RecordFixture f;
    f.mask = mask;
    RegimenClass c;
    c.Init(0);
    // A wrong count that Read has to replace.
    c.numEnabledDays = 99;
    QVERIFY(readCourse(c, f.bytes()));
    QCOMPARE(weekText(c), week);
    QCOMPARE(c.numEnabledDays, count);
    // Writing back gives the cleaned mask, so ignored bits and an empty week do not return to the
    // record.
    QCOMPARE(int32At(writeCourse(c), 56), writtenBack);
}

void TestCourseRecord::longTextsCutOnCharacterBoundary()
{
    RegimenClass c;
    c.Init(0);
    c.name = QString(200, QChar(0xE9)); // 400 bytes of two-byte characters
    // One-byte characters may fill the length byte's full 255; the two-byte ones above stop at 127
    // * 2 = 254.
    c.NTCP_comment = QString(300, QLatin1Char('x'));
    const QByteArray b = writeCourse(c);
    QCOMPARE(int(quint8(b.at(340))), 254);
    QCOMPARE(b.size(), 390 + 254 + 255);

    RegimenClass r;
    r.Init(0);
    QVERIFY(readCourse(r, b));
    QCOMPARE(r.name, QString(127, QChar(0xE9)));
    QCOMPARE(r.NTCP_comment, QString(255, QLatin1Char('x')));
}

void TestCourseRecord::truncatedRecordLeavesCourse_data()
{
    // The cuts stand inside the blocks or at their edges. 340 is just before the name's length
    // byte, 343 after two of its five letters, 396 after the first letter of the comment.
    QTest::addColumn<int>("length");

    QTest::newRow("empty stream") << 0;
    QTest::newRow("inside the version") << 2;
    QTest::newRow("after the version") << 4;
    QTest::newRow("inside the Int32 block") << 50;
    QTest::newRow("inside the Double block") << 200;
    QTest::newRow("before the Booleans") << 324;
    QTest::newRow("before the name") << 340;
    QTest::newRow("inside the name") << 343;
    QTest::newRow("inside the comment") << 396;
    QTest::newRow("one byte short") << 398;
}

void TestCourseRecord::truncatedRecordLeavesCourse()
{
    QFETCH(int, length);
    const QByteArray full = writeCourse(distinctCourse());
    QCOMPARE(full.size(), 399);

    // The course gets a name of its own and a sixth day, so a half-done read would show.
    RegimenClass c;
    c.Init(4);
    c.name = QStringLiteral("Keep me");
    c.SetDayEnabled(6, true);
    const RegimenClass before = c;
    // Even one byte short, nothing may have changed. Read therefore must not hand values to the
    // course until the whole record has come in.
    QVERIFY(!readCourse(c, full.left(length)));
    QCOMPARE(c.name, before.name);
    QCOMPARE(c.type, before.type);
    QCOMPARE(c.RxFrac, before.RxFrac);
    QCOMPARE(c.doseRxPct, before.doseRxPct);
    QCOMPARE(c.startDate, before.startDate);
    QCOMPARE(weekText(c), weekText(before));
    QCOMPARE(c.numEnabledDays, 6);
}

void TestCourseRecord::initDefaults_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("first slot") << 0 << "Course #1";
    QTest::newRow("last slot") << 7 << "Course #8";
}

void TestCourseRecord::initDefaults()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    // Starting from a filled course shows that Init replaces old values and does not lean on a
    // fresh object.
    RegimenClass c = distinctCourse();
    c.fractionDate[200] = 42;
    c.Init(index);
    QCOMPARE(c.name, name);
    // courseNum counts from 0 and the name from 1: slot 7 is "Course #8".
    QCOMPARE(c.courseNum, index);
    QCOMPARE(c.bColor, Module1::gCourseColor[index]);
    QCOMPARE(c.Thalf, 1.5);
    QCOMPARE(c.totalDose, 6000.0);
    QCOMPARE(c.RxFrac, 200.0);
    QCOMPARE(c.numFractions, 30);
    QCOMPARE(c.LDRLockedField, 2);
    QCOMPARE(c.KLVTNPower, -0.169);
    QCOMPARE(c.doseTxPct, 100.0);
    QVERIFY(c.matchTR && c.autoStart && c.useK);
    QVERIFY(!c.useLateRepair && !c.AcuteIntended && !c.LateIntended);
    QVERIFY(c.NTCP_comment.isEmpty());
    QCOMPARE(c.fractionDate[199], 0.0);
    QCOMPARE(c.fractionDate[200], 42.0); // the last entry is not touched
    // The preferences' standard week, Monday to Friday.
    QCOMPARE(c.TxDaysPerWk, 5);
    QCOMPARE(weekText(c), QStringLiteral("0111110"));
    QCOMPARE(c.numEnabledDays, 5);
    // Days are numbered from Sunday as 0, so Monday is 1, Friday is 5, and the first day off is
    // Sunday.
    QCOMPARE(c.FirstEnabledDay(), 1);
    QCOMPARE(c.LastEnabledDay(), 5);
    QCOMPARE(c.FirstDisabledDay(), 0);
}

void TestCourseRecord::initDatesAreNoonAndSeparate()
{
    RegimenClass c;
    c.Init(0);
    QCOMPARE(c.startDate, c.endDate);
    QCOMPARE(c.startDate.date(), DateTime::today12().date());
    QCOMPARE(c.startDate.hour(), 12);
    QCOMPARE(c.startDate.minute(), 0);
    QCOMPARE(c.startDate.second(), 0);
    // Moving the start must not carry the end along, although both began as the same moment.
    c.startDate = c.startDate.addDays(3);
    QCOMPARE(c.endDate.date(), DateTime::today12().date());
}

void TestCourseRecord::setDayEnabled_data()
{
    // The weeks are seven characters from Sunday on, as weekText gives them.
    QTest::addColumn<QString>("prefsWeek");
    QTest::addColumn<QString>("courseWeek");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("week");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("firstDisabled");

    // Taking away Wednesday would leave no day at all, so the preferences' week comes back
    // instead.
    QTest::newRow("clearing the last day restores the preferences' week")
        << "0111110"
        << "0001000" << 3 << false << "0111110" << 1 << 5 << 0;
    // With Monday to Thursday in the preferences, the restored week can be told from a fixed
    // Monday to Friday: the last day is 4, not 5.
    QTest::newRow("restored week is the preferences' own")
        << "0111100"
        << "0001000" << 3 << false << "0111100" << 1 << 4 << 0;
    QTest::newRow("adding Saturday") << "0111110"
                                     << "0111110" << 6 << true << "0111111" << 1 << 6 << 0;
    // -1 stands for no disabled day.
    QTest::newRow("seven days have none disabled")
        << "0111110"
        << "0111111" << 0 << true << "1111111" << 0 << 6 << -1;
    QTest::newRow("clearing Monday") << "0111110"
                                     << "0111110" << 1 << false << "0011110" << 2 << 5 << 0;
}

void TestCourseRecord::setDayEnabled()
{
    QFETCH(QString, prefsWeek);
    QFETCH(QString, courseWeek);
    QFETCH(int, day);
    QFETCH(bool, enabled);
    QFETCH(QString, week);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, firstDisabled);

    RegimenClass c;
    c.Init(0);
    for (int i = 0; i < 7; ++i) {
        Module1::gPrefs.dayEnabled[i] = prefsWeek.at(i) == QLatin1Char('1');
        c.dayEnabled[i] = courseWeek.at(i) == QLatin1Char('1');
    }
    // The loop writes the days directly, so the count has to be brought up to date before
    // SetDayEnabled is called.
    c.numEnabledDays = c.CalcEnabledDays();
    c.SetDayEnabled(day, enabled);
    QCOMPARE(weekText(c), week);
    // The count has to follow the week even when the preferences' one was put back.
    QCOMPARE(c.numEnabledDays, int(week.count(QLatin1Char('1'))));
    QCOMPARE(c.FirstEnabledDay(), first);
    QCOMPARE(c.LastEnabledDay(), last);
    QCOMPARE(c.FirstDisabledDay(), firstDisabled);
}

void TestCourseRecord::copyKeepsSlotAndClearsMarks()
{
    RegimenClass src = distinctCourse();
    // distinctCourse has just one of the marks set; with both on, the checks below show that Copy
    // clears both.
    src.AcuteIntended = true;
    src.LateIntended = true;
    RegimenClass dest;
    dest.Init(3);
    // The target keeps its slot number and colour, so the copy remains the course of its own slot,
    // while doses, dates and comment come from the source.
    src.Copy(dest, true);
    QCOMPARE(dest.courseNum, 3);
    QCOMPARE(dest.bColor, Module1::gCourseColor[3]);
    QVERIFY(!dest.AcuteIntended);
    QVERIFY(!dest.LateIntended);
    QCOMPARE(dest.RxFrac, src.RxFrac);
    QCOMPARE(dest.endDate, src.endDate);
    QCOMPARE(dest.TxDaysPerWk, src.TxDaysPerWk);
    QCOMPARE(dest.NTCP_comment, src.NTCP_comment);
    // The source keeps its own marks.
    QVERIFY(src.AcuteIntended && src.LateIntended);
}

void TestCourseRecord::copyNames_data()
{
    // The prefix is added again at each renaming copy; an existing one is not shortened or merged.
    QTest::addColumn<QString>("sourceName");
    QTest::addColumn<bool>("keepName");
    QTest::addColumn<QString>("expected");

    QTest::newRow("keep") << "Course #2" << true << "Course #2";
    QTest::newRow("prefix ends in one blank") << "Course #2" << false << "copy of Course #2";
    QTest::newRow("copy of a copy") << "copy of Course #2" << false << "copy of copy of Course #2";
}

void TestCourseRecord::copyNames()
{
    QFETCH(QString, sourceName);
    QFETCH(bool, keepName);
    QFETCH(QString, expected);
    RegimenClass src;
    src.Init(1);
    src.name = sourceName;
    RegimenClass dest;
    dest.Init(5);
    src.Copy(dest, keepName);
    QCOMPARE(dest.name, expected);
    QCOMPARE(src.name, sourceName);
}

void TestCourseRecord::copyWeekAndFractionDates()
{
    RegimenClass src;
    src.Init(0);
    src.dayEnabled = {true, false, false, false, false, false, true};
    src.numEnabledDays = 7; // deliberately stale: the copy re-counts
    // Indices 0 to 199 are copied, 1000 to 1199 here; entry 200 of the target stays at its -1.
    for (int i = 0; i <= 200; ++i)
        src.fractionDate[i] = 1000 + i;
    RegimenClass dest;
    dest.Init(2);
    dest.fractionDate[200] = -1;
    src.Copy(dest, false);
    QCOMPARE(weekText(dest), QStringLiteral("1000001"));
    QCOMPARE(dest.numEnabledDays, 2);
    QCOMPARE(dest.fractionDate[0], 1000.0);
    QCOMPARE(dest.fractionDate[199], 1199.0);
    QCOMPARE(dest.fractionDate[200], -1.0);

    // Onto itself it behaves as onto any other course.
    src.AcuteIntended = true;
    // Source and target are the same object: the name gets its prefix once, and the mark is
    // cleared on the source itself.
    src.Copy(src, false);
    QCOMPARE(src.name, QStringLiteral("copy of Course #1"));
    QVERIFY(!src.AcuteIntended);
    QCOMPARE(src.numEnabledDays, 2);
}

void TestCourseRecord::acuteLateSelectors()
{
    RegimenClass c;
    c.Init(0);
    c.LateBED = 7;
    c.AcutePC = 3;
    c.LateRC = 0.25;
    // true picks the acute member and false the late one, and setting one leaves the other as it
    // was.
    c.SetBED(52.5, true);
    QCOMPARE(c.GetBED(true), 52.5);
    QCOMPARE(c.LateBED, 7.0);
    // In this pair the late member is LateRC, the counterpart of AcutePC.
    QCOMPARE(c.GetPC(false), 0.25);
    c.SetPC(0.5, false);
    QCOMPARE(c.LateRC, 0.5);
    QCOMPARE(c.AcutePC, 3.0);
}

KALVORA_TEST(TestCourseRecord)
#include "tst_course_record.moc"
