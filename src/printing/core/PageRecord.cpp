/*
 * Records what a page draws without making pixels, so that two drawings of it can be compared.
 * recordDrawing runs the drawing on a device whose engine turns each step into a PageStep: a byte
 * key of its geometry and painter state, and the pixels it may touch. Lines of laid out text come
 * in through recordTextLine instead and keep a pointer to the line and an index into the shared
 * states. changedPixels then matches the steps of two records and gathers the pixels of those that
 * differ. The pixel bounds may be too large, which costs some drawing, but bounds that are too
 * small would leave old pixels in the picture.
 */
#include "printing/core/PageRecord.h"

#include "model/KeptCaches.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QImage>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace Printing {

namespace {

// isRecordingEngine knows the engine by this value, and recordTextLine casts on the strength of
// it, so no other engine may use it.
constexpr QPaintEngine::Type kRecordingType = QPaintEngine::Type(QPaintEngine::User + 41);

// The first byte of a step's key, so that steps of different kinds with the same numbers do not
// compare equal.
enum StepKind : quint8 {
    kTextStep = 1,
    kRectsStep,
    kLinesStep,
    kPathStep,
    kPolygonStep,
    kPointsStep,
    kEllipseStep,
    kPixmapStep,
    kImageStep,
    kTiledPixmapStep,
};

// The bytes of a step's key, appended as they are.
class KeyWriter
{
public:
    // Keeps a reference, so the string must outlive the writer.
    explicit KeyWriter(std::string &bytes) : m_bytes(bytes) { }

    template<typename T> KeyWriter &operator<<(const T &value)
    {
        // Admits plain values only: a struct could bring padding bytes that differ between equal
        // values.
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        // Keys are compared byte by byte, so 0.0 and -0.0 count as different. That costs a
        // needless redraw, not a missed one.
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
        return *this;
    }
    KeyWriter &operator<<(const QPointF &p) { return *this << p.x() << p.y(); }
    KeyWriter &operator<<(const QPoint &p) { return *this << p.x() << p.y(); }
    KeyWriter &operator<<(const QSizeF &z) { return *this << z.width() << z.height(); }
    KeyWriter &operator<<(const QRectF &r)
    {
        return *this << r.x() << r.y() << r.width() << r.height();
    }
    KeyWriter &operator<<(const QLineF &l) { return *this << l.p1() << l.p2(); }
    // The length goes first, otherwise "ab" followed by "c" would give the same bytes as "a"
    // followed by "bc".
    KeyWriter &operator<<(const QString &text)
    {
        *this << text.size();
        m_bytes.append(reinterpret_cast<const char *>(text.constData()),
                       size_t(text.size()) * sizeof(QChar));
        return *this;
    }
    KeyWriter &operator<<(const QColor &c)
    {
        return *this << int(c.spec()) << c.rgba64().operator quint64();
    }
    KeyWriter &operator<<(const QTransform &t)
    {
        return *this << t.m11() << t.m12() << t.m13() << t.m21() << t.m22() << t.m23() << t.m31()
                     << t.m32() << t.m33();
    }
    KeyWriter &operator<<(const QBrush &brush)
    {
        *this << int(brush.style()) << brush.color() << brush.transform();
        // Solid and hatched brushes are fully told by style, color and transform; the styles after
        // them carry more data.
        if (brush.style() > Qt::DiagCrossPattern && brush.style() != Qt::NoBrush) {
            // Gradients and textures, rare on a page: as the data stream writes them.
            QByteArray more;
            QDataStream out(&more, QIODevice::WriteOnly);
            out << brush;
            *this << more.size();
            m_bytes.append(more.constData(), size_t(more.size()));
        }
        return *this;
    }
    KeyWriter &operator<<(const QPen &pen)
    {
        *this << int(pen.style()) << int(pen.capStyle()) << int(pen.joinStyle()) << pen.widthF()
              << pen.miterLimit() << pen.isCosmetic() << pen.brush();
        // The built-in dash styles follow from the style alone, so just a custom pattern is
        // written out.
        if (pen.style() == Qt::CustomDashLine) {
            const QList<qreal> dashes = pen.dashPattern();
            *this << dashes.size() << pen.dashOffset();
            for (qreal d : dashes)
                *this << d;
        }
        return *this;
    }
    KeyWriter &operator<<(const QFont &font)
    {
        // The font's key names everything it resolves to; a page uses a few fonts, whose
        // keys are kept.
        for (const auto &[kept, key] : m_fontKeys)
            if (kept.resolveMask() == font.resolveMask() && kept == font)
                return *this << key;
        // Cleared as a whole at 16 entries, which keeps the linear search above short. It happens
        // before the new font is added, so back() is that font.
        if (m_fontKeys.size() >= 16)
            m_fontKeys.clear();
        m_fontKeys.emplace_back(font, font.key());
        return *this << m_fontKeys.back().second;
    }
    KeyWriter &operator<<(const QPainterPath &path)
    {
        *this << int(path.fillRule()) << path.elementCount();
        // Curves store their control points as elements too, so this covers the whole geometry.
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            *this << int(e.type) << e.x << e.y;
        }
        return *this;
    }

private:
    std::string &m_bytes;
    std::vector<std::pair<QFont, QString>> m_fontKeys;
};

