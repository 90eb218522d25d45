/*
 * Checks how window positions are stored in a file, read back, kept on the screen and applied to
 * windows. Stored bytes are compared with a 122-byte layout spelled out by hand, so the format is
 * tested apart from the round trip. Real windows are replaced by FakeWindow objects reached
 * through the global WindowHooks slots: ValidateAll reads their sizes to correct the record,
 * Install moves them from the record, and UpdateAll copies their positions back. Hooks and message
 * handlers are shared state, so init() sets them up afresh and cleanup() removes them around each
 * case.
 */
#include "common/ByteLayout.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Msg.h"
#include "model/Version.h"
#include "model/WindowHooks.h"
#include "model/WindowsStateClass.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <limits>
#include <memory>

namespace {

// A window as the record sees it through its hooks, with a log of what was done to it.
struct FakeWindow
{
    // The hooks read and change this rectangle as if it were the window's place on screen. The
    // minimum matters just for windows whose hooks are made with sized set, and the log lets a
    // case prove that nothing was called.
    QRect geometry;
    QSize minimum;
    QStringList log;
};

// Builds hooks that act on the given window. The lambdas keep the bare pointer, so the window must
// live as long as anything may call them. Without sized, setSize and minimumSize stay empty, as
// for a window that can only be moved; the cases here ask for them just for the plot window.
WindowHooks::Position hooksFor(FakeWindow *w, bool sized = false)
{
    WindowHooks::Position h;
    h.geometry = [w] { return w->geometry; };
    // The hook takes top before left, while QRect::moveTo takes x before y, hence the swap. "move
    // 111 112" puts the corner at x 112, y 111.
    h.setTopLeft = [w](qint32 top, qint32 left) {
        w->geometry.moveTo(left, top);
        w->log << QStringLiteral("move %1 %2").arg(top).arg(left);
    };
    if (sized) {
        // QRect::setSize keeps the top left corner, so a resize after a move does not undo the
        // move.
        h.setSize = [w](qint32 width, qint32 height) {
            w->geometry.setSize(QSize(width, height));
            w->log << QStringLiteral("size %1 %2").arg(width).arg(height);
        };
        h.minimumSize = [w] { return w->minimum; };
    }
    return h;
}

// A file of the stored layout, built byte by byte.
QByteArray handMadeFile(qint32 version, const QList<qint32> &fields)
{
    // The 122 bytes are 18 for the title, 4 for the version, 28 spare, 56 for the 14 fields, 8
    // spare and 8 single-byte values.
    QByteArray bytes(122, '\0');
    // The title is stored with its length in front: a byte of 17, then 17 characters without a
    // closing zero.
    bytes[0] = char(17);
    bytes.replace(1, 17, "KLV Window States");
    putInt32(bytes, 18, version);
    // Field i goes to offset 50 + 4 * i, so the last of 14 lands on bytes 102 to 105. A longer
    // list would run into the spare bytes behind.
    for (int i = 0; i < fields.size(); ++i)
        putInt32(bytes, 50 + 4 * i, fields.at(i));
    for (int i = 0; i < 8; ++i)
        bytes[114 + i] = char(i < 5 ? 1 : 0);
    return bytes;
}

// Returns the stored fields in file order, top before left and width before height. Index i here
// is the field at offset 50 + 4 * i, so the order must stay in step with the layout and with the
// names in layoutOffsets_data().
QList<qint32> fileOrder(const WindowsStateClass &w)
{
    return {w.KLVWndwTop,      w.KLVWndwLeft,      w.ESCWndwTop,      w.ESCWndwLeft,
            w.CalendarWndwTop, w.CalendarWndwLeft, w.DatabaseWndwTop, w.DatabaseWndwLeft,
            w.PreviewWndwTop,  w.PreviewWndwLeft,  w.PlotWndwTop,     w.PlotWndwLeft,
            w.PlotWndwWidth,   w.PlotWndwHeight};
}

// In the order of fileOrder(): six windows at top 44 and left 1, then a plot size of 490 by 560.
const QList<qint32> kDefaults {44, 1, 44, 1, 44, 1, 44, 1, 44, 1, 44, 1, 490, 560};

// No two fields are alike, so a pair swapped in reading or writing cannot go unnoticed. -110
// checks that the sign survives, and 70000 does not fit in 16 bits, so a field stored too narrow
// shows.
WindowsStateClass distinctRecord()
{
    WindowsStateClass w;
    w.KLVWndwTop = 101;
    w.KLVWndwLeft = 102;
    w.ESCWndwTop = 103;
    w.ESCWndwLeft = 104;
    w.CalendarWndwTop = 105;
    w.CalendarWndwLeft = 106;
    w.DatabaseWndwTop = 107;
    w.DatabaseWndwLeft = 108;
    w.PreviewWndwTop = 109;
    w.PreviewWndwLeft = -110;
    w.PlotWndwTop = 111;
    w.PlotWndwLeft = 112;
    w.PlotWndwWidth = 70000;
    w.PlotWndwHeight = 114;
    return w;
}

QByteArray written(const WindowsStateClass &w)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setByteOrder(QDataStream::LittleEndian); // the record must set its own order
    const bool ok = w.Write(out);
    Q_ASSERT(ok);
    return bytes;
}

