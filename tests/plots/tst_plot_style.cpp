/*
 * Checks the colours, line styles and text helpers behind the plots, together with the stored form
 * of an isoeffect set. Colours are compared as decimal text, and their hexadecimal form is tested
 * on its own before the record tests rely on it. The record tests write a set to bytes, read it
 * back, compare single offsets and feed in hand-built or shortened records. Sub-scripted text is
 * drawn on a PageRecorder and compared piece by piece with positions worked out from the font
 * metrics.
 */
#include "common/ByteLayout.h"
#include "common/PageRecorder.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Format.h"
#include "model/IsoEffectClass.h"
#include "model/Module1.h"
#include "model/PlotDefaults.h"
#include "model/StreamIO.h"
#include "plots/core/PlotStyle.h"

#include <QBuffer>
#include <QDataStream>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QtEndian>
#include <cstring>

namespace {

using Piece = QPair<QString, bool>; // text, drawn as a sub-script

QByteArray writeSet(const IsoEffectClass &set)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // Set here and in readSet() alike, and isoEffectLayout() reads its numbers in the same order
    // of bytes.
    s.setByteOrder(QDataStream::BigEndian);
    set.Write(s);
    return bytes;
}

// True only if the stream is sound and nothing is left over, so a Read that takes fewer bytes than
// Write produced fails as well as one that wants more.
bool readSet(IsoEffectClass &set, const QByteArray &bytes)
{
    QDataStream s(bytes);
    s.setByteOrder(QDataStream::BigEndian);
    set.Read(s);
    return StreamIO::ok(s) && s.atEnd();
}

// Compares only the three channels, so an unset QColor and black are equal, and a failed
// comparison prints readable numbers.
QString rgb(const QColor &c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A set whose every stored field differs from construction.
IsoEffectClass distinctSet()
{
    // The four styles acute2Heavy, late2Heavy, acute2Dashed and late2Dashed are left out here
    // because the record does not hold them; isoEffectRoundTrip() sets them itself.
    IsoEffectClass s;
    s.enable = true;
    s.plotLQ = false;
    s.plotLQL = true;
    s.acuteHeavy = true;
    s.lateHeavy = false;
    s.acuteDashed = false;
    s.lateDashed = true;
    s.plotLQLX = true;
    s.plotAlpha = false;
    s.plotBeta = true;
    s.alphaHeavy = true;
    s.alphaDashed = false;
    s.betaHeavy = false;
    s.betaDashed = true;
    s.courseNum = 6;
    s.abRatio = 10;
    s.BED = 72.5;
    s.DT = 6.5;
    s.gaRatio = 5.25;
    s.RBE = 1.1;
    s.RE1 = 1.75;
    s.DTk = 0.875;
    s.alpha = 0.35;
    s.beta = 0.035;
    s.gamma = 0.625;
    s.n = 3.5;
    s.D0 = 1.25;
    // In the record these become FF8000, 010203, ABCDEF, 00FF00, 102030 and FFFFFF. All six
    // differ, so two colours stored in swapped places are noticed.
    s.acuteColor = QColor(255, 128, 0);
    s.lateColor = QColor(1, 2, 3);
    s.acute2Color = QColor(171, 205, 239);
    s.late2Color = QColor(0, 255, 0);
    s.alphaColor = QColor(16, 32, 48);
    s.betaColor = QColor(255, 255, 255);
    return s;
}

} // namespace

class TestPlotStyle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    // Runs before every test and data row, which undoes the changes that some tests make to the
    // global colours.
    void init() { Module1::InitGlobals(); }

    void hexToColor_data();
    void hexToColor();
    void colorTextReadsBack();
    void startupDefaults();
    void bedFamilyDefaults_data();
    void bedFamilyDefaults();
    void initColorsKeepsStyles();
    void initStylesLeaveLastElement();

    void isoEffectConstruction();
    void isoEffectRoundTrip();
    void isoEffectConstructedRoundTrip();
    void isoEffectLayout_data();
    void isoEffectLayout();
    void isoEffectColorSlots();
    void isoEffectTruncatedLeavesSet();

    void fontAvailable();
    void subscriptedString_data();
    void subscriptedString();
    void formatForSubscript_data();
    void formatForSubscript();
};

