/*
 * Sorts the events a window's filter sees into those that mark a control as changed by the user
 * and those to be dropped, and lets code pose as the user for menu edits and typed text.
 */
#include "widgets/UserActionFlags.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

namespace UserActionFlags {

bool changesWithoutFlag(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel)
        return qobject_cast<QComboBox *>(watched) != nullptr;
    if (event->type() != QEvent::KeyPress || !qobject_cast<QRadioButton *>(watched))
        return false;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

QEvent::Type menuEditEvent()
{
    // registerEventType() gives a new number per call, so the first is kept for sender and filter
    // to agree on.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void announceMenuEdit(QObject *control)
{
    QEvent event(menuEditEvent());
    QCoreApplication::sendEvent(control, &event);
}

bool isUserAction(const QEvent *event)
{
    const QEvent::Type type = event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
        || type == QEvent::KeyPress || type == menuEditEvent();
}

void typeInto(QLineEdit *field, bool &flag, const QString &text)
{
    // setText() runs the change handler before it returns, so the flag must be up first.
    flag = true;
    field->setText(text);
    flag = false;
}

} // namespace UserActionFlags
