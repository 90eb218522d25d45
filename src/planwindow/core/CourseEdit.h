#pragma once

#include "model/RegimenClass.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The course editor's arithmetic, without widgets: the lock rule that an edit of one course
// quantity applies to the others, the recomputed total doses, the entry arrows' steps and the
// editor's row layout by modality. Doses in cGy, times in hours, dose rates in cGy per hour.
// No value written into a course is NaN or infinite.
namespace CourseEdit {

// A course field whose display an edit refreshes.
enum class Shown { TotalDose, NumFractions, RxFrac, Time, DoseRate };

struct Outcome
{
    QList<Shown> show; // displays to refresh, in this order
    bool recalculate = true; // false: the edit is ignored and the plan is not recalculated
};

// The edit rules: each stores the typed value and what the course's lock derives from it.
// EBRT, SRS, HDR and SBRT courses follow EBRTLockedField, LDR courses LDRLockedField.
Outcome TotalDoseEdited(RegimenClass &course, double value);
Outcome NumFractionsEdited(RegimenClass &course, qint32 value);
Outcome RxFracEdited(RegimenClass &course, double value);
Outcome DoseRateEdited(RegimenClass &course, double value);
Outcome TimeEdited(RegimenClass &course, double value);
Outcome RBEEdited(RegimenClass &course, double value);
Outcome DoseRxPctEdited(RegimenClass &course, double value);
Outcome DoseTxPctEdited(RegimenClass &course, double value);

// The lowest percentage an entry of the prescription isodose or of the dose the BED is
// calculated to takes, the arrows' lower limit. Nearer 0 the treated dose per fraction
// (RxFrac x doseTxPct / doseRxPct) grows without bound or vanishes; both windows refuse such a
// percentage.
constexpr double kMinPercent = 1.0;
bool PercentAccepted(double percent);

// Keeps one user edit of a course within the schedule bound (Module1::FitsSchedule): made
// before the edit stores anything, asked once it is applied. A guard made while another one
// guards the same course (the field handler that an arrow or the calendar's step runs) answers
// for the outer edit as a whole. The fraction count is not capped otherwise: past ten years the
// days would end on the search's bound and the BED be that of a course that cannot be given.
class ScheduleGuard
{
public:
    explicit ScheduleGuard(RegimenClass &course);
    ~ScheduleGuard();
    ScheduleGuard(const ScheduleGuard &) = delete;
    ScheduleGuard &operator=(const ScheduleGuard &) = delete;
    // Module1::ScheduleAccepts from the course before the edit.
    bool fits() const;
    // The course as it was before the edit.
    void restore();
    // The guard answers for an outer step (an arrow, the calendar's step), not a typed entry.
    bool partOfAStep() const { return m_outer != nullptr; }
    // fits(); otherwise restore(), TellTooLong() and false.
    bool keep();

private:
    RegimenClass &m_course;
    std::optional<RegimenClass> m_before; // the outermost guard of the course only
    ScheduleGuard *m_outer = nullptr;
    ScheduleGuard *m_previous = nullptr;
};
extern const char *const kTooLongMessage;
// The message that a value was refused because the course would need more than ten years.
void TellTooLong();

// numFractions x the treated dose per fraction; 0 when that overflows.
double FractionatedTotalDose(const RegimenClass &course);
// Half-life (hours) x initial dose rate x 1.44; 0 when that overflows.
double PermTotalDose(const RegimenClass &course);
// The whole part of a fraction count quotient: 0 when not finite or not positive, held
// within the 32-bit range.
qint32 TruncFractions(double quotient);
// Stores the treated dose per fraction (RxFrac := dose x doseRxPct / 100); 0 on overflow.
void SetDose(RegimenClass &course, double dose);

// The entry arrows. An Up step tests only the upper limit, a Down step only the lower one,
// so a value outside the limits moves by one step towards them. A value that is not finite
// starts from the lower limit.
double Stepped(double value, bool up, double step, double low, double high);
// Number of fractions: steps 1 and 5 (large), limits 0 and 999, in integer arithmetic.
qint32 SteppedFractions(qint32 value, bool up, bool large);

// The editor rows in use for a modality.
struct Rows
{
    bool radionuclide = false, totalDose = false, numFractions = false, rxFrac = false,
         doseRate = false, time = false, schedule = false;
};
// False for a type outside 0..5.
bool RowsFor(qint32 type, Rows &rows);
// The locked field that applies to the course (LockedField), or -1: a permanent implant, a
// type outside 0..5, or a code outside its family's values.
qint32 LockInUse(const RegimenClass &course);
// SRS and SBRT courses of 6 fractions or more show the count as a warning.
bool FractionsWarning(const RegimenClass &course);
// The fractions field and its arrows take input: the modality has the row and the count is
// not the locked field. True for a type outside 0..5.
bool NumFractionsEnabled(const RegimenClass &course);

// The radionuclide menu (Co-60, Pd-103, I-125, Cs-137, Ir-192, Au-198, Rn-222, Ra-226), as the
// plan window and the calculator show it. SetCourseIsotope gives the course the row's isotope
// (0 for a row past the table) and its RBE; GetIsotopeMenuIndex is the row of an isotope code,
// row 0 for a code not in the menu.
void SetCourseIsotope(RegimenClass &course, qint32 menuIndex);
qint32 GetIsotopeMenuIndex(qint32 isotope);

// Colour of the prescribed dose per fraction against the transition dose DT (Gy).
enum class DoseColour { Unchanged, Normal, Warning };
DoseColour RxFracColour(const RegimenClass &course, double dtGy);

// The radionuclide's half-life as shown beside its menu: "73.8 days", "5.26 years".
QString ThalfText(qint32 isotope);

} // namespace CourseEdit
