#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// One of the program's menu bars: its menus and items are built once, in the bar's
// constructor, and every window that installs the bar shows the same menus and items. An
// item's objectName is its name; menu titles carry their menu's name; the members of a family
// share one name, sit in one QActionGroup and hold their index in data().
class MenuBar : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Plain, About, ApplicationMenu, Preferences, Quit };

    ~MenuBar() override;

    QString barName() const { return objectName(); }

    // Gives window a menu bar showing this bar's menus; the window owns the QMenuBar.
    QMenuBar *install(QMainWindow *window);

    QList<QMenu *> menus() const; // the bar's menus, left to right
    // A menu (or submenu) by its name; null when the bar has none of that name.
    QMenu *menu(const QString &name) const;
    // An item by its name (the first member of a family); null when there is none.
    QAction *item(const QString &name) const;
    // A family member by name and index.
    QAction *item(const QString &name, int index) const;
    QActionGroup *family(const QString &name) const;

    // Appends a member to a family after its last member. text comes from data, so "&" is
    // shown as it is.
    QAction *addFamilyMember(const QString &name, const QString &text, int index);
    // Removes every member of a family.
    void clearFamily(const QString &name);

    // "&" doubled, for a text from data that becomes a caption.
    static QString escapeText(QString text);
    // Appends an item showing a text from data; the text itself travels in the item's data,
    // where dataText reads it back (empty for no item).
    static QAction *addDataItem(QMenu *menu, const QString &text);
    static QString dataText(const QAction *item);

    // Checks the font family item named fontName ("&" shown as it is) and the size item of
    // sizeIndex into sizes; an index out of range checks the first item, the standard size.
    void checkFontAndSizeMenus(const QString &fontName, qint32 sizeIndex,
                               const QList<qint32> &sizes) const;

    // The window whose menu an item is: the active window when its bar holds the item, else
    // the one shown window whose bar holds it (an item pressed from outside, as a screen reader
    // does, while another window is active); the active window when that is not one window.
    static QWidget *windowOf(const QAction *item);

    // Where triggered items go (the application sets it).
    using Router = std::function<void(QAction *)>;
    static void setRouter(Router router);
    static void route(QAction *item);

protected:
    explicit MenuBar(const QString &barName);

    QMenu *addMenu(const QString &name, const QString &caption, QMenu *parentMenu = nullptr);
    // shortcut in the portable notation with "Cmd" for the command key, as "Cmd+Shift+P".
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption,
                     const QString &shortcut = QString(), Kind kind = Kind::Plain,
                     const QIcon &icon = QIcon());
    void addSeparator(QMenu *menu, const QString &name);
    QAction *addFamilyItem(QMenu *menu, const QString &name, const QString &caption, int index);

    // The menus most bars share.
    enum FileExtras { NoExtras = 0, PlanItems = 1, HolidayItems = 2 };
    void buildFileMenu(const QString &printCaption, int extras = NoExtras);
    void buildEditMenu(const QString &clearCaption);
    void buildFontAndSizeMenus();
    void buildWindowMenu();
    void buildHelpMenu();

private:
    QList<QPointer<QMenu>> m_menus; // top-level menus in order
    QList<QPointer<QMenu>> m_allMenus; // with submenus
};

// The seven bars, each built on its first request.
class AppMenuBar : public MenuBar
{
public:
    static AppMenuBar *instance();

private:
    AppMenuBar();
};

class KLVMenuBar : public MenuBar
{
public:
    static KLVMenuBar *instance();

private:
    KLVMenuBar();
};

class ESCMenuBar : public MenuBar
{
public:
    static ESCMenuBar *instance();

private:
    ESCMenuBar();
};

class PreviewMenuBar : public MenuBar
{
public:
    static PreviewMenuBar *instance();

private:
    PreviewMenuBar();
};

class CalendarMenuBar : public MenuBar
{
public:
    static CalendarMenuBar *instance();

private:
    CalendarMenuBar();
};

class PatientDatabaseMenuBar : public MenuBar
{
public:
    static PatientDatabaseMenuBar *instance();

private:
    PatientDatabaseMenuBar();
};

class PlotMenuBar : public MenuBar
{
public:
    static PlotMenuBar *instance();

private:
    PlotMenuBar();
};
