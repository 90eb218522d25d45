#include "plots/core/PlotFrame.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "plots/core/PlotCourses.h"
#include "plots/core/PlotHelpers.h"
#include "plots/core/PlotStyle.h"
#include "plots/core/TickLabels.h"
#include "printing/core/PageGraphics.h"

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
#include <string>
#include <type_traits>

namespace PlotCore {

namespace {

// Grid positions and levels drawn at most: beyond this a range from a document is cut.
constexpr qint64 kMaxPositions = 10000;

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

void line(QPainter &g, const QColor &colour, int x1, int y1, int x2, int y2)
{
    g.setPen(QPen(colour, 1));
    g.drawLine(x1, y1, x2, y2);
}

void upwards(QPainter &g, const QString &text, int x, int y, const QColor &colour,
             const QFont &font)
{
    g.save();
    g.setFont(font);
    const int w = Printing::stringWidth(g, text);
    g.setPen(colour);
    g.translate(x, y);
    g.rotate(-90);
    g.drawText(whole(-w / 2.0), 0, text);
    g.restore();
}

// A font's key with its hinting; the keys of the last fonts asked for are kept.
QString fontKey(const QFont &font)
{
    static QList<std::pair<QFont, QString>> kept;
    for (const auto &[known, key] : std::as_const(kept))
        if (known == font && known.hintingPreference() == font.hintingPreference())
            return key;
    QString key = font.key() + QLatin1Char('/') + QString::number(int(font.hintingPreference()));
    constexpr qsizetype kKeptKeys = 16;
    if (kept.size() >= kKeptKeys)
        kept.removeFirst();
    kept.append({font, key});
    return key;
}

// The values a frame step draws from, side by side as raw bytes: a key is only ever compared
// with another one of the same run.
class Key
{
public:
    template<class T> Key &operator<<(const T &value) requires std::is_trivially_copyable_v<T>
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    Key &operator<<(const QString &text)
    {
        *this << text.size();
        m_bytes.append(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2);
        return *this;
    }
    Key &operator<<(const QColor &colour) { return *this << colour.rgba64(); }
    Key &operator<<(const QFont &font) { return *this << fontKey(font); }
    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    std::string m_bytes;
};

// The frame last drawn through a kept picture: its key, its pixels and the pen its steps left.
struct KeptFrame
{
    QByteArray key;
    QImage image;
    QPen pen;
};

KeptFrame &keptFrame()
{
    static KeptFrame kept;
    return kept;
}

int framePictureDraws = 0;
int partPaints = 0;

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

ShownPlot &shownPlot()
{
    static ShownPlot shown;
    return shown;
}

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

const FontBoxes &fontBoxes(const QFont &font, const QPaintDevice *device)
{
    static std::vector<FontBoxes> kept;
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
    const FontBoxes &boxes = fontBoxes(font, device);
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

int keptFrameDraws()
{
    return framePictureDraws;
}

int paintsInPart()
{
    return partPaints;
}

void forgetKeptPlots()
{
    keptFrame() = KeptFrame();
    forgetKeptDays();
}

ShownCanvas::ShownCanvas(const QPaintDevice *canvas, bool onScreen, bool whole)
    : m_canvas(canvas), m_onScreen(onScreen), m_whole(whole), m_outer(currentCanvas)
{
    currentCanvas = this;
    if (m_onScreen && !m_whole)
        shownPlot().valid = false;
}

ShownCanvas::~ShownCanvas()
{
    currentCanvas = m_outer;
    if (m_onScreen && !(m_whole && m_frames == 1 && m_tracked))
        shownPlot().valid = false;
}

CurvePen tissuePen(bool acute, bool twoPixelChosen)
{
    const bool heavy = acute ? Module1::gAcuteHeavy : Module1::gLateHeavy;
    CurvePen pen;
    pen.colour = acute ? Module1::gAcuteColor : Module1::gLateColor;
    pen.dashed = acute ? Module1::gAcuteDashed : Module1::gLateDashed;
    if (heavy) {
        pen.width = 3;
        pen.offset = 1;
    } else {
        pen.width = twoPixelChosen && acute == Module1::gAcuteEffects ? 2 : 1;
    }
    return pen;
}

CurvePen klvPen()
{
    CurvePen pen;
    pen.colour = Module1::gBlackC;
    return pen;
}

CurvePen stylePen(const QColor &colour, bool heavy, bool dashed)
{
    CurvePen pen;
    pen.colour = colour;
    pen.dashed = dashed;
    if (heavy) {
        pen.width = 3;
        pen.offset = 1;
    }
    return pen;
}

PlotFrame::PlotFrame(QPainter &g, int left, int top, int width, int height)
    : m_g(g), m_left(left), m_top(top), m_width(std::max(0, width)), m_height(std::max(0, height))
{
    m_deferring
        = m_width > 0 && m_height > 0 && canKeepFrame(g, QRect(m_left, m_top, m_width, m_height));
    if (m_deferring) {
        Key key;
        key << m_left << m_top << m_width << m_height << g.device()->devicePixelRatio()
            << g.device()->logicalDpiX() << g.device()->logicalDpiY() << int(g.renderHints());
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
            shownPlot().valid = false;
    }
}

void PlotFrame::untracked()
{
    m_untracked = true;
}

void PlotFrame::frameStep(const QByteArray &key, std::function<void(QPainter &)> draw)
{
    if (!m_deferring) {
        flush();
        untracked();
        draw(m_g);
        return;
    }
    m_key += key;
    m_steps.push_back(std::move(draw));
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
            m_g.drawImage(QPoint(m_left, m_top), keptFrame().image);
            m_g.setPen(keptFrame().pen);
            return;
        }
    }
    if (!m_noting)
        return;
    m_noting = false;

