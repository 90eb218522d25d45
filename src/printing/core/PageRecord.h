#pragma once

#include <QColor>
#include <QPen>
#include <QRawFont>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringList>
#include <QTextLayout>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPaintEngine;
class QPainter;

// What a page draws on its picture, step by step: for every call the painter hands to its
// engine (a text run, rectangles, lines, a path, an image) and every line of text drawn
// through a kept layout, what the call draws from and the pixels of the picture it may
// touch. Two records of one page tell the pixels where their pictures may differ; drawing
// only those anew gives the picture of the later record. Kept because drawing the preview's
// whole page on every edit made an edit with every window shown take 1.9-2.1 ms instead of
// 1.5-1.6.
namespace Printing {

// One line of text laid out for a picture, with the box of its glyphs' ink (in the layout's
// units, its top-left corner at 0, 0).
struct LaidOutLine
{
    LaidOutLine(const QString &text, const QFont &font, const QPaintDevice *device)
        : layout(text, font, device)
    { }

    // The glyphs of one font, in the layout's units.
    struct Run
    {
        QRawFont font;
        bool decorated = false; // an underline, overline or strike-out across the run
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
        std::vector<QRectF> inks;
    };

    QTextLayout layout;
    // Laid out in one line; kept beside the ink, which a page drawn again reads with it.
    bool oneLine = false;
    QRectF ink;
    qreal ascent = 0; // of its one line
    std::vector<Run> runs;
};

// The painter's state a line of text is drawn in.
struct TextState
{
    QTransform toDevice; // the layout's units to the picture's pixels
    QPen pen;
    qreal opacity = 1;
    int hints = 0;
    int composition = 0;

    bool operator==(const TextState &) const = default;
};

struct PageStep
{
    enum Kind : quint8 { Engine, TextLine };

    Kind kind = Engine;
    // TextLine: drawn with a solid pen, unclipped, on a transparent background: only its
    // glyphs touch pixels.
    bool plain = false;
    QRect pixels;
    // The step's key, these bytes of the record's keys (none for a plain line).
    qsizetype keyStart = 0;
    qsizetype keyEnd = 0;
    // TextLine: the layout drawn with its top-left at `at`, in the record's text state `state`
    // (steps drawn alike share one).
    quint32 state = 0;
    std::shared_ptr<const LaidOutLine> line;
    QPointF at;
};

class PageRecord
{
public:
    PageRecord() = default;
    PageRecord(QSize size, int dotsPerMeter, std::string keys, std::vector<PageStep> steps,
               std::vector<TextState> states, QStringList texts = {});

    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    qsizetype stepCount() const { return qsizetype(m_steps.size()); }
    // The texts the page drew, in the order drawn (the preview tells screen readers them).
    const QStringList &texts() const { return m_texts; }

    // The pixels where a picture drawn from this record and one drawn from `later` may
    // differ: those of every step that is not the same in both. With the same number of
    // steps they are compared one by one, else the steps before the first and after the last
    // difference are taken as the same. The whole picture when the sizes differ or a record
    // is null, or a record was made before the caches were last reset (its kept layouts are
    // not those of the other).
    QRegion changedPixels(const PageRecord &later) const;
    // The same as rectangles, which may overlap.
    std::vector<QRect> changedRects(const PageRecord &later) const;

private:
    bool sameStep(const PageRecord &other, size_t mine, size_t theirs) const;
    // For two steps that draw different lines alike: the pixels of the glyphs the lines do
    // not share at the same places; nullopt when the lines cannot be told apart glyph by glyph.
    // Measured: without it an edit with every window shown takes about a quarter longer (the
    // whole lines of the changed numbers drawn anew).
    std::optional<QRect> changedGlyphPixels(const PageRecord &later, size_t mine,
                                            size_t theirs) const;

    QSize m_size;
    int m_dotsPerMeter = 0;
    std::string m_keys;
    std::vector<PageStep> m_steps;
    std::vector<TextState> m_states;
    QStringList m_texts;
    std::uint64_t m_generation = 0; // KeptCaches::generation() when recorded
};

// True when every side of the rectangle is finite and nearer to 0 than 1e7: it rounds to whole
// pixels without overflow.
bool withinPixelRange(const QRectF &r);

// Records what `draw` draws on a painter of a picture of `size` pixels at dotsPerMeter (a
// 32-bit picture at a pixel ratio of 1); nothing is drawn.
PageRecord recordDrawing(QSize size, int dotsPerMeter, const std::function<void(QPainter &)> &draw);

// On the painter of recordDrawing: notes the laid-out line drawn with its top-left at
// `topLeft` in the painter's pen and state and returns true; the code then draws nothing. On
// any other painter false.
bool recordTextLine(QPainter &g, const std::shared_ptr<const LaidOutLine> &line, QPointF topLeft);

// True for the painter engine of recordDrawing: drawing code that draws a picture one way
// and a printer another draws on it as on a picture.
bool isRecordingEngine(const QPaintEngine *engine);

} // namespace Printing
