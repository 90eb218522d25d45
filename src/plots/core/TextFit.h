#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QPainter;

// Texts of a plot measured against the room they have, so that none is cut at the plot's
// edge: a text that fits is drawn as it stands; one that does not is moved, broken at its
// blanks, set smaller or, at the least size, shortened with a visible ellipsis. Texts may
// hold "<sub>" mark-up and are measured as DrawSubscriptedString draws them.
namespace PlotCore {

// The text ended with an ellipsis, as much of it as fits width in the painter's font
// (mark-up kept whole); the text itself when it fits.
QString elidedText(const QPainter &g, const QString &text, int width);

// The text broken at blanks into lines no wider than width in the painter's font: after its
// " = " first, so a value stays whole on a line of its own, else as many words a line as fit.
// A line that is still wider is shortened with an ellipsis. One line when the text fits.
QStringList wrappedText(const QPainter &g, const QString &text, int width);

// One line of text centred on a point of a row from low to high (x, or y for a text read
// upwards): the font, where the line starts along the row and the point it is centred on.
struct FittedLine
{
    QString text;
    QFont font;
    int start = 0;
    int centre = 0;
};
// At the plot font of size and bold where the text fits the row, centred on centre and moved
// inside the row's ends; else at the largest smaller size down to least that fits, and at
// least shortened to the row. centredBy, when given, is the text whose width centres the
// line while it fits as it stands (a sub-scripted text's plain form). Leaves the painter at
// the line's font.
FittedLine fitCentredLine(QPainter &g, const QString &text, int size, bool bold, int least,
                          int centre, int low, int high, const QString &centredBy = QString());

// One line of a block of text lines (a legend): a blank line takes the height of a line.
struct BlockLine
{
    QString text;
    QColor colour;
    int size = 0;
    bool bold = true;
    bool subscripted = true;
    bool blank = false;
};
// A line of a laid out block: where its baseline starts and its font.
struct PlacedLine
{
    QString text;
    QColor colour;
    QFont font;
    QPoint at;
    bool subscripted = true;
};
// The lines from baseline y down, one line height apart, at x, each broken to end at right.
// Where they would then reach below bottom, every size is made smaller by the same points,
// down to least, until they do not. With fromBottom, y is where the block ends: its first
// baseline is y less one line height a line, and top is the highest it may reach.
QList<PlacedLine> layoutBlock(QPainter &g, const QList<BlockLine> &lines, int x, int y, int right,
                              int top, int bottom, int least, bool fromBottom = false);

// The least size a plot text is reduced to: the standard title size, or the text's own
// size when that is smaller.
int leastTextSize(int size);

} // namespace PlotCore
