#include "app/HelpWndw.h"

#include "app/AppModule.h"
#include "app/MenuBar.h"
#include "app/widgets/LayoutFont.h"
#include "app/widgets/WindowFrame.h"
#include "model/Module1.h"
#include "model/Version.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

namespace {


// Page rectangle and margins at 72 units per inch: 1 cm in from the left, 0.5 cm from the
// right, 0.25 cm from top and bottom, then 4 units inside. Stands in for the printing pages'
// own margins until those exist.
void setPageMargins(int x, int y, int width, int height)
{
    constexpr double kUnitsPerInch = 72;
    Module1::gPageLeft = int(x + kUnitsPerInch * 0.3937);
    Module1::gPageRight = int((x + width) - kUnitsPerInch * 0.19685);
    Module1::gPageTop = int(y + kUnitsPerInch * 0.098425);
    Module1::gPageBottom = int((y + height) - kUnitsPerInch * 0.098425);
    Module1::gLeftMargin = Module1::gPageLeft + 4;
    Module1::gRightMargin = Module1::gPageRight - 4;
    Module1::gTopMargin = Module1::gPageTop + 4;
    Module1::gBottomMargin = Module1::gPageBottom - 4;
}

// The page footer: product, version and page number (a count only when above 0). Returns
// the lowest y left for the content. Stands in for the printing pages' own footer.
int drawPageFooter(QPainter *g, int page, int count)
{
    const QFont font = layoutFont(10);
    const QFontMetrics metrics(font);
    QString line = QStringLiteral("Kalvora %1 page %2").arg(VersionText()).arg(page);
    if (count > 0)
        line += QStringLiteral(" of %1").arg(count);
    g->setFont(font);
    g->setPen(Qt::black);
    const int baseline = Module1::gBottomMargin - 2 - metrics.descent();
    g->drawText(Module1::gLeftMargin, baseline, line);
    return baseline - metrics.ascent() - 2 * metrics.lineSpacing();
}

} // namespace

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
}

HelpWndw::~HelpWndw()
{
}

void HelpWndw::Event_Open()
{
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
    setPageMargins(x, y, width, height);
    const int blockBottom = drawPageFooter(g, 1, -1);
    const int left = Module1::gLeftMargin;
    const int top = Module1::gTopMargin;
    const int columnWidth = qMax(1, Module1::gRightMargin - left);
    const int blockHeight = qMax(1, blockBottom - top);

    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(layoutFont(10));
    document.setPlainText(m_helpField->toPlainText());
    if (document.isEmpty())
        return;
    // A paged layout moves a line that would cross a page's end onto the next page.
    document.setPageSize(QSizeF(columnWidth, blockHeight));
    const int pages = document.pageCount();

    auto *pagedDevice = dynamic_cast<QPagedPaintDevice *>(g->device());
    for (int page = 0; page < pages; ++page) {
        // Line by line, so a page holds exactly its own lines (no hidden text under a clip).
        const double pageTop = double(page) * blockHeight;
        g->setPen(Qt::black);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout *layout = block.layout();
            const QPointF origin = layout->position();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const double lineTop = origin.y() + line.y();
                if (int(lineTop / blockHeight) != page)
                    continue;
                line.draw(g, QPointF(left + origin.x(), top + origin.y() - pageTop));
            }
        }
        if (page + 1 < pages) {
            if (!pagedDevice || !pagedDevice->newPage())
                break;
            drawPageFooter(g, page + 2, -1);
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
