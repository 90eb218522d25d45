/*
 * Paints a CalendarGroupBox twice, once whole with lean off and once in part with lean on, and
 * demands that both pictures be equal in every pixel. The rows move the repainted part over the
 * inside, the borders and the title, since a shortcut in painting can go wrong in a different way
 * at each.
 */
#include "common/TestMain.h"

#include "calendar/CalendarGroupBox.h"
#include "widgets/LayoutFont.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

// A repaint of part of the calendar's group box shows what the style draws for the whole box.
class TestCalendarGroupBox : public QObject
{
    Q_OBJECT
private slots:
    void partRepaintShowsTheWholeBox_data()
    {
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
        // Here lean has the entire box to paint, borders and title included.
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
        // Ten pixels are left free on each side of the box, which sits at (10, 10).
        window.resize(size + QSize(20, 20));
        auto *box = new CalendarGroupBox(title, &window);
        box->setFont(layoutFont(12, true));
        box->setGeometry(QRect(QPoint(10, 10), size));
        box->setEnabled(enabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        box->lean = false;
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        // The image starts with undefined pixels; white gives whatever the box leaves unpainted
        // one fixed value.
        whole.fill(Qt::white);
        box->render(&whole);
        box->lean = true;
        // The part painted over a copy of the whole box: what lies outside it stays as it was.
        QImage patched = whole.copy();
        // The offset puts the part back where it lies in the box: without it the part at (60, 80)
        // would be drawn at (0, 0).
        box->render(&patched, part.topLeft(), QRegion(part));
        // Saved before the check, which leaves the function on failure; the two files then show
        // where the pictures differ.
        if (patched != whole) {
            patched.save(QDir::temp().filePath(QStringLiteral("kalvora_group_box_part.png")));
            whole.save(QDir::temp().filePath(QStringLiteral("kalvora_group_box_whole.png")));
        }
        QVERIFY2(patched == whole, "the repainted part differs from the whole box's drawing");
    }
};

KALVORA_TEST(TestCalendarGroupBox)
#include "tst_calendar_group_box.moc"
