#include "planwindow/core/PlanReport.h"

#include "model/Format.h"
#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "planwindow/core/CourseEdit.h"
#include "plots/core/PlotStyle.h"
#include "printing/core/PageFrame.h"
#include "printing/core/PageGraphics.h"
#include "printing/core/PageProducers.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPen>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace PlanCore {

namespace {

using namespace Printing;

// A prescribed dose per fraction at or above the transition dose.
const QColor kWarningRed(192, 64, 64);

enum class CellKind { Wrapped, Condensed, Subscripted };

struct Cell
{
    QString text;
    std::optional<QColor> color; // the row's own colour, over the course's
    CellKind kind = CellKind::Wrapped;
};

// Sets the pen of a text colour.
void setTextPen(QPainter &g, const QColor &color)
{
    // The table sets a pen for every cell, mostly the one it has: the pens of up to 32 text
    // colours, by colour, then afresh. Dropped with the other caches.
    static KeptCaches::Cache<std::vector<std::pair<QColor, QPen>>> keptPens("report text pens");
    std::vector<std::pair<QColor, QPen>> &kept = keptPens.contents();
    const QPen *pen = nullptr;
    for (const auto &[shown, made] : kept)
        if (shown == color) {
            pen = &made;
            break;
        }
    if (!pen) {
        if (kept.size() >= 32)
            kept.clear();
        pen = &kept.emplace_back(color, QPen(color.isValid() ? color : QColor(Qt::black))).second;
    }
    if (!(g.pen() == *pen))
        g.setPen(*pen);
}

// The pages one group of courses takes. A line that would reach into the footer's band goes
// on to a further page, below that page's header, and the lines after it follow it there.
// Every line is laid out on every page; only the lines of the page asked for are drawn.
class Pages
{
public:
    // limit: the lowest y a line may reach; top: the baseline below the header; wanted: the
    // page drawn (from 0), -1 to draw none.
    Pages(int limit, int top, int wanted) : m_limit(limit), m_top(top), m_wanted(wanted) { }

    // Places a line with its baseline at y that reaches `below` under it. When it would reach
    // past the limit on a page that holds a line already, it starts a further page, its
    // baseline `step` below the header. True when it started one.
    bool place(int &y, int below, int step)
    {
        if (double(y) + below > m_limit && m_lines > 0) {
            ++m_page;
            m_lines = 1;
            y = toCoordinate(double(m_top) + step);
            return true;
        }
        ++m_lines;
        return false;
    }
    bool draws() const { return m_page == m_wanted; }
    // Pages laid out so far.
    int count() const { return m_page + 1; }

private:
    int m_limit, m_top, m_wanted;
    int m_page = 0;
    int m_lines = 0;
};

// A row's cell of one course; nullopt leaves it blank.
using CellFunction = std::function<std::optional<Cell>(const RegimenClass &)>;

// The course table of one page and where its next row goes.
class CourseTable
{
public:
    CourseTable(QPainter &g, const PageCourseList &list, bool compare, Pages &pages)
        : m_g(g), m_list(list), m_compare(compare), m_pages(pages)
    { }

    // Geometry for the current (size 10) font.
    void layOut(int usableWidth)
    {
        m_lineHeight = lineHeight(m_g);
        m_ascent = ascent(m_g);
        const int columnWidth = usableWidth / 5;
        m_columnX[0] = Module1::gLeftMargin;
        for (int i = 1; i < 5; ++i)
            m_columnX[i] = m_columnX[i - 1] + columnWidth;
        // The gap after a cell: 8 units, less on narrow paper (A6), where a number with its
        // unit would otherwise be set too small to fit its column.
        const int gap = qBound(4, columnWidth / 8, 8);
        m_cellWidth = qMax(1, columnWidth - gap);
        // Labels keep half the cells' gap from the values beside them: the longest ("Calc BED
        // to % of Rx") stay on one line on portrait Letter paper and wrap where the column is
        // narrower. Every label wraps, so a short one on narrow paper stays in its column too.
        m_labelWidth = qMax(1, columnWidth - gap / 2);
        m_headingWidth = qMax(1, usableWidth);
    }

