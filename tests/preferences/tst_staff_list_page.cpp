/*
 * Drives the staff list page with real mouse clicks and key presses, then checks the table rows,
 * the global records, the staff file, the SQL tables and the messages shown. Before each test,
 * init() sets up a temporary home, an empty data root, reset globals and in-memory tables. A test
 * fills the global records, opens a page with makePage(), works its controls and compares the
 * outcome as text lines. Records have to be set before makePage() or be followed by ReloadList(),
 * because the page copies them into rows. Rows go back to the records only through UpdateList(),
 * which the fake window calls also run.
 */
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "files/StaffFiles.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "patientdb/core/DatabaseFixture.h"
#include "preferences/StaffCells.h"
#include "preferences/StaffListPage.h"
#include "preferences/core/MemoryStaffTables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <memory>

using Kind = StaffListPage::Kind;
using namespace StaffCells;
// Lets Kind travel in a QVariant, which addColumn and QFETCH need. It must stand at global scope,
// outside the unnamed namespace, and before the first use.
Q_DECLARE_METATYPE(StaffListPage::Kind)

namespace {

PersonClass person(const QString &name, bool email = true, const QString &days = "23456",
                   const QString &address = QString(), double mailSent = 0)
{
    PersonClass p;
    p.Init();
    p.name = name;
    p.email = email;
    p.mailDays = days;
    p.address = address.isEmpty() ? name.toLower().remove(u' ') + "@example.org" : address;
    p.mailSent = mailSent;
    return p;
}

// Returns the global list itself, not a copy, so a change made through the reference is what the
// page and the load and save functions see.
PersonsListClass &records(Kind kind)
{
    // Doctors leaves the switch and takes the final return, so each path returns a list while the
    // switch still names all three kinds.
    switch (kind) {
    case Kind::Residents:
        return Module1::gResidents;
    case Kind::Planners:
        return Module1::gPlanners;
    case Kind::Doctors:
        break;
    }
    return Module1::gDoctors;
}

// Replaces a list's records and keeps numPersons equal to the list's size. The count is a separate
// field, so setting persons alone would leave it stale.
void setRecords(Kind kind, const QList<PersonClass> &persons)
{
    records(kind).persons = persons;
    records(kind).numPersons = qint32(persons.size());
}

// The Name cells from the top.
QStringList names(const QTableWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << (list->item(r, 0) ? list->item(r, 0)->text() : QString());
    return out;
}

// Gives -1 when nothing is selected. selectedRows() reports a row only if all its columns are
// selected, so this relies on the table selecting whole rows.
int selectedRow(const QTableWidget *list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Types into the cell editor that is open, replacing its text, and ends with Return.
bool typeIntoEditor(QTableWidget *list, const QString &text)
{
    // Gives up before the Return key if the typing failed, since there may then be no editor to
    // send the key to.
    if (!typeAndLeaveOpen(list, text))
        return false;
    QTest::keyClick(openEditor(list), Qt::Key_Return);
    // The delegate commits a Return through the event queue.
    QCoreApplication::sendPostedEvents();
    // True only if the editor has closed, so callers also learn that Return ended the edit. A
    // refused name counts as success here as well, because its editor closes too.
    return !openEditor(list);
}

// One line per row as described() gives one per record.
QStringList describedRows(const QTableWidget *list)
{
    // A missing cell reads as empty text and a missing Email item as "no", so a half-filled row
    // still gives a line. A new row with only its name typed reads "Dr Typed|no||".
    QStringList out;
    const auto text
        = [list](int r, int c) { return list->item(r, c) ? list->item(r, c)->text() : QString(); };
    for (int r = 0; r < list->rowCount(); ++r)
        out << text(r, 0) + '|'
                + (list->item(r, 1) && list->item(r, 1)->checkState() == Qt::Checked ? "yes" : "no")
                + '|' + text(r, 2) + '|' + text(r, 3);
    return out;
}

// The click has to open an editor on the cell, because typeIntoEditor() types into whichever
// editor is open and does not check its row or column.
bool typeIntoCell(QTableWidget *list, int row, int column, const QString &text)
{
    clickCell(list, row, column);
    return typeIntoEditor(list, text);
}

// A click on the check box of an Email cell.
void clickEmailBox(QTableWidget *list, int row)
{
    // The place of the box inside the cell depends on the style, so the style is asked for it
    // rather than a fixed offset being used. HasCheckIndicator has to be set, or the style lays
    // the cell out without a box and the click lands elsewhere.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(row, 1));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.font = list->font();
    const QRect box
        = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// These arrays are indexed by int(kind), so their entries must keep the order of the Kind values:
// Doctors, Residents, Planners. A new kind needs an entry in each.
const char *const kAddButton[] = {"addDoctorBtn", "addResidentBtn1", "addPhysicistBtn"};
const char *const kSaveButton[] = {"SaveDoctorsBtn", "SaveResidentsBtn", "SavePlannersBtn"};
const char *const kCopyButton[]
    = {"CopyDoctorsButton", "CopyResidentsButton", "CopyPlannersButton"};
const char *const kStaffFile[] = {"KLVDoctors.txt", "KLVResidents.txt", "KLVPlanners.txt"};
const char *const kTable[] = {"Doctors", "Residents", "Planners"};

// Column and rows for a test that runs once per kind. It is called from a _data slot, since Qt
// Test accepts columns and rows only while that slot runs.
void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("doctors") << Kind::Doctors;
    QTest::newRow("residents") << Kind::Residents;
    QTest::newRow("planners") << Kind::Planners;
}

} // namespace

// The staff list pages of the preferences window, each alone with fake window calls, driven
// by clicks and typing.
class TestStaffListPage : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each data row, not just each test function,
    // so rows of one test share no records, files or messages.
    void init();
    void cleanup();

