#include "printing/PreviewWndw.h"

#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "model/WindowHooks.h"
#include "printing/core/PageProducers.h"
#include "widgets/ChangedOnly.h"
#include "widgets/LayoutFont.h"
#include "widgets/MenuBar.h"
#include "widgets/Printing.h"
#include "widgets/SmallControls.h"
#include "widgets/UserActionFlags.h"
#include "widgets/WindowFrame.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <cmath>
#include <iterator>

namespace {

// clang-format off
// The documents by PreviewDocument code: the Document pop-up's item and the print item's text.
struct DocumentRow
{
    const char *item;
    const char *printText;
};
constexpr DocumentRow kDocuments[] = {
    {"Kalvora",          "Print Kalvora..."},
    {"ESC Calculator",   "Print ESC Results..."},
    {"Course Calendar",  "Print Calendar..."},
    {"Patient Database", "Print Database Query..."},
    {"Graphs",           "Print..."},
    {"Compare Courses",  "Print..."},
};
// clang-format on
constexpr int kDocumentCount = int(std::size(kDocuments));

constexpr int kPageTop = 40; // the canvas begins below the row of controls
constexpr int kBar = 15; // scroll bar thickness
// Free screen kept around a window sized to the page.
constexpr int kScreenSlack = 64;

// Height of the window's menu bar inside the window (none for a native bar).
int menuBarHeight(const QMainWindow *window)
{
    const QWidget *bar = window->menuWidget();
    if (!bar)
        return 0;
    if (auto *menuBar = qobject_cast<const QMenuBar *>(bar); menuBar && menuBar->isNativeMenuBar())
        return 0;
    return bar->sizeHint().height();
}

} // namespace

PreviewWndw::PreviewWndw()
{
    setObjectName(QStringLiteral("PreviewWndw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KLV Document Preview"));
    // Close and minimise boxes, no zoom box.
    WindowFrame::setCloseAndMinimiseButtons(this);
    PreviewMenuBar::instance()->install(this);
    m_content = WindowFrame::setContent(this, 640, 480, false, QSize(590, 200));
    setMaximumSize(32000, 32000);
    CreateControls();

    PlanListener::listen(this, &PreviewWndw::planChanged, PlanListener::WhileHidden::Drop);
    WindowHooks::PreviewWindow &hooks = WindowHooks::preview();
    hooks.adjustToPrinter = WindowFrame::hook(this, &PreviewWndw::AdjustToPrinter);
    hooks.position = WindowFrame::positionHooks(this, false);

    Event_Open();
}

PreviewWndw::~PreviewWndw()
{
    WindowHooks::preview() = {};
}

