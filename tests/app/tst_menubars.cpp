/*
 * Compares the menu bars with tables of expected items, then follows pressed items to where they
 * act. An item is offered to its window's handler first; if refused, it goes to the application's
 * commands, which may show a window or edit the focused field. The bars are shared by the whole
 * process, so tests that refill the font and size menus put the placeholders back. Activation and
 * focus arrive through events, so tests wait for them before pressing an item. The last tests read
 * the bars as a screen reader would.
 */
#include "common/ScreenReader.h"
#include "common/TestMain.h"
#include "common/TestUtil.h"

#include "app/App.h"
#include "app/HelpWndw.h"
#include "calendar/CalendarWndw.h"
#include "esc/ESCWndw.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "patientdb/PatientDatabaseWndw.h"
#include "planwindow/KLVWndw.h"
#include "plots/PlotWndw.h"
#include "printing/PreviewWndw.h"
#include "widgets/MenuBar.h"
#include "widgets/MenuHandler.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextEdit>

namespace {

// One row per item: "name|caption|shortcut", "-" for a separator, ">name|caption" for a
// submenu whose items follow up to "<".
using Items = QStringList;

// One top-level menu as expected: its object name, its caption including the "&" mark, and its
// items in the row notation above.
struct MenuSpec
{
    QString name;
    QString caption;
    Items items;
};

// The common Edit items come in two parts because the Clear item between them has a different
// caption from bar to bar.
const Items kEdit = {"EditUndo|&Undo|Ctrl+Z", "-", "EditCut|Cu&t|Ctrl+X", "EditCopy|&Copy|Ctrl+C",
                     "EditPaste|&Paste|Ctrl+V"};
const Items kEditEnd = {"-", "EditSelectAll|Select &All|Ctrl+A"};

// Builds a whole Edit menu: edit("&Delete") puts the row "EditClear|&Delete|" between the two
// parts. The extra rows go last and must bring their own separator.
Items edit(const QString &clearCaption, const Items &extra = {})
{
    return kEdit + Items {"EditClear|" + clearCaption + "|"} + kEditEnd + extra;
}

// The head rows go before Page Setup and bring their own closing separator, as the calendar's
// holiday items do.
Items file(const QString &printCaption, const Items &head = {})
{
    return head
        + Items {"FilePageSetup|Page Setup...|Ctrl+Shift+P",
                 "FilePrint|" + printCaption + "|Ctrl+P",
                 "-",
                 "FileAbout|About Kalvora...|",
                 "FilePreferences|KLV Preferences...|",
                 "-",
                 "FileQuit|&Quit|"};
}

const Items kWindow = {"WindowKLVPlan|Kalvora|",
                       "WindowESCCalculator|ESC Calculator|",
                       "WindowCourseCalendar|Course Calendar|",
                       "WindowPatientDatabase|Patient Database|",
                       "WindowDocumentPreview|Document Preview|",
                       "WindowBEDGraphs|BED Graphs|"};
const Items kHelp
    = {"HelpReadMe|KLV Read Me...|",           "-", "HelpLocal|Local User Guide...|",
       "HelpInternet|Internet User Guide...|", "-", "HelpUpdates|Check For Updates...|"};

// Joins the menus in the order they stand in the bar. The middle ones fall between Edit and
// Window, so a bar without them has four menus and the calendar's has six.
QList<MenuSpec> common(const Items &fileItems, const Items &editItems,
                       const QList<MenuSpec> &middle = {})
{
    return QList<MenuSpec> {{"FileMenu", "&File", fileItems}, {"EditMenu", "&Edit", editItems}}
    + middle + QList<MenuSpec> {{"WindowMenu", "Window", kWindow}, {"HelpMenu", "Help", kHelp}};
}

// The two menus hold one placeholder each, which is what a bar shows until a window fills in real
// fonts and sizes.
const QList<MenuSpec> kFontSize = {{"FontMenu", "Font", {"FontFontName|FontName|"}},
                                   {"SizeMenu", "Size", {"SizeFontSize|FontSize|"}}};

// Describes a built menu in the table's notation.
Items describe(const QMenu *menu)
{
    Items rows;
    for (const QAction *action : menu->actions()) {
        // Separators are sorted out first, so they yield a bare "-" with no name or caption.
        if (action->isSeparator()) {
            rows << "-";
        } else if (action->menu()) {
            // A submenu row has no shortcut part. Its items follow by recursion and "<" closes it,
            // so the 2 Week Outlook submenu with its two items gives four rows.
            rows << ">" + action->objectName() + "|" + action->text();
            rows << describe(action->menu());
            rows << "<";
        } else {
            // PortableText writes "Ctrl+Z" the same way on every platform and in every language.
            // An item without a shortcut gives an empty last part, hence the trailing "|" in the
            // tables.
            rows << action->objectName() + "|" + action->text() + "|"
                    + action->shortcut().toString(QKeySequence::PortableText);
        }
    }
    return rows;
}

// Finds a bar by the name used in the data rows. An unknown name gives null, which the caller must
// check.
MenuBar *barNamed(const QString &name)
{
    if (name == "AppMenuBar")
        return AppMenuBar::instance();
    if (name == "KLVMenuBar")
        return KLVMenuBar::instance();
    if (name == "ESCMenuBar")
        return ESCMenuBar::instance();
    if (name == "PreviewMenuBar")
        return PreviewMenuBar::instance();
    if (name == "CalendarMenuBar")
        return CalendarMenuBar::instance();
    if (name == "PatientDatabaseMenuBar")
        return PatientDatabaseMenuBar::instance();
    if (name == "PlotMenuBar")
        return PlotMenuBar::instance();
    return nullptr;
}

// A front window that takes some item names and records every one offered.
class HandlerWindow : public QMainWindow, public MenuHandler
{
public:
    QStringList takes;
    QStringList offered;
    // Returning true claims the item and keeps it from the application. It is recorded before the
    // decision, so refused items show up too, as in "HelpReadMe#-1", where -1 is the index of an
    // item outside a family.
    bool handleMenuItem(const QString &name, int index) override
    {
        offered << name + "#" + QString::number(index);
        return takes.contains(name);
    }
};

// Shows window under the application's menu bar with widget as its centre, the window
// active and the widget focused; false when either does not happen.
bool showFocused(HandlerWindow &window, QWidget *widget)
{
    AppMenuBar::instance()->install(&window);
    // The window takes ownership of the widget here, so callers do not delete it.
    window.setCentralWidget(widget);
    window.show();
    window.activateWindow();
    // Activation comes from the window system after the call returns. Focus is set only once it
    // has happened, and an Edit item pressed too early would miss the field.
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
        return false;
    widget->setFocus();
    return QTest::qWaitFor([&] { return window.focusWidget() == widget; });
}

} // namespace

