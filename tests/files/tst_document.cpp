#include "common/ByteLayout.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "files/DocumentFixtures.h"
#include "files/KLVDocument.h"
#include "files/PlanFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "model/PlanNotices.h"
#include "model/StreamIO.h"
#include "model/Version.h"
#include "model/WindowHooks.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>

using namespace DocumentFixtures;

namespace {

// Bytes of one isoeffect set record: 16 Booleans, 8 Int32, 16 Doubles, 8 colour texts of
// 6 hexadecimal digits behind "&h" (or "000000").
constexpr int kIsoEffectRecordBytes = 16 + 8 * 4 + 16 * 8 + 6 * 9 + 2 * 7;

// Runs the program's own writer over the current globals and returns the bytes it made. A refused
// save gives an empty array, so a caller that goes on to read at fixed offsets must check the size
// first, as defaultDocumentLayout does.
QByteArray writeDocument()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    if (!Module1::SaveFile(&s))
        return QByteArray();
    return bytes;
}

// Feeds bytes to the program's reader and returns its verdict. The target is the global plan, so
// callers take any snapshot they need before the call. QBuffer works on an array it may modify,
// hence the local copy of the const argument. Messages the reader raises stay in Msg::history for
// the caller to check.
bool loadDocument(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    return Module1::LoadFile(&s);
}

// Measures a course record by writing it, because the record carries texts such as the course name
// and so has no fixed length. defaultDocumentBlocksFollowTheTexts uses the result to step from one
// record to the next.
int recordBytes(const RegimenClass &c)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream s(&buffer);
    s.setByteOrder(QDataStream::BigEndian);
    c.Write(s);
    return int(bytes.size());
}

// What every successful read must leave in the plan, whatever the document held.
QString planInvariantBroken()
{
    using namespace Module1;
    // The checks run in order and the first broken rule is returned as text; an empty string means
    // that all of them hold. The active course is an index into the eight courses, so 0 to 7 are
    // its only values.
    if (gCourseNum < 0 || gCourseNum > 7)
        return QStringLiteral("active course %1").arg(gCourseNum);
    if (gModel < 0 || gModel > 1)
        return QStringLiteral("model %1").arg(gModel);
    if (gWhichPlot < 0 || gWhichPlot > 9 || gWhichPreview < 0 || gWhichPreview > 5)
        return QStringLiteral("plot or preview index");
    if (gFontSizeIndex < 0 || gFontSizeIndex > 11 || gCalendarFontSizeIndex < 0
        || gCalendarFontSizeIndex > 11)
        return QStringLiteral("font size index");
    if (gLQModeAcute < 0 || gLQModeAcute > 1 || gLQModeLate < 0 || gLQModeLate > 1)
        return QStringLiteral("LQ mode");
    // The upper bound of the tolerance index comes from the table in memory, not from the
    // document. With four rows, -1 to 3 pass; with an empty table only -1 does, since 0 is already
    // past the end.
    if (gTDColumn < 5 || gTDColumn > 10 || gTDindex < -1 || gTDindex >= gTolerance.size())
        return QStringLiteral("tolerance column or index");
    if (gIsoEffectPlotData.size() != 16)
        return QStringLiteral("isoeffect sets %1").arg(gIsoEffectPlotData.size());
    // This must come before the loop over the points further down, which uses the length of gXData
    // to index both lists. With unequal lengths that loop could run past the end of gYData.
    if (gXData.size() != gYData.size())
        return QStringLiteral("data point lists differ in length");
    // Each course must carry its own slot number, whatever number the record in the document held,
    // and its type and sequence must stay within 0 to 5 and 0 to 2.
    for (int i = 0; i < 8; ++i) {
        if (gCourse[i].courseNum != i)
            return QStringLiteral("course %1 has courseNum %2").arg(i).arg(gCourse[i].courseNum);
        if (gCourse[i].type < 0 || gCourse[i].type > 5 || gCourse[i].sequence < 0
            || gCourse[i].sequence > 2)
            return QStringLiteral("course %1 type or sequence").arg(i);
    }
    for (const IsoEffectClass &set : gIsoEffectPlotData)
        if (set.courseNum < 0 || set.courseNum > 7)
            return QStringLiteral("isoeffect set course");
    // isfinite turns away both infinities and NaN. A range test written like the ones above would
    // let NaN through, because every ordered comparison with it is false.
    for (double v : {gKLV,
                     gTDDosePerFraction,
                     gABAcute,
                     gABLate,
                     gPlotLowY,
                     gPlotHiY,
                     gPlotLateFactor,
                     g2WeekOutlookStartDate,
                     gDestWidth,
                     gDestHeight,
                     gDestLeft,
                     gDestTop,
                     gDTAcute,
                     gDTLate,
                     gIsoEffectTDmax,
                     gIsoEffectDpFmax,
                     gDTkAcute,
                     gDTkLate,
                     gGARatioAcute,
                     gGARatioLate})
        if (!std::isfinite(v))
            return QStringLiteral("a setting is not finite");
    // The points are checked pair by pair. Negative values are accepted here, in line with the
    // repairs row that keeps a data point of -3.
    for (int i = 0; i < gXData.size(); ++i)
        if (!std::isfinite(gXData[i]) || !std::isfinite(gYData[i]))
            return QStringLiteral("a data point is not finite");
    // After a read only the two capital letters may remain. genderRepair shows how other spellings
    // are brought to one of them.
    if (gPatient.gender != QLatin1String("M") && gPatient.gender != QLatin1String("F"))
        return QStringLiteral("gender '%1'").arg(gPatient.gender);
    return QString();
}

} // namespace

// The klv plan document (writer, reader, version gates, repairs, damaged documents) and the
// commands that save it.
class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once, before the first test and before any data function.
    void initTestCase() { useTestPaths(); }
    // Runs before every data row, not just once for each test function, so rows can't see what an
    // earlier row left in the globals or on disk.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the slot of the same name ending in _data: the data slot runs
    // first and lists the rows, then the test runs once for each row with init and cleanup around
    // it. Data slots therefore run before the init of their rows and can't count on the state it
    // sets up.
    void defaultDocumentLayout_data();
    void defaultDocumentLayout();
    void defaultDocumentBlocksFollowTheTexts();
    void writerMatchesIndependentLayout();
    void roundTripFullPlan();
    void versionGates_data();
    void versionGates();
    void courseRecordCounts_data();
    void courseRecordCounts();
    void repairs_data();
    void repairs();
    void genderRepair_data();
    void genderRepair();
    void startDateRepairOnlyForCourses();
    void countsBeyondTheModel_data();
    void countsBeyondTheModel();
    void documentOfNoKnownCodeIsRefused_data();
    void documentOfNoKnownCodeIsRefused();
    void valueNoEditorAcceptsIsRefused_data();
    void valueNoEditorAcceptsIsRefused();
    void valuesTheEditorsAllowStillRead_data();
    void valuesTheEditorsAllowStillRead();
    void coursesTheEditorWritesStillRead_data();
    void coursesTheEditorWritesStillRead();
    void foreignOrEmptyInput_data();
    void foreignOrEmptyInput();
    void truncatedAtEveryByte();
    void flippedBytesNeverCorruptThePlan();
    void noStream();
    void fileReadAndWrite();
    void courseCountAboveThePlan_data();
    void courseCountAboveThePlan();
    void everyVersionEndsAtItsLastBlock_data();
    void everyVersionEndsAtItsLastBlock();

    void buildFileName_data();
    void buildFileName();
    void defaultDocumentName_data();
    void defaultDocumentName();
    void documentNameIsOneSafeComponent_data();
    void documentNameIsOneSafeComponent();
    void patientsFolder_data();
    void patientsFolder();
    void saveShowsDialogEveryTime();
    void saveUnderTheChosenName();
    void cancelWritesNothing();
    void failedSaveSaysSoAndKeepsName();
    void noDialogCountsAsCancel();
    void proposedNameFitsTheFileSystem_data();
    void proposedNameFitsTheFileSystem();
    void chosenNameHoldingNulIsRefused();

private:
    // Both pointers are owned here: init creates the objects and cleanup deletes them, so they are
    // valid only while a test row runs.
    QTemporaryDir *m_dir = nullptr;
    TemporaryHome *m_home = nullptr;
    QList<SaveDialogRequest> m_requests;
    QString m_answer;
    // One title for each notice that the document name changed. A save that fails or is cancelled
    // must leave the list empty.
    QStringList m_titles;
    // Kept so that installDialog can drop the former connection. Without that, each further call
    // would add another listener and one notice would be recorded several times.
    QMetaObject::Connection m_titleNotices;
    void installDialog();
};

// Puts the globals, the message record and the folders into a known state. The tolerance table is
// emptied in a step of its own, so tests that load a full plan after a reset give it four rows;
// otherwise the document's index of 2 would lie past the table and be read as -1.
void TestDocument::init()
{
    Module1::InitGlobals();
    Module1::gTolerance.clear();
    // The handler answers each message with 0 at once, so no test waits for a user. The messages
    // can still be counted and read through Msg::history.
    Msg::setHandler([](const Msg::Request &) { return 0; });
    Msg::clearHistory();
    m_dir = new QTemporaryDir;
    // The data root is moved into the temporary directory before a test can ask for a folder,
    // which keeps the files these tests make out of the real data folders.
    Paths::setDataRootForTesting(m_dir->path());
    m_home = new TemporaryHome;
    m_requests.clear();
    m_titles.clear();
    m_answer.clear();
}

// Undoes init, roughly backwards. The window hooks go first because the dialog hook captures this
// object, and the data root is released before its directory is removed. Deleting the
// QTemporaryDir also deletes the files written into it.
void TestDocument::cleanup()
{
    WindowHooks::clearWindows();
    Paths::setDataRootForTesting(QString());
    Msg::setHandler({});
    delete m_home;
    m_home = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

// Must be called by tests that expect a dialog to answer. The hook captures this object rather
// than the answer, so a test may set or change m_answer after installing it and the next save uses
// the new value.
void TestDocument::installDialog()
{
    // In place of the plan window's dialog and title.
    WindowHooks::plan().saveDialog = [this](const SaveDialogRequest &r) {
        m_requests.append(r);
        return m_answer;
    };
    // The title the plan window shows for the document name announced.
    QObject::disconnect(m_titleNotices);
    // The title is built from gFileName at the moment of the notice, so it comes out right only if
    // the save command stores the new name before it announces it. Notices about other parts of
    // the plan are passed over by the flag test.
    m_titleNotices = QObject::connect(
        &PlanNotices::Notices::instance(), &PlanNotices::Notices::planChanged,
        [this](PlanNotices::Parts parts) {
            if (parts & PlanNotices::DocumentName)
                m_titles.append(QStringLiteral("Kalvora: ") + Module1::gFileName);
        });
}

// Each row names a position in the document of a freshly reset plan, how to read it, and the value
// due there. Positions are a block's start plus an index times the size of its values: 4 bytes for
// an Int32, 8 for a Double and 1 for a Boolean. The fourth Int32, for instance, lies at the block
// start plus 3 * 4.
void TestDocument::defaultDocumentLayout_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("expected");

    const int ints = KLVDocument::kIntBlockOffset;
    const int doubles = KLVDocument::kDoubleBlockOffset;
    const int bools = KLVDocument::kBoolBlockOffset;
    const int texts = KLVDocument::kTextBlockOffset;
    QTest::newRow("version code first") << 0 << "int" << QVariant(VersionCode);
    QTest::newRow("active course opens block 2") << ints << "int" << QVariant(0);
    QTest::newRow("course count 8") << ints + 3 * 4 << "int" << QVariant(8);
    QTest::newRow("plot last x") << ints + 4 * 4 << "int" << QVariant(50);
    QTest::newRow("plot width (group B)") << ints + 7 * 4 << "int" << QVariant(500);
    QTest::newRow("number of y decades") << ints + 12 * 4 << "int" << QVariant(12);
    QTest::newRow("tolerance column") << ints + 13 * 4 << "int" << QVariant(5);
    QTest::newRow("tolerance index") << ints + 14 * 4 << "int" << QVariant(-1);
    QTest::newRow("source width (group C)") << ints + 17 * 4 << "int" << QVariant(500);
    QTest::newRow("x decades") << ints + 21 * 4 << "int" << QVariant(2);
    // Reserved places are written as zeros. They still take up space, so leaving one out would
    // shift everything that follows it.
    QTest::newRow("reserved Int32 23") << ints + 22 * 4 << "int" << QVariant(0);
    QTest::newRow("last reserved Int32") << ints + 30 * 4 << "int" << QVariant(0);
    QTest::newRow("TD dose per fraction") << doubles + 8 << "double" << QVariant(180.0);
    QTest::newRow("acute alpha/beta") << doubles + 2 * 8 << "double" << QVariant(10.0);
    QTest::newRow("late alpha/beta") << doubles + 3 * 8 << "double" << QVariant(3.0);
    QTest::newRow("plot high y") << doubles + 6 * 8 << "double" << QVariant(200.0);
    QTest::newRow("acute DT") << doubles + 13 * 8 << "double" << QVariant(20.0);
    QTest::newRow("isoeffect TD max (group B)") << doubles + 16 * 8 << "double" << QVariant(100.0);
    QTest::newRow("acute gamma/alpha") << doubles + 20 * 8 << "double" << QVariant(5.0);
    QTest::newRow("last reserved Double") << doubles + 23 * 8 << "double" << QVariant(0.0);
    QTest::newRow("plot auto y") << bools << "bool" << QVariant(1);
    QTest::newRow("patient e-mail allowed") << bools + 7 << "bool" << QVariant(1);
    QTest::newRow("plot n") << bools + 15 << "bool" << QVariant(0);
    QTest::newRow("plot NTCP as BED (group E)") << bools + 36 << "bool" << QVariant(1);
    QTest::newRow("reserved Boolean 40") << bools + 39 << "bool" << QVariant(0);
    // A text is a length byte followed by its characters. Here "none" takes 1 + 4 = 5 bytes, so
    // the second text starts at 5 and the third at 10. These offsets hold only while the first two
    // texts have this length.
    QTest::newRow("acute tissue name opens block 5") << texts << "text" << QVariant("none");
    QTest::newRow("late tissue name") << texts + 5 << "text" << QVariant("none");
    QTest::newRow("empty revision") << texts + 10 << "text" << QVariant("");
}

