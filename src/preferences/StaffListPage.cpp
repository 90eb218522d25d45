/*
 * Runs a page that edits one list of staff; the page's kind selects its table of controls and its
 * list in StaffRows. InitList turns the stored records into rows and UpdateList turns the rows
 * back into records, and since saving and copying work on the records, an open cell has to be
 * committed first. m_filling marks rows put in by code so that they do not count as edits, and
 * m_unsaved notes edits not yet saved. m_loadedFrom remembers the source of the last reload, which
 * restoreSource needs to undo a switch between files and database.
 */
#include "preferences/StaffListPage.h"

#include "model/Msg.h"
#include "preferences/core/StaffRows.h"
#include "widgets/ControlTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

using ControlTable::ControlDef;
using ControlTable::kBold;
using ControlTable::kDefaultSize;
using K = ControlTable::Kind;

// The page panel's top-left corner in the window: the tables give window coordinates.
constexpr QPoint kPanelOrigin(180, 20);

// Shared by the three tables, so the pages keep the same wording.
constexpr char kDeleteTip[] = "Delete the selected person.";
constexpr char kSortTip[] = "Sort the list alphabetically.";
constexpr char kSaveTip[] = "Saves the list.";
constexpr char kSQLTip[] = "When checked, these members of the professional staff are managed "
                           "via the SQL database. When unchecked, the names are stored in files "
                           "found in the KLVStaff folder on this computer.";

// The controls of each page in one order: title, list, Add, Delete, Sort, Save, SQL box, Copy.
constexpr int kControls = 8;

// clang-format off
constexpr ControlDef kDoctors[kControls] = {
    {"StaticText20",       K::Label, nullptr, 190,  30, 100,  20, "Doctors:", 12, kBold, nullptr, nullptr},
    {"doctorsList",        K::List,  nullptr, 190,  60, 480, 200, "", 10, 0, "List of physicians. Automatically sorts in alphabetical order.", nullptr},
    {"addDoctorBtn",       K::Bevel, nullptr, 685,  60,  70,  22, "Add", 12, 0, "Add a new physician.", nullptr},
    {"deleteDoctorBtn",    K::Bevel, nullptr, 685,  92,  70,  22, "Delete", 12, 0, kDeleteTip, nullptr},
    {"sortDoctorBtn",      K::Bevel, nullptr, 685, 124,  70,  22, "Sort", 12, 0, kSortTip, nullptr},
    {"SaveDoctorsBtn",     K::Bevel, nullptr, 685, 156,  70,  22, "Save", 12, 0, kSaveTip, nullptr},
    {"doctorsSQLCheckBox", K::Check, nullptr, 190, 270, 300,  20, "Store list in the SQL database", 12, kDefaultSize, kSQLTip, nullptr},
    {"CopyDoctorsButton",  K::Push,  nullptr, 530, 270, 140,  20, "Copy List to SQL", 12, 0, nullptr, nullptr},
};
// makeControls takes the widgets by position and casts them to fixed types. Two entries swapped
// here would leave it with pointers of the wrong type, with nothing to report it.
constexpr ControlDef kResidents[kControls] = {
    {"StaticText21",         K::Label, nullptr, 190,  30, 100,  20, "Residents:", 12, kBold, nullptr, nullptr},
    {"residentsList",        K::List,  nullptr, 190,  60, 480, 200, "", 10, 0, "List of resident or other physicians. Automatically sorts in alphabetical order.", nullptr},
    {"addResidentBtn1",      K::Bevel, nullptr, 685,  60,  70,  22, "Add", 12, 0, "Add a new resident or other doctor.", nullptr},
    {"deleteResidentBtn",    K::Bevel, nullptr, 685,  92,  70,  22, "Delete", 12, 0, kDeleteTip, nullptr},
    {"sortResidentBtn",      K::Bevel, nullptr, 685, 124,  70,  22, "Sort", 12, 0, kSortTip, nullptr},
    {"SaveResidentsBtn",     K::Bevel, nullptr, 685, 156,  70,  22, "Save", 12, 0, kSaveTip, nullptr},
    {"residentsSQLCheckBox", K::Check, nullptr, 190, 270, 300,  20, "Store list in the SQL database", 12, kDefaultSize, kSQLTip, nullptr},
    {"CopyResidentsButton",  K::Push,  nullptr, 530, 270, 140,  20, "Copy List to SQL", 12, 0, nullptr, nullptr},
};
constexpr ControlDef kPlanners[kControls] = {
    {"StaticText22",        K::Label, nullptr, 190,  30, 100,  20, "Planners:", 12, kBold, nullptr, nullptr},
    {"plannersList",        K::List,  nullptr, 190,  60, 480, 200, "", 10, 0, "List of planners (e.g. physicists and dosimetrists). Automatically sorts in alphabetical order.", nullptr},
    {"addPhysicistBtn",     K::Bevel, nullptr, 685,  60,  70,  22, "Add", 12, 0, "Add a new physicist or dosimetrist.", nullptr},
    {"deletePhysicistBtn",  K::Bevel, nullptr, 685,  92,  70,  22, "Delete", 12, 0, kDeleteTip, nullptr},
    {"sortPlannersBtn",     K::Bevel, nullptr, 685, 124,  70,  22, "Sort", 12, 0, kSortTip, nullptr},
    {"SavePlannersBtn",     K::Bevel, nullptr, 685, 156,  70,  22, "Save", 12, 0, kSaveTip, nullptr},
    {"plannersSQLCheckBox", K::Check, nullptr, 190, 270, 302,  20, "Store list in the SQL database", 12, kDefaultSize, kSQLTip, nullptr},
    {"CopyPlannersButton",  K::Push,  nullptr, 530, 270, 140,  20, "Copy List to SQL", 12, 0, nullptr, nullptr},
};
// clang-format on

