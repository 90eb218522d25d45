#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

class QStyle;

// The course list's painter. A cell of plain text (no tick, no icon, not selected, focused,
// hovered or edited, one line, left to right, not cut short) is drawn as the Fusion style draws
// it, from one layout of its text; any other cell, or any other style, is left to the default
// delegate.
class CalendarListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // Off: every cell is drawn by the default delegate (tests compare the two).
    bool lean = true;

private:
    // The option of a cell of text alone and its text's colour; false for another kind of cell.
    bool plainOption(QStyleOptionViewItem *option, QColor *text, const QModelIndex &index) const;
    // Draws a plain cell; false, having drawn nothing, when it is not one.
    bool paintPlain(QPainter *painter, const QStyleOptionViewItem &option,
                    const QColor &text) const;
    bool fusion() const;
    // The item's font resolved against the list's.
    QFont resolvedFont(const QFont &item, const QFont &list) const;

    struct KeptFont
    {
        QFont item, list, resolved;
    };
    mutable std::vector<KeptFont> m_fonts;

    mutable const QStyle *m_style = nullptr; // the application style last looked at
    mutable bool m_fusion = false;
};