// Lets a list of MenuSpec travel in a QVariant, as a test column needs. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(QList<MenuSpec>)

class TestMenuBars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Module1::InitGlobals();
        Msg::setHandler([](const Msg::Request &) { return 0; });
    }
    void cleanupTestCase() { Msg::setHandler(nullptr); }

    void barsMatchTheirTables_data();
    void barsMatchTheirTables();
    void accessorBuildsOnce();
    void specialItemsCarryTheirRoles();
    void windowMenuItemsHaveIcons();
    void familyTextFromDataIsEscaped();
    void fontAndSizeChecksFollowTheSettings_data();
    void fontAndSizeChecksFollowTheSettings();
    void frontWindowHandlesFirst();
    void unhandledItemReachesTheApplication();
    void windowItemsShowTheirWindow_data();
    void windowItemsShowTheirWindow();
    void editItemsActOnTheFocusedField();
    void editItemsAndKeysCopyAResult();
    void itemPressedFromOutsideActsOnItsOwnWindow();
    void reopenedWindowsBarIsRead_data();
    void reopenedWindowsBarIsRead();
};

void TestMenuBars::barsMatchTheirTables_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QList<MenuSpec>>("menus");

    QTest::newRow("application") << "AppMenuBar" << common(file("Print..."), edit("Clear"));
    // The File menu is written out because file() cannot give it: it has a second About item and
    // no separator before Quit.
    QTest::newRow("plan window")
        << "KLVMenuBar"
        << common(Items {"FileNew|New|", "-", "FileOpen|Open...|", "-", "FileSave|Save|",
                         "FileSaveAs|Save as...|", "-", "FileExport|Export...|", "-",
                         "FilePageSetup|Page Setup...|Ctrl+Shift+P",
                         "FilePrint|Print Kalvora...|Ctrl+P", "-", "FileAbout|About Kalvora...|",
                         "FileAboutNorvant|About Norvant...|",
                         "FilePreferences|KLV Preferences...|", "FileQuit|&Quit|"},
                  edit("Clear",
                       {"-", "EditCutCourse|Cut Course|Ctrl+Shift+X",
                        "EditCopyCourse|Copy Course|Ctrl+Shift+C",
                        "EditPasteCourse|Paste Course|Ctrl+Shift+V",
                        "EditClearCourse|Clear Course|"}));
    QTest::newRow("equivalent course")
        << "ESCMenuBar"
        << common(file("Print ESC Results..."),
                  edit("&Delete", {"-", "EditCopyCourse|Copy ESC|Ctrl+Shift+C"}));
    QTest::newRow("preview") << "PreviewMenuBar" << common(file("Print..."), edit("&Delete"));
    QTest::newRow("calendar") << "CalendarMenuBar"
                              << common(file("Print Calendar...",
                                             {"FileOpenHolidays|Open Holidays...|",
                                              "FileSaveHolidays|Save Holidays...|", "-"}),
                                        edit("&Delete"), kFontSize);
    QTest::newRow("patient database")
        << "PatientDatabaseMenuBar"
        << common(file("Print Database Query..."), edit("&Delete"),
                  {{"EmailMenu",
                    "Email",
                    {"EmailSendToDoctor|Send to Doctor|", "EmailSendtoResident|Send to Resident|",
                     "EmailSendtoPlanner|Send to Planner|",
                     "EmailSendDailyNow|Send Next Scheduled Mail Now|"}},
                   {"OptionsMenu",
                    "Options",
                    {">Options2WeekOutlook|2 Week Outlook", "WeekOutlookAutomatic|Automatic|",
                     "WeekOutlookManual|Manual|", "<"}}});
    QTest::newRow("plots") << "PlotMenuBar" << common(file("Print..."), edit("&Delete"), kFontSize);
}

