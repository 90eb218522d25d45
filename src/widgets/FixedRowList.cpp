#include "widgets/FixedRowList.h"

#include "model/KeptCaches.h"

#include <QPaintEvent>

void FixedRowList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    // The rows are uniform and of the style sheet's fixed height, and none has children: the
    // tree view's own row measuring would only find the same height again, so the height
    // measured first is kept. With the caches off the rows are measured again each time.
    if (!KeptCaches::enabled()) {
        QTreeWidget::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void FixedRowList::paintEvent(QPaintEvent *event)
{
    // One rectangle at a time, so that only the cells in it are drawn: for a region of several
    // rectangles the tree view draws every cell of each row they touch. The cells are opaque,
    // so one drawn twice (in two rectangles) looks the same.
    const QRegion region = event->region();
    if (region.rectCount() <= 1) {
        QTreeWidget::paintEvent(event);
        return;
    }
    for (const QRect &r : region) {
        QPaintEvent part(r);
        QTreeWidget::paintEvent(&part);
    }
}
