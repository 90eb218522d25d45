// Keeping a plot frame between paints: the frame picture kept by its key, and what a shown
// canvas showed after its last paint, so the next paint puts down only what differs. Kept
// because drawing the frame afresh on every paint made an edit with every window shown take
// 2.6-2.8 ms instead of 1.5-1.6.
#include "plots/core/PlotFrame.h"

#include "model/KeptCaches.h"
#include "model/Module1.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace PlotCore {

namespace {

// The frame last drawn through a kept picture: its key, its pixels and the pen its steps left.
struct KeptFrame
{
    QByteArray key;
    QImage image;
    QPen pen;
};

// The plot frame of the last paint on a screen, kept for the next paint with the same key;
// dropped with the other caches.
KeptCaches::Cache<KeptFrame> keptFrame("plot frame picture");

// What a canvas showed after its last paint through a frame: where, the frame, and the ink of
// the curves and legend lines drawn over it.
struct ShownLegend
{
    QString text;
    QColor colour;
    QString font;
    QPoint at;
    bool subscripted = false;
    QRect box;

    bool operator==(const ShownLegend &o) const
    {
        return text == o.text && colour == o.colour && font == o.font && at == o.at
            && subscripted == o.subscripted && box == o.box;
    }
};

struct ShownPlot
{
    bool valid = false;
    const QPaintDevice *canvas = nullptr;
    const QPaintDevice *surface = nullptr;
    qint64 surfaceData = 0;
    QTransform transform;
    QRect area;
    QByteArray frameKey;
    std::vector<QRect> curveInk;
    std::vector<ShownLegend> legends;
};

// What the plot canvas on the screen shows, for the next paint there to put down only what
// differs; dropped with the other caches (the next paint then puts down every pixel), and
// by a paint of the canvas in part or not through one frame.
KeptCaches::Cache<ShownPlot> shownPlot("shown plot canvas");

ShownCanvas *currentCanvas = nullptr;

// The image a raster painter draws on, when it is a 32-bit picture without alpha at one device
// pixel a pixel: its pixels stay as drawn until drawn again.
const QImage *plainSurface(const QPainter &g)
{
    const QPaintEngine *engine = g.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image || !g.device()
        || g.device()->devicePixelRatio() != 1)
        return nullptr;
    const auto *image = static_cast<const QImage *>(engine->paintDevice());
    return image->format() == QImage::Format_RGB32 ? image : nullptr;
}

// Rows of this many pixels share one rectangle of the frame put down again.
constexpr int kBandHeight = 16;

// The rectangles that cover the ink, a bounding one for each band of rows of the area.
std::vector<QRect> bandsOver(const std::vector<QRect> &ink, const QRect &area)
{
    struct Extent
    {
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    };
    std::vector<Extent> extents(size_t((area.height() + kBandHeight - 1) / kBandHeight));
    for (const QRect &r : ink) {
        const int left = std::max(r.left(), area.left()), right = std::min(r.right(), area.right());
        const int top = std::max(r.top(), area.top()), bottom = std::min(r.bottom(), area.bottom());
        if (left > right || top > bottom)
            continue;
        const int first = (top - area.top()) / kBandHeight;
        const int last = (bottom - area.top()) / kBandHeight;
        for (int b = first; b <= last; ++b) {
            const int bandTop = area.top() + b * kBandHeight;
            Extent &e = extents[size_t(b)];
            e.left = std::min(e.left, left);
            e.right = std::max(e.right, right);
            e.top = std::min(e.top, std::max(top, bandTop));
            e.bottom = std::max(e.bottom, std::min(bottom, bandTop + kBandHeight - 1));
        }
    }
    std::vector<QRect> bands;
    bands.reserve(extents.size());
    for (const Extent &e : extents)
        if (e.left <= e.right)
            bands.push_back(QRect(QPoint(e.left, e.top), QPoint(e.right, e.bottom)));
    // Bands next to each other go down as one rectangle where that puts down few pixels more
    // than the two would: a rectangle costs about as much as this many pixels of the kept
    // picture, which is seldom in the cache when a paint reads it.
    constexpr qint64 kPixelsARectangle = 256;
    const auto area_ = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    std::vector<QRect> covering;
    for (const QRect &b : bands) {
        if (b.isEmpty())
            continue;
        if (!covering.empty()) {
            const QRect merged = covering.back() | b;
            if (area_(merged) - area_(covering.back()) - area_(b) < kPixelsARectangle) {
                covering.back() = merged;
                continue;
            }
        }
        covering.push_back(b);
    }
    return covering;
}

