/*
 * Writes small data files into a temporary KLVData folder, loads them through the functions of
 * Module1 and checks the global lists, counts and valid flags they fill, along with the messages
 * and beeps they cause. The first groups pin down the shared keyword look-up and number reading,
 * on which the biology, tolerance and preset tests then build. The last group points the data root
 * at the shipped files and checks their values against published formulas. Loads write to globals,
 * so init() must clear them before each row, and a test that loads twice sees what the first load
 * left.
 */
#include "common/FileFaults.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/BiologyFile.h"
#include "files/KeywordFile.h"
#include "files/PresetsFile.h"
#include "files/ToleranceFile.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/Version.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <memory>

// The reference data files of "KLVData": the keyword data layout, the tissue biology file,
// the tolerance file in all its layouts, the presets file, and the files shipped in data/.
class TestReferenceFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useTestPaths(); }
    void init();
    void cleanup();

    void keywordLookup_data();
    void keywordLookup();
    void keywordLookupBoundsOutsideBuffer();
    void lineEndsAndEncodings_data();
    void lineEndsAndEncodings();
    void numbers_data();
    void numbers();
    void oversizedFileIsDamaged();

    void biologyFillsEveryField();
    void biologyMissingLinesAndFields();
    void biologySwitches_data();
    void biologySwitches();
    void biologyCountCappedByLines();
    void biologyDamaged_data();
    void biologyDamaged();
    void biologyMissingStillReadsTolerance();
    void noDataFolderReadsNothing();
    void notLoadedSaysWhatIsWrong_data();
    void notLoadedSaysWhatIsWrong();

    void toleranceLayouts_data();
    void toleranceLayouts();
    void toleranceLabels();
    void toleranceFileName_data();
    void toleranceFileName();
    void toleranceDamagedBesideGoodBiology();
    void toleranceRoundTrip();
    void toleranceWriteFailureReported();

    void presetFields();
    void presetBID_data();
    void presetBID();
    void presetsMissingLinesAndDamage();

    void shippedFilesReadAsAtStartUp();
    void shippedTissueSets();
    void shippedToleranceTable();
    void shippedPresets();

private:
    void writeData(const QString &name, const QByteArray &bytes);
    QString dataFolder() const { return m_dir->path() + QStringLiteral("/KLVData"); }
    // Points the data root at the repository's data/ folder; false when it cannot be found.
    bool useShippedData();
    static const KLVClass *findSet(const QList<KLVClass> &sets, const QString &name);
    static const ToleranceClass *findOrgan(const QString &organ);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Counts calls of the beep handler that init() installs; it starts at 0 for each row, so a
    // test can expect an exact number.
    int m_beeps = 0;
};

namespace {

// One organ in the 21-field layout, with the version line reading 160. The biology tests put it
// beside a missing or damaged biology file to see whether the tolerance data is still read.
const QByteArray kTolerance143 = "KLVTolerance\nversion\t160\nnumItems\t1\n"
                                 "item1\tLung\t3.00\t.1000\t.2000\t.3000\t45.000\t30.000\t17.500"
                                 "\t65.000\t40.000\t24.500\t.50\t1\t6.00\t1.0000\t.0\t.0\t.0\t.0"
                                 "\tpneumonitis\n";

// Gives the main text of each message in the order shown. The informative part is left out, so
// tests that need it read the history directly.
QStringList messages()
{
    QStringList out;
    for (const Msg::Request &r : Msg::history())
        out << r.text;
    return out;
}

} // namespace

// The tolerance and tissue lists are emptied by hand so that no entry from an earlier row can pass
// for a loaded one. The data root is set only after KLVData exists in the new folder. The beep
// handler captures this object, so cleanup() has to take it away again.
void TestReferenceFiles::init()
{
    Module1::InitGlobals();
    Module1::gAcute.clear();
    Module1::gLate.clear();
    Module1::gTolerance.clear();
    Module1::gNumTolerances = 0;
    Module1::gToleranceDataValid = false;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("KLVData")));
    Paths::setDataRootForTesting(m_dir->path());
    Msg::clearHistory();
    Msg::setHandler([](const Msg::Request &) { return 0; });
    m_beeps = 0;
    Msg::setBeepHandler([this] { ++m_beeps; });
}

// Removes the handlers first, then resets the data root, then deletes the folder it pointed to.
// This also undoes a root set by useShippedData().
void TestReferenceFiles::cleanup()
{
    Msg::setHandler(nullptr);
    Msg::setBeepHandler(nullptr);
    Paths::setDataRootForTesting(QString());
    m_dir.reset();
}

