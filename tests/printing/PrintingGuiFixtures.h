#pragma once

// Printing from the real windows: answers for the print and page-setup dialogs (a PDF file in
// a temporary folder in place of a printer), and plans of n included courses.

#include "common/ShownPixels.h"
#include "common/TestUtil.h"
#include "planwindow/PlanWindowDriver.h"
#include "printing/PreviewWndw.h"
#include "printing/core/PageProducers.h"
#include "printing/core/PrintingFixtures.h"
#include "widgets/Printing.h"
#include "widgets/SmallControls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <optional>

namespace PrintingGuiFixtures {

// Answers the printing dialogs while it lives: the print dialog prints into pdfPath (when
// accept is set), the page-setup dialog sets orientation (when accept is set; a cancelled one
// changes the printer's orientation first, which must not be kept).
class DialogAnswers
{
public:
    DialogAnswers()
    {
        m_before = Printing::setDialogs({[this](QPrinter &printer, QWidget *parent) {
                                             ++printDialogs;
                                             printParent = parent;
                                             if (!accept)
                                                 return false;
                                             printer.setOutputFormat(QPrinter::PdfFormat);
                                             printer.setOutputFileName(pdfPath);
                                             return true;
                                         },
                                         [this](QPrinter &printer) {
                                             ++pageSetupDialogs;
                                             if (!accept) {
                                                 printer.setPageOrientation(QPageLayout::Landscape);
                                                 return false;
                                             }
                                             printer.setPageOrientation(orientation);
                                             return true;
                                         }});
        pdfPath = m_dir.filePath(QStringLiteral("printed.pdf"));
    }
    ~DialogAnswers() { Printing::setDialogs(std::move(m_before)); }
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;

    bool printed() const { return QFile::exists(pdfPath); }
    QByteArray pdf() const
    {
        QFile f(pdfPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The text of each printed page.
    QStringList pages() const { return PrintingFixtures::pdfPages(pdf()); }
    QString folder() const { return m_dir.path(); }
    // The printed pages as PNG files stem-1.png, ... for a look by eye, into the folder named
    // by KALVORA_PAGE_PICTURES when it is set.
    void savePictures(const QString &stem) const
    {
        const QString folder = qEnvironmentVariable("KALVORA_PAGE_PICTURES");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
                           pdfPath, QDir(folder).filePath(stem)});
    }
    // The paper of the printed file as pdfinfo gives it ("612 x 792 pts").
    QString paperSize() const
    {
        QProcess process;
        process.start(QStringLiteral("pdfinfo"), {pdfPath});
        if (!process.waitForFinished(30000))
            return QStringLiteral("pdfinfo (poppler-utils) cannot be run");
        static const QRegularExpression size(
            QStringLiteral("Page size:\\s+([\\d.]+ x [\\d.]+ pts)"));
        return size.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1);
    }

    bool accept = true;
    QString pdfPath;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int printDialogs = 0;
    int pageSetupDialogs = 0;
    QPointer<QWidget> printParent;

private:
    QTemporaryDir m_dir;
    Printing::Dialogs m_before;
};

// The first `count` courses included (EBRT, 25 x 200 cGy, a week apart, named "Course n"), the
// rest left out, and the plan recalculated as an edit in the plan window does.
inline void includeCourses(int count)
{
    for (int i = 0; i < 8; ++i) {
        RegimenClass &c = Module1::gCourse[i];
        c.include = false;
        c.startDate = PrintingFixtures::day(0);
    }
    for (int i = 0; i < count; ++i)
        PrintingFixtures::setCourse(i, kEBRT, 25, 200, 7 * i).name
            = QStringLiteral("Course %1").arg(i + 1);
    KLVWndw::instance()->UpdateAllTreatment();
    KLVWndw::instance()->HandleTRChanged();
}

// Shows a window in front and waits until it is active.
inline bool bringToFront(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Every window but the plan window closed, then the plan window, and the message answers gone.
inline void closeWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != KLVWndw::instance())
            w->close();
    PlanWindowDriver::closeWindow();
    Msg::setHandler(nullptr);
}

// A new plan, the plan report in the preview, US Letter portrait with half-inch margins, and
// no messages yet.
inline void resetPrinting()
{
    // Held for the test: pages drawn a moment apart show the same minute in their footer.
    DateTime::holdClock(std::nullopt);
    DateTime::holdClock(DateTime::now());
    KLVWndw::instance()->DoNew();
    Module1::gWhichPreview = Printing::kPlanReportDocument;
    Module1::gPS = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                               QMarginsF(36, 36, 36, 36), QPageLayout::Point);
    Msg::clearHistory();
}

// The preview's page as its window last put it down (the part of the canvas on the page).
inline QImage shownPage(PreviewWndw *w)
{
    const QImage canvas = shownPixels(w->Canvas1());
    const qreal ratio = w->devicePixelRatioF();
    const QPoint offset = QPoint(w->ScrollBarH()->value(), w->ScrollBarV()->value()) * ratio;
    const QSize page = (QSizeF(Printing::pageSize()) * ratio).toSize();
    return canvas.copy(QRect(QPoint(), canvas.size()).intersected(QRect(-offset, page)));
}

// Where the preview's page as shown first differs from a fresh picture of the page it shows,
// at the scroll bars' offset; empty when it shows that page.
inline QString differenceFromAFreshPage(PreviewWndw *w)
{
    const qreal ratio = w->devicePixelRatioF();
    const QImage page
        = Printing::renderPageToImage(Printing::documentProducer(Module1::gWhichPreview),
                                      w->pageNum, 72 * ratio)
              .convertToFormat(QImage::Format_RGB32);
    const QImage shown = shownPage(w);
    if (shown.isNull() || page.isNull())
        return QStringLiteral("no page is shown");
    const QPoint offset = QPoint(w->ScrollBarH()->value(), w->ScrollBarV()->value()) * ratio;
    return firstPixelDifference(shown, page.copy(QRect(offset, shown.size())));
}

} // namespace PrintingGuiFixtures