    const KeptFrame &kept = keptFrame();
    ShownPlot &shown = shownPlot();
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
        && shown.transform == transform && shown.area == area && shown.frameKey == kept.key;
    shown.valid = false;
    std::vector<bool> keep(legends.size(), false);
    if (!same) {
        m_g.drawImage(QPoint(m_left, m_top), kept.image);
    } else {
        ++partPaints;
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
                m_g.drawImage(cut.topLeft(), kept.image, cut.translated(-m_left, -m_top));
        }
    }
    m_g.setPen(kept.pen);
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
        shown.frameKey = kept.key;
        shown.curveInk = std::move(curveInk);
        shown.legends = std::move(legends);
    }
}

bool PlotFrame::keepFrame()
{
    if (m_steps.empty())
        return false;
    KeptFrame &kept = keptFrame();
    if (kept.key != m_key) {
        kept.key.clear();
        const QPaintDevice *device = m_g.device();
        const double ratio = device->devicePixelRatio();
        QImage image(int(m_width * ratio), int(m_height * ratio), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
        image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        QPainter d(&image);
        d.setRenderHints(m_g.renderHints());
        d.translate(-m_left, -m_top);
        for (const auto &step : m_steps)
            step(d);
        kept.pen = d.pen();
        d.end();
        kept.image = image;
        kept.key = m_key;
        ++framePictureDraws;
    }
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

void PlotFrame::begin(const QString &title, const QString &xTitle, const QString &yTitle,
                      bool drawTitle)
{
    m_g.setFont(plotFont(LabelSize(), true));
    const int labelHeight = Printing::lineHeight(m_g);
    const int numberWidth = Printing::stringWidth(m_g, QStringLiteral("000000"));
    m_plotLeft = m_left + labelHeight + numberWidth + 8;
    m_plotRight = std::max(m_plotLeft, m_left + m_width - 20);
    const qint64 span = qint64(Module1::gPlotLastX) - Module1::gPlotFirstX;
    m_xScale = span > 0 ? double(plotWidth()) / double(span) : 0;
    m_xCentre = whole(m_plotLeft + plotWidth() / 2.0);

    const QFont titleFont = plotFont(TitleSize(), true);
    m_g.setFont(titleFont);
    m_titleHeight = Printing::lineHeight(m_g);
    m_titleAscent = Printing::ascent(m_g);
    const int titleDescent = m_titleHeight - m_titleAscent;
    m_g.setPen(Module1::gBlackC);
    m_plotTop = m_top + m_titleHeight + 8;
    m_plotBottom = std::max(m_plotTop, m_top + m_height - 2 * m_titleHeight - 8);
    m_yCentre = whole(m_plotTop + plotHeight() / 2.0);

    const QRect area(m_left, m_top, m_width, m_height);
    const QColor white = Module1::gWhiteC, black = Module1::gBlackC;
    const int titleY = m_top + m_titleAscent + 2;
    const int xTitleY = m_top + m_height - titleDescent - 1;
    const int xCentre = m_xCentre, yCentre = m_yCentre, yTitle_x = yTitleX();
    Key key;
    key << 'B' << area << white << black << titleFont << drawTitle << title << xTitle << yTitle
        << titleY << xTitleY << xCentre << yCentre << yTitle_x;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.fillRect(area, white);
        d.setFont(titleFont);
        d.setPen(black);
        if (drawTitle) {
            const int w = Printing::stringWidth(d, title);
            d.drawText(whole(xCentre - w / 2.0), titleY, title);
        }
        const int w = Printing::stringWidth(d, xTitle);
        d.drawText(whole(xCentre - w / 2.0), xTitleY, xTitle);
        upwards(d, yTitle, yTitle_x, yCentre, black, titleFont);
    });
}

