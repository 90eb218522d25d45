#pragma once

#include <QTreeWidget>

// A list of fixed columns, every row one height and every cell opaque (the course lists and
// totals row of the plan window and the calendar). A changed cell repaints its own rectangle
// and nothing more; the tree view would measure the first row anew (laying out the text of
// each of its cells) whenever one of its cells changes, and paint whole rows for an update of
// separate cells. Kept for that: with plain tree views an edit with every window shown took
// about twice as long (3.0-3.4 ms against 1.5-1.6 ms).
class FixedRowList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles) override;
};
