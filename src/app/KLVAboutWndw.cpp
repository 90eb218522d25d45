/*
 * Builds the fixed-size about window, keeps its clock running and checks for a newer version on
 * request. A one-second timer asks the canvas to repaint, the canvas calls the static DrawClock,
 * and ClockGeometry does the arithmetic for it. The timer starts when the visible window is
 * activated and stops when it closes. CheckVersion can outlast the window, so after its wait it
 * reaches the members only through a QPointer.
 */
#include "app/KLVAboutWndw.h"

#include "app/core/ClockGeometry.h"
#include "app/core/MakerInfo.h"
#include "app/core/VersionCheck.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "model/Version.h"
#include "widgets/CentredLabel.h"
#include "widgets/LayoutFont.h"
#include "widgets/MenuBar.h"
#include "widgets/ProgressWheel.h"
#include "widgets/WindowFrame.h"
#include "widgets/core/Pictures.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {

const QString kWebTag = QStringLiteral("Click this button to connect to the Kalvora web site.");

// The about window's backdrop.
class AboutContent : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QImage backdrop = Pictures::image(QStringLiteral("KLVAboutBkg550x350.png"));
        // Without the picture the labels still get a plain white ground.
        if (backdrop.isNull())
            p.fillRect(rect(), Qt::white);
        else
            p.drawImage(0, 0, backdrop);
    }
};

// Hands its own size to DrawClock, so the geometry follows the widget and not a constant in the
// drawing code.
class ClockCanvasWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Drawn only while the window is visible.
        if (!window()->isVisible())
            return;
        QPainter p(this);
        KLVAboutWndw::DrawClock(p, width(), height());
    }
};

// Gives the three buttons one look: text only, and out of the tab order through Qt::NoFocus. The
// parent owns the button.
QToolButton *bevelButton(QWidget *parent, const char *name, const QString &caption,
                         const QRect &geometry, const QString &tag)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setFont(layoutFont(10));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(geometry);
    button->setToolTip(tag);
    return button;
}

} // namespace

KLVAboutWndw::KLVAboutWndw()
{
    setObjectName(QStringLiteral("KLVAboutWndw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Kalvora"));
    // CustomizeWindowHint drops the default title-bar buttons; just the title and the close box
    // are asked for, as the window has a single size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    AppMenuBar::instance()->install(this);

    auto *content = new AboutContent(this);
    content->setObjectName(QStringLiteral("content"));
    setCentralWidget(content);
    content->setFixedSize(550, 350);
    // The layout now dictates the window's size: the fixed 550 x 350 content plus what the menu
    // bar takes. The user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    m_clockCanvas = new ClockCanvasWidget(content);
    m_clockCanvas->setObjectName(QStringLiteral("ClockCanvas"));
    m_clockCanvas->setGeometry(28, 34, 128, 128);
    m_clockCanvas->setFocusPolicy(Qt::NoFocus);
    m_clockCanvas->setToolTip(QStringLiteral("Click to show regimen calendar"));

    m_staticText1 = centredLabel(content, "StaticText1",
                                 QStringLiteral("Kalvora was written by\nthe Kalvora authors\n"
                                                "Department of Radiation Oncology\n"
                                                "for clinicians and physicists\n"
                                                "who plan fractionated radiotherapy"),
                                 12, QRect(149, 221, 260, 82), true);
    m_urlBtn = bevelButton(content, "URLBtn", MakerInfo::webSiteCaption(), QRect(360, 310, 170, 24),
                           kWebTag);
    m_staticText2 = centredLabel(
        content, "StaticText2",
        QStringLiteral("The biologically effective dose (BED) is a quantity by which radiotherapy "
                       "fractionation regimens may be intercompared. Kalvora implements "
                       "linear-quadratic (LQ), hypothetical linear-quadratic-linear (LQ-L), and "
                       "historic KLV (NSD) models for fitting radiation dose-response curves."),
        10, QRect(20, 173, 510, 40), true);
    m_urlBtn1 = bevelButton(content, "URLBtn1", MakerInfo::institutionCaption(),
                            QRect(20, 310, 150, 24), kWebTag);
    // Just a first text: Event_Open replaces it at the end of this constructor.
    m_version = centredLabel(content, "Version", QStringLiteral("Version 1.1.1"), 12,
                             QRect(179, 146, 329, 20), true);
    m_urlBtn3 = bevelButton(content, "URLBtn3", QStringLiteral("Check for updates"),
                            QRect(211, 310, 120, 24),
                            QStringLiteral("Click this button to connect to the Kalvora web site "
                                           "to see if your version of Kalvora is up to date."));
    m_progressWheel = new ProgressWheel(content);
    m_progressWheel->setObjectName(QStringLiteral("ProgressWheel1"));
    // Ends 7 pixels left of the update button (188 + 16 = 204 against 211) and shares its centre
    // line (314 + 8 = 310 + 12). It stays hidden until CheckVersion shows it.
    m_progressWheel->setGeometry(188, 314, 16, 16);
    m_progressWheel->hide();

    m_timer.setInterval(1000);
    m_timer.setSingleShot(false);
    // qOverload<> picks the update() without arguments. It schedules a paint and does not draw at
    // once.
    connect(&m_timer, &QTimer::timeout, m_clockCanvas, qOverload<>(&QWidget::update));
    connect(m_urlBtn, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(MakerInfo::webServer())); });
    connect(m_urlBtn1, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(MakerInfo::institutionSite())); });
    connect(m_urlBtn3, &QToolButton::clicked, this, &KLVAboutWndw::CheckVersion);

    // Settles the size before centring, which works from size(). availableGeometry leaves out task
    // bars and panels.
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    Event_Open();
}