    int y = 0;

    void advance(int lines = 1) { y = toCoordinate(double(y) + double(lines) * m_lineHeight); }

    // The course in slot s that fills its column (an included course with a dose), or null.
    const RegimenClass *filled(int s) const
    {
        const qint32 index = m_list[s];
        if (index < 0 || index >= qint32(Module1::gCourse.size()))
            return nullptr;
        const RegimenClass &c = Module1::gCourse[index];
        return c.include && c.totalDose > 0 ? &c : nullptr;
    }

    QColor textColor(const RegimenClass &c) const
    {
        return !m_compare && c.simulation ? Module1::gMediumGrayC : Module1::gBlackC;
    }

    void label(const QString &text)
    {
        setTextPen(m_g, Module1::gBlackC);
        drawString(m_g, text, m_columnX[0], y, m_labelWidth);
    }

    // Moves down one line and draws a row. A row is as tall as its label and cells wrapped
    // onto the lines below, and the next row starts below them, so that no text is drawn over
    // another on narrow paper (where the rows kept one line apart, they overlapped).
    void row(const QString &text, const CellFunction &cell)
    {
        advance();
        std::optional<Cell> values[4];
        int height = stringHeight(m_g, text, m_labelWidth);
        for (int s = 0; s < 4; ++s) {
            if (const RegimenClass *c = filled(s))
                values[s] = cell(*c);
            if (!values[s])
                continue;
            if (values[s]->kind == CellKind::Wrapped)
                height = qMax(height, stringHeight(m_g, values[s]->text, m_cellWidth));
            else if (values[s]->kind == CellKind::Subscripted)
                height = qMax(height, subscriptedHeight(m_g, values[s]->text, m_cellWidth));
        }
        placeRow(height);
        if (m_pages.draws())
            drawRow(text, values);
        below(height);
    }

    // A heading row: a label and no cells, so it may take the whole row where its column is
    // too narrow for it.
    void heading(const QString &text)
    {
        advance();
        const int height = stringHeight(m_g, text, m_headingWidth);
        placeRow(height);
        if (m_pages.draws()) {
            setTextPen(m_g, Module1::gBlackC);
            drawString(m_g, text, m_columnX[0], y, m_headingWidth);
        }
        below(height);
    }

    // "IMR Plan:" with the coloured course headers, on the current line; the table's first
    // line, so a further page shows it again above the rows it continues with.
    void courseHeaders()
    {
        m_pages.place(y, headersHeight() - m_ascent, m_lineHeight);
        drawCourseHeaders();
        below(headersHeight());
    }

    // "simulation only" over the included simulation courses (dose or not).
    void simulationLine()
    {
        const QString text = QStringLiteral("simulation only");
        bool any = false;
        for (int s = 0; s < 4; ++s)
            any = any || simulation(s);
        const int height = any ? stringHeight(m_g, text, m_cellWidth) : m_lineHeight;
        m_pages.place(y, height - m_ascent, m_lineHeight);
        if (m_pages.draws()) {
            for (int s = 0; s < 4; ++s) {
                if (simulation(s)) {
                    setTextPen(m_g, Module1::gMediumGrayC);
                    drawString(m_g, text, m_columnX[s + 1], y, m_cellWidth);
                }
            }
        }
        below(height);
    }

private:
    // The included simulation course in slot s, dose or not.
    bool simulation(int s) const
    {
        const qint32 index = m_list[s];
        if (index < 0 || index >= qint32(Module1::gCourse.size()))
            return false;
        const RegimenClass &c = Module1::gCourse[index];
        return c.include && c.simulation;
    }

