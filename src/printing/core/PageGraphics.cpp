#include "printing/core/PageGraphics.h"
#include "model/KeptCaches.h"
#include "printing/core/PageRecord.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QRegion>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Printing {

namespace {

// The device kind a painter's texts are laid out for: a record of a picture lays them out as
// the picture does, so that both share the kept layouts.
int deviceKind(const QPainter &g)
{
    if (isRecordingEngine(g.paintEngine()))
        return QInternal::Image;
    return g.device() ? g.device()->devType() : 0;
}

QFontMetrics metrics(const QPainter &g)
{
    return g.device() ? QFontMetrics(g.font(), g.device()) : QFontMetrics(g.font());
}

// The height and ascent of a font on a device of some resolution.
struct KeptMetrics
{
    QFont font;
    int devType;
    int dpi;
    int height;
    int ascent;
};

KeptMetrics fontMetrics(const QPainter &g, const QFont &font)
{
    const QPaintDevice *device = g.device();
    if (!device) {
        const QFontMetrics fm(font);
        return {font, 0, 0, fm.height(), fm.ascent()};
    }
    // A font set on a painter is a new font each time, whose engine is looked up again when it
    // is first measured: the metrics of the few fonts of a page, by font, device kind and
    // resolution (a widget's font follows its screen through it), up to 32, then afresh.
    // Dropped with the other caches.
    static KeptCaches::Cache<std::vector<KeptMetrics>> keptMetrics("page font metrics");
    std::vector<KeptMetrics> &kept = keptMetrics.contents();
    const int devType = device->devType();
    const int dpi = device->logicalDpiY();
    for (const KeptMetrics &k : kept)
        if (k.dpi == dpi && k.devType == devType && k.font == font)
            return k;
    const QFontMetrics fm(font, device);
    if (kept.size() >= 32)
        kept.clear();
    return kept.emplace_back(KeptMetrics {font, devType, dpi, fm.height(), fm.ascent()});
}

KeptMetrics fontMetrics(const QPainter &g)
{
    return fontMetrics(g, g.font());
}

// A quick hash of a font: equal fonts have the same size, weight and style, and the few fonts
// of a page are told apart by comparing them.
size_t fontHash(const QFont &font)
{
    return size_t(font.pixelSize()) * 1000003u + size_t(qint64(font.pointSizeF() * 64)) * 8191u
        + size_t(font.weight()) * 31u + size_t(font.style());
}

// A text's hash mixed with the rest of its key, which is compared anyway.
size_t textKeyHash(const QString &text, size_t seed, size_t rest)
{
    return qHash(text, seed) ^ (rest * 0x9E3779B97F4A7C15ull);
}

// The lines of text wrapped to wrapWidth, each given by its start and length; a word broken
// inside itself ends its line with a hyphen.
struct Line
{
    qsizetype start;
    qsizetype length;
    bool hyphen = false;
};

// The lines of one paragraph wrapped to a width, by the font and the device's resolution.
struct WrapKey
{
    QFont font;
    int devType;
    int dpiX;
    int dpiY;
    int width;
    QString paragraph;

    bool operator==(const WrapKey &o) const
    {
        return devType == o.devType && dpiX == o.dpiX && dpiY == o.dpiY && width == o.width
            && paragraph == o.paragraph && font == o.font;
    }
};

size_t qHash(const WrapKey &k, size_t seed = 0)
{
    return textKeyHash(k.paragraph, seed,
                       fontHash(k.font) + size_t(k.width) * 127u + size_t(k.dpiX) * 131u
                           + size_t(k.dpiY) * 137u + size_t(k.devType) * 139u);
}

WrapKey wrapKey(const QPainter &g, const QFont &font, int width, const QString &text)
{
    const QPaintDevice *device = g.device();
    return {font,
            deviceKind(g),
            device ? device->logicalDpiX() : 0,
            device ? device->logicalDpiY() : 0,
            width,
            text};
}

// The value kept for `key`, made by `make` when it is new; a full table starts afresh.
template<class T, class Make>
T keptFor(QHash<WrapKey, T> &table, WrapKey key, qsizetype limit, Make make)
{
    auto found = table.constFind(key);
    if (found == table.constEnd()) {
        if (table.size() >= limit)
            table.clear();
        found = table.insert(std::move(key), make());
    }
    return found.value();
}

// Blanks a line may end at; a no-break space is none.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

bool isDigitAt(QStringView text, qsizetype i)
{
    return i >= 0 && i < text.size() && text.at(i).isDigit();
}

// The word without the markup of a sub-script and the punctuation that may close it.
QString bareWord(QStringView word)
{
    QString bare = word.toString();
    bare.remove(QStringLiteral("<sub>"), Qt::CaseInsensitive);
    bare.remove(QStringLiteral("</sub>"), Qt::CaseInsensitive);
    while (!bare.isEmpty() && QStringLiteral(".,;:)").contains(bare.back()))
        bare.chop(1);
    return bare;
}

// A number as the pages print it: "14370", "-12.50", "200.0?".
bool isNumberWord(QStringView word)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+([.,]\\d+)*[?%]?$"));
    return number.match(bareWord(word)).hasMatch();
}