    void controlsOfThePage_data();
    void controlsOfThePage();
    void rowsShowTheRecords();
    void addThenTypeMakesARecord_data() { addKindRows(); }
    void addThenTypeMakesARecord();
    void addWithoutANameMakesNoRecord();
    void editedCellsReachTheRecords();
    void editedNameTakesItsPlace();
    void openEditIsTakenByTheButtons_data();
    void openEditIsTakenByTheButtons();
    void commentNameRefused_data();
    void commentNameRefused();
    void emptyNameRefused_data();
    void emptyNameRefused();
    void sortButtonSortsByName();
    void deleteSelectsTheRowAbove_data();
    void deleteSelectsTheRowAbove();
    void deleteWithoutSelectionSaysSo();
    void deleteOnEmptyListDoesNothing();
    void deleteFromTheTable_data();
    void deleteFromTheTable();
    void sqlBoxReloadsFromTheOtherSource();
    void switchSetByCodeReloadsNothing();
    void sqlBoxTakesTheSpaceKey();
    void saveMessages_data();
    void saveMessages();
    void savedFileReadsBack();
    void copyMessages_data();
    void copyMessages();
    void copyKeepsTheListInItsFile();
    void mailSentSurvivesASave();
    void allListsTogether();
    void scrollBarOnlyWhenRowsOverflow();

private:
    // Holds the data root. It and m_home are pointers so that init() can make fresh folders for
    // each test and cleanup() can remove them at a chosen moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TemporaryHome> m_home;
    // Shared with PersonsListClass. The test keeps its own pointer to fill and read the rows
    // directly and to make a table refuse a write.
    std::shared_ptr<MemoryStaffTables> m_tables;
    // One fixture serves all tests of the class; installMessages() in init() and finish() in
    // cleanup() bracket its use in each. Its messages list is what the tests compare with the
    // texts shown to the user.
    DatabaseFixture m_db;
    // Owns the pages made by makePage(), which have no parent. The fake window calls walk this
    // list, so a page missing from it would be neither updated nor deleted.
    QList<StaffListPage *> m_pages;
    // How often the pages made each window call in the current test. init() sets them back to
    // zero.
    int m_nameLists = 0, m_prefsBtns = 0, m_prefsDirty = 0;

    StaffListPage *makePage(Kind kind);
    // Where a saved list is expected, for example KLVStaff/KLVDoctors.txt under the user data
    // folder. It only builds the path; the file need not exist.
    QString userStaffFile(Kind kind) const
    {
        return Paths::userDataFolder() + "/KLVStaff/" + kStaffFile[int(kind)];
    }
    // Creates the KLVStaff folder under the data root, without which a save reports an error and
    // writes no user file. A failed QVERIFY here leaves only this helper, so the calling test runs
    // on with the failure recorded.
    void shipStaffFolder() { QVERIFY(QDir(m_dir->path()).mkpath("root/KLVStaff")); }
};

KALVORA_TEST(TestStaffListPage)

void TestStaffListPage::init()
{
    m_home = std::make_unique<TemporaryHome>();
    m_dir = std::make_unique<QTemporaryDir>();
    // Only the bare root is made. Tests that save to a file add the staff folder themselves, and
    // the failure rows of saveMessages() depend on its absence.
    QVERIFY(QDir(m_dir->path()).mkpath("root"));
    Paths::setDataRootForTesting(m_dir->filePath("root"));
    // Comes after the data root is moved and before a test sets records or gPrefs switches, as
    // those would be reset by a later call. Tests that never touch the switches count on starting
    // with the lists kept in files.
    Module1::InitGlobals();
    m_db.installMessages();
    m_tables = std::make_shared<MemoryStaffTables>();
    PersonsListClass::setStaffTables(m_tables);
    m_nameLists = m_prefsBtns = m_prefsDirty = 0;
}

void TestStaffListPage::cleanup()
{
    // The pages go first, because their window calls use this object and m_pages. qDeleteAll()
    // leaves the pointers in the list, so without clear() the next test would call into deleted
    // pages and delete them again.
    qDeleteAll(m_pages);
    m_pages.clear();
    m_db.finish();
    PersonsListClass::setStaffTables(nullptr);
    // The root is turned away from the temporary folder before the folder is removed, so the path
    // never points at a deleted directory.
    Paths::setDataRootForTesting(QString());
    m_dir.reset();
    m_home.reset();
}

// A page shown alone, its list filled from the records and sorted as the window opens it.
StaffListPage *TestStaffListPage::makePage(Kind kind)
{
    // The counters are not cleared after the page is opened, so opening it must make none of these
    // calls. Tests that expect exactly one call after one click would otherwise fail.
    StaffListPage::WindowCalls calls;
    // Takes the rows of each open page back into its records. Save and Copy are expected to make
    // this call once, which is how typed text reaches the file or table without the test calling
    // UpdateList().
    calls.updateNameLists = [this] {
        ++m_nameLists;
        for (StaffListPage *p : std::as_const(m_pages))
            p->UpdateList();
    };
    // Enables Delete on each open page that has rows. The page's own rowCount() decides, so the
    // call has to come after a row is added or removed.
    calls.updatePrefsBtns = [this] {
        ++m_prefsBtns;
        for (StaffListPage *p : std::as_const(m_pages))
            p->deleteButton()->setEnabled(p->rowCount() > 0);
    };
    calls.setPrefsDirty = [this] { ++m_prefsDirty; };
    auto *page = new StaffListPage(kind, calls);
    // The page joins the list before it is filled or shown, so a window call made from then on
    // includes it and cleanup() deletes it even if the test stops early.
    m_pages << page;
    // InitList() fills the rows in record order and SortList() then orders them by name, so row
    // numbers in the tests refer to sorted names. UpdateBtn() brings the check box and the Copy
    // button in line with the gPrefs switch.
    page->InitList();
    page->SortList();
    page->UpdateBtn();
    page->show();
    // A page that is not exposed in time gives only a warning, and the test goes on with it.
    if (!QTest::qWaitForWindowExposed(page))
        qWarning("page not exposed");
    return page;
}

void TestStaffListPage::controlsOfThePage_data()
{
    QTest::addColumn<Kind>("kind");
    // The names come in a fixed order: label, list, Add, Delete, Sort, Save, SQL check box, Copy.
    // controlsOfThePage() pairs them by index with places and captions and picks single controls
    // by number, so a reordered entry would be checked against the wrong values.
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("boxWidth");
    QTest::newRow("doctors") << Kind::Doctors
                             << QStringList {"StaticText20",       "doctorsList",
                                             "addDoctorBtn",       "deleteDoctorBtn",
                                             "sortDoctorBtn",      "SaveDoctorsBtn",
                                             "doctorsSQLCheckBox", "CopyDoctorsButton"}
                             << "Doctors:" << 300;
    QTest::newRow("residents") << Kind::Residents
                               << QStringList {"StaticText21",         "residentsList",
                                               "addResidentBtn1",      "deleteResidentBtn",
                                               "sortResidentBtn",      "SaveResidentsBtn",
                                               "residentsSQLCheckBox", "CopyResidentsButton"}
                               << "Residents:" << 300;
    QTest::newRow("planners") << Kind::Planners
                              << QStringList {"StaticText22",        "plannersList",
                                              "addPhysicistBtn",     "deletePhysicistBtn",
                                              "sortPlannersBtn",     "SavePlannersBtn",
                                              "plannersSQLCheckBox", "CopyPlannersButton"}
                              << "Planners:" << 302;
}