// Writes every step into one byte array; each step notes its bytes and its pixels.
class RecordingEngine : public QPaintEngine
{
public:
    // AllFeatures makes QPainter hand over the steps as they are instead of emulating what an
    // engine lacks. m_out refers to m_keys, which must therefore be declared before it.
    RecordingEngine(QSize size)
        : QPaintEngine(QPaintEngine::AllFeatures), m_size(size), m_out(m_keys)
    {
        m_keys.reserve(1 << 12);
        m_steps.reserve(256);
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Nothing to track here: writeState and textLine read the state from the painter when a step
    // is drawn.
    void updateState(const QPaintEngineState &) override { }
    Type type() const override { return kRecordingType; }

    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        start(kTextStep);
        m_texts << ti.text();
        m_out << p << ti.text() << ti.font() << ti.width() << ti.ascent() << ti.descent()
              << int(ti.renderFlags());
        writeState(false);
        // Glyphs may reach beyond their advances and the font's ascent: a line's height about.
        const double height = std::max(1.0, ti.ascent() + ti.descent());
        // Text at y = 100 with ascent 8 and descent 2 spans 92 to 102; grown by its height of 10
        // it claims 82 to 112.
        finish(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), height)
                   .adjusted(-height, -height, height, height),
               0);
    }
    // Records a whole line by its pointer instead of by its glyphs. A plain line writes no key
    // bytes at all: line, position and state tell it apart, and changedGlyphPixels relies on that
    // empty key.
    void textLine(const std::shared_ptr<const LaidOutLine> &line, QPointF topLeft)
    {
        const QPainter *g = painter();
        const QPen &pen = g->pen();
        // A clip or an opaque background is rare on a page: such a line is told apart by its
        // key and changes as a whole.
        const bool plain
            = !g->hasClipping() && g->backgroundMode() == Qt::TransparentMode && pen.isSolid();
        m_texts << line->layout.text();
        // Set by hand because start() would write a kind byte, and the key of a plain line must
        // stay empty.
        m_stepStart = qsizetype(m_keys.size());
        if (!plain)
            writeState(false);
        // Without a view transform the device's is the world's (the device's pixel ratio is
        // 1), and a page sets none.
        TextState state {g->viewTransformEnabled() ? g->combinedTransform() : g->worldTransform(),
                         pen, g->opacity(), int(g->renderHints()), int(g->compositionMode())};
        // The glyphs' ink, with a pixel more for the smoothing (two sideways, where glyphs
        // sit at fractions of a pixel).
        PageStep &step
            = finish(line->ink.translated(topLeft), 0, QMargins(2, 1, 2, 1), state.toDevice);
        // The reference from finish stays valid here, since no other step is added before the
        // fields are filled in.
        step.kind = PageStep::TextLine;
        step.plain = plain;
        step.line = line;
        step.at = topLeft;
        // A page draws its lines in a few states, mostly the one of the line before.
        if (m_states.empty() || !(m_states.back() == state))
            m_states.push_back(std::move(state));
        // The list has at least one state by now, so the index is valid.
        step.state = quint32(m_states.size() - 1);
    }
    void drawRects(const QRectF *rects, int count) override
    {
        start(kRectsStep);
        m_out << count;
        QRectF bounds;
        for (int i = 0; i < count; ++i) {
            m_out << rects[i];
            // QRectF leaves a rectangle of zero width and height out of a union; the tiny growth
            // keeps its place in the bounds.
            bounds |= rects[i].normalized().adjusted(0, 0, 1e-9, 1e-9);
        }
        // Rectangles are filled, so the brush belongs to the key.
        writeState(true);
        finish(bounds, penMargin());
    }
    void drawLines(const QLineF *lines, int count) override
    {
        start(kLinesStep);
        m_out << count;
        QRectF bounds;
        for (int i = 0; i < count; ++i) {
            m_out << lines[i];
            bounds |= QRectF(lines[i].p1(), lines[i].p2()).normalized().adjusted(0, 0, 1e-9, 1e-9);
        }
        // Lines are not filled: a change of brush alone must not mark them as changed.
        writeState(false);
        finish(bounds, penMargin());
    }
    void drawPath(const QPainterPath &path) override
    {
        start(kPathStep);
        m_out << path;
        writeState(true);
        // The control points enclose the curves, so this rectangle may be too large but not too
        // small.
        finish(path.controlPointRect().adjusted(0, 0, 1e-9, 1e-9), penMargin());
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        start(kPolygonStep);
        m_out << count << int(mode);
        QRectF bounds;
        for (int i = 0; i < count; ++i) {
            m_out << points[i];
            bounds |= QRectF(points[i], QSizeF(1e-9, 1e-9));
        }
        // An open polyline has no filling, the other modes do.
        writeState(mode != PolylineMode);
        finish(bounds, penMargin());
    }
    void drawPoints(const QPointF *points, int count) override
    {
        start(kPointsStep);
        m_out << count;
        QRectF bounds;
        for (int i = 0; i < count; ++i) {
            m_out << points[i];
            bounds |= QRectF(points[i], QSizeF(1e-9, 1e-9));
        }
        writeState(false);
        finish(bounds, penMargin());
    }
    void drawEllipse(const QRectF &r) override
    {
        start(kEllipseStep);
        m_out << r;
        writeState(true);
        finish(r.normalized().adjusted(0, 0, 1e-9, 1e-9), penMargin());
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        start(kPixmapStep);
        // The cache key stands for the contents, which are not compared. Two pixmaps that look
        // alike but have different keys count as a change.
        m_out << r << sr << pm.cacheKey() << QSizeF(pm.size()) << pm.devicePixelRatio();
        writeState(false);
        // The pen plays no part in a pixmap, so the margin is 0 and only the smoothing pixels of
        // finish are added.
        finish(r.normalized(), 0);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override
    {
        start(kImageStep);
        m_out << r << sr << image.cacheKey() << QSizeF(image.size()) << image.devicePixelRatio()
              << int(flags);
        writeState(false);
        finish(r.normalized(), 0);
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pm, const QPointF &s) override
    {
        start(kTiledPixmapStep);
        m_out << r << s << pm.cacheKey() << QSizeF(pm.size()) << pm.devicePixelRatio();
        writeState(false);
        finish(r.normalized(), 0);
    }

    // The take functions move the data out and are meant to be called once, after the painter has
    // ended.
    std::string takeKeys() { return std::move(m_keys); }
    std::vector<PageStep> takeSteps() { return std::move(m_steps); }
    std::vector<TextState> takeStates() { return std::move(m_states); }
    QStringList takeTexts() { return std::move(m_texts); }

private:
    // Opens a step. The order is start, geometry, writeState, finish: finish closes the key at the
    // bytes written so far.
    void start(StepKind kind)
    {
        m_stepStart = qsizetype(m_keys.size());
        m_out << quint8(kind);
    }
    // Everything of the painter's state a step draws from.
    void writeState(bool withBrush)
    {
        const QPainter *g = painter();
        // The combined transform is part of the key, so the same geometry under another scale is
        // another step.
        m_out << g->combinedTransform() << g->pen() << int(g->renderHints())
              << int(g->compositionMode()) << g->opacity() << int(g->backgroundMode())
              << g->background();
        // Written for filled shapes alone, so that a new brush does not touch the keys of text,
        // lines and pictures.
        if (withBrush)
            m_out << g->brush() << g->brushOrigin();
        const bool clipped = g->hasClipping();
        // The flag comes before the path so that the bytes stay unambiguous when there is no clip.
        m_out << clipped;
        if (clipped)
            m_out << g->clipPath();
    }
    // Device pixels beyond the geometry that the pen may reach (its width, joins and caps,
    // smoothing), in logical units of the painter.
    double penMargin() const
    {
        const QPen pen = painter()->pen();
        if (pen.style() == Qt::NoPen)
            return 0;
        const double width = pen.widthF();
        if (pen.isCosmetic() || width <= 0) {
            // A device width: so many logical units at the smallest scale.
            const QTransform t = painter()->combinedTransform();
            const double scale
                = std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
            const double device = std::max(1.0, width);
            // A one pixel pen with miter limit 2 at scale 1.333 gives 1 * 2 / 1.333 = 1.5 logical
            // units, which are 2 pixels again. A scale of 0 cannot be divided by and gets a huge
            // margin instead.
            return scale > 0 ? device * std::max(2.0, pen.miterLimit()) / scale : 1e9;
        }
        // A pen of width 1.5 with miter limit 2 reaches 3 units; the full width is used, not half
        // of it, to leave room for joins and caps.
        return width * std::max(2.0, pen.miterLimit());
    }
    PageStep &finish(const QRectF &logical, double margin,
                     const QMargins &smoothing = QMargins(2, 2, 2, 2))
    {
        return finish(logical, margin, smoothing, painter()->combinedTransform());
    }
    PageStep &finish(const QRectF &logical, double margin, const QMargins &smoothing,
                     const QTransform &toDevice)
    {
        const QRect whole(QPoint(0, 0), m_size);
        // The whole picture is the answer when the bounds are not finite or too far out to be
        // turned into int pixels.
        QRect pixels = whole;
        const QRectF inLogical = logical.adjusted(-margin, -margin, margin, margin);
        const QRectF device = toDevice.mapRect(inLogical);
        // The aligned rectangle is rounded outwards before the smoothing pixels are added, and the
        // part outside the picture is cut off.
        if (withinPixelRange(device))
            pixels = device.toAlignedRect().marginsAdded(smoothing).intersected(whole);
        // The returned reference holds only until the next step is added, as the vector may then
        // move.
        PageStep &step = m_steps.emplace_back();
        step.keyStart = m_stepStart;
        step.keyEnd = qsizetype(m_keys.size());
        step.pixels = pixels;
        return step;
    }

    QSize m_size;
    std::string m_keys;
    KeyWriter m_out;
    qsizetype m_stepStart = 0;
    std::vector<PageStep> m_steps;
    std::vector<TextState> m_states;
    QStringList m_texts;
};

