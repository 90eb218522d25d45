#include "calendar/CalendarCourseList.h"

#include <QPaintEvent>

void CalendarCourseList::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QList<int> &roles)
{
    // The rows are uniform, of the style sheet's fixed height, and none has children: the tree
    // view's own measuring of the row would only find the same height again.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void CalendarCourseList::paintEvent(QPaintEvent *event)
{
    // One rectangle at a time, so that only the cells in it are drawn: for a region of several
    // rectangles the tree view draws every cell of each row they touch. A cell drawn twice (it
    // lies in two rectangles) looks the same, being opaque.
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