// Every control under its name, at its window place (the page panel stands at 180, 20), with
// its caption; the list has its four fixed columns.
void TestStaffListPage::controlsOfThePage()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, controls);
    QFETCH(QString, title);
    QFETCH(int, boxWidth);
    StaffListPage *page = makePage(kind);
    // Given in window coordinates, so each widget's own position is first moved by (180, 20): a
    // label at (10, 10) on the page is compared with (190, 30). The buttons beside the list stand
    // 32 pixels apart, at 60, 92, 124 and 156.
    const QList<QRect> places
        = {{190, 30, 100, 20}, {190, 60, 480, 200}, {685, 60, 70, 22},        {685, 92, 70, 22},
           {685, 124, 70, 22}, {685, 156, 70, 22},  {190, 270, boxWidth, 20}, {530, 270, 140, 20}};
    // The empty entry belongs to the table, which is neither a label nor a button, so it is never
    // compared and only keeps the indexes in step.
    const QStringList captions = {title,
                                  QString(),
                                  "Add",
                                  "Delete",
                                  "Sort",
                                  "Save",
                                  "Store list in the SQL database",
                                  "Copy List to SQL"};
    for (int i = 0; i < controls.size(); ++i) {
        auto *w = page->findChild<QWidget *>(controls.at(i));
        QVERIFY2(w, qPrintable(controls.at(i)));
        QCOMPARE(w->geometry().translated(180, 20), places.at(i));
        if (auto *label = qobject_cast<QLabel *>(w))
            QCOMPARE(label->text(), captions.at(i));
        // The push buttons and the SQL check box both pass this cast. The width check leaves 8
        // pixels spare, so the text on a 70 pixel button must be narrower than 62.
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            QCOMPARE(button->text(), captions.at(i));
            // No caption is cut off.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < w->width() - 8,
                     qPrintable(controls.at(i)));
        }
    }
    // Index 2 is the Add button. Without NoFocus a click would take the focus from an open cell
    // editor, and the case tested by openEditIsTakenByTheButtons() would not arise.
    QCOMPARE(page->findChild<QWidget *>(controls.at(2))->focusPolicy(), Qt::NoFocus);
    auto *list = page->findChild<QTableWidget *>(controls.at(1));
    QCOMPARE(list, page->list());
    QCOMPARE(page->deleteButton(), page->findChild<QPushButton *>(controls.at(3)));
    QCOMPARE(list->columnCount(), 4);
    const QStringList headings = {"Name", "Email", "Schedule", "Address"};
    // Together 465 of the list's 480 pixels. Wider columns could bring up a horizontal scroll bar,
    // which scrollBarOnlyWhenRowsOverflow() expects not to see.
    const QList<int> widths = {100, 40, 60, 265};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(list->horizontalHeaderItem(c)->text(), headings.at(c));
        QCOMPARE(list->columnWidth(c), widths.at(c));
    }
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(!page->sqlCheckBox()->isChecked());
    QCOMPARE(list->accessibleName(), title);
}

