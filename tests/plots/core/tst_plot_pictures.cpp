/*
 * Checks how a background picture and its eight placement numbers are loaded, saved, parsed and
 * mapped onto a plot area. The functions under test share global state: the current picture, the
 * path it came from, the placement settings, the gPlotPic switch and the message history. Each
 * test therefore starts from a reset and then drives real files in a temporary folder through the
 * load and save calls. Failures are judged by two things together: the state must stay as it was,
 * and the message history must hold the expected number of entries.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "plots/core/PlotPictures.h"

#include <QImage>
#include <QTemporaryDir>

using namespace Module1;

namespace {

// Writes a plain picture and returns its full path, or an empty string if saving failed. An empty
// path makes LoadPictureFile return false, so a failed save shows up in the caller's QVERIFY.
QString savedPicture(const QTemporaryDir &dir, const QString &name, int width, int height)
{
    const QString path = dir.filePath(name);
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before saving. The tests look only
    // at the size, never at the colour.
    image.fill(Qt::red);
    return image.save(path) ? path : QString();
}

// All eight values differ from each other, so two swapped fields can't go unnoticed. Both left
// values are negative, which is allowed for positions but not for sizes.
void setDistinctSettings()
{
    ApplyPictureSettings({-12, 34, 1200, 900, -0.125, 0.2, 0.75, 1.5});
}

} // namespace

class TestPlotPictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row. Without it a picture or
    // gPlotPic left by one test would break those that expect no picture.
    void init()
    {
        InitGlobals();
        Msg::clearHistory();
    }

    void imageTypes()
    {
        QCOMPARE(ImageTypes::All(), QStringLiteral("jpeg;tiff;pict;png;bmp;ps;gif;"));
        const QList<ImageType> types = ImageTypes::List();
        QCOMPARE(types.size(), 7);
        QCOMPARE(types.at(0).macType, QStringLiteral("JPG "));
        QCOMPARE(types.at(5).extensions, QStringList({"psd", "ps"}));
        for (const ImageType &t : types) {
            // The code is padded to four characters, which is why "JPG " ends in a space.
            QCOMPARE(t.macType.size(), 4);
            QCOMPARE(t.macCreator, QStringLiteral("8BIM"));
        }
        QVERIFY(ImageTypes::NameFilter().contains(QStringLiteral("*.tiff")));
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString picture = savedPicture(dir, QStringLiteral("fig3.png"), 40, 30);
        QVERIFY(LoadPictureFile(picture));
        setDistinctSettings();
        QCOMPARE(PictureSettingsSuggestedName(), QStringLiteral("fig3.png_KLVPictureSettings.txt"));
        QCOMPARE(PictureSettingsStartFolder(), QFileInfo(picture).absolutePath());
        const QString path = dir.filePath(PictureSettingsSuggestedName());
        QVERIFY(SavePictureSettingsFile(path));
        const QStringList lines = QString::fromUtf8(fileBytes(path)).split(QLatin1Char('\n'));
        // The file puts the destination size before its position, while PictureSettings has the
        // position first: 0.75 and 1.5 come before -0.125 and 0.2. A change to either order must
        // keep this mapping.
        QCOMPARE(lines.mid(0, 10),
                 QStringList({"KLVPictureSettings", "fig3.png", "-12", "34", "1200", "900", "0.75",
                              "1.5", "-0.125", "0.2"}));

        // Overwrites the settings in memory, so the values compared below can only have come from
        // the file.
        ApplyPictureSettings({});
        QVERIFY(LoadPictureSettingsFile(path));
        const PictureSettings s = CurrentPictureSettings();
        QCOMPARE(s.srcLeft, -12);
        QCOMPARE(s.srcTop, 34);
        QCOMPARE(s.srcWidth, 1200);
        QCOMPARE(s.srcHeight, 900);
        QCOMPARE(s.destLeft, -0.125);
        QCOMPARE(s.destTop, 0.2);
        QCOMPARE(s.destWidth, 0.75);
        QCOMPARE(s.destHeight, 1.5);
        QVERIFY(Msg::history().isEmpty());
    }

    void withoutPictureTheNameIsUnknown()
    {
        QCOMPARE(PictureSettingsSuggestedName(), QStringLiteral("Unknown_KLVPictureSettings.txt"));
        // Sections count from 0, so this is the second line, where the picture name stands.
        QCOMPARE(PictureSettingsText().section(QLatin1Char('\n'), 1, 1), QStringLiteral("Unknown"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<double>>("values"); // the eight in file order

        using L = QList<double>;
        // clang-format off
        QTest::newRow("three lines") << "KLVPictureSettings\nx.png\n25\n" << true << L{25, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("any first line") << "hello\nx\n1\n2\n3\n4\n0.5\n0.6\n0.1\n0.2\n" << true << L{1, 2, 3, 4, 0.5, 0.6, 0.1, 0.2};
        // Each line gives its leading number: " 7px" yields 7 and "zz" yields 0. Source values are
        // rounded to whole numbers, so 300.6 becomes 301, while fractions such as .5 are kept.
        QTest::newRow("leading numbers, CRLF") << "a\r\nb\r\n 7px\r\nzz\r\n300.6\r\n4\r\n1e0\r\n2\r\n-0.5\r\n.5\r\n" << true << L{7, 0, 301, 4, 1, 2, -0.5, 0.5};
        // Missing lines count as 0, so even an empty text is accepted.
        QTest::newRow("empty file") << "" << true << L{0, 0, 0, 0, 0, 0, 0, 0};
        // Rejected rows carry an empty list because parse() returns before comparing values.
        QTest::newRow("overflow") << "a\nb\n1e999\n" << false << L{};
        QTest::newRow("negative width") << "a\nb\n0\n0\n-10\n" << false << L{};
        // 5e9 does not fit in a 32-bit integer, whose largest value is 2147483647.
        QTest::newRow("huge left") << "a\nb\n5e9\n" << false << L{};
        QTest::newRow("negative fraction size") << "a\nb\n0\n0\n1\n1\n-1\n" << false << L{};
        QTest::newRow("huge fraction") << "a\nb\n0\n0\n1\n1\n1\n1\n1e7\n" << false << L{};
        // clang-format on
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QList<double>, values);
        const std::optional<PictureSettings> s = ParsePictureSettings(text);
        QCOMPARE(bool(s), accepted);
        if (!s)
            return;
        const QList<double> got {double(s->srcLeft),   double(s->srcTop), double(s->srcWidth),
                                 double(s->srcHeight), s->destWidth,      s->destHeight,
                                 s->destLeft,          s->destTop};
        QCOMPARE(got, values);
    }

    void damagedFileChangesNothing()
    {
        QTemporaryDir dir;
        setDistinctSettings();
        const QString path = dir.filePath(QStringLiteral("bad.txt"));
        // The first four numbers are valid and only later ones are bad, so this also shows that a
        // file is applied completely or not at all.
        QVERIFY(writeBytes(path, "KLVPictureSettings\nUnknown\n1\n2\n3\n4\nnan\n1e999\n0\n0\n"));
        QVERIFY(!LoadPictureSettingsFile(path));
        QCOMPARE(CurrentPictureSettings().srcWidth, 1200);
        QCOMPARE(CurrentPictureSettings().destHeight, 1.5);
        QCOMPARE(Msg::history().size(), 1);

        // A missing file or a folder is passed over without a word.
        Msg::clearHistory();
        QVERIFY(!LoadPictureSettingsFile(dir.filePath(QStringLiteral("none.txt"))));
        QVERIFY(!LoadPictureSettingsFile(dir.path()));
        QVERIFY(Msg::history().isEmpty());
        QCOMPARE(CurrentPictureSettings().srcLeft, -12);
    }

    void storedPictureNameIsNeverOpened()
    {
        QTemporaryDir dir;
        const QString picture = savedPicture(dir, QStringLiteral("named.png"), 20, 20);
        const QString path = dir.filePath(QStringLiteral("s.txt"));
        // The named picture really exists and is readable, so an attempt to open it would succeed
        // and be seen in the globals.
        QVERIFY(writeBytes(
            path, ("KLVPictureSettings\n" + picture + "\n1\n2\n3\n4\n1\n1\n0\n0\n").toUtf8()));
        QVERIFY(LoadPictureSettingsFile(path));
        QVERIFY(gBkgPicture.isNull());
        QVERIFY(gBkgPictureFolderItem.isEmpty());
        QCOMPARE(CurrentPictureSettings().srcHeight, 4);
    }

    void loadingPictures()
    {
        QTemporaryDir dir;
        setDistinctSettings();
        const QString first = savedPicture(dir, QStringLiteral("a.png"), 12, 9);
        QVERIFY(LoadPictureFile(first));
        QCOMPARE(gBkgPicture.size(), QSize(12, 9));
        QCOMPARE(gBkgPictureFolderItem, QFileInfo(first).absoluteFilePath());
        QCOMPARE(CurrentPictureSettings().srcWidth, 1200); // rectangles untouched

        // Not a picture, a folder, a missing file: the previous picture and file stay, and the
        // message names the file that could not be read.
        const QString text = dir.filePath(QStringLiteral("b.png"));
        QVERIFY(writeBytes(text, "not a picture"));
        for (const QString &path : {text, dir.path(), dir.filePath(QStringLiteral("c.png"))}) {
            // Cleared for each path, so the count of 1 below belongs to this load alone.
            Msg::clearHistory();
            QVERIFY(!LoadPictureFile(path));
            QCOMPARE(gBkgPicture.size(), QSize(12, 9));
            QCOMPARE(gBkgPictureFolderItem, QFileInfo(first).absoluteFilePath());
            QCOMPARE(Msg::history().size(), 1);
            const QString said = Msg::history().first().text;
            QVERIFY2(
                said.contains(QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"')),
                qPrintable(said));
            QVERIFY2(!Msg::history().first().informative.isEmpty(), "no reason given");
        }

        // A cancelled dialog forgets the file but keeps the picture, and says nothing.
        Msg::clearHistory();
        QVERIFY(!LoadPictureFile(QString()));
        QCOMPARE(gBkgPicture.size(), QSize(12, 9));
        QCOMPARE(PictureSettingsSuggestedName(), QStringLiteral("Unknown_KLVPictureSettings.txt"));
        QVERIFY(Msg::history().isEmpty());
    }

    void destinationInThePlotArea()
    {
        const QRect area(66, 24, 414, 436);
        // A destination needs a loaded picture, gPlotPic switched on, finite numbers and a size
        // above zero. The checks here take these away one at a time.
        QVERIFY(!PictureDestination(area)); // no picture
        QTemporaryDir dir;
        QVERIFY(LoadPictureFile(savedPicture(dir, QStringLiteral("p.png"), 1200, 900)));
        QVERIFY(!PictureDestination(area)); // switched off
        gPlotPic = true;
        QCOMPARE(PictureDestination(area), QRect(66, 24, 414, 436)); // the defaults
        QCOMPARE(PictureSource(), QRect(0, 0, 500, 500));
        ApplyPictureSettings({0, 0, 500, 500, 0.1, 0.2, 0.5, 0.5});
        // Fractions are scaled by the area and offset by its corner: left is 66 + 0.1 * 414 =
        // 107.4, giving 107, and top is 24 + 0.2 * 436 = 111.2, giving 111. The size is half of
        // 414 by 436.
        QCOMPARE(PictureDestination(area), QRect(107, 111, 207, 218));
        ApplyPictureSettings({0, 0, 500, 500, -1, -1, 3, 3}); // reaches into the margins
        // The result is not clipped to the area: left is 66 - 414 = -348 and width is 3 * 414 =
        // 1242.
        QCOMPARE(PictureDestination(area), QRect(-348, -412, 1242, 1308));
        ApplyPictureSettings({0, 0, 500, 500, 0, 0, 0, 1});
        QVERIFY(!PictureDestination(area));
        ApplyPictureSettings({0, 0, 500, 500, qInf(), 0, 1, 1});
        QVERIFY(!PictureDestination(area));
    }

    void pictureOverTheAllocationLimitIsRefused()
    {
        // 1000 x 1000 pixels decode to about 4 MB.
        QTemporaryDir dir;
        const QString path = savedPicture(dir, QStringLiteral("big.png"), 1000, 1000);
        QVERIFY(!LoadPictureFile(path, 2));
        QVERIFY(gBkgPicture.isNull());
        QVERIFY(gBkgPictureFolderItem.isEmpty());
        QCOMPARE(Msg::history().size(), 1);
        QVERIFY(Msg::history().first().text.contains(QStringLiteral("\"big.png\"")));
        // The same file loads under the higher limit, which shows that the limit alone caused the
        // refusal.
        QVERIFY(LoadPictureFile(path, 8));
        QCOMPARE(gBkgPicture.size(), QSize(1000, 1000));
    }
};

KALVORA_TEST(TestPlotPictures)
#include "tst_plot_pictures.moc"
