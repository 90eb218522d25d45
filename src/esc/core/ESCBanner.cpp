#include "esc/core/ESCBanner.h"

#include "esc/core/ESCTexts.h"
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

} // namespace

void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height)
{
    const BannerTexts t = bannerTexts(course);
    const int mid = height / 2;

    g.setPen(Module1::gBlackC);
    g.setFont(bannerFont(12));
    QFontMetrics fm = g.fontMetrics();
    g.drawText((width - fm.horizontalAdvance(t.title)) / 2, fm.ascent() + 8, t.title);

    g.setPen(t.warning ? kWarningRed : Module1::gBlackC);
    const QFont valueFont = bannerFont(20);
    const QFont labelFont = bannerFont(18);
    const QFontMetrics valueMetrics(valueFont);
    const QFontMetrics labelMetrics(labelFont);
    const int w2 = valueMetrics.horizontalAdvance(t.value);
    const int y2 = mid + valueMetrics.ascent() / 2;
    const int w3 = t.label.isEmpty() ? 0 : labelMetrics.horizontalAdvance(t.label);
    const int x2 = (width - w2 - w3) / 2;
    g.setFont(valueFont);
    g.drawText(x2, y2, t.value);
    if (!t.label.isEmpty()) {
        g.setFont(labelFont);
        g.drawText(x2 + w2, mid + labelMetrics.ascent(), t.label);
    }
}

} // namespace ESCCore
