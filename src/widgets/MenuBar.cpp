/*
 * Builds the menus of each menu bar once and shares them among the windows that install the bar. A
 * subclass's constructor calls the build helpers, which fill the menus through addMenu and
 * addItem; install then gives a window a QMenuBar with its own titles for those menus. Triggered
 * items go to one static router. To tell which window an item or an opening menu is for, the code
 * climbs from action to menu to title to bar, using the static list of installed bars, and prefers
 * the active window among those found.
 */
#include "widgets/MenuBar.h"

#include "widgets/MenuHandler.h"
#include "widgets/core/Pictures.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

MenuBar::Router &routerRef()
{
    // Shared by the bars and empty until setRouter is called, which is why route tests it first.
    static MenuBar::Router router;
    return router;
}

// On macOS, Qt moves an item with one of the special roles into the application menu; on other
// platforms it stays in the menu it was added to.
QAction::MenuRole roleOf(MenuBar::Kind kind)
{
    switch (kind) {
    case MenuBar::Kind::About:
        return QAction::AboutRole;
    case MenuBar::Kind::ApplicationMenu:
        return QAction::ApplicationSpecificRole;
    case MenuBar::Kind::Preferences:
        return QAction::PreferencesRole;
    case MenuBar::Kind::Quit:
        return QAction::QuitRole;
    case MenuBar::Kind::Plain:
        break;
    }
    // Keeps Qt from moving an item into the application menu by its caption.
    return QAction::NoRole;
}

QIcon windowIcon(const char *file)
{
    // A picture that cannot be had gives a null icon, and addItem then leaves the item without
    // one.
    const QImage picture = Pictures::image(QString::fromLatin1(file));
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

// The bars installed in windows, for finding the titles that open a menu.
QList<QPointer<QMenuBar>> &installedBars()
{
    // A bar is deleted with its window, and its guarded pointer here turns null. titlesOf skips
    // such entries and install clears them out.
    static QList<QPointer<QMenuBar>> bars;
    return bars;
}

// The titles that open a menu: its own menu action (a submenu's place in its parent menu) and
// the title of each installed bar that shows it.
QList<const QAction *> titlesOf(const QMenu *menu)
{
    // A submenu has no title in a bar, so the menu action is its one link upwards. A bar's title
    // may itself be the menu's menuAction, so the contains test below keeps it from being listed
    // twice.
    QList<const QAction *> titles {menu->menuAction()};
    for (const QPointer<QMenuBar> &bar : std::as_const(installedBars())) {
        if (!bar)
            continue;
        for (const QAction *title : bar->actions()) {
            if (title->menu() == menu && !titles.contains(title))
                titles.append(title);
        }
    }
    return titles;
}

// The windows whose menu bars hold one of the actions, through their menus and their parent
// menus.
QList<QWidget *> barWindows(const QList<const QAction *> &items)
{
    // A search upwards with a list of pending actions. For WeekOutlookAutomatic: its holder is the
    // menu Options2WeekOutlook, whose menu action is held by OptionsMenu, whose titles are held by
    // the installed QMenuBars, and these name the windows.
    QList<QWidget *> windows;
    QList<const QAction *> pending = items;
    QList<const QAction *> seen;
    while (!pending.isEmpty()) {
        const QAction *action = pending.takeLast();
        // An action reached by two paths is followed once, which also makes the loop end. A null
        // item passed to windowOf is dropped here and yields no windows.
        if (!action || seen.contains(action))
            continue;
        seen.append(action);
        for (QObject *holder : action->associatedObjects()) {
            if (auto *bar = qobject_cast<QMenuBar *>(holder)) {
                // A bar of no window (the default bar on macOS) names none.
                QWidget *window = bar->window();
                if (window != bar && !windows.contains(window))
                    windows.append(window);
            } else if (auto *menu = qobject_cast<QMenu *>(holder)) {
                pending.append(titlesOf(menu));
            }
        }
    }
    return windows;
}

// The window an item is meant for among the windows whose bars hold it: the active one, else
// the one shown; the active window when that is not one window.
QWidget *windowAmong(const QList<QWidget *> &windows)
{
    // With windows A and B holding the bar: if A is active, the answer is A; if another window C
    // is active and just B is shown, it is B; if both or neither are shown, it is C. The result is
    // null when the fallback is needed and no window of the application is active.
    QWidget *active = QApplication::activeWindow();
    if (active && windows.contains(active))
        return active;
    QWidget *shown = nullptr;
    for (QWidget *window : windows) {
        if (!window->isVisible())
            continue;
        // Two shown windows with this bar: which one was meant cannot be told.
        if (shown)
            return active;
        shown = window;
    }
    return shown ? shown : active;
}

// The handler of the window whose bar holds a menu.
MenuHandler *handlerOf(const QMenu *menu)
{
    // A cast across from QWidget: it succeeds when the window's class also derives from
    // MenuHandler, and gives null for other windows or when no window was found.
    return dynamic_cast<MenuHandler *>(windowAmong(barWindows(titlesOf(menu))));
}

} // namespace