void TestDocument::defaultDocumentLayout()
{
    QFETCH(int, offset);
    QFETCH(QString, kind);
    QFETCH(QVariant, expected);
    const QByteArray doc = writeDocument();
    // Catches the empty array of a failed save and makes sure that the blocks of fixed size are
    // all there before they are read by offset.
    QVERIFY(doc.size() > KLVDocument::kTextBlockOffset);
    // The kind column picks the reader. A Boolean is compared as its byte value, so a stored 255
    // would fail where 1 is expected, though both count as true.
    if (kind == QLatin1String("int"))
        QCOMPARE(int32At(doc, offset), expected.toInt());
    else if (kind == QLatin1String("double"))
        QCOMPARE(doubleAt(doc, offset), expected.toDouble());
    else if (kind == QLatin1String("bool"))
        QCOMPARE(int(quint8(doc.at(offset))), expected.toInt());
    else
        QCOMPARE(pstringAt(doc, offset), expected.toString());
}

// Walks the default document from the text block to its end. Nothing behind the texts has a fixed
// offset, so each step must add the exact length of what it passed; one wrong length makes the
// reads after it land in the wrong place and the last comparison fail.
void TestDocument::defaultDocumentBlocksFollowTheTexts()
{
    const QByteArray doc = writeDocument();
    int at = KLVDocument::kTextBlockOffset;
    QStringList texts;
    // The text block holds 48 texts. The length byte is taken as unsigned, because a length of 128
    // or more would otherwise turn negative and move the position backwards.
    for (int i = 0; i < 48; ++i) {
        texts.append(pstringAt(doc, at));
        at += 1 + quint8(doc.at(at));
    }
    // Texts 22 and 23 are the plain "000000" colours, while the other colours have "&h" in front.
    // This is why the record size at the top of the file has to allow for two forms of colour
    // text.
    QCOMPARE(texts.at(22), QStringLiteral("000000"));
    QCOMPARE(texts.at(23), QStringLiteral("000000"));
    QCOMPARE(texts.at(16), StreamIO::colorText(Module1::gAcuteColor));
    QCOMPARE(texts.at(40), QStringLiteral("System"));
    for (int i = 42; i < 48; ++i)
        QCOMPARE(texts.at(i), QStringLiteral("none"));

    // Block 6: the equivalent course and eight courses, each stamped with this build's code.
    QCOMPARE(int32At(doc, at), VersionCode);
    // The equivalent course comes before the eight numbered ones and uses the same record form, so
    // its length is measured in the same way.
    at += recordBytes(Module1::gAlt);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(int32At(doc, at), VersionCode);
        at += recordBytes(Module1::gCourse[i]);
    }
    QCOMPARE(int32At(doc, at), 0); // no user holidays
    at += 4;
    // A count leads the data points. The first y is the second Double behind it, at 4 + 8, and
    // each point adds 16 bytes.
    QCOMPARE(int32At(doc, at), int(Module1::gXData.size()));
    QCOMPARE(doubleAt(doc, at + 4 + 8), Module1::gYData.at(0));
    at += 4 + 16 * int(Module1::gXData.size());
    // Sixteen isoeffect sets of 16 + 32 + 128 + 54 + 14 = 244 bytes each follow their count, which
    // makes 4 + 3904 bytes for this last block.
    QCOMPARE(int32At(doc, at), 16);
    at += 4 + 16 * kIsoEffectRecordBytes;
    // The walk must end exactly at the end of the document: the writer leaves nothing behind the
    // last set, and the reader treats extra bytes there as damage.
    QCOMPARE(at, int(doc.size()));
}

// Compares the writer with Builder, which lays the same plan out on its own. A round trip alone
// would miss an error made alike in writer and reader; this comparison shows it. The plan has to
// be filled first, because both sides take their values from the globals.
void TestDocument::writerMatchesIndependentLayout()
{
    fillPlan();
    const QByteArray written = writeDocument();
    const QByteArray laidOut = Builder(VersionCode).bytes();
    // The sizes are compared first so that one index is valid in both arrays, and a missing or
    // extra field shows as a length error. The loop then reports where the first difference lies,
    // which can be matched against the layout.
    QCOMPARE(written.size(), laidOut.size());
    for (int i = 0; i < written.size(); ++i)
        if (written.at(i) != laidOut.at(i))
            QFAIL(qPrintable(QStringLiteral("first difference at byte %1").arg(i)));
}

// Saves a full plan, resets the globals and loads the document. Because of the reset, a field that
// was not written or not read shows up as a default value when the two snapshots are compared.
void TestDocument::roundTripFullPlan()
{
    fillPlan();
    const QByteArray before = planBytes();
    const QByteArray doc = writeDocument();
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    // The file name is not part of the document, so loading from a stream must leave it alone. The
    // last comparison of this test checks that.
    Module1::gFileName = QStringLiteral("kept.klv");
    QVERIFY(loadDocument(doc));
    QCOMPARE(planBytes(), before);
    QVERIFY(Msg::history().isEmpty());

    // A few values checked directly, so a field lost both ways would still show.
    using namespace Module1;
    QCOMPARE(gCourseNum, 3);
    QCOMPARE(gTDindex, 2);
    QCOMPARE(gLQModeLate, 1);
    QCOMPARE(gDTkLate, 0.8);
    QCOMPARE(gResidentName, QStringLiteral("Dr Résident"));
    QCOMPARE(gMinorGridColor, QColor(230, 231, 232));
    QCOMPARE(gBEDColor[15], QColor(150, 105, 76));
    QCOMPARE(gPatient.emailcc, QStringLiteral("cc@example.org"));
    QCOMPARE(gPatient.emailOK, false);
    QCOMPARE(gAlt.numFractions, 28);
    QCOMPARE(gCourse[6].name, QStringLiteral("Course 7"));
    QCOMPARE(gCourse[6].startDate, DateTime::fromYMD(2027, 3, 7, 12));
    QCOMPARE(gUserHolidays.dateList.size(), 2); // only the skip days travel
    QCOMPARE(gUserHolidays.dateList.at(1).comment, QStringLiteral("user defined 2"));
    QCOMPARE(gUserHolidays.dateList.at(1).year, 2027);
    QCOMPARE(gXData, QList<double>({100, 200, 300}));
    QCOMPARE(gYData, QList<double>({0.5, 0.25, 0.125}));
    QCOMPARE(gIsoEffectPlotData[15].abRatio, 16.5);
    QCOMPARE(gIsoEffectPlotData[15].courseNum, 7);
    QCOMPARE(gFileName, QStringLiteral("kept.klv"));
}

// Lists for each group of fields the last version code without it, and what the reader does when
// it is missing. The two outcomes differ: some groups leave the open plan's value standing, others
// put in a value of the reader's own.
void TestDocument::versionGates_data()
{
    // expect: "document" (the document's value), "plan" (the plan keeps its value) or "fixed"
    // (the reader's own value for documents without the group).
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expect");

    // Each entry gives two rows, one on either side of the gate. "KLV exponents" with 103 expects
    // the fixed values at code 103 and the document's values at code 104.
    const struct
    {
        const char *group;
        int lastWithout;
        const char *without;
    } gates[] = {
        {"KLV exponents", 103, "fixed"},  {"user holidays", 104, "plan"},
        {"string group B", 105, "plan"},  {"holiday year", 108, "fixed"},
        {"string group C", 112, "plan"},  {"Int32 group B", 113, "plan"},
        {"Boolean group B", 124, "plan"}, {"data points", 125, "plan"},
        {"BED colours", 126, "plan"},     {"grid colours", 127, "fixed"},
        {"Boolean group C", 128, "plan"}, {"Int32 group C", 129, "plan"},
        {"heavy run", 130, "plan"},       {"Boolean group D", 131, "plan"},
        {"dashed run", 131, "plan"},      {"Double group B", 135, "plan"},
        {"isoeffect sets", 136, "plan"},  {"LQ modes", 137, "fixed"},
        {"Boolean group E", 138, "plan"},
    };
    for (const auto &g : gates) {
        QTest::addRow("%s absent at %d", g.group, g.lastWithout)
            << QString::fromLatin1(g.group) << g.lastWithout << QString::fromLatin1(g.without);
        QTest::addRow("%s present at %d", g.group, g.lastWithout + 1)
            << QString::fromLatin1(g.group) << g.lastWithout + 1 << QStringLiteral("document");
    }
    // The grid colours have three outcomes, not two. At code 112 the plan keeps its colours, at
    // 127 the reader sets its own greys, and from 128 the document supplies them.
    QTest::newRow("grid colours kept before string group C") << "grid colours" << 112 << "plan";
    // Code 138 already has the LQ modes but not yet Boolean group E. These two rows hold the gates
    // apart, so that nobody joins them into one.
    QTest::newRow("LQ modes are in a code 138 document without Boolean group E")
        << "LQ modes" << 138 << "document";
    QTest::newRow("Boolean group E absent at 138 with the LQ modes")
        << "Boolean group E" << 138 << "plan";
}