// As in written(), the stream begins with a byte order that the record has to override. The record
// is passed by reference so a caller can see whether a failed read left it alone.
bool readInto(WindowsStateClass &w, const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    return w.Read(in);
}

} // namespace

class TestWindowsStates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initSetsDefaultsOnly();
    void layoutOffsets_data();
    void layoutOffsets();
    void roundTrip();
    void anyVersionReadsAlike_data();
    void anyVersionReadsAlike();
    void titleIgnoresCase();
    void wrongTitleChangesNothing();
    void shortFileChangesNothing();
    void writeFailureReported();
    void saveFileReplacesWhole();
    void saveFileFailsInMissingFolder();

    void clamp_data();
    void clamp();
    void validateAllUsesEachWindowsSize();
    void validateAllEnforcesPlotMinimum();
    void validateAllClampsMissingWindowAsPoint();
    void installMovesRegisteredWindows();
    void updateAllCapturesPositionsOnly();

private:
    // Holds the handler that init() replaced, so cleanup() can put it back.
    Msg::Handler m_oldHandler;
    int m_beeps = 0;
};

void TestWindowsStates::initTestCase()
{
    useTestPaths();
}

// The handler answers each request with 0 straight away, so a message cannot stop the run waiting
// for a user. Cases judge what was reported through Msg::history() and the beep count, so both
// start empty.
void TestWindowsStates::init()
{
    WindowHooks::clearWindows();
    Msg::clearHistory();
    m_oldHandler = Msg::setHandler([](const Msg::Request &) { return 0; });
    m_beeps = 0;
    Msg::setBeepHandler([this] { ++m_beeps; });
}

// Qt Test runs this after a failed case too. The beep handler captures this object and the hooks
// point at windows owned by the finished case, so neither may stay installed.
void TestWindowsStates::cleanup()
{
    Msg::setHandler(m_oldHandler);
    Msg::setBeepHandler({});
    WindowHooks::clearWindows();
}

// Init resets the stored fields and must leave the screen measurements alone. The two are set to
// values it would not produce by chance.
void TestWindowsStates::initSetsDefaultsOnly()
{
    WindowsStateClass w = distinctRecord();
    w.mainScreenWidth = 1920;
    w.mainScreenBottom = 1080;
    w.Init();
    QCOMPARE(fileOrder(w), kDefaults);
    QCOMPARE(w.mainScreenWidth, 1920);
    QCOMPARE(w.mainScreenBottom, 1080);
}