const ControlDef (&controlsOf(StaffListPage::Kind kind))[kControls]
{
    // Doctors leaves the switch for the return at the end, so the function has a result for any
    // value. It returns a reference to the whole array, which keeps the length for the caller's
    // loop.
    switch (kind) {
    case StaffListPage::Kind::Residents:
        return kResidents;
    case StaffListPage::Kind::Planners:
        return kPlanners;
    case StaffListPage::Kind::Doctors:
        break;
    }
    return kDoctors;
}

// Translates the page's kind into the name StaffRows uses for the same list. The page stores only
// the kind and asks here whenever it needs the records.
StaffRows::List listOf(StaffListPage::Kind kind)
{
    switch (kind) {
    case StaffListPage::Kind::Residents:
        return StaffRows::List::Residents;
    case StaffListPage::Kind::Planners:
        return StaffRows::List::Planners;
    case StaffListPage::Kind::Doctors:
        break;
    }
    return StaffRows::List::Doctors;
}

// The numbers of the columns in order. kColumns comes last and so equals their count, 4, which
// sizes the table and its widths.
enum Column { kName, kEmail, kSchedule, kAddress, kColumns };

// The list control of a page, which can end the editing of a cell on request.
class StaffTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

    // The argument is true for a blank name and false for one that would read as a comment. It may
    // be unset, as it is once the page is being destroyed, so it is tested before each call.
    std::function<void(bool empty)> nameRefused; // a typed name was refused (see NameItem)

    // Looks for the open editor by asking each cell for its widget, writes its text into the cell
    // and closes it. Does nothing when no cell is being edited.
    void commitOpenEdit()
    {
        if (state() != EditingState)
            return;
        for (int r = 0; r < rowCount(); ++r) {
            for (int c = 0; c < columnCount(); ++c) {
                if (QWidget *editor = indexWidget(model()->index(r, c))) {
                    // Committing comes first, since closing alone would drop the typed text. The
                    // search must end right after this cell: a committed name sorts the list, so r
                    // and c may no longer mean the same person.
                    commitData(editor);
                    closeEditor(editor, QAbstractItemDelegate::NoHint);
                    return;
                }
            }
        }
    }
};

