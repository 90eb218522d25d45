#pragma once

#include "esc/core/ESCTexts.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class RegimenClass;

// The calculator's BED banner, drawn over its backdrop.
namespace ESCCore {

// A text's number and the parts around it: the head before its first digit and the tail after
// its last, with their advances in a font. While head and tail stay, a new number redraws only
// between them: the number's digits and points are drawn one glyph each, so a change among them
// moves no glyph of the head, nor of the tail when the width stays.
struct TextEnds
{
    QString text;
    QFont font;
    QString head;
    QString tail;
    int headAdvance = 0;
    int tailAdvance = 0;
    bool hasNumber = false;

    // The ends of text in font; those of kept are reused when they are the same texts.
    static TextEnds of(const QString &text, const QFont &font, const TextEnds *kept = nullptr);
    // Both have a number between the same head and tail in the same font.
    bool sameEnds(const TextEnds &other) const;
};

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
        TextEnds ends;
        // The text shaped once, its glyphs kept for every paint; shared by the layouts that
        // keep the line.
        std::shared_ptr<const QTextLayout> shaped;
    };
    // The part of line's area whose pixels differ from was's (an empty rect when none do).
    static QRect lineChange(const Line &line, const Line &was);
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

// Draws the banner of course into a width x height area at (0, 0).
void DrawBanner(QPainter &g, const RegimenClass &course, int width, int height);

} // namespace ESCCore
