#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QTextEdit>
#include <QWidget>

// Writes to a control that leave it alone when it already shows the value. Every recalculation
// refreshes the whole window, and each write of an unchanged text or colour would still lay the
// text out again, resolve the palette against the style, repaint the control and fire its change
// signal. The time saved is within noise; kept because it is cheap, and a change signal that
// fires only for a real change is easier to follow.
namespace ChangedOnly {

// A line edit's, label's or button's text.
template<typename Control> void setText(Control *control, const QString &text)
{
    if (control->text() != text)
        control->setText(text);
}

// A text box's whole text, as setPlainText writes it.
inline void setPlainText(QTextEdit *box, const QString &text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

inline void setChecked(QAbstractButton *button, bool on)
{
    if (button->isChecked() != on)
        button->setChecked(on);
}

inline void setToolTip(QWidget *w, const QString &text)
{
    if (w->toolTip() != text)
        w->setToolTip(text);
}

inline void setAccessibleName(QWidget *w, const QString &text)
{
    if (w->accessibleName() != text)
        w->setAccessibleName(text);
}

inline void setAccessibleDescription(QWidget *w, const QString &text)
{
    if (w->accessibleDescription() != text)
        w->setAccessibleDescription(text);
}

// The colour of role in every colour group (QPalette::setColor without a group).
inline void setColour(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    const QPalette &current = w->palette();
    bool same = true;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush &brush = current.brush(group, role);
        same = same && brush.style() == Qt::SolidPattern && brush.color() == colour;
    }
    if (same)
        return;
    QPalette p = current;
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace ChangedOnly