    // After a row `height` high: the next row's line follows its lowest line.
    void below(int height) { y = toCoordinate(double(y) + height - m_lineHeight); }

    static QString headerText(const RegimenClass &c)
    {
        return QStringLiteral("Course ") + QString::number(c.courseNum + 1);
    }

    // The header line's height: "IMR Plan:" and the course headers, wrapped.
    int headersHeight() const
    {
        int height = stringHeight(m_g, QStringLiteral("IMR Plan:"), m_labelWidth);
        for (int s = 0; s < 4; ++s)
            if (const RegimenClass *c = filled(s))
                height = qMax(height, stringHeight(m_g, headerText(*c), m_cellWidth));
        return height;
    }

    void drawRow(const QString &text, const std::optional<Cell> (&values)[4])
    {
        label(text);
        for (int s = 0; s < 4; ++s) {
            const RegimenClass *c = filled(s);
            const std::optional<Cell> &value = values[s];
            if (!c || !value)
                continue;
            setTextPen(m_g, value->color.value_or(textColor(*c)));
            const int x = m_columnX[s + 1];
            switch (value->kind) {
            case CellKind::Wrapped:
                drawString(m_g, value->text, x, y, m_cellWidth);
                break;
            case CellKind::Condensed:
                drawCondensedString(m_g, value->text, x, y, m_cellWidth);
                break;
            case CellKind::Subscripted:
                drawSubscriptedString(m_g, value->text, x, y, m_cellWidth);
                break;
            }
        }
    }

    // A row of the table `height` high from its line's top: on a further page it follows
    // the course headers drawn again.
    void placeRow(int height)
    {
        if (m_pages.place(y, height - m_ascent, m_lineHeight)) {
            drawCourseHeaders();
            y = toCoordinate(double(y) + headersHeight());
        }
    }

    void drawCourseHeaders()
    {
        if (!m_pages.draws())
            return;
        label(QStringLiteral("IMR Plan:"));
        for (int s = 0; s < 4; ++s) {
            const RegimenClass *c = filled(s);
            if (!c)
                continue;
            const int x = m_columnX[s + 1];
            const QString text = headerText(*c);
            // The colour under every line of a header wrapped on narrow paper.
            m_g.fillRect(QRect(x, y - m_ascent, m_cellWidth, stringHeight(m_g, text, m_cellWidth)),
                         c->bColor);
            setTextPen(m_g, Module1::gBlackC);
            drawString(m_g, text, x, y, m_cellWidth);
        }
    }

