#pragma once

#include "plots/core/FrameKey.h"
#include "plots/core/TextFit.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLine>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

class QPaintDevice;
class QPainter;

// The frame every plot against number of fractions draws around its curves: background,
// title, plot area with axes, x grid, ticks and numbers, y axis in an automatic or manual
// range, rotated y title, curves clipped to the plot area, and the legend. A plot routine
// makes one for its rectangle and calls its steps in order; every division by a size, a span
// or a step is guarded, so a degenerate setting draws no levels and no curves instead of
// wild pixels.
namespace PlotCore {

// How a curve is drawn: colour, pen, the pixel offset of a heavy pen, dashed or plain.
struct CurvePen
{
    QColor colour;
    int width = 1;
    int offset = 0;
    bool dashed = false;
};
// The acute or late curve pen of the LQ family (heavy 3 with offset 1, else 2 for the tissue
// of the plan window and 1 for the other; light: always 1).
CurvePen tissuePen(bool acute, bool twoPixelChosen = true);
// Black, 1 pixel, plain: every curve under the KLV factor model.
CurvePen klvPen();
CurvePen stylePen(const QColor &colour, bool heavy, bool dashed);

// One y axis level: its offset from the axis's low value and the number it shows.
struct YLevel
{
    double offset = 0;
    double value = 0;
    bool numbered = true;
};

// A canvas that paints on the pixels it showed after its last paint, all of them at once (a
// widget's copy on the screen), says so around its paint: a frame drawn on it then puts down
// only what differs from that last paint. A paint of those pixels in part, not through one frame
// or with ink the frame does not track makes the next one whole.
class ShownCanvas
{
public:
    // onScreen: the painter draws on the canvas's shown pixels; whole: every pixel of the canvas
    // is in the paint and nothing is drawn on it outside the frame.
    ShownCanvas(const QPaintDevice *canvas, bool onScreen, bool whole);
    ~ShownCanvas();
    ShownCanvas(const ShownCanvas &) = delete;
    ShownCanvas &operator=(const ShownCanvas &) = delete;

private:
    friend class PlotFrame;
    const QPaintDevice *m_canvas;
    bool m_onScreen, m_whole;
    int m_frames = 0;
    bool m_tracked = false;
    ShownCanvas *m_outer;
};

// On a screen painter that the rectangle fills, the frame (everything its steps draw before the
// first curve, text or legend line) is kept as a picture keyed by all it was drawn from, and
// the next paint with the same key puts the picture down instead of drawing the texts again
// (PlotFrame_Kept.cpp). Once the frame is down the painter holds the fonts and the pen its
// steps would have left; a routine sets its own pen before it draws on the painter itself.
class PlotFrame
{
public:
    PlotFrame(QPainter &g, int left, int top, int width, int height);
    ~PlotFrame();
    PlotFrame(const PlotFrame &) = delete;
    PlotFrame &operator=(const PlotFrame &) = delete;

    // The y range, set before begin: automatic levels every 100 up to top, or ten equal
    // divisions, or the manual range of the settings.
    void setAutoYEvery100(double top);
    void setAutoYTenths(double top);
    void setAutoYHundredths(double top);
    void setManualY();
    // Background, left margin, title (when drawTitle), x and y axis titles. The left margin
    // holds the y title and six digits, and more where the widest y number (in yMask) needs it,
    // so that no number runs into the title.
    void begin(const QString &title, const QString &xTitle, const QString &yTitle,
               const QString &yMask, bool drawTitle = true);
    // Number font, x grid, ticks and numbers.
    void drawXAxis();
    // The grid, ticks and numbers of the y range.
    void drawYAxis();
    void drawAxes();

    // A curve into the clipped plot area; a point with a non-finite number breaks it.
    // roundFirst: points taken to the nearest pixel before the pen offset.
    void drawCurve(const QVector<double> &fractions, const QVector<double> &values,
                   const CurvePen &pen, bool roundFirst = false);
    // The point of a curve in plot-area coordinates (no offset).
    QPointF map(double fractions, double value) const;
    bool hasYScale() const { return m_range > 0; }

    // Legend lines one under the other from the baseline y at x, fitted to the room right to
    // the rectangle's edge and down to bottom (layoutBlock); with fromBottom they end at y and
    // reach up to top at most. Returns the highest pixel row the lines may touch.
    int legendBlock(const QList<BlockLine> &lines, int x, int y, int bottom,
                    bool fromBottom = false, int top = 0);