// Reads a document of the given code into a plan with different values and checks one group of
// fields. The values come from three sources that must be told apart: the document, the plan as it
// stood before the load, and constants in the reader.
void TestDocument::versionGates()
{
    QFETCH(QString, group);
    QFETCH(int, version);
    QFETCH(QString, expect);
    using namespace Module1;

    fillPlan();
    // The builder and its copy of the values are made while the filled plan is still in the
    // globals. After the reset below, that copy is what the "document" outcome is compared with.
    const Builder builder(version);
    const KLVDocument doc = builder.d;

    // The plan the document is read into.
    InitGlobals();
    gTolerance = QList<ToleranceClass>(4);
    // These values are picked to differ from the other outcomes. An acute LQ mode of 1, for
    // example, tells a kept plan value from the reader's fixed 0, and the greys of 9 and 19 differ
    // from the reader's own grid colours.
    gLQModeAcute = 1;
    MyDateClass planHoliday;
    planHoliday.year = 2030;
    planHoliday.month = 1;
    planHoliday.day = 2;
    // The holiday is given the skip-day schedule like those that documents carry. It leaves the
    // plan with one holiday in month 1, against the document's two, the first of them in month 3.
    planHoliday.schedule = kHolidaySkipDay;
    gUserHolidays.dateList.append(planHoliday);
    gMajorGridColor = QColor(9, 9, 9);
    gMinorGridColor = QColor(19, 19, 19);
    // Must be taken before the load, as the load overwrites the globals it copies.
    const KLVDocument plan = KLVDocument::fromPlan();

    QVERIFY2(loadDocument(builder.bytes()), "the document should read completely");

    // Picks the expected value for the row. The three arguments must have one type, because the
    // return type is deduced from all three returns; this is why callers write 0.0 or QString()
    // rather than a plain 0. Where a group can't have one of the outcomes, its argument is only a
    // filler.
    auto pick = [&](auto fromDoc, auto fromPlan, auto fixed) {
        if (expect == QLatin1String("document"))
            return fromDoc;
        if (expect == QLatin1String("plan"))
            return fromPlan;
        return fixed;
    };
    if (group == QLatin1String("KLV exponents")) {
        QCOMPARE(gCourse[2].KLVdPower, pick(doc.course[2].KLVdPower, 0.0, 1.538));
        QCOMPARE(gCourse[2].KLVTNPower, pick(doc.course[2].KLVTNPower, 0.0, -0.169));
        QCOMPARE(gAlt.KLVdPower, pick(doc.alt.KLVdPower, 0.0, 1.538));
    } else if (group == QLatin1String("user holidays")) {
        QCOMPARE(gUserHolidays.dateList.size(), pick(2, 1, 0));
        QCOMPARE(gUserHolidays.dateList.at(0).month, pick(3, 1, 0));
    } else if (group == QLatin1String("holiday year")) {
        // Without the year field the holidays still arrive, with year 0 and the right month. The
        // month check shows that the reader did not take other bytes for the missing year and lose
        // its place.
        QCOMPARE(gUserHolidays.dateList.size(), 2);
        QCOMPARE(gUserHolidays.dateList.at(0).year, pick(2027, 0, 0));
        QCOMPARE(gUserHolidays.dateList.at(0).month, 3);
    } else if (group == QLatin1String("string group B")) {
        QCOMPARE(gPatient.ID, pick(doc.patient.ID, plan.patient.ID, QString()));
        QCOMPARE(gHolidaysFileName, pick(doc.holidaysFileName, plan.holidaysFileName, QString()));
        QCOMPARE(gPatient.emailcc, pick(doc.patient.emailcc, plan.patient.emailcc, QString()));
    } else if (group == QLatin1String("string group C")) {
        QCOMPARE(gAcuteColor, pick(doc.acuteColor, plan.acuteColor, QColor()));
        QCOMPARE(gFontName, pick(doc.fontName, plan.fontName, QString()));
        QCOMPARE(gCalendarFontName, pick(doc.calendarFontName, plan.calendarFontName, QString()));
    } else if (group == QLatin1String("BED colours")) {
        QCOMPARE(gBEDColor[2], pick(doc.bedColor[2], plan.bedColor[2], QColor()));
        QCOMPARE(gFontName, doc.fontName); // the font names follow either way
    } else if (group == QLatin1String("grid colours")) {
        QCOMPARE(gMajorGridColor, pick(doc.majorGridColor, plan.majorGridColor, gBrightGrayC));
        QCOMPARE(gMinorGridColor, pick(doc.minorGridColor, plan.minorGridColor, gPaleGrayC));
    } else if (group == QLatin1String("Int32 group B")) {
        QCOMPARE(gPlotWidth, pick(doc.plotWidth, plan.plotWidth, 0));
        QCOMPARE(gTDindex, pick(doc.tdIndex, plan.tdIndex, 0));
    } else if (group == QLatin1String("Int32 group C")) {
        QCOMPARE(gSrcLeft, pick(doc.srcLeft, plan.srcLeft, 0));
        QCOMPARE(gNumXLogs, pick(doc.numXLogs, plan.numXLogs, 0));
    } else if (group == QLatin1String("LQ modes")) {
        QCOMPARE(gLQModeAcute, pick(doc.lqModeAcute, plan.lqModeAcute, 0));
        QCOMPARE(gLQModeLate, pick(doc.lqModeLate, plan.lqModeLate, 0));
    } else if (group == QLatin1String("Double group B")) {
        QCOMPARE(gIsoEffectTDmax, pick(doc.isoEffectTDmax, plan.isoEffectTDmax, 0.0));
        QCOMPARE(gGARatioLate, pick(doc.gaRatioLate, plan.gaRatioLate, 0.0));
    } else if (group == QLatin1String("Boolean group B")) {
        QCOMPARE(gPlotAlpha, pick(doc.plotAlpha, plan.plotAlpha, false));
        QCOMPARE(gPlotN, pick(doc.plotN, plan.plotN, false));
    } else if (group == QLatin1String("Boolean group C")) {
        QCOMPARE(gAcute2Heavy, pick(doc.acute2Heavy, plan.acute2Heavy, false));
        QCOMPARE(gLateDashed, pick(doc.lateDashed, plan.lateDashed, false));
    } else if (group == QLatin1String("Boolean group D")) {
        QCOMPARE(gSaveLandscape, pick(doc.saveLandscape, plan.saveLandscape, false));
        QCOMPARE(gPlotDpF, pick(doc.plotDpF, plan.plotDpF, false));
    } else if (group == QLatin1String("Boolean group E")) {
        QCOMPARE(gUseTangentAcute, pick(doc.useTangentAcute, plan.useTangentAcute, false));
        QCOMPARE(gListNTTasBED, pick(doc.listNTTasBED, plan.listNTTasBED, false));
    } else if (group == QLatin1String("heavy run")) {
        QCOMPARE(gBEDHeavy[3], pick(doc.bedHeavy[3], plan.bedHeavy[3], false));
    } else if (group == QLatin1String("dashed run")) {
        QCOMPARE(gBEDDashed[3], pick(doc.bedDashed[3], plan.bedDashed[3], false));
    } else if (group == QLatin1String("data points")) {
        QCOMPARE(gXData, pick(doc.xData, plan.xData, QList<double>()));
    } else if (group == QLatin1String("isoeffect sets")) {
        QCOMPARE(gIsoEffectPlotData[4].abRatio,
                 pick(doc.isoEffect[4].abRatio, plan.isoEffect[4].abRatio, 0.0));
    } else {
        QFAIL("unknown group");
    }
    // An older code is no fault: the groups it lacks are filled in without a message to the user.
    QVERIFY(Msg::history().isEmpty());
}

// countField is the number stored in the document and recordsWritten the number of records really
// there. They differ on purpose, because code 106 has four records even when the count says 8, and
// a negative count goes with no records.
void TestDocument::courseRecordCounts_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("countField");
    QTest::addColumn<int>("recordsWritten");
    QTest::addColumn<int>("coursesFromDocument"); // courses 0..n-1 take the document's

    QTest::newRow("code 106 reads 4 records") << 106 << 8 << 4 << 4;
    QTest::newRow("code 108 follows the count") << 108 << 8 << 8 << 8;
    QTest::newRow("count 3") << int(VersionCode) << 3 << 3 << 3;
    QTest::newRow("count 0 reads none") << int(VersionCode) << 0 << 0 << 0;
    QTest::newRow("negative count reads none") << int(VersionCode) << -3 << 0 << 0;
}

void TestDocument::courseRecordCounts()
{
    QFETCH(int, version);
    QFETCH(int, countField);
    QFETCH(int, recordsWritten);
    QFETCH(int, coursesFromDocument);

    fillPlan();
    Builder builder(version);
    builder.countField = countField;
    // The records are cut to what the reader will take. Surplus records would be read as the
    // blocks that follow and spoil the rest of the document.
    builder.records = builder.records.mid(0, recordsWritten);
    Module1::InitGlobals();
    const KLVDocument plan = KLVDocument::fromPlan();
    QVERIFY(loadDocument(builder.bytes()));
    // Courses the document doesn't reach keep the plan's values. With a count of 3, courses 0 to 2
    // take the document's names and 3 to 7 keep theirs, and in both cases courseNum stays equal to
    // the index.
    for (int i = 0; i < 8; ++i) {
        const QString expected
            = i < coursesFromDocument ? builder.d.course[i].name : plan.course[i].name;
        QCOMPARE(Module1::gCourse[i].name, expected);
        QCOMPARE(Module1::gCourse[i].courseNum, i);
    }
}

// stored is what the document holds, planValue what the open plan held before, and expected what
// must be there afterwards. planValue differs from expected in all rows but the one that tests a
// kept plan value, so a reader that skipped the field would be noticed.
void TestDocument::repairs_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("planValue");
    QTest::addColumn<double>("expected");

    const int v = VersionCode;
    QTest::newRow("TD dose 0 reads 180") << v << "tdDose" << 0.0 << 200.0 << 180.0;
    QTest::newRow("TD dose -5 reads 180") << v << "tdDose" << -5.0 << 200.0 << 180.0;
    QTest::newRow("TD dose 190 kept") << v << "tdDose" << 190.0 << 200.0 << 190.0;
    QTest::newRow("y decades 0 reads 12") << v << "numYLogs" << 0.0 << 6.0 << 12.0;
    QTest::newRow("y decades 3 kept") << v << "numYLogs" << 3.0 << 6.0 << 3.0;
    QTest::newRow("DTk 0 reads 1") << v << "dtkAcute" << 0.0 << 2.0 << 1.0;
    QTest::newRow("DTk -2 reads 1") << v << "dtkLate" << -2.0 << 2.0 << 1.0;
    // Code 135 doesn't carry the DTk values, so the stored 3 never reaches the reader and the
    // plan's 2 remains. The next row shows that the repair looks at the final value, whatever its
    // source: a plan value of 0 becomes 1 even though the document said nothing.
    QTest::newRow("code 135 keeps the plan's DTk") << 135 << "dtkAcute" << 3.0 << 2.0 << 2.0;
    QTest::newRow("code 135 still repairs a plan DTk of 0")
        << 135 << "dtkAcute" << 3.0 << 0.0 << 1.0;
    // Not every odd number is repaired. An alpha/beta of 0 and a negative upper plot limit are
    // finite and come through unchanged.
    QTest::newRow("alpha/beta 0 kept") << v << "abAcute" << 0.0 << 7.0 << 0.0;
    QTest::newRow("plot high y -40 kept") << v << "plotHiY" << -40.0 << 250.0 << -40.0;
    QTest::newRow("active course 9 reads 0") << v << "courseNum" << 9.0 << 2.0 << 0.0;
    QTest::newRow("active course -1 reads 0") << v << "courseNum" << -1.0 << 2.0 << 0.0;
    QTest::newRow("active course 7 kept") << v << "courseNum" << 7.0 << 2.0 << 7.0;
    QTest::newRow("model 5 reads 0") << v << "model" << 5.0 << 1.0 << 0.0;
    QTest::newRow("plot type 10 reads 0") << v << "whichPlot" << 10.0 << 3.0 << 0.0;
    QTest::newRow("plot type 9 kept") << v << "whichPlot" << 9.0 << 3.0 << 9.0;
    QTest::newRow("preview 6 reads 0") << v << "whichPreview" << 6.0 << 3.0 << 0.0;
    QTest::newRow("font size 12 reads 0") << v << "fontSizeIndex" << 12.0 << 3.0 << 0.0;
    QTest::newRow("LQ mode 2 reads 0") << v << "lqModeAcute" << 2.0 << 1.0 << 0.0;
    // The tolerance column runs from 5 to 10, so 4 and 11 are the nearest values outside it. Both
    // fall back to 5, not to 0 as most other indexes do.
    QTest::newRow("tolerance column 4 reads 5") << v << "tdColumn" << 4.0 << 9.0 << 5.0;
    QTest::newRow("tolerance column 11 reads 5") << v << "tdColumn" << 11.0 << 9.0 << 5.0;
    QTest::newRow("tolerance index past the table reads -1")
        << v << "tdIndex" << 4.0 << 2.0 << -1.0;
    QTest::newRow("tolerance index -7 reads -1") << v << "tdIndex" << -7.0 << 2.0 << -1.0;
    QTest::newRow("course type 9 reads EBRT") << v << "courseType" << 9.0 << 2.0 << 0.0;
    QTest::newRow("course sequence 3 reads 0") << v << "courseSequence" << 3.0 << 1.0 << 0.0;
    QTest::newRow("isoeffect set course 8 reads 0") << v << "setCourse" << 8.0 << 2.0 << 0.0;
    QTest::newRow("data point -3 kept") << v << "pointY" << -3.0 << 0.5 << -3.0;
}

