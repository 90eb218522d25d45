#include "planwindow/KLVWndw.h"

#include "model/Module1.h"
#include "planwindow/core/PlanCore.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <optional>

// The course list and the totals row beneath it.

namespace {

constexpr int kFramedRole = Qt::UserRole + 1; // a cell drawn with a black frame
constexpr int kCheckColumn = PlanCore::kCourseListCheckColumn;

bool validCourse(qint32 index)
{
    return index >= 0 && index < qint32(Module1::gCourse.size());
}

// The number a cell text starts with ("72.00  LQ" gives 72); 0 when it starts with none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double v = m.captured(0).trimmed().toDouble(&ok);
    return ok ? v : 0;
}

using Cells = std::array<PlanCore::ListCell, PlanCore::kCourseListColumns>;

// A row that keeps the cells it was last filled with, so a refill compares with them instead of
// reading each attribute back from the item.
class ShownRowItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    std::optional<Cells> shown;
};

// Course list rows sort through the window's row comparison.
class CourseListItem : public ShownRowItem
{
public:
    using ShownRowItem::ShownRowItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        QTreeWidget *list = treeWidget();
        if (list && KLVWndw::exists() && list == KLVWndw::instance()->CourseListBox()) {
            int result = 0;
            const int column = list->sortColumn();
            if (KLVWndw::instance()->CourseListBox_CompareRows(
                    list->indexOfTopLevelItem(const_cast<CourseListItem *>(this)),
                    list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(&other)), column,
                    result))
                return result < 0;
        }
        return QTreeWidgetItem::operator<(other);
    }
};

// Draws a cell as the list would and adds the black frame of an intended mark.
class CourseListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        if (index.column() == kCheckColumn) {
            QStyleOptionViewItem opt(option);
            // The active course is shown by its bold row, not by a focus frame.
            opt.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, opt, index);
        } else {
            paintText(painter, option, index);
        }
        if (index.data(kFramedRole).toBool()) {
            painter->save();
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }

private:
    // A text cell drawn directly: the style's item painting lays the text out anew for
    // every cell and made one repaint of the list cost milliseconds.
    static void paintText(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index)
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant background = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, option.palette.highlight());
        else if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
        const QVariant font = index.data(Qt::FontRole);
        const QFont f = font.canConvert<QFont>() ? font.value<QFont>() : option.font;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        QColor pen = option.palette.text().color();
        if (selected)
            pen = option.palette.highlightedText().color();
        else if (foreground.canConvert<QBrush>())
            pen = foreground.value<QBrush>().color();
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : nullptr;
        const int margin
            = (style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) : 2) + 1;
        const QRect r = option.rect.adjusted(margin, 0, -margin, 0);
        QFont shown = f;
        QString text = index.data(Qt::DisplayRole).toString();
        // A text wider than its cell is condensed to fit (down to 60 %), and shortened only
        // beyond that: a BED with its model name must stay readable in its narrow column.
        const int natural = QFontMetrics(f).horizontalAdvance(text);
        if (natural > r.width() && natural > 0) {
            shown.setStretch(std::max(60, r.width() * 100 / natural));
            const QFontMetrics fm(shown);
            if (fm.horizontalAdvance(text) > r.width())
                text = fm.elidedText(text, Qt::ElideRight, r.width());
        }
        const QVariant align = index.data(Qt::TextAlignmentRole);
        const Qt::Alignment h = align.isValid()
            ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
            : Qt::AlignLeft;
        painter->save();
        painter->setFont(shown);
        painter->setPen(pen);
        painter->drawText(r, int(h | Qt::AlignVCenter), text);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The tick stands in the middle of its narrow column.
        if (index.column() == kCheckColumn
            && (option->features & QStyleOptionViewItem::HasCheckIndicator))
            option->displayAlignment = Qt::AlignCenter;
    }
};

