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
// between paints, it draws without measuring again, and tells which parts of the area a
// change of texts repaints: the lines that changed, or only the characters that changed in a
// line that keeps its width.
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

    // Draws the lines whose ink areas meet area; pixels outside them are left alone.
    void draw(QPainter &g, const QRegion &area) const;
    // Where this banner's picture differs from other's: the whole area when the sizes
    // differ, else the parts of the lines that changed (empty when nothing did).
    QRegion changedFrom(const BannerLayout &other) const;

private:
    struct Line
    {
        QString text;
        int pixels = 0;
        int advance = 0;
        QPoint at; // start of the baseline
        QColor colour;
        QRect ink; // the rows of the line's font over its advance, with a margin each side
    };
    // The part of line's area whose pixels differ from was's (an empty rect when none do).
    QRect lineChange(const Line &line, const Line &was, const QFont &font) const;
    BannerTexts m_texts;
    int m_width = 0;
    int m_height = 0;
    bool m_valid = false;
    Line m_title;
    Line m_value;
    Line m_label;
    // The application font the three fonts below were made from. A font kept between paints
    // keeps its font engine; one made anew is looked up again on each use.
    QFont m_base;
    QFont m_titleFont;
    QFont m_valueFont;
    QFont m_labelFont;
};

// Where two texts differ: the characters they share at the start and at the end, and whether
// the characters between, with one neighbour each side, are drawn one glyph each apart from
// their neighbours (no letters, which a font may join or kern), so that a change among them
// moves no glyph before or after it in a line that keeps its width.
struct TextChange
{
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    bool alone = false;
};
TextChange textChange(const QString &now, const QString &was);

// Draws the banner of course into a width x height area at (0, 0).
void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height);

} // namespace ESCCore