MenuBar::MenuBar(const QString &barName)
{
    // barName reads the object name back, so the two are one value and renaming the object renames
    // the bar.
    setObjectName(barName);
}

MenuBar::~MenuBar() = default;

QMenuBar *MenuBar::install(QMainWindow *window)
{
    auto *bar = new QMenuBar(window);
    bar->setObjectName(barName());
    // Each bar has titles of its own that open the shared menus: the accessibility layer keeps
    // one object per action, bound to the bar that first showed it, so a title shared between
    // bars would stay bound to the bar of a closed window, out of a screen reader's reach.
    for (const auto &menu : m_menus) {
        if (!menu)
            continue;
        // The title is a child of the bar and goes with it when the window closes; the menu is
        // not, so it stays for the other windows.
        auto *title = new QAction(menu->title(), bar);
        title->setObjectName(menu->objectName());
        title->setMenuRole(QAction::NoRole);
        title->setMenu(menu.data());
        bar->addAction(title);
    }
    QList<QPointer<QMenuBar>> &bars = installedBars();
    // Drops the bars of closed windows, so the list does not grow with each window opened.
    bars.removeAll(nullptr);
    bars.append(bar);
    window->setMenuBar(bar);
    return bar;
}

QList<QMenu *> MenuBar::menus() const
{
    QList<QMenu *> list;
    for (const auto &menu : m_menus) {
        // The pointers are guarded, so a menu deleted meanwhile is left out instead of being
        // returned as null.
        if (menu)
            list.append(menu);
    }
    return list;
}

QMenu *MenuBar::menu(const QString &name) const
{
    // Goes through m_allMenus, not m_menus, so a submenu such as Options2WeekOutlook is found too.
    for (const auto &menu : m_allMenus) {
        if (menu && menu->objectName() == name)
            return menu;
    }
    return nullptr;
}

QAction *MenuBar::item(const QString &name) const
{
    // Looks at the actions directly in each menu, in the order the menus were built; the first
    // match wins. Separators and submenu titles have names as well, so they can also be the
    // result.
    for (const auto &menu : m_allMenus) {
        if (!menu)
            continue;
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
    }
    return nullptr;
}

QAction *MenuBar::item(const QString &name, int index) const
{
    QActionGroup *group = family(name);
    if (!group)
        return nullptr;
    for (QAction *action : group->actions()) {
        // The index is the number stored in the member's data, not its position in the menu, so
        // gaps and other orders do no harm.
        if (action->data().toInt() == index)
            return action;
    }
    return nullptr;
}

QActionGroup *MenuBar::family(const QString &name) const
{
    // addFamilyItem makes the group a direct child of this object and names it after the family;
    // without that call there is no family to find.
    return findChild<QActionGroup *>(name, Qt::FindDirectChildrenOnly);
}

QAction *MenuBar::addFamilyMember(const QString &name, const QString &text, int index)
{
    QActionGroup *group = family(name);
    if (!group)
        return nullptr;
    // The menu is remembered on the group itself, because after clearFamily no member is left from
    // which to learn it.
    auto *home = qobject_cast<QMenu *>(group->property("homeMenu").value<QObject *>());
    if (!home)
        return nullptr;
    auto *action = new QAction(escapeText(text), home);
    action->setObjectName(name);
    action->setData(index);
    action->setMenuRole(QAction::NoRole);
    // After the family's last member, else at the end of its menu.
    QAction *before = nullptr;
    // With the menu holding A, B and a separator, and the family A and B: B is at 1, so the new
    // action goes before position 2, the separator. If B were the menu's last action, value would
    // give null, and insertAction then appends.
    if (!group->actions().isEmpty()) {
        const qsizetype at = home->actions().indexOf(group->actions().constLast());
        before = home->actions().value(at + 1, nullptr);
    }
    // Joins the group only after the place is worked out: before that, constLast would have been
    // the new action, which is not in the menu yet.
    group->addAction(action);
    home->insertAction(before, action);
    // The signal passes just the checked state, so the lambda captures the action for the router.
    connect(action, &QAction::triggered, this, [action] { route(action); });
    return action;
}