void PlotFrame::drawUpwards(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold)
{
    const QFont font = plotFont(size, bold);
    Key key;
    key << 'U' << text << x << y << colour << font;
    frameStep(key.bytes(), [=](QPainter &d) { upwards(d, text, x, y, colour, font); });
}

void PlotFrame::clippedText(const QString &text, int x, int y, const QColor &colour, int size,
                            bool bold, bool upwards)
{
    flush();
    untracked();
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    if (upwards) {
        drawUpwards(text, x, y, colour, size, bold);
    } else {
        m_g.setFont(plotFont(size, bold));
        m_g.setPen(colour);
        m_g.drawText(x, y, text);
    }
    m_g.restore();
}

void PlotFrame::drawXAxis()
{
    const QFont font = plotFont(LabelSize(), false);
    m_g.setFont(font);
    m_labelAscent = Printing::ascent(m_g);
    if (m_xScale <= 0)
        return;
    const qint64 first = Module1::gPlotFirstX;
    const qint64 last = std::min<qint64>(Module1::gPlotLastX, first + kMaxPositions);
    const qint64 increment = Module1::gPlotXmajorIncr;
    const bool minor = Module1::gPlotXminor, major = Module1::gPlotXmajor;
    const QColor minorColour = Module1::gMinorGridColor, majorColour = Module1::gMajorGridColor,
                 black = Module1::gBlackC;
    const double scale = m_xScale;
    const int plotLeft = m_plotLeft, plotTop = m_plotTop, plotBottom = m_plotBottom;
    const int numberY = m_plotBottom + m_labelAscent + 6;
    // Where the numbers of the major positions would run together, only every step-th major
    // position, counted in increments from 0, is numbered.
    QList<double> numbered;
    double widest = 0;
    for (qint64 x = first; x <= last; ++x) {
        if ((increment != 0 ? x % increment : x) != 0)
            continue;
        numbered.append(plotLeft + scale * double(x - first));
        widest = std::max<double>(
            widest, Printing::stringWidth(m_g, Format(double(x), QStringLiteral("##"))));
    }
    const qint64 step = Module1::TickNumberStep(numbered, widest,
                                                Printing::stringWidth(m_g, QStringLiteral("0")));
    Key key;
    key << 'X' << font << first << last << increment << minor << major << minorColour << majorColour
        << black << scale << plotLeft << plotTop << plotBottom << numberY << step;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.setFont(font);
        for (qint64 x = first; x <= last; ++x) {
            const int xPix = whole(plotLeft + scale * double(x - first));
            const qint64 r = increment != 0 ? x % increment : x;
            if (r != 0) {
                if (minor)
                    line(d, minorColour, xPix, plotTop, xPix, plotBottom);
                continue;
            }
            if (major)
                line(d, majorColour, xPix, plotTop, xPix, plotBottom);
            line(d, black, xPix, plotBottom, xPix, plotBottom + 5);
            if (increment != 0 && (x / increment) % step != 0)
                continue;
            const QString number = Format(double(x), QStringLiteral("##"));
            const int w = Printing::stringWidth(d, number);
            d.drawText(whole(xPix - w / 2.0), numberY, number);
        }
    });
}

void PlotFrame::setAutoYEvery100(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (qint64 v = 0; v <= top && m_levels.size() < kMaxPositions; v += 100)
        m_levels.append({double(v), double(v), true});
}

void PlotFrame::setAutoYTenths(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (int k = 0; k <= 10; ++k)
        m_levels.append({k * 0.1 * top, k * 0.1 * top, true});
}

void PlotFrame::setAutoYHundredths(double top)
{
    m_low = 0;
    m_range = top;
    m_levels.clear();
    for (int i = 0; i <= 100; i += 5)
        m_levels.append({i * 0.01 * top, i * 0.01 * top, i % 10 == 0});
}

