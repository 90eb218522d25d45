/*
 * Paints list cells by a short way built on a single text layout and hands the rest to
 * QStyledItemDelegate. paint first asks fusion whether the short way suits the style in use;
 * plainOption then reads the item's roles into a copy of the option, and paintPlain draws from
 * that copy. Either of the two answers false at the first thing it does not reproduce, before the
 * painter is touched, so the default delegate can still draw the cell from the start. Resolved
 * fonts and the style's name are kept in mutable members, because painting is const.
 */
#include "calendar/CalendarListDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace {

// Each of these characters can start a second line, which the single-line layout in paintPlain has
// no room for; an empty text passes.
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
        // A copy, because plainOption may have filled in part of it before it gives up, and the
        // default delegate must start from the view's own option.
        QStyleOptionViewItem opt = option;
        QColor text;
        if (plainOption(&opt, &text, index) && paintPlain(painter, opt, text))
            return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool CalendarListDelegate::plainOption(QStyleOptionViewItem *opt, QColor *text,
                                       const QModelIndex &index) const
{
    // What the default delegate takes from the item, read for a cell of text alone: any other
    // kind of value is left to it.
    const auto given = [](const QVariant &v) { return v.isValid() && !v.isNull(); };
    if (given(index.data(Qt::CheckStateRole)) || given(index.data(Qt::DecorationRole)))
        return false;
    const QVariant display = index.data(Qt::DisplayRole);
    if (given(display)) {
        if (display.metaType() != QMetaType::fromType<QString>())
            return false;
        opt->features |= QStyleOptionViewItem::HasDisplay;
        opt->text = displayText(display, opt->locale);
    }
    const QVariant font = index.data(Qt::FontRole);
    if (given(font)) {
        if (font.metaType() != QMetaType::fromType<QFont>())
            return false;
        opt->font = resolvedFont(font.value<QFont>(), opt->font);
    }
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (given(alignment)) {
        // An alignment stored as a plain number fails this test and is left to the default
        // delegate.
        if (alignment.metaType() != QMetaType::fromType<Qt::Alignment>())
            return false;
        opt->displayAlignment = alignment.value<Qt::Alignment>();
    }
    // A missing value gives an empty brush and still succeeds, a colour becomes a solid brush, and
    // another type turns the cell away.
    const auto brush = [](const QVariant &v, QBrush *out) {
        *out = QBrush();
        if (!v.isValid())
            return true;
        if (v.metaType() == QMetaType::fromType<QBrush>())
            *out = v.value<QBrush>();
        else if (v.metaType() == QMetaType::fromType<QColor>())
            *out = QBrush(v.value<QColor>());
        else
            return false;
        return true;
    };
    QBrush foreground;
    const QVariant fore = index.data(Qt::ForegroundRole);
    if (!brush(fore, &foreground) || !brush(index.data(Qt::BackgroundRole), &opt->backgroundBrush))
        return false;
    // The text's colour: the item's own in every state, else the list's.
    QPalette::ColorGroup group
        = (opt->state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    // Inactive applies only to an enabled cell: a disabled one keeps the Disabled colours whether
    // or not its window is active.
    if (group == QPalette::Normal && !(opt->state & QStyle::State_Active))
        group = QPalette::Inactive;
    *text = fore.isValid() ? foreground.color() : opt->palette.color(group, QPalette::Text);
    return true;
}

QFont CalendarListDelegate::resolvedFont(const QFont &item, const QFont &list) const
{
    // A font made anew looks its font engine up again when the cell is laid out: the few
    // fonts of the list are kept as resolved.
    const auto same = [](const QFont &a, const QFont &b) {
        // Fonts can compare equal and yet differ in which attributes were set explicitly.
        // resolve() takes the unset ones from the list's font, so the masks have to agree too.
        return a.resolveMask() == b.resolveMask() && a == b;
    };
    for (const KeptFont &k : m_fonts)
        if (same(k.item, item) && same(k.list, list))
            return k.resolved;
    // Bounds the linear search above: a ninth pair empties the store and starts it again. Fonts
    // are returned by value, so one already handed out is not affected.
    if (m_fonts.size() >= 8)
        m_fonts.clear();
    return m_fonts.emplace_back(KeptFont {item, list, item.resolve(list)}).resolved;
}

bool CalendarListDelegate::fusion() const
{
    const QStyle *style = QApplication::style();
    // The name is read again only when the style object is another one, while the style sheet is
    // checked on every call.
    if (style != m_style) {
        m_style = style;
        m_fusion
            = style && style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
    }
    return m_fusion && qApp->styleSheet().isEmpty();
}

bool CalendarListDelegate::paintPlain(QPainter *painter, const QStyleOptionViewItem &opt,
                                      const QColor &text) const
{
    // Each of these states can change a cell's look, by a highlight or a focus frame for instance,
    // and nothing below draws that.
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
    // With a metric of 2 the margin is 3, so a cell 100 pixels wide leaves 94 for the text.
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);

    QTextOption textOption;
    // ManualWrap breaks only at explicit line separators, and oneLine has ruled those out, so the
    // whole text lands in the one line created below.
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    // The glyphs shaped for the line are drawn as they are, not shaped again.
    layout.setCacheEnabled(true);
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
        // The layout has aligned the line across the box's width already, so x is just the box's
        // left edge. Only the height is placed here: a text 16 high, centred in a row of 20,
        // starts 2 below the top.
        at = QPointF(
            textRect.x(),
            QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, size, textRect)
                .top());
    }

    painter->save();
    // An existing clip is narrowed, not replaced, or the cell could paint outside the area the
    // caller allowed.
    if (painter->hasClipping())
        painter->setClipRect(opt.rect, Qt::IntersectClip);
    else
        painter->setClipRect(opt.rect);
    if (opt.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = painter->brushOrigin();
        // A patterned brush then starts at the cell's own corner, wherever the row is scrolled to.
        painter->setBrushOrigin(opt.rect.topLeft());
        painter->fillRect(opt.rect, opt.backgroundBrush);
        painter->setBrushOrigin(origin);
    }
    if (!opt.text.isEmpty()) {
        painter->setPen(text);
        layout.draw(painter, at);
    }
    painter->restore();
    return true;
}