// A name of blanks only names no one.
bool isBlankName(const QString &name)
{
    // White space at both ends is ignored for the test only: three spaces count as blank, while a
    // name with a space before it does not and is kept as typed.
    return name.trimmed().isEmpty();
}

// A Name cell: sorts by name with letter case ignored (ties in code order, so the order is
// fixed), the way the menus of names read. A typed name that would begin a comment line of
// the staff list file, or that is empty, is refused: the cell keeps its text. A row that has
// no name yet (just added) stays without one, with no message: its read-back says so.
class NameItem : public QTableWidgetItem
{
public:
    // While the base constructor runs, the override of setData below is not yet in force. That is
    // how AddBtn_Action can create a row whose name is empty.
    explicit NameItem(const QString &text) : QTableWidgetItem(text) { }
    bool operator<(const QTableWidgetItem &other) const override
    {
        const int c = text().compare(other.text(), Qt::CaseInsensitive);
        // "adams" and "Adams" are equal in the first comparison; the second puts "Adams" first,
        // because capital letters have the lower codes.
        return c != 0 ? c < 0 : text() < other.text();
    }
    void setData(int role, const QVariant &value) override
    {
        // Only text is checked; other roles, such as colours or alignment, go straight to the base
        // class.
        if (role == Qt::EditRole || role == Qt::DisplayRole) {
            const QString typed = value.toString();
            const bool comment = PersonsListClass::isCommentLine(typed);
            if (comment || isBlankName(typed)) {
                // Null while the item is not yet in a table, and then a refusal is silent.
                auto *table = dynamic_cast<StaffTable *>(tableWidget());
                if (table && table->nameRefused && (comment || !isBlankName(text())))
                    table->nameRefused(!comment);
                // The base class is not called, so no itemChanged is sent and the page does not
                // count as changed.
                return;
            }
        }
        QTableWidgetItem::setData(role, value);
    }
};

// Makes the empty four-column table. Its sections are fixed, so the user can neither resize nor
// reorder them, and the column numbers above match what is on the screen.
QTableWidget *makeList(QWidget *parent)
{
    auto *list = new StaffTable(0, kColumns, parent);
    list->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Email"),
                                     QStringLiteral("Schedule"), QStringLiteral("Address")});
    QHeaderView *header = list->horizontalHeader();
    // The style's own minimum could be wider than the narrow columns below, so it is lowered
    // before they are sized. The rows get the same treatment for their height of 18.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Together 465, which leaves 15 of the list's 480 for the scroll bar and the frame.
    const int widths[kColumns] = {100, 40, 60, 265};
    for (int c = 0; c < kColumns; ++c)
        header->resizeSection(c, widths[c]);
    QHeaderView *rows = list->verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(18);
    list->setShowGrid(false);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    // With automatic sorting a row could move while appendRow is still filling its cells, and the
    // later cells would land in another row. The page sorts through SortList when a row is
    // complete.
    list->setSortingEnabled(false);
    // A click opens its cell through the page's handler; F2 opens the current one.
    list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    return list;
}

} // namespace