// One function serves all fields: it puts the stored value into the document by name, sets the
// plan to planValue, loads, and reads the same field back by name. A new row with a new field name
// needs a branch in both chains.
void TestDocument::repairs()
{
    QFETCH(int, version);
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(double, planValue);
    QFETCH(double, expected);
    using namespace Module1;

    fillPlan();
    Builder builder(version);
    KLVDocument &d = builder.d;
    // Converting NaN or infinity to an integer is undefined in C++, so such values become 0 for
    // the integer fields. The Double fields use stored as it is.
    const qint32 storedInt = std::isfinite(stored) ? qint32(stored) : 0;
    if (field == QLatin1String("tdDose"))
        d.tdDosePerFraction = stored;
    else if (field == QLatin1String("numYLogs"))
        d.numYLogs = storedInt;
    else if (field == QLatin1String("dtkAcute"))
        d.dtkAcute = stored;
    else if (field == QLatin1String("dtkLate"))
        d.dtkLate = stored;
    else if (field == QLatin1String("abAcute"))
        d.abAcute = stored;
    else if (field == QLatin1String("plotHiY"))
        d.plotHiY = stored;
    else if (field == QLatin1String("courseNum"))
        d.courseNum = storedInt;
    else if (field == QLatin1String("model"))
        d.model = storedInt;
    else if (field == QLatin1String("whichPlot"))
        d.whichPlot = storedInt;
    else if (field == QLatin1String("whichPreview"))
        d.whichPreview = storedInt;
    else if (field == QLatin1String("fontSizeIndex"))
        d.fontSizeIndex = storedInt;
    else if (field == QLatin1String("lqModeAcute"))
        d.lqModeAcute = storedInt;
    else if (field == QLatin1String("tdColumn"))
        d.tdColumn = storedInt;
    else if (field == QLatin1String("tdIndex"))
        d.tdIndex = storedInt;
    else if (field == QLatin1String("courseType"))
        builder.records[4].type = storedInt;
    else if (field == QLatin1String("courseSequence"))
        builder.records[4].sequence = storedInt;
    else if (field == QLatin1String("setCourse"))
        d.isoEffect[6].courseNum = storedInt;
    else if (field == QLatin1String("pointY"))
        d.yData[1] = stored;

    // The plan the document is read into.
    gTDDosePerFraction = planValue;
    // planValue goes into every field a row can name, whether or not it suits the others. A row
    // with 200 also puts 200 into the active course, which the load then replaces with the
    // document's valid number.
    gNumYLogs = qint32(planValue);
    gDTkAcute = gDTkLate = planValue;
    gABAcute = gPlotHiY = planValue;
    gCourseNum = gModel = gWhichPlot = gWhichPreview = gFontSizeIndex = qint32(planValue);
    gLQModeAcute = gTDColumn = gTDindex = qint32(planValue);
    // Course 4, set 6 and point 1 are the same elements that were changed in the document above,
    // so both sides of the test speak of one element.
    gCourse[4].type = gCourse[4].sequence = gIsoEffectPlotData[6].courseNum = qint32(planValue);
    gYData[1] = planValue;

    QVERIFY(loadDocument(builder.bytes()));
    // A double holds every Int32 exactly, so integer and floating fields can share one comparison.
    // The final else also catches a field name that the first chain passed over in silence.
    double actual = 0;
    if (field == QLatin1String("tdDose"))
        actual = gTDDosePerFraction;
    else if (field == QLatin1String("numYLogs"))
        actual = gNumYLogs;
    else if (field == QLatin1String("dtkAcute"))
        actual = gDTkAcute;
    else if (field == QLatin1String("dtkLate"))
        actual = gDTkLate;
    else if (field == QLatin1String("abAcute"))
        actual = gABAcute;
    else if (field == QLatin1String("plotHiY"))
        actual = gPlotHiY;
    else if (field == QLatin1String("courseNum"))
        actual = gCourseNum;
    else if (field == QLatin1String("model"))
        actual = gModel;
    else if (field == QLatin1String("whichPlot"))
        actual = gWhichPlot;
    else if (field == QLatin1String("whichPreview"))
        actual = gWhichPreview;
    else if (field == QLatin1String("fontSizeIndex"))
        actual = gFontSizeIndex;
    else if (field == QLatin1String("lqModeAcute"))
        actual = gLQModeAcute;
    else if (field == QLatin1String("tdColumn"))
        actual = gTDColumn;
    else if (field == QLatin1String("tdIndex"))
        actual = gTDindex;
    else if (field == QLatin1String("courseType"))
        actual = gCourse[4].type;
    else if (field == QLatin1String("courseSequence"))
        actual = gCourse[4].sequence;
    else if (field == QLatin1String("setCourse"))
        actual = gIsoEffectPlotData[6].courseNum;
    else if (field == QLatin1String("pointY"))
        actual = gYData[1];
    else
        QFAIL("unknown field");
    QCOMPARE(actual, expected);
}

// A stored text with m or M in front reads as "M", shown by "male" and "m". The rest, including
// "x" and the empty text, read as "F".
void TestDocument::genderRepair_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("male") << "male"
                          << "M";
    QTest::newRow("m") << "m"
                       << "M";
    QTest::newRow("M") << "M"
                       << "M";
    QTest::newRow("F") << "F"
                       << "F";
    QTest::newRow("f") << "f"
                       << "F";
    QTest::newRow("x") << "x"
                       << "F";
    QTest::newRow("empty") << ""
                           << "F";
}

void TestDocument::genderRepair()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // Without fillPlan the builder starts from the default plan, which is enough when a single
    // field matters.
    Builder builder(VersionCode);
    builder.d.patient.gender = stored;
    QVERIFY(loadDocument(builder.bytes()));
    QCOMPARE(Module1::gPatient.gender, expected);
}

// A course whose stored start is second 0 gets the current time, while the equivalent course keeps
// its 0. The repair belongs to the eight numbered courses alone.
void TestDocument::startDateRepairOnlyForCourses()
{
    Builder builder(VersionCode);
    builder.records[2].startDate = DateTime::fromTotalSeconds(0);
    builder.d.alt.startDate = DateTime::fromTotalSeconds(0);
    // The repaired date is the clock time during the load and can't be known beforehand. Readings
    // taken before and after it give the limits it must fall between.
    const DateTime before = DateTime::now();
    QVERIFY(loadDocument(builder.bytes()));
    const DateTime after = DateTime::now();
    QVERIFY(Module1::gCourse[2].startDate >= before);
    QVERIFY(Module1::gCourse[2].startDate <= after);
    QCOMPARE(Module1::gAlt.startDate.TotalSeconds(), 0.0);
}

// Covers counts that disagree with the data or with the size of the model. Surplus set counts are
// held to the sixteen sets and counts of zero or less leave the lists or sets as described, while
// a count that runs past the data must be refused. The largest Int32 checks that a refusal comes
// instead of an attempt to read that many items.
void TestDocument::countsBeyondTheModel_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("reads");

    QTest::newRow("set count 5 replaces sets 0 to 4") << "sets" << 5 << true;
    QTest::newRow("set count 20 reads the 16 sets") << "sets" << 20 << true;
    QTest::newRow("set count 0 keeps the sets") << "sets" << 0 << true;
    QTest::newRow("point count 0 keeps the points") << "points" << 0 << true;
    QTest::newRow("negative point count keeps the points") << "points" << -4 << true;
    QTest::newRow("point count past the data") << "points" << 1000 << false;
    QTest::newRow("point count of 2^31-1") << "points" << std::numeric_limits<int>::max() << false;
    QTest::newRow("course count of 2^31-1")
        << "courses" << std::numeric_limits<int>::max() << false;
    QTest::newRow("holiday count of 2^31-1")
        << "holidays" << std::numeric_limits<int>::max() << false;
    QTest::newRow("negative holiday count") << "holidays" << -1 << true;
}

void TestDocument::countsBeyondTheModel()
{
    QFETCH(QString, count);
    QFETCH(int, value);
    QFETCH(bool, reads);
    using namespace Module1;

    fillPlan();
    Builder builder(VersionCode);
    if (count == QLatin1String("sets"))
        builder.setCount = value;
    else if (count == QLatin1String("points"))
        builder.pointCount = value;
    else if (count == QLatin1String("holidays"))
        builder.holidayCount = value;
    else
        builder.countField = value;
    // A negative count means that no holidays follow, so none may be written. Any left in the
    // document would be taken for the data points behind them.
    if (count == QLatin1String("holidays") && value < 0)
        builder.holidays.clear();

    InitGlobals();
    gTolerance = QList<ToleranceClass>(4);
    const QByteArray plan = planBytes();
    const KLVDocument before = KLVDocument::fromPlan();
    QCOMPARE(loadDocument(builder.bytes()), reads);
    // A refused document must change nothing and raise exactly one message. The only course-count
    // row ends here, so the branches below don't mention courses.
    if (!reads) {
        QCOMPARE(planBytes(), plan);
        QCOMPARE(Msg::history().size(), 1);
        return;
    }
    if (count == QLatin1String("sets")) {
        // The number of sets replaced is capped at 16: a count of 20 replaces all, 5 replaces sets
        // 0 to 4 and leaves 5 to 15 as they were, and 0 replaces none.
        const int replaced = qMin(value, 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(gIsoEffectPlotData[i].abRatio,
                     i < replaced ? builder.d.isoEffect[i].abRatio : before.isoEffect[i].abRatio);
    } else if (count == QLatin1String("points")) {
        QCOMPARE(gXData, before.xData);
        QCOMPARE(gYData, before.yData);
    } else if (count == QLatin1String("holidays")) {
        QVERIFY(gUserHolidays.dateList.isEmpty());
    }
}

// The rows hold version codes below those the reader knows, or negative ones. Some have data
// behind the code, to show that the refusal comes from the code and not from a document that ends
// too soon.
void TestDocument::documentOfNoKnownCodeIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 101 lies just under 102, the lowest code that everyVersionEndsAtItsLastBlock reads. It is
    // stored with the highest byte first, as 00 00 00 65.
    QByteArray code101(4, '\0');
    qToBigEndian<qint32>(101, code101.data());
    QTest::newRow("code 101") << code101;
    QTest::newRow("code 101 with data after it") << code101 + QByteArray(50, '\xff');
    QTest::newRow("code 0") << QByteArray(4, '\0');
    QTest::newRow("4 096 zero bytes") << QByteArray(4096, '\0');
    // These four bytes are -5 as a signed big-endian Int32. Read as unsigned they would be a huge
    // positive number instead.
    QTest::newRow("negative code") << QByteArray::fromHex("fffffffb");
    // The signature and header chunk of a PNG picture: its first four bytes read as a
    // negative code.
    QTest::newRow("PNG picture") << QByteArray::fromHex(
        "89504e470d0a1a0a0000000d494844520000001000000010080600000000");
    // The first byte sets the sign bit, so the code is negative whatever follows it.
    QTest::newRow("first byte 0x80") << QByteArray(1, '\x80') + QByteArray(300, '\x01');
}

