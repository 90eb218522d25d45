/*
 * Works out what the tolerance window shows and does, apart from its controls: cell texts and
 * colours, the NTCP table, the tolerance course and the saved file. The selected entry, the dose
 * column and the conventional fraction size live in Module1; UpdateNTCP and UpdateCourse read them
 * there and pass them to ComputeNTCP and MakeCourse. Both of these turn the column into a dose
 * with ToleranceFor and split it with ConventionalFractions, so table and course rest on the same
 * regimen. UpdateNTCP writes only NTCP results into the current course, while UpdateCourse
 * replaces the course once the schedule accepts it.
 */
#include "tolerance/core/ToleranceCore.h"

#include "files/ToleranceFile.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelParameters.h"
#include "radiobiology/ToleranceAlpha.h"
#include "scheduling/TreatmentDays.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace ToleranceCore {

namespace {

bool finite(double v)
{
    return std::isfinite(v);
}

// A value rounded to its field's decimals, as the field's text stores it back.
double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Halves round away from zero. With 2 decimals, 1.2345 becomes 123.45, then 123, then 1.23.
    const double r = std::round(value * scale) / scale;
    // An infinite or NaN value would otherwise reach the field's text, so it becomes 0.
    return finite(r) ? r : 0.0;
}

// A missing tolerance dose (0) shows no digits.
QString doseText(double dose, const QString &mask)
{
    return dose == 0 ? QString() : Format(dose, mask);
}

} // namespace

// A column outside the dose columns moves to the nearest one, so a click on the organ or end point
// column still leaves a dose column selected.
void SetTDColumn(qint32 column)
{
    Module1::gTDColumn = std::clamp(column, kFirstTDColumn, kLastTDColumn);
}

// Brings back into range a shared column that was set without SetTDColumn.
void ValidateTDColumn()
{
    SetTDColumn(Module1::gTDColumn);
}

// Null when the index lies outside the table, which includes an empty table. The pointer leads
// into the shared list, so it must not be kept across a change to that list.
ToleranceClass *SelectedEntry()
{
    const qint32 i = Module1::gTDindex;
    if (i < 0 || i >= Module1::gTolerance.size())
        return nullptr;
    return &Module1::gTolerance[i];
}

Tolerance ToleranceFor(const ToleranceClass &entry, qint32 column)
{
    // Any other column falls back to the whole organ at 5%. Callers that must not accept this
    // fallback, such as SelectionSentence and MakeCourse, test the column first.
    if (column < kFirstTDColumn || column > kLastTDColumn)
        column = 7;
    Tolerance t;
    t.td50 = column >= 8;
    // Gives the volume index in both groups: columns 5, 6, 7 and 8, 9, 10 each become 0, 1, 2.
    // Column 9 thus reads TD50_5[1], the 2/3 volume dose.
    const int v = (column - kFirstTDColumn) % 3;
    t.dose = t.td50 ? entry.TD50_5[v] : entry.TD5_5[v];
    t.comment = t.td50 ? entry.TD50_comment[v] : entry.TD5_comment[v];
    t.level = t.td50 ? 0.5 : 0.05;
    // The whole-organ texts leave out the word "of" before the organ; this flag tells the text
    // builders when.
    t.whole = v == 2;
    return t;
}

qint32 ConventionalFractions(double dose, double fractionSize)
{
    // Written as a negated comparison so that a NaN fraction size is refused along with 0 and
    // negative ones.
    if (!(fractionSize > 0) || !finite(dose))
        return 0;
    return CourseEdit::TruncFractions(dose / fractionSize);
}