    QPainter &m_g;
    const PageCourseList &m_list;
    bool m_compare;
    Pages &m_pages;
    int m_lineHeight = 0;
    int m_ascent = 0;
    int m_columnX[5] = {};
    int m_cellWidth = 1;
    int m_labelWidth = 1;
    int m_headingWidth = 1;
};

bool isType(const RegimenClass &c, std::initializer_list<qint32> types)
{
    for (const qint32 t : types)
        if (c.type == t)
            return true;
    return false;
}

std::optional<Cell> text(const QString &s)
{
    return Cell {s, std::nullopt, CellKind::Wrapped};
}

QString courseName(qint32 type)
{
    const QList<QString> &names = Module1::gCourseName;
    return type >= 0 && type < names.size() ? names[type] : QStringLiteral("?");
}

// The tissue-set name shown after the alpha/beta ratio, empty for none.
QString tissueName(bool acute)
{
    const QString &name = acute ? Module1::gAcuteName : Module1::gLateName;
    return name == QLatin1String("none") ? QString() : name;
}

// The height of a line of the model block or the totals, wrapped to the page's width.
int blockLineHeight(QPainter &g, const QString &line, bool subscripted, int usableWidth)
{
    return subscripted ? subscriptedHeight(g, line, usableWidth)
                       : stringHeight(g, line, usableWidth);
}

// Places a line `height` high of the model block or the totals in the current font (see
// Pages::place), on one page with the `with` lines below it.
void placeLine(QPainter &g, Pages &pages, int &y, int height, int with = 0)
{
    const int step = lineHeight(g);
    pages.place(y, height - ascent(g) + with * step, step);
}

// Draws a line of the model block or the totals, wrapped where the page is narrower than it
// (drawn on one line, it ran past the page's edge).
void drawBlockLine(QPainter &g, int y, int usableWidth, const QString &line, bool subscripted)
{
    if (subscripted)
        drawSubscriptedString(g, line, Module1::gLeftMargin, y, usableWidth);
    else
        drawString(g, line, Module1::gLeftMargin, y, usableWidth);
}

// Draws one line of the model block or the totals and moves below it; a heading goes on one
// page with the `with` lines of its block.
void blockLine(QPainter &g, Pages &pages, int &y, int usableWidth, const QString &line,
               bool subscripted = false, int lines = 1, int with = 0)
{
    const int h = blockLineHeight(g, line, subscripted, usableWidth);
    placeLine(g, pages, y, h, with);
    if (pages.draws())
        drawBlockLine(g, y, usableWidth, line, subscripted);
    y = toCoordinate(double(y) + double(lines) * h);
}

// The biological model, size 12.
void modelBlock(QPainter &g, Pages &pages, int &y, int usableWidth, bool compare)
{
    using namespace Module1;
    g.setPen(gBlackC);
    if (gModel == 1) {
        blockLine(g, pages, y, usableWidth, QStringLiteral("Biological model = KLV"));
        return;
    }
    if (gModel != 0)
        return;
    const bool acute = gAcuteEffects;
    blockLine(g, pages, y, usableWidth,
              QStringLiteral("Biological model = LQ for ")
                  + (acute ? QStringLiteral("acute reactions") : QStringLiteral("late reactions"))
                  + QLatin1Char(':'));
    const double ab = GetABRatio(acute);
    QString abLine = QStringLiteral("Alpha/Beta = ") + Format(ab, QStringLiteral("##.00"));
    if (!compare)
        abLine += QStringLiteral(" Gy");
    const QString tissue = tissueName(acute);
    if (!tissue.isEmpty())
        abLine += QStringLiteral("  (") + tissue + QLatin1Char(')');
    blockLine(g, pages, y, usableWidth, abLine);
    const double DT = GetDTDose(acute);
    blockLine(g, pages, y, usableWidth,
              QStringLiteral("D<sub>T</sub> = ") + Format(DT, QStringLiteral("##.00"))
                  + QStringLiteral(" Gy"),
              true, 2);
    if (!compare) {
        const double ga = CalcGammaOverAlpha(ab, DT, GetDTkFactor(acute), acute);
        blockLine(g, pages, y, usableWidth,
                  QStringLiteral("Gamma/Alpha = ") + Format(ga, QStringLiteral("##.00")));
    }
}

std::optional<Cell> bedCell(const RegimenClass &c, bool acute)
{
    const double ab = acute ? Module1::gABAcute : Module1::gABLate;
    const QString s = Format(c.GetBED(acute), QStringLiteral("####.0")) + QStringLiteral(" Gy<sub>")
        + Module1::FormatForSubscript(ab) + QStringLiteral("</sub>  ")
        + Module1::GetLQModeName(acute, c.type);
    return Cell {s, std::nullopt, CellKind::Subscripted};
}

// The course table from "IMR Plan:" down, then one empty line.
void courseTable(CourseTable &t, bool compare, double DT)
{
    using namespace Module1;
    const bool acute = gAcuteEffects;

    t.courseHeaders();
    t.row(QStringLiteral("Title"), [](const RegimenClass &c) {
        return std::optional<Cell>(Cell {c.name, std::nullopt, CellKind::Condensed});
    });
    t.row(QStringLiteral("Modality"),
          [](const RegimenClass &c) { return text(courseName(c.type)); });

    if (gInclProlif) {
        t.advance();
        t.heading(QStringLiteral("Repopulation:"));
        if (gGenericProlif) {
            t.row(QStringLiteral("Tk"), [](const RegimenClass &c) {
                return text(Format(c.Tk, QStringLiteral("###.00")) + QStringLiteral(" days"));
            });
            t.row(QStringLiteral("k"), [](const RegimenClass &c) {
                return text(Format(c.k, QStringLiteral("##.000")));
            });
        } else {
            t.row(QStringLiteral("Alpha"), [](const RegimenClass &c) {
                return text(Format(c.Alpha, QStringLiteral("##.000")));
            });
            t.row(QStringLiteral("Tpot"), [](const RegimenClass &c) {
                return text(Format(c.Tpot, QStringLiteral("###.00")) + QStringLiteral(" days"));
            });
        }
        t.row(QStringLiteral("Correction"), [acute](const RegimenClass &c) {
            return text(Format(-c.GetPC(acute), QStringLiteral("-#####.00")));
        });
    }

    t.advance();
    t.heading(QStringLiteral("Brachytherapy:"));
    t.row(QStringLiteral("Radionuclide"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (!isType(c, {kHDR, kLDR, kPerm}))
            return std::nullopt;
        return text(GetIsotopeName(c.isotope));
    });
    t.row(QStringLiteral("Thalf"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (!isType(c, {kHDR, kLDR, kPerm}))
            return std::nullopt;
        return text(CourseEdit::ThalfText(c.isotope));
    });
    t.row(QStringLiteral("Initial dose rate"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (!isType(c, {kLDR, kPerm}))
            return std::nullopt;
        return text(Format(c.doseRate, QStringLiteral("###.00")) + QStringLiteral(" cGy/hr"));
    });
    t.row(QStringLiteral("LDR duration"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (c.type != kLDR)
            return std::nullopt;
        return text(Format(c.time, QStringLiteral("####")) + QStringLiteral(" hr"));
    });
    t.row(QStringLiteral("Repair Thalf (hr)"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (!isType(c, {kLDR, kPerm}))
            return std::nullopt;
        return text(Format(c.Thalf, QStringLiteral("##.00")));
    });

    t.advance();
    t.row(QStringLiteral("# fractions"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (c.type == kPerm)
            return std::nullopt;
        return text(Format(GetNumFractions(c), QStringLiteral("###")));
    });
    t.row(compare ? QStringLiteral("Rx dose/fraction") : QStringLiteral("Rx fraction"),
          [compare, DT](const RegimenClass &c) -> std::optional<Cell> {
              if (c.type == kPerm)
                  return std::nullopt;
              // The comparison leaves an LDR course's value black.
              const bool warns = !compare || c.type != kLDR;
              Cell cell {Format(c.RxFrac, QStringLiteral("####.0")) + QStringLiteral(" cGy"),
                         std::nullopt, CellKind::Wrapped};
              if (warns && c.RxFrac >= DT * 100)
                  cell.color = kWarningRed;
              return cell;
          });
    t.row(QStringLiteral("Rx to % isodose line"), [](const RegimenClass &c) {
        return text(Format(c.doseRxPct, QStringLiteral("###.0")) + QStringLiteral(" %"));
    });
    t.row(QStringLiteral("Calc BED to % of Rx"), [](const RegimenClass &c) {
        return text(Format(c.doseTxPct, QStringLiteral("###.0")) + QStringLiteral(" %"));
    });
    t.row(QStringLiteral("Dose/fraction"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (c.type == kPerm)
            return std::nullopt;
        // 0 for a prescription to the 0 % isodose (never a division by zero).
        return text(Format(GetDosePerFraction(c), QStringLiteral("####.0"))
                    + QStringLiteral(" cGy"));
    });
    t.row(QStringLiteral("Total dose"), [](const RegimenClass &c) {
        return text(Format(c.totalDose, QStringLiteral("#####")) + QStringLiteral(" cGy"));
    });
    t.row(QStringLiteral("RBE"),
          [](const RegimenClass &c) { return text(Format(c.RBE, QStringLiteral("##.00"))); });
    t.row(QStringLiteral("BID"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (!c.BID || !isType(c, {kEBRT, kSRS, kHDR, kSBRT}))
            return std::nullopt;
        return text(QStringLiteral("BID"));
    });
    if (!compare) {
        t.row(QStringLiteral("Sequence"), [](const RegimenClass &c) {
            return text(c.type == kPerm ? QStringLiteral("NA") : GetCourseSequence(c.sequence));
        });
    }
    t.row(QStringLiteral("Course days"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (c.type == kPerm)
            return std::nullopt;
        return text(Module1::CourseDaysText(c));
    });
    t.row(QStringLiteral("Gap days"), [](const RegimenClass &c) -> std::optional<Cell> {
        if (c.gap < 0)
            return std::nullopt;
        return text(Format(c.gap, QStringLiteral("###")));
    });

    if (gModel == 1) {
        // Under the KLV factor model the BED pass keeps the factor in AcuteBED.
        t.row(QStringLiteral("KLVn"), [](const RegimenClass &c) {
            return text(Format(c.AcuteBED, QStringLiteral("####.0")));
        });
    } else if (gModel == 0) {
        t.row(QStringLiteral("Acute BEDn"), [](const RegimenClass &c) { return bedCell(c, true); });
        t.row(QStringLiteral("Late BEDn"), [](const RegimenClass &c) { return bedCell(c, false); });
    }
    t.advance();
}

// The plan's totals, size 12, from the baseline y.
void totalsBlock(QPainter &g, Pages &pages, int y, int usableWidth)
{
    using namespace Module1;
    setPageFont(g, 12);
    g.setPen(gBlackC);
    const QString heading = QStringLiteral("Biologically effective dose:");
    blockLine(g, pages, y, usableWidth, heading, false, 1, gModel == 0 ? 2 : gModel == 1 ? 1 : 0);
    const auto headingHeight
        = [&g, &heading, usableWidth] { return stringHeight(g, heading, usableWidth); };
    if (gModel == 1) {
        QString line = QStringLiteral("KLV = ") + Format(gKLV, QStringLiteral("-####.00"));
        if (gKLV < 0)
            line += QLatin1Char('?');
        setPageFont(g, 12, true);
        const int h = blockLineHeight(g, line, false, usableWidth);
        placeLine(g, pages, y, h);
        if (pages.draws())
            drawBlockLine(g, y, usableWidth, line, false);
        y = toCoordinate(double(y) + qMax(headingHeight(), h));
        setPageFont(g, 12);
    } else if (gModel == 0) {
        const auto total = [&](const QString &name, double bed, double ab, bool bold) {
            QString line = name + Format(bed, QStringLiteral("-####.00")) + QStringLiteral(" Gy");
            if (bed < 0)
                line += QLatin1Char('?');
            line += QStringLiteral("<sub>") + FormatForSubscript(ab) + QStringLiteral("</sub>");
            setPageFont(g, 12, bold);
            const int h = blockLineHeight(g, line, true, usableWidth);
            placeLine(g, pages, y, h);
            if (pages.draws())
                drawBlockLine(g, y, usableWidth, line, true);
            // A total wrapped on narrow paper takes its own lines.
            y = toCoordinate(double(y) + qMax(headingHeight(), h));
        };
        total(QStringLiteral("Total acute BED = "), gAcuteBED, gABAcute, gAcuteEffects);
        total(QStringLiteral("Total late BED = "), gLateBED, gABLate, !gAcuteEffects);
        setPageFont(g, 12);
    }
    y = toCoordinate(double(y) + lineHeight(g));
    blockLine(g, pages, y, usableWidth, QStringLiteral("Absolute dose:"), false, 1, 2);
    blockLine(g, pages, y, usableWidth,
              QStringLiteral("Total dose = ") + Format(gTotalDose * 0.01, QStringLiteral("###.00"))
                  + QStringLiteral(" Gy"));
    blockLine(g, pages, y, usableWidth,
              QStringLiteral("delivered over ") + Format(gTotalDays, QStringLiteral("###"))
                  + QStringLiteral(" days"));
}

// The model block, the course table and (but for the comparison) the totals of a group of
// courses, from the baseline `top` below the header; what reaches past `limit` goes on to
// further pages. Draws page `wanted` (from 0) of them, none for -1, and returns how many
// pages they take.
int layOutGroup(QPainter &g, const PageCourseList &list, bool compare, int top, int limit,
                int wanted)
{
    using namespace Module1;
    Pages pages(limit, top, wanted);
    const int usableWidth = gRightMargin - gLeftMargin;
    CourseTable table(g, list, compare, pages);
    table.y = top;
    // The transition dose of the described tissue, for the prescription's warning colour.
    const double DT = GetDTDose(gAcuteEffects);

    setPageFont(g, 12);
    table.y = toCoordinate(double(table.y) + lineHeight(g));
    modelBlock(g, pages, table.y, usableWidth, compare);

    setPageFont(g, 10);
    table.layOut(usableWidth);
    table.advance();
    if (!compare) {
        table.simulationLine();
        table.advance();
    }
    courseTable(table, compare, DT);
    if (!compare) {
        // One empty line before the totals: their size-12 heading directly below the last
        // row would touch it.
        table.advance();
        totalsBlock(g, pages, table.y, usableWidth);
    }
    return pages.count();
}

// A painter on a picture in page units, for measuring: page fonts measure alike on every
// device.
class MeasuringPainter
{
public:
    MeasuringPainter() : m_picture(1, 1, QImage::Format_RGB32)
    {
        const int dotsPerMeter = qRound(72 / 0.0254);
        m_picture.setDotsPerMeterX(dotsPerMeter);
        m_picture.setDotsPerMeterY(dotsPerMeter);
        m_painter.begin(&m_picture);
    }
    QPainter &painter() { return m_painter; }

private:
    QImage m_picture;
    QPainter m_painter;
};

// Where the content of a page at (0, 0) may go: the baseline below the header and the lowest
// y above the footer's band (for page numbers of three digits).
struct ContentArea
{
    int top = 0;
    int limit = 0;
};

ContentArea contentArea(QPainter &m, int width, int height)
{
    using namespace Module1;
    m.save();
    SetPageMargins(0, 0, width, height);
    ContentArea area;
    area.limit = DrawPageFooter(&m, 999, 999);
    area.top = DrawPageHeader(&m, gLeftMargin, gTopMargin, gRightMargin - gLeftMargin);
    m.restore();
    return area;
}

// Groups of four included courses, at least 1.
qint32 countGroups()
{
    qint32 included = 0;
    for (const RegimenClass &c : Module1::gCourse)
        if (c.include)
            ++included;
    return qMax<qint32>(1, (included + 3) / 4);
}

// The page geometry of Module1, put back when it goes: measuring leaves the margins of the
// page drawn last.
class KeptMargins
{
public:
    KeptMargins()
        : m_values {Module1::gPageLeft,   Module1::gPageRight,   Module1::gPageTop,
                    Module1::gPageBottom, Module1::gLeftMargin,  Module1::gRightMargin,
                    Module1::gTopMargin,  Module1::gBottomMargin}
    { }
    ~KeptMargins()
    {
        qint32 *const globals[]
            = {&Module1::gPageLeft,   &Module1::gPageRight,   &Module1::gPageTop,
               &Module1::gPageBottom, &Module1::gLeftMargin,  &Module1::gRightMargin,
               &Module1::gTopMargin,  &Module1::gBottomMargin};
        for (size_t i = 0; i < m_values.size(); ++i)
            *globals[i] = m_values[i];
    }
    KeptMargins(const KeptMargins &) = delete;
    KeptMargins &operator=(const KeptMargins &) = delete;

private:
    std::array<qint32, 8> m_values;
};

// The pages of each group of courses on pages of width x height.
QList<int> groupPages(bool compare, int width, int height)
{
    const KeptMargins kept;
    MeasuringPainter measuring;
    QPainter &m = measuring.painter();
    const ContentArea area = contentArea(m, width, height);
    QList<int> counts;
    const qint32 groups = countGroups();
    for (qint32 group = 1; group <= groups; ++group) {
        PageCourseList list;
        GetCourseList(group, list);
        m.save();
        counts.append(layOutGroup(m, list, compare, area.top, area.limit, -1));
        m.restore();
    }
    return counts;
}

qint32 countReportPages(bool compare)
{
    const QSize size = pageSize();
    qint32 pages = 0;
    for (const int n : groupPages(compare, size.width(), size.height()))
        pages += n;
    return qMax<qint32>(1, pages);
}

void drawReportPage(QPainter *g, int x, int y, int width, int height, int page, int pages,
                    bool compare)
{
    using namespace Module1;
    if (!g)
        return;
    // The group of courses the page shows and which of its pages it is; a page past the last
    // shows the first of the last group. The first page is the first of the first group,
    // which takes at least one page: no need to lay out every group to find it.
    const QList<int> counts = page <= 1 ? QList<int> {1} : groupPages(compare, width, height);
    qint32 group = qint32(counts.size());
    int wanted = 0;
    for (int rest = qMax(1, page), i = 0; i < counts.size(); ++i) {
        if (rest <= counts[i]) {
            group = i + 1;
            wanted = rest - 1;
            break;
        }
        rest -= counts[i];
    }
    PageCourseList list;
    GetCourseList(group, list);
    MeasuringPainter measuring;
    const ContentArea area = contentArea(measuring.painter(), width, height);
    g->save();
    g->fillRect(QRect(x, y, width, height), gWhiteC);
    SetPageMargins(x, y, width, height);
    DrawPageFooter(g, page, pages);
    const int top = DrawPageHeader(g, gLeftMargin, gTopMargin, gRightMargin - gLeftMargin);
    layOutGroup(*g, list, compare, top, y + area.limit, wanted);
    g->restore();
    g->setPen(gBlackC);
    setPageFont(*g, 12);
}

} // namespace