void TestPlotStyle::hexToColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper-case digits") << "&hFF8000"
                                       << "255,128,0";
    QTest::newRow("lower-case digits") << "&hff8000"
                                       << "255,128,0";
    QTest::newRow("upper-case prefix") << "&H4040FF"
                                       << "64,64,255";
    QTest::newRow("spaces removed first") << "&h FF 80 00"
                                          << "255,128,0";
    QTest::newRow("leading space") << " &hFF8000"
                                   << "255,128,0";
    // Only spaces are taken out, so the pairs after the prefix are tab and F, then F8, then 00.
    // The first pair has no leading digit and gives 0, the second gives 248.
    QTest::newRow("tab is not removed") << "&h\tFF8000"
                                        << "0,248,0";
    // Without the prefix nothing is parsed and the result is black, however good the digits are.
    QTest::newRow("no prefix") << "FF8000"
                               << "0,0,0";
    QTest::newRow("empty") << ""
                           << "0,0,0";
    QTest::newRow("spare text") << "000000"
                                << "0,0,0";
    QTest::newRow("prefix only") << "&h"
                                 << "0,0,0";
    // A short text fills the channels from the left, so a single F is red 15 and the others stay
    // 0.
    QTest::newRow("lone digit is red") << "&hF"
                                       << "15,0,0";
    // The pairs are 00, FF and 80; what follows them is ignored.
    QTest::newRow("eight digits use the first six") << "&h00FF8000"
                                                    << "0,255,128";
    QTest::newRow("bad first pair") << "&hZZ8000"
                                    << "0,128,0";
    // The pair 8Z is read up to the bad character and gives 8, not 0 and not 128.
    QTest::newRow("digits up to a bad one") << "&h8Z0000"
                                            << "8,0,0";
    // The pairs are 10, 20 and a lone 3, so 16, 32 and 3.
    QTest::newRow("short last pair") << "&h10203"
                                     << "16,32,3";
}

void TestPlotStyle::hexToColor()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(rgb(Module1::HexToColor(text)), expected);
}

void TestPlotStyle::colorTextReadsBack()
{
    // 10, 11, 12 needs the leading zeros of 0A0B0C. Written without them the text would be ABC,
    // which reads back as 171, 12, 0.
    for (const QColor &c :
         {QColor(255, 128, 0), QColor(0, 0, 0), QColor(10, 11, 12), QColor(255, 255, 255)})
        QCOMPARE(rgb(Module1::HexToColor(StreamIO::colorText(c))), rgb(c));
    // Upper case on both sides, since the reader takes either case and the writer's choice does
    // not matter here.
    QCOMPARE(StreamIO::colorText(QColor(64, 64, 255)).toUpper(), QStringLiteral("&H4040FF"));
}

void TestPlotStyle::startupDefaults()
{
    QCOMPARE(rgb(Module1::gAcuteColor), QStringLiteral("255,64,64"));
    QCOMPARE(rgb(Module1::gAcute2Color), QStringLiteral("255,128,128"));
    QCOMPARE(rgb(Module1::gLateColor), QStringLiteral("64,64,255"));
    QCOMPARE(rgb(Module1::gLate2Color), QStringLiteral("156,226,209"));
    QCOMPARE(rgb(Module1::gMajorGridColor), QStringLiteral("224,224,224"));
    QCOMPARE(rgb(Module1::gMinorGridColor), QStringLiteral("244,244,244"));
    for (int i = 0; i < 16; ++i) {
        QVERIFY2(!Module1::gBEDHeavy[i], qPrintable(QString::number(i)));
        QVERIFY2(!Module1::gBEDDashed[i], qPrintable(QString::number(i)));
    }
}