void PlotFrame::setManualY()
{
    m_low = Module1::gPlotLowY;
    m_range = Module1::gPlotHiY - Module1::gPlotLowY;
    m_levels.clear();
    const qint64 divisions = std::clamp<qint64>(Module1::gPlotDivisions, 0, kMaxPositions);
    if (!std::isfinite(m_low) || !std::isfinite(m_range) || m_range <= 0) {
        m_range = 0;
        return;
    }
    if (divisions < 1)
        return;
    for (qint64 j = 0; j <= divisions; ++j) {
        const double offset = double(j) * m_range / double(divisions);
        m_levels.append({offset, m_low + offset, true});
    }
}

void PlotFrame::drawYAxis(const QString &mask)
{
    if (!(m_range > 0) || !std::isfinite(m_range))
        return;
    const double yScale = plotHeight() / m_range;
    // The numbers are drawn in the painter's font of the moment.
    const QFont font = m_g.font();
    const bool major = Module1::gPlotYmajor;
    const QColor majorColour = Module1::gMajorGridColor, black = Module1::gBlackC;
    const int plotLeft = m_plotLeft, plotRight = m_plotRight, plotBottom = m_plotBottom;
    const double halfAscent = m_labelAscent / 2.0;
    // Where the numbers would run together, only every step-th numbered level keeps its number.
    QVector<YLevel> levels = m_levels;
    QList<double> numbered;
    for (const YLevel &level : std::as_const(levels))
        if (level.numbered)
            numbered.append(yScale * level.offset);
    const int step = Module1::TickNumberStep(numbered, Printing::lineHeight(m_g), 0);
    int count = 0;
    for (YLevel &level : levels)
        if (level.numbered)
            level.numbered = count++ % step == 0;
    Key key;
    key << 'Y' << font << mask << yScale << major << majorColour << black << plotLeft << plotRight
        << plotBottom << halfAscent << qint64(levels.size()) << step;
    for (const YLevel &level : std::as_const(levels))
        key << level.offset << level.value << level.numbered;
    frameStep(key.bytes(), [=](QPainter &d) {
        d.setFont(font);
        for (const YLevel &level : levels) {
            const double yPix = plotBottom - yScale * level.offset;
            const int y = whole(yPix);
            if (major)
                line(d, majorColour, plotLeft, y, plotRight, y);
            line(d, black, plotLeft, y, plotLeft - 5, y);
            if (!level.numbered)
                continue;
            const QString number = Format(level.value, mask);
            const int w = Printing::stringWidth(d, number);
            d.drawText(plotLeft - w - 7, whole(yPix + halfAscent), number);
        }
    });
}

void PlotFrame::drawAxes()
{
    const QColor black = Module1::gBlackC;
    const int plotLeft = m_plotLeft, plotRight = m_plotRight, plotTop = m_plotTop,
              plotBottom = m_plotBottom;
    Key key;
    key << 'A' << black << plotLeft << plotRight << plotTop << plotBottom;
    frameStep(key.bytes(), [=](QPainter &d) {
        line(d, black, plotLeft, plotBottom, plotRight, plotBottom);
        line(d, black, plotLeft, plotBottom, plotLeft, plotTop);
    });
}

QPointF PlotFrame::map(double fractions, double value) const
{
    if (!(m_range > 0))
        return QPointF(qQNaN(), qQNaN());
    const double h = plotHeight();
    return QPointF(m_xScale * (fractions - Module1::gPlotFirstX),
                   h - h * ((value - m_low) / m_range));
}

std::vector<QLine> PlotFrame::curveLines(const QVector<double> &fractions,
                                         const QVector<double> &values, const CurvePen &pen,
                                         bool roundFirst, bool batch)
{
    const int n = int(std::min(fractions.size(), values.size()));
    // Segments are cut a little outside the plot area, so far points stay in pixel range.
    const QRectF bounds(-20, -20, plotWidth() + 40, plotHeight() + 40);
    const auto point = [&](int i) {
        QPointF p = map(fractions[i], values[i]);
        if (roundFirst)
            p = QPointF(nearest(p.x()), nearest(p.y()));
        return p - QPointF(pen.offset, pen.offset);
    };
    std::vector<QLine> lines;
    const auto draw = [&](const QLine &l) {
        if (batch)
            lines.push_back(l);
        else
            m_g.drawLine(l);
    };
    int phase = 0;
    QPointF previous = point(0);
    for (int i = 1; i < n; ++i) {
        const QPointF current = point(i);
        QPointF a = previous, b = current;
        previous = current;
        if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
            || !std::isfinite(b.y()))
            continue;
        if (!clipSegment(a, b, bounds))
            continue;
        if (pen.dashed) {
            for (const QLine &piece :
                 dashedPieces(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y()), phase))
                draw(piece);
        } else {
            draw(QLine(whole(a.x()), whole(a.y()), whole(b.x()), whole(b.y())));
        }
    }
    return lines;
}