// A picture's size and resolution, drawing into the recording engine.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QSize size, int dotsPerMeter)
        : m_size(size), m_dotsPerMeter(std::max(1, dotsPerMeter)), m_engine(size)
    { }
    ~RecordingDevice() override = default;

    // Painting needs a changeable engine from a const method, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() { return m_engine; }

protected:
    // As a 32-bit QImage of this size at this resolution answers.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // 794 pixels at 3780 dots per meter are 210.05 mm, which gives 210.
            return qRound(m_size.width() * 1000.0 / m_dotsPerMeter);
        case PdmHeightMM:
            return qRound(m_size.height() * 1000.0 / m_dotsPerMeter);
        case PdmNumColors:
            return 0;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // 3780 dots per meter give 96.01, rounded to 96. Point-sized fonts depend on this
            // value: another answer here than the image's would record text in other places than
            // it is drawn.
            return qRound(m_dotsPerMeter * 0.0254);
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize m_size;
    int m_dotsPerMeter;
    mutable RecordingEngine m_engine;
};

} // namespace

// Notes the generation of the kept caches at this moment; changedRects does not compare the steps
// of records from different generations.
PageRecord::PageRecord(QSize size, int dotsPerMeter, std::string keys, std::vector<PageStep> steps,
                       std::vector<TextState> states, QStringList texts)
    : m_size(size)
    , m_dotsPerMeter(dotsPerMeter)
    , m_keys(std::move(keys))
    , m_steps(std::move(steps))
    , m_states(std::move(states))
    , m_texts(std::move(texts))
    , m_generation(KeptCaches::generation())
{ }