void TestPlotStyle::bedFamilyDefaults_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("expected");

    const char *colours[]
        = {"255,64,64", "128,16,16",  "255,127,0",   "128,64,0",  "64,255,64", "32,128,32",
           "0,255,255", "96,150,255", "255,128,255", "64,16,128", "255,175,32"};
    // The eleven colours belong to elements 0 to 10 and the rest up to 15 are black. The test on i
    // also keeps the index inside the array.
    for (int i = 0; i < 16; ++i)
        QTest::addRow("element %d", i) << i << QString::fromLatin1(i < 11 ? colours[i] : "0,0,0");
}

void TestPlotStyle::bedFamilyDefaults()
{
    QFETCH(int, element);
    QFETCH(QString, expected);
    QCOMPARE(rgb(Module1::gBEDColor[element]), expected);
}

void TestPlotStyle::initColorsKeepsStyles()
{
    // Seventeen elements are marked although the routine under test sets sixteen colours, so that
    // the last one can show it was left alone.
    for (int i = 0; i < 17; ++i) {
        Module1::gBEDColor[i] = QColor(9, 9, 9);
        Module1::gBEDHeavy[i] = true;
        Module1::gBEDDashed[i] = true;
    }
    Module1::gLateColor = QColor(1, 1, 1);
    Module1::gMinorGridColor = QColor(1, 1, 1);
    // The curve colours copy the named constants as they are at the call.
    Module1::gBrightRedC = QColor(200, 10, 10);
    // One call has to restore the colours spoilt above and yet leave the heavy and dashed flags
    // alone.
    Module1::InitBEDPlotColors();
    QCOMPARE(rgb(Module1::gAcuteColor), QStringLiteral("200,10,10"));
    QCOMPARE(rgb(Module1::gLateColor), QStringLiteral("64,64,255"));
    QCOMPARE(rgb(Module1::gMinorGridColor), QStringLiteral("244,244,244"));
    // Stays at its start-up value although gBrightRedC was changed, so the family colours do not
    // follow that constant as gAcuteColor does.
    QCOMPARE(rgb(Module1::gBEDColor[0]), QStringLiteral("255,64,64"));
    QCOMPARE(rgb(Module1::gBEDColor[15]), QStringLiteral("0,0,0"));
    QCOMPARE(rgb(Module1::gBEDColor[16]), QStringLiteral("9,9,9"));
    for (int i = 0; i < 17; ++i)
        QVERIFY(Module1::gBEDHeavy[i] && Module1::gBEDDashed[i]);
}

void TestPlotStyle::initStylesLeaveLastElement()
{
    // Everything starts as true, so a false afterwards can only have been written by the two calls
    // below.
    Module1::gBEDHeavy.fill(true);
    Module1::gBEDDashed.fill(true);
    Module1::InitBEDPlotHeavy();
    Module1::InitBEDPlotDashed();
    for (int i = 0; i < 16; ++i)
        QVERIFY(!Module1::gBEDHeavy[i] && !Module1::gBEDDashed[i]);
    QVERIFY(Module1::gBEDHeavy[16]);
    QVERIFY(Module1::gBEDDashed[16]);
}

void TestPlotStyle::isoEffectConstruction()
{
    const IsoEffectClass s;
    QVERIFY(!s.enable);
    QVERIFY(s.plotLQ && s.plotLQL);
    QVERIFY(!s.plotLQLX && !s.plotAlpha && !s.plotBeta);
    QVERIFY(!s.acuteHeavy && !s.late2Dashed && !s.betaDashed);
    QCOMPARE(s.courseNum, 0);
    QCOMPARE(s.abRatio, 0.0);
    QCOMPARE(s.D0, 0.0);
    for (const QColor &c :
         {s.lateColor, s.acuteColor, s.late2Color, s.acute2Color, s.alphaColor, s.betaColor})
        QCOMPARE(rgb(c), QStringLiteral("0,0,0"));
    // Start-up enables only the first of the sixteen sets.
    QCOMPARE(Module1::gIsoEffectPlotData.size(), 16);
    QVERIFY(Module1::gIsoEffectPlotData[0].enable);
    QVERIFY(!Module1::gIsoEffectPlotData[1].enable);
}

