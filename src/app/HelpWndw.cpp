/*
 * Shows the read-me text in a scrolling window and prints it over as many pages as it needs. The
 * constructor makes the widgets, fills the text through Event_Open, places everything through
 * HandleResize and registers two printing callbacks, which the destructor takes away again.
 * Printing does not reuse the layout on screen: DrawPage copies the field's plain text into a
 * document of its own, sized to the paper, and starts the further pages itself.
 */
#include "app/HelpWndw.h"

#include "app/AppModule.h"
#include "model/Module1.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageProducers.h"
#include "widgets/LayoutFont.h"
#include "widgets/MenuBar.h"
#include "widgets/WindowFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

HelpWndw::HelpWndw()
{
    setObjectName(QStringLiteral("HelpWndw"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("KLV Read Me"));
    AppMenuBar::instance()->install(this);
    QWidget *content = WindowFrame::setContent(this, 640, 480, false);
    setMaximumSize(32000, 32000);

    m_helpField = new QTextEdit(content);
    m_helpField->setObjectName(QStringLiteral("HelpField"));
    m_helpField->setReadOnly(true);
    m_helpField->setTabChangesFocus(true);
    m_helpField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_helpField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_helpField->setLineWrapMode(QTextEdit::WidgetWidth);
    m_helpField->setFont(layoutFont(10));
    m_helpField->setAccessibleName(QStringLiteral("Read me"));
    // Fixed black on white, so the text does not follow a dark desktop palette.
    QPalette palette = m_helpField->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    m_helpField->setPalette(palette);

    const auto makeButton = [content](const char *name, const QString &caption, int left) {
        auto *button = new QPushButton(caption, content);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(layoutFont(12));
        button->setToolTip(QStringLiteral("Opens the user guide in your web browser."));
        button->setAutoDefault(false);
        // 438 is the content height of 480 less the 42 that HandleResize uses, so the first
        // placement and the later ones agree.
        button->setGeometry(left, 438, 150, 22);
        return button;
    };
    m_helpBtn = makeButton("HelpBtn", QStringLiteral("Local User Guide"), 20);
    m_onlineBtn = makeButton("OnlineBtn", QStringLiteral("Online User Guide"), 190);
    connect(m_helpBtn, &QPushButton::clicked, this, [] { Module1::DoHelp(); });
    connect(m_onlineBtn, &QPushButton::clicked, this, [] { Module1::DoOnlineHelp(); });
    setTabOrder(m_helpField, m_helpBtn);
    setTabOrder(m_helpBtn, m_onlineBtn);

    Event_Open();
    HandleResize();

    // Printed through the registry; the text paginates itself within the one print job.
    Printing::registerPageProducer(
        Printing::kHelpWindow, Printing::kNotPreviewed,
        {[w = QPointer<HelpWndw>(this)](QPainter *g, int x, int y, int width, int height, int,
                                        int) {
             // The QPointer turns null once the window is deleted; a late call then draws nothing,
             // and the count callback answers 1.
             if (w)
                 w->DrawPage(g, x, y, width, height);
         },
         [w = QPointer<HelpWndw>(this)] { return w ? w->CountPages() : 1; }},
        true);
}

HelpWndw::~HelpWndw()
{
    Printing::unregisterPageProducers(Printing::kHelpWindow);
}

void HelpWndw::Event_Open()
{
    // DrawPage prints what the field holds, so the "not found" message is also what comes out on
    // paper when the help text is not valid.
    if (Module1::gKLVHelp.valid)
        m_helpField->setPlainText(Module1::gKLVHelp.text);
    else
        m_helpField->setPlainText(Module1::gKLVHelp.fileName + QStringLiteral(" not found."));
}

void HelpWndw::HandleResize()
{
    const QWidget *content = centralWidget();
    const int width = content->width();
    const int height = content->height();
    // At 640 x 480 the field is 600 x 400 and ends at y 420, 18 above the buttons at 438. qMax
    // stops a very small window from giving a negative size.
    m_helpField->setGeometry(20, 20, qMax(0, width - 40), qMax(0, height - 80));
    m_helpBtn->move(20, height - 42);
    m_onlineBtn->move(190, height - 42);
}

void HelpWndw::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    HandleResize();
}

void HelpWndw::DrawPage(QPainter *g, int x, int y, int width, int height)
{
    if (!g)
        return;
    Module1::SetPageMargins(x, y, width, height);
    // The footer comes first because its return value is the lower limit of the text. The block
    // height found from it on page 1 serves the later pages too.
    const int blockBottom = Module1::DrawPageFooter(g, 1, -1);
    const int left = Module1::gLeftMargin;
    const int top = Module1::gTopMargin;
    const int columnWidth = qMax(1, Module1::gRightMargin - left);
    // At least 1, since the page size and the divisions below need a positive height.
    const int blockHeight = qMax(1, blockBottom - top);

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(layoutFont(10));
    document.setPlainText(m_helpField->toPlainText());
    // The first footer is already drawn here, so an empty field still gives a page with its
    // footer.
    if (document.isEmpty())
        return;
    // A paged layout moves a line that would cross a page's end onto the next page.
    document.setPageSize(QSizeF(columnWidth, blockHeight));
    // Asking for the page count also completes the layout, which the walk over the blocks' lines
    // relies on.
    const int pages = document.pageCount();

    auto *pagedDevice = dynamic_cast<QPagedPaintDevice *>(g->device());
    for (int page = 0; page < pages; ++page) {
        // Line by line, so a page holds exactly its own lines (no hidden text under a clip).
        const double pageTop = double(page) * blockHeight;
        // Set again for each page, as the footer is drawn with the same painter.
        g->setPen(Qt::black);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            const QPointF origin = layout->position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const double lineTop = origin.y() + line.y();
                // With a blockHeight of 600, a line at 1212 gives int(2.02) = 2, the third page,
                // and lands 12 below the top margin.
                if (int(lineTop / blockHeight) != page)
                    continue;
                // QTextLine::draw adds the line's own offset within the block, so only the block's
                // origin is passed.
                line.draw(g, QPointF(left + origin.x(), top + origin.y() - pageTop));
            }
        }
        if (page + 1 < pages) {
            // If the device cannot start another page, the rest of the text is left out.
            if (!pagedDevice || !pagedDevice->newPage())
                break;
            // page counts from 0 and the footer from 1, so the page just started is page + 2.
            Module1::DrawPageFooter(g, page + 2, -1);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