bool meetsAny(const QRect &box, const std::vector<QRect> &rects)
{
    return std::any_of(rects.begin(), rects.end(),
                       [&](const QRect &r) { return r.intersects(box); });
}

// The ink and advance of a character in a font.
struct CharBox
{
    QRectF ink;
    double advance = 0;
};

// A font's line metrics on a device and the boxes of its printable ASCII characters.
struct FontBoxes
{
    QString font;
    int dpiX = 0, dpiY = 0;
    int height = 0, ascent = 0;
    std::array<CharBox, 95> chars;
};

FontBoxes fontBoxes(const QFont &font, const QPaintDevice *device)
{
    // The boxes of the last fonts asked for, dropped with the other caches.
    static KeptCaches::Cache<std::vector<FontBoxes>> keptBoxes("plot legend character boxes");
    std::vector<FontBoxes> &kept = keptBoxes.contents();
    const QString key = fontKey(font);
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (const FontBoxes &k : kept)
        if (k.dpiX == dpiX && k.dpiY == dpiY && k.font == key)
            return k;
    auto *paintDevice = const_cast<QPaintDevice *>(device);
    const QFontMetrics fm(font, paintDevice);
    const QFontMetricsF fmf(font, paintDevice);
    FontBoxes k {key, dpiX, dpiY, fm.height(), fm.ascent(), {}};
    for (int c = 0; c < 95; ++c) {
        const QChar ch(char16_t(0x20 + c));
        k.chars[size_t(c)] = {fmf.boundingRect(ch), fmf.horizontalAdvance(ch)};
    }
    constexpr size_t kKeptFonts = 16;
    if (kept.size() >= kKeptFonts)
        kept.erase(kept.begin());
    kept.push_back(std::move(k));
    return kept.back();
}

// A box around every pixel a legend line may touch, its sub-scripts one drop lower.
QRect legendBox(const QFont &font, const QPaintDevice *device, const QString &text, QPoint at,
                bool subscripted)
{
    static const QString open = QStringLiteral("<sub>");
    const FontBoxes boxes = fontBoxes(font, device);
    const int drop = subscripted && text.contains(open, Qt::CaseInsensitive)
        ? boxes.height - boxes.ascent + 1
        : 0;
    // No glyph reaches higher, lower or further right than the characters of the whole text,
    // in the line's font, side by side (sub-scripts are no larger), nor left of the start by
    // more than a line height.
    QRectF ink;
    double right = 0;
    const auto isAscii = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; };
    if (std::all_of(text.begin(), text.end(), isAscii)) {
        double x = 0;
        for (const QChar c : text) {
            const CharBox &b = boxes.chars[size_t(c.unicode() - 0x20)];
            if (!b.ink.isEmpty())
                ink |= b.ink.translated(x, 0);
            x += std::max(0.0, b.advance);
            right = std::max(right, x);
        }
    } else {
        const QFontMetricsF fmf(font, const_cast<QPaintDevice *>(device));
        ink = fmf.tightBoundingRect(text);
        right = fmf.horizontalAdvance(text);
    }
    if (ink.isEmpty())
        ink = QRectF(0, -boxes.ascent, 1, boxes.height);
    QRectF box;
    box.setLeft(std::min(ink.left(), 0.0) - boxes.height);
    box.setRight(std::max(ink.right(), right) + boxes.height);
    box.setTop(ink.top());
    box.setBottom(ink.bottom() + drop);
    // Glyph boxes are whole rows high: a row more above and below for the smoothing.
    return box.translated(at).toAlignedRect().adjusted(-2, -1, 2, 1);
}

// The painter draws whole pixels of a 32-bit raster picture that the rectangle covers, so a
// picture of the rectangle put down on it gives the pixels of drawing there directly.
bool canKeepFrame(const QPainter &g, const QRect &rect)
{
    const QPaintEngine *engine = g.paintEngine();
    const QPaintDevice *device = g.device();
    if (!engine || !device || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->depth() != 32)
        return false;
    if (engine->paintDevice()->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(engine->paintDevice())->format();
        if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)
            return false;
    }
    const QTransform t = g.worldTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx())
        || t.dy() != std::round(t.dy()))
        return false;
    // The picture must measure its texts as the device does.
    const auto keepsDpi = [](int dpi) { return qRound(qRound(dpi / 0.0254) * 0.0254) == dpi; };
    if (!keepsDpi(device->logicalDpiX()) || !keepsDpi(device->logicalDpiY()))
        return false;
    const double ratio = device->devicePixelRatio();
    if (g.hasClipping() || g.opacity() != 1
        || g.compositionMode() != QPainter::CompositionMode_SourceOver || ratio != std::round(ratio)
        || ratio < 1 || Module1::gWhiteC.alpha() != 255)
        return false;
    return rect.translated(int(t.dx()), int(t.dy()))
        == QRect(0, 0, device->width(), device->height());
}

} // namespace