// A unit that follows a number: "cGy", "Gy" (with its alpha/beta sub-script), "cGy/hr", "days".
bool isUnitWord(QStringView word)
{
    static const QRegularExpression unit(
        QStringLiteral("^(c?Gy(\\d+([.,]\\d+)?)?|c?Gy/hr?|hrs?|h|days?|%|min|mCi|MBq)$"));
    return unit.match(bareWord(word)).hasMatch();
}

// Inside a number, where no line may break: between its digits, at its decimal mark, after
// its sign.
bool insideNumber(QStringView text, qsizetype at)
{
    const QChar before = text.at(at - 1);
    const QChar after = text.at(at);
    if (before.isDigit() && after.isDigit())
        return true;
    if (before.isDigit() && (after == QLatin1Char('.') || after == QLatin1Char(','))
        && isDigitAt(text, at + 1))
        return true;
    if ((before == QLatin1Char('.') || before == QLatin1Char(',')) && isDigitAt(text, at - 2)
        && after.isDigit())
        return true;
    const bool sign = before == QLatin1Char('-') || before == QLatin1Char('+');
    return sign && after.isDigit() && (at < 2 || !text.at(at - 2).isLetterOrNumber());
}

// Non-blank runs of the text: its words; with `subscripted`, blanks inside a sub-script
// belong to the word.
struct Span
{
    qsizetype start, end;
};