void TestPlotStyle::isoEffectRoundTrip()
{
    IsoEffectClass w = distinctSet();
    // Set to true in the source only. If the record held them, they would arrive in r as true and
    // the check at the end would fail.
    w.acute2Heavy = true;
    w.late2Heavy = true;
    w.acute2Dashed = true;
    w.late2Dashed = true;
    // Starts as constructed, so where the two sets differ a field equal to w's must have come from
    // the bytes.
    IsoEffectClass r;
    QVERIFY(readSet(r, writeSet(w)));

    QCOMPARE(r.enable, w.enable);
    QCOMPARE(r.plotLQ, w.plotLQ);
    QCOMPARE(r.plotLQL, w.plotLQL);
    QCOMPARE(r.acuteHeavy, w.acuteHeavy);
    QCOMPARE(r.lateHeavy, w.lateHeavy);
    QCOMPARE(r.acuteDashed, w.acuteDashed);
    QCOMPARE(r.lateDashed, w.lateDashed);
    QCOMPARE(r.plotLQLX, w.plotLQLX);
    QCOMPARE(r.plotAlpha, w.plotAlpha);
    QCOMPARE(r.plotBeta, w.plotBeta);
    QCOMPARE(r.alphaHeavy, w.alphaHeavy);
    QCOMPARE(r.alphaDashed, w.alphaDashed);
    QCOMPARE(r.betaHeavy, w.betaHeavy);
    QCOMPARE(r.betaDashed, w.betaDashed);
    QCOMPARE(r.courseNum, w.courseNum);
    QCOMPARE(r.abRatio, w.abRatio);
    QCOMPARE(r.BED, w.BED);
    QCOMPARE(r.DT, w.DT);
    QCOMPARE(r.gaRatio, w.gaRatio);
    QCOMPARE(r.RBE, w.RBE);
    QCOMPARE(r.RE1, w.RE1);
    QCOMPARE(r.DTk, w.DTk);
    QCOMPARE(r.alpha, w.alpha);
    QCOMPARE(r.beta, w.beta);
    QCOMPARE(r.gamma, w.gamma);
    QCOMPARE(r.n, w.n);
    QCOMPARE(r.D0, w.D0);
    QCOMPARE(rgb(r.acuteColor), rgb(w.acuteColor));
    QCOMPARE(rgb(r.lateColor), rgb(w.lateColor));
    QCOMPARE(rgb(r.acute2Color), rgb(w.acute2Color));
    QCOMPARE(rgb(r.late2Color), rgb(w.late2Color));
    QCOMPARE(rgb(r.alphaColor), rgb(w.alphaColor));
    QCOMPARE(rgb(r.betaColor), rgb(w.betaColor));
    // The reduced-dose styles are not stored: the set read into keeps its own.
    QVERIFY(!r.acute2Heavy && !r.late2Heavy && !r.acute2Dashed && !r.late2Dashed);
    // The opposite case: the source has the flag false and the reader has it true, which shows
    // that Read leaves it alone instead of clearing it.
    IsoEffectClass keeper;
    keeper.late2Dashed = true;
    QVERIFY(readSet(keeper, writeSet(IsoEffectClass())));
    QVERIFY(keeper.late2Dashed);
}

