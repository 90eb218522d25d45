/*
 * Builds the tolerance window's controls from two tables and gives its two lists their columns,
 * headings and cell painting. CreateControls makes the controls first, with the group box ahead of
 * the controls that name it as parent; headings, delegates, tab order and accessible names follow
 * because they need finished controls. The delegate reads the selected tolerance column from
 * Module1 at each paint, so a change of column shows only once the cells are redrawn. Layout sets
 * the frame and size of the window itself and touches no control.
 */
#include "tolerance/ToleranceWndw.h"

#include "model/Module1.h"
#include "tolerance/core/ToleranceCore.h"
#include "widgets/ControlTable.h"
#include "widgets/LayoutFont.h"
#include "widgets/SmallControls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

using ControlTable::ControlDef;
using K = ControlTable::Kind;
using ControlTable::kBold;
using ControlTable::kCentre;
using ControlTable::kRight;

namespace {

// clang-format off
const ControlDef kControls0[] = {
    {"GroupBox1", K::GroupBox, nullptr, 500, 434, 430, 115, "", 0, 0, nullptr, nullptr},
    {"TDDpF", K::Field, "GroupBox1", 748, 446, 55, 20, "", 12, 0, "The conventional fraction size for which the selected NTT data was determined (e.g. 180 to 200 cGy/fraction).", nullptr},
    {"CourseNumFLabel", K::Label, "GroupBox1", 508, 446, 235, 20, "Assume NTT data conventional fractionation =", 10, kRight, nullptr, nullptr},
    {"StaticText1", K::Label, "GroupBox1", 827, 448, 96, 16, "(e.g. 180-200cGy)", 10, 0, nullptr, nullptr},
    {"TDNumFArrows", K::Arrows, "GroupBox1", 808, 445, 13, 23, "", 0, 0, nullptr, nullptr},
    {"AlphaBetaArrows", K::Arrows, "GroupBox1", 603, 477, 13, 23, "", 0, 0, nullptr, nullptr},
    {"abRatio", K::Field, "GroupBox1", 543, 478, 55, 20, "", 12, 0, "NTT entry a/b ratio.", nullptr},
    {"DTArrows", K::Arrows, "GroupBox1", 603, 509, 13, 23, "", 0, 0, nullptr, nullptr},
    {"DT", K::Field, "GroupBox1", 543, 510, 55, 20, "", 12, 0, "NTT entry DT", nullptr},
    {"AlphaBetaCanvas", K::Canvas, "GroupBox1", 508, 478, 30, 20, "", 0, 0, nullptr, nullptr},
    {"DTCanvas", K::Canvas, "GroupBox1", 508, 510, 30, 20, "", 0, 0, nullptr, nullptr},
    {"lateRepairArrows", K::Arrows, "GroupBox1", 754, 509, 13, 23, "", 0, 0, nullptr, nullptr},
    {"lateRepair", K::Field, "GroupBox1", 694, 510, 55, 20, "", 12, 0, "NTT entry late repair.", nullptr},
    {"CourseNumFLabel11", K::Label, "GroupBox1", 638, 510, 50, 20, "Repair:", 12, kRight, nullptr, nullptr},
    {"AlphaArrows", K::Arrows, "GroupBox1", 754, 477, 13, 23, "", 0, 0, nullptr, nullptr},
    {"alpha", K::Field, "GroupBox1", 694, 478, 55, 20, "", 12, 0, "NTT entry alpha.", nullptr},
    {"CourseNumFLabel1", K::Label, "GroupBox1", 638, 478, 50, 20, "Alpha:", 12, kRight, nullptr, nullptr},
    {"GraphBtn", K::Bevel, "GroupBox1", 793, 508, 130, 22, "Graphs", 12, 0, "Opens the BED Graphs window.", "PlotIcon16.png"},
    {"XBEDCheckBox", K::Check, "GroupBox1", 793, 478, 130, 20, "Plot NTCP vs BED", 12, 0, nullptr, nullptr},
    {"OKButton", K::Push, nullptr, 850, 564, 80, 20, "OK", 12, 0, "Create a tolerance course and exit.", nullptr},
    {"CancelButton", K::Push, nullptr, 758, 564, 80, 20, "Cancel", 12, 0, "Exit without creating a tolerance course.", nullptr},
    {"ToleranceList", K::List, nullptr, 20, 26, 910, 378, "", 10, 0, "A list of tolerance dose data.", nullptr},
    {"Label5_5", K::Label, nullptr, 337, 1, 160, 20, "5%/5yr  (cGy)", 12, kCentre | kBold, nullptr, nullptr},
    {"Label50_5", K::Label, nullptr, 500, 1, 160, 20, "50%/5yr  (cGy)", 12, kCentre | kBold, nullptr, nullptr},
    {"StaticText5", K::Label, nullptr, 20, 1, 169, 20, "Normal Tissue Tolerance:", 12, kBold, nullptr, nullptr},
    {"NTCP", K::Label, nullptr, 20, 559, 630, 30, "", 10, 0, nullptr, nullptr},
    {"NTCPList", K::List, nullptr, 20, 434, 460, 115, "", 10, 0, nullptr, nullptr},
    {"StaticText6", K::Label, nullptr, 20, 409, 270, 20, "Normal Tissue Complication Probability:", 12, kBold, nullptr, nullptr},
    {"BEDCheckBox", K::Check, nullptr, 201, 1, 132, 20, "Show NTT as BED", 12, 0, nullptr, nullptr},
    {"Selection", K::Label, nullptr, 500, 409, 428, 20, "", 12, kCentre | kBold, nullptr, nullptr},
};
// Made after the whole first table. _CreateControls1 passes no maker of its own, so a list placed
// here would not go through makeList.
const ControlDef kControls1[] = {
    {"SaveButton", K::Push, nullptr, 666, 564, 80, 20, "Save as...", 12, 0, nullptr, nullptr},
};

// The order must match ToleranceCore::RowCells, which fills cells by position: the first three
// volume columns (5 to 7) hold the 5% doses and the next three (8 to 10) the 50% doses.
const char *const kToleranceHeadings[] = {"Organ", "a/b", "DT", "Alpha", "Repair", "1/3 Vol. ", "2/3 Vol. ", "Whole    ", "1/3 Vol. ", "2/3 Vol. ", "Whole    ", "End Point"};
// The last percentage is not read: setHeadings uses the first eleven, which add up to 71, and End
// Point gets the rest of the width.
const int kToleranceWidths[] = {15, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 30}; // % of the list's width
const char *const kNTCPHeadings[] = {"% Isodose", "Total Dose", "# Frac.", "Dose/Frac.", "a/b", "BED", "NTCP (%)"};
// Column 0 is the isodose level; the other six follow the order of ToleranceCore::NTCPCells.
const int kNTCPWidths[] = {15, 15, 10, 15, 15, 15, 15};
// clang-format on

// Pixels the numbers stand in from the right edge of their column.
constexpr int kNumberInset = 6;

// Paints a list's cells: the background by row and column (the highlight on the selected
// row, darker in the selected tolerance column), the text, the dotted column lines and, in the
// tolerance list, the frames around the two groups of tolerance dose columns. Reads the
// shared state only.
class CellDelegate : public QStyledItemDelegate
{
public:
    // The flag selects the column rules of the tolerance list (true) or the NTCP list (false). The
    // parent owns the delegate, since a view does not take ownership of one.
    CellDelegate(bool toleranceList, QObject *parent)
        : QStyledItemDelegate(parent), m_tolerance(toleranceList)
    { }