// The cheap fields are compared first, the bytes last. Lines are compared by pointer, so the same
// text laid out in another object is not the same step; changedGlyphPixels then looks at its
// glyphs.
bool PageRecord::sameStep(const PageRecord &other, size_t mine, size_t theirs) const
{
    const PageStep &a = m_steps[mine];
    const PageStep &b = other.m_steps[theirs];
    const qsizetype length = a.keyEnd - a.keyStart;
    if (a.kind != b.kind || a.pixels != b.pixels || a.plain != b.plain)
        return false;
    // Coordinates are compared one by one because the == of QPointF is fuzzy and would miss tiny
    // moves.
    if (a.kind == PageStep::TextLine
        && (a.line != b.line || a.at.x() != b.at.x() || a.at.y() != b.at.y()
            || !(m_states[a.state] == other.m_states[b.state])))
        return false;
    // The lengths must match before memcmp, or it would read past the shorter key.
    return length == b.keyEnd - b.keyStart
        && std::memcmp(m_keys.data() + a.keyStart, other.m_keys.data() + b.keyStart, size_t(length))
        == 0;
}

// Narrows a changed text line down to its changed glyphs. No value means that this cannot be told
// and the caller has to take both steps whole; an empty rectangle means that no glyph differs.
std::optional<QRect> PageRecord::changedGlyphPixels(const PageRecord &later, size_t mine,
                                                    size_t theirs) const
{
    const PageStep &a = m_steps[mine];
    const PageStep &b = later.m_steps[theirs];
    if (a.kind != PageStep::TextLine || b.kind != PageStep::TextLine || !a.plain || !b.plain
        || !a.line || !b.line || a.keyEnd != a.keyStart || b.keyEnd != b.keyStart
        || a.at.x() != b.at.x() || a.at.y() != b.at.y()
        || !(m_states[a.state] == later.m_states[b.state]))
        return std::nullopt;
    // Scaled and moved by whole pixels, a glyph drawn under a clip on part of the picture sits
    // where it sits on the page; under other transforms the whole line is drawn.
    const QTransform &t = m_states[a.state].toDevice;
    const auto whole = [](qreal v) { return std::abs(v) < 1e7 && v == std::round(v); };
    // A scale of 2, as at 144 dpi, passes when the page adds no transform of its own; 1.333, as at
    // 96 dpi, does not, and the whole line is drawn.
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || !whole(t.m11())
        || !whole(t.m22()) || !whole(t.dx()) || !whole(t.dy()))
        return std::nullopt;
    const std::vector<LaidOutLine::Run> &runsA = a.line->runs;
    const std::vector<LaidOutLine::Run> &runsB = b.line->runs;
    if (runsA.empty() || runsA.size() != runsB.size())
        return std::nullopt;
    // Glyphs alike at the same place draw the same pixels: those between the first and the
    // last that differ are drawn anew, of both lines.
    QRectF ink;
    for (size_t r = 0; r < runsA.size(); ++r) {
        const LaidOutLine::Run &ra = runsA[r];
        const LaidOutLine::Run &rb = runsB[r];
        // Glyph numbers mean something only within one font, so runs in different fonts cannot be
        // compared glyph by glyph.
        if (ra.decorated || rb.decorated || !(ra.font == rb.font))
            return std::nullopt;
        const size_t na = ra.glyphs.size();
        const size_t nb = rb.glyphs.size();
        const auto same = [&](size_t i, size_t j) {
            return ra.glyphs[i] == rb.glyphs[j] && ra.positions[i].x() == rb.positions[j].x()
                && ra.positions[i].y() == rb.positions[j].y();
        };
        // With one glyph per character and digits of equal width, "120" turned into "130" gives a
        // head of 1 and a tail of 1, and just the middle glyph is drawn. If the new digit is
        // wider, the last one moves, no longer matches, and is drawn too.
        size_t head = 0;
        while (head < na && head < nb && same(head, head))
            ++head;
        size_t tail = 0;
        // The limits keep the tail from counting glyphs of the head again: "11" turned into "111"
        // has a head of 2 and therefore a tail of 0, which leaves one new glyph.
        while (tail < na - head && tail < nb - head && same(na - 1 - tail, nb - 1 - tail))
            ++tail;
        // The old glyphs count as well as the new ones, since their ink has to be cleared.
        for (size_t i = head; i < na - tail; ++i)
            ink |= ra.inks[i].adjusted(-1, -1, 1, 1);
        for (size_t i = head; i < nb - tail; ++i)
            ink |= rb.inks[i].adjusted(-1, -1, 1, 1);
    }
    if (ink.isEmpty())
        return QRect();
    // The inks are relative to the line, so they are moved to its position before the transform.
    const QRectF device = t.mapRect(ink.translated(a.at));
    if (!withinPixelRange(device))
        return std::nullopt;
    return device.toAlignedRect()
        .marginsAdded(QMargins(2, 1, 2, 1))
        .intersected(QRect(QPoint(0, 0), m_size));
}

