#include "common/CachesSwitched.h"
#include "common/ShownPixels.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "widgets/ControlTable.h"
#include "widgets/FixedRowList.h"

#include <QTest>
#include <QTreeWidgetItem>

namespace {

// A shown list of four rows, its middle cell of the second row written after the first paint
// when edited, else from the start.
QImage shownList(bool edited)
{
    FixedRowList list;
    ControlTable::setUpFixedList(&list, 3);
    for (int column = 0; column < 3; ++column)
        list.setColumnWidth(column, 60);
    list.resize(200, 100);
    const QString text = QStringLiteral("12.5 Gy");
    for (int row = 0; row < 4; ++row) {
        auto *item = new QTreeWidgetItem(&list);
        for (int column = 0; column < 3; ++column)
            item->setText(column, QString::number(row * 3 + column));
        if (row == 1 && !edited)
            item->setText(1, text);
    }
    list.show();
    if (!QTest::qWaitForWindowExposed(&list))
        return QImage();
    QCoreApplication::processEvents();
    if (edited) {
        list.topLevelItem(1)->setText(1, text);
        QCoreApplication::processEvents();
    }
    const QImage fresh = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    (void)QTest::qWaitFor([&] { return shownPixels(&list) == fresh; }, 2000);
    return shownPixels(&list);
}

} // namespace

class TestFixedRowList : public QObject
{
    Q_OBJECT
private slots:
    void editedCellShowsAsAFreshList_data();
    void editedCellShowsAsAFreshList();
};

void TestFixedRowList::editedCellShowsAsAFreshList_data()
{
    QTest::addColumn<bool>("caches");
    QTest::newRow("caches on") << true;
    QTest::newRow("caches off") << false;
}

// With the row height kept or measured again, an edited cell shows as in a list made with it.
void TestFixedRowList::editedCellShowsAsAFreshList()
{
    QFETCH(bool, caches);
    const CachesSwitched on(true);
    const QImage fresh = shownList(false);
    const CachesSwitched switched(caches);
    const QImage edited = shownList(true);
    QVERIFY(!fresh.isNull());
    QCOMPARE(firstPixelDifference(edited, fresh), QString());
}

KALVORA_TEST(TestFixedRowList)
#include "tst_fixed_row_list.moc"
