/*
 * Lays out a logo on the left and, on the right, the distributor's details, its services and a
 * button that opens its web site. Everything is built once in the constructor from MakerInfo's
 * texts.
 */
#include "app/NorvantWndw.h"

#include "app/core/MakerInfo.h"
#include "widgets/CentredLabel.h"
#include "widgets/LayoutFont.h"
#include "widgets/MenuBar.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/Pictures.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// Paints nothing when the logo cannot be loaded, so the window's own background shows there.
class LogoCanvas : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QImage logo = Pictures::image(QStringLiteral("NorvantLogo200x200.png"), true);
        if (logo.isNull())
            return;
        QPainter p(this);
        p.drawImage(0, 0, logo);
    }
};

} // namespace

NorvantWndw::NorvantWndw()
{
    setObjectName(QStringLiteral("NorvantWndw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Norvant"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    AppMenuBar::instance()->install(this);
    QWidget *content = WindowFrame::setContent(this, 480, 252, true);

    m_canvas = new LogoCanvas(content);
    m_canvas->setObjectName(QStringLiteral("Canvas1"));
    m_canvas->setGeometry(20, 14, 200, 200);
    m_canvas->setFocusPolicy(Qt::NoFocus);

    // The empty string becomes a blank second line, since join puts a line break between the
    // entries.
    const QStringList distributor
        = {QStringLiteral("Kalvora is distributed by"), QString(), MakerInfo::legalName(),
           MakerInfo::townStateCountry(), QStringLiteral("email: ") + MakerInfo::contactEmail()};
    // The right column starts 40 pixels after the logo (20 + 200 = 220) and ends at 460, which
    // leaves the same 20-pixel margin as on the left.
    m_staticText1 = centredLabel(content, "StaticText1", distributor.join(QLatin1Char('\n')), 12,
                                 QRect(260, 14, 200, 82));
    m_urlBtn = new QToolButton(content);
    m_urlBtn->setObjectName(QStringLiteral("URLBtn"));
    m_urlBtn->setText(MakerInfo::webSiteCaption());
    m_urlBtn->setFont(layoutFont(10));
    m_urlBtn->setFocusPolicy(Qt::NoFocus);
    m_urlBtn->setGeometry(260, 208, 200, 24);
    m_urlBtn->setToolTip(QStringLiteral("Click this button to visit the Norvant web site."));
    // The address is read at each click but the caption only once, so a later setWebServer changes
    // where the button leads and not what it says.
    connect(m_urlBtn, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(MakerInfo::webServer())); });
    m_staticText2
        = centredLabel(content, "StaticText2", MakerInfo::services().join(QLatin1Char('\n')), 12,
                       QRect(260, 108, 200, 82));
}

NorvantWndw::~NorvantWndw() { }