void TestPlotStyle::isoEffectConstructedRoundTrip()
{
    const QByteArray b = writeSet(IsoEffectClass());
    // 16 Booleans, 8 Int32 and 16 Doubles take 16 + 32 + 128 = 176 bytes. Six colour texts of 1 +
    // 8 bytes and two spare ones of 1 + 6 add 54 + 14 = 68, which makes 244.
    QCOMPARE(b.size(), 244);
    // Filled with other values first, so that the constructed ones must really be written over
    // them.
    IsoEffectClass r = distinctSet();
    QVERIFY(readSet(r, b));
    QVERIFY(!r.enable && r.plotLQ && r.plotLQL && !r.plotBeta);
    QCOMPARE(r.courseNum, 0);
    QCOMPARE(r.BED, 0.0);
    for (const QColor &c :
         {r.lateColor, r.acuteColor, r.late2Color, r.acute2Color, r.alphaColor, r.betaColor})
        QCOMPARE(rgb(c), QStringLiteral("0,0,0"));
}

void TestPlotStyle::isoEffectLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width"); // 1 Boolean, 4 Int32, 8 Double
    QTest::addColumn<double>("expected");

    // Offsets count from the start of the record. The spare fields are sampled at both ends: Int32
    // from 20 to 44 is seven of them, Double from 144 to 168 is four, and the texts follow at 176.
    const struct
    {
        const char *name;
        int offset;
        int width;
        double expected;
    } rows[] = {
        {"enable", 0, 1, 1},
        {"plotLQ second", 1, 1, 0},
        {"plotLQL third", 2, 1, 1},
        {"acuteHeavy", 3, 1, 1},
        {"lateHeavy", 4, 1, 0},
        {"acuteDashed", 5, 1, 0},
        {"lateDashed", 6, 1, 1},
        {"plotLQLX", 7, 1, 1},
        {"plotAlpha", 8, 1, 0},
        {"plotBeta", 9, 1, 1},
        {"alphaHeavy", 10, 1, 1},
        {"alphaDashed", 11, 1, 0},
        {"betaHeavy", 12, 1, 0},
        {"betaDashed", 13, 1, 1},
        {"spare Boolean a", 14, 1, 0},
        {"spare Boolean b", 15, 1, 0},
        {"courseNum", 16, 4, 6},
        {"spare Int32 first", 20, 4, 0},
        {"spare Int32 last", 44, 4, 0},
        {"abRatio", 48, 8, 10},
        {"BED", 56, 8, 72.5},
        {"DT", 64, 8, 6.5},
        {"gaRatio", 72, 8, 5.25},
        {"RBE", 80, 8, 1.1},
        {"RE1", 88, 8, 1.75},
        {"DTk", 96, 8, 0.875},
        {"alpha", 104, 8, 0.35},
        {"beta", 112, 8, 0.035},
        {"gamma", 120, 8, 0.625},
        {"n", 128, 8, 3.5},
        {"D0", 136, 8, 1.25},
        {"spare Double first", 144, 8, 0},
        {"spare Double last", 168, 8, 0},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.offset << r.width << r.expected;
}

void TestPlotStyle::isoEffectLayout()
{
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(double, expected);
    // These values tell neighbouring numbers apart, so a field written out of order shows at its
    // offset and not only in the round trip, where Read could make the same mistake.
    const QByteArray b = writeSet(distinctSet());
    QCOMPARE(b.size(), 244);
    if (width == 1)
        QCOMPARE(int(quint8(b.at(offset))), int(expected));
    else if (width == 4)
        QCOMPARE(qFromBigEndian<qint32>(b.constData() + offset), qint32(expected));
    else
        QCOMPARE(doubleAt(b, offset), expected);

    // The texts: six colours in record order, then two spare "000000".
    QByteArray texts;
    // Each text is preceded by one byte with its length, here 8 for the prefix and six digits.
    for (const char *t : {"&hFF8000", "&h010203", "&hABCDEF", "&h00FF00", "&h102030", "&hFFFFFF"})
        texts += char(8) + QByteArray(t);
    // The length byte is a literal of its own because a hexadecimal escape takes in every hex
    // digit that follows; joined up, the zeros would become part of it.
    texts += "\x06"
             "000000"
             "\x06"
             "000000";
    // Upper case on both sides accepts either case of hex digits. The length bytes 8 and 6 are not
    // letters and stay as they are.
    QCOMPARE(b.mid(176).toUpper(), texts.toUpper());
}

