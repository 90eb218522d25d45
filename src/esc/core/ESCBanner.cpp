#include "esc/core/ESCBanner.h"

#include "model/Module1.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

namespace ESCCore {

namespace {

QFont bannerFont(int pixels)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setItalic(false);
    return font;
}

// Rows a line's glyphs may cover around its baseline, with a margin for overhangs.
QRect rowsOf(const QFontMetrics &fm, int baseline, int width)
{
    const int margin = 3;
    return QRect(0, baseline - fm.ascent() - margin, width,
                 fm.ascent() + fm.descent() + 2 * margin);
}

} // namespace

BannerLayout::BannerLayout(const BannerTexts &texts, int width, int height,
                           const BannerLayout *previous)
    : m_texts(texts), m_width(width), m_height(height), m_valid(true)
{
    const auto measure
        = [previous](Line &line, const Line BannerLayout::*same, const QFontMetrics &fm) {
              if (line.text.isEmpty())
                  line.advance = 0;
              else if (previous && previous->m_valid && (previous->*same).pixels == line.pixels
                       && (previous->*same).text == line.text)
                  line.advance = (previous->*same).advance;
              else
                  line.advance = fm.horizontalAdvance(line.text);
          };
    const int mid = height / 2;
    const QRect area(0, 0, width, height);

    m_title.text = texts.title;
    m_title.pixels = 12;
    const QFontMetrics titleMetrics(bannerFont(m_title.pixels));
    measure(m_title, &BannerLayout::m_title, titleMetrics);
    const int titleBaseline = titleMetrics.ascent() + 8;
    m_title.at = QPoint((width - m_title.advance) / 2, titleBaseline);
    m_titleStrip = rowsOf(titleMetrics, titleBaseline, width) & area;

    m_value.text = texts.value;
    m_value.pixels = 20;
    m_label.text = texts.label;
    m_label.pixels = 18;
    const QFontMetrics valueMetrics(bannerFont(m_value.pixels));
    const QFontMetrics labelMetrics(bannerFont(m_label.pixels));
    measure(m_value, &BannerLayout::m_value, valueMetrics);
    measure(m_label, &BannerLayout::m_label, labelMetrics);
    const int valueBaseline = mid + valueMetrics.ascent() / 2;
    const int labelBaseline = mid + labelMetrics.ascent();
    const int x = (width - m_value.advance - m_label.advance) / 2;
    m_value.at = QPoint(x, valueBaseline);
    m_label.at = QPoint(x + m_value.advance, labelBaseline);
    m_valueStrip
        = (rowsOf(valueMetrics, valueBaseline, width) | rowsOf(labelMetrics, labelBaseline, width))
        & area;
}

void BannerLayout::draw(QPainter &g, const QRegion &area) const
{
    if (!m_valid)
        return;
    if (area.intersects(m_titleStrip)) {
        g.setPen(Module1::gBlackC);
        g.setFont(bannerFont(m_title.pixels));
        g.drawText(m_title.at, m_title.text);
    }
    if (area.intersects(m_valueStrip)) {
        g.setPen(m_texts.warning ? kWarningRed : Module1::gBlackC);
        g.setFont(bannerFont(m_value.pixels));
        g.drawText(m_value.at, m_value.text);
        if (!m_label.text.isEmpty()) {
            g.setFont(bannerFont(m_label.pixels));
            g.drawText(m_label.at, m_label.text);
        }
    }
}

QRegion BannerLayout::changedFrom(const BannerLayout &other) const
{
    if (!m_valid || !other.m_valid || m_width != other.m_width || m_height != other.m_height)
        return QRegion(0, 0, m_width, m_height);
    QRegion changed;
    if (m_title.text != other.m_title.text)
        changed += m_titleStrip;
    if (m_value.text != other.m_value.text || m_label.text != other.m_label.text
        || m_texts.warning != other.m_texts.warning)
        changed += m_valueStrip;
    return changed;
}

void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height)
{
    BannerLayout(bannerTexts(course), width, height).draw(g, QRegion(0, 0, width, height));
}

} // namespace ESCCore