QList<Span> wordSpans(QStringView text, bool subscripted)
{
    QList<Span> words;
    bool inSub = false;
    qsizetype start = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (subscripted && text.at(i) == QLatin1Char('<')) {
            const QStringView rest = text.mid(i);
            if (rest.startsWith(QLatin1String("<sub>"), Qt::CaseInsensitive))
                inSub = true;
            else if (rest.startsWith(QLatin1String("</sub>"), Qt::CaseInsensitive))
                inSub = false;
        }
        if (isBlank(text.at(i)) && !inSub) {
            if (start >= 0)
                words.append({start, i});
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
    if (start >= 0)
        words.append({start, text.size()});
    return words;
}

// The runs of the text a line may break between: its words, a number joined with the unit
// after it ("14370 cGy"), and the parts of a compound word after its hyphens ("Montgomery-").
struct Box
{
    qsizetype start, end;
};

QList<Box> boxes(QStringView text, bool subscripted)
{
    const QList<Span> words = wordSpans(text, subscripted);
    QList<Box> out;
    for (qsizetype w = 0; w < words.size(); ++w) {
        Span word = words[w];
        if (w + 1 < words.size() && isNumberWord(text.sliced(word.start, word.end - word.start))
            && isUnitWord(text.sliced(words[w + 1].start, words[w + 1].end - words[w + 1].start))) {
            out.append({word.start, words[w + 1].end});
            ++w;
            continue;
        }
        qsizetype start = word.start;
        if (!subscripted) {
            for (qsizetype i = word.start + 1; i + 1 < word.end; ++i) {
                if (text.at(i) == QLatin1Char('-') && text.at(i - 1).isLetter()
                    && text.at(i + 1).isLetter()) {
                    out.append({start, i + 1});
                    start = i + 1;
                }
            }
        }
        out.append({start, word.end});
    }
    return out;
}

// Greedy line breaking of one paragraph at `width`: a line ends at a blank, after the hyphen
// of a compound word, or (where a run cannot fit a line whole) inside a word with a hyphen
// added; a number never breaks inside itself or from its unit while the run fits a line.
class LineBreaker
{
public:
    LineBreaker(const QFont &font, const QPaintDevice *device, QStringView text, double width)
        : m_fm(device ? QFontMetricsF(font, device) : QFontMetricsF(font))
        , m_text(text)
        , m_width(width)
        , m_hyphen(m_fm.horizontalAdvance(QLatin1Char('-')))
    { }

    QList<Line> lines()
    {
        QList<Line> out;
        qsizetype lineStart = 0;
        bool holds = false; // the line holds a run
        for (Box box : boxes(m_text, false)) {
            for (;;) {
                if (fits(lineStart, box.end, false)) {
                    holds = true;
                    break;
                }
                if (holds && fits(box.start, box.end, false)) {
                    out.append({lineStart, box.start - lineStart});
                    lineStart = box.start;
                    holds = false;
                    continue;
                }
                // Too wide for a line of its own: broken, on this line where a part fits.
                std::optional<Break> cut = breakIn(lineStart, box, holds);
                if (!cut && holds) {
                    out.append({lineStart, box.start - lineStart});
                    lineStart = box.start;
                    holds = false;
                    continue;
                }
                if (!cut)
                    cut = Break {box.start + 1, box.start + 1, false};
                out.append({lineStart, cut->end - lineStart, cut->hyphen});
                lineStart = box.start = cut->next;
                holds = false;
                if (box.start >= box.end)
                    break;
            }
        }
        out.append({lineStart, m_text.size() - lineStart});
        return out;
    }

private:
    struct Break
    {
        qsizetype end; // of the line's text, blanks after a broken number and unit included
        qsizetype next; // start of the next line
        bool hyphen;
    };

    double advance(qsizetype start, qsizetype end) const
    {
        return m_fm.horizontalAdvance(m_text.sliced(start, end - start).toString());
    }

    bool fits(qsizetype start, qsizetype end, bool hyphen) const
    {
        return advance(start, end) + (hyphen ? m_hyphen : 0) <= m_width;
    }

    // The last place in the box where the line from lineStart may end and fit: first at a
    // blank (between a number and its unit) or in a word outside numbers and units, two
    // characters on each side of an added hyphen; failing that, unless `strict`, anywhere.
    std::optional<Break> breakIn(qsizetype lineStart, const Box &box, bool strict) const
    {
        const QStringView text = m_text;
        for (int tier = 0; tier < (strict ? 1 : 2); ++tier) {
            for (qsizetype at = box.end - 1; at > box.start; --at) {
                const QChar before = text.at(at - 1);
                const QChar after = text.at(at);
                if (isBlank(before))
                    continue;
                if (isBlank(after)) {
                    qsizetype next = at;
                    while (next < box.end && isBlank(text.at(next)))
                        ++next;
                    if (fits(lineStart, at, false))
                        return Break {next, next, false};
                    continue;
                }
                qsizetype wordStart = at, wordEnd = at;
                while (wordStart > box.start && !isBlank(text.at(wordStart - 1)))
                    --wordStart;
                while (wordEnd < box.end && !isBlank(text.at(wordEnd)))
                    ++wordEnd;
                const QStringView word = text.sliced(wordStart, wordEnd - wordStart);
                // An e-mail address breaks before its dots and its "@", with no hyphen added
                // that would read as part of it.
                qsizetype addressStart = wordStart;
                while (addressStart > 0 && !isBlank(text.at(addressStart - 1)))
                    --addressStart;
                const bool address
                    = text.sliced(addressStart, wordEnd - addressStart).contains(QLatin1Char('@'));
                const bool marked = address || before == QLatin1Char('-')
                    || before == QLatin1Char('/') || before == QChar(0x2010);
                if (tier == 0) {
                    if (address && after != QLatin1Char('.') && after != QLatin1Char('@'))
                        continue;
                    if (insideNumber(text, at) || isUnitWord(word)
                        || (!marked && (at - wordStart < 2 || wordEnd - at < 2)))
                        continue;
                }
                if (fits(lineStart, at, !marked))
                    return Break {at, at, !marked};
            }
        }
        return std::nullopt;
    }

    QFontMetricsF m_fm;
    QStringView m_text;
    double m_width;
    double m_hyphen;
};

// The runs of a text that a line must hold whole: each number with its unit, each number
// inside a word, each unit; with `subscripted` (whose lines break only at blanks) every word.
QStringList unbreakableRuns(QStringView text, bool subscripted)
{
    static const QRegularExpression number(QStringLiteral("\\d+(?:[.,]\\d+)*"));
    QStringList runs;
    for (const Box &box : boxes(text, subscripted)) {
        const QStringView run = text.sliced(box.start, box.end - box.start);
        if (subscripted || isUnitWord(run) || run.contains(QLatin1Char(' '))) {
            runs << run.toString();
            continue;
        }
        for (auto it = number.globalMatch(run); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            qsizetype start = m.capturedStart();
            const QChar sign = start > 0 ? run.at(start - 1) : QChar();
            if ((sign == QLatin1Char('-') || sign == QLatin1Char('+'))
                && (start < 2 || !run.at(start - 2).isLetterOrNumber()))
                --start;
            runs << run.sliced(start, m.capturedEnd() - start).toString();
        }
    }
    return runs;
}

// The font's size in its own units, pixels or points.
int fontSize(const QFont &font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : qMax(1, int(font.pointSizeF()));
}

QFont withSize(const QFont &font, int size)
{
    QFont sized = font;
    if (font.pixelSize() > 0)
        sized.setPixelSize(size);
    else
        sized.setPointSize(size);
    return sized;
}

// The largest size from `own` down to `smallest` at which every run of `runs` fits `width` by
// `widthOf` (at a size); nullopt when none does.
template<class WidthOf>
std::optional<int> fittingSize(int own, int smallest, const QStringList &runs, int width,
                               WidthOf widthOf)
{
    for (int size = own; size >= smallest; --size) {
        if (std::all_of(runs.cbegin(), runs.cend(),
                        [&](const QString &run) { return widthOf(size, run) <= width; }))
            return size;
    }
    return std::nullopt;
}

// The words of a text, between blanks, a compound word in its parts after its hyphens.
QStringList wordRuns(QStringView text)
{
    QStringList words;
    for (const Box &box : boxes(text, false))
        words << text.sliced(box.start, box.end - box.start).toString();
    return words;
}

// How many units smaller than its own a word is set to fit its line whole.
constexpr int kWordShrink = 2;

// The font a text wrapped to wrapWidth is drawn in: the painter's, or a smaller one at which
// each number with its unit fits the width whole, so that none is split over lines.
QFont fittedFont(const QPainter &g, const QString &text, int wrapWidth)
{
    const QFont &font = g.font();
    const int own = fontSize(font);
    if (wrapWidth <= 0 || own <= kSmallestTextSize)
        return font;
    // The sizes of up to 2048 texts, by text, font, device and width, then afresh. Dropped
    // with the other caches.
    constexpr qsizetype kKeptSizes = 2048;
    static KeptCaches::Cache<QHash<WrapKey, int>> keptSizes("fitted page text sizes");
    const int size
        = keptFor(keptSizes.contents(), wrapKey(g, font, wrapWidth, text), kKeptSizes, [&] {
              const auto widthOf = [&](int at, const QString &run) {
                  return textAdvance(at == own ? font : withSize(font, at), g.device(), run);
              };
              // Numbers with their units whole, down to the smallest size (there, they break).
              const int numbers = fittingSize(own, kSmallestTextSize, unbreakableRuns(text, false),
                                              wrapWidth, widthOf)
                                      .value_or(kSmallestTextSize);
              // A word a little too wide is set a little smaller rather than broken ("Moda-lity").
              const int words = fittingSize(own, qMax(kSmallestTextSize, own - kWordShrink),
                                            wordRuns(text), wrapWidth, widthOf)
                                    .value_or(own);
              return qMin(numbers, words);
          });
    return size == own ? font : withSize(font, size);
}

QList<Line> wrapParagraph(const QPainter &g, const QFont &font, const QString &paragraph,
                          int wrapWidth)
{
    // Breaking a paragraph into lines is most of the cost of a page's texts, and a page drawn
    // again after an edit wraps mostly the same paragraphs: the lines of up to 4096 paragraphs,
    // by paragraph, font, device and width, then afresh. Dropped with the other caches.
    constexpr qsizetype kKeptParagraphs = 4096;
    static KeptCaches::Cache<QHash<WrapKey, QList<Line>>> keptWraps("wrapped page paragraphs");
    QHash<WrapKey, QList<Line>> &kept = keptWraps.contents();
    WrapKey key = wrapKey(g, font, wrapWidth, paragraph);
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();
    const QList<Line> lines = LineBreaker(font, g.device(), paragraph, wrapWidth).lines();
    if (kept.size() >= kKeptParagraphs)
        kept.clear();
    kept.insert(std::move(key), lines);
    return lines;
}

// One line of text laid out for the painter's font and device, as drawText lays it out.
struct LineKey
{
    QFont font;
    int devType;
    int dpiX;
    int dpiY;
    Qt::LayoutDirection direction;
    QString text;

    bool operator==(const LineKey &o) const
    {
        return devType == o.devType && dpiX == o.dpiX && dpiY == o.dpiY && direction == o.direction
            && text == o.text && font == o.font;
    }
};

size_t qHash(const LineKey &k, size_t seed = 0)
{
    return textKeyHash(k.text, seed,
                       fontHash(k.font) + size_t(k.dpiX) * 131u + size_t(k.dpiY) * 137u
                           + size_t(k.devType) * 139u + size_t(k.direction) * 149u);
}

// Given by value: a record holds on to it while the cache may be emptied.
std::shared_ptr<const LaidOutLine> laidOutLine(const QPainter &g, const QFont &font,
                                               const QString &text)
{
    // Shaping a line is most of the cost of drawing a short text, and a page drawn again draws
    // mostly the same texts: the layouts of up to 2048 lines, by text, font, device and
    // direction, then afresh. A page record compares lines by these layouts. Dropped with the
    // other caches.
    constexpr qsizetype kKeptLines = 2048;
    static KeptCaches::Cache<QHash<LineKey, std::shared_ptr<const LaidOutLine>>> keptLines(
        "laid-out page lines");
    QHash<LineKey, std::shared_ptr<const LaidOutLine>> &kept = keptLines.contents();
    const QPaintDevice *device = g.device();
    LineKey key {font,
                 deviceKind(g),
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 g.layoutDirection(),
                 text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();
    auto laidOut = std::make_shared<LaidOutLine>(text, font, g.device());
    QTextLayout *layout = &laidOut->layout;
    layout->setCacheEnabled(true); // else the shaped glyphs go after each drawing
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(g.layoutDirection());
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setNumColumns(int(qMin<qsizetype>(text.size(), std::numeric_limits<int>::max())));
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    laidOut->oneLine = layout->lineCount() == 1;
    if (line.isValid())
        laidOut->ascent = line.ascent();
    // The ink of every glyph where it is drawn; a line without any its whole box.
    for (const QGlyphRun &glyphRun : layout->glyphRuns()) {
        LaidOutLine::Run &run = laidOut->runs.emplace_back();
        run.font = glyphRun.rawFont();
        run.decorated = glyphRun.overline() || glyphRun.underline() || glyphRun.strikeOut();
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = run.font.boundingRect(glyphs[i]).translated(positions[i]);
            laidOut->ink |= ink;
            run.glyphs.push_back(glyphs[i]);
            run.positions.push_back(positions[i]);
            run.inks.push_back(ink);
        }
    }
    if (laidOut->ink.isEmpty() && line.isValid())
        laidOut->ink = QRectF(0, 0, line.naturalTextWidth(), line.height());
    if (kept.size() >= kKeptLines)
        kept.clear();
    return kept.insert(std::move(key), std::move(laidOut)).value();
}

std::shared_ptr<const LaidOutLine> laidOutLine(const QPainter &g, const QString &text)
{
    return laidOutLine(g, g.font(), text);
}

// The text a line draws: its characters, and the hyphen of a word broken at its end.
QString lineText(const QString &text, const Line &line)
{
    QString part = text.mid(line.start, line.length);
    if (line.hyphen)
        part += QLatin1Char('-');
    return part;
}

QList<Line> wrapLines(const QPainter &g, const QFont &font, const QString &text, int wrapWidth)
{
    QList<Line> lines;
    qsizetype start = 0;
    // Paragraphs end at CR, LF or CRLF; each is laid out on its own.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != QLatin1Char('\n')
               && text.at(end) != QLatin1Char('\r'))
            ++end;
        const QString paragraph = text.mid(start, end - start);
        if (wrapWidth <= 0 || paragraph.isEmpty()) {
            lines.append({start, end - start});
        } else {
            for (const Line &line : wrapParagraph(g, font, paragraph, wrapWidth))
                lines.append({start + line.start, line.length, line.hyphen});
        }
        if (end >= text.size())
            break;
        start = end + 1;
        if (text.at(end) == QLatin1Char('\r') && start < text.size()
            && text.at(start) == QLatin1Char('\n'))
            ++start;
    }
    return lines;
}

} // namespace

int toCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value >= kMaxCoordinate)
        return kMaxCoordinate;
    if (value <= -kMaxCoordinate)
        return -kMaxCoordinate;
    return int(value);
}

QFont pageFont(int points, bool bold, bool italic)
{
    struct KeptFont
    {
        QString family;
        int size;
        bool bold;
        bool italic;
        QFont font;
    };
    // The same font each time, so that the texts kept for it are found by its shared data: up
    // to 64 fonts, by family, size and style, then afresh. Dropped with the other caches (the
    // application font may have changed).
    static KeptCaches::Cache<std::vector<KeptFont>> keptFonts("page fonts");
    std::vector<KeptFont> &kept = keptFonts.contents();
    const QString family = QGuiApplication::font().family();
    const int size = qBound(1, points, 1000);
    for (const KeptFont &k : kept)
        if (k.size == size && k.bold == bold && k.italic == italic && k.family == family)
            return k.font;
    QFont font(family);
    font.setPixelSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    if (kept.size() >= 64)
        kept.clear();
    kept.push_back({family, size, bold, italic, font});
    return font;
}

void setPageFont(QPainter &g, int points, bool bold, bool italic)
{
    // A font set on a painter is made anew: the one it has is kept.
    const QFont font = pageFont(points, bold, italic);
    const QFont &current = g.font();
    if (current.resolveMask() != font.resolveMask() || current != font)
        g.setFont(font);
}