void TestWindowsStates::layoutOffsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint32>("expected");
    QTest::newRow("version") << 18 << qint32(VersionCode);
    // Seven spare integers sit between the version at 18 and the first field at 50, at offsets 22
    // to 46, and must be written as 0.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("leading spare %d", i) << 22 + 4 * i << qint32(0);
    const char *names[]
        = {"KLVWndwTop",      "KLVWndwLeft",      "ESCWndwTop",      "ESCWndwLeft",
           "CalendarWndwTop", "CalendarWndwLeft", "DatabaseWndwTop", "DatabaseWndwLeft",
           "PreviewWndwTop",  "PreviewWndwLeft",  "PlotWndwTop",     "PlotWndwLeft",
           "PlotWndwWidth",   "PlotWndwHeight"};
    const QList<qint32> values = fileOrder(distinctRecord());
    // The names are matched to the values purely by position. PlotWndwWidth, for instance, is
    // entry 12, so 70000 is expected at offset 98.
    for (int i = 0; i < 14; ++i)
        QTest::newRow(names[i]) << 50 + 4 * i << values.at(i);
    QTest::newRow("trailing spare 0") << 106 << qint32(0);
    QTest::newRow("trailing spare 1") << 110 << qint32(0);
}

void TestWindowsStates::layoutOffsets()
{
    QFETCH(int, offset);
    QFETCH(qint32, expected);
    const QByteArray bytes = written(distinctRecord());
    QCOMPARE(bytes.size(), 122);
    // \x11 is the length byte 17. The hex escape ends there because K is not a hex digit; a title
    // beginning with A to F would be swallowed into it.
    QCOMPARE(bytes.left(18), QByteArray("\x11KLV Window States"));
    // The length is given because the text contains zero bytes. Without it QByteArray would stop
    // at the first one and hold five bytes instead of eight.
    QCOMPARE(bytes.mid(114), QByteArray("\x01\x01\x01\x01\x01\x00\x00\x00", 8));
    QCOMPARE(int32At(bytes, offset), expected);
}

void TestWindowsStates::roundTrip()
{
    const WindowsStateClass original = distinctRecord();
    WindowsStateClass copy;
    copy.Init();
    // A marker that no read should touch. It shows that Read fills just the stored fields and does
    // not replace the record as a whole.
    copy.mainScreenRight = 777;
    QVERIFY(readInto(copy, written(original)));
    QCOMPARE(fileOrder(copy), fileOrder(original));
    QCOMPARE(copy.mainScreenRight, 777); // screen fields are not stored
    QVERIFY(Msg::history().isEmpty());
    QCOMPARE(m_beeps, 0);
}

// The version is stored but must not affect reading: older, current, newer and even negative
// numbers give the same fields. A check that rejected unknown versions would fail here.
void TestWindowsStates::anyVersionReadsAlike_data()
{
    QTest::addColumn<qint32>("version");
    QTest::newRow("old 100") << qint32(100);
    QTest::newRow("155") << qint32(155);
    QTest::newRow("this build") << qint32(VersionCode);
    QTest::newRow("newer 999") << qint32(999);
    QTest::newRow("nonsense -1") << qint32(-1);
}

void TestWindowsStates::anyVersionReadsAlike()
{
    QFETCH(qint32, version);
    const QList<qint32> fields {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 600, 700};
    WindowsStateClass w;
    w.Init();
    QVERIFY(readInto(w, handMadeFile(version, fields)));
    QCOMPARE(fileOrder(w), fields);
}

void TestWindowsStates::titleIgnoresCase()
{
    QByteArray bytes = handMadeFile(160, fileOrder(distinctRecord()));
    // The new title is also 17 characters, so the length byte stays right and nothing behind it
    // moves.
    bytes.replace(1, 17, "klv WINDOW states");
    WindowsStateClass w;
    w.Init();
    QVERIFY(readInto(w, bytes));
    QCOMPARE(fileOrder(w), fileOrder(distinctRecord()));
}

// Just the title is wrong, padded with two blanks to the same 17 characters, so the refusal can
// have no other cause. The fields behind it are readable and differ from the defaults, which would
// show if any were taken over. Damage is reported by one beep and one message.
void TestWindowsStates::wrongTitleChangesNothing()
{
    QByteArray bytes = handMadeFile(160, fileOrder(distinctRecord()));
    bytes.replace(1, 17, "KLV Preferences  ");
    WindowsStateClass w;
    w.Init();
    QVERIFY(!readInto(w, bytes));
    QCOMPARE(fileOrder(w), kDefaults);
    QCOMPARE(m_beeps, 1);
    QCOMPARE(Msg::history().size(), 1);
    QCOMPARE(Msg::history().first().text,
             QStringLiteral("The KLV Window States file appears to be damaged."));
}

