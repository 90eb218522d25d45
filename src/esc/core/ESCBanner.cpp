/*
 * Lays out three bold lines of text, paints them and works out which rectangles a change of text
 * touches. The constructor shapes each line to get its advance, places it from that, derives its
 * ink rectangle from the place, and splits the text around its number; these steps depend on each
 * other in that order. A previous layout lends its fonts, shaped lines and end widths where they
 * still apply. draw uses the ink rectangles to skip lines, and changedFrom compares two layouts
 * line by line to build a repaint region.
 */
#include "esc/core/ESCBanner.h"

#include "model/Module1.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>

namespace ESCCore {

namespace {

QFont bannerFont(const QFont &base, int pixels)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setItalic(false);
    return font;
}

// Columns either side of a line's advance that its glyphs may reach.
int inkMargin(int pixels)
{
    // Grows with the font size: 12 pixels give 8 columns and 20 pixels give 12.
    return pixels / 2 + 2;
}

// Rows a line's glyphs may cover around its baseline, with a margin for overhangs.
QRect rowsOf(const QFontMetrics &fm, int baseline, int width)
{
    const int margin = 3;
    // For baseline 40, ascent 19 and descent 5 the rectangle starts at row 18 and is 30 high.
    return QRect(0, baseline - fm.ascent() - margin, width,
                 fm.ascent() + fm.descent() + 2 * margin);
}

// Characters that are drawn one glyph each, apart from their neighbours: a change among them
// moves no glyph of the characters before or after it.
bool standsAlone(QChar c)
{
    // U+0300 begins the combining marks, which attach to the character before them. Letters are
    // refused as they may kern or form ligatures; spaces, digits and common punctuation pass.
    return c.unicode() < 0x300 && !c.isLetter();
}

} // namespace

BannerLayout::BannerLayout(const BannerTexts &texts, int width, int height,
                           const BannerLayout *previous)
    : m_texts(texts), m_width(width), m_height(height), m_valid(true)
{
    const bool keep = previous && previous->m_valid;
    m_base = QGuiApplication::font();
    // The line fonts derive from the application font, so they can be taken over only while that
    // font is unchanged.
    if (keep && previous->m_base == m_base) {
        m_titleFont = previous->m_titleFont;
        m_valueFont = previous->m_valueFont;
        m_labelFont = previous->m_labelFont;
    } else {
        m_titleFont = bannerFont(m_base, 12);
        m_valueFont = bannerFont(m_base, 20);
        m_labelFont = bannerFont(m_base, 18);
    }
    const bool fontsKept = keep && previous->m_base == m_base;
    const auto measure
        = [fontsKept, previous](Line &line, const Line BannerLayout::*same, const QFont &font) {
              if (line.text.isEmpty()) {
                  // An empty line gets no shaped layout; draw skips it before looking for one.
                  line.advance = 0;
                  return;
              }
              // Without a previous layout the reference binds to line itself just to be valid;
              // fontsKept is then false, so nothing is reused. The caller must have set text and
              // pixels before this comparison.
              const Line &was = previous ? previous->*same : line;
              if (fontsKept && was.pixels == line.pixels && was.text == line.text && was.shaped) {
                  line.advance = was.advance;
                  line.shaped = was.shaped;
                  return;
              }
              // Shaped as QPainter::drawText shapes a line, and measured as QFontMetrics does.
              auto shaped = std::make_shared<QTextLayout>(line.text, font);
              QTextOption option;
              option.setWrapMode(QTextOption::NoWrap);
              shaped->setTextOption(option);
              // Without the cache, QTextLayout discards most of its layout data after endLayout
              // and would have to shape the text again when drawn.
              shaped->setCacheEnabled(true);
              shaped->beginLayout();
              QTextLine only = shaped->createLine();
              only.setLineWidth(1e6);
              shaped->endLayout();
              line.advance = qRound(only.horizontalAdvance());
              line.shaped = std::move(shaped);
          };
    const auto endsOf
        = [keep, previous](Line &line, const Line BannerLayout::*same, const QFont &font) {
              // The previous ends may be passed even when the fonts differ, since TextEnds::of
              // compares the font itself.
              line.ends = TextEnds::of(line.text, font, keep ? &(previous->*same).ends : nullptr);
          };
    const auto inkOf = [width](const Line &line, const QFontMetrics &fm) {
        const int margin = inkMargin(line.pixels);
        const QRect rows = rowsOf(fm, line.at.y(), width);
        return QRect(line.at.x() - margin, rows.top(), line.advance + 2 * margin, rows.height());
    };
    const int mid = height / 2;
    const QRect area(0, 0, width, height);

    m_title.text = texts.title;
    m_title.pixels = 12;
    m_title.colour = Module1::gBlackC;
    const QFontMetrics titleMetrics(m_titleFont);
    measure(m_title, &BannerLayout::m_title, m_titleFont);
    m_title.at = QPoint((width - m_title.advance) / 2, titleMetrics.ascent() + 8);
    // Cutting to the area keeps repaint rectangles within the banner even when a long title starts
    // at a negative x.
    m_title.ink = inkOf(m_title, titleMetrics) & area;
    endsOf(m_title, &BannerLayout::m_title, m_titleFont);

    m_value.text = texts.value;
    m_value.pixels = 20;
    m_label.text = texts.label;
    m_label.pixels = 18;
    // Both lines share the warning colour, so a switch of the warning repaints both in full even
    // if their texts stay the same.
    m_value.colour = m_label.colour = texts.warning ? kWarningRed : Module1::gBlackC;
    const QFontMetrics valueMetrics(m_valueFont);
    const QFontMetrics labelMetrics(m_labelFont);
    measure(m_value, &BannerLayout::m_value, m_valueFont);
    measure(m_label, &BannerLayout::m_label, m_labelFont);
    // Value and label are centred as one run: in a width of 400 with advances 120 and 60, the
    // value starts at 110 and the label at 230.
    const int x = (width - m_value.advance - m_label.advance) / 2;
    m_value.at = QPoint(x, mid + valueMetrics.ascent() / 2);
    m_label.at = QPoint(x + m_value.advance, mid + labelMetrics.ascent());
    m_value.ink = inkOf(m_value, valueMetrics) & area;
    m_label.ink = inkOf(m_label, labelMetrics) & area;
    endsOf(m_value, &BannerLayout::m_value, m_valueFont);
    endsOf(m_label, &BannerLayout::m_label, m_labelFont);
}

