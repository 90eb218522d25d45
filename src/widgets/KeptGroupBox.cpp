/*
 * Paints a group box from an image kept between paints. paintEvent compares the present Look with
 * the one stored beside the image, renders a new image through draw when they differ, and copies
 * the exposed rectangles from it. With the caches off, the same draw goes straight to the widget.
 */
#include "widgets/KeptGroupBox.h"

#include "model/KeptCaches.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

KeptGroupBox::KeptGroupBox(const QString &title, QWidget *parent) : QGroupBox(title, parent)
{
    // Both draw and the copied picture cover the whole exposed area, so Qt need not erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

KeptGroupBox::Look KeptGroupBox::lookNow() const
{
    // In the order of Look's fields. Whatever the drawing depends on must be listed, or a stale
    // picture stays on screen.
    return {size(),
            devicePixelRatioF(),
            palette().cacheKey(),
            font(),
            title(),
            style(),
            isActiveWindow(),
            isEnabled(),
            isCheckable(),
            isChecked(),
            isFlat(),
            layoutDirection(),
            KeptCaches::generation()};
}

void KeptGroupBox::draw(QPainter &g, const QRegion &area)
{
    const QBrush background = palette().brush(backgroundRole());
    for (const QRect &r : area)
        g.fillRect(r, background);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &g, this);
}

void KeptGroupBox::paintEvent(QPaintEvent *event)
{
    QPainter g(this);
    if (!KeptCaches::enabled()) {
        m_picture = QImage();
        draw(g, event->region());
        return;
    }
    const Look look = lookNow();
    if (m_picture.isNull() || !(look == m_look)) {
        // In device pixels, so a sharp screen gets a sharp frame.
        QImage picture(size() * look.ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.ratio);
        {
            // As a painter of the widget starts.
            QPainter p(&picture);
            p.setPen(palette().color(foregroundRole()));
            p.setBrush(palette().brush(backgroundRole()));
            p.setFont(font());
            p.setLayoutDirection(layoutDirection());
            draw(p, QRegion(rect()));
        }
        // The painter's block has closed by now: an image must not be moved while being painted
        // on.
        m_picture = std::move(picture);
        m_look = look;
    }
    // Source rectangles count image pixels: at ratio 2, (10, 5, 20, 8) in the widget reads (20,
    // 10, 40, 16).
    const qreal ratio = m_picture.devicePixelRatio();
    for (const QRect &r : event->region())
        g.drawImage(QRectF(r), m_picture,
                    QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}