void TestWindowsStates::shortFileChangesNothing()
{
    // Every cut of a good file, including the empty file, is damaged and changes nothing.
    const QByteArray good = handMadeFile(160, fileOrder(distinctRecord()));
    // The lengths run from 0 to 121. From 106 bytes on, all 14 fields are present and only the
    // tail is cut, yet the read must still fail. The record may therefore be changed only once the
    // last byte has been read.
    for (int length = 0; length < good.size(); ++length) {
        WindowsStateClass w;
        w.Init();
        Msg::clearHistory();
        QVERIFY2(!readInto(w, good.left(length)), qPrintable(QString::number(length)));
        QVERIFY2(fileOrder(w) == kDefaults, qPrintable(QString::number(length)));
        QCOMPARE(Msg::history().size(), 1);
    }
    // The history is cleared in each round but the beeps add up, so one beep per cut makes 122.
    QCOMPARE(m_beeps, good.size());
}

void TestWindowsStates::writeFailureReported()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream out(&buffer);
    WindowsStateClass w;
    w.Init();
    // Qt warns when a read-only device is written to. The expected text must be announced before
    // Write is called, and the case also fails if the warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!w.Write(out));
}

void TestWindowsStates::saveFileReplacesWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(WindowsStateClass::fileName());
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // 500 bytes are far more than the 122 to be saved. Writing over the old file without
        // shortening it would leave 378 of them at the end. The inner block closes the file before
        // SaveFile replaces it.
        old.write(QByteArray(500, 'x'));
    }
    const WindowsStateClass w = distinctRecord();
    QString error;
    QVERIFY2(w.SaveFile(path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Comparing with written() also shows that SaveFile adds nothing around what Write produces.
    QCOMPARE(f.readAll(), written(w));
}

void TestWindowsStates::saveFileFailsInMissingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder part is an existing plain file, so no file can be made under it.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    WindowsStateClass w;
    w.Init();
    QString error;
    // Failure has to be reported in both ways, by the return value and by a text in error. Reading
    // the plain file again afterwards shows that the attempt did not damage it.
    QVERIFY(!w.SaveFile(blocker + QStringLiteral("/KLVWindowsStates"), &error));
    QVERIFY(!error.isEmpty());
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep"));
}

void TestWindowsStates::clamp_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("expectedTop");
    QTest::addColumn<int>("expectedLeft");

    // Available area below a 22-pixel menu bar: right 1280, bottom 800.
    const QRect laptop(0, 22, 1280, 778);
    // For this window the highest allowed top is 800 - 500 - 1 = 299 and the highest left is 1280
    // - 600 - 1 = 679. The lowest are 44 and 1, and most rows below follow from these four
    // numbers.
    const QSize w600(600, 500);
    QTest::newRow("top above the lowest") << laptop << w600 << 10 << 300 << 44 << 300;
    QTest::newRow("off the bottom") << laptop << w600 << 400 << 300 << 299 << 300;
    QTest::newRow("inside") << laptop << w600 << 120 << 300 << 120 << 300;
    QTest::newRow("left edge 0") << laptop << w600 << 120 << 0 << 120 << 1;
    QTest::newRow("off the left") << laptop << w600 << 120 << -50 << 120 << 1;
    QTest::newRow("off the right") << laptop << w600 << 120 << 700 << 120 << 679;
    QTest::newRow("at the highest place") << laptop << w600 << 299 << 679 << 299 << 679;
    QTest::newRow("off the top, far") << laptop << w600 << -3000 << 300 << 44 << 300;
    // Here the upper limit for the top is 800 - 900 - 1 = -101, below the lower limit of 44. The
    // lower limit has to win, so that the window's top left corner stays in reach.
    QTest::newRow("larger than the screen") << laptop << QSize(1400, 900) << 120 << 300 << 44 << 1;
    QTest::newRow("larger, placed off screen")
        << laptop << QSize(1400, 900) << -200 << 5000 << 44 << 1;
    QTest::newRow("second monitor at the left gone") << laptop << w600 << 200 << -1500 << 200 << 1;
    QTest::newRow("second monitor at the right gone")
        << laptop << w600 << 200 << 2200 << 200 << 679;
    QTest::newRow("monitor below gone") << laptop << w600 << 1900 << 50 << 299 << 50;
    // An empty rectangle makes right and bottom 0, so the upper limits turn negative and the lower
    // ones apply again.
    QTest::newRow("no screen") << QRect() << w600 << 300 << 300 << 44 << 1;
    QTest::newRow("no screen, no size") << QRect() << QSize(0, 0) << 300 << 300 << 44 << 1;
    // The lower bounds are absolute, not offsets from the available area.
    QTest::newRow("area to the right of a dock")
        << QRect(100, 30, 1000, 700) << QSize(200, 100) << 40 << 50 << 44 << 50;
    // The position must be compared with a limit worked out from the screen. Adding the window's
    // height to the largest int would overflow.
    QTest::newRow("extreme values") << laptop << w600 << std::numeric_limits<int>::max()
                                    << std::numeric_limits<int>::min() << 299 << 1;
}