    // Draws the whole cell without the base class, so no focus frame or standard selection
    // appears. The fill comes first, then the text, then the lines, or the fill would cover them.
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int row = index.row(), column = index.column();
        const bool selected = option.state & QStyle::State_Selected;
        // Only the tolerance list has a selected column; the same number in the NTCP list means
        // nothing.
        const bool band = m_tolerance && column == Module1::gTDColumn;
        QColor fill;
        if (selected) {
            fill = option.palette.color(QPalette::Highlight);
            // The band is 64 darker per channel, the same step CellColour uses on unselected rows.
            // The floor at 0 keeps the channels valid: a highlight of (48, 140, 198) becomes (0,
            // 76, 134).
            if (band)
                fill = QColor(std::max(fill.red() - 64, 0), std::max(fill.green() - 64, 0),
                              std::max(fill.blue() - 64, 0));
        } else {
            fill = m_tolerance ? ToleranceCore::CellColour(row, column, Module1::gTDColumn)
                               : ToleranceCore::NTCPRowColour(row);
        }
        const QRect r = option.rect;
        // The view uses one painter for many cells, so the font and pen set here must be put back
        // by the restore at the end.
        p->save();
        p->fillRect(r, fill);
        p->setFont(option.font);
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (rightAligned(column))
            p->drawText(r.adjusted(2, 0, -kNumberInset, 0), Qt::AlignRight | Qt::AlignVCenter,
                        text);
        else
            p->drawText(r.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        p->setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        // Drawn on the last pixel column of the cell, so it separates this cell from its right
        // neighbour.
        p->drawLine(r.topRight(), r.bottomRight());
        if (m_tolerance) {
            p->setPen(QPen(Qt::black, 2));
            // Columns 5 and 8 open the two dose groups, 7 and 10 close them. Each cell draws only
            // its own piece of the frame, and the extra pixel at the bottom joins it to the piece
            // in the next row.
            if (column == 5 || column == 8)
                p->drawLine(r.left() + 1, r.top(), r.left() + 1, r.bottom() + 1);
            if (column == 7 || column == 10)
                p->drawLine(r.right(), r.top(), r.right(), r.bottom() + 1);
        }
        p->restore();
    }

private:
    // In the tolerance list only the dose columns are right aligned; a/b, DT, alpha and repair
    // stand left although they are numbers. In the NTCP list every column is right aligned.
    bool rightAligned(int column) const { return m_tolerance ? column >= 5 && column <= 10 : true; }
    bool m_tolerance;
};

// Makes an empty, read-only list with no rows. The parent owns it.
QTableWidget *makeList(QWidget *parent, int columns)
{
    auto *list = new QTableWidget(0, columns, parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Whole rows are selected, so the delegate sees the selected state in every cell of the row
    // and can paint it as one bar.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setShowGrid(false);
    // The widget must not reorder rows by itself; the order comes from the code that fills them.
    list->setSortingEnabled(false);
    list->setDragEnabled(false);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    // A low minimum here and on the horizontal header keeps the style's own minimum from
    // overriding the small row heights and column widths set later.
    list->verticalHeader()->setMinimumSectionSize(8);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setSectionsClickable(true);
    list->horizontalHeader()->setSortIndicatorShown(false);
    list->horizontalHeader()->setMinimumSectionSize(8);
    list->horizontalHeader()->setStretchLastSection(true);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    return list;
}

// Reads the list's present width, so the list must already have its final size. headings needs
// count entries; percent needs at least count - 1.
void setHeadings(QTableWidget *list, const char *const *headings, const int *percent, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::fromUtf8(headings[i]);
    list->setHorizontalHeaderLabels(texts);
    // Of the width inside the frame, beside the scroll bar both lists need; the last column
    // takes what is left.
    const int width = list->width() - 2 * list->frameWidth()
        - list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    // Stretching only widens the last column: it starts at the width that is left.
    list->horizontalHeader()->setDefaultSectionSize(8);
    // Sums the widths the header really took, which can differ from those asked for because of the
    // minimum size. At 800 pixels, 15% asks for 120 and 5% for 40.
    int used = 0;
    for (int i = 0; i < count - 1; ++i) {
        list->setColumnWidth(i, width * percent[i] / 100);
        used += list->columnWidth(i);
    }
    // Takes the remainder, including the fractions of a pixel lost by the integer division; never
    // below the minimum of 8.
    list->setColumnWidth(count - 1, std::max(width - used, 8));
}

} // namespace

void ToleranceWndw::Layout()
{
    setObjectName(QStringLiteral("ToleranceWndw"));
    setWindowTitle(QStringLiteral("Tolerance Doses"));
    setWindowModality(Qt::WindowModal);
    // Closing destroys the window object, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // No close box and no maximise box: only OK and Cancel close the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMinimizeButtonHint);
    // The control tables hold absolute positions for this size: the rightmost controls end at 930
    // and the NTCP text at 589.
    setFixedSize(950, 604);
}

// The accessors used here find controls by then existing, so both creation steps must come before
// everything else.
void ToleranceWndw::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    setUpLists();

