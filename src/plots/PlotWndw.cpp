#include "plots/PlotWndw.h"

#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "plots/core/PlotFileActions.h"
#include "plots/core/PlotFrame.h"
#include "plots/core/PlotPage.h"
#include "plots/core/PlotTypes.h"
#include "plotsettings/PlotSettingsWndw.h"
#include "printing/core/PageProducers.h"
#include "printing/core/PageRecord.h"
#include "widgets/ChangedOnly.h"
#include "widgets/LayoutFont.h"
#include "widgets/MenuBar.h"
#include "widgets/Printing.h"
#include "widgets/WindowFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QBackingStore>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

const QString kFontFamily = QStringLiteral("FontFontName");
const QString kSizeFamily = QStringLiteral("SizeFontSize");

// The canvas hands its paint to the window.
class PlotCanvas : public QWidget
{
public:
    PlotCanvas(PlotWndw *window, QWidget *parent) : QWidget(parent), m_window(window)
    {
        setObjectName(QStringLiteral("Canvas1"));
        setFocusPolicy(Qt::NoFocus);
        // The background is filled here, and only under a plot that leaves some of it showing.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter g(this);
        const bool fills = PlotCore::fillsItsRectangle(Module1::gWhichPlot);
        if (!fills)
            g.fillRect(event->rect(), palette().brush(backgroundRole()));
        // Drawn on the window's own pixels (not grabbed), the plot puts down what changed only.
        QBackingStore *store = backingStore();
        const bool onScreen
            = store && g.paintEngine() && g.paintEngine()->paintDevice() == store->paintDevice();
        const PlotCore::ShownCanvas shown(this, onScreen,
                                          fills && event->region() == QRegion(rect()));
        m_window->Canvas1_Paint(g, width(), height());
    }

private:
    PlotWndw *m_window;
};

void restorePlaceholders()
{
    MenuBar *bar = PlotMenuBar::instance();
    bar->clearFamily(QStringLiteral("FontFontName"));
    bar->addFamilyMember(QStringLiteral("FontFontName"), QStringLiteral("FontName"), 0);
    bar->clearFamily(QStringLiteral("SizeFontSize"));
    bar->addFamilyMember(QStringLiteral("SizeFontSize"), QStringLiteral("FontSize"), 0);
}

} // namespace