// Loads the bytes from memory and then from a file. The two routes differ only in the message:
// with a file it names the document, without one it can't.
void TestDocument::documentOfNoKnownCodeIsRefused()
{
    QFETCH(QByteArray, bytes);
    fillPlan();
    const QByteArray plan = planBytes();
    QVERIFY(!loadDocument(bytes));
    QCOMPARE(planBytes(), plan);
    QCOMPARE(Msg::history().size(), 1);
    // The same message as any other file that is no plan document.
    QVERIFY(!loadDocument(QByteArray("KLV Names\nDr Who\n")));
    // The text's first four letters, "KLV ", form the number 4B4C5620 in hexadecimal, far above
    // any plan code. Codes too low and too high must give the user the same explanation.
    QCOMPARE(Msg::history().size(), 2);
    QCOMPARE(Msg::history().at(0).text, Msg::history().at(1).text);
    QCOMPARE(Msg::history().at(0).informative, Msg::history().at(1).informative);
    QCOMPARE(planBytes(), plan);

    // As a file, the message names it.
    const QString path = m_dir->filePath(QStringLiteral("zeros.klv"));
    QVERIFY(writeBytes(path, bytes));
    Msg::clearHistory();
    // The message shows the file's own name without the temporary folder in front, and ends by
    // telling the user that the open plan is unchanged.
    QVERIFY(!Module1::LoadKLVFile(path));
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().at(0).text,
             QStringLiteral("The plan document \"zeros.klv\" could not be read."));
    QVERIFY2(Msg::history().at(0).informative.endsWith(
                 QLatin1String("The open plan was left unchanged.")),
             qPrintable(Msg::history().at(0).informative));
    QCOMPARE(planBytes(), plan);
}

// These values are refused rather than repaired, and the message must say which course and which
// quantity is at fault. named is that part of the sentence, with value and unit, so the rows also
// fix how numbers are printed.
void TestDocument::valueNoEditorAcceptsIsRefused_data()
{
    QTest::addColumn<int>("course"); // 1 to 8, 0 the equivalent course, -1 no course
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("named"); // what the message says of it

    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    QTest::newRow("negative alpha") << 3 << "Alpha" << -14.4 << "course 3 has an alpha of -14.4 1/Gy";
    QTest::newRow("negative half-life") << 3 << "Thalf" << -3.0 << "course 3 has a repair half-time (T 1/2) of -3 hrs";
    QTest::newRow("negative repopulation k") << 3 << "k" << -44.8 << "course 3 has a repopulation rate (k) of -44.8 Gy/day";
    QTest::newRow("negative rest between fractions") << 3 << "Tgap" << -0.31 << "course 3 has a rest between fractions of -0.31 days";
    QTest::newRow("negative repopulation delay") << 5 << "Tk" << -28.0 << "course 5 has a repopulation delay (Tk) of -28 days";
    QTest::newRow("negative Tpot") << 2 << "Tpot" << -5.0 << "course 2 has a potential doubling time (Tpot) of -5 days";
    QTest::newRow("negative late repair") << 4 << "LateRepair" << -0.1 << "course 4 has a late repair of -0.1 1/yr";
    QTest::newRow("negative total dose") << 1 << "totalDose" << -5.0 << "course 1 has a total dose of -5 cGy";
    QTest::newRow("negative Rx fraction") << 8 << "RxFrac" << -200.0 << "course 8 has an Rx fraction of -200 cGy";
    QTest::newRow("negative fractions") << 2 << "numFractions" << -30.0 << "course 2 has a fraction count of -30";
    QTest::newRow("negative dose rate") << 4 << "doseRate" << -50.0 << "course 4 has a dose rate of -50 cGy/hr";
    QTest::newRow("negative time") << 5 << "time" << -2.0 << "course 5 has a time per fraction of -2 hr";
    QTest::newRow("negative RBE") << 6 << "RBE" << -1.0 << "course 6 has an RBE of -1";
    QTest::newRow("equivalent course, negative dose") << 0 << "totalDose" << -1.0 << "the equivalent single course has a total dose of -1 cGy";
    // Very large and very small numbers are shown with three digits and a power of ten, here
    // -4.34e+299, instead of hundreds of digits.
    QTest::newRow("damaged dose rate of 300 digits, 3 digits and a power") << 4 << "doseRate" << -4.341358483896762e299 << "course 4 has a dose rate of -4.34e+299 cGy/hr";
    QTest::newRow("tiny negative time, not rounded to 0") << 5 << "time" << -1.5e-300 << "course 5 has a time per fraction of -1.50e-300 hr";
    QTest::newRow("smallest negative double") << 6 << "RBE" << -std::numeric_limits<double>::denorm_min() << "course 6 has an RBE of -4.94e-324";
    // Three digits of 9.999e10 round up to 10.0e10, which has to be carried into the exponent and
    // shown as 1.00e+11.
    QTest::newRow("rounding carries into the power") << 7 << "Alpha" << -9.999e10 << "course 7 has an alpha of -1.00e+11 1/Gy";
    // The number of digits before the point decides the form. 1234567 has seven and becomes
    // 1.23e+06, while 999999.5 in the next row has six and is printed in full.
    QTest::newRow("seven digits take the power too") << 8 << "totalDose" << -1234567.0 << "course 8 has a total dose of -1.23e+06 cGy";
    QTest::newRow("six digits as they stand") << 8 << "totalDose" << -999999.5 << "course 8 has a total dose of -999999.5 cGy";
    QTest::newRow("fraction count at the Int32 end") << 2 << "numFractions" << -2147483648.0 << "course 2 has a fraction count of -2.15e+09";
    // For values that aren't finite the message gives no number and says "not a number", for
    // infinity as well as for NaN.
    QTest::newRow("alpha not a number") << 6 << "Alpha" << nan << "course 6 has an alpha that is not a number";
    QTest::newRow("acute BED infinite") << 7 << "AcuteBED" << inf << "course 7 has an acute BED that is not a number";
    QTest::newRow("power of d not a number") << 1 << "KLVdPower" << nan << "course 1 has a power of d that is not a number";
    QTest::newRow("Rx to % isodose infinite") << 2 << "doseRxPct" << inf << "course 2 has an Rx to % isodose that is not a number";
    QTest::newRow("TD dose not a number") << -1 << "tdDose" << nan << "the tolerance dose per fraction is not a number";
    QTest::newRow("DTk not a number") << -1 << "dtkLate" << nan << "the late DTk is not a number";
    QTest::newRow("alpha/beta not a number") << -1 << "abAcute" << nan << "the acute alpha/beta ratio is not a number";
    QTest::newRow("plot high y infinite") << -1 << "plotHiY" << inf << "the plot's highest y value is not a number";
    // Messages count from 1, the lists from 0: the damaged point is yData[1] and is reported as
    // data point 2, just as isoEffect[5] is reported as set 6.
    QTest::newRow("data point not a number") << -1 << "pointY" << nan << "data point 2 is not a number";
    QTest::newRow("isoeffect set not a number") << -1 << "setAlpha" << -inf << "isoeffect curve set 6 holds a value that is not a number";
    // clang-format on
}

// Puts one bad value into an otherwise sound document and loads it over a marked plan. The whole
// document must be refused for that one value, even though all its other fields could be read.
void TestDocument::valueNoEditorAcceptsIsRefused()
{
    QFETCH(int, course);
    QFETCH(QString, field);
    QFETCH(double, stored);
    QFETCH(QString, named);

    // clang-format off
    const QHash<QString, double RegimenClass::*> courseFields {
        {"Alpha",      &RegimenClass::Alpha},
        {"Thalf",      &RegimenClass::Thalf},
        {"k",          &RegimenClass::k},
        {"Tgap",       &RegimenClass::Tgap},
        {"Tk",         &RegimenClass::Tk},
        {"Tpot",       &RegimenClass::Tpot},
        {"LateRepair", &RegimenClass::LateRepair},
        {"totalDose",  &RegimenClass::totalDose},
        {"RxFrac",     &RegimenClass::RxFrac},
        {"doseRate",   &RegimenClass::doseRate},
        {"time",       &RegimenClass::time},
        {"RBE",        &RegimenClass::RBE},
        {"AcuteBED",   &RegimenClass::AcuteBED},
        {"KLVdPower",  &RegimenClass::KLVdPower},
        {"doseRxPct",  &RegimenClass::doseRxPct},
    };
    // clang-format on
    fillPlan();
    Builder builder(VersionCode);
    KLVDocument &d = builder.d;
    // Course 0 stands for the equivalent course and 1 to 8 for the records at index 0 to 7, so
    // course 3 changes records[2]. The reference binds to the element inside the builder; a copy
    // here would leave the document undamaged and the test without effect. The fraction count has
    // its own branch because it is an integer and can't be in the table of double members.
    if (course >= 0) {
        RegimenClass &c = course == 0 ? d.alt : builder.records[course - 1];
        if (field == QLatin1String("numFractions"))
            c.numFractions = qint32(stored);
        else if (courseFields.contains(field))
            c.*courseFields.value(field) = stored;
        else
            QFAIL("unknown course field");
    } else if (field == QLatin1String("tdDose")) {
        d.tdDosePerFraction = stored;
    } else if (field == QLatin1String("dtkLate")) {
        d.dtkLate = stored;
    } else if (field == QLatin1String("abAcute")) {
        d.abAcute = stored;
    } else if (field == QLatin1String("plotHiY")) {
        d.plotHiY = stored;
    } else if (field == QLatin1String("pointY")) {
        d.yData[1] = stored;
    } else if (field == QLatin1String("setAlpha")) {
        d.isoEffect[5].alpha = stored;
    } else {
        QFAIL("unknown field");
    }

    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    // A name unlike the document's makes it plain that the previous plan is still the open one
    // after the refusal.
    Module1::gPatient.name = QStringLiteral("Previous");
    const QByteArray plan = planBytes();
    QVERIFY(!loadDocument(builder.bytes()));
    QCOMPARE(planBytes(), plan);
    QCOMPARE(Module1::gPatient.name, QStringLiteral("Previous"));
    QCOMPARE(Msg::history().size(), 1);
    const Msg::Request &shown = Msg::history().at(0);
    // The general text names no file because the bytes came from a stream. LoadKLVFile adds the
    // name, as documentOfNoKnownCodeIsRefused shows.
    QCOMPARE(shown.text, QStringLiteral("The plan document could not be read."));
    // contains is used because the sentence has other words around it; the field and value are
    // what matters here.
    QVERIFY2(shown.informative.contains(named), qPrintable(shown.informative));
    QVERIFY2(shown.informative.endsWith(QLatin1String("The open plan was left unchanged.")),
             qPrintable(shown.informative));
}

void TestDocument::valuesTheEditorsAllowStillRead_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("stored");
    // Signed fields, zeros, and the values another window refuses while old documents hold them.
    QTest::newRow("power of T/N -0.169") << "KLVTNPower" << -0.169;
    QTest::newRow("power of d -2") << "KLVdPower" << -2.0;
    QTest::newRow("alpha 0") << "Alpha" << 0.0;
    QTest::newRow("half-life 0") << "Thalf" << 0.0;
    QTest::newRow("total dose 0") << "totalDose" << 0.0;
    QTest::newRow("no fractions") << "numFractions" << 0.0;
    QTest::newRow("5 000 fractions") << "numFractions" << 5000.0;
    QTest::newRow("target BED -3") << "targetBED" << -3.0;
    QTest::newRow("acute BED -12") << "AcuteBED" << -12.0;
}