void PreviewWndw::CreateControls()
{
    QWidget *c = m_content;
    const QFont font = layoutFont(12);

    m_canvas = new Canvas(c);
    m_canvas->setObjectName(QStringLiteral("Canvas1"));
    m_canvas->setAccessibleName(QStringLiteral("Page"));
    m_canvas->paint = [this](QPainter &g) { Canvas1_Paint(g); };
    m_canvas->installEventFilter(this);

    const auto makeLabel = [c, &font](const char *name, const QString &text, QRect geometry,
                                      Qt::Alignment alignment) {
        auto *label = new QLabel(text, c);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(font);
        label->setAlignment(alignment | Qt::AlignVCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setGeometry(geometry);
        return label;
    };
    const auto makeMenu = [this, c, &font](const char *name, const QStringList &items,
                                           QRect geometry, const QString &tip) {
        auto *menu = new QComboBox(c);
        menu->setObjectName(QString::fromLatin1(name));
        menu->setFont(font);
        menu->addItems(items);
        menu->setGeometry(geometry);
        menu->setToolTip(tip);
        menu->installEventFilter(this);
        return menu;
    };
    const auto makeBar = [this, c](const char *name, Qt::Orientation orientation) {
        auto *bar = new QScrollBar(orientation, c);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(5);
        bar->setTracking(true);
        bar->setFocusPolicy(Qt::StrongFocus);
        bar->installEventFilter(this);
        return bar;
    };
    const auto makeButton
        = [c, &font](const char *name, const QString &text, QRect geometry, const QString &tip) {
              auto *button = new QPushButton(text, c);
              button->setObjectName(QString::fromLatin1(name));
              button->setFont(font);
              button->setGeometry(geometry);
              button->setToolTip(tip);
              button->setAutoDefault(false);
              return button;
          };

    // clang-format off
    m_pageMenu = makeMenu("PageMenu", {"1", "2", "3", "4"}, QRect(485, 10, 55, 20),
                          QStringLiteral("Selects the page to display for documents with more than one page."));
    m_pageLabel = makeLabel("StaticText1", QStringLiteral("Page:"), QRect(439, 10, 40, 20), Qt::AlignRight);
    m_numPagesText = makeLabel("NumPagesText", QStringLiteral("of ##"), QRect(548, 10, 49, 20), Qt::AlignLeft);
    QStringList documents;
    for (const DocumentRow &row : kDocuments)
        documents << QString::fromLatin1(row.item);
    m_documentMenu = makeMenu("DocumentMenu", documents, QRect(286, 10, 144, 20),
                              QStringLiteral("Selects the document to preview."));
    m_documentLabel = makeLabel("StaticText2", QStringLiteral("Document:"), QRect(209, 10, 71, 20), Qt::AlignRight);
    m_scrollBarV = makeBar("ScrollBarV", Qt::Vertical);
    m_scrollBarH = makeBar("ScrollBarH", Qt::Horizontal);
    m_printBtn = makeButton("PrintBtn", QStringLiteral("Print"), QRect(117, 10, 80, 20),
                            QStringLiteral("Prints the current document."));
    m_pageSetupBtn = makeButton("PageSetupBtn", QStringLiteral("Page Setup"), QRect(15, 10, 90, 20),
                                QStringLiteral("Opens the host operating system's page setup dialog."));
    // clang-format on
    m_pageLabel->setBuddy(m_pageMenu);
    m_documentLabel->setBuddy(m_documentMenu);
    m_pageMenu->setAccessibleName(QStringLiteral("Page:"));
    m_documentMenu->setAccessibleName(QStringLiteral("Document:"));
    m_scrollBarV->setAccessibleName(QStringLiteral("Scroll the page up and down"));
    m_scrollBarH->setAccessibleName(QStringLiteral("Scroll the page sideways"));

    QWidget *order[]
        = {m_pageMenu, m_documentMenu, m_scrollBarV, m_scrollBarH, m_printBtn, m_pageSetupBtn};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Its resizes, also the live ones of a drag, lay the page area out again.
    m_content->installEventFilter(this);

    connect(m_pageMenu, &QComboBox::currentIndexChanged, this, [this] { PageMenu_Change(); });
    connect(m_documentMenu, &QComboBox::currentIndexChanged, this,
            [this] { DocumentMenu_Change(); });
    connect(m_scrollBarV, &QScrollBar::valueChanged, this, [this] { ScrollBarV_ValueChanged(); });
    connect(m_scrollBarH, &QScrollBar::valueChanged, this, [this] { ScrollBarH_ValueChanged(); });
    // A user's step (arrow keys, page keys, the wheel, the arrows of the bar) reaches the
    // value through an action; one made from code does not.
    connect(m_scrollBarV, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            m_scrollStepV = true;
    });
    connect(m_scrollBarH, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            m_scrollStepH = true;
    });
    connect(m_printBtn, &QPushButton::clicked, this, [this] { PrintBtn_Action(); });
    connect(m_pageSetupBtn, &QPushButton::clicked, this, [this] { PageSetupBtn_Action(); });
}

// ---- window events -------------------------------------------------------------------------

void PreviewWndw::Event_Open()
{
    Init();
    const WindowsStateClass &stored = Module1::gWindowsStates;
    QRect g = geometry();
    if (stored.PreviewWndwTop != 0)
        g.moveTop(stored.PreviewWndwTop);
    if (stored.PreviewWndwLeft != 0)
        g.moveLeft(stored.PreviewWndwLeft);
    if (g.topLeft() != geometry().topLeft())
        setGeometry(g);
    AdjustToPrinter();
    UpdateControls();
}

