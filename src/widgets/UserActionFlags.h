#pragma once

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstddef>

class QLineEdit;

namespace UserActionFlags {

// The control whose press or key sets a user-action flag of Window, by name.
template<class Window> struct FlagBinding
{
    const char *control;
    bool Window::*flag;
};

// The entry of a binding table (entries with a `control` name) for a control, by its object
// name; nullptr for none.
template<class Binding, std::size_t N>
const Binding *bindingFor(const Binding (&table)[N], const QObject *control)
{
    if (!control)
        return nullptr;
    const QString name = control->objectName();
    for (const Binding &b : table)
        if (name == QLatin1String(b.control))
            return &b;
    return nullptr;
}

// The binding of the control an event went to: the control itself or, for a list whose clicks
// arrive on its viewport, the list; control becomes the bound one.
template<class Binding, std::size_t N>
const Binding *targetBinding(const Binding (&table)[N], QObject *&control)
{
    if (const Binding *b = bindingFor(table, control))
        return b;
    if (control && control->parent()) {
        if (const Binding *b = bindingFor(table, control->parent())) {
            control = control->parent();
            return b;
        }
    }
    return nullptr;
}

// True for an event that would change a control without setting its user-action flag, which
// the window's event filter swallows: the wheel over a pop-up menu (no press came first), and
// an arrow key on a radio button (it moves the check to a neighbour whose flag was never
// set). Either would leave the control showing a choice the data does not hold.
bool changesWithoutFlag(QObject *watched, QEvent *event);

// The event the Edit menu sends a focused control before its Undo, Cut, Paste or Clear edits
// the control: a window's event filter takes it as the user's key on that control.
QEvent::Type menuEditEvent();

// Tells control that the Edit menu is about to edit it; its window's filter sets its flag.
void announceMenuEdit(QObject *control);

// True for an event by which the user acts on a control (a press, a double click, a key or an
// edit from the Edit menu): it sets the control's user-action flag.
bool isUserAction(const QEvent *event);

// Writes text into the field as if typed there: its change handler runs with the field's flag
// set and applies the text as an edit. The flag is cleared afterwards, so one the handler did
// not take (the text was already there) cannot make a later write from code look like an edit.
void typeInto(QLineEdit *field, bool &flag, const QString &text);

} // namespace UserActionFlags