    // The painter, the frame drawn on it so far.
    QPainter &painter()
    {
        flush();
        untracked();
        return m_g;
    }
    int left() const { return m_left; }
    int top() const { return m_top; }
    int height() const { return m_height; }
    int plotLeft() const { return m_plotLeft; }
    int plotRight() const { return m_plotRight; }
    int plotTop() const { return m_plotTop; }
    int plotBottom() const { return m_plotBottom; }
    int plotWidth() const { return m_plotRight - m_plotLeft; }
    int plotHeight() const { return m_plotBottom - m_plotTop; }
    int xCentre() const { return m_xCentre; }
    int yCentre() const { return m_yCentre; }
    int titleAscent() const { return m_titleAscent; }
    int labelAscent() const { return m_labelAscent; }
    double xScale() const { return m_xScale; }
    double low() const { return m_low; }
    double range() const { return m_range; }
    // The y title's left baseline x, for texts drawn beside it.
    int yTitleX() const { return m_left + m_titleAscent + 1; }
    // Draws a text rotated to read upwards, centred on (x, y), its baseline on x.
    void drawUpwards(const QString &text, int x, int y, const QColor &colour, int size, bool bold);
    // A text in plot-area coordinates, cut at the plot area's edge: at its baseline start, or
    // read upwards centred on (x, y).
    void clippedText(const QString &text, int x, int y, const QColor &colour, int size, bool bold,
                     bool upwards = false);

private:
    // A curve's lines or a legend line, noted while the frame may be put down in part.
    struct DrawOp
    {
        bool legend = false;
        QPen pen;
        std::vector<QLine> lines;
        QString text;
        QColor colour;
        QFont font;
        QPoint at;
        bool subscripted = false;
        // The pixels the op may touch: a rectangle a line, or the legend line's box.
        std::vector<QRect> ink;
    };

    // The canvas a kept frame is drawn for: its rectangle and how the device measures.
    struct Canvas
    {
        QRect area;
        double ratio = 1;
        int dpiX = 0, dpiY = 0;
        int renderHints = 0;
    };

    // A step of the frame: a struct of the values it draws from and a draw(QPainter &) that
    // reads only them. It is drawn at once, or, while the frame may come from the kept picture,
    // noted with all its values as key and drawn when the frame is needed.
    template<class Step> void frameStep(const Step &step)
    {
        if (!m_deferring) {
            flush();
            untracked();
            step.draw(m_g);
            return;
        }
        FrameKey key;
        key << step;
        m_key += key.bytes();
        m_steps.push_back([step](QPainter &d) { step.draw(d); });
    }
    // Puts the frame noted so far on the painter, from the kept picture when the keys match;
    // with the ops noted since, only where the canvas shows something else.
    void flush();
    // Makes the kept picture match the frame noted so far; false when there is no frame.
    bool keepFrame();
    void drawOp(const DrawOp &op);
    // True while the curves and legend lines are noted rather than drawn; the first of them
    // puts the frame into the kept picture.
    bool noting();
    void noteCurve(const QPen &pen, std::vector<QLine> lines);
    void noteLegend(const QString &text, const QColor &colour, bool subscripted, QPoint at);
    // Ink drawn on the painter that no noted op describes.
    void untracked();
    std::vector<QLine> curveLines(const QVector<double> &fractions, const QVector<double> &values,
                                  const CurvePen &pen, bool roundFirst, bool batch);
    void drawLegend(const QString &text, const QColor &colour, bool subscripted, QPoint at);
    // The width of the widest numbered y level in the number font; 0 without a y range.
    int widestYNumber();
    // Where the lowest y number stands, in the painter's font (the number font).
    QRect lowestYNumber() const;
    // The least plot left that keeps y numbers of that width clear of the y title.
    int yNumbersLeft(int widest) const;

    QPainter &m_g;
    int m_left, m_top, m_width, m_height;
    int m_plotLeft = 0, m_plotRight = 0, m_plotTop = 0, m_plotBottom = 0;
    int m_xCentre = 0, m_yCentre = 0;
    int m_titleHeight = 0, m_titleAscent = 0, m_labelAscent = 0;
    double m_xScale = 0;
    double m_low = 0, m_range = 0;
    QVector<YLevel> m_levels;
    QString m_yMask;
    QRect m_titleBox; // where the title stands, for the y numbers to keep clear of
    bool m_deferring = false;
    ShownCanvas *m_shown = nullptr;
    bool m_noting = false;
    bool m_untracked = false;
    std::vector<DrawOp> m_ops;
    Canvas m_canvas;
    QByteArray m_key;
    // The frame of m_key and the pen its steps left, once keepFrame made or found them.
    QImage m_frame;
    QPen m_framePen;
    std::vector<std::function<void(QPainter &)>> m_steps;
};

} // namespace PlotCore