void TestMenuBars::barsMatchTheirTables()
{
    QFETCH(QString, bar);
    QFETCH(QList<MenuSpec>, menus);
    MenuBar *built = barNamed(bar);
    QVERIFY(built);
    QMainWindow window;
    QMenuBar *shown = built->install(&window);
    // Compared before the loop, so that at(i) stays within the bar's titles.
    QCOMPARE(shown->actions().size(), menus.size());
    for (int i = 0; i < menus.size(); ++i) {
        const QAction *title = shown->actions().at(i);
        // Stops at a title without a menu, which describe() would otherwise follow as a null
        // pointer.
        QVERIFY2(title->menu(), qPrintable(bar + ": menu " + QString::number(i)));
        QCOMPARE(title->objectName(), menus[i].name);
        QCOMPARE(title->text(), menus[i].caption);
        QCOMPARE(describe(title->menu()), menus[i].items);
    }
}

void TestMenuBars::accessorBuildsOnce()
{
    MenuBar *first = KLVMenuBar::instance();
    const int menus = int(first->menus().size());
    QCOMPARE(KLVMenuBar::instance(), first);
    QCOMPARE(int(KLVMenuBar::instance()->menus().size()), menus);
    // Two windows showing one bar share its items.
    QMainWindow a, b;
    first->install(&a);
    first->install(&b);
    // The same QMenu pointer in both windows means a check mark or a disabled item set through one
    // shows in the other.
    QCOMPARE(a.menuBar()->actions().first()->menu(), b.menuBar()->actions().first()->menu());
    QCOMPARE(first->item("FilePrint"), KLVMenuBar::instance()->item("FilePrint"));
}

