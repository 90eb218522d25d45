#pragma once

#include "model/RegimenClass.h"
#include "model/ToleranceClass.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The tolerance doses window without widgets: the table's cells in the dose and the BED view,
// the selection of entry and tolerance column (Module1::gTDindex, gTDColumn), the NTCP table
// and its sentence, the course made from a tolerance and the tolerance file. The selection
// state stays in Module1, where the NTCP plot reads it. Doses in cGy, BED in Gy.
namespace ToleranceCore {

// ToleranceColumn: 5, 6, 7 TD 5%/5yr for one third, two thirds, the whole organ; 8, 9, 10
// TD 50%/5yr for the same volumes. They are also the table's column numbers.
constexpr qint32 kFirstTDColumn = 5;
constexpr qint32 kLastTDColumn = 10;
constexpr int kToleranceColumns = 12;
constexpr int kNTCPColumns = 7;
constexpr int kNTCPRows = 20;

// gTDColumn = column held within 5..10.
void SetTDColumn(qint32 column);
// The same limits applied to the current gTDColumn.
void ValidateTDColumn();

// The entry at gTDindex, or null when the index is outside the table.
ToleranceClass *SelectedEntry();

// What a tolerance column stands for in an entry. Any column outside 5..10 counts as 7.
struct Tolerance
{
    double dose = 0; // cGy
    QString comment; // the volume label
    double level = 0.05; // the complication probability of the dose
    bool whole = false; // the whole organ: label and organ are joined by a blank, not " of "
    bool td50 = false;
};
Tolerance ToleranceFor(const ToleranceClass &entry, qint32 column);

// Whole conventional fractions of fractionSize in dose: 0 when the size is not positive or
// the dose is less than one fraction.
qint32 ConventionalFractions(double dose, double fractionSize);

// BED (Gy) of dose given in whole conventional fractions of fractionSize with the entry's
// alpha/beta, on an external-beam course of the defaults of course 0 (Module1::CalcBED, so
// the KLV factor under that model). False when the dose makes no whole fraction.
bool ConventionalBED(double dose, double abRatio, double fractionSize, double &bed);

// The texts of one table row, columns 0..11: organ, a/b, DT, the alpha of gTDColumn's volume,
// repair, the six tolerance doses (cGy, or BED at fractionSize when asBED), the end point.
// A dose of 0 is a missing value and shows empty; so does a BED with no whole fraction.
std::array<QString, kToleranceColumns> RowCells(const ToleranceClass &entry, bool asBED,
                                                double fractionSize);
QString AlphaCell(const ToleranceClass &entry);

// The one order of organ names, letter case aside: the table's build and its Organ heading.
bool OrganBefore(const QString &a, const QString &b);
// Entry indexes of table in the order of their organs (ascending, equal organs in table order).
QList<qint32> OrganOrder(const QList<ToleranceClass> &table);

// Background of a table cell: the TD 5% columns yellowish, the TD 50% columns bluish, the
// rest white; odd rows 16 darker and the column of tdColumn 64 darker again.
QColor CellColour(int row, int column, qint32 tdColumn);
// NTCP table rows: even rows white, odd rows light grey.
QColor NTCPRowColour(int row);

// The two heading labels over the TD 5% and TD 50% columns.
QString TD5Heading(bool asBED);
QString TD50Heading(bool asBED);

// The sentence naming the selected tolerance dose.
QString SelectionSentence();

// The course's BED (Gy) for the entry by its type: EBRT plain LQ; SRS, HDR and SBRT by the
// plan's late LQ mode with the entry's DT (twice its alpha/beta while the plan ties DT to
// alpha/beta) and DT factor; LDR fractions x one fraction's BED; permanent implants their
// own. Reads no late-tissue global of the plan other than its mode and DT tie, and writes none.
double CourseBED(const RegimenClass &course, const ToleranceClass &entry, double alpha);

struct NTCPRow
{
    double level = 0; // % isodose
    double totalDose = 0; // cGy
    qint32 fractions = 0;
    double dosePerFraction = 0; // treated, cGy
    double abRatio = 0;
    double bed = 0; // Gy
    double ntcp = 0; // 0..1
};

// The Poisson fit NTCP = exp(-N0 exp(-alpha BED)) to the tolerance of column (its dose in
// conventional fractions gives its level), applied to the course scaled to 100%, 95% .. 5%.
struct NTCPResult
{
    bool valid = false;
    QString reason; // why there is no result, for the sentence's place
    std::array<NTCPRow, kNTCPRows> rows {};
    double toleranceDose = 0; // cGy
    qint32 toleranceFractions = 0;
    double toleranceBED = 0;
    double N0 = 0;
    QString comment; // the volume label of the tolerance dose
    QString sentence;
};
// Works on copies: course and entry are not changed. Every number of a valid result is finite.
// The rows are the course as the plan evaluates it (under KLV with its own gap); the tolerance
// dose is converted on a copy numbered 0, which has none.
NTCPResult ComputeNTCP(const RegimenClass &course, const ToleranceClass &entry, qint32 column,
                       double fractionSize);
// The texts of columns 1..6 of a row; column 0 is LevelCell.
QStringList NTCPCells(const NTCPRow &row);
QString LevelCell(int row);

// ComputeNTCP for the plan's current course and the selected entry at gTDColumn and
// gTDDosePerFraction. A valid result is stored in the current course's NTCP, NTCP_N0 and
// NTCP_comment; nothing else of the plan changes, its doses included. No entry, no current
// course or no valid result stores nothing.
NTCPResult UpdateNTCP();

// The title of a course made from a tolerance: "TD 5%/5yr to 1/3 of Kidney".
QString CourseTitle(const ToleranceClass &entry, qint32 column);

enum class CourseOutcome {
    Made,
    NoEntry, // no entry selected, or no current course
    NoFractionSize, // the conventional fraction size is not positive
    BelowOneFraction, // the tolerance dose is less than one conventional fraction
    TooLong, // the course would need more than ten years of treatment days
};
// Makes course a Monday-to-Friday EBRT course of RBE 1 that gives the tolerance dose of
// column in whole conventional fractions (the total dose locked). The course is untouched
// unless the outcome is Made.
CourseOutcome MakeCourse(RegimenClass &course, const ToleranceClass &entry, qint32 column,
                         double fractionSize);
// MakeCourse on the active course for the selected entry, then the entry's late alpha/beta,
// DT and DT factor become the plan's, with no named late tissue set. A fraction size or dose
// that makes no fraction, or a course past ten years of treatment days, says why in a message
// and changes nothing.
CourseOutcome UpdateCourse();

// The arrows: fraction size steps 1 (5 with Control) within 0..999 and is kept to one
// decimal; a/b, DT and repair 0.01 (0.05) within 0..100 and two decimals; alpha 0.0001
// (0.0005) and four decimals. A step tests only the limit it moves towards.
double SteppedFractionSize(double value, bool up, bool large);
double SteppedParameter(double value, bool up, bool large);
double SteppedAlpha(double value, bool up, bool large);

// Where tolerance files are saved: "KLVData" in the user's data folder (made when missing);
// empty when there is none.
QString SaveFolder();
// Writes gTolerance as a tolerance file at path, atomically. A failure says why in a message,
// keeps the old file and gives false.
bool SaveToleranceFile(const QString &path);

} // namespace ToleranceCore