// The counterpart of valueNoEditorAcceptsIsRefused. The value goes into the plan itself and
// through the program's own writer, so the test proves that what the program saves it can also
// open again.
void TestDocument::valuesTheEditorsAllowStillRead()
{
    QFETCH(QString, field);
    QFETCH(double, stored);
    fillPlan();
    RegimenClass &c = Module1::gCourse[2];
    if (field == QLatin1String("KLVTNPower"))
        c.KLVTNPower = stored;
    else if (field == QLatin1String("KLVdPower"))
        c.KLVdPower = stored;
    else if (field == QLatin1String("Alpha"))
        c.Alpha = stored;
    else if (field == QLatin1String("Thalf"))
        c.Thalf = stored;
    else if (field == QLatin1String("totalDose"))
        c.totalDose = stored;
    else if (field == QLatin1String("numFractions"))
        c.numFractions = qint32(stored);
    else if (field == QLatin1String("targetBED"))
        c.targetBED = stored;
    else if (field == QLatin1String("AcuteBED"))
        c.AcuteBED = stored;
    else
        QFAIL("unknown field");
    const QByteArray before = planBytes();
    const QByteArray doc = writeDocument();
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    QVERIFY(loadDocument(doc));
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(planBytes(), before);
}

// Each row runs edits through the course editor's handlers, then saves and loads the result. The
// locked field decides what is recalculated, and fraction counts are whole numbers, so total,
// count and dose per fraction often don't multiply out. The reader must accept such courses and
// not refuse them as inconsistent.
void TestDocument::coursesTheEditorWritesStillRead_data()
{
    // The course before the edits; the percentages are 100 unless an edit sets them.
    QTest::addColumn<int>("type");
    // The lock numbers can be read from the row names: 0 total dose, 1 fractions, 2 dose per
    // fraction, 3 dose rate and 4 time, the last two used by the LDR rows.
    QTest::addColumn<int>("lock");
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("fractions");
    QTest::addColumn<double>("rxFrac");
    // Edits in order, each "field value": TD, NF, RxF, Rate, Time, RxPct and TxPct as typed
    // into the course editor, Calendar as the calendar's fraction arrows in plan mode.
    QTest::addColumn<QStringList>("edits");
    // The course the document then holds: its total is not always fractions x dose/fraction.
    QTest::addColumn<double>("expTotal");
    QTest::addColumn<int>("expFractions");
    QTest::addColumn<double>("expRxFrac");

    // A decaying source left in place gives its starting rate times its mean life, and the mean
    // life is about 1.44 half-lives (1 / ln 2). For 7 cGy/hr that product is the expected total.
    const double perm7 = 7 * 1.44 * Module1::GetIsotopeThalf(125);
    // clang-format off
    QTest::newRow("EBRT dose/frac locked, 6042 typed: 30 x 200 beside it") << 0 << 2 << 6000.0 << 30 << 200.0 << QStringList{"TD 6042"} << 6042.0 << 30 << 200.0;
    // With a locked dose per fraction of 0 the count can't be found by division. It becomes 0, and
    // the total stays as typed.
    QTest::newRow("EBRT dose/frac locked at 0, 3000 typed: no fractions") << 0 << 2 << 6000.0 << 30 << 0.0 << QStringList{"TD 3000"} << 3000.0 << 0 << 0.0;
    // 6000 / 181.8 is 33.003, so the count becomes 33. 33 x 181.8 gives 5999.4, yet the locked
    // total stays at 6000.
    QTest::newRow("EBRT total locked, 181.8 typed: 33 x 181.8 beside 6000") << 0 << 0 << 6000.0 << 30 << 200.0 << QStringList{"RxF 181.8"} << 6000.0 << 33 << 181.8;
    QTest::newRow("EBRT total locked, 33 fractions typed") << 0 << 0 << 6000.0 << 30 << 200.0 << QStringList{"NF 33"} << 6000.0 << 33 << 6000.0 / 33;
    // Zero fractions would mean dividing the total by zero, so the dose per fraction is set to 0
    // while the locked total is kept.
    QTest::newRow("EBRT total locked, 0 fractions typed") << 0 << 0 << 6000.0 << 30 << 200.0 << QStringList{"NF 0"} << 6000.0 << 0 << 0.0;
    // The calendar has already stored 31 when the handler runs, and the locked count leaves the
    // other fields alone. 31 x 200 would be 6200, but the total remains 6000.
    QTest::newRow("EBRT fractions locked, calendar step: 31 x 200 beside 6000") << 0 << 1 << 6000.0 << 30 << 200.0 << QStringList{"Calendar 31"} << 6000.0 << 31 << 200.0;
    // 6000 / 30 gives 200, and 80 % of that is 160. The percentage is typed first, so it is
    // already in place when the total is spread over the fractions.
    QTest::newRow("EBRT fractions locked, Rx to 80 %: 30 x 160 beside 6000") << 0 << 1 << 5000.0 << 30 << 180.0 << QStringList{"RxPct 80", "TD 6000"} << 6000.0 << 30 << 160.0;
    // The same kind of edits in the opposite order. The total gives 200 at 100 %, and the
    // percentage typed afterwards doesn't change it to 250.
    QTest::newRow("EBRT fractions locked, Rx % typed after the total") << 0 << 1 << 5000.0 << 30 << 180.0 << QStringList{"TD 6000", "RxPct 125"} << 6000.0 << 30 << 200.0;
    // The total counts the BED percentage: 30 x 200 x 0.9 = 5400.
    QTest::newRow("EBRT fractions locked, BED at 90 %: 30 x 200 beside 5400") << 0 << 1 << 6000.0 << 30 << 180.0 << QStringList{"TxPct 90", "RxF 200"} << 5400.0 << 30 << 200.0;
    QTest::newRow("EBRT fractions locked, 0 typed") << 0 << 1 << 6000.0 << 30 << 200.0 << QStringList{"TD 0"} << 0.0 << 30 << 0.0;
    QTest::newRow("SRS fractions locked, 2400 typed in one fraction") << 1 << 1 << 2000.0 << 1 << 2000.0 << QStringList{"TD 2400"} << 2400.0 << 1 << 2400.0;
    // 3000 / 700 is 4.29 and becomes 4 fractions, which give 2800 beside the locked total of 3000.
    QTest::newRow("HDR total locked, 700 typed: 4 x 700 beside 3000") << 2 << 0 << 3000.0 << 5 << 600.0 << QStringList{"RxF 700"} << 3000.0 << 4 << 700.0;
    // 5000 / 1200 is 4.17, so four fractions of 1200 stand beside a total of 5000.
    QTest::newRow("SBRT dose/frac locked, 5000 typed: 4 x 1200 beside it") << 5 << 2 << 3600.0 << 3 << 1200.0 << QStringList{"TD 5000"} << 5000.0 << 4 << 1200.0;
    QTest::newRow("LDR dose rate locked, 1000 typed, then Rx at 90 %") << 3 << 3 << 2000.0 << 2 << 500.0 << QStringList{"RxF 1000", "RxPct 90"} << 2000.0 << 2 << 1000.0;
    QTest::newRow("LDR dose/frac locked, 45 cGy/hr typed") << 3 << 2 << 2000.0 << 2 << 1000.0 << QStringList{"Rate 45"} << 2000.0 << 2 << 1000.0;
    QTest::newRow("LDR time locked, 3 fractions typed") << 3 << 4 << 2000.0 << 2 << 1000.0 << QStringList{"NF 3"} << 3000.0 << 3 << 1000.0;
    // The dose follows from rate and time: 50 cGy/hr for 12.5 hours is 625 a fraction, and two of
    // them at 95 % make 1187.5.
    QTest::newRow("LDR dose rate locked, 12.5 hr typed at a BED of 95 %") << 3 << 3 << 2000.0 << 2 << 1000.0 << QStringList{"TxPct 95", "Time 12.5"} << 1187.5 << 2 << 625.0;
    QTest::newRow("permanent implant, 7 cGy/hr typed") << 4 << 0 << 6000.0 << 30 << 200.0 << QStringList{"Rate 7"} << perm7 << 30 << 200.0;
    // clang-format on
}

void TestDocument::coursesTheEditorWritesStillRead()
{
    QFETCH(int, type);
    QFETCH(int, lock);
    QFETCH(double, total);
    QFETCH(int, fractions);
    QFETCH(double, rxFrac);
    QFETCH(QStringList, edits);
    QFETCH(double, expTotal);
    QFETCH(int, expFractions);
    QFETCH(double, expRxFrac);

    fillPlan();
    // The edits work directly on course 1 of the global plan through this reference, so the later
    // save contains them.
    RegimenClass &c = Module1::gCourse[1];
    c.type = type;
    // LDR courses use a lock field of their own. The row's lock goes into the field that matches
    // the course type and the other one gets a fixed value, so it can't add to the differences
    // between rows.
    c.EBRTLockedField = type == kLDR ? kLockTotalDose : lock;
    c.LDRLockedField = type == kLDR ? lock : kLockDosePerFraction;
    c.totalDose = total;
    c.numFractions = fractions;
    c.RxFrac = rxFrac;
    // The LDR rows rely on this rate; the one with 12.5 hours computes its dose from it.
    c.doseRate = 50;
    c.time = 0;
    c.doseRxPct = c.doseTxPct = 100;
    c.include = true;

    using Edit = std::function<void(RegimenClass &, double)>;
    // clang-format off
    const QHash<QString, Edit> editors {
        {"TD",    [](RegimenClass &r, double v) { CourseEdit::TotalDoseEdited(r, v); }},
        {"NF",    [](RegimenClass &r, double v) { CourseEdit::NumFractionsEdited(r, qint32(v)); }},
        {"RxF",   [](RegimenClass &r, double v) { CourseEdit::RxFracEdited(r, v); }},
        {"Rate",  [](RegimenClass &r, double v) { CourseEdit::DoseRateEdited(r, v); }},
        {"Time",  [](RegimenClass &r, double v) { CourseEdit::TimeEdited(r, v); }},
        {"RxPct", [](RegimenClass &r, double v) { CourseEdit::DoseRxPctEdited(r, v); }},
        {"TxPct", [](RegimenClass &r, double v) { CourseEdit::DoseTxPctEdited(r, v); }},
        // The calendar stores the count, then the field handler applies the lock to it.
        {"Calendar", [](RegimenClass &r, double v) {
             // Both steps are needed in this order, since by the time the handler runs the
             // calendar's count is already stored. That is what sets this edit apart from a count
             // typed into the field.
             Module1::SetNumFractions(r, qint32(v));
             CourseEdit::NumFractionsEdited(r, qint32(v));
         }},
    };
    // clang-format on
    for (const QString &edit : edits) {
        // "TD 6042" splits into the handler's key and the number to enter. The check on the next
        // line stops a misspelt row before parts[1] is used or an empty function is called.
        const QStringList parts = edit.split(QLatin1Char(' '));
        QVERIFY2(parts.size() == 2 && editors.contains(parts[0]), qPrintable(edit));
        editors.value(parts[0])(c, parts[1].toDouble());
    }
    // The edited course is checked before it is saved, so a change in the editor's arithmetic
    // shows up here and not as an error of the document reader.
    QCOMPARE_NEAR(c.totalDose, expTotal, 1e-12);
    QCOMPARE(c.numFractions, expFractions);
    QCOMPARE_NEAR(c.RxFrac, expRxFrac, 1e-12);

    const QByteArray before = planBytes();
    const QByteArray doc = writeDocument();
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    // The result is kept so that the message can be examined first. If the reader refuses the
    // course, the failure then prints its reason; value(0) gives an empty request when there is no
    // message.
    const bool read = loadDocument(doc);
    QVERIFY2(Msg::history().isEmpty(), qPrintable(Msg::history().value(0).informative));
    QVERIFY(read);
    QCOMPARE(planBytes(), before);
}

void TestDocument::foreignOrEmptyInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << QByteArray() << "damaged or incomplete";
    // The length is passed because the text is made of zero bytes, and without it the array would
    // end at the first one. Three bytes can't hold the four-byte version code, so the document
    // counts as incomplete.
    QTest::newRow("three bytes") << QByteArray("\x00\x00\x00", 3) << "damaged or incomplete";
    QTest::newRow("text file") << QByteArray("KLV Names\nDr Who\n") << "not a Kalvora plan";
    // The bytes 27 10 make 10000, a number the reader doesn't accept as a plan code.
    QTest::newRow("code 10000") << QByteArray("\x00\x00\x27\x10", 4) << "not a Kalvora plan";
    // The last byte is 160. This code gets past the check, so the complaint is about the contents
    // that don't follow and not about the kind of file.
    QTest::newRow("code 160 and nothing more")
        << QByteArray("\x00\x00\x00\xa0", 4) << "damaged or incomplete";
}