void TestStaffListPage::rowsShowTheRecords()
{
    // Dr B is put first so that the record order and the sorted order differ, which lets the test
    // tell a sorted list from a reloaded one.
    setRecords(
        Kind::Doctors,
        {person("Dr B", false, "246", "b@example.org"), person("Dr A", true, "", "a@example.org")});
    StaffListPage *page = makePage(Kind::Doctors);
    QTableWidget *list = page->list();
    QCOMPARE(names(list), (QStringList {"Dr A", "Dr B"}));
    QCOMPARE(list->item(1, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(list->item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(list->item(1, 2)->text(), QStringLiteral("246"));
    QCOMPARE(list->item(1, 3)->text(), QStringLiteral("b@example.org"));
    QCOMPARE(page->rowCount(), 2);
    // Opening a page selects no row; deleteWithoutSelectionSaysSo() depends on this.
    QCOMPARE(selectedRow(list), -1);
    // A reload shows the record order again.
    page->ReloadList();
    // Shows two things: reloading does not sort, and the earlier sort moved only the rows and left
    // the records in their order.
    QCOMPARE(names(list), (QStringList {"Dr B", "Dr A"}));
}

void TestStaffListPage::addThenTypeMakesARecord()
{
    QFETCH(Kind, kind);
    setRecords(kind, {person("Dr Old")});
    StaffListPage *page = makePage(kind);
    // Switched off by hand so that the later check means something: the click on Add has to enable
    // it again, which the fake updatePrefsBtns does once the page has rows.
    page->deleteButton()->setEnabled(false);
    QTest::mouseClick(page->findChild<QPushButton *>(kAddButton[int(kind)]), Qt::LeftButton);
    QCOMPARE(page->rowCount(), 2);
    QCOMPARE(m_prefsDirty, 1);
    QCOMPARE(m_prefsBtns, 1);
    QVERIFY(page->deleteButton()->isEnabled());
    // The new row's Name cell is open for typing.
    QVERIFY(typeIntoEditor(page->list(), "Dr New"));
    // It has taken its place in the order.
    QCOMPARE(names(page->list()), (QStringList {"Dr New", "Dr Old"}));
    // Row 0, not row 1: "Dr New" sorts before "Dr Old", so the added row has moved up since its
    // name was entered.
    QVERIFY(typeIntoCell(page->list(), 0, 3, "new@example.org"));
    // Editing rows writes nothing to the records until the window takes them back.
    QCOMPARE(records(kind).persons.size(), 1);
    page->UpdateList();
    // An added row starts with Email off and an empty schedule, hence "no||", while the old record
    // keeps its values. The records now follow the order of the rows.
    QCOMPARE(described(records(kind).persons),
             (QStringList {"Dr New|no||new@example.org", "Dr Old|yes|23456|drold@example.org"}));
    QCOMPARE(records(kind).numPersons, 2);
}

// A person without a name could be chosen in no menu: the row added and left without one
// makes no record, and the user is told.
void TestStaffListPage::addWithoutANameMakesNoRecord()
{
    StaffListPage *page = makePage(Kind::Planners);
    QTest::mouseClick(page->findChild<QPushButton *>("addPhysicistBtn"), Qt::LeftButton);
    QVERIFY(openEditor(page->list()));
    // Escape drops the edit, so the row stays in the table with no name until UpdateList() deals
    // with it.
    QTest::keyClick(openEditor(page->list()), Qt::Key_Escape);
    page->UpdateList();
    // Delivers what the page may have queued, so that the row count and the message are read in
    // their final state.
    QCoreApplication::sendPostedEvents();
    QVERIFY(Module1::gPlanners.persons.isEmpty());
    QCOMPARE(Module1::gPlanners.numPersons, 0);
    QCOMPARE(page->rowCount(), 0);
    QCOMPARE(m_db.messages, QStringList {"A staff name cannot be empty."});
}

void TestStaffListPage::editedCellsReachTheRecords()
{
    setRecords(Kind::Residents, {person("Dr A", false), person("Dr B", true)});
    StaffListPage *page = makePage(Kind::Residents);
    QTableWidget *list = page->list();
    // Neither text is in a tidy form: a schedule with a blank and a letter, and an address with
    // leading blanks. Both are expected in the records exactly as typed, with no check and no
    // trimming.
    QVERIFY(typeIntoCell(list, 0, 2, "9 x"));
    QVERIFY(typeIntoCell(list, 1, 3, "  b2@example.org"));
    // One box goes from off to on and the other from on to off, so both directions are covered.
    clickEmailBox(list, 0);
    clickEmailBox(list, 1);
    QCOMPARE(list->item(0, 1)->checkState(), Qt::Checked);
    page->UpdateList();
    QCOMPARE(described(Module1::gResidents.persons),
             (QStringList {"Dr A|yes|9 x|dra@example.org", "Dr B|no|23456|  b2@example.org"}));
    // Editing cells and ticking boxes does not mark the preferences as changed, whereas adding or
    // deleting a row does.
    QCOMPARE(m_prefsDirty, 0);
}

// A renamed person moves to the place of the new name and stays selected.
void TestStaffListPage::editedNameTakesItsPlace()
{
    setRecords(Kind::Doctors, {person("Dr B"), person("Dr C"), person("Dr D")});
    StaffListPage *page = makePage(Kind::Doctors);
    QTableWidget *list = page->list();
    QVERIFY(typeIntoCell(list, 2, 0, "Dr A"));
    QCOMPARE(names(list), (QStringList {"Dr A", "Dr B", "Dr C"}));
    QCOMPARE(selectedRow(list), 0);
    // The address of the former Dr D in row 0 shows that the whole row moved with the new name and
    // not just the text of the Name cell.
    QCOMPARE(list->item(0, 3)->text(), QStringLiteral("drd@example.org"));
}

void TestStaffListPage::openEditIsTakenByTheButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("added"); // a new row's name typed, else the first row's address
    QTest::addColumn<QString>("where"); // "file", "table" or "rows"
    QTest::addColumn<QStringList>("expected");
    const QString old = "Dr Old|yes|23456|drold@example.org";
    // An empty address comes back from the staff file as the name followed by the placeholder
    // suffix, while the table and the page's rows keep it empty. That is why the same typed row
    // has different expected lines for "file", "table" and "rows".
    QTest::newRow("Save, name of an added row")
        << "SaveDoctorsBtn" << true << "file"
        << QStringList {old, "Dr Typed|no||Dr Typed" + PersonsListClass::placeholderSuffix()};
    QTest::newRow("Save, address") << "SaveDoctorsBtn" << false << "file"
                                   << QStringList {"Dr Old|yes|23456|typed@example.org"};
    QTest::newRow("Copy List to SQL, name of an added row")
        << "CopyDoctorsButton" << true << "table" << QStringList {old, "Dr Typed|no||"};
    QTest::newRow("Copy List to SQL, address")
        << "CopyDoctorsButton" << false << "table"
        << QStringList {"Dr Old|yes|23456|typed@example.org"};
    QTest::newRow("Sort, name of an added row")
        << "sortDoctorBtn" << true << "rows" << QStringList {old, "Dr Typed|no||"};
    // The click takes the typed address into Dr Old's row first and then adds a row, which is
    // still nameless and last, hence "|no||".
    QTest::newRow("Add, address") << "addDoctorBtn" << false << "rows"
                                  << QStringList {"Dr Old|yes|23456|typed@example.org", "|no||"};
}

// The bevel buttons take no focus, so the cell editor stays open under a click: the button
// takes what was typed before it reads the rows.
void TestStaffListPage::openEditIsTakenByTheButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, added);
    QFETCH(QString, where);
    QFETCH(QStringList, expected);
    shipStaffFolder();
    setRecords(Kind::Doctors, {person("Dr Old")});
    StaffListPage *page = makePage(Kind::Doctors);
    QTableWidget *list = page->list();
    // Either way an editor is left open with text that has not been committed. Add opens the new
    // row's Name cell by itself, while the address cell has to be clicked.
    if (added) {
        QTest::mouseClick(page->findChild<QPushButton *>("addDoctorBtn"), Qt::LeftButton);
        QVERIFY(typeAndLeaveOpen(list, "Dr Typed"));
    } else {
        clickCell(list, 0, 3);
        QVERIFY(typeAndLeaveOpen(list, "typed@example.org"));
    }
    QTest::mouseClick(page->findChild<QPushButton *>(button), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QStringList found;
    if (where == "file") {
        QCOMPARE(m_db.messages,
                 QStringList {"The KLVDoctors name list has been sucessfully updated."});
        // The records are emptied and loaded again, so the comparison sees what was written to the
        // file and not what was still in memory.
        Module1::gDoctors.Init();
        Module1::LoadDoctors();
        found = described(Module1::gDoctors.persons);
    } else if (where == "table") {
        found = described(m_tables->rows.value("Doctors"));
    } else {
        found = describedRows(list);
    }
    QCOMPARE(found, expected);
}

void TestStaffListPage::commentNameRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn"); // else the editor is left open and Save takes it
    QTest::addColumn<bool>("refused");
    // Only a name whose first two characters are slashes is refused. A single slash, a blank
    // before the slashes or slashes further in give a line that does not begin with "//", so those
    // names are kept and must read back unchanged.
    QTest::newRow("two slashes first") << "//Dr Hidden" << true << true;
    QTest::newRow("two slashes first, taken by Save") << "//Dr Hidden" << false << true;
    QTest::newRow("two slashes alone") << "//" << true << true;
    QTest::newRow("one slash") << "/Dr Slash" << true << false;
    QTest::newRow("a blank before the slashes") << " //Dr Spaced" << true << false;
    QTest::newRow("slashes inside") << "Dr A//B" << false << false;
}

