#pragma once

#include <QTreeWidget>

// The calendar's course list: fixed columns, every row the style sheet's one height, every cell
// opaque. A changed cell repaints its own rectangle and nothing more: the tree view would
// measure its first row anew (laying out the text of each of its cells) whenever one of that
// row's cells changes, and paint whole rows for an update of separate cells.
class CalendarCourseList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override;
};
