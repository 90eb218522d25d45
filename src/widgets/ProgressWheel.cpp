/*
 * Draws eight dots on a circle and fades them by age, so the darkest seems to run clockwise. A 100
 * ms timer moves it on by one dot, a full turn in 0.8 s, and runs only between the show and hide
 * events.
 */
#include "widgets/ProgressWheel.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int kDots = 8;
}

ProgressWheel::ProgressWheel(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kDots;
        update();
    });
}

void ProgressWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = qMin(width(), height()) / 2.0;
    const double dot = qMax(1.0, radius / 3.5);
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2 * M_PI * i / kDots;
        // Steps since dot i was the darkest; adding kDots keeps it from going negative. With
        // m_step 1 and i 3 it is 6, for an alpha of 255 - 168 = 87; the oldest, 7, still has 59.
        const int age = (m_step - i + kDots) % kDots;
        p.setBrush(QColor(60, 60, 60, 255 - age * 28));
        const QPointF at = centre + QPointF(std::sin(angle), -std::cos(angle)) * (radius - dot);
        p.drawEllipse(at, dot * 0.8, dot * 0.8);
    }
}

void ProgressWheel::showEvent(QShowEvent *)
{
    m_timer.start();
}

void ProgressWheel::hideEvent(QHideEvent *)
{
    m_timer.stop();
}