// Only builds the controls; the rows come later, through InitList or ReloadList.
StaffListPage::StaffListPage(Kind kind, WindowCalls calls, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_calls(std::move(calls))
{
    resize(600, 500); // the page panel
    makeControls();
}

StaffListPage::~StaffListPage()
{
    // Closing commits a cell still open for editing, after this page is gone.
    m_list->disconnect(this);
    // This is a plain callback and not a connection, so the disconnect above does not cut it.
    static_cast<StaffTable *>(m_list)->nameRefused = nullptr;
}

// Creates the controls of the page's kind in table order, keeps pointers to them and connects
// their signals. From here on the page uses its own members and no longer needs the names, which
// differ from kind to kind.
void StaffListPage::makeControls()
{
    const ControlDef(&defs)[kControls] = controlsOf(m_kind);
    const auto ownKind = [](const ControlDef &def, QWidget *parent, const QString &) -> QWidget * {
        return def.kind == K::List ? makeList(parent) : nullptr;
    };
    QList<QWidget *> made;
    for (const ControlDef &def : defs) {
        QWidget *w = ControlTable::makeControl(def, this, this, ownKind);
        // From window to page coordinates: the list at 190, 60 moves to 10, 40.
        w->move(w->pos() - kPanelOrigin);
        made.append(w);
    }
    // The positions follow the order given above kControls, and the casts are not checked at run
    // time.
    auto *title = static_cast<QLabel *>(made.at(0));
    m_list = static_cast<QTableWidget *>(made.at(1));
    m_addBtn = static_cast<QPushButton *>(made.at(2));
    m_deleteBtn = static_cast<QPushButton *>(made.at(3));
    m_sortBtn = static_cast<QPushButton *>(made.at(4));
    m_saveBtn = static_cast<QPushButton *>(made.at(5));
    m_sqlBox = static_cast<QCheckBox *>(made.at(6));
    m_copyBtn = static_cast<QPushButton *>(made.at(7));
    title->setBuddy(m_list);
    m_list->setAccessibleName(title->text());

    connect(m_list, &QTableWidget::cellClicked, this, &StaffListPage::List_CellClick);
    connect(m_list, &QTableWidget::itemChanged, this, &StaffListPage::List_CellAction);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &StaffListPage::List_Change);
    connect(m_addBtn, &QPushButton::clicked, this, &StaffListPage::AddBtn_Action);
    connect(m_deleteBtn, &QPushButton::clicked, this, &StaffListPage::DeleteBtn_Action);
    static_cast<StaffTable *>(m_list)->nameRefused
        = [this](bool empty) { refuseName(empty ? Refusal::Empty : Refusal::Comment); };
    // The open cell is committed first, so a name still being typed is sorted with the rest.
    connect(m_sortBtn, &QPushButton::clicked, this, [this] {
        commitOpenEdit();
        SortList();
    });
    connect(m_saveBtn, &QPushButton::clicked, this, &StaffListPage::DoSave);
    connect(m_sqlBox, &QCheckBox::toggled, this, &StaffListPage::SQLCheckBox_Action);
    connect(m_copyBtn, &QPushButton::clicked, this, &StaffListPage::DoCopy);
}

// Notes that the user is about to toggle the SQL box, by the left button or by Space. Only
// m_sqlDirty is set here; the event goes on, and SQLCheckBox_Action reads the flag when the box
// toggles.
bool StaffListPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sqlBox) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            m_sqlDirty = true;
        else if (event->type() == QEvent::KeyPress
                 && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
            m_sqlDirty = true;
    }
    return QWidget::eventFilter(watched, event);
}

// Adds a row at the end without sorting. Each setItem sends itemChanged, so callers raise
// m_filling first; otherwise List_CellAction would take the half-filled row for an edit and sort
// it.
void StaffListPage::appendRow(const QString &name, bool email, const QString &mailDays,
                              const QString &address)
{
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    m_list->setItem(row, kName, new NameItem(name));
    auto *box = new QTableWidgetItem;
    // Ticking is allowed but editing is not, so no text editor can open in the Email column.
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    box->setCheckState(email ? Qt::Checked : Qt::Unchecked);
    m_list->setItem(row, kEmail, box);
    m_list->setItem(row, kSchedule, new QTableWidgetItem(mailDays));
    m_list->setItem(row, kAddress, new QTableWidgetItem(address));
}