PlotWndw::PlotWndw()
{
    setObjectName(QStringLiteral("PlotWndw"));
    setWindowTitle(QStringLiteral("Graphs"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowFrame::setCloseAndMinimiseButtons(this);
    PlotMenuBar::instance()->install(this);
    m_content = WindowFrame::setContent(this, 490, 560, false, QSize(490, 560));
    setMaximumSize(32000, 32000);
    CreateControls();

    WindowHooks::plot().position = WindowFrame::positionHooks(this, true);
    {
        // Not the size its own canvas posts: the window shows that already.
        using namespace PlanNotices;
        PlanListener::listen(
            this, &PlotWndw::planChanged, PlanListener::WhileHidden::Collect,
            ~Parts(PatientList | Outlook | ShownDocument | PageSetup | Database | PlotSize));
    }
    // The page needs nothing of the window: it stays registered when the window closes.
    PlotCore::RegisterPlotPage();
    PlotCore::InstallFileActions();

    Init();
}

PlotWndw::~PlotWndw()
{
    WindowHooks::plot() = {};
    PlotCore::RemoveFileActions();
    // The bar outlives the window: back to its one placeholder member per menu.
    if (m_menusFilled)
        restorePlaceholders();
}

void PlotWndw::CreateControls()
{
    // Positions in content coordinates, also for the controls inside the group box.
    m_groupBox = new QGroupBox(m_content);
    m_groupBox->setObjectName(QStringLiteral("GroupBoxTop"));
    m_groupBox->setGeometry(20, 20, 450, 50);

    m_documentMenu = new QComboBox(m_groupBox);
    m_documentMenu->setObjectName(QStringLiteral("DocumentMenu"));
    m_documentMenu->setGeometry(75 - 20, 34 - 20, 284, 20);
    m_documentMenu->setFont(layoutFont(12));
    m_documentMenu->addItems(PlotCore::plotNames());
    m_documentMenu->setToolTip(QStringLiteral("Selects the plot type."));
    m_documentMenu->setAccessibleName(QStringLiteral("Plot:"));
    m_documentMenu->installEventFilter(this);
    connect(m_documentMenu, &QComboBox::currentIndexChanged, this,
            [this] { DocumentMenu_Change(); });

    m_plotLabel = new QLabel(QStringLiteral("Plot:"), m_groupBox);
    m_plotLabel->setObjectName(QStringLiteral("StaticText1"));
    m_plotLabel->setGeometry(32 - 20, 34 - 20, 35, 20);
    m_plotLabel->setFont(layoutFont(12));
    m_plotLabel->setBuddy(m_documentMenu);

    m_settingsBtn = new QPushButton(QStringLiteral("Settings..."), m_groupBox);
    m_settingsBtn->setObjectName(QStringLiteral("SettingsBtn"));
    m_settingsBtn->setGeometry(371 - 20, 34 - 20, 90, 20);
    m_settingsBtn->setFont(layoutFont(12));
    m_settingsBtn->setAutoDefault(false);
    connect(m_settingsBtn, &QPushButton::clicked, this, [this] { SettingsBtn_Action(); });

    m_canvas = new PlotCanvas(this, m_content);
    m_canvas->setGeometry(20, 90, 450, 450);

    m_canvasSize = new QLabel(QStringLiteral("450x450"), m_content);
    m_canvasSize->setObjectName(QStringLiteral("CanvasSize"));
    m_canvasSize->setGeometry(20, 543, 100, 15);
    m_canvasSize->setFont(layoutFont(10));
}

void PlotWndw::Init()
{
    m_fonts = QFontDatabase::families();
    UpdateMenu();
    UpdateSizeDisplay();
}

// Once for each window, when it first shows (a window made hidden at start-up leaves the
// shared bar alone): the bar keeps one set of members, rebuilt here.
void PlotWndw::fillFontAndSizeMenus()
{
    if (m_menusFilled)
        return;
    m_menusFilled = true;
    MenuBar *bar = PlotMenuBar::instance();
    bar->clearFamily(kFontFamily);
    bar->addFamilyMember(kFontFamily, QStringLiteral("System"), 0);
    for (int k = 0; k < m_fonts.size(); ++k)
        bar->addFamilyMember(kFontFamily, m_fonts[k], k + 1);
    bar->clearFamily(kSizeFamily);
    bar->addFamilyMember(kSizeFamily, QStringLiteral("Standard"), 0);
    for (int i = 1; i < Module1::gFontSizes.size(); ++i)
        bar->addFamilyMember(kSizeFamily, QString::number(Module1::gFontSizes[i]), i);
    for (const QString &family : {kFontFamily, kSizeFamily})
        if (QActionGroup *group = bar->family(family))
            for (QAction *a : group->actions())
                a->setCheckable(true);
}

void PlotWndw::Event_EnableMenuItems()
{
    MenuBar *bar = PlotMenuBar::instance();
    bar->checkFontAndSizeMenus(Module1::gFontName, Module1::gFontSizeIndex, Module1::gFontSizes);
}

bool PlotWndw::handleMenuItem(const QString &name, int index)
{
    if (name == kFontFamily)
        return _FontFontName_Action(index);
    if (name == kSizeFamily)
        return _SizeFontSize_Action(index);
    return false;
}

bool PlotWndw::_FontFontName_Action(int index)
{
    if (index <= 0 || index > m_fonts.size())
        Module1::gFontName = QStringLiteral("System");
    else
        Module1::gFontName = m_fonts[index - 1];
    PlanNotices::post(PlanNotices::PlotSettings);
    return true;
}

bool PlotWndw::_SizeFontSize_Action(int index)
{
    Module1::gFontSizeIndex = std::clamp<qint32>(index, 0, qint32(Module1::gFontSizes.size()) - 1);
    PlanNotices::post(PlanNotices::PlotSettings);
    return true;
}

void PlotWndw::UpdateMenu()
{
    ++m_updateMenuRuns;
    selectCurrentPlot();
}

void PlotWndw::selectCurrentPlot()
{
    // Blocked: a selection from code is no choice of the user.
    const QSignalBlocker block(m_documentMenu);
    const int index = Module1::gWhichPlot;
    m_documentMenu->setCurrentIndex(index >= 0 && index < m_documentMenu->count() ? index : -1);
}

void PlotWndw::UpdatePlots()
{
    ++m_updatePlotsRuns;
    // Whoever set gWhichPlot, the menu names the plot drawn.
    selectCurrentPlot();
    m_canvas->update();
    describePlot();
}

void PlotWndw::describePlot()
{
    // A hidden window is described when it is shown.
    if (!isVisible() || !m_canvas)
        return;
    const int width = m_canvas->width(), height = m_canvas->height();
    const int dotsPerMeter = qRound(m_canvas->logicalDpiX() / 0.0254);
    const Printing::PageRecord drawn
        = Printing::recordDrawing(m_canvas->size(), dotsPerMeter, [width, height](QPainter &g) {
              PlotCore::drawPlot(Module1::gWhichPlot, g, 0, 0, width, height);
          });
    ChangedOnly::setAccessibleName(m_canvas, m_documentMenu->currentText());
    ChangedOnly::setAccessibleDescription(m_canvas, drawn.texts().join(QLatin1Char('\n')));
}

void PlotWndw::planChanged(PlanNotices::Parts)
{
    UpdateMenu();
    UpdatePlots();
}

bool PlotWndw::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_documentMenu && event->type() == QEvent::Wheel)
        return true; // scrolling over the window does not change the plot
    return QMainWindow::eventFilter(watched, event);
}