int lineHeight(const QPainter &g)
{
    return fontMetrics(g).height;
}

int ascent(const QPainter &g)
{
    return fontMetrics(g).ascent;
}

double textAdvance(const QFont &font, const QPaintDevice *device, const QString &text)
{
    // The advances of up to 4096 texts, by text, font and device, then afresh. Dropped with
    // the other caches.
    constexpr qsizetype kKeptWidths = 4096;
    static KeptCaches::Cache<QHash<LineKey, double>> keptAdvances("page text advances");
    QHash<LineKey, double> &kept = keptAdvances.contents();
    LineKey key {font,
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 Qt::LeftToRight,
                 text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();
    const double advance
        = (device ? QFontMetricsF(font, device) : QFontMetricsF(font)).horizontalAdvance(text);
    if (kept.size() >= kKeptWidths)
        kept.clear();
    kept.insert(std::move(key), advance);
    return advance;
}

bool wordsFit(const QFont &font, const QPaintDevice *device, const QString &text, double width)
{
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (textAdvance(font, device, word) > width)
            return false;
    return true;
}

int stringWidth(const QPainter &g, const QString &text)
{
    return toCoordinate(textAdvance(g.font(), g.device(), text));
}

int stringHeight(const QPainter &g, const QString &text, int wrapWidth)
{
    // The heights of up to 2048 texts measured, by text, font, device and width, which a page
    // measures again when drawn again; then afresh. Dropped with the other caches.
    constexpr qsizetype kKeptCounts = 2048;
    static KeptCaches::Cache<QHash<WrapKey, int>> keptHeights("page text heights");
    return keptFor(
        keptHeights.contents(), wrapKey(g, g.font(), qMax(0, wrapWidth), text), kKeptCounts, [&] {
            const QFont font = fittedFont(g, text, wrapWidth);
            const qsizetype lines = wrapLines(g, font, text, wrapWidth).size();
            return toCoordinate(double(qMax<qsizetype>(1, lines)) * fontMetrics(g, font).height);
        });
}

namespace {
DrawnPixels *drawnPixels = nullptr;
}

DrawnPixels::DrawnPixels(const QPaintDevice *device, const QRegion &pixels)
    : m_device(device), m_pixels(pixels), m_outer(drawnPixels)
{
    drawnPixels = this;
}

DrawnPixels::~DrawnPixels()
{
    drawnPixels = m_outer;
}

bool DrawnPixels::mayDraw(const QPainter &g, const QRect &pixels)
{
    const DrawnPixels *drawn = drawnPixels;
    return !drawn || drawn->m_device != g.device() || drawn->m_pixels.intersects(pixels);
}

namespace {

bool drawsAsPicture(const QPainter &g)
{
    const QPaintEngine *engine = g.paintEngine();
    return engine && (engine->type() == QPaintEngine::Raster || isRecordingEngine(engine));
}

// Draws the laid-out `text` with its baseline starting at `at` on a picture's painter.
void drawLaidOut(QPainter &g, const std::shared_ptr<const LaidOutLine> &laidOut,
                 const QString &text, QPoint at)
{
    if (!laidOut->oneLine) {
        g.drawText(at, text);
        return;
    }
    // The layout puts the line's top at the point it is drawn at.
    const QPointF topLeft(at.x(), at.y() - laidOut->ascent);
    if (recordTextLine(g, laidOut, topLeft))
        return;
    if (drawnPixels) {
        // The glyphs' ink, a unit more for the smoothing.
        const QRectF box = laidOut->ink.translated(topLeft).adjusted(-1, -1, 1, 1);
        const QRectF pixels = g.deviceTransform().mapRect(box);
        if (withinPixelRange(pixels)
            && !DrawnPixels::mayDraw(g, pixels.toAlignedRect().adjusted(-2, -2, 2, 2)))
            return;
    }
    laidOut->layout.draw(&g, topLeft);
}

// A text as drawString draws it on a picture: the line height and its wrapped lines, each
// laid out (none for a blank line).
struct KeptString
{
    std::optional<QFont> fitted; // the smaller font it is set in (fittedFont)
    int step = 0;
    QList<std::pair<QString, std::shared_ptr<const LaidOutLine>>> lines;
};

struct StringKey
{
    LineKey line;
    int width;

    bool operator==(const StringKey &o) const { return width == o.width && line == o.line; }
};

size_t qHash(const StringKey &k, size_t seed = 0)
{
    return qHash(k.line, seed) ^ (size_t(k.width) * 0xC2B2AE3D27D4EB4Full);
}

std::shared_ptr<const KeptString> keptString(const QPainter &g, const QString &text, int wrapWidth)
{
    // The lines of a text drawn again are those it had: the wrapped lines with their layouts
    // of up to 2048 texts, by text, font, device, direction and width, then afresh. Dropped
    // with the other caches.
    constexpr qsizetype kKeptStrings = 2048;
    static KeptCaches::Cache<QHash<StringKey, std::shared_ptr<const KeptString>>> keptStrings(
        "wrapped page texts");
    QHash<StringKey, std::shared_ptr<const KeptString>> &kept = keptStrings.contents();
    const QPaintDevice *device = g.device();
    StringKey key {{g.font(), deviceKind(g), device ? device->logicalDpiX() : 0,
                    device ? device->logicalDpiY() : 0, g.layoutDirection(), text},
                   qMax(0, wrapWidth)};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();
    auto string = std::make_shared<KeptString>();
    const QFont font = fittedFont(g, text, wrapWidth);
    if (fontSize(font) != fontSize(g.font()))
        string->fitted = font;
    string->step = fontMetrics(g, font).height;
    for (const Line &line : wrapLines(g, font, text, wrapWidth)) {
        const QString part = lineText(text, line);
        string->lines.append(
            {part, part.trimmed().isEmpty() ? nullptr : laidOutLine(g, font, part)});
    }
    if (kept.size() >= kKeptStrings)
        kept.clear();
    return kept.insert(std::move(key), std::move(string)).value();
}

// A run of a sub-scripted line: its text and font, laid out, and where its baseline starts
// from the line's.
struct SubscriptedRun
{
    QString text;
    QFont font;
    std::shared_ptr<const LaidOutLine> line;
    QPoint offset;
};

// The font's size as a whole number, in points, or in pixels for a font sized in pixels.
int wholeSize(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return int(font.pointSizeF());
    return font.pixelSize() > 0 ? font.pixelSize() : 0;
}

int wholeAdvance(const QFont &font, const QPaintDevice *device, const QString &text)
{
    const double w = textAdvance(font, device, text);
    return std::isfinite(w) ? int(w) : 0;
}

// The runs of a sub-scripted line in the painter's font. They sit where the plots'
// sub-scripted strings put them.
std::shared_ptr<const std::vector<SubscriptedRun>> subscriptedRuns(const QPainter &g,
                                                                   const QString &text)
{
    // A page drawn again draws mostly the same lines: the runs of up to 1024 lines, by text,
    // font, device and direction, then afresh. Dropped with the other caches.
    constexpr qsizetype kKeptTexts = 1024;
    using Runs = std::shared_ptr<const std::vector<SubscriptedRun>>;
    static KeptCaches::Cache<QHash<LineKey, Runs>> keptRuns("sub-scripted page lines");
    QHash<LineKey, Runs> &kept = keptRuns.contents();
    const QPaintDevice *device = g.device();
    LineKey key {g.font(),
                 device ? device->devType() : 0,
                 device ? device->logicalDpiX() : 0,
                 device ? device->logicalDpiY() : 0,
                 g.layoutDirection(),
                 text};
    const auto found = kept.constFind(key);
    if (found != kept.constEnd())
        return found.value();

    static const QString open = QStringLiteral("<sub>");
    static const QString close = QStringLiteral("</sub>");
    const QFont entryFont = g.font();
    const QFontMetrics fm(entryFont, device);
    const int drop = fm.height() - fm.ascent() + 1;
    const int size = wholeSize(entryFont);
    auto runs = std::make_shared<std::vector<SubscriptedRun>>();
    const auto add = [&](const QString &part, const QFont &font, int left, int down) {
        runs->push_back({part, font, laidOutLine(g, font, part), QPoint(left, down)});
    };
    QString rest = text;
    int left = 0;
    // Each pass consumes at least one "<sub>", so the loop ends.
    while (!rest.isEmpty()) {
        const qsizetype openAt = rest.indexOf(open, 0, Qt::CaseInsensitive);
        if (openAt < 0) {
            add(rest, entryFont, left, 0);
            break;
        }
        const qsizetype subAt = openAt + open.size();
        // An unclosed sub-script runs to the end of the line.
        const qsizetype closeAt = rest.indexOf(close, subAt, Qt::CaseInsensitive);
        const QString head = rest.left(openAt);
        const QString sub = closeAt < 0 ? rest.mid(subAt) : rest.mid(subAt, closeAt - subAt);
        rest = closeAt < 0 ? QString() : rest.mid(closeAt + close.size());

        if (!head.isEmpty())
            add(head, entryFont, left, 0);
        left += wholeAdvance(entryFont, device, head);

        QFont subFont = entryFont;
        if (size >= 12) {
            if (subFont.pointSizeF() > 0)
                subFont.setPointSize(size - 2);
            else
                subFont.setPixelSize(size - 2);
        }
        if (!sub.isEmpty())
            add(sub, subFont, left, drop);
        left += wholeAdvance(subFont, device, sub);
    }
    if (kept.size() >= kKeptTexts)
        kept.clear();
    return kept.insert(std::move(key), std::move(runs)).value();
}

} // namespace

int subscriptedWidth(const QPainter &g, const QString &text)
{
    const std::shared_ptr<const std::vector<SubscriptedRun>> runs = subscriptedRuns(g, text);
    int width = 0;
    for (const SubscriptedRun &run : *runs)
        width = qMax(width, run.offset.x() + wholeAdvance(run.font, g.device(), run.text));
    return width;
}

QStringList subscriptedLines(const QPainter &g, const QString &text, int wrapWidth)
{
    if (wrapWidth <= 0 || subscriptedWidth(g, text) <= wrapWidth)
        return {text};
    // Lines end at blanks outside the sub-scripts, never between a number and its unit.
    QStringList lines;
    qsizetype lineStart = -1;
    qsizetype lineEnd = -1;
    for (const Box &box : boxes(text, true)) {
        if (lineStart >= 0
            && subscriptedWidth(g, text.mid(lineStart, box.end - lineStart)) > wrapWidth) {
            lines << text.mid(lineStart, lineEnd - lineStart);
            lineStart = -1;
        }
        if (lineStart < 0)
            lineStart = box.start;
        lineEnd = box.end;
    }
    if (lineStart >= 0)
        lines << text.mid(lineStart);
    return lines.isEmpty() ? QStringList {text} : lines;
}

FittedSubscriptFont::FittedSubscriptFont(QPainter &g, const QString &text, int wrapWidth)
    : m_g(g), m_entry(g.font())
{
    const int own = fontSize(m_entry);
    if (wrapWidth <= 0 || own <= kSmallestTextSize)
        return;
    // The sizes of up to 1024 texts, by text, font, device and width, then afresh. Dropped
    // with the other caches.
    constexpr qsizetype kKeptSizes = 1024;
    static KeptCaches::Cache<QHash<WrapKey, int>> keptSizes("fitted sub-scripted page texts");
    const int size
        = keptFor(keptSizes.contents(), wrapKey(g, m_entry, wrapWidth, text), kKeptSizes, [&] {
              const auto widthOf = [&](int at, const QString &run) {
                  const QFont font = at == own ? m_entry : withSize(m_entry, at);
                  if (!(g.font() == font))
                      g.setFont(font);
                  return subscriptedWidth(g, run);
              };
              return fittingSize(own, kSmallestTextSize, unbreakableRuns(text, true), wrapWidth,
                                 widthOf)
                  .value_or(kSmallestTextSize);
          });
    if (size == own) {
        if (!(g.font() == m_entry))
            g.setFont(m_entry);
        return;
    }
    g.setFont(withSize(m_entry, size));
    m_changed = true;
}

FittedSubscriptFont::~FittedSubscriptFont()
{
    if (m_changed || !(m_g.font() == m_entry))
        m_g.setFont(m_entry);
}

bool drawSubscriptedLine(QPainter &g, const QString &text, int x, int y)
{
    if (!drawsAsPicture(g))
        return false;
    const std::shared_ptr<const std::vector<SubscriptedRun>> runs = subscriptedRuns(g, text);
    if (g.pen().style() == Qt::NoPen)
        return true;
    for (const SubscriptedRun &run : *runs) {
        const QPoint at(x + run.offset.x(), y + run.offset.y());
        if (run.line->oneLine) {
            drawLaidOut(g, run.line, run.text, at);
        } else {
            const QFont entryFont = g.font();
            g.setFont(run.font);
            g.drawText(at, run.text);
            g.setFont(entryFont);
        }
    }
    return true;
}

void drawSubscriptedString(QPainter &g, const QString &text, int x, int y, int wrapWidth)
{
    const FittedSubscriptFont fitted(g, text, wrapWidth);
    const int step = lineHeight(g);
    double baseline = y;
    for (const QString &line : subscriptedLines(g, text, wrapWidth)) {
        const QPoint at(x, toCoordinate(baseline));
        if (!drawSubscriptedLine(g, line, at.x(), at.y())) {
            // Printers and PDF files get each run as drawText gives it.
            const QFont entryFont = g.font();
            for (const SubscriptedRun &run : *subscriptedRuns(g, line)) {
                g.setFont(run.font);
                g.drawText(at + run.offset, run.text);
            }
            g.setFont(entryFont);
        }
        baseline += step;
    }
}

int subscriptedHeight(QPainter &g, const QString &text, int wrapWidth)
{
    const FittedSubscriptFont fitted(g, text, wrapWidth);
    return toCoordinate(double(subscriptedLines(g, text, wrapWidth).size()) * lineHeight(g));
}

void drawLine(QPainter &g, const QString &text, QPoint at)
{
    // Printers and PDF files get the text as drawText gives it; a picture the kept layout.
    if (!drawsAsPicture(g)) {
        g.drawText(at, text);
        return;
    }
    if (text.isEmpty() || g.pen().style() == Qt::NoPen)
        return;
    drawLaidOut(g, laidOutLine(g, text), text, at);
}

namespace {

// drawString on a printer or a PDF file, in the painter's font.
void drawWrapped(QPainter &g, const QString &text, int x, int y, int wrapWidth)
{
    const int step = lineHeight(g);
    double baseline = y;
    for (const Line &line : wrapLines(g, g.font(), text, wrapWidth)) {
        const QString part = lineText(text, line);
        if (!part.trimmed().isEmpty())
            drawLine(g, part, QPoint(x, toCoordinate(baseline)));
        baseline += step;
    }
}

// drawString on a picture, from the kept lines.
void drawKept(QPainter &g, const KeptString &kept, int x, int y)
{
    const int step = kept.step;
    // A picture drawn in part: a line that lies wholly outside the part gives no pixel there
    // and is passed over.
    std::optional<QRectF> drawn;
    if (g.hasClipping() && g.paintEngine()->type() == QPaintEngine::Raster)
        drawn = g.clipBoundingRect();
    const bool pen = g.pen().style() != Qt::NoPen;
    double baseline = y;
    for (const auto &[part, laidOut] : kept.lines) {
        const bool outside = drawn
            && (baseline + 2.0 * step < drawn->top() || baseline - 2.0 * step > drawn->bottom());
        if (!outside && pen && laidOut)
            drawLaidOut(g, laidOut, part, QPoint(x, toCoordinate(baseline)));
        baseline += step;
    }
}

} // namespace

void drawString(QPainter &g, const QString &text, int x, int y, int wrapWidth)
{
    const QFont entry = g.font();
    if (drawsAsPicture(g)) {
        const std::shared_ptr<const KeptString> kept = keptString(g, text, wrapWidth);
        if (!kept->fitted) {
            drawKept(g, *kept, x, y);
            return;
        }
        g.setFont(*kept->fitted);
        drawKept(g, *kept, x, y);
    } else {
        const QFont font = fittedFont(g, text, wrapWidth);
        if (fontSize(font) == fontSize(entry)) {
            drawWrapped(g, text, x, y, wrapWidth);
            return;
        }
        g.setFont(font);
        drawWrapped(g, text, x, y, wrapWidth);
    }
    g.setFont(entry);
}

void drawCondensedString(QPainter &g, const QString &text, int x, int y, int width)
{
    // The shortened texts of up to 2048 texts, by text, font, device and width, then afresh.
    // Dropped with the other caches.
    constexpr qsizetype kKeptTexts = 2048;
    static KeptCaches::Cache<QHash<WrapKey, QString>> keptShortened("shortened page texts");
    const QString shown
        = keptFor(keptShortened.contents(), wrapKey(g, g.font(), qMax(0, width), text), kKeptTexts,
                  [&] { return metrics(g).elidedText(text, Qt::ElideRight, qMax(0, width)); });
    if (!shown.isEmpty())
        drawLine(g, shown, QPoint(x, y));
}

} // namespace Printing
