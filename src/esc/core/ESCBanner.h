#pragma once

#include "esc/core/ESCTexts.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;
class RegimenClass;

// The calculator's BED banner, drawn over its backdrop.
namespace ESCCore {

// The banner's lines placed in a width x height area at (0, 0): the title at the top, the
// value line centred with its label lowered after it. Font sizes are pixels (12, 20, 18). Kept
// between paints, it draws without measuring again, and tells which strips of the area a
// change of texts repaints.
class BannerLayout
{
public:
    BannerLayout() = default;
    // A line whose text and font are those of previous keeps previous's measure.
    BannerLayout(const BannerTexts &texts, int width, int height,
                 const BannerLayout *previous = nullptr);

    const BannerTexts &texts() const { return m_texts; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isValid() const { return m_valid; }

    // Draws the lines whose strips meet area; pixels outside the strips are left alone.
    void draw(QPainter &g, const QRegion &area) const;
    // Where this banner's picture differs from other's: the whole area when the sizes
    // differ, else the strips of the lines that changed (empty when nothing did).
    QRegion changedFrom(const BannerLayout &other) const;

private:
    struct Line
    {
        QString text;
        int pixels = 0;
        int advance = 0;
        QPoint at; // start of the baseline
    };
    BannerTexts m_texts;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = false;
    Line m_title;
    Line m_value;
    Line m_label;
    QRect m_titleStrip; // the title's rows, full width
    QRect m_valueStrip; // the value line's and label's rows, full width
};

// Draws the banner of course into a width x height area at (0, 0).
void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height);

} // namespace ESCCore