// Replaces a file of that name, which lets a test load two versions in a row. A failed check in
// here returns from this helper only, not from the test that called it, though the test is still
// marked as failed.
void TestReferenceFiles::writeData(const QString &name, const QByteArray &bytes)
{
    QFile file(dataFolder() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool TestReferenceFiles::useShippedData()
{
    // The repository's data/ under ctest, else the copy the build lays beside the binaries.
    const QString source = qEnvironmentVariable("KALVORA_SOURCE_DIR");
    // With the variable set, the result depends on that folder alone: if it has no KLVData the
    // answer is false, and the copy beside the binaries is not tried.
    if (!source.isEmpty()) {
        const QString root = source + QStringLiteral("/data");
        Paths::setDataRootForTesting(root);
        return QFileInfo(root + QStringLiteral("/KLVData")).isDir();
    }
    // Drops the temporary root set by init(), so that dataRoot() gives the program's own folder.
    Paths::setDataRootForTesting(QString());
    return QFileInfo(Paths::dataRoot() + QStringLiteral("/KLVData/KLVBiology.txt")).isFile();
}

// The name must match exactly. The pointer leads into the caller's list, so it is good only until
// that list is changed or loaded again; null means no such set, and callers check for it before
// use.
const KLVClass *TestReferenceFiles::findSet(const QList<KLVClass> &sets, const QString &name)
{
    for (const KLVClass &s : sets)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Searches the global table and returns a pointer into it, which the next load of the tolerance
// file may leave dangling. Null means that no organ has exactly this name.
const ToleranceClass *TestReferenceFiles::findOrgan(const QString &organ)
{
    for (const ToleranceClass &e : Module1::gTolerance)
        if (e.organ == organ)
            return &e;
    return nullptr;
}

// ---- keyword data layout ----

void TestReferenceFiles::keywordLookup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    // Fields are counted from 1, and field 1 is the key itself. A missing key, a field past the
    // end, field 0 and an empty field all answer "0", so a caller cannot tell a stored 0 from an
    // absent value.
    QTest::newRow("field 2") << "acute1" << 2 << "first";
    QTest::newRow("field 1 is the key") << "acute1" << 1 << "acute1";
    QTest::newRow("whole key: acute1 is not acute10") << "acute10" << 2 << "tenth";
    QTest::newRow("first of two lines wins") << "twice" << 2 << "early";
    QTest::newRow("field past the end") << "acute1" << 9 << "0";
    QTest::newRow("empty field") << "gap" << 2 << "0";
    QTest::newRow("field after an empty one") << "gap" << 3 << "x";
    // The tag line is not searched, so its word is no key even though it stands in the file.
    QTest::newRow("key only on line 1") << "KLVBiology" << 1 << "0";
    QTest::newRow("missing key") << "acute2" << 2 << "0";
    QTest::newRow("field 0") << "acute1" << 0 << "0";
    QTest::newRow("text kept untrimmed") << "spaced" << 2 << " a b ";
    QTest::newRow("comment line is no key") << "//" << 2 << "0";
}

void TestReferenceFiles::keywordLookup()
{
    QFETCH(QString, key);
    QFETCH(int, field);
    QFETCH(QString, expected);

    KeywordFile file;
    QCOMPARE(file.readBytes("KLVBiology\tignored\n// a comment\tx\nacute10\ttenth\n"
                            "acute1\tfirst\tsecond\ntwice\tearly\ntwice\tlate\ngap\t\tx\n"
                            "spaced\t a b \n\n",
                            QStringLiteral("KLVBiology")),
             KeywordFile::Status::Read);
    // Sets the global bounds that GetKeyWordValue() scans between; without this call the scan
    // would use whatever an earlier test left there.
    file.setBufferBounds();
    // The upper bound is the index of the last line, not the number of lines: three lines give 2.
    QCOMPARE(Module1::gBufferNumLines, qint32(file.lines().size() - 1));
    QCOMPARE(Module1::gBufferOffset, 0);
    QCOMPARE(Module1::GetKeyWordValue(file.lines(), key, field), expected);
    // The indexed look-up of the readers answers as the scan does.
    QCOMPARE(file.value(key, field), expected);
}

// The bounds are globals and may not fit the list passed in. A start of -4 and an end of 1000 must
// still find "b" in a list of two lines, and an empty list must answer "0" without being indexed.
void TestReferenceFiles::keywordLookupBoundsOutsideBuffer()
{
    const QStringList lines = {QStringLiteral("a\t1"), QStringLiteral("b\t2")};
    Module1::gBufferOffset = -4;
    Module1::gBufferNumLines = 1000;
    QCOMPARE(Module1::GetKeyWordValue(lines, QStringLiteral("b"), 2), QStringLiteral("2"));
    // With the start at 1 the scan begins at line "b", so "a" at index 0 is out of its range and
    // counts as missing.
    Module1::gBufferOffset = 1;
    QCOMPARE(Module1::GetKeyWordValue(lines, QStringLiteral("a"), 2), QStringLiteral("0"));
    QCOMPARE(Module1::GetKeyWordValue(QStringList(), QStringLiteral("a"), 2), QStringLiteral("0"));
}

void TestReferenceFiles::lineEndsAndEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    // The letter after the L is two bytes in UTF-8 (C3 A4) and one in Latin-1 (E4), so a reader
    // that took the wrong encoding would give a different name.
    const QString umlaut = QStringLiteral("Gehirn L\u00e4sion");
    QTest::newRow("LF") << QByteArray("KLVBiology\nnumAcute\t1\nacute1\tBrain\n") << "Brain";
    QTest::newRow("CRLF") << QByteArray("KLVBiology\r\nnumAcute\t1\r\nacute1\tBrain\r\n")
                          << "Brain";
    QTest::newRow("CR") << QByteArray("KLVBiology\rnumAcute\t1\racute1\tBrain\r") << "Brain";
    QTest::newRow("no line end at the end")
        << QByteArray("KLVBiology\nnumAcute\t1\nacute1\tBrain") << "Brain";
    QTest::newRow("UTF-8") << (QByteArray("KLVBiology\nnumAcute\t1\nacute1\t") + umlaut.toUtf8())
                           << umlaut;
    QTest::newRow("UTF-8 with byte order mark")
        << (QByteArray("\xEF\xBB\xBFKLVBiology\nnumAcute\t1\nacute1\t") + umlaut.toUtf8())
        << umlaut;
    // The single byte E4 followed by "s" is not valid UTF-8. That is how the reader can tell these
    // bytes from the UTF-8 rows, though nothing in the file names its encoding.
    QTest::newRow("Latin-1") << (QByteArray("KLVBiology\r\nnumAcute\t1\r\nacute1\t")
                                 + umlaut.toLatin1() + "\r\n")
                             << umlaut;
}

void TestReferenceFiles::lineEndsAndEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);

    writeData(QStringLiteral("KLVBiology.txt"), bytes);
    // Only the name is compared, but a wrong split at the line ends would also lose numAcute and
    // fail the count.
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gNumAcute, 1);
    QCOMPARE(Module1::gAcute.at(0).name, name);
    QVERIFY(Msg::history().isEmpty());
}

void TestReferenceFiles::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("integer");

    // A number is read from the start of the text and the rest is ignored: "12abc" gives 12 and
    // "1,5" gives 1. Text without a number, and anything that would not be finite, gives 0. The
    // integer column holds the same value cut towards zero, so -2.9 becomes -2 and not -3.
    QTest::newRow("whole") << "45" << 45.0 << 45;
    QTest::newRow("decimal") << "45.5" << 45.5 << 45;
    QTest::newRow("no digit before the point") << ".35" << 0.35 << 0;
    QTest::newRow("negative") << "-0.169" << -0.169 << 0;
    QTest::newRow("negative fraction drops towards zero") << "-2.9" << -2.9 << -2;
    QTest::newRow("plus sign") << "+3" << 3.0 << 3;
    QTest::newRow("exponent") << "1.5e2" << 150.0 << 150;
    QTest::newRow("leading blanks") << "  7" << 7.0 << 7;
    QTest::newRow("trailing text") << "12abc" << 12.0 << 12;
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0 << 1;
    QTest::newRow("no number") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
    QTest::newRow("missing value") << "0" << 0.0 << 0;
    QTest::newRow("overflow is no number") << "1e999" << 0.0 << 0;
    QTest::newRow("nan is no number") << "nan" << 0.0 << 0;
    QTest::newRow("inf is no number") << "inf" << 0.0 << 0;
    // The double keeps 1e12, while the integer stops at 2147483647; a plain cast of a value out of
    // range would be undefined behaviour in C++.
    QTest::newRow("beyond 32 bits clamps") << "1e12" << 1e12 << std::numeric_limits<qint32>::max();
}

void TestReferenceFiles::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(int, integer);

    const double v = KeywordFile::toNumber(text);
    // Checked on its own first, so an infinity or a NaN is reported as such before any comparison
    // with the expected number.
    QVERIFY(std::isfinite(v));
    QCOMPARE_NEAR(v, number, 1e-12);
    QCOMPARE(KeywordFile::toInt32(v), integer);
}

void TestReferenceFiles::oversizedFileIsDamaged()
{
    // The tag and the count are sound and take 24 bytes, so the file is 24 bytes over kMaxBytes
    // and its size is the only thing wrong with it.
    QByteArray bytes = "KLVPresets\nnumPresets\t1\n";
    bytes.append(QByteArray(KeywordFile::kMaxBytes, 'x'));
    writeData(QStringLiteral("KLVPresets.txt"), bytes);
    QVERIFY(!Module1::LoadAltPresets());
    QCOMPARE(messages(),
             QStringList {QStringLiteral("The KLVPresets file appears to be damaged.")});
}

// ---- tissue biology file ----

void TestReferenceFiles::biologyFillsEveryField()
{
    // Every field a different value, so a field read from the wrong column shows.
    writeData(QStringLiteral("KLVBiology.txt"),
              "KLVBiology\tmore text\nversion\t160\n"
              "late1\tRectum\t3\t2.5\t5\t.11\t12\t2.5\t.13\t14\t0\t1.6\t-.2\t6\t4.5\t.25\t1\n"
              "numLate\t1\nnumAcute\t2\n"
              "acute2\tSecond\t8\n"
              "acute1\tHN\t10\t9\t11\t.35\t3\t1.5\t.66\t28\t1\t1.538\t-.169\t20\t5\t.1\t0\n");
    // Lines are found by key, not by position: late1 stands before numLate and acute2 before
    // acute1, yet the sets come out in the order of their numbers. A set line has 17 fields, with
    // the name in field 2, useK in field 11 and useLateRepair in field 17. The tag line may carry
    // more text after its first field.
    QVERIFY(Module1::LoadBiology());
    QVERIFY(Module1::gFileDataValid);
    QCOMPARE(Module1::gNumAcute, 2);
    QCOMPARE(Module1::gNumLate, 1);
    QCOMPARE(Module1::gAcute.size(), 2);
    QCOMPARE(Module1::gLate.size(), 1);

    const KLVClass &a = Module1::gAcute.at(0);
    QCOMPARE(a.name, QStringLiteral("HN"));
    QCOMPARE(a.abRatio, 10.0);
    QCOMPARE(a.abRatioMin, 9.0);
    QCOMPARE(a.abRatioMax, 11.0);
    QCOMPARE(a.alpha, 0.35);
    QCOMPARE(a.Tpot, 3.0);
    QCOMPARE(a.Thalf, 1.5);
    QCOMPARE(a.k, 0.66);
    QCOMPARE(a.Tk, 28.0);
    QVERIFY(a.useK);
    QCOMPARE(a.KLVdPower, 1.538);
    QCOMPARE(a.KLVTNPower, -0.169);
    QCOMPARE(a.DT, 20.0);
    QCOMPARE(a.gaRatio, 5.0);
    QCOMPARE(a.LateRepair, 0.1);
    QVERIFY(!a.useLateRepair);
    // The line of acute2 comes first in the file, but its number puts it second in the list.
    QCOMPARE(Module1::gAcute.at(1).name, QStringLiteral("Second"));

    const KLVClass &l = Module1::gLate.at(0);
    QCOMPARE(l.name, QStringLiteral("Rectum"));
    QCOMPARE(l.alpha, 0.11);
    QCOMPARE(l.Tk, 14.0);
    QVERIFY(!l.useK);
    QCOMPARE(l.KLVTNPower, -0.2);
    QCOMPARE(l.gaRatio, 4.5);
    QCOMPARE(l.LateRepair, 0.25);
    QVERIFY(l.useLateRepair);
    QVERIFY(Msg::history().isEmpty());
}

