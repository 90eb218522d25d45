/*
 * Paints small custom controls and turns left presses on the arrow ones into signals. Those act as
 * the button goes down and emit pressed() first, so a listener can finish with the field being
 * edited, which keeps the keyboard focus. What fills a pop-up menu or the canvas comes from
 * std::function members the owner sets, and an unset one is skipped. The helper at the end presses
 * or releases course buttons to follow gCourseNum.
 */
#include "widgets/SmallControls.h"

#include "model/Module1.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

void drawTriangle(QPainter &p, const QRectF &r, bool upward, const QColor &colour)
{
    const qreal cx = r.center().x();
    // The height equals half the base, so the sides slope at 45 degrees. Limiting the base by
    // twice the height keeps the shape inside r: 20 x 6 gives half = min(20, 12) / 2 - 1 = 5, a
    // triangle 10 wide and 5 high.
    const qreal half = qMin(r.width(), r.height() * 2) / 2.0 - 1;
    const qreal h = half;
    const qreal top = r.center().y() - h / 2;
    QPolygonF tri;
    if (upward)
        tri << QPointF(cx - half, top + h) << QPointF(cx + half, top + h) << QPointF(cx, top);
    else
        tri << QPointF(cx - half, top) << QPointF(cx + half, top) << QPointF(cx, top + h);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tri);
}

} // namespace

UpDownArrows::UpDownArrows(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void UpDownArrows::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal mid = r.center().y();
    const QColor face = palette().color(QPalette::Button);
    p.setPen(palette().color(QPalette::Mid));
    p.setBrush(m_pressed == 1 ? face.darker(130) : face);
    p.drawRoundedRect(QRectF(r.left(), r.top(), r.width(), mid - r.top()), 2, 2);
    p.setBrush(m_pressed == -1 ? face.darker(130) : face);
    p.drawRoundedRect(QRectF(r.left(), mid, r.width(), r.bottom() - mid), 2, 2);
    const QColor glyph = isEnabled() ? palette().color(QPalette::ButtonText)
                                     : palette().color(QPalette::Disabled, QPalette::ButtonText);
    drawTriangle(p, QRectF(r.left() + 3, r.top() + 3, r.width() - 6, mid - r.top() - 6), true,
                 glyph);
    drawTriangle(p, QRectF(r.left() + 3, mid + 3, r.width() - 6, r.bottom() - mid - 6), false,
                 glyph);
}

void UpDownArrows::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Set before the signals, since it decides which one follows and which half is drawn dark. At
    // a height of 21, y = 10 is up and y = 11 is down.
    m_pressed = event->position().y() < height() / 2.0 ? 1 : -1;
    update();
    emit pressed();
    if (m_pressed == 1)
        emit up();
    else
        emit down();
}

void UpDownArrows::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = 0;
    update();
}

PopupArrow::PopupArrow(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PopupArrow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawTriangle(p, QRectF(rect()), false,
                 isEnabled() ? palette().color(QPalette::WindowText)
                             : palette().color(QPalette::Disabled, QPalette::WindowText));
}

void PopupArrow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    emit pressed();
    QMenu menu(this);
    if (construct)
        construct(&menu);
    if (menu.isEmpty())
        return;
    // exec() blocks until the menu closes and gives null when nothing was chosen. An action owned
    // by this local menu dies on return, so receivers must use the item during the signal and not
    // keep it.
    if (QAction *chosen = menu.exec(mapToGlobal(QPoint(0, height()))))
        emit triggered(chosen);
}

BevelButton::BevelButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Push buttons in a QDialog are auto-default otherwise, and Return could then click this one.
    setAutoDefault(false);
    setDefault(false);
}

void BevelButton::setLeftIcon(const QImage &icon)
{
    m_icon = icon;
    update();
}

void BevelButton::paintEvent(QPaintEvent *event)
{
    if (m_icon.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    const int iconTop = (height() - 16) / 2;
    p.drawImage(QRect(4, iconTop, 16, 16), m_icon);
    p.setFont(font());
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // 24 is the 4 pixel margin, the 16 pixel icon and a 4 pixel gap; 28 adds a right margin of 4.
    p.drawText(QRect(24, 0, width() - 28, height()), Qt::AlignCenter, text());
}

Canvas::Canvas(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::paintEvent(QPaintEvent *event)
{
    // Stored before paint runs, so the callback can limit its drawing to paintRegion().
    m_paintRegion = event->region();
    QPainter p(this);
    if (!backdrop.isNull())
        p.drawImage(rect(), backdrop);
    if (paint)
        paint(p);
}

namespace Module1 {

void Update1CourseBtn(QAbstractButton *button, qint32 course)
{
    if (!button)
        return;
    // A click does not toggle a BevelButton, so when the course goes from 1 to 2 this has to run
    // for both buttons: one is released, the other pressed.
    if (button->isChecked() && course != gCourseNum)
        button->setChecked(false);
    else if (!button->isChecked() && course == gCourseNum)
        button->setChecked(true);
}

} // namespace Module1