KLVAboutWndw::~KLVAboutWndw() { }

void KLVAboutWndw::Init()
{
    // CheckVersion fills both from a reply, so they stay empty until a check succeeds.
    pathName.clear();
    fileName.clear();
}

void KLVAboutWndw::Event_Open()
{
    Init();
    // Called from the constructor, while the window is still hidden, this takes the stop branch;
    // event() starts the timer later.
    if (isVisible())
        m_timer.start();
    else
        m_timer.stop();
    m_version->setText(QStringLiteral("Version %1").arg(VersionText()));
}

bool KLVAboutWndw::event(QEvent *event)
{
    // Starting a running timer would begin its second anew and delay the next tick, hence the
    // isActive test on repeated activations.
    if (event->type() == QEvent::WindowActivate && isVisible() && !m_timer.isActive())
        m_timer.start();
    return QMainWindow::event(event);
}

void KLVAboutWndw::closeEvent(QCloseEvent *event)
{
    // Deletion on close is deferred, so the ticks are ended here and not left to the destructor.
    m_timer.stop();
    QMainWindow::closeEvent(event);
}

// Paints from back to front: face, hour and minute hands, the two pictures, second hand, then the
// caps over the point where the hands cross. Changing the order changes what covers what. A
// picture that cannot be loaded is skipped and the rest is still drawn.
void KLVAboutWndw::DrawClock(QPainter &g, int width, int height)
{
    const DateTime now = DateTime::now();
    const ClockGeometry clock
        = ClockGeometry::compute(width, height, now.hour(), now.minute(), now.second());

    const QImage face = Pictures::image(QStringLiteral("clock4.png"), true);
    if (!face.isNull())
        g.drawImage(0, 0, face);

    g.setRenderHint(QPainter::Antialiasing, false);
    // Pen and brush share a colour, so the outline counts as part of the narrow hand.
    g.setPen(Module1::gClockHandBlueC);
    g.setBrush(Module1::gClockHandBlueC);
    g.drawPolygon(clock.hourHand.data(), int(clock.hourHand.size()));
    g.drawPolygon(clock.minuteHand.data(), int(clock.minuteHand.size()));

    // The pictures are moved along with the hands but not turned, so they stay upright at any time
    // of day.
    const QImage beta = Pictures::image(QStringLiteral("Beta.png"), true);
    if (!beta.isNull())
        g.drawImage(clock.betaCorner, beta);
    const QImage alpha = Pictures::image(QStringLiteral("alpha.png"), true);
    if (!alpha.isNull())
        g.drawImage(clock.alphaCorner, alpha);

    g.setPen(Module1::gGoldC);
    g.drawLine(clock.secondHand);

    // Without a pen the ellipses fill just their 5 x 5 and 3 x 3 rectangles; an outline would make
    // them a pixel larger.
    g.setPen(Qt::NoPen);
    g.setBrush(Module1::gClockBlueC);
    g.drawEllipse(clock.outerCap);
    g.setBrush(Module1::gLightBlueC);
    g.drawEllipse(clock.innerCap);
}

void KLVAboutWndw::CheckVersion()
{
    // The disabled button already blocks a second click; this also covers calls that do not come
    // from the button.
    if (VersionCheck::Running())
        return;
    // The window may be closed (and deleted) while the check waits or a message is up.
    QPointer<KLVAboutWndw> self(this);
    // Puts the wheel and button back on both ways out below, and does nothing if the window has
    // gone.
    const auto finish = [self] {
        if (!self)
            return;
        self->m_progressWheel->hide();
        self->m_urlBtn3->setEnabled(true);
    };
    m_urlBtn3->setEnabled(false);
    m_progressWheel->show();

    // Always reported, a current version too; the newer-version text has no full stop.
    VersionCheck::Messages texts;
    texts.newer = QStringLiteral("A newer version (%1) of this application is available for "
                                 "download");
    texts.download = QStringLiteral("You can download it at %1.");
    texts.failed = QStringLiteral("This application has detected an error while trying to "
                                  "connect to the world wide web. Please check your settings and "
                                  "try again.");
    texts.reportCurrent = true;
    // With no network no request is made: a default Result goes to showResult, and finish still
    // restores the button.
    if (!VersionCheck::NetworkAvailable()) {
        VersionCheck::showResult(VersionCheck::Result(), texts);
        finish();
        return;
    }
    const VersionCheck::Result result
        = VersionCheck::Check(MakerInfo::versionInfoUrl(), Module1::gPrefs.updatesTimeout);
    // A failed check keeps the fields of the earlier reply. self is tested because the window may
    // have been deleted during Check.
    if (self && result.outcome != VersionCheck::Outcome::Failed) {
        self->fileName = result.fields.field2;
        self->pathName = result.fields.field3;
    }
    // Needs nothing from the window, so the outcome is reported even after it was closed.
    VersionCheck::showResult(result, texts);
    // Comes after showResult, so the button stays disabled until that call returns.
    finish();
}