void TestMenuBars::specialItemsCarryTheirRoles()
{
    // The casts give the list a single element type; the accessors return different classes.
    for (MenuBar *bar : {static_cast<MenuBar *>(AppMenuBar::instance()),
                         static_cast<MenuBar *>(KLVMenuBar::instance()),
                         static_cast<MenuBar *>(PlotMenuBar::instance())}) {
        // On macOS these roles move the items to the application menu. An item left at Qt's
        // default role may be moved because of its caption, so plain ones must carry NoRole.
        QCOMPARE(bar->item("FileAbout")->menuRole(), QAction::AboutRole);
        QCOMPARE(bar->item("FilePreferences")->menuRole(), QAction::PreferencesRole);
        QCOMPARE(bar->item("FileQuit")->menuRole(), QAction::QuitRole);
        // Plain items stay where they are whatever their caption says.
        QCOMPARE(bar->item("FilePrint")->menuRole(), QAction::NoRole);
        QCOMPARE(bar->item("HelpReadMe")->menuRole(), QAction::NoRole);
    }
    // This role also places an item in the macOS application menu, without claiming the one place
    // of the standard About item.
    QCOMPARE(KLVMenuBar::instance()->item("FileAboutNorvant")->menuRole(),
             QAction::ApplicationSpecificRole);
}

void TestMenuBars::windowMenuItemsHaveIcons()
{
    for (const char *name : {"WindowKLVPlan", "WindowESCCalculator", "WindowCourseCalendar",
                             "WindowPatientDatabase", "WindowDocumentPreview", "WindowBEDGraphs"}) {
        for (MenuBar *bar : {static_cast<MenuBar *>(AppMenuBar::instance()),
                             static_cast<MenuBar *>(CalendarMenuBar::instance())}) {
            const QIcon icon = bar->item(name)->icon();
            QVERIFY2(!icon.isNull(), name);
            // value(0) gives an invalid size when the icon has none, so the comparison fails
            // instead of reading past the list.
            QCOMPARE(icon.availableSizes().value(0), QSize(16, 16));
        }
    }
    // The counterpart: icons belong to the window items and are not given to others.
    QVERIFY(AppMenuBar::instance()->item("HelpReadMe")->icon().isNull());
}

void TestMenuBars::familyTextFromDataIsEscaped()
{
    MenuBar *bar = CalendarMenuBar::instance();
    QAction *placeholder = bar->item("FontFontName", 0);
    QVERIFY(placeholder);
    QCOMPARE(placeholder->actionGroup(), bar->family("FontFontName"));
    QAction *member = bar->addFamilyMember("FontFontName", "Times & Roman", 1);
    QVERIFY(member);
    // A single "&" would be taken as a shortcut mark and vanish from the caption; doubled, it
    // shows as one.
    QCOMPARE(member->text(), QStringLiteral("Times && Roman"));
    // Members share the family's object name, so the index is what tells them apart.
    QCOMPARE(member->objectName(), QStringLiteral("FontFontName"));
    QCOMPARE(bar->item("FontFontName", 1), member);
    QCOMPARE(bar->menu("FontMenu")->actions().last(), member);
    bar->clearFamily("FontFontName");
    QVERIFY(!bar->item("FontFontName", 1));
    // Clearing removes the placeholder as well as the added member, so the menu is left with
    // nothing.
    QVERIFY(bar->menu("FontMenu")->actions().isEmpty());
    // A family emptied by its window can be filled again in its own menu.
    QAction *again = bar->addFamilyMember("FontFontName", "FontName", 0);
    QVERIFY(again);
    QCOMPARE(bar->menu("FontMenu")->actions(), QList<QAction *> {again});
}

void TestMenuBars::fontAndSizeChecksFollowTheSettings_data()
{
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QStringList>("checked");

    // clang-format off
    QTest::newRow("font and size")    << "Arial"         << 2  << QStringList {"Arial", "14"};
    // The setting holds the plain font name, but the expected list holds menu captions, where the
    // "&" is doubled.
    QTest::newRow("ampersand font")   << "Times & Roman" << 1  << QStringList {"Times && Roman", "12"};
    QTest::newRow("standard size")    << "Arial"         << 0  << QStringList {"Arial", "Standard"};
    // There are three sizes, 0 to 2, so index 3 lies just past the end and falls back to Standard,
    // as -1 does in the next row.
    QTest::newRow("index past sizes") << "Arial"         << 3  << QStringList {"Arial", "Standard"};
    QTest::newRow("negative index")   << "Arial"         << -1 << QStringList {"Arial", "Standard"};
    // A font missing from the menu checks nothing there, but the size is still checked.
    QTest::newRow("unknown font")     << "Courier"       << 1  << QStringList {"12"};
    // clang-format on
}