// The reason has to fit the input: a file that is no plan at all is described differently from a
// plan that was cut short. In both cases the plan stays as it was and there is one message.
void TestDocument::foreignOrEmptyInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    fillPlan();
    const QByteArray plan = planBytes();
    QVERIFY(!loadDocument(bytes));
    QCOMPARE(planBytes(), plan);
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY2(Msg::history().at(0).informative.contains(reason),
             qPrintable(Msg::history().at(0).informative));
}

// Cuts the document at each length from 0 to one byte short of the whole, so every field boundary
// and every place inside a field is tried. The complete document must still read at the end, which
// shows that the refusals came from the cuts.
void TestDocument::truncatedAtEveryByte()
{
    fillPlan();
    const QByteArray doc = writeDocument();
    const QByteArray plan = planBytes();
    for (int n = 0; n < doc.size(); ++n) {
        // Cleared for each cut so that exactly one message can be required of each.
        Msg::clearHistory();
        if (loadDocument(doc.left(n)))
            QFAIL(qPrintable(QStringLiteral("a document cut to %1 bytes was read").arg(n)));
        if (Msg::history().size() != 1)
            QFAIL(qPrintable(QStringLiteral("no message for a cut at %1").arg(n)));
        if (planBytes() != plan)
            QFAIL(qPrintable(QStringLiteral("a cut at %1 changed the plan").arg(n)));
    }
    QVERIFY(loadDocument(doc));
}

// Damages one byte at a time and allows two outcomes: the document is refused and the plan is
// untouched, or it is read and the plan still keeps all the rules in planInvariantBroken. Which of
// the two happens depends on the byte and isn't checked.
void TestDocument::flippedBytesNeverCorruptThePlan()
{
    fillPlan();
    const KLVDocument baseline = KLVDocument::fromPlan();
    const QByteArray doc = writeDocument();
    const QByteArray plan = planBytes();
    int read = 0, refused = 0;
    for (int i = 0; i < doc.size(); ++i) {
        // The three masks turn over all bits, the highest bit and the lowest bit. In the first
        // byte of a number the highest bit changes the sign; the lowest bit gives a small change
        // that is more likely to pass as a valid value.
        for (const char mask : {char(0xff), char(0x80), char(0x01)}) {
            QByteArray damaged = doc;
            damaged[i] = char(damaged[i] ^ mask);
            Msg::clearHistory();
            if (loadDocument(damaged)) {
                ++read;
                const QString broken = planInvariantBroken();
                if (!broken.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("byte %1 ^ %2: %3")
                                         .arg(i)
                                         .arg(int(quint8(mask)))
                                         .arg(broken)));
                // An accepted document has replaced the plan with damaged values. The undamaged
                // plan is put back so that the next refusal can again be compared with the
                // snapshot taken at the start.
                baseline.toPlan();
            } else {
                ++refused;
                if (planBytes() != plan)
                    QFAIL(qPrintable(QStringLiteral("refused byte %1 changed the plan").arg(i)));
                if (Msg::history().size() != 1)
                    QFAIL(qPrintable(QStringLiteral("no message for byte %1").arg(i)));
            }
        }
    }
    // If all documents were read, or all refused, one half of the loop would never have been
    // tested.
    QVERIFY(read > 0);
    QVERIFY(refused > 0);
}

// Writer and reader must return false for a null stream, and the writer must notice when the
// device takes no bytes.
void TestDocument::noStream()
{
    QVERIFY(!Module1::SaveFile(nullptr));
    QVERIFY(!Module1::LoadFile(nullptr));
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    readOnly.open(QIODevice::ReadOnly);
    QDataStream s(&readOnly);
    // The expected Qt warning has to be announced before the write that causes it. Qt Test also
    // fails the test if the warning doesn't come, so this confirms that a write was tried.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!Module1::SaveFile(&s));
}

void TestDocument::fileReadAndWrite()
{
    fillPlan();
    const QByteArray plan = planBytes();
    const QString path = m_dir->filePath(QStringLiteral("plan.klv"));
    QVERIFY(Module1::SaveKLVFile(path));
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    QVERIFY(Module1::LoadKLVFile(path));
    QCOMPARE(planBytes(), plan);

    // A missing file goes the way of an unreadable one: false, one message with the file's name,
    // and the loaded plan kept. The count of one also shows that the earlier save and load raised
    // none.
    QVERIFY(!Module1::LoadKLVFile(m_dir->filePath(QStringLiteral("missing.klv"))));
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("missing.klv")));
    QCOMPARE(planBytes(), plan);
}

// From code 108 the count decides how many records follow, so a count above eight has to be
// refused. Codes 106 and 107 have four and sixteen records whatever the count says, and still read
// with a count of 17.
void TestDocument::courseCountAboveThePlan_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("countField");
    QTest::addColumn<int>("recordsWritten");
    QTest::addColumn<bool>("reads");

    QTest::newRow("eight courses, as written") << int(VersionCode) << 8 << 8 << true;
    // Nine or seventeen records would take the blocks after them for courses.
    QTest::newRow("nine courses") << int(VersionCode) << 9 << 9 << false;
    QTest::newRow("seventeen courses") << int(VersionCode) << 17 << 17 << false;
    QTest::newRow("seventeen claimed, eight written") << int(VersionCode) << 17 << 8 << false;
    QTest::newRow("code 108, nine courses") << 108 << 9 << 9 << false;
    // These codes stored a fixed number of records whatever the count said.
    QTest::newRow("code 107 stores sixteen records") << 107 << 17 << 16 << true;
    QTest::newRow("code 106 stores four records") << 106 << 17 << 4 << true;
}

void TestDocument::courseCountAboveThePlan()
{
    QFETCH(int, version);
    QFETCH(int, countField);
    QFETCH(int, recordsWritten);
    QFETCH(bool, reads);

    fillPlan();
    Builder builder(version);
    // Adds copies of the eighth course until there are enough records. The names tell them apart:
    // the ninth is "Extra 9" and the sixteenth "Extra 16", which is the one course 8 must end up
    // with for code 107.
    while (builder.records.size() < recordsWritten) {
        RegimenClass extra = builder.d.course[7];
        extra.name = QStringLiteral("Extra %1").arg(builder.records.size() + 1);
        builder.records.append(extra);
    }
    // Takes records away for code 106, which stores four.
    builder.records = builder.records.mid(0, recordsWritten);
    builder.countField = countField;
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    const QByteArray plan = planBytes();
    QCOMPARE(loadDocument(builder.bytes()), reads);
    if (reads) {
        QVERIFY(Msg::history().isEmpty());
        // The last record lands in its course; those of a code 107 document past the eighth
        // each replace the one before in course 8.
        QCOMPARE(Module1::gCourse[qMin(recordsWritten, 8) - 1].name, builder.records.last().name);
        return;
    }
    QCOMPARE(planBytes(), plan);
    QCOMPARE(Msg::history().size(), 1);
    // Too high a count is reported as damage and not as a foreign file, because the version code
    // itself was accepted.
    QVERIFY2(Msg::history().at(0).informative.contains(QLatin1String("It is damaged")),
             qPrintable(Msg::history().at(0).informative));
}

void TestDocument::everyVersionEndsAtItsLastBlock_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("writer"); // the program's own writer, else the independent layout
    QTest::newRow("the writer's document") << int(VersionCode) << true;
    // A code on each side of every gate of the layout.
    for (int v : {102, 103, 104, 105, 106, 107, 108, 109, 112, 113, 114, 124, 125,
                  126, 127, 128, 129, 130, 131, 132, 135, 136, 137, 138, 139, int(VersionCode)})
        QTest::newRow(qPrintable(QStringLiteral("code %1").arg(v))) << v << false;
}

// Checks that the reader uses up each version's document to the last byte. A group read under the
// wrong code would leave bytes over or run short, so the check for a clean end also guards the
// version gates.
void TestDocument::everyVersionEndsAtItsLastBlock()
{
    QFETCH(int, version);
    QFETCH(bool, writer);
    fillPlan();
    const QByteArray doc = writer ? writeDocument() : Builder(version).bytes();
    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    // Taken after the reset, so it differs from the document's plan and shows whether a refused
    // load has changed anything.
    const QByteArray plan = planBytes();

    // The document as written reads whole, with nothing left over.
    QVERIFY(loadDocument(doc));
    QVERIFY(Msg::history().isEmpty());

    // Any byte after its last block is damage, as is a second document behind the first.
    for (const QByteArray &tail : {QByteArray(1, '\0'), QByteArray("trailing"), doc}) {
        // The plan is reset each time because the successful load above replaced it, and the
        // comparison below needs the plan that the snapshot describes.
        Module1::InitGlobals();
        Module1::gTolerance = QList<ToleranceClass>(4);
        Msg::clearHistory();
        QVERIFY2(!loadDocument(doc + tail), qPrintable(QString::number(tail.size())));
        QCOMPARE(planBytes(), plan);
        QCOMPARE(Msg::history().size(), 1);
        QVERIFY(Msg::history().at(0).informative.contains(QLatin1String("It is damaged")));
    }
}

// The four parts are joined by underscores. An empty name still leaves the underscore before the
// ID, as in "_123.klv", while an empty site is left out without doubling one.
void TestDocument::buildFileName_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all empty") << QStringList {"", "", "", ""} << ".klv";
    QTest::newRow("ID only") << QStringList {"", "123", "", ""} << "_123.klv";
    QTest::newRow("all four") << QStringList {"Doe", "42", "Lung", "B"} << "Doe_42_Lung_B.klv";
    QTest::newRow("no site") << QStringList {"Doe", "42", "", "B"} << "Doe_42_B.klv";
    // This name is used as a key and not as a path, so characters that file names can't hold stay
    // as they are. documentNameIsOneSafeComponent compares it with the cleaned file name.
    QTest::newRow("key keeps slash and colon")
        << QStringList {"A/B:C", "1", "", ""} << "A/B:C_1.klv";
}

void TestDocument::buildFileName()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);
    QCOMPARE(Module1::BuildFileName(fields[0], fields[1], fields[2], fields[3]), expected);
}

void TestDocument::defaultDocumentName_data()
{
    const QString today = DateTime::now().isoDate();
    QTest::addColumn<QStringList>("patient"); // name, ID, site, revision
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty patient")
        << QStringList {"", "", "", ""} << QStringLiteral("Unknown_%1_unknown site.klv").arg(today);
    QTest::newRow("empty patient, revision B")
        << QStringList {"", "", "", "B"}
        << QStringLiteral("Unknown_%1_unknown site_B.klv").arg(today);
    QTest::newRow("Doe without ID") << QStringList {"Doe", "", "Prostate", "2"}
                                    << QStringLiteral("Doe_%1_Prostate_2.klv").arg(today);
    QTest::newRow("full patient") << QStringList {"Doe", "123", "Lung", ""}
                                  << QStringLiteral("Doe_123_Lung.klv");
}

void TestDocument::defaultDocumentName()
{
    QFETCH(QStringList, patient);
    QFETCH(QString, expected);
    Module1::gPatient.name = patient[0];
    Module1::gPatient.ID = patient[1];
    Module1::gPatient.site = patient[2];
    Module1::gPatient.revision = patient[3];
    QCOMPARE(Module1::DefaultDocumentName(), expected);
}

// The names would leave the folder, hide the file or exceed the length limit if they were used
// unchanged as a file name.
void TestDocument::documentNameIsOneSafeComponent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ID");
    QTest::newRow("folder climb") << "../../etc/passwd"
                                  << "";
    QTest::newRow("slash and colon") << "Doe/Jane:x"
                                     << "1";
    QTest::newRow("leading dots") << "..hidden"
                                  << "";
    QTest::newRow("backslash") << "C:\\temp\\x"
                               << "";
    QTest::newRow("control character") << QStringLiteral("a\nb") << "";
    // 300 of these letters take 600 bytes in UTF-8. Since the limit of 255 is counted in bytes, a
    // check on the number of characters would let names through that are too long.
    QTest::newRow("very long name") << QString(300, QChar(0x00e9)) << "77";
    QTest::newRow("all empty") << ""
                               << "";
}

