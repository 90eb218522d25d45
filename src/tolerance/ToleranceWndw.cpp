/*
 * Runs the dialog in which a tolerance entry is picked, its parameters are edited and its NTCP
 * figures are shown. The entries, the selected index, the dose per fraction and the BED switches
 * are Module1 globals; ToleranceCore does the calculation, and the window writes edits into that
 * state and redraws from it. The event filter raises a dirty flag before a control handles the
 * user's action, and the change handler stores a value only if the flag is up. Methods that fill a
 * text field lower its flag first, so a refresh never counts as an edit. Changes that concern
 * other windows are posted through PlanNotices.
 */
#include "tolerance/ToleranceWndw.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/core/PlanCalc.h"
#include "plots/core/PlotTypes.h"
#include "radiobiology/ToleranceAlpha.h"
#include "tolerance/core/ToleranceCore.h"
#include "widgets/LayoutFont.h"
#include "widgets/Shell.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/NumericInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace {

QTableWidgetItem *cell(const QString &text)
{
    // The flags leave out Qt::ItemIsEditable, so a cell can be selected but not typed into; values
    // change only through the fields and arrows.
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// An Organ cell: the heading sorts by the order the table is built in.
class OrganItem : public QTableWidgetItem
{
public:
    explicit OrganItem(const QString &text) : QTableWidgetItem(text)
    {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    // QTableWidget compares items with this operator when it sorts, so sortItems on column 0
    // follows OrganBefore instead of plain text order.
    bool operator<(const QTableWidgetItem &other) const override
    {
        return ToleranceCore::OrganBefore(text(), other.text());
    }
};

void setCellText(QTableWidget *list, int row, int column, const QString &text)
{
    // An existing item keeps its flags and its user data and only its text changes. A new item
    // passes to the table, which deletes it.
    if (QTableWidgetItem *item = list->item(row, column))
        item->setText(text);
    else
        list->setItem(row, column, cell(text));
}

void drawSymbol(QWidget *canvas, QPainter &g, const QString &symbol)
{
    g.setPen(QColor(0, 0, 0));
    g.setFont(layoutFont(12));
    g.drawText(canvas->rect(), Qt::AlignLeft | Qt::AlignVCenter, symbol);
}

} // namespace

// ---- accessors ---------------------------------------------------------------------------

#define TOLERANCE_ACCESSOR(name, type)                                                             \
    type *ToleranceWndw::name() const                                                              \
    {                                                                                              \
        return findChild<type *>(QStringLiteral(#name));                                           \
    }
// Each accessor looks its control up by object name, so the name in the list must match the name
// the control was given. It returns null until that control exists.
TOLERANCE_CONTROLS(TOLERANCE_ACCESSOR)
#undef TOLERANCE_ACCESSOR

// ---- creation ----------------------------------------------------------------------------

ToleranceWndw::ToleranceWndw(QWidget *parent) : QDialog(parent)
{
    // The order matters: bindEvents looks up the controls that must exist by then, and Event_Open
    // fills them with the signals already connected, relying on the lowered dirty flags to keep
    // that filling from being stored.
    Layout();
    CreateControls();
    bindEvents();
    Event_Open();
}

ToleranceWndw::~ToleranceWndw()
{
    // Deleted while shown: no hide event reaches this class any more.
    if (Module1::gToleranceShown)
        showNTCPChoice(false);
}

void ToleranceWndw::bindEvents()
{
    // textChanged also fires for setText, unlike textEdited, so these handlers run for the
    // program's own refreshes too and must tell the two apart by their flags.
    connect(TDDpF(), &QLineEdit::textChanged, this, &ToleranceWndw::TDDpF_TextChange);
    connect(abRatio(), &QLineEdit::textChanged, this, &ToleranceWndw::abRatio_TextChange);
    connect(DT(), &QLineEdit::textChanged, this, &ToleranceWndw::DT_TextChange);
    connect(lateRepair(), &QLineEdit::textChanged, this, &ToleranceWndw::lateRepair_TextChange);
    connect(alpha(), &QLineEdit::textChanged, this, &ToleranceWndw::alpha_TextChange);

    connect(TDNumFArrows(), &UpDownArrows::up, this, [this] { TDNumFArrows_Step(true); });
    connect(TDNumFArrows(), &UpDownArrows::down, this, [this] { TDNumFArrows_Step(false); });
    // The numbers are the field codes that entryArrows_Step switches on: 0 alpha/beta, 1 DT, 2
    // late repair, and 3 alpha, which its default branch takes. Keep both places in step.
    const std::pair<UpDownArrows *, int> entryArrows[]
        = {{AlphaBetaArrows(), 0}, {DTArrows(), 1}, {lateRepairArrows(), 2}, {AlphaArrows(), 3}};
    for (const auto &[arrows, field] : entryArrows) {
        // The field code is copied into the lambda because the loop variable is gone by the time
        // an arrow is pressed.
        connect(arrows, &UpDownArrows::up, this, [this, f = field] { entryArrows_Step(f, true); });
        connect(arrows, &UpDownArrows::down, this,
                [this, f = field] { entryArrows_Step(f, false); });
    }

    AlphaBetaCanvas()->paint = [this](QPainter &g) { AlphaBetaCanvas_Paint(g); };
    DTCanvas()->paint = [this](QPainter &g) { DTCanvas_Paint(g); };

    connect(XBEDCheckBox(), &QCheckBox::toggled, this, &ToleranceWndw::XBEDCheckBox_Action);
    connect(BEDCheckBox(), &QCheckBox::toggled, this, &ToleranceWndw::BEDCheckBox_Action);
    connect(GraphBtn(), &QPushButton::clicked, this, &ToleranceWndw::GraphBtn_Action);
    connect(OKButton(), &QPushButton::clicked, this, &ToleranceWndw::OKButton_Action);
    connect(CancelButton(), &QPushButton::clicked, this, &ToleranceWndw::CancelButton_Action);
    connect(SaveButton(), &QPushButton::clicked, this, &ToleranceWndw::SaveButton_Action);

    connect(ToleranceList(), &QTableWidget::itemSelectionChanged, this,
            &ToleranceWndw::ToleranceList_Change);
    connect(ToleranceList()->horizontalHeader(), &QHeaderView::sectionPressed, this,
            &ToleranceWndw::ToleranceList_HeaderPressed);
}

// ---- events --------------------------------------------------------------------------------

bool ToleranceWndw::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the event here, so the control never sees a change that would arrive
    // with no flag raised.
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    const QEvent::Type type = event->type();
    // Presses (the second of a quick pair comes as a double click), keys and Edit menu edits.
    if (!UserActionFlags::isUserAction(event))
        return QDialog::eventFilter(watched, event);

    // A press on a tolerance list cell picks its column before the row is selected.
    if (type == QEvent::MouseButtonPress && watched == ToleranceList()->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = ToleranceList()->indexAt(mouse->position().toPoint());
        // The filter runs before the table handles the press, so the column is set while the old
        // row is still selected. If the press then moves the selection, ToleranceList_Change
        // refreshes again for the new row; on a row already selected no such signal comes, and
        // this call is the only refresh.
        if (index.isValid())
            ToleranceList_CellClick(index.column());
        return QDialog::eventFilter(watched, event);
    }

    // Stays null for mouse presses and Edit menu edits, which raise the flag below but have no
    // character to check.
    const auto *key = type == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
    struct FieldFlag
    {
        QWidget *field;
        bool *flag;
        bool integer;
    };
    // Pairs each text field with its flag and its key check: the fraction size goes through
    // PosInteger, the four entry parameters through PosNumeric.
    const FieldFlag fields[] = {{TDDpF(), &TDpFDirty, true},
                                {abRatio(), &abDirty, false},
                                {DT(), &DTDirty, false},
                                {lateRepair(), &lateRepairDirty, false},
                                {alpha(), &alphaDirty, false}};
    for (const FieldFlag &f : fields) {
        if (watched != f.field)
            continue;
        *f.flag = true;
        // A true result from the key check swallows the key, so the field's text does not change.
        // Other keys go on to the field, whose textChanged then finds the flag up.
        if (key && (f.integer ? Module1::PosInteger(*key) : Module1::PosNumeric(*key)))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    // The flag has to be up before the box toggles, since the toggled handlers treat a change
    // without it as the program's own and put the box back.
    if (watched == XBEDCheckBox())
        xBEDDirty = true;
    else if (watched == BEDCheckBox())
        BEDDirty = true;
    return QDialog::eventFilter(watched, event);
}

void ToleranceWndw::showEvent(QShowEvent *event)
{
    // The base class goes first here and in hideEvent, then the shared flag is changed and the
    // notice posted.
    QDialog::showEvent(event);
    showNTCPChoice(true);
}

void ToleranceWndw::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    showNTCPChoice(false);
}

void ToleranceWndw::showNTCPChoice(bool shown)
{
    // The NTCP plot takes the selected entry's values only while this window shows.
    Module1::gToleranceShown = shown;
    // Posted after the flag is set, so whoever answers the notice reads the new state.
    PlanNotices::post(PlanNotices::Tolerance);
}

void ToleranceWndw::closeEvent(QCloseEvent *event)
{
    // Only OK and Cancel close the window.
    if (!m_closing && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---- the open sequence and the buttons ---------------------------------------------------

void ToleranceWndw::Event_Open()
{
    // Init checks the column before anything is drawn for it. InitNTCPList comes before
    // InitToleranceList because selecting a row there already runs ToleranceList_Change and so
    // UpdateNTCP, which writes into the rows InitNTCPList makes. The later updates are still
    // needed: with no entry selected no selection signal comes, and the fields would stay
    // unfilled.
    Init();
    InitNTCPList();
    UpdateTDDpF();
    InitToleranceList();
    UpdateSelection();
    UpdateNTCP();
    UpdateLabels();
    UpdateBtns();
    UpdateAlpha();
    UpdateAB();
    UpdateDT();
    UpdateLateRepair();
}

void ToleranceWndw::Init()
{
    TDpFDirty = xBEDDirty = BEDDirty = alphaDirty = abDirty = DTDirty = lateRepairDirty = false;
    ToleranceCore::ValidateTDColumn();
}

void ToleranceWndw::GraphBtn_Action()
{
    Module1::gPlotAutoX = true;
    Module1::gPlotAutoY = true;
    Module1::gWhichPlot = PlotCore::kNtcp;
    Shell::showInFront(Shell::Window::Plots);
    PlanNotices::post(PlanNotices::PlotSettings);
}

void ToleranceWndw::XBEDCheckBox_Action()
{
    // Suppose the switch is off and the program checks the box: UpdateBtns unchecks it, which
    // fires toggled and enters here once more. The second UpdateBtns finds the box already
    // unchecked, setChecked emits nothing, and the recursion ends.
    if (!xBEDDirty) {
        // No press or key of the user's toggled it: the box shows the switch again.
        UpdateBtns();
        return;
    }
    xBEDDirty = false;
    Module1::gPlotNTCPasBED = !Module1::gPlotNTCPasBED;
    UpdateBtns();
    PlanNotices::post(PlanNotices::Tolerance);
}

void ToleranceWndw::BEDCheckBox_Action()
{
    if (!BEDDirty) {
        // No press or key of the user's toggled it: the box shows the switch again.
        UpdateBtns();
        return;
    }
    BEDDirty = false;
    // The headings and the table rows both read this switch, so it is flipped before either is
    // rewritten.
    Module1::gListNTTasBED = !Module1::gListNTTasBED;
    UpdateLabels();
    UpdateBtns();
    InitToleranceList();
}

void ToleranceWndw::OKButton_Action()
{
    // A made course and a missing entry both leave the switch and close the window. The three
    // refusals return from inside it, so m_closing stays false and the dialog stays open.
    switch (ToleranceCore::UpdateCourse()) {
    case ToleranceCore::CourseOutcome::Made: {
        // The plan window shows the new course, then the whole plan is recalculated.
        const PlanNotices::Batch batch;
        // The batch object lives to the end of this block and so spans both calls. The course is
        // taken over first, because the recalculation works on the plan as it then stands.
        PlanCore::TakeActiveCourse();
        PlanCore::HandleTRChanged();
        break;
    }
    case ToleranceCore::CourseOutcome::NoEntry:
        break;
    case ToleranceCore::CourseOutcome::NoFractionSize:
    case ToleranceCore::CourseOutcome::BelowOneFraction:
    case ToleranceCore::CourseOutcome::TooLong:
        // The message said why; the window stays for another choice.
        return;
    }
    m_closing = true;
    accept();
}

void ToleranceWndw::CancelButton_Action()
{
    // Closes without making a course. Edits to the entries were stored as they were typed, and
    // nothing here takes them back.
    m_closing = true;
    reject();
}

void ToleranceWndw::SaveButton_Action()
{
    DoSaveToleranceFile(QStringLiteral("MyKLVTolerance.txt"));
}

void ToleranceWndw::DoSaveToleranceFile(const QString &suggestedName)
{
    const QString folder = ToleranceCore::SaveFolder();
    if (folder.isEmpty()) {
        Msg::show(QStringLiteral("The folder for tolerance files could not be created."), QString(),
                  Msg::Icon::Warning);
        return;
    }
    // When the saveDialog callable is set it supplies the path in place of the file dialog. Either
    // way an empty path means the user canceled, which gUserCanceled records.
    const QString path = saveDialog
        ? saveDialog(folder, suggestedName)
        : QFileDialog::getSaveFileName(this, QStringLiteral("Save a KLV tolerance file"),
                                       QDir(folder).filePath(suggestedName),
                                       QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty()) {
        Module1::gUserCanceled = true;
        return;
    }
    Module1::gUserCanceled = false;
    ToleranceCore::SaveToleranceFile(path);
}

void ToleranceWndw::UpdateBtns()
{
    // setChecked emits toggled only when the state changes, so calling this while the boxes
    // already match the switches does nothing.
    XBEDCheckBox()->setChecked(Module1::gPlotNTCPasBED);
    BEDCheckBox()->setChecked(Module1::gListNTTasBED);
}

void ToleranceWndw::UpdateLabels()
{
    Label5_5()->setText(ToleranceCore::TD5Heading(Module1::gListNTTasBED));
    Label50_5()->setText(ToleranceCore::TD50Heading(Module1::gListNTTasBED));
}

// ---- the tolerance table -------------------------------------------------------------------

void ToleranceWndw::InitToleranceList()
{
    QTableWidget *list = ToleranceList();
    const qint32 count = qint32(Module1::gTolerance.size());
    // An index left over from a longer table or from no choice becomes -1, the value for no
    // selected entry, before it is used to find a row.
    if (Module1::gTDindex < 0 || Module1::gTDindex >= count)
        Module1::gTDindex = -1;
    {
        // Emptying the table is no choice of the user's: the selected entry stays.
        const QSignalBlocker quiet(list);
        list->clearContents();
        list->setRowCount(0);
        // Maps rows to entry indexes. With the order 2, 0, 1, row 0 shows entry 2 and row 1 shows
        // entry 0, so a gTDindex of 0 selects row 1.
        const QList<qint32> order = ToleranceCore::OrganOrder(Module1::gTolerance);
        list->setRowCount(int(order.size()));
        for (int row = 0; row < order.size(); ++row) {
            const qint32 i = order[row];
            auto *organ = new OrganItem(Module1::gTolerance.at(i).organ);
            // The entry's index travels with the Organ item. Rows are in organ order, so a row
            // number must never be used as an index into gTolerance; read this tag instead.
            organ->setData(Qt::UserRole, i);
            list->setItem(row, 0, organ);
            writeRow(row, i);
        }
    }
    const int row = rowOfEntry(Module1::gTDindex);
    if (row >= 0) {
        // The blocker is gone by now, so selecting the row emits the selection signal and
        // ToleranceList_Change refreshes the fields and the NTCP table for the entry.
        list->selectRow(row);
        list->scrollToItem(list->item(row, 0));
    } else if (!list->selectedItems().isEmpty()) {
        list->clearSelection();
    }
    list->viewport()->update();
}

void ToleranceWndw::writeRow(int row, qint32 index)
{
    const auto cells = ToleranceCore::RowCells(Module1::gTolerance.at(index),
                                               Module1::gListNTTasBED, Module1::gTDDosePerFraction);
    QTableWidget *list = ToleranceList();
    // Starts at column 1 because column 0 holds the OrganItem with the index tag, which
    // InitToleranceList sets itself.
    for (int c = 1; c < ToleranceCore::kToleranceColumns; ++c)
        setCellText(list, row, c, cells[c]);
}

int ToleranceWndw::rowOfEntry(qint32 index) const
{
    if (index < 0)
        return -1;
    QTableWidget *list = ToleranceList();
    // Searches by tag, not by position, and so finds the entry whatever order the rows are in. The
    // result is -1 when no row carries the index.
    for (int row = 0; row < list->rowCount(); ++row) {
        const QTableWidgetItem *item = list->item(row, 0);
        if (item && item->data(Qt::UserRole).toInt() == index)
            return row;
    }
    return -1;
}

void ToleranceWndw::UpdateToleranceList(qint32 index)
{
    if (index < 0 || index >= Module1::gTolerance.size())
        return;
    const int row = rowOfEntry(index);
    if (row < 0)
        return;
    // Column 0 and the end point are rewritten with the same texts.
    writeRow(row, index);
}

void ToleranceWndw::UpdateToleranceListAlpha()
{
    const ToleranceClass *e = ToleranceCore::SelectedEntry();
    const int row = rowOfEntry(Module1::gTDindex);
    // Only the alpha cell is rewritten, from the same AlphaCell text that UpdateAlpha puts in the
    // field, so the table and the field agree.
    if (e && row >= 0)
        setCellText(ToleranceList(), row, 3, ToleranceCore::AlphaCell(*e));
}

void ToleranceWndw::showSelectedEntry()
{
    // Works with no entry selected too: the parameter fields then show 0 and the NTCP table keeps
    // what it last showed.
    UpdateToleranceListAlpha();
    UpdateAlpha();
    UpdateAB();
    UpdateDT();
    UpdateLateRepair();
    UpdateSelection();
    UpdateNTCP();
}

void ToleranceWndw::redrawLists()
{
    ToleranceList()->viewport()->update();
}

void ToleranceWndw::ToleranceList_Change()
{
    const QList<QTableWidgetItem *> selected = ToleranceList()->selectedItems();
    // The index is cleared first, so an empty selection ends as -1. Otherwise it is read from the
    // tag in column 0 of the selected row, whichever cell of the row comes first.
    Module1::gTDindex = -1;
    if (!selected.isEmpty()) {
        const QTableWidgetItem *tag = ToleranceList()->item(selected.first()->row(), 0);
        Module1::gTDindex = tag ? tag->data(Qt::UserRole).toInt() : -1;
    }
    showSelectedEntry();
}

void ToleranceWndw::ToleranceList_CellClick(int column)
{
    ToleranceCore::SetTDColumn(column);
    ToleranceCore::ValidateTDColumn();
    redrawLists();
    showSelectedEntry();
}

void ToleranceWndw::ToleranceList_HeaderPressed(int column)
{
    // The column is set and validated before the updates, so that they all work from the checked
    // column.
    ToleranceCore::SetTDColumn(column);
    ToleranceCore::ValidateTDColumn();
    redrawLists();
    UpdateAlpha();
    UpdateAB();
    UpdateDT();
    UpdateSelection();
    UpdateNTCP();
    // Organ is the one sorting heading; the selected row stays selected.
    if (column == 0)
        ToleranceList()->sortItems(0, Qt::AscendingOrder);
}

// ---- the selection sentence and the NTCP table -------------------------------------------

void ToleranceWndw::UpdateSelection()
{
    Selection()->setText(ToleranceCore::SelectionSentence());
}

void ToleranceWndw::InitNTCPList()
{
    QTableWidget *list = NTCPList();
    list->clearContents();
    list->setRowCount(ToleranceCore::kNTCPRows);
    // Writes the level column once; UpdateNTCP starts at column 1 and leaves these texts alone.
    for (int r = 0; r < ToleranceCore::kNTCPRows; ++r)
        setCellText(list, r, 0, ToleranceCore::LevelCell(r));
}

void ToleranceWndw::UpdateNTCP()
{
    if (ToleranceCore::SelectedEntry()) {
        const ToleranceCore::NTCPResult result = ToleranceCore::UpdateNTCP();
        QTableWidget *list = NTCPList();
        for (int r = 0; r < ToleranceCore::kNTCPRows; ++r) {
            // An invalid result gives an empty list, and value() returns an empty string past its
            // end, so every figure is blanked and the reason takes the sentence's place. The list
            // has no level text: its item 0 goes to column 1.
            const QStringList cells
                = result.valid ? ToleranceCore::NTCPCells(result.rows[r]) : QStringList();
            for (int c = 1; c < ToleranceCore::kNTCPColumns; ++c)
                setCellText(list, r, c, cells.value(c - 1));
        }
        NTCP()->setText(result.valid ? result.sentence : result.reason);
    }
    // The NTCP plot follows the window's selection.
    PlanNotices::post(PlanNotices::Tolerance);
}

// ---- the conventional fraction size --------------------------------------------------------

void ToleranceWndw::UpdateTDDpF()
{
    // Filled by the program: no edit of the user's.
    TDpFDirty = false;
    TDDpF()->setText(Format(Module1::gTDDosePerFraction, QStringLiteral("###.0")));
}

void ToleranceWndw::TDDpF_TextChange()
{
    double value = 0;
    // The text is checked before the flag, so a rejected text is replaced by the stored value
    // whoever put it there. The refill calls this handler again, which finds a valid text and no
    // flag and returns.
    if (!Module1::IsPosNumeric(TDDpF()->text(), value)) {
        Msg::beep();
        UpdateTDDpF();
        UpdateNTCP();
        return;
    }
    if (!TDpFDirty)
        return;
    TDpFDirty = false;
    // The field is not refilled after storing: formatting the text at each keystroke would change
    // what the user is still typing.
    Module1::gTDDosePerFraction = value;
    // The BED view is computed at the fraction size: its rows follow it.
    if (Module1::gListNTTasBED) {
        for (qint32 i = 0; i < Module1::gTolerance.size(); ++i)
            UpdateToleranceList(i);
    }
    update();
    UpdateNTCP();
}

void ToleranceWndw::TDNumFArrows_Step(bool up)
{
    const bool large = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // The arrows change the stored value directly and then refill the field, so the text handler
    // has nothing to store. Holding Ctrl asks for the large step.
    Module1::gTDDosePerFraction
        = ToleranceCore::SteppedFractionSize(Module1::gTDDosePerFraction, up, large);
    UpdateTDDpF();
    if (Module1::gListNTTasBED) {
        for (qint32 i = 0; i < Module1::gTolerance.size(); ++i)
            UpdateToleranceList(i);
    }
    update();
    UpdateNTCP();
}

// ---- the entry's parameters ----------------------------------------------------------------

void ToleranceWndw::UpdateAB()
{
    // As in the other three parameter fields, the flag goes down before the text is set, and 0
    // stands in the field when no entry is selected.
    abDirty = false;
    const ToleranceClass *e = ToleranceCore::SelectedEntry();
    abRatio()->setText(e ? Format(e->abRatio, QStringLiteral("###.00")) : QStringLiteral("0"));
}

void ToleranceWndw::UpdateDT()
{
    DTDirty = false;
    const ToleranceClass *e = ToleranceCore::SelectedEntry();
    DT()->setText(e ? Format(e->DT, QStringLiteral("###.00")) : QStringLiteral("0"));
}

void ToleranceWndw::UpdateLateRepair()
{
    lateRepairDirty = false;
    const ToleranceClass *e = ToleranceCore::SelectedEntry();
    lateRepair()->setText(e ? Format(e->LateRepair, QStringLiteral("#.00")) : QStringLiteral("0"));
}

void ToleranceWndw::UpdateAlpha()
{
    alphaDirty = false;
    const ToleranceClass *e = ToleranceCore::SelectedEntry();
    alpha()->setText(e ? ToleranceCore::AlphaCell(*e) : QStringLiteral("0"));
}

void ToleranceWndw::entryTextChange(QLineEdit *field, bool &dirty, void (ToleranceWndw::*show)(),
                                    const std::function<void(double)> &store)
{
    double value = 0;
    // Shared by the four parameter fields: show refills the caller's own field from the stored
    // entry, and store writes the new value. A rejected text is undone through show, whose setText
    // comes back here with the flag down and stops at the check below.
    if (!Module1::IsPosNumeric(field->text(), value)) {
        Msg::beep();
        (this->*show)();
        UpdateNTCP();
        return;
    }
    if (!dirty)
        return;
    dirty = false;
    // store runs only when an entry is selected, which is why the callers' lambdas use
    // SelectedEntry() without a null check of their own.
    if (ToleranceCore::SelectedEntry()) {
        store(value);
        UpdateToleranceList(Module1::gTDindex);
    }
    update();
    UpdateNTCP();
}

void ToleranceWndw::abRatio_TextChange()
{
    entryTextChange(abRatio(), abDirty, &ToleranceWndw::UpdateAB,
                    [](double v) { ToleranceCore::SelectedEntry()->abRatio = v; });
}

void ToleranceWndw::DT_TextChange()
{
    entryTextChange(DT(), DTDirty, &ToleranceWndw::UpdateDT,
                    [](double v) { ToleranceCore::SelectedEntry()->DT = v; });
}

void ToleranceWndw::lateRepair_TextChange()
{
    entryTextChange(lateRepair(), lateRepairDirty, &ToleranceWndw::UpdateLateRepair,
                    [](double v) { ToleranceCore::SelectedEntry()->LateRepair = v; });
}

void ToleranceWndw::alpha_TextChange()
{
    // Alpha is written through SetAlpha, not to a member as the other three are, so keep this path
    // and the arrows' path on the same function.
    entryTextChange(alpha(), alphaDirty, &ToleranceWndw::UpdateAlpha,
                    [](double v) { Module1::SetAlpha(ToleranceCore::SelectedEntry(), v); });
}

void ToleranceWndw::entryArrows_Step(int field, bool up)
{
    const bool large = QApplication::keyboardModifiers() & Qt::ControlModifier;
    // Without a selected entry nothing is stepped or stored, but the field is still refilled below
    // and shows 0.
    if (ToleranceClass *e = ToleranceCore::SelectedEntry()) {
        switch (field) {
        case 0:
            e->abRatio = ToleranceCore::SteppedParameter(e->abRatio, up, large);
            break;
        case 1:
            e->DT = ToleranceCore::SteppedParameter(e->DT, up, large);
            break;
        case 2:
            e->LateRepair = ToleranceCore::SteppedParameter(e->LateRepair, up, large);
            break;
        default:
            Module1::SetAlpha(e, ToleranceCore::SteppedAlpha(Module1::GetAlpha(e), up, large));
            break;
        }
        UpdateToleranceList(Module1::gTDindex);
    }
    // This second switch runs after the value is stored, because each update method reads the
    // entry again to fill its field.
    switch (field) {
    case 0:
        UpdateAB();
        break;
    case 1:
        UpdateDT();
        break;
    case 2:
        UpdateLateRepair();
        break;
    default:
        UpdateAlpha();
        break;
    }
    update();
    UpdateNTCP();
}

void ToleranceWndw::AlphaBetaCanvas_Paint(QPainter &g)
{
    drawSymbol(AlphaBetaCanvas(), g, QStringLiteral("\u03b1/\u03b2"));
}

void ToleranceWndw::DTCanvas_Paint(QPainter &g)
{
    drawSymbol(DTCanvas(), g, QStringLiteral("DT"));
}
