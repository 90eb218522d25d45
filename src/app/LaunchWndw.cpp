/*
 * Draws a small start-up panel, centred on the primary screen, with one message line over a
 * backdrop picture. The caller sets the text through Message() and then calls UpdateWindow to
 * bring it to the screen.
 */
#include "app/LaunchWndw.h"

#include "widgets/LayoutFont.h"
#include "widgets/core/Pictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

LaunchWndw::LaunchWndw()
    : QWidget(nullptr,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("LaunchWndw"));
    setWindowTitle(QStringLiteral("KLV"));
    setFixedSize(500, 225);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("Message"));
    m_message->setGeometry(20, 186, 460, 20);
    m_message->setFont(layoutFont(12));
    // Fixed black, because the text lies on the artwork and not on a themed background.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_message->setPalette(palette);
    Init();
}

LaunchWndw::~LaunchWndw() { }

void LaunchWndw::Init()
{
    offset = 0;
}

void LaunchWndw::UpdateWindow()
{
    // Lets the window system map and expose the panel (input waits), then paints at once.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // repaint() draws before it returns, whereas update() would only queue a paint event for
    // later.
    repaint();
}

void LaunchWndw::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QImage backdrop = Pictures::image(QStringLiteral("KLVNewLaunchBkg500x225.png"));
    // The pale fill keeps the black message readable when the picture cannot be loaded.
    if (backdrop.isNull())
        p.fillRect(rect(), QColor(236, 242, 250));
    else
        p.drawImage(0, 0, backdrop);
}