// A line beginning with "//" is a comment of the staff list file: such a name would be
// written and then vanish at the next reading, so it is refused and the cell keeps its text.
void TestStaffListPage::commentNameRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    QFETCH(bool, refused);
    shipStaffFolder();
    setRecords(Kind::Doctors, {person("Dr Old")});
    StaffListPage *page = makePage(Kind::Doctors);
    clickCell(page->list(), 0, 0);
    if (byReturn) {
        // The editor has to close on Return for a refused name too; the refusal shows in the
        // message and the restored text, not in an editor that stays open.
        QVERIFY(typeIntoEditor(page->list(), typed));
        QCoreApplication::sendPostedEvents();
    } else {
        QVERIFY(typeAndLeaveOpen(page->list(), typed));
    }
    QTest::mouseClick(page->findChild<QPushButton *>("SaveDoctorsBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    // The refusal comes before the success message in both cases: on Return it is told before Save
    // is clicked, and otherwise while Save takes the open edit. Save still goes ahead, with the
    // old name.
    QStringList said;
    if (refused)
        said << "A staff name cannot begin with \"//\".";
    said << "The KLVDoctors name list has been sucessfully updated.";
    QCOMPARE(m_db.messages, said);
    // The same name is expected in the row and in the reloaded file, so a refused text must reach
    // neither.
    const QString kept = refused ? QStringLiteral("Dr Old") : typed;
    QCOMPARE(names(page->list()), QStringList {kept});
    Module1::gDoctors.Init();
    Module1::LoadDoctors();
    QCOMPARE(described(Module1::gDoctors.persons),
             QStringList {kept + "|yes|23456|drold@example.org"});
}

void TestStaffListPage::emptyNameRefused_data()
{
    QTest::addColumn<bool>("added"); // a row added and left without a name, else Dr Old's name
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("ending"); // 0 Return, 1 left open for Save, 2 Escape
    // Blanks alone count as empty. The rows with a person already there must get the old name
    // back, and those with an added row must lose that row, so all of them end with the single
    // person Dr Old.
    QTest::newRow("name emptied, Return") << false << "" << 0;
    QTest::newRow("name emptied, taken by Save") << false << "" << 1;
    QTest::newRow("name of blanks, Return") << false << "   " << 0;
    QTest::newRow("added, Save at once") << true << "" << 1;
    QTest::newRow("added, blanks typed, Return") << true << "  " << 0;
    QTest::newRow("added, Escape, then Save") << true << "" << 2;
}

// An empty name is refused as a comment name is: the name stays as it was, and a row that
// has none is never written.
void TestStaffListPage::emptyNameRefused()
{
    QFETCH(bool, added);
    QFETCH(QString, typed);
    QFETCH(int, ending);
    shipStaffFolder();
    setRecords(Kind::Doctors, {person("Dr Old")});
    StaffListPage *page = makePage(Kind::Doctors);
    if (added)
        QTest::mouseClick(page->findChild<QPushButton *>("addDoctorBtn"), Qt::LeftButton);
    else
        clickCell(page->list(), 0, 0);
    // Return ends the edit at once. The other endings leave the text in the editor, where Save
    // finds it, or Escape throws it away and Save meets an added row with no name.
    if (ending == 0) {
        QVERIFY(typeIntoEditor(page->list(), typed));
    } else {
        QVERIFY(typeAndLeaveOpen(page->list(), typed));
        if (ending == 2)
            QTest::keyClick(openEditor(page->list()), Qt::Key_Escape);
    }
    QCoreApplication::sendPostedEvents();
    QTest::mouseClick(page->findChild<QPushButton *>("SaveDoctorsBtn"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    // The refusal is told once, ahead of the save message, even where both the edit and the
    // following Save come across the same nameless row.
    QCOMPARE(m_db.messages,
             (QStringList {"A staff name cannot be empty.",
                           "The KLVDoctors name list has been sucessfully updated."}));
    QCOMPARE(names(page->list()), QStringList {"Dr Old"});
    Module1::gDoctors.Init();
    Module1::LoadDoctors();
    QCOMPARE(described(Module1::gDoctors.persons),
             QStringList {"Dr Old|yes|23456|drold@example.org"});
}

void TestStaffListPage::sortButtonSortsByName()
{
    StaffListPage *page = makePage(Kind::Residents);
    // Sorting an empty list is tried first and has to leave it empty.
    QTest::mouseClick(page->findChild<QPushButton *>("sortResidentBtn"), Qt::LeftButton);
    QCOMPARE(page->rowCount(), 0);
    setRecords(Kind::Residents, {person("dr c"), person("Dr B"), person("Dr a"), person("Dr D")});
    // The records were set after the page was opened, so the rows have to be filled again before
    // there is anything to sort.
    page->ReloadList();
    QTest::mouseClick(page->findChild<QPushButton *>("sortResidentBtn"), Qt::LeftButton);
    // Case is ignored: "dr c" stands between "Dr B" and "Dr D". A comparison by character codes
    // would give "Dr B", "Dr D", "Dr a", "dr c" instead.
    QCOMPARE(names(page->list()), (QStringList {"Dr a", "Dr B", "dr c", "Dr D"}));
    // Twice is the same order, never the reverse.
    QTest::mouseClick(page->findChild<QPushButton *>("sortResidentBtn"), Qt::LeftButton);
    QCOMPARE(names(page->list()), (QStringList {"Dr a", "Dr B", "dr c", "Dr D"}));
}

void TestStaffListPage::deleteSelectsTheRowAbove_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("selected");
    // Deleting row r selects row r - 1: row 3 leaves 2 selected and the last row, 4, leaves 3. For
    // row 0 there is no row above, so nothing is selected and a second click on Delete would not
    // remove another person.
    QTest::newRow("first row") << 0 << QStringList {"B", "C", "D", "E"} << -1;
    QTest::newRow("fourth row") << 3 << QStringList {"A", "B", "C", "E"} << 2;
    QTest::newRow("last row") << 4 << QStringList {"A", "B", "C", "D"} << 3;
}

void TestStaffListPage::deleteSelectsTheRowAbove()
{
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(int, selected);
    setRecords(Kind::Doctors, {person("A"), person("B"), person("C"), person("D"), person("E")});
    StaffListPage *page = makePage(Kind::Doctors);
    clickCell(page->list(), row, 0);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QCOMPARE(names(page->list()), left);
    QCOMPARE(selectedRow(page->list()), selected);
    QCOMPARE(m_prefsDirty, 1);
    QCOMPARE(m_prefsBtns, 1);
    // A list kept in its file asks nothing.
    QVERIFY(m_db.messages.isEmpty());
    // Delete removes only the row on the page. The five records stay until UpdateList() takes the
    // rows back.
    QCOMPARE(Module1::gDoctors.persons.size(), 5);
}

void TestStaffListPage::deleteWithoutSelectionSaysSo()
{
    setRecords(Kind::Planners, {person("A"), person("B")});
    StaffListPage *page = makePage(Kind::Planners);
    // No row has been clicked, and opening the page selects none, so Delete has nothing to act on.
    // It must say so and leave the rows and the dirty mark alone.
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QCOMPARE(m_db.messages,
             QStringList {"You must first select (highlight) the item to be deleted."});
    QCOMPARE(page->rowCount(), 2);
    QCOMPARE(m_prefsDirty, 0);
}

void TestStaffListPage::deleteOnEmptyListDoesNothing()
{
    StaffListPage *page = makePage(Kind::Residents);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    // An empty list is treated differently from a missing selection: there is no message, and none
    // of the counted window calls is made.
    QVERIFY(m_db.messages.isEmpty());
    QCOMPARE(m_prefsDirty, 0);
    QCOMPARE(m_prefsBtns, 0);
}

void TestStaffListPage::deleteFromTheTable_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("yes");
    // Both answers are tried on both engines, which gives four rows.
    for (const char *engine : {"local", "server"}) {
        QTest::addRow("%s, Yes", engine) << engine << true;
        QTest::addRow("%s, No", engine) << engine << false;
    }
}

// On a list kept in its table, Delete asks, and Yes removes the person's row by its exact
// name, quote and all; No removes only the list's row.
void TestStaffListPage::deleteFromTheTable()
{
    QFETCH(QString, engine);
    QFETCH(bool, yes);
    DatabaseLayer::Init();
    USE_ENGINE(m_db, engine);
    // Set before LoadDoctors(), which then reads the table instead of the staff file, and before
    // the page opens, so that Delete asks about the database.
    Module1::gPrefs.doctorsSQL = true;
    PersonsListClass stored;
    // The names differ only in their quotes, so a delete with wrong quoting would show. In an SQL
    // literal two quotes stand for one, so "O''Hara" put in as it is would match "O'Hara", and a
    // single quote would end the literal early.
    stored.persons = {person("O'Hara"), person("O''Hara"), person("OHara"), person("Hara")};
    QVERIFY(stored.UpdateDatabase("Doctors"));
    Module1::LoadDoctors();
    StaffListPage *page = makePage(Kind::Doctors);
    QCOMPARE(names(page->list()), (QStringList {"Hara", "O''Hara", "O'Hara", "OHara"}));
    // The answer is the index of the button in the message, 0 for Yes and 1 for No. It has to be
    // set before the click, because the question is asked while the click is handled.
    m_db.answer = yes ? 0 : 1;
    // A quote sorts before a letter, so row 2 of the sorted list is "O'Hara", with the doubled
    // form above it and the form without a quote below.
    clickCell(page->list(), 2, 0);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QCOMPARE(m_db.messages, QStringList {"Delete this person from the SQL database as well?"});
    QCOMPARE(Msg::history().last().icon, Msg::Icon::Warning);
    QCOMPARE(Msg::history().last().buttons, (QStringList {"Yes", "No"}));
    // The row leaves the page whichever answer was given.
    QCOMPARE(names(page->list()), (QStringList {"Hara", "O''Hara", "OHara"}));
    // Reloading shows what the answer changed: after No the person is back, after Yes not. The
    // sort is needed because a reload gives the stored order, which does not begin with "Hara".
    page->ReloadList();
    page->SortList();
    const QStringList left = yes ? QStringList {"Hara", "O''Hara", "OHara"}
                                 : QStringList {"Hara", "O''Hara", "O'Hara", "OHara"};
    QCOMPARE(names(page->list()), left);
}

// The box flips where the list lives and shows the list from there: unsaved edits go.
void TestStaffListPage::sqlBoxReloadsFromTheOtherSource()
{
    shipStaffFolder();
    setRecords(Kind::Doctors, {person("Dr File")});
    // Writes the file before there is a page. The table then gets other names, so the names shown
    // tell which source the list came from.
    QVERIFY(Module1::SaveDoctors());
    m_tables->rows["Doctors"] = {person("Dr Table One"), person("Dr Table Two")};
    StaffListPage *page = makePage(Kind::Doctors);
    QVERIFY(typeIntoCell(page->list(), 0, 0, "Dr Unsaved"));
    QVERIFY(page->copyButton()->isEnabled());

    QTest::mouseClick(page->sqlCheckBox(), Qt::LeftButton);
    QVERIFY(Module1::gPrefs.doctorsSQL);
    QVERIFY(page->sqlCheckBox()->isChecked());
    // Copying to the table makes sense only while the list is kept in its file, so the button
    // follows the switch.
    QVERIFY(!page->copyButton()->isEnabled());
    QCOMPARE(names(page->list()), (QStringList {"Dr Table One", "Dr Table Two"}));
    QCOMPARE(m_prefsBtns, 1);

    QTest::mouseClick(page->sqlCheckBox(), Qt::LeftButton);
    QVERIFY(!Module1::gPrefs.doctorsSQL);
    QVERIFY(!page->sqlCheckBox()->isChecked());
    QVERIFY(page->copyButton()->isEnabled());
    // The list comes from the file again. "Dr Unsaved" is gone, because the first switch replaced
    // the rows without taking the edit back or saving it.
    QCOMPARE(names(page->list()), QStringList {"Dr File"});
    QCOMPARE(m_prefsBtns, 2);
    // Switching saves nothing and is no change of its own to the preferences.
    QCOMPARE(m_tables->rows.value("Doctors").size(), 2);
    QCOMPARE(m_prefsDirty, 0);
    QVERIFY(m_db.messages.isEmpty());
}

void TestStaffListPage::switchSetByCodeReloadsNothing()
{
    m_tables->rows["Planners"] = {person("Dr Table")};
    setRecords(Kind::Planners, {person("Dr Shown")});
    StaffListPage *page = makePage(Kind::Planners);
    Module1::gPrefs.plannersSQL = true;
    // Sets the box from the preference. If that ran the same steps as a user's click, the list
    // would change to "Dr Table" and a window call would be counted, so the old row and the zero
    // count show that it did not.
    page->UpdateBtn();
    QVERIFY(page->sqlCheckBox()->isChecked());
    QVERIFY(!page->copyButton()->isEnabled());
    QCOMPARE(names(page->list()), QStringList {"Dr Shown"});
    QVERIFY(Module1::gPrefs.plannersSQL);
    QCOMPARE(m_prefsBtns, 0);
}

void TestStaffListPage::sqlBoxTakesTheSpaceKey()
{
    m_tables->rows["Residents"] = {person("Dr Table")};
    StaffListPage *page = makePage(Kind::Residents);
    // The box must react to being toggled and not to the mouse alone: the space key has to switch
    // the preference, reload the list and disable Copy just as a click does.
    QTest::keyClick(page->sqlCheckBox(), Qt::Key_Space);
    QVERIFY(Module1::gPrefs.residentsSQL);
    QCOMPARE(names(page->list()), QStringList {"Dr Table"});
    QVERIFY(!page->copyButton()->isEnabled());
}

void TestStaffListPage::saveMessages_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("doctors saved")
        << Kind::Doctors << true << "The KLVDoctors name list has been sucessfully updated.";
    QTest::newRow("residents saved")
        << Kind::Residents << true << "The KLVResidents name list has been sucessfully updated.";
    QTest::newRow("planners saved")
        << Kind::Planners << true << "The KLVPlanners name list has been sucessfully updated.";
    // Texts are compared letter for letter, and the failure text for residents says "lists" where
    // the other two say "list". A shared message would therefore break a row.
    QTest::newRow("doctors failed")
        << Kind::Doctors << false << "An error ocurred while updating the name list.";
    QTest::newRow("residents failed")
        << Kind::Residents << false << "An error ocurred while updating the name lists.";
    QTest::newRow("planners failed")
        << Kind::Planners << false << "An error ocurred while updating the name list.";
}