void TestReferenceFiles::biologyMissingLinesAndFields()
{
    writeData(QStringLiteral("KLVBiology.txt"),
              "KLVBiology\nnumAcute\t3\nacute1\t\t10\nacute2\tShort\t3\n");
    // A short or absent line does not fail the load. The count alone decides how many sets there
    // are, and what the lines do not supply is filled from the "0" of a missing field.
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gNumAcute, 3);
    QCOMPARE(Module1::gNumLate, 0);
    QVERIFY(Module1::gLate.isEmpty());

    QCOMPARE(Module1::gAcute.at(0).name, QStringLiteral("0")); // empty name field
    QCOMPARE(Module1::gAcute.at(0).abRatio, 10.0);
    const KLVClass &shortLine = Module1::gAcute.at(1);
    QCOMPARE(shortLine.abRatio, 3.0);
    // The line of acute2 ends at field 3, so each later field reads as 0 and both switches are
    // off.
    QCOMPARE(shortLine.abRatioMax, 0.0);
    QCOMPARE(shortLine.Tk, 0.0);
    QVERIFY(!shortLine.useK);
    QVERIFY(!shortLine.useLateRepair);
    const KLVClass &missing = Module1::gAcute.at(2); // no "acute3" line at all
    QCOMPARE(missing.name, QStringLiteral("0"));
    QCOMPARE(missing.abRatio, 0.0);
    QCOMPARE(missing.KLVdPower, 0.0);
    QVERIFY(!missing.useK);

    // A file of the tag line alone loads with no sets.
    writeData(QStringLiteral("KLVBiology.txt"), "KLVBiology");
    // The second load replaces the three sets of the first one; a file without numAcute has the
    // count 0, and the list must be emptied to match.
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gNumAcute, 0);
    QVERIFY(Module1::gAcute.isEmpty());
    QVERIFY(Module1::gFileDataValid);
    QCOMPARE(Module1::gBufferNumLines, 0); // one empty line buffered
}

void TestReferenceFiles::biologySwitches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");

    // A switch is on for any number other than zero, so -1 and 0.5 both count. The BID field of
    // the presets follows a different rule.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("0.5") << "0.5" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("0.0") << "0.0" << false;
    QTest::newRow("empty") << "" << false;
}

void TestReferenceFiles::biologySwitches()
{
    QFETCH(QString, text);
    QFETCH(bool, on);

    // The marker stands twice, in field 11 and in field 17, and arg() fills both places at once,
    // so one row tests both switches.
    const QString line
        = QStringLiteral("acute1\tSet\t10\t0\t0\t0\t0\t0\t0\t0\t%1\t0\t0\t0\t0\t0\t%1").arg(text);
    writeData(QStringLiteral("KLVBiology.txt"), "KLVBiology\nnumAcute\t1\n" + line.toUtf8() + "\n");
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gAcute.at(0).useK, on);
    QCOMPARE(Module1::gAcute.at(0).useLateRepair, on);
}

void TestReferenceFiles::biologyCountCappedByLines()
{
    // A count far beyond the file would create millions of empty sets.
    writeData(QStringLiteral("KLVBiology.txt"),
              "KLVBiology\nnumAcute\t2000000000\nacute1\tOnly\t10\nnumLate\t1e30\n");
    QVERIFY(Module1::LoadBiology());
    // Four lines less the tag line leave three, so 2000000000 is cut to 3. The sets for acute2 and
    // acute3 then have no line and read as "0".
    QCOMPARE(Module1::gNumAcute, 3); // the three buffered lines
    QCOMPARE(Module1::gAcute.at(0).name, QStringLiteral("Only"));
    QCOMPARE(Module1::gAcute.at(2).name, QStringLiteral("0"));
    // 1e30 is first limited to the largest 32-bit integer and then to the three lines, although
    // the file has no late set at all.
    QCOMPARE(Module1::gNumLate, 3);
    QCOMPARE(Module1::gNumAcute, qint32(Module1::gAcute.size()));
}

void TestReferenceFiles::biologyDamaged_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The tag must be exactly the word KLVBiology in field 1 of the first line. The numAcute lines
    // in these rows are sound, so they must not be enough to get a file accepted.
    QTest::newRow("wrong tag") << QByteArray("KLVPresets\nnumAcute\t1\nacute1\tX\n");
    QTest::newRow("tag not in field 1") << QByteArray("x\tKLVBiology\nnumAcute\t1\n");
    QTest::newRow("tag in another case") << QByteArray("klvbiology\nnumAcute\t1\n");
    QTest::newRow("empty file") << QByteArray();
    // The length is given because the first byte is zero; without it the literal would be taken as
    // an empty string and repeat the row above.
    QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe", 5);
}

void TestReferenceFiles::biologyDamaged()
{
    QFETCH(QByteArray, bytes);

    // An entry from before the load shows which parts of the old state a damaged file leaves
    // behind.
    KLVClass kept;
    kept.name = QStringLiteral("kept");
    Module1::gAcute = {kept};
    Module1::gNumAcute = 1;
    writeData(QStringLiteral("KLVBiology.txt"), bytes);
    writeData(QStringLiteral("KLVTolerance.txt"), kTolerance143);

    QVERIFY(!Module1::LoadBiology());
    QCOMPARE(m_beeps, 1);
    QCOMPARE(messages(), QStringList {QStringLiteral("The KLVData file appears to be damaged.")});
    QCOMPARE(Module1::gAcute.size(), 1);
    QCOMPARE(Module1::gAcute.at(0).name, QStringLiteral("kept"));
    // The count goes to 0 while the old entry stays in the list. After a failed load the two
    // disagree, so code that walks the list by gNumAcute sees nothing and code that uses its size
    // sees the old set.
    QCOMPARE(Module1::gNumAcute, 0);
    QVERIFY(!Module1::gFileDataValid);
    // The tolerance file is read all the same.
    QVERIFY(Module1::gToleranceDataValid);
    QCOMPARE(Module1::gNumTolerances, 1);
}

void TestReferenceFiles::biologyMissingStillReadsTolerance()
{
    writeData(QStringLiteral("KLVTolerance.txt"), kTolerance143);
    // A missing file returns false without a message or a beep, unlike a damaged one; telling the
    // user is left to a separate warning function.
    QVERIFY(!Module1::LoadBiology());
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(m_beeps, 0);
    QVERIFY(!Module1::gFileDataValid);
    QVERIFY(Module1::gToleranceDataValid);
    QCOMPARE(Module1::gTolerance.size(), 1);
    QCOMPARE(Module1::gTolerance.at(0).organ, QStringLiteral("Lung"));
}