    // Return presses OK unless another button takes it.
    OKButton()->setDefault(true);
    for (QLineEdit *field : {TDDpF(), abRatio(), DT(), lateRepair(), alpha()})
        field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Repair comes before alpha here, although alpha stands above it in the window.
    ControlTable::chainTabOrder({TDDpF(), abRatio(), DT(), lateRepair(), alpha()});
    // This label shows either the long result sentence or a short reason for having none, so it
    // wraps and starts at the top of its two-line space.
    NTCP()->setWordWrap(true);
    NTCP()->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The labels beside the fields name them.
    CourseNumFLabel()->setBuddy(TDDpF());
    TDDpF()->setAccessibleName(CourseNumFLabel()->text());
    CourseNumFLabel1()->setBuddy(alpha());
    alpha()->setAccessibleName(CourseNumFLabel1()->text());
    CourseNumFLabel11()->setBuddy(lateRepair());
    lateRepair()->setAccessibleName(CourseNumFLabel11()->text());
    // The a/b and DT captions are painted on canvases, so there is no label text to take the name
    // from as for the other fields.
    abRatio()->setAccessibleName(QStringLiteral("a/b:"));
    DT()->setAccessibleName(QStringLiteral("DT:"));
    AlphaBetaCanvas()->setAccessibleDescription(QStringLiteral("a/b"));
    DTCanvas()->setAccessibleDescription(QStringLiteral("DT"));
    ToleranceList()->setAccessibleName(StaticText5()->text());
    NTCPList()->setAccessibleName(StaticText6()->text());
    GraphBtn()->setAccessibleName(GraphBtn()->text());
}

