/*
 * Draws a line edit's panel from a kept image and narrows the repaint after a text change to the
 * text area. The event filter stores the region of each paint; drawPrimitive then takes it and
 * either copies pixels or draws through the base style and takes a new picture. subElementRect
 * records the text area, which setText compares with the opaque part of that picture. All this
 * state describes one field, so a style instance must not be shared between fields.
 */
#include "esc/KeptPanelStyle.h"

#include "model/KeptCaches.h"

#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <cmath>
#include <utility>

KeptPanelStyle::KeptPanelStyle(QStyle *base) : QProxyStyle(base) { }

// The base is created anew by name because QProxyStyle takes ownership of it; passing
// field->style() would hand over a style that others may use. setStyle does not take ownership, so
// the field is made the parent.
KeptPanelStyle *KeptPanelStyle::install(QLineEdit *field)
{
    QStyle *base = QStyleFactory::create(field->style()->name());
    if (!base)
        return nullptr;
    auto *style = new KeptPanelStyle(base);
    style->setParent(field);
    field->setStyle(style);
    field->installEventFilter(style);
    return style;
}

bool KeptPanelStyle::eventFilter(QObject *watched, QEvent *event)
{
    // drawPrimitive is given no region, so it is noted here, before the field handles the event.
    if (event->type() == QEvent::Paint)
        m_area = static_cast<QPaintEvent *>(event)->region();
    return QProxyStyle::eventFilter(watched, event);
}

QRect KeptPanelStyle::opaque(const QWidget *field) const
{
    // After a resize the picture is stale until the next paint, hence the comparison with the
    // field's present rectangle.
    if (!KeptCaches::enabled() || m_picture.isNull() || m_look.rect != field->rect()
        || m_look.generation != KeptCaches::generation())
        return QRect();
    return m_opaque;
}

void KeptPanelStyle::setText(QLineEdit *field, const QString &text)
{
    if (field->text() == text)
        return;
    const QRect contents = m_contents;
    // A field whose updates are already off must take the plain path, or clearing the attribute
    // below would switch them on again.
    const bool quiet = !contents.isEmpty() && opaque(field).contains(contents)
        && field->updatesEnabled() && !field->hasFocus() && !field->hasSelectedText();
    if (quiet)
        field->setAttribute(Qt::WA_UpdatesDisabled, true);
    field->setText(text);
    if (!quiet)
        return;
    // The attribute is cleared directly because setUpdatesEnabled(true) would schedule a repaint
    // of the whole field.
    field->setAttribute(Qt::WA_UpdatesDisabled, false);
    field->update(contents);
}

void KeptPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const
{
    if (element != PE_PanelLineEdit || !widget) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Taking the region out makes it serve one draw only; a call without a new paint event finds
    // it empty and draws in full.
    const QRegion area = std::exchange(m_area, QRegion());
    if (!KeptCaches::enabled()) {
        m_picture = QImage();
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const Look look = lookOf(option, widget);
    if (!m_picture.isNull() && look == m_look && !area.isEmpty()
        && m_opaque.contains(area.boundingRect())) {
        // Opaque pixels: drawing them is a copy, as the panel drawn anew gives.
        const qreal ratio = m_picture.devicePixelRatio();
        // The source rectangle is in image pixels: at ratio 1.5, an offset of 10 from the panel's
        // corner reads from pixel 15.
        for (const QRect &r : area)
            painter->drawImage(QRectF(r), m_picture,
                               QRectF(QPointF(r.topLeft() - option->rect.topLeft()) * ratio,
                                      QSizeF(r.size()) * ratio));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A paint reaching beyond the opaque part is drawn in full, but the picture stays while the
    // look is the same.
    if (m_picture.isNull() || !(look == m_look))
        takePicture(option, widget, look);
}

QRect KeptPanelStyle::subElementRect(SubElement element, const QStyleOption *option,
                                     const QWidget *widget) const
{
    const QRect r = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_LineEditContents)
        m_contents = r;
    return r;
}

KeptPanelStyle::Look KeptPanelStyle::lookOf(const QStyleOption *option, const QWidget *widget)
{
    Look look {option->rect, option->state, option->direction, option->palette.cacheKey()};
    if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
        look.lineWidth = frame->lineWidth;
        look.midLineWidth = frame->midLineWidth;
        look.features = int(frame->features);
    }
    look.ratio = widget->devicePixelRatioF();
    look.generation = KeptCaches::generation();
    return look;
}

void KeptPanelStyle::takePicture(const QStyleOption *option, const QWidget *widget,
                                 const Look &look) const
{
    const QRect rect = option->rect;
    QImage picture(rect.size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(look.ratio);
    // Pixels the style leaves untouched keep alpha 0, so the scan below counts them as not opaque.
    picture.fill(Qt::transparent);
    {
        // As a painter of the widget starts.
        QPainter g(&picture);
        g.setPen(widget->palette().color(widget->foregroundRole()));
        g.setBrush(widget->palette().brush(widget->backgroundRole()));
        g.setFont(widget->font());
        g.translate(-rect.topLeft());
        QProxyStyle::drawPrimitive(PE_PanelLineEdit, option, &g, widget);
    }
    // The largest inset of the whole rectangle that is opaque throughout.
    const QRect pixels = picture.rect();
    int inset = 0;
    const auto opaqueWithin = [&picture](const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = r.left(); x <= r.right(); ++x)
                if (qAlpha(line[x]) != 255)
                    return false;
        }
        return true;
    };
    // With 24 rows and see-through pixels only in the outer two rings, insets 0 and 1 fail and 2
    // passes. If nothing passes, the loop ends at 12 and m_opaque becomes empty.
    while (2 * inset < std::min(pixels.width(), pixels.height())
           && !opaqueWithin(pixels.adjusted(inset, inset, -inset, -inset)))
        ++inset;
    // Rounding up keeps the logical rectangle inside the opaque pixels: inset 2 at ratio 1.5 gives
    // 2, not 1.
    const int logical = int(std::ceil(inset / look.ratio));
    m_opaque = 2 * inset < std::min(pixels.width(), pixels.height())
        ? rect.adjusted(logical, logical, -logical, -logical)
        : QRect();
    m_picture = std::move(picture);
    m_look = look;
}
