#include "patientdb/TaggedList.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class TaggedDelegate : public QStyledItemDelegate
{
public:
    explicit TaggedDelegate(TaggedList *list) : QStyledItemDelegate(list), m_list(list) { }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int rows = m_list->topLevelItemCount();
        const double tag = index.data(Qt::UserRole).toDouble();
        if (m_list->background)
            option->backgroundBrush = m_list->background(index.row(), index.column(), rows, tag);
        if (m_list->textColour)
            option->palette.setColor(QPalette::Text,
                                     m_list->textColour(index.row(), index.column(), rows, tag));
    }

private:
    TaggedList *m_list;
};

} // namespace

TaggedList::TaggedList(QWidget *parent, int columns) : QTreeWidget(parent)
{
    setColumnCount(columns);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setIndentation(0);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    setItemDelegate(new TaggedDelegate(this));
}

double TaggedList::tag(const QTreeWidgetItem *item, int column)
{
    return item ? item->data(column, Qt::UserRole).toDouble() : 0.0;
}

void TaggedList::setTag(QTreeWidgetItem *item, int column, double tag)
{
    if (item)
        item->setData(column, Qt::UserRole, tag);
}

int TaggedList::selectedRow() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.constFirst());
}

void TaggedList::paintEvent(QPaintEvent *event)
{
    if (background) {
        // The rows below the last entry, in the height of an entry.
        const int rows = topLevelItemCount();
        int top = 0;
        int height = fontMetrics().height() + 2;
        if (rows > 0) {
            const QRect last = visualItemRect(topLevelItem(rows - 1));
            top = last.bottom() + 1;
            height = qMax(1, last.height());
        }
        QPainter g(viewport());
        for (int row = rows; top < viewport()->height(); ++row, top += height)
            g.fillRect(0, top, viewport()->width(), height, background(row, 0, rows, 0.0));
    }
    QTreeWidget::paintEvent(event);
}