// Returns false, with bed at 0, when the dose makes no full fraction or the BED is not finite. A
// true result is the only sign that bed holds a computed value.
bool ConventionalBED(double dose, double abRatio, double fractionSize, double &bed)
{
    bed = 0;
    const qint32 n = ConventionalFractions(dose, fractionSize);
    if (n < 1)
        return false;
    RegimenClass course;
    course.Init(0);
    course.totalDose = dose;
    course.numFractions = n;
    // The dose is spread evenly over the whole fractions so that the total stays exact. If 5000
    // cGy at 180 gives 27 fractions, each is 185.2 cGy, not 180.
    course.RxFrac = dose / n;
    const double b = Module1::CalcBED(course, abRatio);
    if (!finite(b))
        return false;
    bed = b;
    return true;
}

// Goes through GetAlpha, as ComputeNTCP and MakeCourse do, so the cell shows the alpha the
// calculations use.
QString AlphaCell(const ToleranceClass &entry)
{
    return Format(Module1::GetAlpha(&entry), QStringLiteral("##.0000"));
}

// The cell positions are fixed: the headings, the delegate and the column numbers of ToleranceFor
// all count on them. asBED changes only the six dose cells.
std::array<QString, kToleranceColumns> RowCells(const ToleranceClass &entry, bool asBED,
                                                double fractionSize)
{
    std::array<QString, kToleranceColumns> cells;
    cells[0] = entry.organ;
    cells[1] = Format(entry.abRatio, QStringLiteral("###.00"));
    cells[2] = Format(entry.DT, QStringLiteral("###.00"));
    cells[3] = AlphaCell(entry);
    cells[4] = Format(entry.LateRepair, QStringLiteral("#.00"));
    for (int v = 0; v < 3; ++v) {
        const double td5 = entry.TD5_5[v], td50 = entry.TD50_5[v];
        if (asBED) {
            double bed = 0;
            // A missing dose and a dose below one fraction both leave the cell empty. The zero
            // test comes first, so no BED is computed for a missing dose.
            cells[5 + v] = td5 != 0 && ConventionalBED(td5, entry.abRatio, fractionSize, bed)
                ? Format(bed, QStringLiteral("###.00"))
                : QString();
            cells[8 + v] = td50 != 0 && ConventionalBED(td50, entry.abRatio, fractionSize, bed)
                ? Format(bed, QStringLiteral("###.00"))
                : QString();
        } else {
            cells[5 + v] = doseText(td5, QStringLiteral("######"));
            cells[8 + v] = doseText(td50, QStringLiteral("######"));
        }
    }
    cells[11] = entry.endpoint;
    return cells;
}

bool OrganBefore(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Returns table indices in display order and leaves the table alone, so a stored entry index keeps
// its meaning. Lung, brain, Liver gives 1, 2, 0.
QList<qint32> OrganOrder(const QList<ToleranceClass> &table)
{
    QList<qint32> order(table.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps entries of the same organ in their table order, whatever their letter
    // case.
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) {
        return OrganBefore(table[a].organ, table[b].organ);
    });
    return order;
}

// Less blue tints the 5% columns faintly yellow; less red tints the 50% columns faintly cyan.
QColor CellColour(int row, int column, qint32 tdColumn)
{
    int r = 255, g = 255, b = 255;
    if (column >= 5 && column <= 7)
        b = 240;
    else if (column >= 8 && column <= 10)
        r = 240;
    // Stripe and band add up to at most 80, and the lowest start is 240, so no channel drops below
    // 160. Row 1 in a selected column 6 gives (175, 175, 160).
    const int darker = (row % 2 != 0 ? 16 : 0) + (column == tdColumn ? 64 : 0);
    return QColor(r - darker, g - darker, b - darker);
}

QColor NTCPRowColour(int row)
{
    // 239 is 255 less the 16 of CellColour's stripe, so both lists are striped alike.
    return row % 2 != 0 ? QColor(239, 239, 239) : QColor(255, 255, 255);
}

// This heading and the next must get the same asBED as RowCells, since the unit changes with it:
// doses are in cGy, BED in Gy.
QString TD5Heading(bool asBED)
{
    return asBED ? QStringLiteral("5%/5yr  BED Gy(a/b)") : QStringLiteral("5%/5yr  (cGy)");
}