void TestReferenceFiles::noDataFolderReadsNothing()
{
    // The three files are valid, and they go away with the folder below. The path is then taken by
    // a plain file, which can only be created once the folder of the same name is gone.
    writeData(QStringLiteral("KLVBiology.txt"), "KLVBiology\nnumAcute\t1\nacute1\tX\n");
    writeData(QStringLiteral("KLVTolerance.txt"), kTolerance143);
    writeData(QStringLiteral("KLVPresets.txt"), "KLVPresets\nnumPresets\t1\npreset1\tX\n");
    // A plain file named KLVData is no folder either.
    QVERIFY(QDir(dataFolder()).removeRecursively());
    QFile plain(dataFolder());
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    QVERIFY(!Module1::LoadBiology());
    QVERIFY(!Module1::LoadAltPresets());
    QVERIFY(Msg::history().isEmpty());
    QVERIFY(Module1::gAcute.isEmpty());
    QVERIFY(Module1::gTolerance.isEmpty());
    QVERIFY(!Module1::gToleranceDataValid);
    QCOMPARE(Module1::gNumPresets, 0);
}

void TestReferenceFiles::notLoadedSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // what the warning adds; empty: the missing warning
    // Two files with four kinds each make eight rows. The reason texts are compared in full,
    // including the system's own words for a refused read.
    for (const char *file : {"KLVBiology.txt", "KLVPresets.txt"}) {
        const QString f = QString::fromLatin1(file);
        QTest::newRow(qPrintable(f + QStringLiteral(", folder"))) << f << "folder"
                                                                  << "It is not a regular file.";
        QTest::newRow(qPrintable(f + QStringLiteral(", fifo"))) << f << "fifo"
                                                                << "It is not a regular file.";
        QTest::newRow(qPrintable(f + QStringLiteral(", no permission")))
            << f << "no permission"
            << "It could not be read: Permission denied.";
        QTest::newRow(qPrintable(f + QStringLiteral(", missing"))) << f << "missing"
                                                                   << "";
    }
}

// A file that is there but cannot be read is not "could not be found": the start-up warning
// says what is wrong with it. The load itself shows nothing.
void TestReferenceFiles::notLoadedSaysWhatIsWrong()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = dataFolder() + QLatin1Char('/') + file;
    if (kind == QLatin1String("no permission")) {
        // Taking away the read permission does not stop root, so the row would fail there for a
        // reason that has nothing to do with the loader.
        if (::geteuid() == 0)
            QSKIP("root reads a file without read permission");
        // The content is a valid tag line, so nothing but the permission can make the load fail.
        writeData(file, file == QLatin1String("KLVBiology.txt") ? "KLVBiology\n" : "KLVPresets\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(FileFaults::makeThing(kind, path));
    }
    const bool biology = file == QLatin1String("KLVBiology.txt");
    // Filled beforehand so that the load has to overwrite it. In the "missing" rows the expected
    // reason is empty, and a load that left the text alone would fail.
    QString unreadable = QStringLiteral("left from before");
    QVERIFY(!(biology ? Module1::LoadBiology(&unreadable) : Module1::LoadAltPresets(&unreadable)));
    QCOMPARE(unreadable, reason);
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(m_beeps, 0);

    // The load and the warning are two steps: the load hands back the reason in silence, and the
    // caller passes it on to be shown. An empty reason selects the text for a missing file.
    if (biology)
        Module1::WarnBiologyNotLoaded(unreadable);
    else
        Module1::WarnPresetsNotLoaded(unreadable);
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &shown = Msg::history().at(0);
    QCOMPARE(shown.icon, Msg::Icon::Warning);
    if (reason.isEmpty()) {
        QCOMPARE(shown.text,
                 biology ? Module1::BiologyMissingWarning() : Module1::PresetsMissingWarning());
        QVERIFY(shown.informative.isEmpty());
    } else {
        QCOMPARE(shown.text,
                 biology ? Module1::BiologyUnreadableWarning()
                         : Module1::PresetsUnreadableWarning());
        const QString goingOn = biology
            ? QStringLiteral("Kalvora goes on without its tissue biology sets.")
            : QStringLiteral("Kalvora goes on without its preset courses.");
        // The informative part joins the reason and what the program does without the data, with
        // one space between them.
        QCOMPARE(shown.informative, reason + QLatin1Char(' ') + goingOn);
    }
}

// ---- tolerance file ----

void TestReferenceFiles::toleranceLayouts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<double>>("alpha");
    QTest::addColumn<QList<double>>("td"); // TD5 x3, TD50 x3, cGy
    QTest::addColumn<QList<double>>("rest"); // LateRepair, useLateRepair, DT, DTk, unused1..4
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("firstLabel");

    // The file holds Gy and the table cGy: 45.000 becomes 4500 and 17.500 becomes 1750.
    const QList<double> tdAll = {4500, 3000, 1750, 6500, 4000, 2450};
    // The current layout has 21 fields: key, organ, a/b, three alphas, six doses, two repair
    // fields, DT, DTk, four unused values and the end point. The line starting with "*" has the
    // labels in the same columns as the doses.
    QTest::newRow("current layout")
        << QByteArray("KLVTolerance\nversion\t143\nnumItems\t1\n"
                      "item1\tLung\t3.00\t.1000\t.2000\t.3000\t45.000\t30.000\t17.500\t65.000"
                      "\t40.000\t24.500\t.50\t1\t7.00\t1.2000\t1.0\t2.0\t3.0\t4.0\tpneumonitis\n"
                      "*item1\tLung\tna\tna\tna\tna\tsmall\tmid\tall\ts\tm\ta\t.50\t1\t7.00"
                      "\t1.200\t1.0\t2.0\t3.0\t4.0\tpneumonitis\n")
        << QList<double> {0.1, 0.2, 0.3} << tdAll << QList<double> {0.5, 1, 7, 1.2, 1, 2, 3, 4}
        << "pneumonitis"
        << "small";
    // The 22nd field is ignored and must not be taken for the end point. There is no label line
    // either, so the first label is the default "1/3".
    QTest::newRow("current layout, line with a stray extra field")
        << QByteArray("KLVTolerance\nversion\t160\nnumItems\t1\n"
                      "item1\tLung\t3\t.1\t.2\t.3\t45\t30\t17.5\t65\t40\t24.5\t.5\t1\t7\t1.2\t1"
                      "\t2\t3\t4\tpneumonitis\textra\n")
        << QList<double> {0.1, 0.2, 0.3} << tdAll << QList<double> {0.5, 1, 7, 1.2, 1, 2, 3, 4}
        << "pneumonitis"
        << "1/3";
    // This layout has a single alpha, which is copied to all three volumes. The doses and labels
    // therefore start at field 5 instead of field 7.
    QTest::newRow("142") << QByteArray(
        "KLVTolerance\nversion\t142\nnumItems\t1\n"
        "item1\tLung\t3\t.25\t45\t30\t17.5\t65\t40\t24.5\t.5\t1\t7\t1.2\t1\t2\t3"
        "\t4\tpneumonitis\n"
        "*item1\tLung\tna\tna\tsmall\tmid\tall\ts\tm\ta\n")
                         << QList<double> {0.25, 0.25, 0.25} << tdAll
                         << QList<double> {0.5, 1, 7, 1.2, 1, 2, 3, 4} << "pneumonitis"
                         << "small";
    // 141 carries no DT or DTk: it gets the older layout's 2 x a/b and 1.
    QTest::newRow("141") << QByteArray(
        "KLVTolerance\nversion\t141\nnumItems\t1\n"
        "item1\tLung\t3\t.25\t45\t30\t17.5\t65\t40\t24.5\t.5\t1\tpneumonitis\n")
                         << QList<double> {0.25, 0.25, 0.25} << tdAll
                         << QList<double> {0.5, 1, 6, 1, 0, 0, 0, 0} << "pneumonitis"
                         << "1/3";
    // Without a version the oldest layout is assumed, where the end point follows the doses
    // directly. The repair fields read as off, DT is 2 x 3 = 6 and DTk is 1; unused1 is expected
    // to be 1 here, while the 141 row has 0.
    QTest::newRow("no version line")
        << QByteArray("KLVTolerance\nnumItems\t1\n"
                      "item1\tLung\t3\t.25\t45\t30\t17.5\t65\t40\t24.5\tpneumonitis\n"
                      "*item1\tLung\tna\tna\tsmall\n")
        << QList<double> {0.25, 0.25, 0.25} << tdAll << QList<double> {0, 0, 6, 1, 1, 0, 0, 0}
        << "pneumonitis"
        << "small";
    // 45.5 Gy must give 4550 cGy, so the half is not lost before the conversion. DT and DTk exist
    // in this layout but are empty, and they read as 0 rather than taking the values that the
    // older layouts fill in.
    QTest::newRow("half Gy and empty dose fields")
        << QByteArray("KLVTolerance\nversion\t143\nnumItems\t1\n"
                      "item1\tX\t3\t\t\t\t45.5\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n")
        << QList<double> {0, 0, 0} << QList<double> {4550, 0, 0, 0, 0, 0}
        << QList<double> {0, 0, 0, 0, 0, 0, 0, 0} << "0"
        << "1/3";
}