void ToleranceWndw::_CreateControls0()
{
    // Supplies the lists, which need their own column counts and settings, and returns null for
    // every other kind to leave it to makeControl.
    const auto ownKind = [](const ControlDef &s, QWidget *parent, const QString &) -> QWidget * {
        if (s.kind != K::List)
            return nullptr;
        return makeList(parent,
                        QByteArray(s.name) == "ToleranceList" ? ToleranceCore::kToleranceColumns
                                                              : ToleranceCore::kNTCPColumns);
    };
    for (const ControlDef &def : kControls0)
        ControlTable::makeControl(def, this, this, ownKind);
}

void ToleranceWndw::_CreateControls1()
{
    for (const ControlDef &def : kControls1)
        ControlTable::makeControl(def, this, this);
}

// Needs both lists to exist at their final size, since setHeadings divides the width.
void ToleranceWndw::setUpLists()
{
    QTableWidget *t = ToleranceList();
    setHeadings(t, kToleranceHeadings, kToleranceWidths, ToleranceCore::kToleranceColumns);
    t->setItemDelegate(new CellDelegate(true, t));
    QTableWidget *n = NTCPList();
    setHeadings(n, kNTCPHeadings, kNTCPWidths, ToleranceCore::kNTCPColumns);
    n->setItemDelegate(new CellDelegate(false, n));
    for (QTableWidget *list : {t, n}) {
        list->horizontalHeader()->setFont(layoutFont(10));
        // Row height follows the font of the cells, with 4 pixels to spare, not the header's font.
        list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    }
    // Rows are addressed by position: the NTCP table is never reordered.
    n->horizontalHeader()->setSectionsClickable(false);
}