QString TD50Heading(bool asBED)
{
    return asBED ? QStringLiteral("50%/5yr  BED Gy(a/b)") : QStringLiteral("50%/5yr  (cGy)");
}

QString SelectionSentence()
{
    const ToleranceClass *e = SelectedEntry();
    const qint32 column = Module1::gTDColumn;
    // The column is tested here because ToleranceFor would turn a wrong one into column 7, and the
    // sentence would name a dose nobody selected.
    if (!e || column < kFirstTDColumn || column > kLastTDColumn)
        return QStringLiteral("please select a tolerance dose");
    const Tolerance t = ToleranceFor(*e, column);
    return (t.td50 ? QStringLiteral("50%/5yr tolerance to ")
                   : QStringLiteral("5%/5yr tolerance to "))
        + t.comment + (t.whole ? QStringLiteral(" ") : QStringLiteral(" of ")) + e->organ
        + QStringLiteral(" = ") + doseText(t.dose, QStringLiteral("######"))
        + QStringLiteral(" cGy");
}

// The BED under the formula for the course's type, with the entry's tissue parameters. The alpha
// argument matters only for the SRS, HDR and SBRT types.
double CourseBED(const RegimenClass &course, const ToleranceClass &entry, double alpha)
{
    // One flag goes to GetUse2AB, GetLQMode and CalcBEDSBRT, so the settings read and the BED
    // computed belong together.
    const bool late = false;
    double bed = 0;
    switch (course.type) {
    case kEBRT:
        bed = Module1::CalcBED(course, entry.abRatio);
        break;
    case kSRS:
    case kHDR:
    case kSBRT: {
        // The entry's DT and DT factor stand in for the plan's late ones.
        const double dt = Module1::GetUse2AB(late) ? 2.0 * entry.abRatio : entry.DT;
        bed = Module1::CalcBEDSBRT(course, alpha, entry.abRatio, Module1::GetLQMode(late), dt,
                                   entry.DTk, late);
        break;
    }
    case kLDR:
        // The LDR value is multiplied by the number of fractions to give the BED of the whole
        // course.
        bed = Module1::GetNumFractions(course) * Module1::CalcBEDLDR(course, entry.abRatio);
        break;
    case kPerm:
        bed = Module1::CalcBEDPerm(course, entry.abRatio);
        break;
    default:
        bed = 0;
        break;
    }
    // A result that is not finite is returned as 0, like an unknown course type, so the
    // exponentials built on it stay computable.
    return finite(bed) ? bed : 0.0;
}

// Row 0 is 100.0 and row 3 is 85.0. The step of 5 must match the 0.05 by which ComputeNTCP scales
// its rows.
QString LevelCell(int row)
{
    return Format(100.0 - 5.0 * row, QStringLiteral("###.0"));
}

// These cells fill columns 1 to 6; the level in column 0 comes from LevelCell. ntcp is kept as a
// fraction and becomes a percentage only here.
QStringList NTCPCells(const NTCPRow &row)
{
    return {Format(row.totalDose, QStringLiteral("####.0")),
            Format(row.fractions, QStringLiteral("###")),
            Format(row.dosePerFraction, QStringLiteral("####.0")),
            Format(row.abRatio, QStringLiteral("##.00")),
            Format(row.bed, QStringLiteral("###.00")),
            Format(row.ntcp * 100.0, QStringLiteral("###.00")) + QLatin1Char('%')};
}

