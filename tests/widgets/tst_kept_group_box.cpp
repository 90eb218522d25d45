/*
 * Checks that a group box which keeps a picture of itself still paints what the style would draw.
 * Both tests render the box into an image and compare it with freshDrawing(), which renders the
 * same box with the caches out of use. One test repaints only a part, the other changes the box or
 * resets the caches after a first render has given it a picture to keep.
 */
#include "common/CachesSwitched.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "model/KeptCaches.h"
#include "widgets/KeptGroupBox.h"
#include "widgets/LayoutFont.h"

#include <QImage>
#include <QTest>

namespace {

// The box drawn afresh by the style, with no picture kept.
QImage freshDrawing(KeptGroupBox *box)
{
    // A new QImage holds undefined pixels, so it is filled with white first; whatever the box
    // leaves unpainted then compares equal between images filled alike.
    return withoutCaches([box] {
        QImage whole(box->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::white);
        box->render(&whole);
        return whole;
    });
}

} // namespace

// A repaint of part of the kept group box shows what the style draws for the whole box.
class TestKeptGroupBox : public QObject
{
    Q_OBJECT
private slots:
    void partRepaintShowsTheWholeBox_data()
    {
        // The part is in the box's own coordinates. The rows go from parts well inside to parts
        // that touch an edge: 370 + 30 reaches the right edge at 400, and 185 + 15 the bottom edge
        // at 200.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("part");
        QTest::addColumn<bool>("enabled");
        // clang-format off
        QTest::newRow("label inside") << "Courses" << QSize(400, 200) << QRect(60, 80, 40, 15) << true;
        QTest::newRow("wide strip inside") << "Courses" << QSize(400, 200) << QRect(10, 40, 380, 140) << true;
        QTest::newRow("inside, box disabled") << "Courses" << QSize(400, 200) << QRect(60, 80, 40, 15) << false;
        QTest::newRow("inside, no title") << "" << QSize(300, 120) << QRect(20, 40, 50, 15) << true;
        QTest::newRow("over the left border") << "Courses" << QSize(400, 200) << QRect(0, 80, 40, 15) << true;
        QTest::newRow("over the right border") << "Courses" << QSize(400, 200) << QRect(370, 80, 30, 15) << true;
        QTest::newRow("over the bottom border") << "Courses" << QSize(400, 200) << QRect(60, 185, 40, 15) << true;
        QTest::newRow("over the title") << "Courses" << QSize(400, 200) << QRect(0, 0, 120, 30) << true;
        QTest::newRow("just below the title") << "Courses" << QSize(400, 200) << QRect(20, 18, 60, 15) << true;
        QTest::newRow("the whole box") << "Courses" << QSize(400, 200) << QRect(0, 0, 400, 200) << true;
        // clang-format on
    }
    void partRepaintShowsTheWholeBox()
    {
        QFETCH(QString, title);
        QFETCH(QSize, size);
        QFETCH(QRect, part);
        QFETCH(bool, enabled);

        QWidget window;
        // With the box placed at (10, 10), 20 extra pixels each way leave a margin of 10 on all
        // sides, so a 400 by 200 box sits in a 420 by 220 window.
        window.resize(size + QSize(20, 20));
        auto *box = new KeptGroupBox(title, &window);
        box->setFont(layoutFont(12, true));
        box->setGeometry(QRect(QPoint(10, 10), size));
        box->setEnabled(enabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage whole = freshDrawing(box);
        // The part painted over a copy of the whole box: what lies outside it stays as it was.
        QImage patched = whole.copy();
        // render() puts the top left of the region at the given offset. Passing the part's own
        // corner, such as (60, 80), lands the pixels where they belong in the whole picture; the
        // default offset would draw them at (0, 0).
        box->render(&patched, part.topLeft(), QRegion(part));
        QVERIFY2(patched == whole, qPrintable(firstPixelDifference(patched, whole)));
    }

    // A picture kept from before a change of the box's look or a reset of the caches is not
    // shown again.
    void keptPictureFollowsTheBox_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("new title") << 0;
        QTest::newRow("new window colour") << 1;
        QTest::newRow("disabled") << 2;
        QTest::newRow("new size") << 3;
        QTest::newRow("caches reset") << 4;
    }
    void keptPictureFollowsTheBox()
    {
        QFETCH(int, change);
        QWidget window;
        window.resize(320, 160);
        auto *box = new KeptGroupBox(QStringLiteral("Courses"), &window);
        box->setFont(layoutFont(12, true));
        box->setGeometry(10, 10, 300, 140);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This image is never compared, so it needs no fill.
        QImage first(box->size(), QImage::Format_ARGB32_Premultiplied);
        box->render(&first); // keeps the picture

        QPalette tinted = box->palette();
        tinted.setColor(QPalette::Window, QColor(214, 226, 240));
        switch (change) {
        case 0:
            box->setTitle(QStringLiteral("Other courses"));
            break;
        case 1:
            box->setPalette(tinted);
            break;
        case 2:
            box->setEnabled(false);
            break;
        case 3:
            box->resize(260, 120);
            break;
        default:
            // Nothing about the box itself changes here, so it gets no event that could tell it to
            // drop its picture.
            KeptCaches::resetAll();
            break;
        }
        // Made after the change, so that in the "new size" row it measures 260 by 120, like the
        // fresh drawing it is compared with.
        QImage shown(box->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::white);
        // Rendered before freshDrawing() takes the caches out of use, while a picture from the
        // first render could still be shown by mistake.
        box->render(&shown);
        const QImage fresh = freshDrawing(box);
        QVERIFY2(shown == fresh, qPrintable(firstPixelDifference(shown, fresh)));
    }
};

KALVORA_TEST(TestKeptGroupBox)
#include "tst_kept_group_box.moc"