qint32 CountPages()
{
    return countReportPages(false);
}

qint32 CountCCPages()
{
    return countReportPages(true);
}

void GetCourseList(qint32 page, PageCourseList &list)
{
    list.fill(-1);
    qint32 pageCounter = 1;
    int slot = 0;
    for (qint32 i = 0; i < qint32(Module1::gCourse.size()); ++i) {
        if (!Module1::gCourse[i].include)
            continue;
        list[slot++] = i;
        if (slot == 4) {
            if (page <= pageCounter)
                return;
            list.fill(-1);
            ++pageCounter;
            slot = 0;
        }
    }
}

void DrawPage(QPainter *g, int x, int y, int width, int height, int page, int pages)
{
    drawReportPage(g, x, y, width, height, page, pages, false);
}

void DrawCCPage(QPainter *g, int x, int y, int width, int height, int page, int pages)
{
    drawReportPage(g, x, y, width, height, page, pages, true);
}

void RegisterReportPages()
{
    using namespace Printing;
    registerPageProducer(kPlanWindow, kPlanReportDocument, PageProducer {&DrawPage, &CountPages},
                         true);
    registerPageProducer(kPlanWindow, kCompareCoursesDocument,
                         PageProducer {&DrawCCPage, &CountCCPages}, false);
}

} // namespace PlanCore