void TestMenuBars::fontAndSizeChecksFollowTheSettings()
{
    QFETCH(QString, fontName);
    QFETCH(int, sizeIndex);
    QFETCH(QStringList, checked);

    MenuBar *bar = CalendarMenuBar::instance();
    QVERIFY(bar->menu("FontMenu") && bar->menu("SizeMenu"));
    // The families are emptied first because their placeholders hold index 0, which the first font
    // and size need.
    bar->clearFamily("FontFontName");
    bar->clearFamily("SizeFontSize");
    int i = 0;
    for (const char *font : {"Arial", "Times & Roman"})
        bar->addFamilyMember("FontFontName", font, i++);
    i = 0;
    for (const char *size : {"Standard", "12", "14"})
        bar->addFamilyMember("SizeFontSize", size, i++);

    // The sizes must be in the order of the menu just built: index 2 means 14 both here and in the
    // third caption, and 0 stands for Standard.
    bar->checkFontAndSizeMenus(fontName, sizeIndex, {0, 12, 14});
    QStringList shown;
    // The font menu is read before the size menu, matching the order in the expected lists.
    for (const char *menu : {"FontMenu", "SizeMenu"})
        for (const QAction *a : bar->menu(menu)->actions())
            if (a->isCheckable() && a->isChecked())
                shown << a->text();
    QCOMPARE(shown, checked);

    // Other tests use this same bar, so both families go back to the single placeholder they had.
    bar->clearFamily("FontFontName");
    bar->clearFamily("SizeFontSize");
    bar->addFamilyMember("FontFontName", "FontName", 0);
    bar->addFamilyMember("SizeFontSize", "FontSize", 0);
}

void TestMenuBars::frontWindowHandlesFirst()
{
    HandlerWindow window;
    AppMenuBar::instance()->install(&window);
    window.takes = {"HelpReadMe"};
    window.show();
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    // An earlier test may have left a help window, so the test requires no change instead of no
    // window.
    const bool helpBefore = HelpWndw::exists();
    AppMenuBar::instance()->item("HelpReadMe")->trigger();
    QCOMPARE(window.offered, QStringList {"HelpReadMe#-1"});
    QCOMPARE(HelpWndw::exists(), helpBefore);
    if (HelpWndw::exists())
        QVERIFY(!HelpWndw::instance()->isVisible());
}

void TestMenuBars::unhandledItemReachesTheApplication()
{
    // The test must see the command create the window, so an old one has to be gone first; close()
    // alone does not finish that.
    if (HelpWndw::exists())
        HelpWndw::instance()->close();
    QTRY_VERIFY(!HelpWndw::exists());
    HandlerWindow window;
    AppMenuBar::instance()->install(&window);
    window.show();
    window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    AppMenuBar::instance()->item("HelpReadMe")->trigger();
    // The handler was asked and refused, since its takes list is empty; that refusal is what lets
    // the application act.
    QCOMPARE(window.offered, QStringList {"HelpReadMe#-1"});
    QVERIFY(HelpWndw::exists());
    QVERIFY(HelpWndw::instance()->isVisible());
    HelpWndw::instance()->close();
}

void TestMenuBars::windowItemsShowTheirWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("plan") << "WindowKLVPlan"
                          << "KLVWndw";
    QTest::newRow("calculator") << "WindowESCCalculator"
                                << "ESCWndw";
    QTest::newRow("calendar") << "WindowCourseCalendar"
                              << "CalendarWndw";
    QTest::newRow("database") << "WindowPatientDatabase"
                              << "PatientDatabaseWndw";
    QTest::newRow("preview") << "WindowDocumentPreview"
                             << "PreviewWndw";
    QTest::newRow("graphs") << "WindowBEDGraphs"
                            << "PlotWndw";
}

