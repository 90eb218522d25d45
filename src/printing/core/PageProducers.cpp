/*
 * Keeps the page producers that windows register and draws their pages on a printer, in a PDF file
 * or in a picture. A request names a window or a preview code, the registry gives back a producer,
 * and that producer draws in units of 1/72 inch on a painter scaled beforehand. Pictures can also
 * be brought up to date in part: a page is recorded twice, the two records are compared, and just
 * the pixels that differ are drawn anew under a clip. For that to work, recording and drawing must
 * use the same size, scale and render hints, which is why both go through drawPage and pageSize.
 */
#include "printing/core/PageProducers.h"

#include "model/Module1.h"
#include "printing/core/PageGraphics.h"

#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegion>
#include <cmath>
#include <optional>

namespace Printing {

namespace {

struct Registry
{
    QHash<qint32, PageProducer> byDocument;
    // Must change together with byDocument: unregistering finds a window's codes here.
    QHash<qint32, QString> documentWindow; // which window registered the code
    QHash<QString, PageProducer> byWindow; // what printing the window prints
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Picture sides beyond this are refused (a page at 2400 dpi is about 20 000 pixels high).
constexpr double kMaxImageSide = 32000;

} // namespace

qint32 PageProducer::pageCount() const
{
    // A count of 0 or less becomes 1, so page loops run at least once.
    return countPages ? qMax<qint32>(1, countPages()) : 1;
}

void registerPageProducer(const QString &window, qint32 document, const PageProducer &producer,
                          bool printsWindow)
{
    Registry &r = registry();
    // With kNotPreviewed the producer can be reached only through byWindow, so it needs
    // printsWindow as well.
    if (document != kNotPreviewed) {
        r.byDocument.insert(document, producer);
        r.documentWindow.insert(document, window);
    }
    if (printsWindow)
        r.byWindow.insert(window, producer);
}

void unregisterPageProducers(const QString &window)
{
    Registry &r = registry();
    r.byWindow.remove(window);
    // A code that another window has registered since then carries that window's name here and
    // stays in place.
    for (auto it = r.documentWindow.begin(); it != r.documentWindow.end();) {
        if (it.value() == window) {
            r.byDocument.remove(it.key());
            it = r.documentWindow.erase(it);
        } else {
            ++it;
        }
    }
}

PageProducer documentProducer(qint32 document)
{
    // Codes outside 1 to 5, such as 0, -1 or 9, end up at the plan report.
    if (document < kESCDocument || document > kCompareCoursesDocument)
        document = kPlanReportDocument;
    // An unknown code yields a default producer, whose isValid() is false.
    return registry().byDocument.value(document);
}

bool hasOwnPages(const QString &window)
{
    return window == kPlanWindow || window == kESCWindow || window == kCalendarWindow
        || window == kPatientDatabaseWindow || window == kPlotWindow || window == kHelpWindow;
}

PageProducer windowProducer(const QString &window)
{
    // There is no fallback to the preview's document when such a window has registered nothing:
    // the result is then invalid.
    if (hasOwnPages(window))
        return registry().byWindow.value(window);
    return documentProducer(Module1::gWhichPreview);
}

QSize pageSize()
{
    const QRectF area = Module1::gPS.paintRect(QPageLayout::Point);
    return QSize(qMax(1, toCoordinate(area.width())), qMax(1, toCoordinate(area.height())));
}

void setUpPainter(QPainter &g)
{
    const QPaintDevice *device = g.device();
    if (!device)
        return;
    // On a 600 dpi device the factor is 600 / 72 = 8.33; a device that reports no resolution is
    // left unscaled.
    const double sx = device->logicalDpiX() > 0 ? device->logicalDpiX() / 72.0 : 1.0;
    const double sy = device->logicalDpiY() > 0 ? device->logicalDpiY() / 72.0 : 1.0;
    g.scale(sx, sy);
}

bool renderPages(QPagedPaintDevice &device, const PageProducer &producer)
{
    if (!producer.isValid())
        return false;
    QPainter g;
    if (!g.begin(&device))
        return false;
    setUpPainter(g);
    const QSize size = pageSize();
    const qint32 pages = producer.pageCount();
    bool ok = true;
    for (qint32 page = 1; page <= pages; ++page) {
        // Beginning the painter has already opened the first page, so a new one is asked for from
        // page 2 on.
        if (page > 1 && !device.newPage()) {
            ok = false;
            break;
        }
        // Keeps a page's pen, clip or transform from reaching the next page, while the scale of
        // setUpPainter stays.
        g.save();
        producer.drawPage(&g, 0, 0, size.width(), size.height(), page, pages);
        g.restore();
    }
    // end() comes first so that the job is closed even after a failed page.
    return g.end() && ok;
}

bool renderToPdf(QPdfWriter &writer, const PageProducer &producer)
{
    // The layout has to be set before the painter begins, since that opens the first page.
    if (!writer.setPageLayout(Module1::gPS))
        return false;
    return renderPages(writer, producer);
}

namespace {

// Draws the page on a painter of a picture at dotsPerInch.
void drawPage(QPainter &g, const PageProducer &producer, int page, double dotsPerInch)
{
    const QSize size = pageSize();
    const double scale = dotsPerInch / 72.0;
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scale from the resolution asked for, not from the rounded dots per meter.
    g.scale(scale, scale);
    producer.drawPage(&g, 0, 0, size.width(), size.height(), page, producer.pageCount());
}

// Draws the page on the picture at dotsPerInch, clipped to the pixels `part` when given.
void drawPageOn(QImage &image, const PageProducer &producer, int page, double dotsPerInch,
                const QRegion *part)
{
    QPainter g(&image);
    std::optional<DrawnPixels> drawn;
    if (part) {
        // The clip and the white fill are in pixels, so both must come before drawPage scales the
        // painter. Without the fill, smoothed edges would blend with the old drawing.
        g.setClipRegion(*part);
        for (const QRect &r : *part)
            g.fillRect(r, Qt::white);
        // Declared after the painter, so it is destroyed before it.
        drawn.emplace(&image, *part);
    }
    drawPage(g, producer, page, dotsPerInch);
}

int dotsPerMeterOf(double dotsPerInch)
{
    return int(std::lround(dotsPerInch / 0.0254));
}

// The picture's size at dotsPerInch; empty when out of range.
QSize pictureSize(double dotsPerInch)
{
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0)
        return QSize();
    const QSize size = pageSize();
    const double scale = dotsPerInch / 72.0;
    // Rounded up so that a partly covered last pixel is kept: 595 points at 96 dpi are 793.3
    // pixels, which gives 794.
    const double w = std::ceil(size.width() * scale);
    const double h = std::ceil(size.height() * scale);
    // Checked while still double, before the conversion to int could overflow.
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
        return QSize();
    return QSize(int(w), int(h));
}

} // namespace

void renderPagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                    const QRect &part)
{
    renderPagePart(picture, producer, page, dotsPerInch, QRegion(part));
}

void renderPagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                    const QRegion &part)
{
    const QRegion pixels = part.intersected(picture.rect());
    if (!producer.isValid() || !std::isfinite(dotsPerInch) || dotsPerInch <= 0 || pixels.isEmpty())
        return;
    // The painter works in the picture's pixels, as it did for the whole picture.
    const qreal ratio = picture.devicePixelRatio();
    // With a ratio of 2 the painter would double its coordinates, and the clip would miss the
    // pixels meant.
    picture.setDevicePixelRatio(1);
    drawPageOn(picture, producer, page, dotsPerInch, &pixels);
    picture.setDevicePixelRatio(ratio);
}

PageRecord recordPage(const PageProducer &producer, int page, double dotsPerInch)
{
    const QSize size = pictureSize(dotsPerInch);
    if (!producer.isValid() || size.isEmpty())
        return PageRecord();
    return recordDrawing(size, dotsPerMeterOf(dotsPerInch),
                         [&](QPainter &g) { drawPage(g, producer, page, dotsPerInch); });
}

QRegion updatePagePart(QImage &picture, const PageProducer &producer, int page, double dotsPerInch,
                       const PageRecord &before, const PageRecord &now, const QRect &within)
{
    // Both records must come from recordPage at this same dotsPerInch, or their pixels do not
    // match the picture's.
    const QRegion drawn = before.changedPixels(now).intersected(within.intersected(picture.rect()));
    if (!drawn.isEmpty())
        renderPagePart(picture, producer, page, dotsPerInch, drawn);
    return drawn;
}

QImage renderPageToImage(const PageProducer &producer, int page, double dotsPerInch)
{
    const QSize size = pictureSize(dotsPerInch);
    if (!producer.isValid() || size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    const int dotsPerMeter = dotsPerMeterOf(dotsPerInch);
    // Set before painting, because the painter takes the resolution for point-sized fonts from the
    // image.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    drawPageOn(image, producer, page, dotsPerInch, nullptr);
    return image;
}

} // namespace Printing

namespace Module1 {

qint32 GetNumPages(const QString &window)
{
    return Printing::windowProducer(window).pageCount();
}

void DoPrintWindow(QPainter *g, const QString &window, int page, int pages)
{
    const Printing::PageProducer producer = Printing::windowProducer(window);
    if (!g || !producer.isValid())
        return;
    // The painter is not scaled here: the caller must already have brought it to 72 units per
    // inch, as setUpPainter does.
    const QSize size = Printing::pageSize();
    producer.drawPage(g, 0, 0, size.width(), size.height(), page, pages);
}

} // namespace Module1