void MenuBar::clearFamily(const QString &name)
{
    QActionGroup *group = family(name);
    if (!group)
        return;
    // A copy of the list, since removeAction shortens the group's own during the loop. The group
    // stays, with its homeMenu property, so addFamilyMember can fill the family again. Deleting an
    // action also takes it out of its menu.
    const QList<QAction *> members = group->actions();
    for (QAction *action : members) {
        group->removeAction(action);
        delete action;
    }
}

void MenuBar::checkFontAndSizeMenus(const QString &fontName, qint32 sizeIndex,
                                    const QList<qint32> &sizes) const
{
    // Bars built without buildFontAndSizeMenus have neither menu, and the call then changes
    // nothing.
    if (QMenu *font = menu(QStringLiteral("FontMenu"))) {
        for (QAction *a : font->actions()) {
            // Set before setChecked, because an item that is not checkable shows no mark.
            a->setCheckable(true);
            // Undoes escapeText on a copy of the caption: a font "A&B" is shown through "A&&B" and
            // still compares equal.
            a->setChecked(a->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == fontName);
        }
    }
    if (QMenu *size = menu(QStringLiteral("SizeMenu")); size && !size->actions().isEmpty()) {
        // With sizes {0, 9, 12}, index 2 gives the wanted text "12", while 0, -1 and 3 mean the
        // standard size. The entry at 0 is therefore never read.
        const bool standard = sizeIndex <= 0 || sizeIndex >= sizes.size();
        const QString wanted = standard ? QString() : QString::number(sizes[sizeIndex]);
        const QList<QAction *> items = size->actions();
        for (int i = 0; i < items.size(); ++i) {
            items[i]->setCheckable(true);
            // The first item stands for the standard size by its position, whatever its text. The
            // others are matched by text, so no item is checked when the wanted size is not in the
            // menu.
            items[i]->setChecked(i == 0 ? standard : (!standard && items[i]->text() == wanted));
        }
    }
}

QString MenuBar::escapeText(QString text)
{
    // Qt takes a single "&" in a caption as the mark of a mnemonic letter: "R&D" has to be passed
    // as "R&&D" to be shown whole.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction *MenuBar::addDataItem(QMenu *menu, const QString &text)
{
    // Unlike the items of addItem and addFamilyMember, this one is not connected to route.
    QAction *item = menu->addAction(escapeText(text));
    item->setData(text);
    return item;
}

QString MenuBar::dataText(const QAction *item)
{
    return item ? item->data().toString() : QString();
}

QWidget *MenuBar::windowOf(const QAction *item)
{
    // A null item belongs to no window, so the answer is then the active window.
    return windowAmong(barWindows({item}));
}

void MenuBar::setRouter(Router router)
{
    // One router serves the items of all bars; a later call replaces it, and an empty one stops
    // the routing.
    routerRef() = std::move(router);
}

void MenuBar::route(QAction *item)
{
    // An item triggered while no router is set is ignored.
    if (routerRef())
        routerRef()(item);
}

QMenu *MenuBar::addMenu(const QString &name, const QString &caption, QMenu *parentMenu)
{
    // A top-level menu gets no parent widget: it is shared, and a window that owned it would
    // delete it on closing while other bars still show it.
    auto *menu = new QMenu(caption, parentMenu);
    menu->setObjectName(name);
    // Lets item find a submenu's title in its parent menu under the submenu's name.
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setMenuRole(QAction::NoRole);
    // The handler is looked up at each opening, since the same menu serves several windows. It can
    // bring the items up to date before they are seen; without a handler the menu opens as it
    // stands.
    connect(menu, &QMenu::aboutToShow, this, [menu] {
        if (MenuHandler *handler = handlerOf(menu))
            handler->updateMenus();
    });
    // install makes titles from m_menus, so a submenu must stay out of that list: it is reached
    // through its parent menu instead.
    if (parentMenu)
        parentMenu->addMenu(menu);
    else
        m_menus.append(menu);
    m_allMenus.append(menu);
    return menu;
}

QAction *MenuBar::addItem(QMenu *menu, const QString &name, const QString &caption,
                          const QString &shortcut, Kind kind, const QIcon &icon)
{
    auto *action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setMenuRole(roleOf(kind));
    if (!shortcut.isEmpty()) {
        QString portable = shortcut;
        // Qt's portable "Ctrl" is the Command key on macOS and Ctrl elsewhere, so "Cmd+Shift+P"
        // becomes "Ctrl+Shift+P" and serves both.
        portable.replace(QStringLiteral("Cmd"), QStringLiteral("Ctrl")); // Command on macOS
        action->setShortcut(QKeySequence::fromString(portable, QKeySequence::PortableText));
    }
    if (!icon.isNull())
        action->setIcon(icon);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [action] { route(action); });
    return action;
}