void TestMenuBars::windowItemsShowTheirWindow()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    // From another document window's bar: the plots' bar in the plot window.
    PlotWndw::instance()->show();
    PlotWndw::instance()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(PlotWndw::instance()));
    PlotMenuBar::instance()->item(item)->trigger();
    QWidget *shown = nullptr;
    // Searching by object name finds the window without calling an instance(), which could itself
    // create it.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == window)
            shown = w;
    }
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    // Hidden so that it does not stay in front for the next row; the plan window is left showing.
    if (window != "KLVWndw")
        shown->hide();
}

void TestMenuBars::editItemsActOnTheFocusedField()
{
    HandlerWindow window;
    auto *field = new QLineEdit(&window);
    field->setText("12.5 cGy");
    QVERIFY2(showFocused(window, field), "the window is not active with the field focused");
    AppMenuBar::instance()->item("EditSelectAll")->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("12.5 cGy"));
    AppMenuBar::instance()->item("EditClear")->trigger();
    QCOMPARE(field->text(), QString());
    // QLineEdit drops its undo history on setText(), so getting the text back shows that Clear was
    // made as an edit of the field.
    AppMenuBar::instance()->item("EditUndo")->trigger();
    QCOMPARE(field->text(), QStringLiteral("12.5 cGy"));
}

// The calculator's read-only results: the menu's Select All and Copy act on a focused one,
// the items that would edit change nothing, and the copy keys copy it.
void TestMenuBars::editItemsAndKeysCopyAResult()
{
    ESCWndw *esc = ESCWndw::instance();
    esc->show();
    esc->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(esc));
    QTextEdit *box = esc->AltDosePerFraction();
    box->setFocus();
    QTRY_COMPARE(esc->focusWidget(), static_cast<QWidget *>(box));
    const QString shown = box->toPlainText();
    // With an empty result the comparisons below would prove nothing.
    QVERIFY(!shown.isEmpty());
    ESCMenuBar::instance()->item("EditSelectAll")->trigger();
    QCOMPARE(box->textCursor().selectedText(), shown);
    // Gives Paste something to insert. With the whole text still selected, a Cut, Clear or Paste
    // that worked would change the box visibly.
    QApplication::clipboard()->setText(QStringLiteral("12"));
    for (const char *item : {"EditCut", "EditClear", "EditPaste", "EditUndo"})
        ESCMenuBar::instance()->item(item)->trigger();
    QCOMPARE(box->toPlainText(), shown);
    // Emptied again so that the text found next can come from this Copy alone, not from the "12"
    // or the Cut.
    QApplication::clipboard()->clear();
    ESCMenuBar::instance()->item("EditCopy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), shown);

    // Drops the selection made through the menu, so the keys have to select the text themselves.
    box->moveCursor(QTextCursor::Start);
    QApplication::clipboard()->clear();
    QTest::keySequence(box, QKeySequence::SelectAll);
    QTest::keySequence(box, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), shown);
    esc->hide();
}