// Whatever the patient's name and ID hold, the file name must be a single part of a path: no
// separators, no dot in front, at most 255 bytes, and still ending in .klv after any shortening.
void TestDocument::documentNameIsOneSafeComponent()
{
    QFETCH(QString, name);
    QFETCH(QString, ID);
    const QString file = Module1::BuildDocumentFileName(name, ID, QString(), QString());
    QVERIFY2(file.endsWith(QLatin1String(".klv")), qPrintable(file));
    QVERIFY2(!file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\')),
             qPrintable(file));
    QVERIFY2(!file.startsWith(QLatin1Char('.')), qPrintable(file));
    QVERIFY2(file.toUtf8().size() <= 255, qPrintable(file));
    const QString folder = Module1::GetPatientFolder();
    // childPath gives an empty path for a name it won't join to the folder. The comparison after
    // it confirms that the joined path lies directly in the patients folder and not above or below
    // it.
    const QString path = Paths::childPath(folder, file);
    QVERIFY2(!path.isEmpty(), qPrintable(file));
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    // The database key keeps the values as they are.
    QCOMPARE(Module1::BuildFileName(name, ID, QString(), QString()),
             ID.isEmpty() ? name + QStringLiteral(".klv")
                          : name + QLatin1Char('_') + ID + QStringLiteral(".klv"));
}

// The folder from the preferences is used only if it is an existing folder given by a full path.
// In the other cases KLVPatients in the user's data folder takes its place, and if a file blocks
// that name the data folder itself is used.
void TestDocument::patientsFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected"); // relative to the user's data folder
    QTest::newRow("preferences folder exists") << "folder"
                                               << "(chosen)";
    QTest::newRow("preferences name a plain file") << "file"
                                                   << "KLVPatients";
    QTest::newRow("preferences folder missing") << "missing"
                                                << "KLVPatients";
    QTest::newRow("preferences path relative") << "relative"
                                               << "KLVPatients";
    QTest::newRow("no preferences folder") << "none"
                                           << "KLVPatients";
    QTest::newRow("KLVPatients blocked by a file") << "blocked"
                                                   << "";
}

void TestDocument::patientsFolder()
{
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    const QString root = m_dir->path();
    // Both a real folder and an empty plain file are made for every row, whichever it needs. The
    // temporary QFile closes at the end of the statement and leaves the file behind.
    QDir(root).mkdir(QStringLiteral("chosen"));
    QFile(m_dir->filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    if (setup == QLatin1String("folder"))
        Module1::gPrefs.patientsFolder = m_dir->filePath(QStringLiteral("chosen"));
    else if (setup == QLatin1String("file"))
        Module1::gPrefs.patientsFolder = m_dir->filePath(QStringLiteral("plain"));
    else if (setup == QLatin1String("missing"))
        Module1::gPrefs.patientsFolder = m_dir->filePath(QStringLiteral("gone"));
    else if (setup == QLatin1String("relative"))
        Module1::gPrefs.patientsFolder = QStringLiteral("chosen");
    else
        Module1::gPrefs.patientsFolder.clear();
    const QString user = Paths::userDataFolder();
    // Puts a plain file where the folder would be made. This must happen before GetPatientFolder
    // is called, or the folder would already be there.
    if (setup == QLatin1String("blocked"))
        QFile(QDir(user).filePath(QStringLiteral("KLVPatients"))).open(QIODevice::WriteOnly);

    const QString folder = Module1::GetPatientFolder();
    // Turns the row's short form into a path: "(chosen)" is the folder from the preferences, an
    // empty text the data folder itself, and anything else a name inside the data folder.
    const QString want = expected == QLatin1String("(chosen)") ? m_dir->filePath("chosen")
        : expected.isEmpty()                                   ? user
                                                               : QDir(user).filePath(expected);
    QCOMPARE(QDir::cleanPath(folder), QDir::cleanPath(want));
    // The folder has to exist when the call returns, so that a save can write into it straight
    // away.
    QVERIFY(QFileInfo(folder).isDir());
    // Nothing is made beside the application.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("KLVPatients"))));
}

// A save asks for the place each time, even when the document already has a name from the save
// before. DoSave and DoSaveAs offer the same proposal.
void TestDocument::saveShowsDialogEveryTime()
{
    installDialog();
    Module1::gPatient.name = QStringLiteral("Doe");
    Module1::gPatient.ID = QStringLiteral("9");
    Module1::gPatient.site = QStringLiteral("Lung");
    const QString proposal = QStringLiteral("Doe_9_Lung.klv");
    m_answer = QDir(Module1::GetPatientFolder()).filePath(proposal);
    Module1::DoSave();
    Module1::DoSave();
    QCOMPARE(m_requests.size(), 2);
    for (const SaveDialogRequest &r : std::as_const(m_requests)) {
        QCOMPARE(r.suggestedName, proposal);
        QCOMPARE(r.folder, Module1::GetPatientFolder());
        QCOMPARE(r.prompt, QStringLiteral("Save as..."));
        QCOMPARE(r.title, QStringLiteral("Save a Kalvora file"));
        QCOMPARE(r.type.name, QStringLiteral("klv"));
        QCOMPARE(r.type.nameFilter(), QStringLiteral("klv (*.klv)"));
    }
    Module1::DoSaveAs();
    QCOMPARE(m_requests.size(), 3);
    QCOMPARE(m_requests.last().suggestedName, proposal);
    QCOMPARE(Module1::gFileName, proposal);
    QCOMPARE(m_titles.last(), QStringLiteral("Kalvora: ") + proposal);
}

// The name the user types wins over the proposal, both for the file on disk and for the document
// name and title. Loading the file again shows that the whole plan was written.
void TestDocument::saveUnderTheChosenName()
{
    installDialog();
    fillPlan();
    const QByteArray plan = planBytes();
    m_answer = m_dir->filePath(QStringLiteral("typed name.klv"));
    // Set to true beforehand so that the test sees the save clear it. A flag left over from an
    // earlier cancel would otherwise make a good save look cancelled.
    Module1::gUserCanceled = true;
    Module1::DoSaveAs();
    QVERIFY(QFileInfo::exists(m_answer));
    QCOMPARE(Module1::gFileName, QStringLiteral("typed name.klv"));
    // Comparing the whole list also makes sure that the new name was announced exactly once.
    QCOMPARE(m_titles, QStringList {QStringLiteral("Kalvora: typed name.klv")});
    QVERIFY(!Module1::gUserCanceled);
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(m_requests.at(0).suggestedName, QStringLiteral("Doe_12345_Prostate_2.klv"));

    Module1::InitGlobals();
    Module1::gTolerance = QList<ToleranceClass>(4);
    QVERIFY(Module1::LoadKLVFile(m_answer));
    QCOMPARE(planBytes(), plan);
}

// An empty answer ends the save before anything is changed: the flag is set, the earlier name
// stays, no title is sent and no file appears in the patients folder.
void TestDocument::cancelWritesNothing()
{
    installDialog();
    Module1::gFileName = QStringLiteral("earlier.klv");
    m_answer.clear();
    Module1::DoSave();
    QCOMPARE(m_requests.size(), 1);
    QVERIFY(Module1::gUserCanceled);
    QCOMPARE(Module1::gFileName, QStringLiteral("earlier.klv"));
    QVERIFY(m_titles.isEmpty());
    QVERIFY(QDir(Module1::GetPatientFolder()).isEmpty());
}

void TestDocument::failedSaveSaysSoAndKeepsName()
{
    installDialog();
    Module1::gFileName = QStringLiteral("earlier.klv");
    QFile(m_dir->filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    // The path goes through a plain file as if it were a folder, so the file can't be created.
    m_answer = m_dir->filePath(QStringLiteral("plain/inside.klv"));
    Module1::gUserCanceled = true;
    Module1::DoSaveAs();
    // A failed save is not a cancelled one. The flag must be false, and the user learns of the
    // failure through the single message checked below.
    QVERIFY(!Module1::gUserCanceled);
    QCOMPARE(Module1::gFileName, QStringLiteral("earlier.klv"));
    QVERIFY(m_titles.isEmpty());
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("could not be saved")));
}

// installDialog isn't called here, so the save command finds no dialog hook. It has to treat this
// as a cancel and must not call an empty function.
void TestDocument::noDialogCountsAsCancel()
{
    Module1::DoSaveAs();
    QVERIFY(Module1::gUserCanceled);
    QVERIFY(Module1::gFileName.isEmpty());
}

void TestDocument::proposedNameFitsTheFileSystem_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("expected"); // empty: only the checks below
    const QString e = QString(QChar(0x00e9));
    QTest::newRow("short name kept") << "Doe_1.klv"
                                     << "Doe_1.klv";
    // The ending .klv must survive the shortening: 251 letters and its 4 bytes make exactly 255.
    QTest::newRow("300 letters") << QString(300, 'a') + ".klv" << QString(251, 'a') + ".klv";
    // Each of these letters takes two bytes. 125 of them make 250, and 254 with the ending; one
    // more would give 256, so the name stops one byte short of the limit and no letter is cut in
    // half.
    QTest::newRow("two-byte letters") << e.repeated(200) + ".klv" << e.repeated(125) + ".klv";
    // A NUL would end the name early for the system, so it is replaced by an underscore.
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.klv")
                                << "a_b.klv";
    // The dots in front are dropped and the slash becomes an underscore, which keeps the proposal
    // inside the folder offered.
    QTest::newRow("folder part") << "../x.klv"
                                 << "_x.klv";
}

// Looks at the name the dialog is offered. The answer is empty, so each save ends as a cancel and
// only the recorded request counts.
void TestDocument::proposedNameFitsTheFileSystem()
{
    QFETCH(QString, suggested);
    QFETCH(QString, expected);
    installDialog();
    m_answer.clear();
    Module1::DoSaveKLVFile(suggested);
    QCOMPARE(m_requests.size(), 1);
    const QString shown = m_requests.at(0).suggestedName;
    if (!expected.isEmpty())
        QCOMPARE(shown, expected);
    QVERIFY2(shown.toUtf8().size() <= 255, qPrintable(QString::number(shown.toUtf8().size())));
    QVERIFY(shown.endsWith(QLatin1String(".klv")));
    QVERIFY(!Paths::childPath(m_requests.at(0).folder, shown).isEmpty());

    // The name proposed for a patient with a very long name fits as well.
    Module1::gPatient.name = QString(QChar(0x00e9)).repeated(300);
    // This goes through DoSaveAs, which builds its proposal from the patient's data, whereas the
    // rows above hand a name straight to DoSaveKLVFile. Both ways must respect the limit.
    Module1::DoSaveAs();
    QVERIFY(m_requests.last().suggestedName.toUtf8().size() <= 255);
}

// A proposed name is cleaned, but a name the dialog returns is refused if it can't be used as
// given. Changing it in silence would save the plan under a name the user didn't choose.
void TestDocument::chosenNameHoldingNulIsRefused()
{
    installDialog();
    Module1::gFileName = QStringLiteral("earlier.klv");
    // Cut at the NUL the system would see "a" and write that.
    m_answer = m_dir->filePath(QStringLiteral("a")) + QChar(0) + QStringLiteral("b.klv");
    Module1::DoSaveAs();
    QCOMPARE(Msg::history().size(), 1);
    QVERIFY(Msg::history().at(0).text.contains(QLatin1String("could not be saved")));
    QCOMPARE(Module1::gFileName, QStringLiteral("earlier.klv"));
    QVERIFY(m_titles.isEmpty());
    // No file may appear under the shortened name either, which shows that the refusal came before
    // anything was written there.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("a"))));
}

KALVORA_TEST(TestDocument)
#include "tst_document.moc"