void TestReferenceFiles::toleranceLayouts()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<double>, alpha);
    QFETCH(QList<double>, td);
    QFETCH(QList<double>, rest);
    QFETCH(QString, endpoint);
    QFETCH(QString, firstLabel);

    writeData(QStringLiteral("KLVTolerance.txt"), file);
    QVERIFY(Module1::LoadTolerance());
    QVERIFY(Module1::gToleranceDataValid);
    QCOMPARE(Module1::gNumTolerances, 1);
    const ToleranceClass &e = Module1::gTolerance.at(0);
    // The td list holds the TD5 values at 0 to 2 and the TD50 values at 3 to 5, hence the offset
    // of 3.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE_NEAR(e.alpha[i], alpha[i], 1e-12);
        QCOMPARE_NEAR(e.TD5_5[i], td[i], 1e-12);
        QCOMPARE_NEAR(e.TD50_5[i], td[3 + i], 1e-12);
    }
    QCOMPARE_NEAR(e.abRatio, 3.0, 1e-12);
    QCOMPARE_NEAR(e.LateRepair, rest[0], 1e-12);
    QCOMPARE(e.useLateRepair, rest[1] != 0);
    QCOMPARE_NEAR(e.DT, rest[2], 1e-12);
    QCOMPARE_NEAR(e.DTk, rest[3], 1e-12);
    QCOMPARE_NEAR(e.unused1, rest[4], 1e-12);
    QCOMPARE_NEAR(e.unused2, rest[5], 1e-12);
    QCOMPARE_NEAR(e.unused3, rest[6], 1e-12);
    QCOMPARE_NEAR(e.unused4, rest[7], 1e-12);
    QCOMPARE(e.endpoint, endpoint);
    QCOMPARE(e.TD5_comment[0], firstLabel);
    QVERIFY(e.volume.isEmpty());
    QCOMPARE(e.index, 0);
}

void TestReferenceFiles::toleranceLabels()
{
    // The labels stand in fields 7 to 12 of the "*item1" line. Its second label is "0" and its
    // third is empty, the two cases that fall back to a default.
    writeData(QStringLiteral("KLVTolerance.txt"),
              "KLVTolerance\nversion\t160\nnumItems\t2\n"
              "item1\tA\t3\t.1\t.1\t.1\t1\t2\t3\t4\t5\t6\t0\t0\t6\t1\t0\t0\t0\t0\tend\n"
              "*item1\tA\tna\tna\tna\tna\tone\t0\t\tfour\tfive\tsix\t0\t0\t6\t1\t0\t0\t0\t0\tend\n"
              "item2\tB\t3\t.1\t.1\t.1\t1\t2\t3\t4\t5\t6\t0\t0\t6\t1\t0\t0\t0\t0\tend\n");
    QVERIFY(Module1::LoadTolerance());
    QCOMPARE(Module1::gTolerance.size(), 2);
    const ToleranceClass &a = Module1::gTolerance.at(0);
    // "0" and empty give their own column's default; the other labels stay as written.
    QCOMPARE(a.TD5_comment, (std::array<QString, 3> {"one", "2/3", "Whole"}));
    QCOMPARE(a.TD50_comment, (std::array<QString, 3> {"four", "five", "six"}));
    const ToleranceClass &b = Module1::gTolerance.at(1); // no label line
    // Without a label line each look-up gives "0", so all six labels end up as the defaults.
    QCOMPARE(b.TD5_comment, ToleranceClass::defaultLabels());
    QCOMPARE(b.TD50_comment, ToleranceClass::defaultLabels());
}

void TestReferenceFiles::toleranceFileName_data()
{
    QTest::addColumn<QString>("preference");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("organ");

    // The preference names a file inside KLVData. Both "none" and an empty text stand for the
    // default file, while a name that does not exist is not replaced by the default and loads
    // nothing.
    QTest::newRow("default") << "KLVTolerance.txt" << true << "Default";
    QTest::newRow("none") << "none" << true << "Default";
    QTest::newRow("empty") << "" << true << "Default";
    QTest::newRow("another file") << "Mine.txt" << true << "Mine";
    QTest::newRow("missing file") << "Absent.txt" << false << "";
    QTest::newRow("a path is no file name") << "../Outside.txt" << false << "";
    // The marker stands for the temporary folder, which init() makes anew for each row after this
    // table has been built; the test fills it in.
    QTest::newRow("an absolute path is no file name")
        << QString(QStringLiteral("%1/Outside.txt")) << false << "";
}

void TestReferenceFiles::toleranceFileName()
{
    QFETCH(QString, preference);
    QFETCH(bool, read);
    QFETCH(QString, organ);

    const QByteArray head = "KLVTolerance\nversion\t160\nnumItems\t1\nitem1\t";
    // Each file has its own organ name, so the first entry of the table shows which file was read.
    // The fields after the organ are left out, which the reader accepts.
    writeData(QStringLiteral("KLVTolerance.txt"), head + "Default\n");
    writeData(QStringLiteral("Mine.txt"), head + "Mine\n");
    // A valid file one level above KLVData. Both path rows would find and load it if the path were
    // followed, so an empty table shows that the name was refused and not merely absent.
    QFile outside(m_dir->path() + QStringLiteral("/Outside.txt"));
    QVERIFY(outside.open(QIODevice::WriteOnly));
    outside.write(head + "Outside\n");
    outside.close();

    Module1::gPrefs.toleranceFile
        = preference.contains(QLatin1String("%1")) ? preference.arg(m_dir->path()) : preference;
    QCOMPARE(Module1::LoadTolerance(), read);
    QCOMPARE(Module1::gToleranceDataValid, read);
    // A refused or missing tolerance file is silent too; the false result and the valid flag are
    // the only signs of it.
    QVERIFY(Msg::history().isEmpty());
    if (read)
        QCOMPARE(Module1::gTolerance.at(0).organ, organ);
    else
        QVERIFY(Module1::gTolerance.isEmpty());
}

void TestReferenceFiles::toleranceDamagedBesideGoodBiology()
{
    ToleranceClass kept;
    kept.organ = QStringLiteral("kept");
    Module1::gTolerance = {kept};
    writeData(QStringLiteral("KLVBiology.txt"), "KLVBiology\nnumAcute\t1\nacute1\tX\t10\n");
    writeData(QStringLiteral("KLVTolerance.txt"), "KLVBiology\nnumItems\t1\n");
    // The result speaks for the biology file alone. It is true here although the tolerance file
    // was found damaged during the same call, so gToleranceDataValid has to be looked at
    // separately.
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gNumAcute, 1);
    QCOMPARE(m_beeps, 1);
    QCOMPARE(messages(),
             QStringList {QStringLiteral("The KLVTolerance file appears to be damaged.")});
    QVERIFY(!Module1::gToleranceDataValid);
    // As with the tissue sets, a damaged file leaves the old entries in place and only clears the
    // flag.
    QCOMPARE(Module1::gTolerance.size(), 1);
    QCOMPARE(Module1::gTolerance.at(0).organ, QStringLiteral("kept"));
}