ShownCanvas::ShownCanvas(const QPaintDevice *canvas, bool onScreen, bool whole)
    : m_canvas(canvas), m_onScreen(onScreen), m_whole(whole), m_outer(currentCanvas)
{
    currentCanvas = this;
    if (m_onScreen && !m_whole)
        shownPlot.contents().valid = false;
}

ShownCanvas::~ShownCanvas()
{
    currentCanvas = m_outer;
    if (m_onScreen && !(m_whole && m_frames == 1 && m_tracked))
        shownPlot.contents().valid = false;
}

PlotFrame::PlotFrame(QPainter &g, int left, int top, int width, int height)
    : m_g(g), m_left(left), m_top(top), m_width(std::max(0, width)), m_height(std::max(0, height))
{
    m_deferring
        = m_width > 0 && m_height > 0 && canKeepFrame(g, QRect(m_left, m_top, m_width, m_height));
    if (m_deferring) {
        const QPaintDevice *device = g.device();
        m_canvas = {QRect(m_left, m_top, m_width, m_height), device->devicePixelRatio(),
                    device->logicalDpiX(), device->logicalDpiY(), int(g.renderHints())};
        FrameKey key;
        key << m_canvas;
        m_key = key.bytes();
    }
    if (currentCanvas && currentCanvas->m_onScreen && g.device() == currentCanvas->m_canvas
        && ++currentCanvas->m_frames == 1 && currentCanvas->m_whole && m_deferring
        && plainSurface(g)) {
        m_shown = currentCanvas;
        m_noting = true;
    }
}

PlotFrame::~PlotFrame()
{
    flush();
    if (m_shown) {
        m_shown->m_tracked = !m_untracked;
        if (m_untracked)
            shownPlot.contents().valid = false;
    }
}

void PlotFrame::untracked()
{
    m_untracked = true;
}

void PlotFrame::flush()
{
    if (m_deferring) {
        m_deferring = false;
        if (!keepFrame()) {
            m_noting = false;
            untracked();
            return;
        }
        if (!m_noting) {
            m_g.drawImage(QPoint(m_left, m_top), m_frame);
            m_g.setPen(m_framePen);
            return;
        }
    }
    if (!m_noting)
        return;
    m_noting = false;

    ShownPlot &shown = shownPlot.contents();
    const QImage *surface = plainSurface(m_g);
    const QRect area(m_left, m_top, m_width, m_height);
    std::vector<QRect> curveInk;
    std::vector<ShownLegend> legends;
    for (const DrawOp &op : m_ops) {
        if (op.legend)
            legends.push_back(
                {op.text, op.colour, fontKey(op.font), op.at, op.subscripted, op.ink.front()});
        else
            curveInk.insert(curveInk.end(), op.ink.begin(), op.ink.end());
    }
    const qint64 surfaceData = surface ? surface->cacheKey() >> 32 : 0;
    const QTransform transform = m_g.deviceTransform();
    const bool same = surface && shown.valid && shown.canvas == m_shown->m_canvas
        && shown.surface == surface && shown.surfaceData == surfaceData
        && shown.transform == transform && shown.area == area && shown.frameKey == m_key;
    shown.valid = false;
    std::vector<bool> keep(legends.size(), false);
    if (!same) {
        m_g.drawImage(QPoint(m_left, m_top), m_frame);
    } else {
        // A legend line shown as it is stays where no other ink was or is: the frame goes down
        // again under all other ink, shown or to be drawn.
        for (size_t i = 0; i < legends.size(); ++i)
            keep[i] = i < shown.legends.size() && legends[i] == shown.legends[i];
        std::vector<QRect> lines = shown.curveInk;
        lines.insert(lines.end(), curveInk.begin(), curveInk.end());
        std::vector<QRect> restored = bandsOver(lines, area);
        const auto restore = [&](const QRect &box) {
            if (std::find(restored.begin(), restored.end(), box) == restored.end())
                restored.push_back(box);
        };
        for (size_t i = 0; i < shown.legends.size(); ++i)
            if (i >= legends.size() || !keep[i])
                restore(shown.legends[i].box);
        for (size_t i = 0; i < legends.size(); ++i)
            if (!keep[i])
                restore(legends[i].box);
        for (bool more = true; more;) {
            more = false;
            for (size_t i = 0; i < legends.size(); ++i) {
                if (keep[i] && meetsAny(legends[i].box, restored)) {
                    keep[i] = false;
                    restore(legends[i].box);
                    more = true;
                }
            }
        }
        for (const QRect &r : restored) {
            const QRect cut = r & area;
            if (!cut.isEmpty())
                m_g.drawImage(cut.topLeft(), m_frame, cut.translated(-m_left, -m_top));
        }
    }
    m_g.setPen(m_framePen);
    size_t legend = 0;
    for (const DrawOp &op : m_ops) {
        if (op.legend && keep[legend++])
            m_g.setPen(op.colour);
        else
            drawOp(op);
    }
    m_ops.clear();
    if (surface) {
        shown.valid = true;
        shown.canvas = m_shown->m_canvas;
        shown.surface = surface;
        shown.surfaceData = surfaceData;
        shown.transform = transform;
        shown.area = area;
        shown.frameKey = m_key;
        shown.curveInk = std::move(curveInk);
        shown.legends = std::move(legends);
    }
}

