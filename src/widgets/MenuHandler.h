#pragma once

#include <QString>

// A window that handles items of its menu bar. The router offers every chosen item to the
// front window's handler first, by the item's name (and a family member's index, else -1);
// returning true ends the dispatch, false passes the item on to the application.
class MenuHandler
{
public:
    virtual ~MenuHandler() = default;
    virtual bool handleMenuItem(const QString &name, int index) = 0;
    // Runs before a menu of the window's bar opens: rewrite captions, set check marks,
    // enable or disable items.
    virtual void updateMenus() { }
};
