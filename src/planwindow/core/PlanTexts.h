#pragma once

#include "model/RegimenClass.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What the plan window shows of the last recalculation, as texts and colours: the BED
// read-out, the formula line, the absolute-dose label, the course list and its totals row.
// Everything is built afresh from the Module1 globals and courses on each call.
namespace PlanCore {

// The caption of the plan window's course band (IMRGroupBox), which nothing changes.
inline constexpr char kIMRTitle[] = "Integrated Multicourse Regimen (IMR)";

// The BED read-out (BEDCanvas). The title and the second line are always black.
struct BEDReadoutTexts
{
    QString title;
    QString mainText, mainSubscript;
    QString secondText, secondSubscript;
    QColor valueColour {0, 0, 0}; // of the main text and its subscript

    bool operator==(const BEDReadoutTexts &) const = default;
};
BEDReadoutTexts GetBEDReadout();

// The formula by which a course is computed under the current model, LQ variant and type,
// with the repopulation term when repopulation is included.
QString GetFormula(const RegimenClass &course);
// The formula of the active course (gCourseNum; course 0 when that is out of range).
QString GetCurrentFormula();
// Appends the repopulation term while gInclProlif is set; otherwise leaves formula alone.
void AppendProliferation(QString &formula);

// "6000 cGy in 40 days" for AbsDoseInNumDays.
QString GetAbsDoseText();

constexpr int kCourseListColumns = 14;
constexpr int kCourseListCheckColumn = 2; // "Incl.", a check-box column
constexpr std::array<int, kCourseListColumns> kCourseListColumnWidths {30, 178, 30, 55, 65, 45, 65,
                                                                       90, 90,  45, 75, 75, 50, 41};

// One cell of the course list or the totals row, as it is painted.
struct ListCell
{
    QString text;
    QColor background {255, 255, 255};
    QColor textColour {0, 0, 0};
    bool bold = false;
    bool underline = false;
    bool framed = false; // a black frame round the cell
};

// Row r of the course list shows course r.
struct CourseListRow
{
    qint32 course = 0; // the tag of the first cell
    bool checked = false; // the "Incl." check box
    std::array<ListCell, kCourseListColumns> cells;
    // Tags of columns 7 and 8, the start and end date in seconds; included courses only.
    std::optional<double> startTag, endTag;
};

// The 14 headings; columns 10 to 12 follow the model and the selected effect.
QStringList CourseListHeadings();
// The row of course index (0..7).
CourseListRow BuildCourseRow(qint32 index);
// All eight rows in course order.
std::array<CourseListRow, 8> BuildCourseList();
// The totals row. Columns 0, 2, 3, 6 and 13 stay empty, and so does column 8 (the last end
// date) while no course counts for the plan (included, not simulation).
std::array<ListCell, kCourseListColumns> BuildCourseTotals();

} // namespace PlanCore
