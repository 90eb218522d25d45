/*
 * Tests reading measured dose and survival pairs, first as text through ParseDataPoints and then
 * as files through LoadDataPointsFile. A line that is not a pair of numbers is skipped, but a
 * number out of range refuses the whole text. A successful load replaces gXData and gYData and
 * reports the count; a failed one leaves both lists as they were. The lists and the message
 * history are global, so init resets them before each test, and the message counts rely on that.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "plots/core/DataPoints.h"

#include <QTemporaryDir>

using namespace Module1;

namespace {

const QString kBad = QStringLiteral("this data file is empty or badly formated");

QString outOfRange(int line)
{
    return QStringLiteral("Line %1 of this data file holds a value out of range.").arg(line);
}

// Gives x = 0, 10, 20 and so on with y = 1, 1/2, 1/3, so the last x tells how many pairs were
// kept.
QString numberedLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1\t%2\n").arg(i * 10).arg(1.0 / (i + 1));
    return text;
}

} // namespace

class TestDataPoints : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        InitGlobals();
        Msg::clearHistory();
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count"); // 0: refused
        QTest::addColumn<double>("firstX");
        QTest::addColumn<double>("firstY");
        QTest::addColumn<double>("lastX");
        QTest::addColumn<double>("lastY");

        // clang-format off
        QTest::newRow("heading then numbers") << "Dose\tSF\n0\t1\n94.2\t0.8\n" << 2 << 0.0 << 1.0 << 94.2 << 0.8;
        // The second comment line holds a valid pair after its slashes. It must not be loaded, so
        // the only pair is the one at 200.
        QTest::newRow("comment lines") << "// measured 2024\n//100\t0.5\n200\t0.5\n" << 1 << 200.0 << 0.5 << 200.0 << 0.5;
        QTest::newRow("number then word") << "100\tword\n200\t0.5\n" << 1 << 200.0 << 0.5 << 200.0 << 0.5;
        // Only a tab separates fields. Neither line splits into two, which leaves no pair and
        // refuses the text.
        QTest::newRow("spaces, not tabs") << "100 0.5\n200 0.25\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("empty") << "" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("blank lines") << "\n\n\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        // The carriage return must not spoil the last number of a line, and fields after the
        // second are ignored.
        QTest::newRow("CRLF and third field") << "10\t0.9\tnote\r\n20\t0.8\r\n" << 2 << 10.0 << 0.9 << 20.0 << 0.8;
        QTest::newRow("exponent and sign") << "+1.5e2\t5e-4\n" << 1 << 150.0 << 0.0005 << 150.0 << 0.0005;
        QTest::newRow("one field") << "100\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        // The words inf and nan are not taken as numbers, so their lines are skipped like a
        // heading. This differs from 1e999 below, which is written as a number and refuses
        // everything.
        QTest::newRow("inf and nan are words") << "inf\t0.5\n1\tnan\n2\t0.5\n" << 1 << 2.0 << 0.5 << 2.0 << 0.5;
        // A leading blank keeps the field from counting as a number. No pair is left, so the text
        // is refused.
        QTest::newRow("blank around number") << " 100\t0.5\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        // The valid pair on the first line does not save the text: one value too large for a
        // double refuses it all.
        QTest::newRow("overflowing dose") << "1\t0.5\n1e999\t0.5\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("overflowing fraction") << "1\t1e400\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative dose") << "1\t0.5\n-100\t0.5\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative fraction") << "100\t-0.5\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("absurd dose") << "2e6\t0.5\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("absurd fraction") << "100\t5000\n" << 0 << 0.0 << 0.0 << 0.0 << 0.0;
        // clang-format on
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        const std::optional<DataPairs> pairs = ParseDataPoints(text);
        if (count == 0) {
            // A refusal is an empty optional, not an object with empty lists.
            QVERIFY(!pairs);
            return;
        }
        QVERIFY(pairs);
        QCOMPARE(pairs->x.size(), count);
        QCOMPARE(pairs->y.size(), count);
        QTEST(pairs->x.first(), "firstX");
        QTEST(pairs->y.first(), "firstY");
        QTEST(pairs->x.last(), "lastX");
        QTEST(pairs->y.last(), "lastY");
    }

    void loadKeepsTheFirst200Pairs_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("loaded");
        QTest::newRow("12") << 12 << 12;
        QTest::newRow("200") << 200 << 200;
        QTest::newRow("201") << 201 << 200;
        QTest::newRow("250") << 250 << 200;
    }

    void loadKeepsTheFirst200Pairs()
    {
        QFETCH(int, lines);
        QFETCH(int, loaded);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.txt"));
        QString text = numberedLines(lines);
        // This line would refuse the file if it were read, so a successful load proves that
        // reading stops at the limit. It is left out of the 12-line file, where it would be
        // reached.
        if (lines >= kMaxDataPairs)
            text += QStringLiteral("1e999\t-1\n"); // after the 200th pair: never read
        QVERIFY(writeBytes(path, text.toUtf8()));
        QVERIFY(LoadDataPointsFile(path));
        QCOMPARE(gXData.size(), loaded);
        QCOMPARE(gYData.size(), loaded);
        QCOMPARE(gXData.first(), 0.0);
        // With 201 lines, 200 pairs are kept and the last x is 199 * 10 = 1990.
        QCOMPARE(gXData.last(), (loaded - 1) * 10.0);
        QCOMPARE(Msg::history().size(), 1);
        QCOMPARE(Msg::history().first().text,
                 QString::number(loaded) + QStringLiteral(" (x,y) data pairs were loaded"));
    }

    void failedLoadKeepsThePoints_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("said");
        // clang-format off
        QTest::newRow("no pair")                  << QByteArray("dose sf\n100 0.5\n") << kBad;
        QTest::newRow("non-finite value, line 2") << QByteArray("100\t0.5\n200\t1e999\n") << outOfRange(2);
        QTest::newRow("absurd value, line 2")     << QByteArray("100\t0.5\n-5\t0.5\n") << outOfRange(2);
        QTest::newRow("after a heading and comments, CRLF")
            << QByteArray("Dose\tSF\r\n// 2024\r\n100\t0.5\r\n100\t5000\r\n200\t0.1\r\n") << outOfRange(4);
        // A lone carriage return ends a line too; otherwise the whole file would be one line and
        // the number reported could not be 3.
        QTest::newRow("CR line ends, dose too large")
            << QByteArray("1\t0.5\r2\t0.4\r3e7\t0.1\r") << outOfRange(3);
        QTest::newRow("blank lines counted")      << QByteArray("\n\n100\t-1\n") << outOfRange(3);
        // clang-format on
    }

    // A file refused for one value names the line that holds it.
    void failedLoadKeepsThePoints()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, said);
        const QList<double> x = gXData;
        const QList<double> y = gYData;
        // InitGlobals leaves nine points in place. Checking this first makes sure the later
        // comparison is not between empty lists.
        QCOMPARE(x.size(), 9);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.txt"));
        QVERIFY(writeBytes(path, bytes));
        QVERIFY(!LoadDataPointsFile(path));
        QCOMPARE(gXData, x);
        QCOMPARE(gYData, y);
        QCOMPARE(Msg::history().size(), 1);
        QCOMPARE(Msg::history().first().text, said);
    }

    void startFolder()
    {
        QTemporaryDir root;
        Paths::setDataRootForTesting(root.path());
        // Without a KLVData folder under the data root there is no start folder to offer; once the
        // folder is made, its path is returned.
        QCOMPARE(DataPointsStartFolder(), QString());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("KLVData")));
        QCOMPARE(DataPointsStartFolder(), QDir(root.path()).filePath(QStringLiteral("KLVData")));
        Paths::setDataRootForTesting(QString());
    }

    void unreadableFileIsPassedOverSilently()
    {
        QTemporaryDir dir;
        const QList<double> x = gXData;
        QVERIFY(!LoadDataPointsFile(dir.filePath(QStringLiteral("missing.txt"))));
        // The path exists but cannot be read as a file, and it is treated like a missing one:
        // false, with no message.
        QVERIFY(!LoadDataPointsFile(dir.path())); // a folder
        QCOMPARE(gXData, x);
        QVERIFY(Msg::history().isEmpty());
    }
};

KALVORA_TEST(TestDataPoints)
#include "tst_data_points.moc"