void BannerLayout::draw(QPainter &g, const QRegion &area) const
{
    if (!m_valid)
        return;
    const auto drawLine = [&](const Line &line, const QFont &font) {
        // A line that meets the area is drawn whole, not cut to it; cutting is left to the
        // painter's clip.
        if (line.text.isEmpty() || !area.intersects(line.ink))
            return;
        g.setPen(line.colour);
        g.setFont(font);
        if (!line.shaped) {
            g.drawText(line.at, line.text);
            return;
        }
        // Placed so that its baseline falls where drawText's would.
        const QTextLine only = line.shaped->lineAt(0);
        line.shaped->draw(&g, QPointF(line.at.x(), line.at.y() - only.ascent()));
    };
    drawLine(m_title, m_titleFont);
    drawLine(m_value, m_valueFont);
    drawLine(m_label, m_labelFont);
}

QRect BannerLayout::lineChange(const Line &line, const Line &was)
{
    if (line.text == was.text && line.pixels == was.pixels && line.at == was.at
        && line.colour == was.colour)
        return QRect();
    // The old ink is included so that pixels of the former text are cleared where the new text
    // does not reach.
    if (line.pixels != was.pixels || line.at != was.at || line.advance != was.advance
        || line.colour != was.colour || line.ink != was.ink || !line.ends.sameEnds(was.ends))
        return line.ink | was.ink;
    // Same width and start: head and tail keep their places, and only the number between them
    // is drawn again.
    const int margin = inkMargin(line.pixels);
    // With start 100, advance 120, head 50, tail 30 and margin 12, the strip runs from 138 to 202.
    // The margin takes in glyph parts that overhang the number's own columns.
    const int from = line.at.x() + line.ends.headAdvance - margin;
    const int to = line.at.x() + line.advance - line.ends.tailAdvance + margin;
    return QRect(from, line.ink.top(), to - from, line.ink.height()) & line.ink;
}

// Splits "BED = 72.50 Gy" into head "BED = " and tail " Gy". Whenever it returns early, hasNumber
// stays false, sameEnds fails, and a changed line is repainted in full.
TextEnds TextEnds::of(const QString &text, const QFont &font, const TextEnds *kept)
{
    TextEnds ends;
    ends.text = text;
    ends.font = font;
    qsizetype first = 0;
    while (first < text.size() && !text[first].isDigit())
        ++first;
    qsizetype last = text.size();
    while (last > first && !text[last - 1].isDigit())
        --last;
    // Both indexes meet at the end of the text when it holds no digit, which covers empty text
    // too.
    if (first == last)
        return ends;
    for (qsizetype i = first; i < last; ++i)
        if (!text[i].isDigit() && text[i] != QLatin1Char('.'))
            return ends;
    // The neighbours of the number must not join or kern with it as letters may.
    if ((first > 0 && !standsAlone(text[first - 1]))
        || (last < text.size() && !standsAlone(text[last])))
        return ends;
    ends.hasNumber = true;
    ends.head = text.left(first);
    ends.tail = text.mid(last);
    const bool sameFont = kept && kept->font == font;
    const QFontMetrics fm(font);
    // A kept width is valid only for the same head in the same font; otherwise it is measured
    // again.
    ends.headAdvance = sameFont && kept->hasNumber && kept->head == ends.head
        ? kept->headAdvance
        : (ends.head.isEmpty() ? 0 : fm.horizontalAdvance(ends.head));
    ends.tailAdvance = sameFont && kept->hasNumber && kept->tail == ends.tail
        ? kept->tailAdvance
        : (ends.tail.isEmpty() ? 0 : fm.horizontalAdvance(ends.tail));
    return ends;
}

bool TextEnds::sameEnds(const TextEnds &other) const
{
    return hasNumber && other.hasNumber && head == other.head && tail == other.tail
        && font == other.font;
}

QRegion BannerLayout::changedFrom(const BannerLayout &other) const
{
    // A default-constructed layout is not valid, so comparing a first real layout with it yields
    // the whole area.
    if (!m_valid || !other.m_valid || m_width != other.m_width || m_height != other.m_height
        || !(m_base == other.m_base))
        return QRegion(0, 0, m_width, m_height);
    QRegion changed;
    // lineChange gives an empty rectangle for an unchanged line, which adds nothing to the region.
    changed += lineChange(m_title, other.m_title);
    changed += lineChange(m_value, other.m_value);
    changed += lineChange(m_label, other.m_label);
    return changed;
}

void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height)
{
    // No previous layout is given, so each call measures and shapes all its text afresh.
    BannerLayout(bannerTexts(course), width, height).draw(g, QRegion(0, 0, width, height));
}

} // namespace ESCCore
