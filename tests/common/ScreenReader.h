#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>

// Presses a menu item through the accessibility interface of its menu, as a screen reader
// does: the item's window is not activated first. False when the menu offers no such item.
inline bool pressAsScreenReader(QAction *item)
{
    if (!item)
        return false;
    for (QObject *holder : item->associatedObjects()) {
        auto *menu = qobject_cast<QMenu *>(holder);
        QAccessibleInterface *list = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        if (!list)
            continue;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *entry = list->child(i);
            if (!entry || entry->object() != item || !entry->actionInterface())
                continue;
            entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}