void TestStaffListPage::saveMessages()
{
    QFETCH(Kind, kind);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    // The missing folder is what makes the save fail in the failure rows; nothing else differs
    // between the two groups.
    if (folder)
        shipStaffFolder();
    StaffListPage *page = makePage(kind);
    QTest::mouseClick(page->findChild<QPushButton *>(kSaveButton[int(kind)]), Qt::LeftButton);
    QCOMPARE(m_db.messages, QStringList {message});
    // The rows are taken back once, whether or not the save then succeeds.
    QCOMPARE(m_nameLists, 1);
    // The list is empty here, so a successful save has to create the file even with no persons in
    // it, and a failed one must leave none behind.
    QCOMPARE(QFileInfo::exists(userStaffFile(kind)), folder);
}

// Typed rows go into the staff file of the user's "KLVStaff", and come back from it.
void TestStaffListPage::savedFileReadsBack()
{
    shipStaffFolder();
    StaffListPage *page = makePage(Kind::Residents);
    QTest::mouseClick(page->findChild<QPushButton *>("addResidentBtn1"), Qt::LeftButton);
    // The name has a letter outside ASCII, so it reads back correctly only if writing and reading
    // use the same encoding.
    QVERIFY(typeIntoEditor(page->list(), "Dr Ünal"));
    QVERIFY(typeIntoCell(page->list(), 0, 2, "26"));
    QVERIFY(typeIntoCell(page->list(), 0, 3, "unal@example.org"));
    // An added row starts with Email off, so one click turns it on, which gives the "yes" in the
    // expected line.
    clickEmailBox(page->list(), 0);
    QTest::mouseClick(page->findChild<QPushButton *>("SaveResidentsBtn"), Qt::LeftButton);
    QCOMPARE(m_db.messages,
             QStringList {"The KLVResidents name list has been sucessfully updated."});
    QVERIFY(QFileInfo::exists(userStaffFile(Kind::Residents)));
    Module1::gResidents.Init();
    Module1::LoadResidents();
    QCOMPARE(described(Module1::gResidents.persons),
             QStringList {"Dr Ünal|yes|26|unal@example.org"});
    // Saving a list kept in its file must not write to any table.
    QVERIFY(m_tables->rows.isEmpty());
}