void TestPlotStyle::isoEffectColorSlots()
{
    // The record built by hand with colour texts of other forms.
    QByteArray b = writeSet(IsoEffectClass()).left(176);
    // The first six go to the colours in record order and the last two to the spare texts, whose
    // content must not matter.
    for (const char *t :
         {"&h00FF00", "&h 00 FF 00", "000000", "", "&hZZ8000", "garbage", "anything", "x"}) {
        // The length is one byte, and an empty text is just a 0 with nothing after it.
        b += char(std::strlen(t));
        b += t;
    }
    IsoEffectClass r = distinctSet();
    // Also proves that both spare texts were consumed, because readSet() wants the stream at its
    // end.
    QVERIFY(readSet(r, b));
    QCOMPARE(rgb(r.acuteColor), QStringLiteral("0,255,0"));
    QCOMPARE(rgb(r.lateColor), QStringLiteral("0,255,0"));
    QCOMPARE(rgb(r.acute2Color), QStringLiteral("0,0,0"));
    QCOMPARE(rgb(r.late2Color), QStringLiteral("0,0,0"));
    QCOMPARE(rgb(r.alphaColor), QStringLiteral("0,128,0"));
    QCOMPARE(rgb(r.betaColor), QStringLiteral("0,0,0"));
}

void TestPlotStyle::isoEffectTruncatedLeavesSet()
{
    const QByteArray full = writeSet(distinctSet());
    // Cuts in each part of the record: the Booleans up to 15, the Int32 at 47, the Doubles at 100,
    // just before the texts at 176, within the third colour at 200, and one byte short at 243.
    for (int length : {0, 1, 15, 47, 100, 176, 200, 243}) {
        IsoEffectClass r;
        // Differs both from the constructed 0 and from the 72.5 in the bytes, so neither a partial
        // read nor a reset passes. Read may touch the set only once the whole record has arrived.
        r.BED = 5;
        QDataStream s(full.left(length));
        s.setByteOrder(QDataStream::BigEndian);
        r.Read(s);
        QVERIFY2(!StreamIO::ok(s), qPrintable(QString::number(length)));
        QCOMPARE(r.BED, 5.0);
        QVERIFY(!r.enable);
        QCOMPARE(rgb(r.acuteColor), QStringLiteral("0,0,0"));
    }
}

void TestPlotStyle::fontAvailable()
{
    const QStringList families = QFontDatabase::families();
    QVERIFY(!families.isEmpty());
    // Any family installed will do, so the test does not depend on a certain font.
    const QString first = families.first();
    QVERIFY(Module1::FontAvailable(first.toLower()));
    QVERIFY(Module1::FontAvailable(first.toUpper()));
    // The search ignores case, but the name returned is spelt as the system lists it.
    QCOMPARE(Module1::FontFamilyAvailable(first.toUpper()), first);
    QVERIFY(!Module1::FontAvailable(QStringLiteral("No Such Font Kalvora")));
    QCOMPARE(Module1::FontFamilyAvailable(QStringLiteral("No Such Font Kalvora")), QString());
    QVERIFY(!Module1::FontAvailable(QString()));
}

