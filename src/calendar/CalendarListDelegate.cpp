#include "calendar/CalendarListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

bool oneLine(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

} // namespace

void CalendarListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (lean && fusion()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (paintPlain(painter, opt))
            return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool CalendarListDelegate::fusion() const
{
    const QStyle *style = QApplication::style();
    if (style != m_style) {
        m_style = style;
        m_fusion
            = style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    }
    return m_fusion && qApp->styleSheet().isEmpty();
}

bool CalendarListDelegate::paintPlain(QPainter *painter, const QStyleOptionViewItem &opt) const
{
    constexpr QStyle::State kAwkward = QStyle::State_Selected | QStyle::State_HasFocus
        | QStyle::State_Editing | QStyle::State_MouseOver;
    if (opt.state & kAwkward)
        return false;
    if (opt.features
        & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
           | QStyleOptionViewItem::WrapText))
        return false;
    if (opt.direction != Qt::LeftToRight || !opt.showDecorationSelected
        || opt.decorationPosition != QStyleOptionViewItem::Left || !oneLine(opt.text))
        return false;

    // The text's box: the whole cell, less the focus frame's margin and one pixel each side.
    const QWidget *widget = opt.widget;
    const int margin
        = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    QPointF at;
    if (!opt.text.isEmpty()) {
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        if (layout.lineCount() != 1 || line.naturalTextWidth() > textRect.width())
            return false; // cut short with an ellipsis: the style's own way
        const QSize size = layout.boundingRect().size().toSize();
        at = QPointF(
            textRect.x(),
            QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, size, textRect)
                .top());
    }

    painter->save();
    if (painter->hasClipping())
        painter->setClipRect(opt.rect, Qt::IntersectClip);
    else
        painter->setClipRect(opt.rect);
    if (opt.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        painter->setBrushOrigin(opt.rect.topLeft());
        painter->fillRect(opt.rect, opt.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group
            = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, QPalette::Text));
        layout.draw(painter, at);
    }
    painter->restore();
    return true;
}
