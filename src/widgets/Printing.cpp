/*
 * Prints a window's pages and edits the page set-up they use. DoPrint finds the page producer by
 * the window's objectName, runs the print dialog on a QPrinter loaded with gPS, then draws page
 * after page with one painter. gPS is shared state: it holds the job's own layout while a job runs
 * and is put back afterwards. An event filter on the application records window activations, and
 * GetFrontmostWindow searches that record after the caller's window and the active one.
 */
#include "widgets/Printing.h"

#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"
#include "printing/core/PageProducers.h"

#include <QApplication>
#include <QEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace Printing {

namespace {

Dialogs &dialogs()
{
    static Dialogs d;
    return d;
}

bool runPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (dialogs().print)
        return dialogs().print(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool runPageSetupDialog(QPrinter &printer)
{
    if (dialogs().pageSetup)
        return dialogs().pageSetup(printer);
    QPageSetupDialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

// The set-up of a fresh run: Letter, portrait, half-inch margins.
QPageLayout defaultPageLayout()
{
    // 36 points, at 72 to the inch, make the half inch.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                       QMarginsF(36, 36, 36, 36), QPageLayout::Point);
}

// Runs after a cancelled dialog too, since a missing gPS may just have been filled with the
// default page.
void recordOrientation()
{
    Module1::gSaveLandscape = Module1::gPS.orientation() == QPageLayout::Landscape;
}

// The windows with the frame of a document window; the rest (dialogs, the start-up window)
// are passed over by the File menu's Print command.
bool isDocumentWindow(const QWidget *w)
{
    // Compared with the objectName, so a new document window must be listed here before
    // GetFrontmostWindow can return it.
    static const QStringList names {kPlanWindow,
                                    kESCWindow,
                                    kCalendarWindow,
                                    kPatientDatabaseWindow,
                                    kPreviewWindow,
                                    kPlotWindow,
                                    kHelpWindow,
                                    QStringLiteral("KLVAboutWndw"),
                                    QStringLiteral("NorvantWndw")};
    return w && w->isWindow() && names.contains(w->objectName());
}

// Windows front to back, by their last activation.
class WindowOrder : public QObject
{
public:
    QList<QPointer<QWidget>> order;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow()) {
                // Destroyed windows have become null and leave the list here, and the activated
                // one leaves its old place: from A, B, C, activating C gives C, A, B.
                order.removeIf([w](const QPointer<QWidget> &p) { return !p || p == w; });
                order.prepend(w);
            }
        }
        // The filter only watches; false lets the event go on to its receiver.
        return false;
    }
};

WindowOrder *windowOrder()
{
    // The tracker is a child of the application and dies with it. The QPointer then turns null, so
    // a later call makes a new tracker for a new application; without an application the result is
    // null.
    static QPointer<WindowOrder> order;
    if (!order && qApp) {
        order = new WindowOrder;
        order->setParent(qApp);
        qApp->installEventFilter(order);
    }
    return order;
}

QString windowName(const QWidget *window)
{
    return window ? window->objectName() : QString();
}

void reportUnprinted(const QString &what)
{
    Msg::show(what, QStringLiteral("Check the printer and try again."), Msg::Icon::Warning);
}

} // namespace

Dialogs setDialogs(Dialogs d)
{
    Dialogs before = std::move(dialogs());
    dialogs() = std::move(d);
    return before;
}

void trackWindowOrder()
{
    windowOrder();
}

} // namespace Printing

namespace Module1 {

namespace {

// The page-setup dialog on gPS (the default page when it has none); OK keeps its choice.
void runPageSetupOnPageLayout()
{
    using namespace Printing;
    // Stored before the dialog opens, so a cancelled dialog still leaves a valid set-up.
    if (!gPS.isValid())
        gPS = defaultPageLayout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(gPS);
    if (runPageSetupDialog(printer) && printer.pageLayout().isValid())
        gPS = printer.pageLayout();
    recordOrientation();
}

} // namespace

void ValidatePrinter()
{
    if (!gPS.isValid())
        runPageSetupOnPageLayout();
}

void DoPageSetup()
{
    runPageSetupOnPageLayout();
    // A preview not made yet adjusts itself to the page when it opens.
    if (const auto adjust = WindowHooks::preview().adjustToPrinter)
        adjust();
    // Posted whether the dialog was accepted or cancelled, and after the preview has been
    // adjusted.
    PlanNotices::post(PlanNotices::PageSetup);
}

void DoPrint(QWidget *window)
{
    using namespace Printing;
    ValidatePrinter();
    const QString name = windowName(window);
    // Asked before the print dialog, so nobody is led through it for a window that has no page to
    // print.
    if (!windowProducer(name).isValid()) {
        reportUnprinted(QStringLiteral("There is no page to print for this window."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(gPS);
    // The window may close while the dialog is up.
    QPointer<QWidget> guard(window);
    if (!runPrintDialog(printer, window))
        return;
    // A paper or orientation chosen in the print dialog holds for this job only.
    const QPageLayout setUp = gPS;
    // Set before the pages are counted, so counting, page size and drawing all run with the job's
    // layout in gPS.
    if (printer.pageLayout().isValid())
        gPS = printer.pageLayout();
    const PageProducer producer = windowProducer(name);
    const qint32 pages = producer.pageCount();
    QPainter g;
    if (!producer.isValid()) {
        reportUnprinted(QStringLiteral("The window closed before its pages were printed."));
    } else if (!g.begin(&printer)) {
        reportUnprinted(pages > 1 ? QStringLiteral("Pages 1 to %1 could not be printed: the "
                                                   "printer did not open.")
                                        .arg(pages)
                                  : QStringLiteral("The page could not be printed: the printer "
                                                   "did not open."));
    } else {
        setUpPainter(g);
        const QSize size = pageSize();
        for (qint32 page = 1; page <= pages; ++page) {
            // begin() has already opened the first page, so a job of three pages calls newPage()
            // twice, before pages 2 and 3.
            if (page > 1 && !printer.newPage()) {
                reportUnprinted(
                    QStringLiteral("Page %1 of %2 could not be printed.").arg(page).arg(pages));
                break;
            }
            // Pen, font or transform changes made by one page are undone before the next.
            g.save();
            producer.drawPage(&g, 0, 0, size.width(), size.height(), page, pages);
            g.restore();
        }
        if (!g.end() || printer.printerState() == QPrinter::Error)
            reportUnprinted(QStringLiteral("The print job could not be finished."));
    }
    // Failed jobs come through here as well; the early returns above leave before gPS is swapped.
    gPS = setUp;
}

qint32 GetNumPages(QWidget *window)
{
    return GetNumPages(Printing::windowName(window));
}

void DoPrintWindow(QPainter *g, QWidget *window, int page, int pages)
{
    DoPrintWindow(g, Printing::windowName(window), page, pages);
}

QWidget *GetFrontmostWindow(QWidget *first)
{
    using namespace Printing;
    // The order decides: the caller's window, the active one, then the activation record. Nulls
    // and repeats do no harm, as the loop skips nulls and stops at the first match.
    QList<QWidget *> candidates;
    candidates << first << QApplication::activeWindow();
    if (WindowOrder *order = windowOrder()) {
        for (const QPointer<QWidget> &w : std::as_const(order->order))
            candidates << w.data();
    }
    // Windows shown but never activated come last.
    candidates << QApplication::topLevelWidgets();
    for (QWidget *w : std::as_const(candidates)) {
        if (w && w->isVisible() && isDocumentWindow(w))
            return w;
    }
    return nullptr;
}

} // namespace Module1
