#pragma once

#include <QList>
#include <QPair>

#include <functional>

class QObject;
class QString;
class QTreeWidget;
class QWidget;

// Windows built from a table of controls at pixel geometry.
namespace ControlTable {

enum class Kind {
    GroupBox,
    Label,
    Arrow,
    Bevel,
    Radio,
    Field,
    Check,
    Menu,
    Separator,
    Canvas,
    Arrows,
    List,
    Push,
    TextArea
};

enum : unsigned { kRight = 1, kBold = 2, kDisabled = 4, kDefaultSize = 8, kCentre = 16 };

struct ControlDef
{
    // With a tab index and no tool tip.
    constexpr ControlDef(const char *name, Kind kind, const char *parent, int left, int top,
                         int width, int height, int tab, const char *text, int textSize,
                         unsigned flags, const char *picture)
        : name(name)
        , kind(kind)
        , parent(parent)
        , left(left)
        , top(top)
        , width(width)
        , height(height)
        , tab(tab)
        , text(text)
        , textSize(textSize)
        , flags(flags)
        , tip(nullptr)
        , picture(picture)
    { }
    // With a tool tip; focus follows creation order.
    constexpr ControlDef(const char *name, Kind kind, const char *parent, int left, int top,
                         int width, int height, const char *text, int textSize, unsigned flags,
                         const char *tip, const char *picture)
        : name(name)
        , kind(kind)
        , parent(parent)
        , left(left)
        , top(top)
        , width(width)
        , height(height)
        , tab(0)
        , text(text)
        , textSize(textSize)
        , flags(flags)
        , tip(tip)
        , picture(picture)
    { }

    const char *name;
    Kind kind;
    const char *parent; // nullptr: the window
    int left, top, width, height, tab;
    const char *text; // caption, text, or menu rows separated by "|"
    int textSize; // points; 0 for controls without text
    unsigned flags;
    const char *tip;
    const char *picture; // icon or backdrop file
};

// Makes the widget of a kind only one window has (or its own form of a shared kind); nullptr
// leaves the kind to makeControl.
using OwnKind
    = std::function<QWidget *(const ControlDef &def, QWidget *parent, const QString &text)>;

// Makes one control as a child of its parent (found by name under content), with its caption,
// font, tool tip, geometry in content coordinates and enabled state, filtered by filter.
QWidget *makeControl(const ControlDef &def, QWidget *content, QObject *filter,
                     const OwnKind &ownKind = {});

// A list of fixed columns in rows of 15 pixels, without scroll bars, one row selectable.
QTreeWidget *makeFixedList(QWidget *parent, int columns);
// The same set-up on a list made by the caller (a list class of its own).
void setUpFixedList(QTreeWidget *list, int columns);

// Focus follows the widgets in the order given.
void chainTabOrder(const QList<QWidget *> &widgets);

// Focus follows the tab indices among the children of one parent, parents in creation order.
void applyTabOrder(const QList<QPair<int, QWidget *>> &tabs);

} // namespace ControlTable
