/*
 * Paints its colour as a box with darker top and left edges and lighter bottom and right ones, and
 * reports a left press through a callback.
 */
#include "plotsettings/ColourSwatch.h"

#include <QMouseEvent>
#include <QPainter>

ColourSwatch::ColourSwatch(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ColourSwatch::setFill(const QColor &colour)
{
    m_fill = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The last pixel column and row: a width of 18 gives r = 17.
    const int r = width() - 1, b = height() - 1;
    p.fillRect(rect(), m_fill);
    p.setPen(QColor(76, 76, 76));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(QColor(179, 179, 179));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
}

void ColourSwatch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pressed)
        pressed();
    event->accept();
}
