#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

// Writes to a control that leave it alone when it already shows the value. Every recalculation
// refreshes the whole window, and each write of an unchanged text or colour would still lay the
// text out again, resolve the palette against the style and repaint the control.
namespace ChangedOnly {

inline void setText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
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