void MenuBar::addSeparator(QMenu *menu, const QString &name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(name);
}

QAction *MenuBar::addFamilyItem(QMenu *menu, const QString &name, const QString &caption, int index)
{
    // Sets up what the other family methods rely on: a group that is a child of this bar, the
    // family's name on it, and its home menu. A QActionGroup is exclusive by default, so at most
    // one member is checked at a time.
    auto *group = new QActionGroup(this);
    group->setObjectName(name);
    group->setProperty("homeMenu", QVariant::fromValue<QObject *>(menu));
    // The caption is used as given, with "&" marking a mnemonic; addFamilyMember escapes its text,
    // as that comes from data.
    QAction *action = addItem(menu, name, caption);
    action->setData(index);
    group->addAction(action);
    return action;
}

void MenuBar::buildFileMenu(const QString &printCaption, int extras)
{
    // extras is a set of FileExtras bits, tested one by one.
    const bool plan = extras & PlanItems;
    QMenu *file = addMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // clang-format off
    if (plan) {
        addItem(file, QStringLiteral("FileNew"), QStringLiteral("New"));
        addSeparator(file, QStringLiteral("UntitledSeparator2"));
        addItem(file, QStringLiteral("FileOpen"), QStringLiteral("Open..."));
        addSeparator(file, QStringLiteral("UntitledSeparator1"));
        addItem(file, QStringLiteral("FileSave"), QStringLiteral("Save"));
        addItem(file, QStringLiteral("FileSaveAs"), QStringLiteral("Save as..."));
        addSeparator(file, QStringLiteral("UntitledSeparator0"));
        addItem(file, QStringLiteral("FileExport"), QStringLiteral("Export..."));
        addSeparator(file, QStringLiteral("UntitledSeparator"));
    }
    if (extras & HolidayItems) {
        addItem(file, QStringLiteral("FileOpenHolidays"), QStringLiteral("Open Holidays..."));
        addItem(file, QStringLiteral("FileSaveHolidays"), QStringLiteral("Save Holidays..."));
        addSeparator(file, QStringLiteral("UntitledSeparator"));
    }
    addItem(file, QStringLiteral("FilePageSetup"), QStringLiteral("Page Setup..."), QStringLiteral("Cmd+Shift+P"));
    addItem(file, QStringLiteral("FilePrint"), printCaption, QStringLiteral("Cmd+P"));
    // The plan items have already used UntitledSeparator0 to 2. As item returns the first match, a
    // second separator of the same name could not be reached by it.
    addSeparator(file, plan ? QStringLiteral("UntitledSeparator3") : QStringLiteral("UntitledSeparator0"));
    addItem(file, QStringLiteral("FileAbout"), QStringLiteral("About Kalvora..."), QString(), Kind::About);
    if (plan)
        addItem(file, QStringLiteral("FileAboutNorvant"), QStringLiteral("About Norvant..."), QString(), Kind::ApplicationMenu);
    addItem(file, QStringLiteral("FilePreferences"), QStringLiteral("KLV Preferences..."), QString(), Kind::Preferences);
    // The plan window's bar has no separator before Quit.
    if (!plan)
        addSeparator(file, QStringLiteral("UntitledSeparator1"));
    addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QString(), Kind::Quit);
    // clang-format on
}