void PreviewWndw::Event_Activate()
{
    UpdateControls();
}

bool PreviewWndw::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    // Before the window paints: the pixels that changed join what it paints.
    if (event->type() == QEvent::UpdateRequest && m_drawQueued)
        drawChangedPixels();
    return QMainWindow::event(event);
}

void PreviewWndw::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    HandleResize();
}

void PreviewWndw::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Client-area coordinates, as the window positions record places windows.
    Module1::gWindowsStates.PreviewWndwTop = geometry().top();
    Module1::gWindowsStates.PreviewWndwLeft = geometry().left();
}

void PreviewWndw::planChanged(PlanNotices::Parts parts)
{
    using namespace PlanNotices;
    // clang-format off
    const Parts shown = Module1::gWhichPreview == Printing::kPatientDatabaseDocument
        ? Parts(PatientList | PageSetup | Preferences | ShownDocument)
        : kAll & ~Parts(PatientList);
    // clang-format on
    if (!(parts & shown))
        return;
    Validate();
    if (parts & (ShownDocument | PageSetup))
        UpdateWindow();
    else
        refreshPage();
}

void PreviewWndw::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The data may have changed while the window was hidden.
    UpdateControls();
    // The arrow and page keys scroll the page from the start.
    if (m_scrollBarV->isVisible())
        m_scrollBarV->setFocus();
}