// Called from within the commit of a cell, through NameItem::setData. It only records the reason
// and leaves the message to a queued call.
void StaffListPage::refuseName(Refusal why)
{
    // Shown once the editor has closed: a box raised within the commit takes the focus from
    // the editor, which would commit it again.
    m_refusalPending = why;
    QMetaObject::invokeMethod(this, &StaffListPage::showRefusal, Qt::QueuedConnection);
}

void StaffListPage::showRefusal()
{
    // The reason is taken and cleared before the box opens. The box runs an event loop, in which
    // the queued call may arrive; it then finds None and shows nothing twice.
    switch (std::exchange(m_refusalPending, Refusal::None)) {
    case Refusal::None:
        return;
    case Refusal::Comment:
        Msg::show(QStringLiteral("A staff name cannot begin with \"//\"."),
                  QStringLiteral("The staff list file reads a line beginning with \"//\" as a "
                                 "comment, so the person would be lost. The name was left as it "
                                 "was."),
                  Msg::Icon::Warning);
        return;
    case Refusal::Empty:
        Msg::show(QStringLiteral("A staff name cannot be empty."),
                  QStringLiteral("No one could choose or mail a person without a name. The name "
                                 "was left as it was."),
                  Msg::Icon::Warning);
        return;
    }
}

// Every action that reads or changes the rows starts with this. It shows a refusal at once and
// does not wait for the queued call, which later finds nothing left to say.
void StaffListPage::commitOpenEdit()
{
    static_cast<StaffTable *>(m_list)->commitOpenEdit();
    // Before whatever the button goes on to say.
    showRefusal();
}

void StaffListPage::InitList()
{
    // The old value is put back at the end and not simply false, so a caller that had already
    // raised the flag keeps it raised.
    const bool wasFilling = std::exchange(m_filling, true);
    m_list->setRowCount(0);
    for (const StaffRows::Row &row : StaffRows::rowsFromPersons(StaffRows::persons(listOf(m_kind))))
        appendRow(row.name, row.email, row.mailDays, row.address);
    m_filling = wasFilling;
    m_unsaved = false;
}

// Keeps the records as they are now, so that restoreSource can bring them back, and notes that
// nothing has been reloaded since.
void StaffListPage::rememberOpening()
{
    m_openRecords = StaffRows::persons(listOf(m_kind));
    m_loadedFrom.reset();
    m_unsaved = false;
}

// Brings the list back to the source named by the current setting. Suppose the list came from
// files, and ticking the box reloaded it from the table: m_loadedFrom is then true, and once the
// setting is false again the two differ and the list is restored. With no reload, or with the same
// source, nothing is done.
void StaffListPage::restoreSource(bool tableReadable)
{
    const StaffRows::List list = listOf(m_kind);
    const bool inTable = StaffRows::storedInTable(list);
    if (!m_loadedFrom || *m_loadedFrom == inTable)
        return;
    // What the restored source gave at opening stands where it cannot be read now.
    StaffRows::persons(list) = m_openRecords;
    // Files are read again in any case, but the table only if the caller says it can be read;
    // otherwise the records kept at opening stay.
    if (!inTable || tableReadable)
        StaffRows::load(list);
    InitList();
    m_loadedFrom.reset();
}

// Writes the rows into the records of StaffRows, after closing an open cell and removing rows
// without a name.
void StaffListPage::UpdateList()
{
    commitOpenEdit();
    QList<StaffRows::Row> rows;
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = m_list->item(row, column);
        return item ? item->text() : QString();
    };
    // Every row becomes a record but one without a name (added and never named): it would be
    // written as a person no one can choose, so it goes, and the user is told.
    bool unnamed = false;
    // Goes from the bottom up, because removing a row shifts the ones below it. If row 2 of 5
    // goes, rows 3 and 4 move, and both have been looked at already.
    for (int r = m_list->rowCount() - 1; r >= 0; --r) {
        if (!isBlankName(text(r, kName)))
            continue;
        m_list->removeRow(r);
        unnamed = true;
    }
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const QTableWidgetItem *box = m_list->item(r, kEmail);
        rows.append({text(r, kName), box && box->checkState() == Qt::Checked, text(r, kSchedule),
                     text(r, kAddress)});
    }
    StaffRows::personsFromRows(StaffRows::persons(listOf(m_kind)), rows);
    if (unnamed) {
        Msg::show(QStringLiteral("A staff name cannot be empty."),
                  QStringLiteral("The %1 list held a row without a name. It was taken out of "
                                 "the list.")
                      .arg(StaffRows::tableName(listOf(m_kind))),
                  Msg::Icon::Warning);
        // The window's callbacks are optional, so each is tested before it is called.
        if (m_calls.updatePrefsBtns)
            m_calls.updatePrefsBtns();
    }
}

