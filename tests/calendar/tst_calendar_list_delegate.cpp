/*
 * Draws a small list twice through the same CalendarListDelegate, with lean on and then off, and
 * demands equal pictures. Each data row describes one cell by its text, alignment, width, colours,
 * font and state; the test builds it as the middle cell of the list's second row, leaving out the
 * data marked as absent. The list stays as it is between the two pictures, so a difference points
 * to the delegate's painting. The whole viewport is compared, which also catches paint that spills
 * into the neighbouring cells.
 */
#include "common/TestMain.h"

#include "calendar/CalendarListDelegate.h"
#include "widgets/ControlTable.h"
#include "widgets/FixedRowList.h"
#include "widgets/LayoutFont.h"

#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTest>

namespace {

// The width of a cell that just holds the text, with the margins the style keeps each side.
int fittingWidth(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text) + 6;
}

} // namespace

// The course list's own painter draws each cell as the default delegate does, pixel for pixel.
class TestCalendarListDelegate : public QObject
{
    Q_OBJECT
private slots:
    void cellDrawsAsTheDefault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("width"); // 0: just holds the text; negative: that much too narrow
        QTest::addColumn<QColor>("background"); // invalid: none
        QTest::addColumn<QColor>("foreground"); // invalid: none
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");

        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        // A default QColor is invalid; the test then sets no colour role, which is not the same as
        // setting white or black.
        const QColor none;
        const QColor black(Qt::black), white(Qt::white), red(200, 0, 0);
        const QColor shade(255, 255, 204), green(204, 255, 204), grey(128, 128, 128);
        // clang-format off
        QTest::newRow("name, left") << "Primary" << left << 120 << white << black << false << false << false << true;
        QTest::newRow("number, right") << "25" << right << 50 << white << black << false << false << false << true;
        QTest::newRow("decimal, right") << "180.0" << right << 60 << shade << black << false << false << false << true;
        QTest::newRow("date, left") << "Mon 03 Mar 2025" << left << 110 << white << black << false << false << false << true;
        // Zero leaves the alignment role unset, so the delegate must find the default alignment
        // itself.
        QTest::newRow("no alignment given") << "Boost" << 0 << 80 << white << black << false << false << false << true;
        QTest::newRow("centred") << "HDR" << int(Qt::AlignCenter) << 70 << white << black << false << false << false << true;
        QTest::newRow("top right") << "7" << int(Qt::AlignRight | Qt::AlignTop) << 40 << white << black << false << false << false << true;
        QTest::newRow("bottom left") << "7" << int(Qt::AlignLeft | Qt::AlignBottom) << 40 << white << black << false << false << false << true;
        QTest::newRow("bold, underlined course") << "Boost" << left << 100 << white << black << true << false << false << true;
        QTest::newRow("bold number") << "34" << right << 50 << white << black << true << false << false << true;
        QTest::newRow("coloured background") << "HDR boost" << left << 100 << green << black << false << false << false << true;
        QTest::newRow("no background") << "Primary" << left << 100 << none << black << false << false << false << true;
        QTest::newRow("red text") << "12" << right << 50 << white << red << false << false << false << true;
        QTest::newRow("grey text") << "12" << right << 50 << white << grey << false << false << false << true;
        QTest::newRow("no text colour") << "12" << right << 50 << white << none << false << false << false << true;
        QTest::newRow("empty text") << "" << right << 50 << shade << black << false << false << false << true;
        QTest::newRow("text just fits") << "Whole breast" << left << 0 << white << black << false << false << false << true;
        QTest::newRow("text one pixel too wide") << "Whole breast" << left << -1 << white << black << false << false << false << true;
        QTest::newRow("long text cut short") << "A much longer name of the boost course" << left << 90 << white << black << false << false << false << true;
        QTest::newRow("long number cut short, right") << "1234567.891" << right << 30 << white << black << false << false << false << true;
        QTest::newRow("tick") << "" << left << 30 << white << black << false << true << false << true;
        QTest::newRow("selected") << "Primary" << left << 100 << white << black << false << false << true << true;
        // The whole list is disabled here, not the item, whose own flags keep it enabled.
        QTest::newRow("list disabled") << "Primary" << left << 100 << white << grey << false << false << false << false;
        QTest::newRow("line break") << "two\nlines" << left << 100 << white << black << false << false << false << true;
        // clang-format on
    }
    void cellDrawsAsTheDefault()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(int, width);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QFETCH(bool, bold);
        QFETCH(bool, tick);
        QFETCH(bool, selected);
        QFETCH(bool, enabled);

        FixedRowList list;
        ControlTable::setUpFixedList(&list, 3);
        // The list is the parent and deletes the delegate; setItemDelegate does not take it over.
        auto *delegate = new CalendarListDelegate(&list);
        list.setItemDelegate(delegate);
        QFont font = layoutFont(10);
        font.setBold(bold);
        // One column drives both: each row with bold true checks the underline as well.
        font.setUnderline(bold);
        // A width of 0 or below is counted from the text: for a text 80 pixels wide, 0 gives 86,
        // which just holds it, and -1 gives 85, one pixel short.
        if (width <= 0)
            width += fittingWidth(text, font);
        // The cell between two others, on a second row.
        list.setColumnWidth(0, 20);
        list.setColumnWidth(1, width);
        list.setColumnWidth(2, 20);
        // The columns take width + 40, which leaves 20 pixels spare so that the last column is not
        // cut off.
        list.resize(width + 60, 80);
        for (int row = 0; row < 2; ++row) {
            // Made with the list as its parent, the item is appended to the list and owned by it.
            auto *item = new QTreeWidgetItem(&list);
            // Checkable alone shows no box: the box appears once a check state is set, as is done
            // below for the tick row.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setText(0, QStringLiteral("x"));
            item->setText(2, QStringLiteral("y"));
        }
        QTreeWidgetItem *item = list.topLevelItem(1);
        item->setData(1, Qt::DisplayRole, text);
        if (alignment)
            item->setData(1, Qt::TextAlignmentRole, QVariant::fromValue(Qt::Alignment(alignment)));
        if (background.isValid())
            item->setData(1, Qt::BackgroundRole, QBrush(background));
        if (foreground.isValid())
            item->setData(1, Qt::ForegroundRole, QBrush(foreground));
        item->setData(1, Qt::FontRole, font);
        if (tick)
            item->setCheckState(1, Qt::Checked);
        // The selection is kept by the list, so the item has to be in it by now.
        item->setSelected(selected);
        list.setEnabled(enabled);
        list.show();
        // The pictures are taken once the list is on the screen, with its layout and style
        // settled.
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        const auto drawn = [&](bool lean) {
            // The grab paints the viewport anew on each call, so the changed flag takes effect
            // without an update request.
            delegate->lean = lean;
            // Both pictures get one format without alpha, so the comparison looks at colours
            // alone.
            return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage own = drawn(true);
        const QImage plain = drawn(false);
        // The pictures are written before the check ends the test, to be compared by eye.
        if (own != plain) {
            own.save(QDir::temp().filePath(QStringLiteral("kalvora_list_cell_own.png")));
            plain.save(QDir::temp().filePath(QStringLiteral("kalvora_list_cell_default.png")));
        }
        QVERIFY2(own == plain, "the cell differs from the default delegate's");
    }
};

KALVORA_TEST(TestCalendarListDelegate)
#include "tst_calendar_list_delegate.moc"