bool PreviewWndw::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (UserActionFlags::changesWithoutFlag(watched, event))
        return true;
    if (watched == m_content && type == QEvent::Resize) {
        HandleResize();
    } else if (watched == m_pageMenu || watched == m_documentMenu) {
        // Keys with Ctrl or Meta go to the menus.
        const bool userKey = type == QEvent::KeyPress
            && !(static_cast<QKeyEvent *>(event)->modifiers()
                 & (Qt::ControlModifier | Qt::MetaModifier));
        if (type == QEvent::MouseButtonPress || userKey)
            (watched == m_pageMenu ? pageNumDirty : previewWndwDirty) = true;
    } else if (watched == m_scrollBarV || watched == m_scrollBarH) {
        bool &dirty = watched == m_scrollBarV ? ScrollbarVDirty : ScrollbarHDirty;
        if (type == QEvent::MouseButtonPress)
            dirty = true;
        else if (type == QEvent::MouseMove
                 && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            dirty = true;
        else if (type == QEvent::Leave)
            dirty = false;
    } else if (watched == m_canvas && type == QEvent::Wheel) {
        // The wheel over the page works its bars.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        const bool sideways = std::abs(delta.x()) > std::abs(delta.y())
            || (wheel->modifiers() & Qt::ShiftModifier) || !m_scrollBarV->isEnabled();
        QScrollBar *bar = sideways ? m_scrollBarH : m_scrollBarV;
        if (bar->isEnabled() && bar->isVisible())
            QCoreApplication::sendEvent(bar, event);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool PreviewWndw::handleMenuItem(const QString &, int)
{
    // Every item is the application's; printing the preview prints its document.
    return false;
}

void PreviewWndw::updateMenus()
{
    if (QAction *print = PreviewMenuBar::instance()->item(QStringLiteral("FilePrint")))
        print->setText(printItemText(Module1::gWhichPreview));
}

QString PreviewWndw::printItemText(qint32 document)
{
    if (document < 0 || document >= kDocumentCount)
        return QStringLiteral("Print...");
    return QString::fromLatin1(kDocuments[document].printText);
}

// ---- sizing --------------------------------------------------------------------------------

void PreviewWndw::AdjustToPrinter()
{
    Module1::ValidatePrinter();
    if (!Module1::gPS.isValid())
        return;
    const QSize page = Printing::pageSize();
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QRect free
        = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first()->availableGeometry();
    const int bar = menuBarHeight(this);
    const int width = qMin(free.width() - kScreenSlack, page.width() + kBar);
    const int height = qMin(free.height() - kScreenSlack - bar, page.height() + kPageTop + kBar);
    resize(width, height + bar);
    // The content follows now, also while the window is hidden.
    if (layout())
        layout()->activate();
    HandleResize();
    UpdateWindow();
}

void PreviewWndw::HandleResize()
{
    if (!m_canvas)
        return;
    const int ww = m_content->width();
    const int wh = m_content->height();
    m_scrollBarV->setGeometry(ww - kBar, kPageTop, kBar, qMax(0, wh - kPageTop - kBar));
    m_scrollBarH->setGeometry(0, wh - kBar, qMax(0, ww - kBar), kBar);
    m_canvas->setGeometry(0, kPageTop, qMax(0, ww - kBar), qMax(0, wh - kPageTop - kBar));
    const QSize page = Printing::pageSize();
    const auto fit = [](QScrollBar *bar, int overflow) {
        if (overflow < 1) {
            bar->setEnabled(false);
            bar->hide();
            bar->setValue(0);
        } else {
            bar->setEnabled(true);
            bar->show();
            bar->setMaximum(overflow);
        }
    };
    fit(m_scrollBarH, page.width() - m_canvas->width());
    fit(m_scrollBarV, page.height() - m_canvas->height());
}

void PreviewWndw::UpdateWindow()
{
    m_canvas->repaint();
}

// ---- documents and pages -------------------------------------------------------------------

void PreviewWndw::Init()
{
    pageNum = 1;
    numPages = 1;
    pageNumDirty = previewWndwDirty = ScrollbarHDirty = ScrollbarVDirty = false;
    m_scrollStepH = m_scrollStepV = false;
    for (QScrollBar *bar : {m_scrollBarV, m_scrollBarH}) {
        const QSignalBlocker blocker(bar);
        bar->setMinimum(0);
        bar->setValue(0);
    }
}

void PreviewWndw::UpdateDocumentMenu()
{
    const qint32 code = Module1::gWhichPreview;
    const QSignalBlocker blocker(m_documentMenu);
    // A code outside the table prints and counts as the plan report; the pop-up shows it so.
    m_documentMenu->setCurrentIndex(code >= 0 && code < kDocumentCount ? code : 0);
}

void PreviewWndw::UpdatePageMenu()
{
    // The document's own count, so every page of the plan or the comparison can be shown and
    // printed from here.
    numPages = Printing::documentProducer(Module1::gWhichPreview).pageCount();
    m_numPagesDocument = Module1::gWhichPreview;
    m_numPagesGeneration = KeptCaches::generation();
    const QSignalBlocker blocker(m_pageMenu);
    // Filled anew only when the count changed, so an edit does not redraw the pop-up.
    if (m_pageMenu->count() != numPages) {
        m_pageMenu->clear();
        for (qint32 i = 1; i <= numPages; ++i)
            m_pageMenu->addItem(QString::number(i));
    }
    while (numPages < pageNum) {
        if (--pageNum < 1) {
            pageNum = 1;
            break;
        }
    }
    m_pageMenu->setCurrentIndex(pageNum - 1);
    m_numPagesText->setText(QStringLiteral(" of ") + QString::number(numPages));
}

void PreviewWndw::UpdateControls()
{
    UpdateDocumentMenu();
    UpdatePageMenu();
    pageChanged(false);
}

void PreviewWndw::Validate()
{
    ++m_validateRuns;
    UpdateControls();
}

void PreviewWndw::refreshPage()
{
    // Only the page changed: the controls repaint themselves when their state changes.
    pageChanged(true);
    if (!m_stale) {
        m_canvas->update();
        return;
    }
    // The changed pixels are found when the window is about to paint, so the page is drawn
    // as the plan then stands and the changes of one event are drawn together; one pixel
    // asks for that paint.
    m_drawQueued = true;
    m_canvas->update(QRect(0, 0, 1, 1));
}

void PreviewWndw::drawChangedPixels()
{
    m_drawQueued = false;
    // Else a paint of the whole canvas caught up, or the window is hidden and catches up
    // when it is shown.
    if (!m_stale || !isVisible())
        return;
    const qint32 document = Module1::gWhichPreview;
    const qreal ratio = m_canvas->devicePixelRatioF();
    if (!m_picture.isNull() && m_pictureDocument == document && m_picturePage == pageNum
        && m_pictureSize == Printing::pageSize() && m_pictureRatio == ratio
        && m_pictureGeneration == KeptCaches::generation()) {
        const std::optional<QRegion> drawn = redrawChanged(shownProducer(), 72.0 * ratio);
        if (drawn) {
            if (!drawn->isEmpty())
                m_canvas->update(canvasPixels(*drawn));
            return;
        }
    }
    m_canvas->update();
}

void PreviewWndw::PageMenu_Change()
{
    if (!pageNumDirty)
        return;
    pageNumDirty = false;
    const int index = m_pageMenu->currentIndex();
    if (index < 0)
        return;
    pageNum = index + 1;
    update();
    m_canvas->update();
}

void PreviewWndw::DocumentMenu_Change()
{
    if (!previewWndwDirty)
        return;
    previewWndwDirty = false;
    const int index = m_documentMenu->currentIndex();
    if (index < 0)
        return;
    Module1::gWhichPreview = index;
    UpdateControls();
    update();
    m_canvas->update();
}

// ---- painting and scrolling ----------------------------------------------------------------

const QImage &PreviewWndw::pagePicture(const QRect &shown)
{
    const qint32 document = Module1::gWhichPreview;
    const QSize size = Printing::pageSize();
    const qreal ratio = m_canvas->devicePixelRatioF();
    // With the caches off every paint draws the page afresh.
    const bool keep = KeptCaches::enabled();
    if (m_picture.isNull() || m_pictureDocument != document || m_picturePage != pageNum
        || m_pictureSize != size || m_pictureRatio != ratio
        || m_pictureGeneration != KeptCaches::generation() || !keep)
        dropPicture();
    const QRect needed = shown.intersected(m_picture.rect());
    const Printing::PageProducer producer = shownProducer();
    if (m_stale) {
        // A paint that came first (an expose) may not cover every changed pixel.
        const std::optional<QRegion> drawn = redrawChanged(producer, 72.0 * ratio);
        if (drawn && !drawn->isEmpty())
            m_canvas->update(canvasPixels(*drawn));
    }
    if (!m_current.isNull() && (needed.isEmpty() || m_current.contains(needed)))
        return m_picture;
    if (m_partOnly && m_current.isNull() && !needed.isEmpty()) {
        // After an edit the part shown is drawn now, the rest when it is scrolled to.
        m_record = Printing::recordPage(producer, pageNum, 72.0 * ratio);
        Printing::renderPagePart(m_picture, producer, pageNum, 72.0 * ratio, needed);
        m_current = needed;
        ++m_pageRenders;
        return m_picture;
    }
    // One pixel a point on the screen, sharp at the screen's pixel ratio.
    m_record
        = keep ? Printing::recordPage(producer, pageNum, 72.0 * ratio) : Printing::PageRecord();
    m_picture = Printing::renderPageToImage(producer, pageNum, 72.0 * ratio);
    m_current = QRect();
    m_partOnly = false;
    if (!m_picture.isNull()) {
        m_picture.setDevicePixelRatio(ratio);
        m_current = m_picture.rect();
        ++m_pageRenders;
    }
    m_pictureDocument = document;
    m_picturePage = pageNum;
    m_pictureSize = size;
    m_pictureRatio = ratio;
    m_pictureGeneration = KeptCaches::generation();
    return m_picture;
}

Printing::PageProducer PreviewWndw::shownProducer() const
{
    Printing::PageProducer producer = Printing::documentProducer(Module1::gWhichPreview);
    if (m_numPagesDocument == Module1::gWhichPreview
        && m_numPagesGeneration == KeptCaches::generation())
        producer.countPages = [pages = numPages] { return pages; };
    return producer;
}

void PreviewWndw::pageChanged(bool partOnly)
{
    if (!m_record.isNull() && !m_current.isNull()) {
        m_stale = true;
        return;
    }
    dropPicture();
    m_partOnly = partOnly;
}

std::optional<QRegion> PreviewWndw::redrawChanged(const Printing::PageProducer &producer,
                                                  double dotsPerInch)
{
    m_stale = false;
    Printing::PageRecord now = Printing::recordPage(producer, pageNum, dotsPerInch);
    if (now.isNull() || m_record.isNull() || m_record.size() != m_picture.size()) {
        m_current = QRect();
        m_partOnly = true;
        m_record = Printing::PageRecord();
        return std::nullopt;
    }
    // Pixels beyond m_current are drawn when they are needed.
    const QRegion drawn = Printing::updatePagePart(m_picture, producer, pageNum, dotsPerInch,
                                                   m_record, now, m_current);
    // The page was drawn (on the record) even when no pixel changed.
    ++m_pageRenders;
    m_record = std::move(now);
    return drawn;
}

QRegion PreviewWndw::canvasPixels(const QRegion &pixels) const
{
    const QPointF offset(m_scrollBarH->value(), m_scrollBarV->value());
    const qreal ratio = m_pictureRatio > 0 ? m_pictureRatio : 1;
    QRegion shown;
    for (const QRect &r : pixels)
        shown += QRectF(QPointF(r.topLeft()) / ratio - offset, QSizeF(r.size()) / ratio)
                     .toAlignedRect();
    return shown;
}

void PreviewWndw::describePage()
{
    // What the page shows, for screen readers: its number and the texts it draws, from the
    // record the picture was drawn by (drawn anew without the kept picture).
    if (pageNum < 1 || pageNum > numPages) {
        ChangedOnly::setAccessibleDescription(m_canvas, QString());
        return;
    }
    const QStringList texts = m_record.isNull()
        ? Printing::recordPage(shownProducer(), pageNum, 72.0).texts()
        : m_record.texts();
    ChangedOnly::setAccessibleDescription(m_canvas,
                                          QStringLiteral("Page %1 of %2").arg(pageNum).arg(numPages)
                                              + QLatin1Char('\n') + texts.join(QLatin1Char('\n')));
}

void PreviewWndw::Canvas1_Paint(QPainter &g)
{
    if (pageNum > numPages) {
        describePage();
        return;
    }
    const QPoint offset(m_scrollBarH->value(), m_scrollBarV->value());
    const qreal ratio = m_canvas->devicePixelRatioF();
    const QRect shown
        = QRectF(QPointF(offset) * ratio, QSizeF(m_canvas->size()) * ratio).toAlignedRect();
    const QImage &picture = pagePicture(shown);
    describePage();
    if (picture.isNull())
        return;
    // The canvas clips the rest of the page. One rectangle at a time: under a clip of one
    // rectangle the page is copied, under a clip of several it is blended span by span, which
    // Qt hands to its thread pool when tall, at more cost than the copy.
    for (const QRect &part : m_canvas->paintRegion()) {
        g.setClipRect(part);
        g.drawImage(QPointF(-offset), picture);
    }
}

void PreviewWndw::ScrollBarV_ValueChanged()
{
    // A value set from code redraws only the bar.
    if (ScrollbarVDirty || m_scrollStepV)
        m_canvas->repaint();
    m_scrollStepV = false;
    m_scrollBarV->update();
}

void PreviewWndw::ScrollBarH_ValueChanged()
{
    if (ScrollbarHDirty || m_scrollStepH)
        m_canvas->repaint();
    m_scrollStepH = false;
    m_scrollBarH->update();
}

void PreviewWndw::PrintBtn_Action()
{
    Module1::DoPrint(this);
}

void PreviewWndw::PageSetupBtn_Action()
{
    Module1::DoPageSetup();
}