void TestStaffListPage::copyMessages_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("doctors copied")
        << Kind::Doctors << false << "The Doctors SQL name table has been sucessfully updated.";
    QTest::newRow("residents copied")
        << Kind::Residents << false << "The Residents SQL name table has been sucessfully updated.";
    QTest::newRow("planners copied")
        << Kind::Planners << false << "The Planners SQL name table has been sucessfully updated.";
    QTest::newRow("doctors refused")
        << Kind::Doctors << true << "An error ocurred while updating the name list.";
    QTest::newRow("residents refused")
        << Kind::Residents << true << "An error ocurred while updating the name list.";
    QTest::newRow("planners refused")
        << Kind::Planners << true << "An error ocurred while updating the name list.";
}

void TestStaffListPage::copyMessages()
{
    QFETCH(Kind, kind);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    // The refusal is keyed by table name and has to be in place before the click on Copy.
    if (refused)
        m_tables->refuse << kTable[int(kind)];
    setRecords(kind, {person("Dr Copy")});
    StaffListPage *page = makePage(kind);
    QTest::mouseClick(page->findChild<QPushButton *>(kCopyButton[int(kind)]), Qt::LeftButton);
    QCOMPARE(m_db.messages, QStringList {message});
    QCOMPARE(m_nameLists, 1);
    // value() gives an empty list for a table that was never written and, unlike operator[], does
    // not create an entry, so looking does not change what is tested.
    QCOMPARE(m_tables->rows.value(kTable[int(kind)]).size(), refused ? 0 : 1);
}