// Orders the rows by NameItem's comparison, so letter case does not matter.
void StaffListPage::SortList()
{
    m_list->sortItems(kName, Qt::AscendingOrder);
}

void StaffListPage::UpdateBtn()
{
    const bool inTable = StaffRows::storedInTable(listOf(m_kind));
    // A press that never toggled the box, such as one released outside it, leaves the flag up; it
    // is cleared here.
    m_sqlDirty = false;
    // Without the blocker, setChecked would call SQLCheckBox_Action.
    const QSignalBlocker blocker(m_sqlBox);
    m_sqlBox->setChecked(inTable);
    // Copying to SQL is offered only while the list is kept in files.
    m_copyBtn->setEnabled(!inTable);
}

// Reads the list again from the source now set and replaces all rows, so edits not yet turned into
// records are lost.
void StaffListPage::ReloadList()
{
    m_loadedFrom = StaffRows::storedInTable(listOf(m_kind));
    StaffRows::load(listOf(m_kind));
    InitList();
}

// Saves this page's list where it is kept. saveList sees only the records, hence the commit and
// the window's update before it. After a failure m_unsaved stays as it was.
bool StaffListPage::DoSave()
{
    commitOpenEdit();
    if (m_calls.updateNameLists)
        m_calls.updateNameLists();
    const bool ok = StaffRows::saveList(listOf(m_kind));
    if (ok)
        m_unsaved = false;
    return ok;
}

// Like DoSave, but m_unsaved is left alone even on success, because a copy in the database does
// not save the list where it is kept.
bool StaffListPage::DoCopy()
{
    commitOpenEdit();
    if (m_calls.updateNameLists)
        m_calls.updateNameLists();
    return StaffRows::copyList(listOf(m_kind));
}

int StaffListPage::rowCount() const
{
    return m_list->rowCount();
}

QPushButton *StaffListPage::deleteButton() const
{
    return m_deleteBtn;
}

void StaffListPage::List_CellClick(int row, int column)
{
    // The Email box toggles by the click itself.
    if (column != kEmail)
        m_list->editItem(m_list->item(row, column));
}

void StaffListPage::List_CellAction(QTableWidgetItem *item)
{
    // Rows filled in by code are not the user's edits.
    if (m_filling || !item)
        return;
    m_unsaved = true;
    const QTableWidgetItem *name = m_list->item(item->row(), kName);
    // Kept by name because the sort below may move the row; List_Change uses it to find the person
    // again.
    m_listItem = name ? name->text() : QString();
    // A changed name takes its place in the order at once, and its row stays selected.
    if (item->column() == kName) {
        SortList();
        // Raised only after the sort, so selection changes sent during it are ignored by
        // List_Change.
        m_listSorted = true;
        List_Change();
    }
}

void StaffListPage::List_Change()
{
    if (!m_listSorted)
        return;
    // Lowered before selectRow below, which sends the selection signal and so calls this method
    // again.
    m_listSorted = false;
    // The first row is selected if no name matches. Of two equal names the upper one is taken.
    int found = 0;
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const QTableWidgetItem *name = m_list->item(r, kName);
        if (name && name->text().compare(m_listItem, Qt::CaseInsensitive) == 0) {
            found = r;
            break;
        }
    }
    if (m_list->rowCount() > 0) {
        m_list->selectRow(found);
        m_list->scrollToItem(m_list->item(found, kName));
    }
}