// Fits NTCP = exp(K * exp(-alpha * BED)) to the tolerance dose, then evaluates it for the course
// at falling isodose levels. The course passed in is not changed. On failure valid is not set and
// reason holds the text to show.
NTCPResult ComputeNTCP(const RegimenClass &course, const ToleranceClass &entry, qint32 column,
                       double fractionSize)
{
    NTCPResult result;
    const Tolerance t = ToleranceFor(entry, column);
    const double alpha = Module1::GetAlpha(&entry);
    if (!(fractionSize > 0) || !finite(fractionSize)) {
        result.reason
            = QStringLiteral("No NTCP: the conventional fraction size must be above 0 cGy.");
        return result;
    }
    const qint32 nT = ConventionalFractions(t.dose, fractionSize);
    if (nT < 1) {
        result.reason = QStringLiteral("No NTCP: the tolerance dose is less than one conventional "
                                       "fraction of %1 cGy.")
                            .arg(Format(fractionSize, QStringLiteral("###.0")));
        return result;
    }

    // The tolerance dose in conventional fractions, on a copy with the course's type and
    // parameters.
    RegimenClass scratch;
    scratch.Init(0);
    course.Copy(scratch, true);
    // These three replace the course's own dose and fractions, so they must follow the copy.
    scratch.totalDose = t.dose;
    scratch.numFractions = nT;
    scratch.RxFrac = t.dose / nT;
    // Uses the same BED formula and alpha as the rows below; a different one would break the fit
    // between the tolerance dose and the course.
    const double bedT = CourseBED(scratch, entry, alpha);
    // Solved so that the tolerance BED gives back its own level. With level 0.5, alpha 0.1 and BED
    // 50, ln 0.5 = -0.693 over exp(-5) = 0.00674 gives K of about -102.9, and the model returns
    // 0.5 at that BED.
    const double K = std::log(t.level) / std::exp(-alpha * bedT);
    // When alpha times BED is very large, the exponential underflows to 0 and the division is
    // infinite.
    if (!finite(K)) {
        result.reason
            = QStringLiteral("No NTCP: the entry's alpha gives no fit to its tolerance dose.");
        return result;
    }

    // The course scaled by isodose level: the fractions stay, the dose per fraction scales. It
    // is the course as the plan evaluates it, its number included (its gap under KLV).
    RegimenClass scaled = course;
    const qint32 n = course.numFractions;
    const double d = course.RxFrac;
    for (int r = 0; r < kNTCPRows; ++r) {
        // Row 0 is the full course. With 25 fractions of 200 cGy, row 2 has f = 0.9, so 180 cGy
        // per fraction and 4500 cGy in total.
        const double f = 1.0 - 0.05 * r;
        scaled.RxFrac = f * d;
        scaled.totalDose = n * scaled.RxFrac;
        NTCPRow &row = result.rows[r];
        row.level = 100.0 * f;
        row.totalDose = scaled.totalDose;
        row.fractions = n;
        row.dosePerFraction = Module1::GetDosePerFraction(scaled);
        row.abRatio = entry.abRatio;
        row.bed = CourseBED(scaled, entry, alpha);
        row.ntcp = std::exp(K * std::exp(-alpha * row.bed));
        for (double v : {row.totalDose, row.dosePerFraction, row.bed, row.ntcp}) {
            if (!finite(v)) {
                // One bad value empties the whole table, so a caller never gets some rows filled
                // beside a failure reason.
                result.rows = {};
                result.reason = QStringLiteral("No NTCP: the course gives no finite values.");
                return result;
            }
        }
    }

    // Set only after every row has passed its test.
    result.valid = true;
    result.toleranceDose = t.dose;
    result.toleranceFractions = nT;
    result.toleranceBED = bedT;
    // The logarithm of a level below 1 is negative, so K is negative and N0 positive.
    result.N0 = -K;
    result.comment = t.comment;
    const NTCPRow &full = result.rows[0];
    const QString ab = Format(entry.abRatio, QStringLiteral("##.00"));
    const QString description = (t.td50 ? QStringLiteral("50%/5yr tolerance for ")
                                        : QStringLiteral("5%/5yr tolerance for "))
        + t.comment + QLatin1Char(' ') + entry.organ;
    // Joins the fit (tolerance dose, its fractions, BED and N0) to the outcome of the 100% row.
    // Both use the same a/b text.
    result.sentence = QStringLiteral("For a/b=") + ab + QStringLiteral(", if ") + description
        + QLatin1Char('=') + Format(t.dose, QStringLiteral("#####")) + QStringLiteral(" cGy in ")
        + Format(nT, QStringLiteral("###")) + QStringLiteral(" fractions of ")
        + Format(t.dose / nT, QStringLiteral("####.0")) + QStringLiteral(" cGy and BED=")
        + Format(bedT, QStringLiteral("###.00")) + QStringLiteral(" Gy(") + ab
        + QStringLiteral(") then N0=") + Format(result.N0, QStringLiteral("######.00"))
        + QStringLiteral(". A course of ") + Format(full.totalDose, QStringLiteral("#####"))
        + QStringLiteral(" cGy in ") + Format(full.fractions, QStringLiteral("###"))
        + QStringLiteral(" fractions of ") + Format(full.dosePerFraction, QStringLiteral("####.0"))
        + QStringLiteral(" cGy has BED=") + Format(full.bed, QStringLiteral("###.00"))
        + QStringLiteral(" Gy(") + ab + QStringLiteral(") so NTCP=")
        + Format(full.ntcp * 100.0, QStringLiteral("###.00")) + QLatin1Char('%');
    return result;
}