void TestWindowsStates::clamp()
{
    QFETCH(QRect, available);
    QFETCH(QSize, window);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, expectedTop);
    QFETCH(int, expectedLeft);

    WindowsStateClass w;
    w.Init();
    // QRect::right() gives left + width - 1, so the edge is worked out by hand: 0 + 1280 is 1280,
    // not 1279.
    w.mainScreenRight = available.left() + available.width();
    w.mainScreenBottom = available.top() + available.height();
    // ValidateTopLeft corrects its arguments in place, so it is given copies of the row's values.
    qint32 t = top, l = left;
    w.ValidateTopLeft(window, t, l);
    QCOMPARE(t, expectedTop);
    QCOMPARE(l, expectedLeft);
}

// Both windows are stored at 2000, 2000, far off the screen, so the difference in the results
// comes from their sizes alone. ValidateAll takes the whole screen size first and the available
// area second.
void TestWindowsStates::validateAllUsesEachWindowsSize()
{
    auto plan = std::make_unique<FakeWindow>(FakeWindow {QRect(5, 5, 600, 500), {}, {}});
    auto esc = std::make_unique<FakeWindow>(FakeWindow {QRect(5, 5, 200, 100), {}, {}});
    WindowHooks::plan().position = hooksFor(plan.get());
    WindowHooks::esc().position = hooksFor(esc.get());

    WindowsStateClass w;
    w.Init();
    w.KLVWndwTop = 2000;
    w.KLVWndwLeft = 2000;
    w.ESCWndwTop = 2000;
    w.ESCWndwLeft = 2000;
    w.ValidateAll(QSize(1280, 800), QRect(0, 22, 1280, 778));

    QCOMPARE(w.mainScreenWidth, 1280);
    QCOMPARE(w.mainScreenHeight, 800);
    QCOMPARE(w.mainScreenAvailTop, 22);
    QCOMPARE(w.mainScreenAvailLeft, 0);
    QCOMPARE(w.mainScreenAvailWidth, 1280);
    QCOMPARE(w.mainScreenAvailHeight, 778);
    QCOMPARE(w.mainScreenRight, 1280);
    QCOMPARE(w.mainScreenBottom, 800);
    // QPoint takes left before top. 600 by 500 gives 1280 - 600 - 1 = 679 and 800 - 500 - 1 = 299;
    // 200 by 100 gives 1079 and 699.
    QCOMPARE(QPoint(w.KLVWndwLeft, w.KLVWndwTop), QPoint(679, 299));
    QCOMPARE(QPoint(w.ESCWndwLeft, w.ESCWndwTop), QPoint(1079, 699));
    // Validation only changes the record.
    QVERIFY(plan->log.isEmpty());
    QVERIFY(esc->log.isEmpty());
}