std::vector<QRect> PageRecord::changedRects(const PageRecord &later) const
{
    const QRect whole(QPoint(0, 0), m_size);
    // Records that cannot be compared give one rectangle that covers both pictures; two null
    // records give none.
    if (isNull() || later.isNull() || m_size != later.m_size
        || m_dotsPerMeter != later.m_dotsPerMeter || m_generation != later.m_generation)
        return {whole.united(QRect(QPoint(0, 0), later.m_size))};
    std::vector<QRect> changed;
    const auto add = [&changed](const QRect &r) {
        if (!r.isEmpty())
            changed.push_back(r);
    };
    const size_t mine = m_steps.size();
    const size_t theirs = later.m_steps.size();
    // With equal counts the steps are paired by index, so two changes far apart on the page do not
    // drag in the steps between them.
    if (mine == theirs) {
        for (size_t i = 0; i < mine; ++i)
            if (!sameStep(later, i, i)) {
                if (const std::optional<QRect> glyphs = changedGlyphPixels(later, i, i))
                    add(*glyphs);
                else
                    add(m_steps[i].pixels.united(later.m_steps[i].pixels));
            }
        return changed;
    }
    // With unequal counts the steps between the common beginning and end are taken. One step
    // inserted at index 4 of 10 gives a head of 4 and a tail of 6, so just the new step's pixels
    // are added.
    size_t head = 0;
    while (head < mine && head < theirs && sameStep(later, head, head))
        ++head;
    size_t tail = 0;
    while (tail < mine - head && tail < theirs - head
           && sameStep(later, mine - 1 - tail, theirs - 1 - tail))
        ++tail;
    for (size_t i = head; i < mine - tail; ++i)
        add(m_steps[i].pixels);
    for (size_t i = head; i < theirs - tail; ++i)
        add(later.m_steps[i].pixels);
    return changed;
}

