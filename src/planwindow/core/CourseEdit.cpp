/*
 * Works out how an edit of one course quantity changes the others, choosing by modality and locked
 * field which value is derived. An edit function stores the typed value where the lock allows it,
 * derives the dependent one through shared helpers and returns an Outcome that names the displays
 * to refresh. A ScheduleGuard made before the edit holds a copy of the course and can put it back
 * if the schedule grows too long; nested guards are chained through gGuards and defer to the
 * outermost one for the same course. The remaining functions give arrow steps, editor rows,
 * isotope choices, colours and half-life text.
 */
#include "planwindow/core/CourseEdit.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "scheduling/TreatmentDays.h"

#include <cmath>
#include <limits>

namespace CourseEdit {

namespace {

using Module1::ModelMath::finiteOr0;

// Selects the modalities governed by EBRTLockedField. LDR has its own lock field and a permanent
// implant has none.
bool fractionated(qint32 type)
{
    return type == kEBRT || type == kSRS || type == kHDR || type == kSBRT;
}

// The treated dose per fraction (cGy), the d of the lock rules.
double dose(const RegimenClass &course)
{
    // With RxFrac 200, doseTxPct 100 and doseRxPct 80 the treated dose is 200 x 100 / 80 = 250
    // cGy, so it can differ from the prescribed figure in RxFrac.
    return Module1::GetDosePerFraction(course);
}

// value / divisor where the divisor is positive, else 0.
double quotient(double value, double divisor)
{
    // A NaN divisor fails the comparison too and gives 0; finiteOr0 covers a quotient that
    // overflows because the divisor is tiny.
    return divisor > 0 ? finiteOr0(value / divisor) : 0.0;
}

// The dose per fraction follows a new total dose or fraction count (total dose locked, or
// fractions locked).
void doseFromTotal(RegimenClass &course)
{
    // 5000 cGy in 25 fractions gives 200 cGy each. A count of 0 gives dose 0 instead of a division
    // by zero.
    SetDose(course, course.numFractions > 0 ? course.totalDose / course.numFractions : 0.0);
}

// The fraction count follows a new total dose or dose per fraction.
void fractionsFromTotal(RegimenClass &course)
{
    // 5000 cGy at 180 cGy is 27.78, so the count becomes 27. If the treated dose is 0 although
    // RxFrac is positive, the quotient is infinite and TruncFractions turns it into 0.
    course.numFractions = course.RxFrac > 0 ? TruncFractions(course.totalDose / dose(course)) : 0;
}

void totalFromFractions(RegimenClass &course)
{
    course.totalDose = FractionatedTotalDose(course);
}

// An LDR edit ends with the total dose of its fractions.
Outcome withLDRTotal(RegimenClass &course, Outcome outcome)
{
    // Runs even when the lock matched no case, so the total agrees with the fractions after each
    // LDR edit. TotalDose is added after the displays the caller has already listed.
    totalFromFractions(course);
    outcome.show << Shown::TotalDose;
    return outcome;
}

// The guards of the edits under way, innermost first.
ScheduleGuard *gGuards = nullptr;

} // namespace

const char *const kTooLongMessage = "The course would need more than ten years of treatment days.";

ScheduleGuard::ScheduleGuard(RegimenClass &course) : m_course(course), m_previous(gGuards)
{
    // Looks for the guard of this very course object that has no outer guard itself. With guards A
    // and B on one course, a third one skips B and points straight at A, so fits() and restore()
    // need a single hop.
    for (ScheduleGuard *g = gGuards; g && !m_outer; g = g->m_previous)
        if (&g->m_course == &course && !g->m_outer)
            m_outer = g;
    // An inner guard takes no copy: by then the outer step may have changed the course, and its
    // values would not be those from before the edit.
    if (!m_outer)
        m_before = course;
    // Linked in after the search; done earlier, the loop would find this guard itself and take it
    // for the outer one.
    gGuards = this;
}

ScheduleGuard::~ScheduleGuard()
{
    // Unlinks by restoring the previous head, which requires guards to end in reverse order of
    // creation, as local variables do.
    gGuards = m_previous;
}

bool ScheduleGuard::fits() const
{
    const ScheduleGuard &base = m_outer ? *m_outer : *this;
    // Compares the course as it is now with the copy from before the outermost edit, not with its
    // state when an inner guard was made.
    return !base.m_before || Module1::ScheduleAccepts(*base.m_before, m_course);
}

void ScheduleGuard::restore()
{
    const ScheduleGuard &base = m_outer ? *m_outer : *this;
    // Called on an inner guard, this undoes what the outer step had already changed as well, since
    // the copy is the outermost guard's.
    if (base.m_before)
        m_course = *base.m_before;
}

bool ScheduleGuard::keep()
{
    if (fits())
        return true;
    // The former values are back before the message opens, so whatever redraws while it is shown
    // reads the accepted course.
    restore();
    TellTooLong();
    return false;
}

void TellTooLong()
{
    Msg::show(QString::fromLatin1(kTooLongMessage),
              QStringLiteral("The value was not taken: the course keeps its former values. Check "
                             "the number of fractions, the treatment days and the holidays in "
                             "force."),
              Msg::Icon::Warning);
}

bool PercentAccepted(double percent)
{
    // NaN fails this comparison and is refused with the values below the limit. No upper limit is
    // tested.
    return percent >= kMinPercent;
}

double FractionatedTotalDose(const RegimenClass &course)
{
    return finiteOr0(double(Module1::GetNumFractions(course)) * dose(course));
}

double PermTotalDose(const RegimenClass &course)
{
    // 1.44 is 1 / ln 2 rounded, which turns a half-life into the mean life over which the decaying
    // rate adds up. At 10 cGy per hour and a half-life of 100 hours the total is 1440 cGy.
    return finiteOr0(course.doseRate * 1.44 * Module1::GetIsotopeThalf(course.isotope));
}

qint32 TruncFractions(double q)
{
    if (!std::isfinite(q) || q <= 0)
        return 0;
    constexpr double kMax = double(std::numeric_limits<qint32>::max());
    // Converting a double beyond the integer range is undefined in C++, so the limit is applied
    // before the cast. The cast drops the decimals: 27.78 becomes 27 and 0.9 becomes 0.
    if (q >= kMax)
        return std::numeric_limits<qint32>::max();
    return qint32(q);
}

void SetDose(RegimenClass &course, double d)
{
    Module1::SetDosePerFraction(course, finiteOr0(d));
    // Checked again after storing, because scaling a finite dose by the isodose percentage can
    // still overflow.
    course.RxFrac = finiteOr0(course.RxFrac);
}

Outcome TotalDoseEdited(RegimenClass &course, double value)
{
    // Whatever the modality: the field is editable only for the fractionated ones.
    Outcome out;
    switch (course.EBRTLockedField) {
    case kLockNumFractions:
        course.totalDose = value;
        doseFromTotal(course);
        out.show << Shown::RxFrac;
        break;
    case kLockDosePerFraction:
        // The typed total stays; the count is the whole part of the quotient.
        course.totalDose = value;
        // With 5000 typed at 180 cGy the count is 27 and the total still reads 5000, although 27 x
        // 180 is 4860.
        fractionsFromTotal(course);
        out.show << Shown::NumFractions;
        break;
    default:
        break;
    }
    return out;
}

Outcome NumFractionsEdited(RegimenClass &course, qint32 value)
{
    Outcome out;
    if (fractionated(course.type)) {
        switch (course.EBRTLockedField) {
        case kLockTotalDose:
            // Stored before the helper runs, since doseFromTotal divides by the new count: 5000
            // cGy going from 25 to 20 fractions moves the dose from 200 to 250.
            Module1::SetNumFractions(course, value);
            doseFromTotal(course);
            out.show << Shown::RxFrac;
            break;
        case kLockDosePerFraction:
            Module1::SetNumFractions(course, value);
            totalFromFractions(course);
            out.show << Shown::TotalDose;
            break;
        default:
            break;
        }
    } else if (course.type == kLDR) {
        const qint32 lock = course.LDRLockedField;
        // LDR courses can lock dose, rate or time but not the count, so these three locks let it
        // through. Another lock code leaves the count alone, and the total is still recomputed.
        if (lock == kLockDosePerFraction || lock == kLockDoseRate || lock == kLockTime)
            Module1::SetNumFractions(course, value);
        return withLDRTotal(course, out);
    }
    return out;
}

Outcome RxFracEdited(RegimenClass &course, double value)
{
    Outcome out;
    if (fractionated(course.type)) {
        switch (course.EBRTLockedField) {
        case kLockTotalDose:
            course.RxFrac = value;
            fractionsFromTotal(course);
            out.show << Shown::NumFractions;
            break;
        case kLockNumFractions:
            course.RxFrac = value;
            totalFromFractions(course);
            out.show << Shown::TotalDose;
            break;
        default:
            break;
        }
    } else if (course.type == kLDR) {
        switch (course.LDRLockedField) {
        case kLockDoseRate:
            course.RxFrac = value;
            // Time comes from the treated dose, read after RxFrac is stored: 1000 cGy at 50 cGy
            // per hour takes 20 hours. A rate of 0 gives time 0.
            course.time = quotient(dose(course), course.doseRate);
            out.show << Shown::Time;
            break;
        case kLockTime:
            course.RxFrac = value;
            course.doseRate = quotient(dose(course), course.time);
            out.show << Shown::DoseRate;
            break;
        default:
            break;
        }
        return withLDRTotal(course, out);
    }
    return out;
}

Outcome DoseRateEdited(RegimenClass &course, double value)
{
    Outcome out;
    if (course.type == kLDR) {
        switch (course.LDRLockedField) {
        case kLockDosePerFraction:
            course.doseRate = value;
            course.time = quotient(dose(course), course.doseRate);
            out.show << Shown::Time;
            break;
        case kLockTime:
            course.doseRate = value;
            // Rate and time give the treated dose, 50 x 20 = 1000 cGy, and SetDose converts it
            // back to the prescribed RxFrac.
            SetDose(course, course.doseRate * course.time);
            out.show << Shown::RxFrac;
            break;
        default:
            break;
        }
        return withLDRTotal(course, out);
    }
    if (course.type == kPerm) {
        // A permanent implant has no lock: the initial rate is stored directly and the total
        // follows from it and the isotope's half-life.
        course.doseRate = value;
        course.totalDose = PermTotalDose(course);
        out.show << Shown::TotalDose;
        return out;
    }
    // The field is hidden for the other modalities.
    out.recalculate = false;
    return out;
}

Outcome TimeEdited(RegimenClass &course, double value)
{
    // The LDR rule whatever the modality: the field is shown for LDR courses only.
    Outcome out;
    // A locked time, or a code matching neither case, leaves the typed time unused; the total is
    // recomputed regardless.
    switch (course.LDRLockedField) {
    case kLockDosePerFraction:
        course.time = value;
        course.doseRate = quotient(dose(course), course.time);
        out.show << Shown::DoseRate;
        break;
    case kLockDoseRate:
        course.time = value;
        SetDose(course, course.doseRate * course.time);
        out.show << Shown::RxFrac;
        break;
    default:
        break;
    }
    return withLDRTotal(course, out);
}

Outcome RBEEdited(RegimenClass &course, double value)
{
    // The empty Outcome refreshes no display but keeps recalculate true, so the plan is still
    // worked out again.
    course.RBE = value;
    return {};
}

Outcome DoseRxPctEdited(RegimenClass &course, double value)
{
    // Only the treated dose per fraction moves (0 while the percentage is 0).
    course.doseRxPct = value;
    return {};
}

Outcome DoseTxPctEdited(RegimenClass &course, double value)
{
    course.doseTxPct = value;
    // The percentage scales the treated dose, so the total moves whatever is locked: 25 fractions
    // of 200 cGy go from 5000 to 4500 when doseTxPct drops from 100 to 90 with doseRxPct at 100.
    totalFromFractions(course);
    Outcome out;
    out.show << Shown::TotalDose;
    return out;
}

double Stepped(double value, bool up, double step, double low, double high)
{
    // NaN would fail both limit tests below and be returned as it came.
    if (!std::isfinite(value))
        value = low;
    if (up) {
        const double v = value + step;
        return v > high ? high : v;
    }
    const double v = value - step;
    return v < low ? low : v;
}

qint32 SteppedFractions(qint32 value, bool up, bool large)
{
    // The 64-bit sum cannot overflow near the largest qint32. A large step up from 997 stops at
    // 999, and one down from 2 stops at 0.
    const qint64 step = large ? 5 : 1;
    if (up) {
        const qint64 v = qint64(value) + step;
        return v > 999 ? 999 : qint32(v);
    }
    const qint64 v = qint64(value) - step;
    return v < 0 ? 0 : qint32(v);
}

bool RowsFor(qint32 type, Rows &rows)
{
    switch (type) {
    case kEBRT:
    case kSRS:
    case kSBRT:
        // The values are positional and follow the member order of Rows, so reordering its members
        // changes each of these layouts without a compile error.
        rows = {false, true, true, true, false, false, true};
        return true;
    case kHDR:
        rows = {true, true, true, true, false, false, true};
        return true;
    case kLDR:
        rows = {true, false, true, true, true, true, false};
        return true;
    case kPerm:
        rows = {true, false, false, false, true, false, false};
        return true;
    default:
        // The caller's rows are left as they were, so the return value has to be checked before
        // they are used.
        return false;
    }
}

qint32 LockInUse(const RegimenClass &course)
{
    if (fractionated(course.type)) {
        const qint32 lock = course.EBRTLockedField;
        // The range tests here and below rely on the numeric order of the lock codes;
        // kLockDosePerFraction closes this range and opens the LDR one.
        return lock >= kLockTotalDose && lock <= kLockDosePerFraction ? lock : -1;
    }
    if (course.type == kLDR) {
        const qint32 lock = course.LDRLockedField;
        return lock >= kLockDosePerFraction && lock <= kLockTime ? lock : -1;
    }
    return -1;
}

bool FractionsWarning(const RegimenClass &course)
{
    return (course.type == kSRS || course.type == kSBRT) && course.numFractions > 5;
}

bool NumFractionsEnabled(const RegimenClass &course)
{
    Rows rows;
    if (!RowsFor(course.type, rows))
        return true;
    // Only the fractionated family locks the count (LDR courses lock rate, time or dose).
    return rows.numFractions && LockInUse(course) != kLockNumFractions;
}

void SetCourseIsotope(RegimenClass &course, qint32 menuIndex)
{
    const auto &table = Module1::gIsotope;
    // The index is checked before the table is read. Changing the isotope also replaces an RBE the
    // user had typed.
    course.isotope = menuIndex >= 0 && menuIndex < table.size() ? table[menuIndex] : 0;
    course.RBE = Module1::GetIsotopeRBE(course.isotope);
}

qint32 GetIsotopeMenuIndex(qint32 isotope)
{
    // These rows have to match the order of Module1::gIsotope, which SetCourseIsotope indexes. Row
    // 0 stands for both 60 and an unknown code, so the result cannot tell them apart.
    switch (isotope) {
    case 60:
        return 0;
    case 103:
        return 1;
    case 125:
        return 2;
    case 137:
        return 3;
    case 192:
        return 4;
    case 198:
        return 5;
    case 222:
        return 6;
    case 226:
        return 7;
    default:
        return 0;
    }
}

DoseColour RxFracColour(const RegimenClass &course, double dtGy)
{
    // The transition dose is converted from Gy to cGy: at 10 Gy, an RxFrac of exactly 1000 already
    // shows the warning.
    if (fractionated(course.type))
        return course.RxFrac >= dtGy * 100 ? DoseColour::Warning : DoseColour::Normal;
    if (course.type == kLDR || course.type == kPerm)
        return DoseColour::Normal;
    return DoseColour::Unchanged;
}

QString ThalfText(qint32 isotope)
{
    // Half-lives come in hours: 1771.2 / 24 is 73.8 days. From 365.25 days on the text changes to
    // years, with two decimals below 10 years and none from there up.
    const double days = Module1::GetIsotopeThalf(isotope) / 24;
    if (days < 365.25)
        return Format(days, QStringLiteral("###.0")) + QStringLiteral(" days");
    const double years = days / 365.25;
    if (years < 10)
        return Format(years, QStringLiteral("###.00")) + QStringLiteral(" years");
    return Format(years, QStringLiteral("####")) + QStringLiteral(" years");
}

} // namespace CourseEdit
