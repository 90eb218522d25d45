#pragma once

// Driving the cells of a staff list editor as a user does, and reading records back.

#include "model/PersonClass.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QList>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

namespace StaffCells {

// One line per record: name|email|days|address.
inline QStringList described(const QList<PersonClass> &persons)
{
    QStringList out;
    for (const PersonClass &p : persons)
        out << p.name + '|' + (p.email ? "yes" : "no") + '|' + p.mailDays + '|' + p.address;
    return out;
}

inline void clickCell(QTableWidget *list, int row, int column)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row, column)).center());
}

// The open cell editor of a list, or nullptr.
inline QLineEdit *openEditor(const QTableWidget *list)
{
    for (QLineEdit *e : list->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into the open cell editor, replacing its text, and leaves it open (no Return).
inline bool typeAndLeaveOpen(QTableWidget *list, const QString &text)
{
    QLineEdit *editor = openEditor(list);
    if (!editor)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QCoreApplication::sendPostedEvents();
    return openEditor(list) == editor;
}

} // namespace StaffCells