void TestWindowsStates::validateAllEnforcesPlotMinimum()
{
    auto plot
        = std::make_unique<FakeWindow>(FakeWindow {QRect(10, 50, 300, 600), QSize(490, 560), {}});
    WindowHooks::plot().position = hooksFor(plot.get(), true);
    WindowsStateClass w;
    w.Init();
    w.PlotWndwWidth = 100; // stored size is never validated
    w.PlotWndwHeight = 100;
    w.PlotWndwTop = 5000;
    w.ValidateAll(QSize(1280, 800), QRect(0, 22, 1280, 778));
    // Width and height are raised to the minimum separately: 300 becomes 490, while 600 already
    // exceeds 560 and stays. The change goes to the live window, and the stored 100 by 100 remains
    // as it was.
    QCOMPARE(plot->log, QStringList {QStringLiteral("size 490 600")});
    QCOMPARE(w.PlotWndwWidth, 100);
    QCOMPARE(w.PlotWndwHeight, 100);
    // Clamped with the size the window had before.
    QCOMPARE(w.PlotWndwTop, 800 - 600 - 1);
}

// A window without hooks has no size to ask for and counts as 0 by 0. Its left limit is then 1280
// - 0 - 1 = 1279, so a stored 4000 ends up there.
void TestWindowsStates::validateAllClampsMissingWindowAsPoint()
{
    WindowsStateClass w;
    w.Init();
    w.PreviewWndwTop = -900;
    w.PreviewWndwLeft = 4000;
    w.CalendarWndwTop = 0;
    w.CalendarWndwLeft = 0;
    w.ValidateAll(QSize(1280, 800), QRect(0, 22, 1280, 778));
    QCOMPARE(QPoint(w.PreviewWndwLeft, w.PreviewWndwTop), QPoint(1279, 44));
    QCOMPARE(QPoint(w.CalendarWndwLeft, w.CalendarWndwTop), QPoint(1, 44));
}

void TestWindowsStates::installMovesRegisteredWindows()
{
    auto plan = std::make_unique<FakeWindow>();
    auto calendar = std::make_unique<FakeWindow>();
    auto plot
        = std::make_unique<FakeWindow>(FakeWindow {QRect(0, 0, 490, 560), QSize(490, 560), {}});
    // Three of the six windows get hooks. The record holds positions for the others too, and
    // Install has to pass over them without calling an empty hook.
    WindowHooks::plan().position = hooksFor(plan.get());
    WindowHooks::calendar().position = hooksFor(calendar.get());
    WindowHooks::plot().position = hooksFor(plot.get(), true);

    WindowsStateClass w = distinctRecord();
    w.PlotWndwWidth = 800;
    w.PlotWndwHeight = 100; // below the minimum height
    w.Install();
    QCOMPARE(plan->log, QStringList {QStringLiteral("move 101 102")});
    QCOMPARE(calendar->log, QStringList {QStringLiteral("move 105 106")});
    // The plot window is moved first and then sized. The stored width of 800 is kept, but the
    // height of 100 is raised to the minimum of 560 on the way to the window.
    QCOMPARE(plot->log,
             (QStringList {QStringLiteral("move 111 112"), QStringLiteral("size 800 560")}));
    QCOMPARE(plot->geometry, QRect(112, 111, 800, 560));
}

// The plot window really measures 900 by 900, yet the record keeps its 490 by 560: UpdateAll takes
// over the position and not the size. A window without hooks keeps the position it had in the
// record.
void TestWindowsStates::updateAllCapturesPositionsOnly()
{
    auto esc = std::make_unique<FakeWindow>(FakeWindow {QRect(300, 200, 10, 10), {}, {}});
    auto plot
        = std::make_unique<FakeWindow>(FakeWindow {QRect(30, 60, 900, 900), QSize(490, 560), {}});
    WindowHooks::esc().position = hooksFor(esc.get());
    WindowHooks::plot().position = hooksFor(plot.get(), true);
    WindowsStateClass w;
    w.Init();
    w.UpdateAll();
    QCOMPARE(QPoint(w.ESCWndwLeft, w.ESCWndwTop), QPoint(300, 200));
    QCOMPARE(QPoint(w.PlotWndwLeft, w.PlotWndwTop), QPoint(30, 60));
    QCOMPARE(QSize(w.PlotWndwWidth, w.PlotWndwHeight), QSize(490, 560));
    QCOMPARE(QPoint(w.KLVWndwLeft, w.KLVWndwTop), QPoint(1, 44)); // no hooks set
}

KALVORA_TEST(TestWindowsStates)
#include "tst_windows_states.moc"