void MenuBar::buildEditMenu(const QString &clearCaption)
{
    QMenu *edit = addMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // clang-format off
    addItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    addSeparator(edit, QStringLiteral("UntitledMenu1"));
    addItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    addItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    addItem(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    // The caption differs between bars ("Clear" or "&Delete"), but the name stays the same, so
    // item finds it on each of them.
    addItem(edit, QStringLiteral("EditClear"), clearCaption);
    addSeparator(edit, QStringLiteral("UntitledMenu0"));
    addItem(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
    // clang-format on
}

void MenuBar::buildFontAndSizeMenus()
{
    // clang-format off
    QMenu *font = addMenu(QStringLiteral("FontMenu"), QStringLiteral("Font"));
    // One member with index 0 creates the family, so that addFamilyMember has a group and a home
    // menu to work with later.
    addFamilyItem(font, QStringLiteral("FontFontName"), QStringLiteral("FontName"), 0);
    QMenu *size = addMenu(QStringLiteral("SizeMenu"), QStringLiteral("Size"));
    addFamilyItem(size, QStringLiteral("SizeFontSize"), QStringLiteral("FontSize"), 0);
    // clang-format on
}

void MenuBar::buildWindowMenu()
{
    // Each bar builds its own actions here under the same names, so an item found through one bar
    // is not the one shown in another.
    QMenu *window = addMenu(QStringLiteral("WindowMenu"), QStringLiteral("Window"));
    // clang-format off
    addItem(window, QStringLiteral("WindowKLVPlan"), QStringLiteral("Kalvora"), QString(), Kind::Plain, windowIcon("PlanIcon16.png"));
    addItem(window, QStringLiteral("WindowESCCalculator"), QStringLiteral("ESC Calculator"), QString(), Kind::Plain, windowIcon("CalculatorIcon16.png"));
    addItem(window, QStringLiteral("WindowCourseCalendar"), QStringLiteral("Course Calendar"), QString(), Kind::Plain, windowIcon("CalendarIcon16.png"));
    addItem(window, QStringLiteral("WindowPatientDatabase"), QStringLiteral("Patient Database"), QString(), Kind::Plain, windowIcon("DatabaseIcon16.png"));
    addItem(window, QStringLiteral("WindowDocumentPreview"), QStringLiteral("Document Preview"), QString(), Kind::Plain, windowIcon("PageIcon16.png"));
    addItem(window, QStringLiteral("WindowBEDGraphs"), QStringLiteral("BED Graphs"), QString(), Kind::Plain, windowIcon("PlotIcon16.png"));
    // clang-format on
}

void MenuBar::buildHelpMenu()
{
    QMenu *help = addMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    // clang-format off
    addItem(help, QStringLiteral("HelpReadMe"), QStringLiteral("KLV Read Me..."));
    // Numbered 5 and 6 to stay apart from the separators of the File and Edit menus, because item
    // searches the whole bar.
    addSeparator(help, QStringLiteral("UntitledSeparator5"));
    addItem(help, QStringLiteral("HelpLocal"), QStringLiteral("Local User Guide..."));
    addItem(help, QStringLiteral("HelpInternet"), QStringLiteral("Internet User Guide..."));
    addSeparator(help, QStringLiteral("UntitledSeparator6"));
    addItem(help, QStringLiteral("HelpUpdates"), QStringLiteral("Check For Updates..."));
    // clang-format on
}

// The bars live for the whole run (their menus are shared by the windows that show them).

AppMenuBar *AppMenuBar::instance()
{
    // The static is a pointer, so no destructor runs at exit, when the QApplication that the menus
    // need may be gone. The first call has to come after the QApplication is made, as it creates
    // widgets. The same holds for the other bars below.
    static AppMenuBar *bar = new AppMenuBar;
    return bar;
}

AppMenuBar::AppMenuBar() : MenuBar(QStringLiteral("AppMenuBar"))
{
    // The order of the build calls is the order of the titles from left to right.
    buildFileMenu(QStringLiteral("Print..."));
    buildEditMenu(QStringLiteral("Clear"));
    buildWindowMenu();
    buildHelpMenu();
}

KLVMenuBar *KLVMenuBar::instance()
{
    static KLVMenuBar *bar = new KLVMenuBar;
    return bar;
}

KLVMenuBar::KLVMenuBar() : MenuBar(QStringLiteral("KLVMenuBar"))
{
    buildFileMenu(QStringLiteral("Print Kalvora..."), PlanItems);
    buildEditMenu(QStringLiteral("Clear"));
    // Found by name, so buildEditMenu has to run first; otherwise this is null and addSeparator
    // would use it.
    QMenu *edit = menu(QStringLiteral("EditMenu"));
    // clang-format off
    addSeparator(edit, QStringLiteral("UntitledSeparator4"));
    addItem(edit, QStringLiteral("EditCutCourse"), QStringLiteral("Cut Course"), QStringLiteral("Cmd+Shift+X"));
    addItem(edit, QStringLiteral("EditCopyCourse"), QStringLiteral("Copy Course"), QStringLiteral("Cmd+Shift+C"));
    addItem(edit, QStringLiteral("EditPasteCourse"), QStringLiteral("Paste Course"), QStringLiteral("Cmd+Shift+V"));
    addItem(edit, QStringLiteral("EditClearCourse"), QStringLiteral("Clear Course"));
    // clang-format on
    buildWindowMenu();
    buildHelpMenu();
}

ESCMenuBar *ESCMenuBar::instance()
{
    static ESCMenuBar *bar = new ESCMenuBar;
    return bar;
}

ESCMenuBar::ESCMenuBar() : MenuBar(QStringLiteral("ESCMenuBar"))
{
    buildFileMenu(QStringLiteral("Print ESC Results..."));
    buildEditMenu(QStringLiteral("&Delete"));
    QMenu *edit = menu(QStringLiteral("EditMenu"));
    // clang-format off
    addSeparator(edit, QStringLiteral("UntitledSeparator4"));
    // Has the same name as the plan bar's Copy Course under another caption, so code that goes by
    // names meets one name on both bars.
    addItem(edit, QStringLiteral("EditCopyCourse"), QStringLiteral("Copy ESC"), QStringLiteral("Cmd+Shift+C"));
    // clang-format on
    buildWindowMenu();
    buildHelpMenu();
}

PreviewMenuBar *PreviewMenuBar::instance()
{
    static PreviewMenuBar *bar = new PreviewMenuBar;
    return bar;
}

PreviewMenuBar::PreviewMenuBar() : MenuBar(QStringLiteral("PreviewMenuBar"))
{
    // Differs from AppMenuBar just in the caption of EditClear.
    buildFileMenu(QStringLiteral("Print..."));
    buildEditMenu(QStringLiteral("&Delete"));
    buildWindowMenu();
    buildHelpMenu();
}

CalendarMenuBar *CalendarMenuBar::instance()
{
    static CalendarMenuBar *bar = new CalendarMenuBar;
    return bar;
}

CalendarMenuBar::CalendarMenuBar() : MenuBar(QStringLiteral("CalendarMenuBar"))
{
    buildFileMenu(QStringLiteral("Print Calendar..."), HolidayItems);
    buildEditMenu(QStringLiteral("&Delete"));
    // Called between Edit and Window to place the Font and Size menus there.
    buildFontAndSizeMenus();
    buildWindowMenu();
    buildHelpMenu();
}

PatientDatabaseMenuBar *PatientDatabaseMenuBar::instance()
{
    static PatientDatabaseMenuBar *bar = new PatientDatabaseMenuBar;
    return bar;
}

PatientDatabaseMenuBar::PatientDatabaseMenuBar() : MenuBar(QStringLiteral("PatientDatabaseMenuBar"))
{
    buildFileMenu(QStringLiteral("Print Database Query..."));
    buildEditMenu(QStringLiteral("&Delete"));
    // clang-format off
    QMenu *email = addMenu(QStringLiteral("EmailMenu"), QStringLiteral("Email"));
    addItem(email, QStringLiteral("EmailSendToDoctor"), QStringLiteral("Send to Doctor"));
    addItem(email, QStringLiteral("EmailSendtoResident"), QStringLiteral("Send to Resident"));
    addItem(email, QStringLiteral("EmailSendtoPlanner"), QStringLiteral("Send to Planner"));
    addItem(email, QStringLiteral("EmailSendDailyNow"), QStringLiteral("Send Next Scheduled Mail Now"));
    QMenu *options = addMenu(QStringLiteral("OptionsMenu"), QStringLiteral("Options"));
    // Given a parent menu, so menu finds it by name, but menus does not list it and it gets no
    // title in the bar.
    QMenu *outlook = addMenu(QStringLiteral("Options2WeekOutlook"), QStringLiteral("2 Week Outlook"), options);
    addItem(outlook, QStringLiteral("WeekOutlookAutomatic"), QStringLiteral("Automatic"));
    addItem(outlook, QStringLiteral("WeekOutlookManual"), QStringLiteral("Manual"));
    // clang-format on
    buildWindowMenu();
    buildHelpMenu();
}

PlotMenuBar *PlotMenuBar::instance()
{
    static PlotMenuBar *bar = new PlotMenuBar;
    return bar;
}

PlotMenuBar::PlotMenuBar() : MenuBar(QStringLiteral("PlotMenuBar"))
{
    // The same menus as the calendar's bar, without the holiday items and with a general print
    // caption.
    buildFileMenu(QStringLiteral("Print..."));
    buildEditMenu(QStringLiteral("&Delete"));
    buildFontAndSizeMenus();
    buildWindowMenu();
    buildHelpMenu();
}
