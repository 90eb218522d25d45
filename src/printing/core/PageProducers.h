#pragma once

#include "printing/core/PageRecord.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

// The printing layer's page producers. Every printed page, in the preview, on the printer or
// in a PDF file, is drawn by the producer of its document: a function that draws page n
// (from 1) of the document on a painter in 72 units per inch, with its page count. A window
// registers the producers of its documents, keyed by the window's name (its objectName) and
// the document's preview code, and removes them when it goes away.
namespace Printing {

// Windows with pages of their own, by object name.
inline const QString kPlanWindow = QStringLiteral("KLVWndw");
inline const QString kESCWindow = QStringLiteral("ESCWndw");
inline const QString kCalendarWindow = QStringLiteral("CalendarWndw");
inline const QString kPatientDatabaseWindow = QStringLiteral("PatientDatabaseWndw");
inline const QString kPreviewWindow = QStringLiteral("PreviewWndw");
inline const QString kPlotWindow = QStringLiteral("PlotWndw");
inline const QString kHelpWindow = QStringLiteral("HelpWndw");

// PreviewDocument: the documents of the preview window (gWhichPreview).
enum PreviewDocument : qint32 {
    kPlanReportDocument = 0,
    kESCDocument = 1,
    kCalendarDocument = 2,
    kPatientDatabaseDocument = 3,
    kGraphsDocument = 4,
    kCompareCoursesDocument = 5,
};
// The document code of a window's pages that the preview does not show (the help text).
constexpr qint32 kNotPreviewed = -1;

// Draws page `page` of `pages` with its top-left corner at (x, y), width x height units.
// It fills its own background (white, but for the help text), sets its margins from the
// rectangle and draws its own footer and header. With no painter it draws nothing.
using DrawPageFunction
    = std::function<void(QPainter *g, int x, int y, int width, int height, int page, int pages)>;
// The document's page count, at least 1.
using CountPagesFunction = std::function<qint32()>;

struct PageProducer
{
    DrawPageFunction drawPage;
    CountPagesFunction countPages; // empty: one page

    bool isValid() const { return bool(drawPage); }
    // countPages, at least 1; 1 when there is none.
    qint32 pageCount() const;
};

// Registers (or replaces) the producer of one document of a window. printsWindow: this is
// the document that printing the window itself prints (the plan window: its plan report).
// A preview code is served by the last window that registered it.
void registerPageProducer(const QString &window, qint32 document, const PageProducer &producer,
                          bool printsWindow);
// Removes every producer of the window (its destructor calls it).
void unregisterPageProducers(const QString &window);

// The producer of a preview document: codes other than 1 to 5 are the plan report. Invalid
// when no window registered it.
PageProducer documentProducer(qint32 document);
// The producer that printing the window prints: a window with pages of its own (plan,
// equivalent course, calendar, patient database, plot, help) prints its own document; the
// preview window, any other window and none (empty name) the preview's document
// (gWhichPreview). Invalid when the producer is not registered.
PageProducer windowProducer(const QString &window);
// True for the windows that print pages of their own.
bool hasOwnPages(const QString &window);

// The page area of the page set-up gPS in page units (its paint rectangle, in points).
QSize pageSize();

// Scales the painter from its device's resolution to 72 units per inch.
void setUpPainter(QPainter &g);

// Draws every page of the producer on the device, one after the other in one job, in the
// page set-up's page size. False when nothing could be drawn (no producer, the device does
// not open).
bool renderPages(QPagedPaintDevice &device, const PageProducer &producer);
// The same to a PDF writer, whose page layout becomes that of gPS.
bool renderToPdf(QPdfWriter &writer, const PageProducer &producer);
// Page `page` of the producer as a picture at dotsPerInch (the preview's picture), white
// where the page draws nothing. Null when there is no producer or the size is out of range.
QImage renderPageToImage(const PageProducer &producer, int page, double dotsPerInch);
// Draws the pixels `part` of such a picture of page `page` anew, the rest of it left as it
// is: they come out as the same pixels of a whole new picture.
void renderPagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                    const QRect &part);
void renderPagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                    const QRegion &part);
// What drawing page `page` on such a picture at dotsPerInch draws, step by step (null when
// there is no producer or the size is out of range): the pixels where the records of two
// drawings differ are all that drawing the later one anew changes.
PageRecord recordPage(const PageProducer &producer, int page, double dotsPerInch);
// A picture of page `page` drawn from the record `before` made a picture of the record
// `now`, within the pixels `within`: the pixels where the records differ are drawn anew by
// the page. The pixels drawn.
QRegion updatePagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                       const PageRecord &before, const PageRecord &now, const QRect &within);

} // namespace Printing

namespace Module1 {

// Number of pages that printing the window produces, at least 1 (see windowProducer): a
// window with pages of its own counts its own document, whose producer counts 1 when it has
// no count (or is not registered); the rest count the preview's document.
qint32 GetNumPages(const QString &window);

// Draws page `page` of `pages` of what printing the window prints at (0, 0) in the page
// set-up's size. Nothing when there is no painter or no producer.
void DoPrintWindow(QPainter *g, const QString &window, int page, int pages);

} // namespace Module1