QRegion PageRecord::changedPixels(const PageRecord &later) const
{
    QRegion changed;
    // The region merges overlapping rectangles, so a pixel shared by several steps appears once.
    for (const QRect &r : changedRects(later))
        changed += r;
    return changed;
}

PageRecord recordDrawing(QSize size, int dotsPerMeter, const std::function<void(QPainter &)> &draw)
{
    if (size.isEmpty())
        return PageRecord();
    RecordingDevice device(size, dotsPerMeter);
    {
        // The inner scope ends the painter before the engine's data is moved out, and before the
        // device it paints on goes away.
        QPainter g;
        if (!g.begin(&device))
            return PageRecord();
        draw(g);
        g.end();
    }
    RecordingEngine &engine = device.engine();
    return PageRecord(size, dotsPerMeter, engine.takeKeys(), engine.takeSteps(),
                      engine.takeStates(), engine.takeTexts());
}

// On false nothing has been drawn or recorded, and the line is still the caller's to draw.
bool recordTextLine(QPainter &g, const std::shared_ptr<const LaidOutLine> &line, QPointF topLeft)
{
    QPaintEngine *engine = g.paintEngine();
    if (!isRecordingEngine(engine))
        return false;
    // The type check above is what makes this cast valid.
    static_cast<RecordingEngine *>(engine)->textLine(line, topLeft);
    return true;
}

bool withinPixelRange(const QRectF &r)
{
    // Far below the int limit of about 2.1e9, so that rounding and added margins cannot overflow.
    // NaN and infinity fail the finite test first.
    constexpr double kFar = 1e7;
    const auto near = [](double v) { return std::isfinite(v) && std::abs(v) < kFar; };
    return near(r.left()) && near(r.top()) && near(r.right()) && near(r.bottom());
}

bool isRecordingEngine(const QPaintEngine *engine)
{
    return engine && engine->type() == kRecordingType;
}

} // namespace Printing