NTCPResult UpdateNTCP()
{
    const ToleranceClass *e = SelectedEntry();
    const qint32 c = Module1::gCourseNum;
    // Without a selected entry or a current course the caller gets a default result.
    if (!e || c < 0 || c >= qint32(Module1::gCourse.size()))
        return NTCPResult();
    RegimenClass &course = Module1::gCourse[c];
    NTCPResult result = ComputeNTCP(course, *e, Module1::gTDColumn, Module1::gTDDosePerFraction);
    // Only a valid result is written into the course; otherwise its NTCP fields stay as they were.
    if (result.valid) {
        course.NTCP = result.rows[0].ntcp;
        course.NTCP_N0 = result.N0;
        course.NTCP_comment = result.comment;
    }
    return result;
}

QString CourseTitle(const ToleranceClass &entry, qint32 column)
{
    const Tolerance t = ToleranceFor(entry, column);
    return (t.td50 ? QStringLiteral("TD 50%/5yr to ") : QStringLiteral("TD 5%/5yr to ")) + t.comment
        + (t.whole ? QStringLiteral(" ") : QStringLiteral(" of ")) + entry.organ;
}

// Every check comes before the first write, so any outcome other than Made leaves the course as it
// was.
CourseOutcome MakeCourse(RegimenClass &course, const ToleranceClass &entry, qint32 column,
                         double fractionSize)
{
    // Refused here rather than passed on to ToleranceFor, whose fallback to column 7 would make a
    // course from an unselected dose.
    if (column < kFirstTDColumn || column > kLastTDColumn)
        return CourseOutcome::NoEntry;
    if (!(fractionSize > 0) || !finite(fractionSize))
        return CourseOutcome::NoFractionSize;
    const Tolerance t = ToleranceFor(entry, column);
    const qint32 n = ConventionalFractions(t.dose, fractionSize);
    if (n < 1)
        return CourseOutcome::BelowOneFraction;

    // Fields not set below keep the values the course had.
    course.doseRxPct = 100;
    course.doseTxPct = 100;
    course.simulation = false;
    course.BID = false;
    course.TxDaysPerWk = 5;
    // Seven day flags with the first and last off, leaving five to agree with TxDaysPerWk. The
    // enabled days are counted afterwards because the count depends on these flags.
    course.dayEnabled = {false, true, true, true, true, true, false};
    course.numEnabledDays = course.CalcEnabledDays();
    course.type = kEBRT;
    course.RBE = 1.0;
    course.name = CourseTitle(entry, column);
    course.Alpha = Module1::GetAlpha(&entry);
    course.LateRepair = entry.LateRepair;
    course.useLateRepair = entry.useLateRepair;
    course.totalDose = t.dose;
    course.numFractions = n;
    // Divides by the whole number of fractions, so the total stays at the tolerance dose and the
    // fraction size may differ from the conventional one.
    course.RxFrac = t.dose / n;
    course.EBRTLockedField = kLockTotalDose;
    return CourseOutcome::Made;
}