void StaffListPage::AddBtn_Action()
{
    // Comes before the row is added, since committing a name sorts the list and could move a new
    // blank row away from the end.
    commitOpenEdit();
    {
        const bool wasFilling = std::exchange(m_filling, true);
        appendRow(QString(), false, QString(), QString());
        m_filling = wasFilling;
    }
    // appendRow adds at the end and nothing has sorted since, so the last row is the new one.
    const int row = m_list->rowCount() - 1;
    m_list->selectRow(row);
    m_list->scrollToItem(m_list->item(row, kName));
    m_list->editItem(m_list->item(row, kName));
    // Set by hand, because m_filling kept List_CellAction from noting the new row.
    m_unsaved = true;
    if (m_calls.setPrefsDirty)
        m_calls.setPrefsDirty();
    if (m_calls.updatePrefsBtns)
        m_calls.updatePrefsBtns();
}

void StaffListPage::DeleteBtn_Action()
{
    commitOpenEdit();
    if (m_list->rowCount() == 0)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Msg::show(QStringLiteral("You must first select (highlight) the item to be deleted."));
        return;
    }
    // The list allows a single selection, so the first row is the only one.
    const int row = selected.first().row();
    const StaffRows::List list = listOf(m_kind);
    if (StaffRows::storedInTable(list)) {
        Msg::Request question;
        question.text = QStringLiteral("Delete this person from the SQL database as well?");
        question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
        // Buttons are counted from 0, so Yes is the default and No is the answer when the question
        // is cancelled. Only 0 deletes from the database; the row leaves the list with either
        // answer.
        question.defaultButton = 0;
        question.cancelButton = 1;
        question.icon = Msg::Icon::Warning;
        if (Msg::ask(question) == 0) {
            const QTableWidgetItem *name = m_list->item(row, kName);
            // A failure has been reported by the database layer; the row goes either way.
            StaffRows::deletePerson(list, name ? name->text() : QString());
        }
    }
    m_list->clearSelection();
    m_list->removeRow(row);
    m_list->clearSelection();
    // The row above is selected next: after row 3 goes, row 2 is selected. After row 0 goes,
    // nothing is, so another click on Delete asks for a selection first.
    if (row > 0)
        m_list->selectRow(row - 1);
    m_unsaved = true;
    if (m_calls.setPrefsDirty)
        m_calls.setPrefsDirty();
    if (m_calls.updatePrefsBtns)
        m_calls.updatePrefsBtns();
}

void StaffListPage::SQLCheckBox_Action()
{
    if (!m_sqlDirty)
        return;
    m_sqlDirty = false;
    const StaffRows::List list = listOf(m_kind);
    // A reference, so the flip changes the stored setting itself. It has to come before
    // ReloadList, which reads the setting to choose the source.
    bool &inTable = StaffRows::storedInTable(list);
    inTable = !inTable;
    UpdateBtn();
    ReloadList();
    if (m_calls.updatePrefsBtns)
        m_calls.updatePrefsBtns();
}

// Brings the records of all pages up to date before the single save, which covers every list at
// once. A failure does not tell which list it was, so then no page is marked as saved.
bool DoSaveAllStaff(const QList<StaffListPage *> &pages)
{
    for (StaffListPage *page : pages)
        page->UpdateList();
    const bool ok = StaffRows::saveAll();
    if (ok) {
        for (StaffListPage *page : pages)
            page->markSaved();
    }
    return ok;
}

// Updates the records in the same way and copies them, but marks no page as saved.
bool DoCopyAllStaff(const QList<StaffListPage *> &pages)
{
    for (StaffListPage *page : pages)
        page->UpdateList();
    return StaffRows::copyAll();
}