void TestReferenceFiles::toleranceRoundTrip()
{
    QList<ToleranceClass> table;
    ToleranceClass a;
    a.organ = QStringLiteral("Spinal cord");
    a.endpoint = QStringLiteral("myelitis");
    // The values have more digits than the file keeps, so the round trip shows the rounding. The
    // doses are written in Gy with three decimals: 5000.04 cGy is 50.0004 Gy, is written as 50.000
    // and comes back as 5000. In the same way 4999.96 rises to 5000 and 123456.78 becomes
    // 123456.8.
    a.abRatio = 2.004;
    a.alpha = {0.03664, 0.1, 12.5};
    a.TD5_5 = {5000.04, 4999.96, 4700};
    a.TD50_5 = {7000, 0, 123456.78};
    a.TD5_comment = {QStringLiteral("5 cm"), QStringLiteral("10 cm"), QStringLiteral("20 cm")};
    a.LateRepair = 0.5;
    a.useLateRepair = true;
    a.DT = 4;
    a.DTk = 1.23456;
    a.unused1 = 1;
    a.unused4 = -2.5;
    table << a;
    ToleranceClass b; // default labels but an empty organ and end point
    b.abRatio = 3;
    table << b;

    const QString path = dataFolder() + QStringLiteral("/KLVTolerance.txt");
    QString error;
    QVERIFY2(Module1::WriteToleranceFile(path, table, &error), qPrintable(error));
    QVERIFY(Module1::LoadTolerance());
    QCOMPARE(Module1::gTolerance.size(), 2);

    const ToleranceClass &r = Module1::gTolerance.at(0);
    QCOMPARE(r.organ, a.organ);
    QCOMPARE(r.endpoint, a.endpoint);
    QCOMPARE_NEAR(r.abRatio, 2.0, 1e-12); // two decimals
    QCOMPARE_NEAR(r.alpha[0], 0.0366, 1e-12); // four decimals
    QCOMPARE_NEAR(r.alpha[2], 12.5, 1e-12);
    QCOMPARE_NEAR(r.TD5_5[0], 5000.0, 1e-12); // 0.1 cGy
    QCOMPARE_NEAR(r.TD5_5[1], 5000.0, 1e-12);
    QCOMPARE_NEAR(r.TD50_5[2], 123456.8, 1e-12);
    QCOMPARE(r.TD5_comment, a.TD5_comment);
    // The TD50 labels were never set on this entry, so they have to come back as the defaults and
    // not as copies of the TD5 labels.
    QCOMPARE(r.TD50_comment, ToleranceClass::defaultLabels());
    QCOMPARE_NEAR(r.LateRepair, 0.5, 1e-12);
    QVERIFY(r.useLateRepair);
    QCOMPARE_NEAR(r.DT, 4.0, 1e-12);
    QCOMPARE_NEAR(r.DTk, 1.2346, 1e-12);
    QCOMPARE_NEAR(r.unused1, 1.0, 1e-12);
    QCOMPARE_NEAR(r.unused4, -2.5, 1e-12);
    const ToleranceClass &s = Module1::gTolerance.at(1);
    // An empty text does not survive the round trip: an empty field is read as "0".
    QCOMPARE(s.organ, QStringLiteral("0"));
    QCOMPARE(s.endpoint, QStringLiteral("0"));

    // The written file is read in the current layout: its version is the running code's.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.at(0), QByteArray("KLVTolerance"));
    QCOMPARE(lines.at(1), QByteArray("version\t") + QByteArray::number(VersionCode));
    // The count stands at index 4 and the entries follow from index 5, each item line with its "*"
    // label line after it, which puts item2 at index 7.
    QCOMPARE(lines.at(4), QByteArray("numItems\t2"));
    QVERIFY(lines.at(5).startsWith("item1\tSpinal cord\t2.00\t"));
    QVERIFY(lines.at(6).startsWith("*item1\t"));
    QVERIFY(lines.at(7).startsWith("item2\t"));
}

void TestReferenceFiles::toleranceWriteFailureReported()
{
    QString error;
    QVERIFY(!Module1::WriteToleranceFile(dataFolder() + QStringLiteral("/no/such/folder.txt"),
                                         {ToleranceClass()}, &error));
    QVERIFY(!error.isEmpty());
    // A folder stands where the file would go.
    QVERIFY(QDir(dataFolder()).mkdir(QStringLiteral("Taken.txt")));
    // Emptied so that the text of the first failure cannot satisfy the check on the second one.
    error.clear();
    QVERIFY(!Module1::WriteToleranceFile(dataFolder() + QStringLiteral("/Taken.txt"),
                                         {ToleranceClass()}, &error));
    QVERIFY(!error.isEmpty());
    // The failed write must not have removed or replaced the folder that was in its way.
    QVERIFY(QFileInfo(dataFolder() + QStringLiteral("/Taken.txt")).isDir());
}

// ---- presets file ----

void TestReferenceFiles::presetFields()
{
    // preset10 stands before preset1 in the file, so a look-up that matched only the start of the
    // key would give the first preset the wrong line. A full line has 15 fields, from the key to
    // the two dose percentages.
    writeData(QStringLiteral("KLVPresets.txt"),
              "KLVPresets\nnumPresets\t10\n"
              "preset10\tTenth\tT\tSBRT\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
              "preset4\tP4\npreset5\tP5\npreset6\tP6\npreset7\tP7\npreset8\tP8\npreset9\tP9\n"
              "preset1\tConventional 60/30\t 60 Gy in 30 \tEBRT\t0\t6000\t30\t0\t5\t200\t0\t0\t1"
              "\t100\t100\n"
              "preset2\tI-125\tImplant\tPerm\t125\t14500.9\t1\t0\t7\t14500\t7.05\t0\t1.4"
              "\t90\t80\n");
    QVERIFY(Module1::LoadAltPresets());
    QCOMPARE(Module1::gNumPresets, 10);
    QCOMPARE(Module1::gPresets.size(), 10);

    const PresetClass &p = Module1::gPresets.at(0);
    QCOMPARE(p.menuName, QStringLiteral("Conventional 60/30"));
    // The blanks around the name are part of the field and are kept.
    QCOMPARE(p.name, QStringLiteral(" 60 Gy in 30 "));
    QCOMPARE(p.modality, QStringLiteral("EBRT"));
    QCOMPARE(p.isotope, 0);
    QCOMPARE(p.totalDose, 6000);
    QCOMPARE(p.numFractions, 30);
    QVERIFY(!p.BID);
    QCOMPARE(p.TxDaysPerWk, 5);
    QCOMPARE(p.dosePerFrac, 200);
    QCOMPARE(p.doseRate, 0.0);
    QCOMPARE(p.time, 0.0);
    QCOMPARE(p.RBE, 1.0);
    QCOMPARE(p.doseRxPct, 100.0);
    QCOMPARE(p.doseTxPct, 100.0);

    const PresetClass &q = Module1::gPresets.at(1);
    QCOMPARE(q.isotope, 125);
    QCOMPARE(q.totalDose, 14500); // the fraction is dropped
    QCOMPARE(q.doseRate, 7.05);
    QCOMPARE(q.RBE, 1.4);
    QCOMPARE(q.doseRxPct, 90.0);
    QCOMPARE(q.doseTxPct, 80.0);

    const PresetClass &missing = Module1::gPresets.at(2); // no "preset3" line
    QCOMPARE(missing.menuName, QStringLiteral("0"));
    QCOMPARE(missing.name, QStringLiteral("0"));
    QCOMPARE(missing.modality, QStringLiteral("0"));
    QCOMPARE(missing.totalDose, 0);
    QCOMPARE(missing.RBE, 0.0);
    QCOMPARE(Module1::gPresets.at(3).menuName, QStringLiteral("P4"));
    QCOMPARE(Module1::gPresets.at(3).numFractions, 0);
    QCOMPARE(Module1::gPresets.at(9).menuName, QStringLiteral("Tenth"));
    QCOMPARE(Module1::gPresets.at(9).modality, QStringLiteral("SBRT"));
}