CourseOutcome UpdateCourse()
{
    const ToleranceClass *e = SelectedEntry();
    const qint32 c = Module1::gCourseNum;
    if (!e || c < 0 || c >= qint32(Module1::gCourse.size()))
        return CourseOutcome::NoEntry;
    RegimenClass &course = Module1::gCourse[c];
    // The new course is built on a copy: ScheduleAccepts needs the old and the new one side by
    // side, and a refusal must leave the plan unchanged.
    RegimenClass made = course;
    CourseOutcome outcome = MakeCourse(made, *e, Module1::gTDColumn, Module1::gTDDosePerFraction);
    if (outcome == CourseOutcome::Made && !Module1::ScheduleAccepts(course, made))
        outcome = CourseOutcome::TooLong;
    switch (outcome) {
    case CourseOutcome::Made:
        course = made;
        // The plan's late parameters follow the entry only once its course is in place, so course
        // and parameters change together.
        Module1::gABLate = e->abRatio;
        Module1::gDTLate = e->DT;
        Module1::gDTkLate = e->DTk;
        Module1::gLateName = QStringLiteral("none");
        break;
    case CourseOutcome::NoFractionSize:
        Msg::show(QStringLiteral("No tolerance course was made: the conventional fraction size "
                                 "is 0 cGy."),
                  QStringLiteral("Enter the fraction size the tolerance data assume (e.g. 180 "
                                 "to 200 cGy). The plan has not been changed."),
                  Msg::Icon::Warning);
        break;
    case CourseOutcome::BelowOneFraction:
        Msg::show(QStringLiteral("No tolerance course was made: the tolerance dose is less than "
                                 "one conventional fraction."),
                  QStringLiteral("The selected tolerance dose does not make one fraction of %1 "
                                 "cGy. The plan has not been changed.")
                      .arg(Format(Module1::gTDDosePerFraction, QStringLiteral("###.0"))),
                  Msg::Icon::Warning);
        break;
    case CourseOutcome::TooLong:
        CourseEdit::TellTooLong();
        break;
    // Nothing is shown to the user here; the caller learns it from the returned outcome.
    case CourseOutcome::NoEntry:
        break;
    }
    return outcome;
}

// Steps of 1, or 5 when large, between 0 and 999. Rounding to one decimal makes the stored number
// equal to the one the field shows.
double SteppedFractionSize(double value, bool up, bool large)
{
    return roundedTo(CourseEdit::Stepped(value, up, large ? 5.0 : 1.0, 0.0, 999.0), 1);
}

double SteppedParameter(double value, bool up, bool large)
{
    return roundedTo(CourseEdit::Stepped(value, up, large ? 0.05 : 0.01, 0.0, 100.0), 2);
}

// Four decimals, since the small step is 0.0001 and the two of SteppedParameter would round it
// away.
double SteppedAlpha(double value, bool up, bool large)
{
    return roundedTo(CourseEdit::Stepped(value, up, large ? 0.0005 : 0.0001, 0.0, 100.0), 4);
}

QString SaveFolder()
{
    const QString user = Paths::userDataFolder();
    if (user.isEmpty())
        return QString();
    const QString folder = QDir(user).filePath(QStringLiteral("KLVData"));
    // mkpath also succeeds when the folder already exists. An empty result means there is no user
    // folder or this one could not be created.
    return QDir().mkpath(folder) ? folder : QString();
}

// Writes the whole tolerance table, not just the selected entry. On failure the user has already
// been told when false is returned, so the caller need not show another message.
bool SaveToleranceFile(const QString &path)
{
    QString error;
    if (Module1::WriteToleranceFile(path, Module1::gTolerance, &error))
        return true;
    Msg::show(QStringLiteral("The tolerance file could not be saved."), error, Msg::Icon::Warning);
    return false;
}

} // namespace ToleranceCore