// Every change the menu reports is the user's (a mouse, the keyboard, an accessibility
// action): the selections from code are made with its signals blocked.
void PlotWndw::DocumentMenu_Change()
{
    const int index = m_documentMenu->currentIndex();
    if (index < 0)
        return;
    Module1::gWhichPlot = index;
    update();
    PlanNotices::post(PlanNotices::PlotSettings);
}

void PlotWndw::SettingsBtn_Action()
{
    PlotSettingsWndw::ShowModal(this);
    PlanNotices::post(PlanNotices::PlotSettings);
}

void PlotWndw::Canvas1_Paint(QPainter &g, int width, int height)
{
    PlotCore::drawPlot(Module1::gWhichPlot, g, 0, 0, width, height);
    // The plot page is laid out at the plot's last drawn size.
    if (Module1::gPlotWidth != width || Module1::gPlotHeight != height) {
        Module1::gPlotWidth = width;
        Module1::gPlotHeight = height;
        PlanNotices::post(PlanNotices::PlotSize);
    }
}

void PlotWndw::showEvent(QShowEvent *event)
{
    fillFontAndSizeMenus();
    selectCurrentPlot(); // gWhichPlot may have changed while the window was hidden
    QMainWindow::showEvent(event);
    describePlot();
}

void PlotWndw::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    HandleResize();
}

void PlotWndw::HandleResize()
{
    if (!m_content || !m_canvas)
        return;
    const int w = m_content->width(), h = m_content->height();
    m_canvasSize->move(20, h - 17);
    m_groupBox->resize(std::max(0, w - 40), 50);
    m_canvas->resize(std::max(0, w - 40), std::max(0, h - 110));
    UpdateSizeDisplay();
    UpdateWindowStates();
    describePlot();
}

void PlotWndw::UpdateSizeDisplay()
{
    m_canvasSize->setText(QString::number(m_canvas->width()) + QLatin1Char('x')
                          + QString::number(m_canvas->height()));
}

void PlotWndw::UpdateWindowStates()
{
    Module1::gWindowsStates.PlotWndwTop = geometry().top();
    Module1::gWindowsStates.PlotWndwLeft = geometry().left();
    Module1::gWindowsStates.PlotWndwWidth = m_content->width();
    Module1::gWindowsStates.PlotWndwHeight = m_content->height();
}

void PlotWndw::closeEvent(QCloseEvent *event)
{
    UpdateWindowStates();
    QMainWindow::closeEvent(event);
}