bool PlotFrame::keepFrame()
{
    if (m_steps.empty())
        return false;
    KeptFrame &kept = keptFrame.contents();
    if (kept.key != m_key) {
        // Drawn from the canvas's values and the steps alone, all of them in m_key.
        const Canvas &c = m_canvas;
        QImage image(int(c.area.width() * c.ratio), int(c.area.height() * c.ratio),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(c.ratio);
        image.setDotsPerMeterX(qRound(c.dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(c.dpiY / 0.0254));
        QPainter d(&image);
        d.setRenderHints(QPainter::RenderHints(c.renderHints));
        d.translate(-c.area.left(), -c.area.top());
        for (const auto &step : m_steps)
            step(d);
        kept.pen = d.pen();
        d.end();
        kept.image = image;
        kept.key = m_key;
    }
    // The frame stays with this paint whatever happens to the cache meanwhile.
    m_frame = kept.image;
    m_framePen = kept.pen;
    m_steps.clear();
    return true;
}

void PlotFrame::drawOp(const DrawOp &op)
{
    if (op.legend) {
        const QFont current = m_g.font();
        if (!(current == op.font))
            m_g.setFont(op.font);
        drawLegend(op.text, op.colour, op.subscripted, op.at);
        if (!(current == op.font))
            m_g.setFont(current);
        return;
    }
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    m_g.setPen(op.pen);
    if (!op.lines.empty())
        m_g.drawLines(op.lines.data(), int(op.lines.size()));
    m_g.restore();
}

bool PlotFrame::noting()
{
    if (m_noting && m_deferring) {
        m_deferring = false;
        if (!keepFrame()) {
            m_noting = false;
            untracked();
        }
    }
    return m_noting;
}

void PlotFrame::noteCurve(const QPen &pen, std::vector<QLine> lines)
{
    DrawOp op;
    op.pen = pen;
    op.lines = std::move(lines);
    // The pixels of a line lie within its pen's width of it, cut to the plot area.
    const QRect plot(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    const int margin = pen.width() + 2;
    op.ink.reserve(op.lines.size());
    for (const QLine &l : op.lines) {
        const int left = std::max(std::min(l.x1(), l.x2()) - margin + m_plotLeft, plot.left());
        const int right = std::min(std::max(l.x1(), l.x2()) + margin + m_plotLeft, plot.right());
        const int top = std::max(std::min(l.y1(), l.y2()) - margin + m_plotTop, plot.top());
        const int bottom = std::min(std::max(l.y1(), l.y2()) + margin + m_plotTop, plot.bottom());
        if (left <= right && top <= bottom)
            op.ink.push_back(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    m_ops.push_back(std::move(op));
}

void PlotFrame::noteLegend(const QString &text, const QColor &colour, bool subscripted, QPoint at)
{
    DrawOp op;
    op.legend = true;
    op.text = text;
    op.colour = colour;
    op.font = m_g.font();
    op.at = at;
    op.subscripted = subscripted;
    op.ink.push_back(legendBox(op.font, m_g.device(), text, at, subscripted));
    m_ops.push_back(std::move(op));
}

} // namespace PlotCore
