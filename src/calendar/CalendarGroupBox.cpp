#include "calendar/CalendarGroupBox.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

namespace {

// The Fusion frame's picture and its border, as the style draws it around the box.
constexpr int kBorder = 6;
constexpr int kTopMargin = 3; // between the title line and the frame

// The one shade inside the Fusion frame's border, premultiplied; invalid when the picture is
// missing or not of one shade inside.
const QColor &frameShade()
{
    static const QColor shade = [] {
        const QImage picture
            = QPixmap(
                  QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))
                  .toImage()
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (picture.width() <= 2 * kBorder || picture.height() <= 2 * kBorder)
            return QColor();
        const QRgb first = picture.pixel(kBorder, kBorder);
        for (int y = kBorder; y < picture.height() - kBorder; ++y)
            for (int x = kBorder; x < picture.width() - kBorder; ++x)
                if (picture.pixel(x, y) != first)
                    return QColor();
        // A fill of this colour must blend as the picture's pixel does.
        const QRgb plain = qUnpremultiply(first);
        if (qPremultiply(plain) != first)
            return QColor();
        return QColor::fromRgba(plain);
    }();
    return shade;
}

} // namespace

QRect CalendarGroupBox::interior()
{
    const Shape shape {size(), title(), font(), style(), isCheckable()};
    if (m_known && shape == m_shape)
        return m_interior;
    m_shape = shape;
    m_known = true;
    m_interior = QRect();
    if (!frameShade().isValid() || isFlat()
        || style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        return m_interior;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect frame
        = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
    // The frame starts below the title line (or less far down without a title); a pixel more
    // each side keeps clear of the border's edge.
    const int top = qMax(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight),
                         option.fontMetrics.height())
        + kTopMargin;
    QRect inside = frame.adjusted(kBorder + 1, top + kBorder + 1, -kBorder - 1, -kBorder - 1);
    for (const QStyle::SubControl part : {QStyle::SC_GroupBoxLabel, QStyle::SC_GroupBoxCheckBox}) {
        const QRect r = style()->subControlRect(QStyle::CC_GroupBox, &option, part, this);
        if (r.isValid() && r.intersects(inside))
            inside.setTop(r.bottom() + 2);
    }
    m_interior = inside.isValid() ? inside : QRect();
    return m_interior;
}

void CalendarGroupBox::paintEvent(QPaintEvent *event)
{
    if (lean) {
        const QRect inside = interior();
        if (!inside.isEmpty() && inside.contains(event->region().boundingRect())) {
            QPainter painter(this);
            for (const QRect &r : event->region())
                painter.fillRect(r, frameShade());
            return;
        }
    }
    QGroupBox::paintEvent(event);
}