// An item of a window's own menu pressed while another window is active (as a screen reader
// presses it) acts on the window whose menu it is: its handler first, then the application's
// commands on that window (an Edit item on its focused field).
void TestMenuBars::itemPressedFromOutsideActsOnItsOwnWindow()
{
    // Hides the calculator, so that the window built here is the one to receive the calculator
    // bar's items.
    if (ESCWndw::exists())
        ESCWndw::instance()->hide();
    HandlerWindow own;
    ESCMenuBar::instance()->install(&own);
    own.takes = {"EditCopyCourse"};
    auto *field = new QLineEdit(&own);
    own.setCentralWidget(field);
    field->setText("12.5 cGy");
    HandlerWindow other;
    CalendarMenuBar::instance()->install(&other);
    own.show();
    // Focus is given before the other window comes up. The window remembers its focused field
    // while inactive, and Select All below depends on that.
    field->setFocus();
    other.show();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);

    // This item is in the takes list, so it ends with the handler; Select All below is refused and
    // goes on to the field.
    QVERIFY(pressAsScreenReader(ESCMenuBar::instance()->item("EditCopyCourse")));
    QCOMPARE(own.offered, QStringList {"EditCopyCourse#-1"});
    QVERIFY(pressAsScreenReader(ESCMenuBar::instance()->item("EditSelectAll")));
    QCOMPARE(own.offered, (QStringList {"EditCopyCourse#-1", "EditSelectAll#-1"}));
    QCOMPARE(field->selectedText(), QStringLiteral("12.5 cGy"));
    QVERIFY(other.offered.isEmpty());
    // Pressing the items must not have brought their window to the front.
    QCOMPARE(QApplication::activeWindow(), &other);

    // The active window's own items stay its own.
    QVERIFY(pressAsScreenReader(CalendarMenuBar::instance()->item("EditSelectAll")));
    QCOMPARE(other.offered, QStringList {"EditSelectAll#-1"});
    // Still the two earlier entries, so the last press did not reach this window.
    QCOMPARE(own.offered.size(), 2);
}

// What a screen reader finds in a window's menu bar: each title's name, or why there is none.
QStringList readBar(QMenuBar *bar)
{
    QStringList names;
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(bar);
    // A single explaining entry is returned, so the caller's comparison fails with a readable text
    // and no null pointer is used.
    if (!reader)
        return {QStringLiteral("no bar")};
    for (int i = 0; i < reader->childCount(); ++i) {
        QAccessibleInterface *title = reader->child(i);
        // Menus are shared between windows, so a title could be dead or still belong to a closed
        // window's bar. Both cases are written into the list, where a failed comparison shows
        // them.
        if (!title || !title->isValid())
            names << QStringLiteral("no title %1").arg(i);
        else if (!title->parent() || title->parent()->object() != bar)
            names << QStringLiteral("title %1 of another bar").arg(i);
        else
            names << title->text(QAccessible::Name);
    }
    return names;
}

void TestMenuBars::reopenedWindowsBarIsRead_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("titles");
    // The names are expected without the "&" of the captions: "File" for "&File".
    QTest::newRow("document preview") << "PreviewWndw" << QStringList {"File", "Edit", "Window", "Help"};
    QTest::newRow("graphs") << "PlotWndw"
                            << QStringList {"File", "Edit", "Font", "Size", "Window", "Help"};
}

// A window closed and opened again: a screen reader finds the titles of its new bar, as it
// found those of the first.
void TestMenuBars::reopenedWindowsBarIsRead()
{
    QFETCH(QString, window);
    QFETCH(QStringList, titles);
    // Shows the window named in the row, creating it if there is none. The common base pointer
    // lets the rest of the test treat both kinds alike.
    const auto open = [&window]() -> QMainWindow * {
        QMainWindow *shown = nullptr;
        if (window == "PreviewWndw")
            shown = PreviewWndw::instance();
        else
            shown = PlotWndw::instance();
        shown->show();
        return shown;
    };
    // The guarded pointer turns null when the window is deleted, which the check after the close
    // relies on.
    QPointer<QMainWindow> first = open();
    QCOMPARE(readBar(first->menuBar()), titles);
    // A title opens its menu for the reader.
    QAccessibleInterface *file = QAccessible::queryAccessibleInterface(first->menuBar())->child(0);
    QVERIFY(file && file->childCount() == 1 && file->child(0));
    first->close();
    // Carries out the pending deletion now. If the old window survived, the second open() could
    // return it and no new bar would be tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!first, "the window stayed after its close");

    QMainWindow *again = open();
    QCOMPARE(readBar(again->menuBar()), titles);
    // Asked for again because the earlier interface belonged to the deleted window's bar.
    file = QAccessible::queryAccessibleInterface(again->menuBar())->child(0);
    QVERIFY(file && file->childCount() == 1 && file->child(0));
    // The title must lead to the very menu the new bar holds, not merely to some child.
    QCOMPARE(file->child(0)->object(), static_cast<QObject *>(again->menuBar()->actions().first()->menu()));
    again->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

KALVORA_TEST(TestMenuBars)
#include "tst_menubars.moc"