// The course list's presses: marks first, then the list selects the row; a press in the
// "Incl." cell toggles the course's inclusion instead of selecting.
class CourseListFilter : public QObject
{
public:
    CourseListFilter(KLVWndw *window, QTreeWidget *list)
        : QObject(list), m_window(window), m_list(list)
    { }

    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonRelease && m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        // The second press of a quick pair comes as a double click: on a tick it counts as a
        // press, elsewhere the first press has done all a double click does.
        const bool doubleClick = type == QEvent::MouseButtonDblClick;
        if (type != QEvent::MouseButtonPress && !doubleClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (doubleClick
            && (!index.isValid() || index.parent().isValid() || index.column() != kCheckColumn
                || mouse->button() != Qt::LeftButton))
            return true;
        m_window->courseListDirty = true;
        if (!index.isValid() || index.parent().isValid())
            return false;
        const int row = index.row();
        const int column = index.column();
        m_window->CourseListBox_CellClick(row, column);
        if (column != kCheckColumn || mouse->button() != Qt::LeftButton)
            return false;
        if (QTreeWidgetItem *item = m_list->topLevelItem(row)) {
            {
                const QSignalBlocker blocker(m_list);
                item->setCheckState(
                    column, item->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            m_swallowRelease = true;
            m_window->CourseListBox_CellAction(row, column);
            return true;
        }
        return false;
    }

private:
    KLVWndw *m_window;
    QTreeWidget *m_list;
    bool m_swallowRelease = false;
};

void setFont(QTreeWidgetItem *item, int column, const PlanCore::ListCell &cell)
{
    QFont font = item->font(column);
    font.setBold(cell.bold);
    font.setUnderline(cell.underline);
    item->setFont(column, font);
}

// Each attribute is written only when it changes: a write is a model change the view handles
// (and repaints), and most cells stay the same from one recalculation to the next.
void fillRow(QTreeWidgetItem *item, const Cells &cells)
{
    auto *row = dynamic_cast<ShownRowItem *>(item);
    if (row && row->shown) {
        const Cells &shown = *row->shown;
        for (int c = 0; c < PlanCore::kCourseListColumns; ++c) {
            const PlanCore::ListCell &was = shown[size_t(c)];
            const PlanCore::ListCell &cell = cells[size_t(c)];
            if (was.text != cell.text)
                item->setText(c, cell.text);
            if (was.background != cell.background)
                item->setBackground(c, cell.background);
            if (was.textColour != cell.textColour)
                item->setForeground(c, cell.textColour);
            if (was.bold != cell.bold || was.underline != cell.underline)
                setFont(item, c, cell);
            if (was.framed != cell.framed)
                item->setData(c, kFramedRole, cell.framed);
        }
        row->shown = cells;
        return;
    }
    for (int c = 0; c < PlanCore::kCourseListColumns; ++c) {
        const PlanCore::ListCell &cell = cells[size_t(c)];
        if (item->text(c) != cell.text)
            item->setText(c, cell.text);
        if (item->background(c).color() != cell.background
            || item->background(c).style() != Qt::SolidPattern)
            item->setBackground(c, cell.background);
        if (item->foreground(c).color() != cell.textColour
            || item->foreground(c).style() != Qt::SolidPattern)
            item->setForeground(c, cell.textColour);
        const QFont font = item->font(c);
        if (font.bold() != cell.bold || font.underline() != cell.underline
            || !item->data(c, Qt::FontRole).isValid())
            setFont(item, c, cell);
        if (item->data(c, kFramedRole).toBool() != cell.framed
            || !item->data(c, kFramedRole).isValid())
            item->setData(c, kFramedRole, cell.framed);
    }
    if (row)
        row->shown = cells;
}

} // namespace

// ---- course list and totals ----------------------------------------------------------------

void KLVWndw::InitCourseList()
{
    QTreeWidget *list = CourseListBox();
    list->setHeaderLabels(PlanCore::CourseListHeadings());
    list->setSortingEnabled(false);
    list->header()->setSortIndicatorShown(false);
    list->header()->setSectionsClickable(false);
    // All eight rows are always in view; the current row must not scroll them.
    list->setAutoScroll(false);
    // Every row has the same fonts' height, so a changed cell need not measure its row.
    list->setUniformRowHeights(true);
    if (!m_courseListFilter) {
        list->setItemDelegate(new CourseListDelegate(list));
        m_courseListFilter = new CourseListFilter(this, list);
        list->viewport()->installEventFilter(m_courseListFilter);
    }
}

void KLVWndw::BuildCourseList()
{
    QTreeWidget *list = CourseListBox();
    const QStringList headings = PlanCore::CourseListHeadings();
    for (int c = 10; c <= 12; ++c)
        list->headerItem()->setText(c, headings.value(c));
    const auto rows = PlanCore::BuildCourseList();
    const QSignalBlocker blocker(list);
    // The rows are rewritten in place, so only cells whose content changed are repainted.
    if (list->topLevelItemCount() != int(rows.size())) {
        list->clear();
        for (size_t r = 0; r < rows.size(); ++r) {
            auto *item = new CourseListItem(list);
            // Only the list's own press handling toggles the tick.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    for (int r = 0; r < int(rows.size()); ++r) {
        const PlanCore::CourseListRow &row = rows[size_t(r)];
        QTreeWidgetItem *item = list->topLevelItem(r);
        fillRow(item, row.cells);
        item->setData(0, Qt::UserRole, row.course);
        item->setCheckState(kCheckColumn, row.checked ? Qt::Checked : Qt::Unchecked);
        item->setData(7, Qt::UserRole, row.startTag ? QVariant(*row.startTag) : QVariant());
        item->setData(8, Qt::UserRole, row.endTag ? QVariant(*row.endTag) : QVariant());
    }
    list->clearSelection();
    // No row selected, but the keyboard goes on from the active course's row.
    if (QTreeWidgetItem *current = list->topLevelItem(Module1::gCourseNum))
        list->selectionModel()->setCurrentIndex(list->indexFromItem(current),
                                                QItemSelectionModel::NoUpdate);
    BuildCourseTotals();
}

void KLVWndw::BuildCourseTotals()
{
    QTreeWidget *list = TotalsListBox();
    list->setUniformRowHeights(true); // one row: a changed cell need not measure it
    if (list->topLevelItemCount() != 1) {
        list->clear();
        new ShownRowItem(list);
    }
    fillRow(list->topLevelItem(0), PlanCore::BuildCourseTotals());
}

void KLVWndw::CourseListBox_Open()
{
    BuildCourseList();
}

void KLVWndw::TotalsListBox_Open()
{
    BuildCourseTotals();
}

void KLVWndw::CourseListBox_Change()
{
    courseListDirty = false;
    // The window itself only ever clears the selection: a selected row is the user's choice,
    // also one made through the list's accessibility interface, which comes with no press.
    const QList<QTreeWidgetItem *> selected = CourseListBox()->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = CourseListBox()->indexOfTopLevelItem(selected.first());
    if (!validCourse(row))
        return;
    PlanCore::SetActiveCourse(row);
}

void KLVWndw::CourseListBox_CellClick(int row, int column)
{
    if (!courseListDirty || (column != 10 && column != 11))
        return;
    QTreeWidgetItem *item = CourseListBox()->topLevelItem(row);
    if (!item)
        return;
    bool ok = false;
    const int c = item->data(0, Qt::UserRole).toInt(&ok);
    if (!ok || !validCourse(c))
        return;
    // At most one intended mark in the plan, acute or late.
    bool RegimenClass::*mark
        = column == 10 ? &RegimenClass::AcuteIntended : &RegimenClass::LateIntended;
    RegimenClass &course = Module1::gCourse[size_t(c)];
    if (course.*mark) {
        course.*mark = false;
        return;
    }
    for (RegimenClass &other : Module1::gCourse) {
        other.AcuteIntended = false;
        other.LateIntended = false;
    }
    course.*mark = true;
}

void KLVWndw::CourseListBox_CellAction(int row, int column)
{
    QTreeWidgetItem *item = CourseListBox()->topLevelItem(row);
    if (!item)
        return;
    bool ok = false;
    const int c = item->data(0, Qt::UserRole).toInt(&ok);
    if (!courseListDirty) {
        // Not the user's: the tick goes back to the stored inclusion.
        if (ok && validCourse(c) && column == kCheckColumn) {
            const QSignalBlocker blocker(CourseListBox());
            item->setCheckState(column,
                                Module1::gCourse[size_t(c)].include ? Qt::Checked : Qt::Unchecked);
        }
        return;
    }
    courseListDirty = false;
    if (!ok || !validCourse(c) || column != kCheckColumn)
        return;
    Module1::gCourse[size_t(c)].include = item->checkState(column) == Qt::Checked;
    HandleTRChanged();
}

bool KLVWndw::CourseListBox_CompareRows(int row1, int row2, int column, int &result) const
{
    result = 0;
    const QTreeWidget *list = CourseListBox();
    const QTreeWidgetItem *item1 = list->topLevelItem(row1);
    const QTreeWidgetItem *item2 = list->topLevelItem(row2);
    if (!item1 || !item2)
        return false;
    const int t1 = item1->data(0, Qt::UserRole).toInt();
    const int t2 = item2->data(0, Qt::UserRole).toInt();
    auto greater = [&result](bool firstIsGreater) {
        result = firstIsGreater ? 1 : -1; // equal values give -1
        return true;
    };
    if (t1 > 7) {
        result = 1;
        return true;
    }
    if (t2 > 7) {
        result = -1;
        return true;
    }
    // Courses that are not included keep course order against every row.
    if (validCourse(t1) && !Module1::gCourse[size_t(t1)].include)
        return greater(t1 > t2);
    if (validCourse(t2) && !Module1::gCourse[size_t(t2)].include)
        return greater(t1 > t2);
    switch (column) {
    case 0:
        return greater(t1 > t2);
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 11:
    case 12:
        return greater(leadingNumber(item1->text(column)) > leadingNumber(item2->text(column)));
    case 7:
    case 8:
        return greater(item1->data(column, Qt::UserRole).toDouble()
                       > item2->data(column, Qt::UserRole).toDouble());
    default:
        return false;
    }
}