void TestPlotStyle::subscriptedString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<QList<Piece>>("pieces");

    QTest::newRow("14 points: sub-script 2 smaller and lowered")
        << "D<sub>T</sub> = 5" << 14 << QList<Piece> {{"D", false}, {"T", true}, {" = 5", false}};
    QTest::newRow("11 points: sub-script only lowered")
        << "D<sub>T</sub> = 5" << 11 << QList<Piece> {{"D", false}, {"T", true}, {" = 5", false}};
    QTest::newRow("two sub-scripts")
        << "LQ<sub>10</sub>-L<sub>3</sub>" << 14
        << QList<Piece> {{"LQ", false}, {"10", true}, {"-L", false}, {"3", true}};
    // Nothing is drawn for the empty part, so two texts are expected and B follows A directly.
    QTest::newRow("empty sub-script")
        << "A<sub></sub>B" << 14 << QList<Piece> {{"A", false}, {"B", false}};
    QTest::newRow("tags in any letter case")
        << "X<SUB>2</Sub>" << 12 << QList<Piece> {{"X", false}, {"2", true}};
    // A closing tag counts only after an opening one; alone it is ordinary text.
    QTest::newRow("no tags, stray close drawn")
        << "plain </sub> text" << 14 << QList<Piece> {{"plain </sub> text", false}};
    QTest::newRow("unclosed sub-script runs to the end")
        << "A<sub>B" << 14 << QList<Piece> {{"A", false}, {"B", true}};
}

void TestPlotStyle::subscriptedString()
{
    QFETCH(QString, text);
    QFETCH(int, pointSize);
    QFETCH(QList<Piece>, pieces);

    PageRecorder device;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(pointSize);
    // Measured for the recorder, since the same point size gives other pixel widths at another
    // resolution.
    const QFontMetrics fm(font, &device);
    // Height less ascent is the descent, so the sub-script's baseline lies one pixel below the
    // descent of the main font. With a height of 17 and an ascent of 13 the drop is 5.
    const int drop = fm.height() - fm.ascent() + 1;
    QFont subFont = font;
    // From 12 points on the sub-script is 2 points smaller, so 14 becomes 12 and 12 becomes 10,
    // while 11 stays 11 and is only lowered.
    if (pointSize >= 12)
        subFont.setPointSize(pointSize - 2);

    QPainter g(&device);
    g.setFont(font);
    const int x = 20, y = 100;
    Module1::DrawSubscriptedString(g, text, x, y);
    // The painter must come back with the font it was given, even when the text ends in a
    // sub-script.
    QCOMPARE(g.font(), font);
    g.end();

    const QList<PageRecorder::Text> &items = device.texts;
    QCOMPARE(items.size(), pieces.size());
    int left = x;
    for (int i = 0; i < pieces.size(); ++i) {
        const bool isSub = pieces[i].second;
        const QFont &f = isSub ? subFont : font;
        QCOMPARE(items[i].text, pieces[i].first);
        QCOMPARE(items[i].font.pointSizeF(), double(f.pointSize()));
        QCOMPARE(items[i].pos, QPointF(left, isSub ? y + drop : y));
        // Each width is taken in the piece's own font and cut to whole pixels before it is added:
        // 10.9 and 5.6 move the next piece by 10 + 5 = 15, not 16.
        left += int(QFontMetricsF(f, &device).horizontalAdvance(pieces[i].first));
    }
}

void TestPlotStyle::formatForSubscript_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");

    QTest::newRow("whole number") << 10.0 << "##";
    QTest::newRow("tenth only") << 2.5 << "##.0";
    QTest::newRow("hundredths") << 3.25 << "##.00";
    // The tenth is 0 but must still be shown, since the hundredth after it is not.
    QTest::newRow("hundredth without tenth") << 3.05 << "##.00";
    // Judged after rounding to hundredths: 2.999 becomes 3.00, which needs no decimals.
    QTest::newRow("2.999 rounds to a whole number") << 2.999 << "##";
    QTest::newRow("zero") << 0.0 << "##";
    // No decimals are kept below zero, even though 1.5 has a tenth.
    QTest::newRow("negative always whole") << -1.5 << "##";
    QTest::newRow("not a number") << qQNaN() << "##";
}

void TestPlotStyle::formatForSubscript()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    // The finished texts are compared, with Format applying the expected mask to the same value.
    QCOMPARE(Module1::FormatForSubscript(value), Format(value, mask));
}

KALVORA_TEST(TestPlotStyle)
#include "tst_plot_style.moc"