void TestReferenceFiles::presetBID_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");

    // BID is on only for a number above zero. That differs from the switches of the tissue file,
    // where -1 also counts as on.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0.5") << "0.5" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("-1 is false here") << "-1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestReferenceFiles::presetBID()
{
    QFETCH(QString, text);
    QFETCH(bool, on);

    // The text goes into field 8, between the number of fractions and the treatment days; for the
    // "empty" row this leaves two tabs in a row.
    writeData(QStringLiteral("KLVPresets.txt"),
              "KLVPresets\nnumPresets\t1\npreset1\tM\tN\tEBRT\t0\t4500\t30\t" + text.toUtf8()
                  + "\t5\t150\n");
    QVERIFY(Module1::LoadAltPresets());
    QCOMPARE(Module1::gPresets.at(0).BID, on);
}

void TestReferenceFiles::presetsMissingLinesAndDamage()
{
    // Tag alone: true, no presets.
    writeData(QStringLiteral("KLVPresets.txt"), "KLVPresets\tx\n");
    QVERIFY(Module1::LoadAltPresets());
    QCOMPARE(Module1::gNumPresets, 0);
    QVERIFY(Module1::gPresets.isEmpty());

    writeData(QStringLiteral("KLVPresets.txt"), "KLVPresets\nnumPresets\t2\npreset1\tOne\n");
    QVERIFY(Module1::LoadAltPresets());
    // There is no preset2 line, yet the count stays at the 2 that the file declares.
    QCOMPARE(Module1::gNumPresets, 2);

    // A wrong tag keeps the list but not its count.
    writeData(QStringLiteral("KLVPresets.txt"), "KLVBiology\nnumPresets\t1\npreset1\tX\n");
    QVERIFY(!Module1::LoadAltPresets());
    QCOMPARE(m_beeps, 1);
    QCOMPARE(messages(),
             QStringList {QStringLiteral("The KLVPresets file appears to be damaged.")});
    // The two presets are those of the load before. Only the count is set to 0, so the list and
    // gNumPresets disagree after a damaged file.
    QCOMPARE(Module1::gPresets.size(), 2);
    QCOMPARE(Module1::gPresets.at(0).menuName, QStringLiteral("One"));
    QCOMPARE(Module1::gNumPresets, 0);

    // Cleared because the damaged file left a message, and the missing file below must add none.
    Msg::clearHistory();
    QVERIFY(QFile::remove(dataFolder() + QStringLiteral("/KLVPresets.txt")));
    QVERIFY(!Module1::LoadAltPresets());
    QVERIFY(Msg::history().isEmpty());
}

// ---- the files shipped in data/ ----

void TestReferenceFiles::shippedFilesReadAsAtStartUp()
{
    // The skip has to stand in the test itself, since QSKIP returns from the function it is used
    // in.
    if (!useShippedData())
        QSKIP("no shipped KLVData found (set KALVORA_SOURCE_DIR or build kalvora_data)");
    QVERIFY(Module1::LoadBiology());
    QVERIFY(Module1::LoadAltPresets());
    QVERIFY2(Msg::history().isEmpty(), qPrintable(messages().join(QLatin1Char('\n'))));
    QVERIFY(Module1::gFileDataValid);
    QVERIFY(Module1::gToleranceDataValid);
    QVERIFY(Module1::gNumAcute > 0);
    QVERIFY(Module1::gNumLate > 0);
    // After a good load each count equals the length of its list; the shipped files must meet this
    // for all four lists.
    QCOMPARE(Module1::gNumAcute, qint32(Module1::gAcute.size()));
    QCOMPARE(Module1::gNumLate, qint32(Module1::gLate.size()));
    QCOMPARE(Module1::gNumTolerances, qint32(Module1::gTolerance.size()));
    QCOMPARE(Module1::gNumPresets, qint32(Module1::gPresets.size()));
    // No entry is a stand-in for a missing line.
    for (const KLVClass &s : Module1::gAcute + Module1::gLate) {
        // A name of "0" is what a set without a line gets, so it would point to a count higher
        // than the lines present. The range checks below then hold each ratio between its own
        // limits.
        QVERIFY2(s.name != QLatin1String("0") && s.abRatio > 0, qPrintable(s.name));
        QVERIFY2(s.abRatioMin <= s.abRatio && s.abRatio <= s.abRatioMax, qPrintable(s.name));
        QVERIFY2(s.Thalf > 0, qPrintable(s.name));
    }
    for (const ToleranceClass &e : Module1::gTolerance) {
        QVERIFY2(e.organ != QLatin1String("0") && e.endpoint != QLatin1String("0"),
                 qPrintable(e.organ));
        // The same relation that the reader uses for layouts without these fields, DT as twice a/b
        // and DTk as 1, must hold for the values written out in the shipped file.
        QVERIFY2(e.abRatio > 0 && e.DTk == 1 && e.DT == 2 * e.abRatio, qPrintable(e.organ));
    }
    for (const PresetClass &p : Module1::gPresets)
        QVERIFY2(p.menuName != QLatin1String("0") && p.totalDose > 0, qPrintable(p.menuName));
}

void TestReferenceFiles::shippedTissueSets()
{
    if (!useShippedData())
        QSKIP("no shipped KLVData found (set KALVORA_SOURCE_DIR or build kalvora_data)");
    QVERIFY(Module1::LoadBiology());

    const KLVClass *hn
        = findSet(Module1::gAcute, QStringLiteral("Head and neck squamous cell carcinoma"));
    QVERIFY(hn);
    QCOMPARE(hn->abRatio, 10.0);
    QCOMPARE(hn->alpha, 0.35);
    QCOMPARE(hn->Tpot, 3.0);
    QCOMPARE(hn->Thalf, 1.5);
    // K = ln 2 / (alpha Tpot): 0.660 Gy a day for alpha 0.35, Tpot 3 d.
    QCOMPARE_NEAR(hn->k, std::log(2.0) / (0.35 * 3.0), 1e-3);
    // The formula gives 0.6601 and the file holds the rounded 0.660, so the check against the
    // formula allows 0.001 while this one is tight.
    QCOMPARE_NEAR(hn->k, 0.660, 1e-9);
    QCOMPARE(hn->KLVdPower, 1.538);
    QCOMPARE(hn->KLVTNPower, -0.169);

    const KLVClass *prostate = findSet(Module1::gAcute, QStringLiteral("Prostate carcinoma"));
    QVERIFY(prostate);
    QCOMPARE(prostate->abRatio, 1.5);
    QCOMPARE(prostate->abRatioMin, 1.2);
    QCOMPARE(prostate->abRatioMax, 3.1);
    QCOMPARE(prostate->alpha, 0.15);
    QCOMPARE(prostate->Tpot, 42.0);
    QCOMPARE(prostate->Thalf, 0.27);

    // The two cord entries differ in their ratio, 2 against 4, so they are looked up by their full
    // names.
    const KLVClass *cord
        = findSet(Module1::gLate, QStringLiteral("Spinal cord (cervical, thoracic)"));
    QVERIFY(cord);
    QCOMPARE(cord->abRatio, 2.0);
    const KLVClass *lumbar = findSet(Module1::gLate, QStringLiteral("Spinal cord (lumbar)"));
    QVERIFY(lumbar);
    QCOMPARE(lumbar->abRatio, 4.0);
    // Adding the lists makes a temporary one, which the range-based for keeps alive until the loop
    // ends; pointers into it must not be kept beyond that.
    for (const KLVClass &s : Module1::gAcute + Module1::gLate) {
        // The LQ-L tangent at DT = 2 a/b: gamma/alpha = 2 DT / (a/b) + 1 = 5.
        QCOMPARE_NEAR(s.DT, 2 * s.abRatio, 1e-12);
        QCOMPARE_NEAR(s.gaRatio, 2 * s.DT / s.abRatio + 1, 1e-12);
    }
}

