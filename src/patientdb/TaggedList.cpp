/*
 * Shows rows of tagged text cells in a table view, taken from one of two stores: plain rows, or
 * listed rows shared with the patient list. m_listedRows tells which store counts, and cell()
 * reads from it for the model, the delegate and callers alike. The model holds no data of its own;
 * a change to the rows shown runs as a callback between its begin and end notices, so that the
 * view and the store stay in step. Small changes to listed rows go out as removals and insertions,
 * others as a reset.
 */
#include "patientdb/TaggedList.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

// The list's rows seen as a table model: text, tag (Qt::UserRole) and the headings.
class TaggedModel : public QAbstractTableModel
{
public:
    explicit TaggedModel(TaggedList *list) : QAbstractTableModel(list), m_list(list) { }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent asks for rows beneath a cell, and a flat table has none.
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
        // The tool tip repeats the text, so a cell cut off by a narrow column can still be read.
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

    // A reset also makes the view drop its selection and current row.
    void reset(const std::function<void()> &change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    // Both ends are included and count in the rows before the change. The change has to take out
    // exactly these, since rowCount() reads the store directly.
    void remove(int first, int last, const std::function<void()> &change)
    {
        beginRemoveRows(QModelIndex(), first, last);
        change();
        endRemoveRows();
    }
    // The ends are the positions the new rows have once they are in.
    void insert(int first, int last, const std::function<void()> &change)
    {
        beginInsertRows(QModelIndex(), first, last);
        change();
        endInsertRows();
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
        // The base fills the option from the model first; the colours set after it would otherwise
        // be overwritten.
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

TaggedList::TaggedList(QWidget *parent, int columns) : QTableView(parent), m_columns(columns)
{
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Though hidden, this header still sets the row heights; fixed sections keep them at its
    // default size.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    // setHeadings assigns by index, so each column needs its place from the start.
    m_headings.resize(columns);
    m_model = new TaggedModel(this);
    setModel(m_model);
    setItemDelegate(new TaggedDelegate(this));
    setRowHeight();
}

// Measures one sample line, with a capital and a descender, as the style would lay out an item,
// and gives that height to the rows without measuring their own texts.
void TaggedList::setRowHeight()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int height
        = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    // Lowers the header's own minimum so that it cannot hold rows above the measured height.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(qMax(1, height));
}

// With 10 rows, End goes to row 9 in the current column, or in column 0 when there is no current
// cell.
QModelIndex TaggedList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    switch (action) {
    case MoveHome:
    case MoveEnd: {
        const int rows = rowCount();
        if (rows == 0)
            return QModelIndex();
        return m_model->index(action == MoveHome ? 0 : rows - 1,
                              current.isValid() ? current.column() : 0);
    }
    case MoveLeft:
    case MoveRight: {
        QScrollBar *bar = horizontalScrollBar();
        bar->setValue(bar->value() + (action == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        // Returning the current cell leaves the selection where it is while the columns scroll.
        return current;
    }
    default:
        return QTableView::moveCursor(action, modifiers);
    }
}

void TaggedList::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        setRowHeight();
}

// A short list leaves the remaining columns with empty headings, and surplus headings are ignored.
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
    // m_rows is empty while listed rows are shown, so without the first test an empty new list
    // would count as equal and the listed rows would stay on screen. Equal rows skip the reset,
    // which keeps the scroll position.
    if (!m_listedRows && rows == m_rows) {
        clearSelection();
        return;
    }
    m_model->reset([this, &rows] {
        m_rows = std::move(rows);
        m_listed.clear();
        m_listedRows = false;
    });
}

void TaggedList::setListedRows(PlanRows::ListedRows rows)
{
    // Without a current row, a removed row hands its selection to no other.
    selectionModel()->clear();
    // While plain rows are shown m_listed is empty and says nothing about the view, so it is
    // compared only when in use. A false from showChangedRows leaves the old rows whole for the
    // reset.
    if (m_listedRows && (rows == m_listed || showChangedRows(rows)))
        return;
    m_model->reset([this, &rows] {
        m_listed = std::move(rows);
        m_rows.clear();
        m_listedRows = true;
    });
}

// Finds the differing positions first and touches the store only afterwards. From A B C D to A X C
// D E, B and X replace each other and E is left over: removed holds 1, inserted holds 1 and 4.
bool TaggedList::showChangedRows(const PlanRows::ListedRows &rows)
{
    // Past this many rows a change is shown as a new list; a row that stays is looked for this
    // far ahead.
    constexpr qsizetype kFewRows = 64;
    const qsizetype oldSize = m_listed.size(), newSize = rows.size();
    // A row read again is the same row when it shows the same.
    const auto same = [](const PlanRows::ListedRow &a, const PlanRows::ListedRow &b) {
        return a == b || *a == *b;
    };
    const auto within = [&same](const PlanRows::ListedRows &list, qsizetype from, qsizetype to,
                                const PlanRows::ListedRow &row) {
        const qsizetype end = std::min(to, from + kFewRows);
        for (qsizetype i = from; i < end; ++i)
            if (same(list.at(i), row))
                return true;
        return false;
    };
    // The rows both begin and end with, a shared chunk at a time; the rest is walked.
    const qsizetype head = m_listed.sharedPrefix(rows);
    // The limit keeps the tail from counting rows already in the head. From A A to A A A the head
    // is 2 and the limit 0, which leaves new position 2 to be inserted.
    const qsizetype tail = m_listed.sharedSuffix(rows, std::min(oldSize, newSize) - head);
    // Both lists in step: a row of one that the other has a little further on was inserted or
    // removed before it; rows neither has further on replace each other.
    QList<qsizetype> removed, inserted; // positions in the old and in the new list
    qsizetype o = head, n = head;
    const qsizetype oldEnd = oldSize - tail, newEnd = newSize - tail;
    while (o < oldEnd || n < newEnd) {
        if (o < oldEnd && n < newEnd && same(m_listed.at(o), rows.at(n))) {
            ++o;
            ++n;
            continue;
        }
        // The old row turning up later in the new list means the new rows before it were inserted.
        // When both rows turn up later, insertion wins: from A B to B A, B is inserted at 0 and
        // the old B at 1 removed.
        const bool oldFurther
            = o < oldEnd && n < newEnd && within(rows, n + 1, newEnd, m_listed.at(o));
        const bool newFurther
            = o < oldEnd && n < newEnd && within(m_listed, o + 1, oldEnd, rows.at(n));
        if (n < newEnd && (o == oldEnd || oldFurther))
            inserted.append(n++);
        else if (o < oldEnd && (n == newEnd || newFurther))
            removed.append(o++);
        else {
            removed.append(o++);
            inserted.append(n++);
        }
        // A replaced row counts twice, so 32 replacements still pass and 33 do not. Checking
        // within the loop gives up early on a very different list.
        if (removed.size() + inserted.size() > kFewRows)
            return false;
    }
    // Removed from the last, so the positions before stay; then inserted from the first, so
    // each goes where the new list has it.
    for (qsizetype r = removed.size() - 1; r >= 0;) {
        // Neighbouring positions go out as one notice: with 3, 4 and 7 removed, row 7 goes first,
        // then rows 3 to 4 together.
        qsizetype from = r;
        while (from > 0 && removed.at(from - 1) == removed.at(from) - 1)
            --from;
        const int top = int(removed.at(from)), bottom = int(removed.at(r));
        m_model->remove(top, bottom,
                        [this, top, bottom] { m_listed.remove(top, bottom - top + 1); });
        r = from - 1;
    }
    for (qsizetype i = 0; i < inserted.size();) {
        qsizetype to = i;
        while (to + 1 < inserted.size() && inserted.at(to + 1) == inserted.at(to) + 1)
            ++to;
        const int top = int(inserted.at(i)), bottom = int(inserted.at(to));
        // Rows before k already stand as in the new list, so k is a valid place to insert, at most
        // the current end.
        m_model->insert(top, bottom, [this, &rows, top, bottom] {
            for (int k = top; k <= bottom; ++k)
                m_listed.insert(k, rows.at(k));
        });
        i = to + 1;
    }
    m_listed = rows; // the same rows: shares the list
    return true;
}

// Listed rows have their cells made here for the whole list, which costs time and memory on a long
// one.
QList<PatientList::Row> TaggedList::rows() const
{
    if (!m_listedRows)
        return m_rows;
    QList<PatientList::Row> cells;
    cells.reserve(m_listed.size());
    for (const PlanRows::ListedRow &row : m_listed)
        cells.append(PatientList::RowCells(*row));
    return cells;
}

// The row is checked before either store is read. A column out of range, or missing from a short
// plain row, gives an empty cell.
PatientList::Cell TaggedList::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (m_listedRows)
        return column >= 0 && column < m_columns ? PatientList::RowCell(*m_listed.at(row), column)
                                                 : PatientList::Cell();
    return m_rows.at(row).value(column);
}

QString TaggedList::text(int row, int column) const
{
    return cell(row, column).text;
}

double TaggedList::tag(int row, int column) const
{
    return cell(row, column).tag;
}

int TaggedList::selectedRow() const
{
    const QModelIndexList rows
        = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

// This is the rectangle of the first column's cell, not of the full width.
QRect TaggedList::rowRect(int row) const
{
    return visualRect(m_model->index(row, 0));
}

// Fills the empty bands before the base paints, so that cells and selection are drawn over them.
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
            // At least 1, or a height of 0 would never move top on and the loop below would not
            // end.
            height = qMax(1, last.height());
        }
        // Lives within this block so that it has ended before the base class opens its own painter
        // on the viewport.
        QPainter g(viewport());
        // Row numbers run on from the entries: after 5 of them (0 to 4) the first band asks for
        // the colour of row 5, so a striped pattern continues unbroken.
        for (int row = rows; top < viewport()->height(); ++row, top += height)
            g.fillRect(0, top, viewport()->width(), height, background(row, 0, rows, 0.0));
    }
    QTableView::paintEvent(event);
}
