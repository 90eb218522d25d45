#include "patientdb/TaggedList.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

// The list's rows seen as a table model: text, tag (Qt::UserRole) and the headings.
class TaggedModel : public QAbstractTableModel
{
public:
    explicit TaggedModel(TaggedList *list) : QAbstractTableModel(list), m_list(list) { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_list->rowCount();
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_list->columnCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_list->text(index.row(), index.column());
        case Qt::UserRole:
            return m_list->tag(index.row(), index.column());
        default:
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_list->heading(section);
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void reset(const std::function<void()> &change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void headingChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

private:
    TaggedList *m_list;
};

namespace {

class TaggedDelegate : public QStyledItemDelegate
{
public:
    explicit TaggedDelegate(TaggedList *list) : QStyledItemDelegate(list), m_list(list) { }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int rows = m_list->rowCount();
        const double tag = m_list->tag(index.row(), index.column());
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

TaggedList::TaggedList(QWidget *parent, int columns) : QTreeView(parent), m_columns(columns)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setIndentation(0);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    m_headings.resize(columns);
    m_model = new TaggedModel(this);
    setModel(m_model);
    setItemDelegate(new TaggedDelegate(this));
}

void TaggedList::setHeadings(const QStringList &headings)
{
    for (int c = 0; c < m_columns; ++c) {
        m_headings[c] = headings.value(c);
        m_model->headingChanged(c);
    }
}

QString TaggedList::heading(int column) const
{
    return m_headings.value(column);
}

void TaggedList::setRows(QList<PatientList::Row> rows)
{
    m_model->reset([this, &rows] { m_rows = std::move(rows); });
}

QString TaggedList::text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(column).text;
}

double TaggedList::tag(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return 0.0;
    return m_rows[row].value(column).tag;
}

int TaggedList::selectedRow() const
{
    const QModelIndexList rows
        = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

QRect TaggedList::rowRect(int row) const
{
    return visualRect(m_model->index(row, 0));
}

void TaggedList::paintEvent(QPaintEvent *event)
{
    if (background) {
        // The rows below the last entry, in the height of an entry.
        const int rows = rowCount();
        int top = 0;
        int height = fontMetrics().height() + 2;
        if (rows > 0) {
            const QRect last = rowRect(rows - 1);
            top = last.bottom() + 1;
            height = qMax(1, last.height());
        }
        QPainter g(viewport());
        for (int row = rows; top < viewport()->height(); ++row, top += height)
            g.fillRect(0, top, viewport()->width(), height, background(row, 0, rows, 0.0));
    }
    QTreeView::paintEvent(event);
}