void TestReferenceFiles::shippedToleranceTable()
{
    if (!useShippedData())
        QSKIP("no shipped KLVData found (set KALVORA_SOURCE_DIR or build kalvora_data)");
    // The tolerance table is read as part of this call, so no separate LoadTolerance() is needed.
    QVERIFY(Module1::LoadBiology());
    QCOMPARE(Module1::gNumTolerances, 22);

    const ToleranceClass *lung = findOrgan(QStringLiteral("Lung"));
    QVERIFY(lung);
    QCOMPARE(lung->endpoint, QStringLiteral("pneumonitis"));
    QCOMPARE(lung->TD5_5, (std::array<double, 3> {4500, 3000, 1750}));
    QCOMPARE(lung->TD50_5, (std::array<double, 3> {6500, 4000, 2450}));
    const ToleranceClass *heart = findOrgan(QStringLiteral("Heart"));
    QVERIFY(heart);
    QCOMPARE(heart->TD5_5, (std::array<double, 3> {6000, 4500, 4000}));
    // A dash of the table: no value.
    const ToleranceClass *bladder = findOrgan(QStringLiteral("Bladder"));
    QVERIFY(bladder);
    QCOMPARE(bladder->TD5_5, (std::array<double, 3> {0, 8000, 6500}));
    QCOMPARE(bladder->TD50_5[0], 0.0);
    const ToleranceClass *cord = findOrgan(QStringLiteral("Spinal cord"));
    QVERIFY(cord);
    QCOMPARE(cord->TD5_comment[0], QStringLiteral("5 cm"));
    QCOMPARE(cord->TD50_comment[2], QStringLiteral("20 cm"));
    QCOMPARE(cord->TD50_5[2], 0.0);

    // Independent check of the whole-organ TD5/5: the Lyman-Kutcher-Burman fits of the same
    // data give TD50 (1 - 1.645 m) within about 1 Gy (Burman et al. 1991).
    struct Fit
    {
        const char *organ;
        double td50Gy, m;
    };
    const Fit fits[]
        = {{"Lung", 24.5, 0.18}, {"Heart", 48, 0.10},   {"Liver", 40, 0.15}, {"Brain", 60, 0.15},
           {"Rectum", 80, 0.15}, {"Bladder", 80, 0.11}, {"Lens", 18, 0.27}};
    for (const Fit &f : fits) {
        const ToleranceClass *e = findOrgan(QString::fromLatin1(f.organ));
        QVERIFY2(e, f.organ);
        // 1.645 is the normal quantile for 5 %. For the lung it gives 24.5 x (1 - 1.645 x 0.18) =
        // 17.25 Gy, about 1725 cGy, against 1750 in the table, which is inside the 100 cGy
        // allowed.
        const double lkbTD5 = f.td50Gy * (1 - 1.645 * f.m) * 100; // cGy
        // Index 2 is the whole organ; the first two entries are partial volumes, to which these
        // fits do not apply.
        QVERIFY2(std::fabs(e->TD5_5[2] - lkbTD5) <= 100.0, f.organ);
    }

    // The shipped alpha puts the Poisson NTCP exp(-N0 exp(-alpha BED)) at 5 % and 50 % on
    // TD5/5 and TD50/5 of the whole lung (2 Gy fractions).
    const double bedFactor = 1 + 2.0 / lung->abRatio;
    const double bed5 = lung->TD5_5[2] / 100 * bedFactor;
    const double bed50 = lung->TD50_5[2] / 100 * bedFactor;
    // N0 is solved from the 5 % point and then used at the 50 % point, so only alpha is left to be
    // tested. For a/b of 3 the two BED values are 29.17 and 40.83 Gy, and alpha has to be close to
    // 0.125 for the result to be 0.5.
    const double n0 = -std::log(0.05) * std::exp(lung->alpha[2] * bed5);
    const double ntcp50 = std::exp(-n0 * std::exp(-lung->alpha[2] * bed50));
    QVERIFY2(std::fabs(ntcp50 - 0.5) < 0.001, qPrintable(QString::number(ntcp50)));
}

void TestReferenceFiles::shippedPresets()
{
    if (!useShippedData())
        QSKIP("no shipped KLVData found (set KALVORA_SOURCE_DIR or build kalvora_data)");
    QVERIFY(Module1::LoadAltPresets());

    // Collects the modalities in use, so the loop further down can require at least one preset for
    // each of the six.
    QSet<QString> modalities;
    for (const PresetClass &p : Module1::gPresets) {
        modalities.insert(p.modality);
        QCOMPARE(p.RBE, 1.0);
        // Total dose and dose per fraction agree to the cGy the integer fields hold.
        QVERIFY2(std::abs(p.totalDose - p.numFractions * p.dosePerFrac) <= p.numFractions,
                 qPrintable(p.menuName));
    }
    for (const char *m : {"EBRT", "SRS", "SBRT", "HDR", "LDR", "Perm"})
        QVERIFY2(modalities.contains(QString::fromLatin1(m)), m);

    // Returns a pointer into gPresets, good until the next load, or null when no menu name matches
    // exactly.
    auto find = [](const QString &menuName) -> const PresetClass * {
        for (const PresetClass &p : Module1::gPresets)
            if (p.menuName == menuName)
                return &p;
        return nullptr;
    };
    // 30 x 2 Gy: BED 72 Gy at alpha/beta 10.
    const PresetClass *conventional = find(QStringLiteral("EBRT 60 Gy/30 (conventional)"));
    QVERIFY(conventional);
    const double d = conventional->dosePerFrac / 100.0;
    QCOMPARE_NEAR(conventional->numFractions * d * (1 + d / 10), 72.0, 1e-12);
    // 3 x 18 Gy: BED 151.2 Gy at 10.
    const PresetClass *lung = find(QStringLiteral("SBRT 54 Gy/3 (lung)"));
    QVERIFY(lung);
    // Works with a literal 18 Gy and takes only the number of fractions from the file; the next
    // check ties the dose in the file to that figure.
    QCOMPARE_NEAR(lung->numFractions * 18 * (1 + 18 / 10.0), 151.2, 1e-12);
    QCOMPARE(lung->dosePerFrac, 1800);
    // Initial dose rates of the permanent implants: R0 = D ln 2 / half-life (TG-43U1).
    const PresetClass *iodine = find(QStringLiteral("Perm I-125 145 Gy (prostate)"));
    QVERIFY(iodine);
    QCOMPARE(iodine->isotope, 125);
    // The dose is in cGy and the half-life of 59.40 days is turned into hours, so the rate is in
    // cGy per hour: 14500 x 0.6931 / 1425.6 = 7.05.
    QCOMPARE_NEAR(iodine->doseRate, 14500 * std::log(2.0) / (59.40 * 24), 1e-3);
    const PresetClass *palladium = find(QStringLiteral("Perm Pd-103 125 Gy (prostate)"));
    QVERIFY(palladium);
    QCOMPARE(palladium->isotope, 103);
    // The same formula with the shorter half-life gives 12500 x 0.6931 / 407.8, about 21.25 cGy
    // per hour.
    QCOMPARE_NEAR(palladium->doseRate, 12500 * std::log(2.0) / (16.991 * 24), 1e-3);
    const PresetClass *ldr = find(QStringLiteral("LDR 60 Gy at 0.5 Gy/h Cs-137"));
    QVERIFY(ldr);
    // Rate and time must give the total dose of 6000 cGy, as 50 cGy per hour over 120 hours does.
    // The product is what is tested, not the two values one by one.
    QCOMPARE_NEAR(ldr->doseRate * ldr->time, 6000.0, 1e-12);
}

KALVORA_TEST(TestReferenceFiles)
#include "tst_reference_files.moc"