// The copy writes the table and leaves the list kept in its file: the switch is off again and
// the Copy button stays available.
void TestStaffListPage::copyKeepsTheListInItsFile()
{
    shipStaffFolder();
    setRecords(Kind::Planners, {person("Dr P")});
    StaffListPage *page = makePage(Kind::Planners);
    // An edit made just before the copy has to reach the table, so Copy must take the rows back
    // first rather than use the old records.
    QVERIFY(typeIntoCell(page->list(), 0, 2, "7"));
    QTest::mouseClick(page->copyButton(), Qt::LeftButton);
    QCOMPARE(described(m_tables->rows.value("Planners")),
             QStringList {"Dr P|yes|7|drp@example.org"});
    QVERIFY(!Module1::gPrefs.plannersSQL);
    QVERIFY(!page->sqlCheckBox()->isChecked());
    QVERIFY(page->copyButton()->isEnabled());
    // The staff folder was made above, so a missing file means that Copy wrote none, not that
    // writing was impossible.
    QVERIFY(!QFileInfo::exists(userStaffFile(Kind::Planners)));
}

// Saving a list kept in its table does not forget who was mailed today; a new name starts
// unmailed.
void TestStaffListPage::mailSentSurvivesASave()
{
    Module1::gPrefs.doctorsSQL = true;
    // The page has no column for mailSent, so the value has to be carried over from the old
    // records when the rows are taken back. 3.9e9 is beyond the range of a signed 32-bit integer
    // and survives only as a double.
    setRecords(Kind::Doctors,
               {person("Dr Mailed", true, "23456", "m@example.org", 3.9e9),
                person("Dr Waiting", true, "23456", "w@example.org", 0)});
    StaffListPage *page = makePage(Kind::Doctors);
    QVERIFY(typeIntoCell(page->list(), 0, 2, "2"));
    // "Dr New" sorts between the other two and moves Dr Waiting from row 1 to row 2, so the rows
    // no longer line up with the old records by position.
    QTest::mouseClick(page->findChild<QPushButton *>("addDoctorBtn"), Qt::LeftButton);
    QVERIFY(typeIntoEditor(page->list(), "Dr New"));
    QTest::mouseClick(page->findChild<QPushButton *>("SaveDoctorsBtn"), Qt::LeftButton);
    QCOMPARE(m_db.messages, QStringList {"The KLVDoctors name list has been sucessfully updated."});
    QMap<QString, double> sent;
    for (const PersonClass &p : m_tables->rows.value("Doctors"))
        sent.insert(p.name, p.mailSent);
    // The default of -1 tells a person missing from the table from one stored with 0.
    QCOMPARE(sent.value("Dr Mailed", -1), 3.9e9);
    QCOMPARE(sent.value("Dr Waiting", -1), 0.0);
    QCOMPARE(sent.value("Dr New", -1), 0.0);
}

void TestStaffListPage::allListsTogether()
{
    shipStaffFolder();
    setRecords(Kind::Doctors, {person("Dr D")});
    setRecords(Kind::Residents, {person("Dr R")});
    setRecords(Kind::Planners, {person("Dr P")});
    const QList<StaffListPage *> pages
        = {makePage(Kind::Doctors), makePage(Kind::Residents), makePage(Kind::Planners)};
    // Only the residents page is edited, and not the first in the list, so the save has to take
    // back the rows of each page it is given.
    QVERIFY(typeIntoCell(pages.at(1)->list(), 0, 0, "Dr R2"));
    QVERIFY(DoSaveAllStaff(pages));
    // One message names all three lists, instead of one message per list.
    QCOMPARE(m_db.messages,
             QStringList {"The KLVDoctors, KLVResidents and KLVPlanners name "
                          "lists have been sucessfully updated."});
    QCOMPARE(Module1::gResidents.persons.first().name, QStringLiteral("Dr R2"));
    for (const Kind kind : {Kind::Doctors, Kind::Residents, Kind::Planners})
        QVERIFY(QFileInfo::exists(userStaffFile(kind)));

    // Cleared before each further step, so that the comparison covers only the message of that
    // step.
    m_db.messages.clear();
    QVERIFY(DoCopyAllStaff(pages));
    QCOMPARE(m_db.messages,
             QStringList {"The Doctors, Residents and Planners SQL name tables "
                          "have been sucessfully updated."});
    QCOMPARE(m_tables->rows.size(), 3);

    m_db.messages.clear();
    // One refusing table is enough to make the whole copy return false, and the user still gets a
    // single message.
    m_tables->refuse << "Residents";
    QVERIFY(!DoCopyAllStaff(pages));
    QCOMPARE(m_db.messages, QStringList {"An error ocurred while updating the name lists."});
}

// A long list scrolls; a short one shows no scroll bar. The long one is kept as a picture.
void TestStaffListPage::scrollBarOnlyWhenRowsOverflow()
{
    QList<PersonClass> many;
    // The number is padded to two digits, as in "Dr Staff 07", so that sorting by name keeps the
    // numeric order. Every third person, starting with the first, has Email off, which puts both
    // states of the box in the picture.
    for (int i = 0; i < 25; ++i)
        many << person(QStringLiteral("Dr Staff %1").arg(i, 2, 10, QLatin1Char('0')), i % 3 != 0,
                       "23456", QStringLiteral("staff%1@radiotherapy.example.org").arg(i));
    // Three rows fit into the list's height of 200 pixels, so the bar has to stay hidden. The same
    // page is then reloaded with all 25, which shows that the bar appears when the contents grow.
    setRecords(Kind::Doctors, many.mid(0, 3));
    StaffListPage *page = makePage(Kind::Doctors);
    QVERIFY(!page->list()->verticalScrollBar()->isVisible());
    setRecords(Kind::Doctors, many);
    page->ReloadList();
    // Laid out on the next turn of the event loop, which the test does not wait for.
    page->list()->doItemsLayout();
    QCoreApplication::sendPostedEvents();
    QVERIFY(page->list()->verticalScrollBar()->isVisible());
    QVERIFY(page->list()->verticalScrollBar()->maximum() > 0);
    // The vertical bar takes width from the rows, and the four columns still have to fit beside
    // it.
    QVERIFY(!page->list()->horizontalScrollBar()->isVisible());
    // The result of save() is not checked, so a picture that cannot be written does not fail the
    // test.
    page->grab().save(picturePath("staff_list_page.png"));
}

#include "tst_staff_list_page.moc"