void PlotFrame::drawCurve(const QVector<double> &fractions, const QVector<double> &values,
                          const CurvePen &pen, bool roundFirst)
{
    const int n = int(std::min(fractions.size(), values.size()));
    if (n < 2 || !(m_range > 0) || !(m_xScale > 0))
        return;
    QPen qpen(pen.colour, std::max(1, pen.width), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    if (m_noting) {
        if (m_deferring) {
            m_deferring = false;
            if (!keepFrame()) {
                m_noting = false;
                untracked();
            }
        }
    }
    if (m_noting) {
        DrawOp op;
        op.pen = qpen;
        op.lines = curveLines(fractions, values, pen, roundFirst, true);
        // The pixels of a line lie within its pen's width of it, cut to the plot area.
        const QRect plot(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
        const int margin = std::max(1, pen.width) + 2;
        op.ink.reserve(op.lines.size());
        for (const QLine &l : op.lines) {
            const int left = std::max(std::min(l.x1(), l.x2()) - margin + m_plotLeft, plot.left());
            const int right
                = std::min(std::max(l.x1(), l.x2()) + margin + m_plotLeft, plot.right());
            const int top = std::max(std::min(l.y1(), l.y2()) - margin + m_plotTop, plot.top());
            const int bottom
                = std::min(std::max(l.y1(), l.y2()) + margin + m_plotTop, plot.bottom());
            if (left <= right && top <= bottom)
                op.ink.push_back(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
        m_ops.push_back(std::move(op));
        return;
    }
    flush();
    m_g.save();
    m_g.setClipRect(m_plotLeft, m_plotTop, plotWidth(), plotHeight());
    m_g.translate(m_plotLeft, m_plotTop);
    m_g.setPen(qpen);
    // The raster engine draws each line of a batch on its own, as one call a line would, so
    // a screen or picture gets the lines in one call; other engines get a call a line.
    const QPaintEngine *engine = m_g.paintEngine();
    const bool batch = engine && engine->type() == QPaintEngine::Raster;
    const std::vector<QLine> lines = curveLines(fractions, values, pen, roundFirst, batch);
    if (!lines.empty())
        m_g.drawLines(lines.data(), int(lines.size()));
    m_g.restore();
}

void PlotFrame::setLegendFont(bool labelSize, bool bold)
{
    m_g.setFont(plotFont(labelSize ? LabelSize() : TitleSize(), bold));
}

void PlotFrame::setLegendPosition(int x, int y)
{
    m_legendX = x;
    m_legendY = y;
}

int PlotFrame::legendLineHeight() const
{
    return Printing::lineHeight(m_g);
}

void PlotFrame::drawLegend(const QString &text, const QColor &colour, bool subscripted, QPoint at)
{
    m_g.setPen(colour);
    if (subscripted)
        Module1::DrawSubscriptedString(m_g, text, at.x(), at.y());
    else
        m_g.drawText(at, text);
}

void PlotFrame::legendLine(const QString &text, const QColor &colour, bool subscripted)
{
    if (m_noting && m_deferring) {
        m_deferring = false;
        if (!keepFrame()) {
            m_noting = false;
            untracked();
        }
    }
    const QPoint at(m_legendX, m_legendY);
    if (m_noting) {
        DrawOp op;
        op.legend = true;
        op.text = text;
        op.colour = colour;
        op.font = m_g.font();
        op.at = at;
        op.subscripted = subscripted;
        op.ink.push_back(legendBox(op.font, m_g.device(), text, at, subscripted));
        m_ops.push_back(std::move(op));
    } else {
        flush();
        drawLegend(text, colour, subscripted, at);
    }
    m_legendY += legendLineHeight();
}

void PlotFrame::legendSkip()
{
    m_legendY += legendLineHeight();
}

} // namespace PlotCore
