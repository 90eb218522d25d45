#include "dialogs/core/MakeupCore.h"

#include "dialogs/core/BiologyCore.h"
#include "esc/core/ESCSolver.h"
#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/PlanNotices.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/FractionatedBED.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MakeupCore {

namespace {
constexpr qint32 kLast = 7;
// Solves of the make-up before it counts as unsolved. The plan's BED follows the target in a
// straight line above a floor, so a few are the rule; doubling the target from the BED to
// make up reaches any reachable one well within this.
constexpr int kMaxSolves = 100;
// Miss of the plan's BED that counts as reached, relative to the intended BED (at least 1 Gy).
constexpr double kTolerance = 1e-10;

RegimenClass &course(qint32 index)
{
    return Module1::gCourse[size_t(qBound(0, index, kLast))];
}

// The repair, repopulation and factor-model parameters of a course: the biology dialog's nine
// values, Beta and the late repair.
void copyBiology(const RegimenClass &from, RegimenClass &to)
{
    BiologyCore::copyNine(from, to);
    to.Beta = from.Beta;
    to.LateRepair = from.LateRepair;
    to.useLateRepair = from.useLateRepair;
}

// The treatment week, which sets the course's length.
void copyWeek(const RegimenClass &from, RegimenClass &to)
{
    to.BID = from.BID;
    to.TxDaysPerWk = from.TxDaysPerWk;
    to.dayEnabled = from.dayEnabled;
    to.numEnabledDays = from.numEnabledDays;
}

// What besides the type makes a course of its kind: radionuclide, RBE, rate, time,
// percentages, biology and treatment week.
void copyKind(const RegimenClass &from, RegimenClass &to)
{
    to.isotope = from.isotope;
    to.RBE = from.RBE;
    to.doseRate = from.doseRate;
    to.time = from.time;
    to.doseRxPct = from.doseRxPct;
    to.doseTxPct = from.doseTxPct;
    copyBiology(from, to);
    copyWeek(from, to);
}

// The calculator's course becomes a course of the intended course's kind, whatever it was
// last used for.
void takeKind(RegimenClass &e, const RegimenClass &intended)
{
    ESCCore::SetCourseType(e, intended.type);
    copyKind(intended, e); // the intended course's RBE over the type's default
}

// Every field of the solved course that enters a course's BED, into the destination.
void writeSolved(RegimenClass &m, const RegimenClass &e)
{
    m.type = e.type;
    copyKind(e, m);
    Module1::SetNumFractions(m, e.numFractions);
    // The prescribed dose per fraction as solved, at the percentages just taken.
    m.RxFrac = e.RxFrac;
    m.totalDose = e.totalDose;
    m.startDate = e.startDate;
}

// What the solve gave: the initial rate of a permanent implant, else the dose per fraction.
double solvedDose(const RegimenClass &c)
{
    return c.type == kPerm ? c.doseRate : c.RxFrac;
}

// The first treatment day of the course after the last day of the delivered courses (those
// that count for the plan, the destination left out), as the calendar lays one course after
// another, at 12:00; `otherwise` when none is delivered.
DateTime makeupStart(const RegimenClass &c, qint32 destination, const DateTime &otherwise)
{
    const RegimenClass *last = PlanCore::latestEndingCourse(destination);
    if (!last)
        return otherwise;
    DateTime start = Module1::nextCourseStart(*last, c);
    start.setNoon();
    return start;
}

// The plan's calendar and BED pass, without the windows' refreshes.
void recalcPlanBED()
{
    PlanCore::UpdateCalendar();
    PlanCore::CalcTreatmentBED();
}
} // namespace

bool InitMakeupAcute()
{
    int a = 0;
    int l = 0;
    for (const RegimenClass &c : Module1::gCourse) {
        a += c.AcuteIntended ? 1 : 0;
        l += c.LateIntended ? 1 : 0;
    }
    if (a > 0 && l == 0)
        return true;
    if (a == 0 && l > 0)
        return false;
    return Module1::gAcuteEffects;
}

qint32 InitIntendedCourse(bool acute)
{
    for (qint32 i = 0; i <= kLast; ++i) {
        const RegimenClass &c = Module1::gCourse[size_t(i)];
        if (acute ? c.AcuteIntended : c.LateIntended)
            return i;
    }
    return kLast;
}

qint32 InitMakeupCourse()
{
    qint32 k = kLast - 1;
    for (qint32 i = kLast; i >= 0; --i)
        if (Module1::gCourse[size_t(i)].include) {
            k = i;
            break;
        }
    return std::min(k, kLast - 1) + 1;
}

qint32 InitNumFractions(qint32 intendedCourseNum)
{
    const qint32 intended = qBound(0, intendedCourseNum, kLast);
    qint64 n = Module1::GetNumFractions(course(intended));
    for (qint32 i = 0; i <= kLast; ++i)
        if (i != intended && Module1::gCourse[size_t(i)].include)
            n -= Module1::GetNumFractions(Module1::gCourse[size_t(i)]);
    return qint32(std::clamp<qint64>(n, 0, std::numeric_limits<qint32>::max()));
}

Choices Init()
{
    Choices c;
    c.makeupAcute = InitMakeupAcute();
    c.intendedCourseNum = InitIntendedCourse(c.makeupAcute);
    c.makeupCourseNum = InitMakeupCourse();
    c.makeupFractions = InitNumFractions(c.intendedCourseNum);
    return c;
}

Figures CalcFigures(bool acute, qint32 intendedCourseNum)
{
    const RegimenClass &i = course(intendedCourseNum);
    Figures f;
    f.intended = acute ? i.AcuteBED : i.LateBED;
    f.delivered = acute ? Module1::gAcuteBED : Module1::gLateBED;
    const double d = f.intended - f.delivered;
    f.makeup = std::isfinite(d) && d > 0 ? d : 0;
    return f;
}

QString IntendedCourseInfo(qint32 intendedCourseNum)
{
    const RegimenClass &i = course(intendedCourseNum);
    return Format(Module1::GetNumFractions(i), QStringLiteral("###")) + QStringLiteral(" x ")
        + Format(Module1::GetDosePerFraction(i), QStringLiteral("###.0")) + QStringLiteral(" cGy");
}

bool CanCalculate(const Figures &figures, qint32 makeupFractions)
{
    return figures.makeup > 0 && makeupFractions >= 1;
}

qint32 SteppedFractions(qint32 value, bool up, bool large)
{
    const qint64 step = large ? 5 : 1;
    const qint64 v = qint64(value) + (up ? step : -step);
    if (up)
        return v >= 1000 ? 999 : qint32(v);
    return v < 1 ? 1 : qint32(v);
}

std::function<void()> &solve()
{
    static std::function<void()> solveAlt = [] { ESCCore::CalcAltRegimen(Module1::gAlt); };
    return solveAlt;
}

Result CalculateMakeup(const Choices &choices)
{
    const qint32 in = qBound(0, choices.intendedCourseNum, kLast);
    const qint32 mn = qBound(0, choices.makeupCourseNum, kLast);
    const bool acute = choices.makeupAcute;
    const Figures f = CalcFigures(acute, in);
    if (f.makeup <= 0)
        return Result::NothingToMakeUp;
    if (choices.makeupFractions < 1)
        return Result::NoFractions;
    RegimenClass &I = course(in);
    RegimenClass &M = course(mn);
    if (M.include || mn == in) {
        Msg::Request ask;
        ask.text = QStringLiteral("Replace course %1 with the makeup course?").arg(mn + 1);
        ask.informative = mn == in
            ? QStringLiteral("Course %1 holds the intended regimen.").arg(mn + 1)
            : QStringLiteral("Course %1 is included in the plan.").arg(mn + 1);
        ask.buttons = {QStringLiteral("Cancel"), QStringLiteral("Replace")};
        ask.defaultButton = 0;
        ask.cancelButton = 0;
        ask.icon = Msg::Icon::Warning;
        if (Msg::ask(ask) != 1)
            return Result::Declined;
    }
    const std::function<void()> solveAlt = solve();
    if (!solveAlt)
        return Result::NoSolver;

    Module1::gAcuteEffects = acute;
    RegimenClass &E = Module1::gAlt;
    E.matchTR = false;
    takeKind(E, I);
    E.name = QStringLiteral("Makeup for ") + I.name;
    E.numFractions = choices.makeupFractions;
    E.RxFrac = 1.0;
    // Solved where it will lie: after the last delivered course, at its own length.
    E.autoStart = false;
    PlanCore::RefreshCourseDays(); // the delivered courses' last days
    E.startDate = makeupStart(E, mn, M.startDate);

    // The calculator's course alone counts its repopulation from its own start and its late
    // repair against its own neighbours; in the plan the make-up counts them from the plan's
    // start and against the plan's courses, and its place changes the other courses' repair
    // and the plan's start. So the calculator's target is searched until the plan reaches the
    // intended BED shown, which stays the goal whatever the make-up does to the intended
    // course's own BED.
    const double goal = f.intended;
    const double tolerance = kTolerance * std::max(1.0, std::abs(goal));
    const RegimenClass before = M;
    bool written = false;
    // A failed make-up leaves the plan alone and the calculator shows its course as solved.
    const auto showSolved = [] { PlanNotices::post(PlanNotices::Calculator); };
    const auto fail = [&] {
        if (written) {
            M = before;
            recalcPlanBED();
        }
        showSolved();
        return Result::Unsolved;
    };
    // The plan's BED with c written into the destination.
    const auto planBEDWith = [&](const RegimenClass &c) {
        writeSolved(M, c);
        M.include = true;
        written = true;
        recalcPlanBED();
        return Module1::GetBED(acute);
    };

    // The plan's BED with the make-up at no dose: what the delivered courses give once the
    // make-up is in place. A make-up can only add to it.
    RegimenClass none = E;
    none.RxFrac = 0;
    none.doseRate = 0;
    none.totalDose = 0;
    const double floor = planBEDWith(none);
    if (!std::isfinite(floor) || !(floor < goal)) {
        // Nothing to reach; the calculator still shows the course for the BED to make up.
        E.targetBED = f.makeup;
        solveAlt();
        return fail();
    }

    // The plan's BED grows with the target, in a straight line once the make-up outweighs its
    // correction in the plan, with a gain that need not be 1 (under KLV an LDR course treated
    // below its prescription isodose gains (Rx/Tx)^1.35). So the target is bracketed, from
    // the floor at target 0 upwards, and the bracket narrowed by false position with the
    // Illinois step, falling back to halving.
    double lo = 0, missLo = floor - goal; // below the goal
    double hi = 0, missHi = 0; // above it, once bracketed
    bool bracketed = false;
    int lastSide = 0; // -1: the last solve fell below the goal, +1 above
    double prevLo = 0, prevMissLo = missLo; // the point below before lo, while not bracketed
    double target = f.makeup;
    bool reached = false;
    for (int i = 0; i < kMaxSolves; ++i) {
        E.targetBED = target;
        solveAlt();
        const double dose = solvedDose(E);
        if (!std::isfinite(dose) || !(dose > 0) || E.numFractions < 1)
            return fail();
        const double miss = planBEDWith(E) - goal;
        if (!std::isfinite(miss))
            return fail();
        if (std::abs(miss) <= tolerance) {
            reached = true;
            break;
        }
        if (miss < 0) {
            if (lastSide < 0 && bracketed)
                missHi /= 2;
            prevLo = lo;
            prevMissLo = missLo;
            lo = target;
            missLo = miss;
            lastSide = -1;
        } else {
            if (lastSide > 0)
                missLo /= 2;
            hi = target;
            missHi = miss;
            bracketed = true;
            lastSide = 1;
        }

        double next;
        if (bracketed) {
            if (!(hi - lo > 4 * std::numeric_limits<double>::epsilon() * hi))
                break; // a jump in the plan's BED: no target reaches the goal
            next = lo - missLo * (hi - lo) / (missHi - missLo);
            if (!std::isfinite(next) || !(next > lo && next < hi))
                next = lo + (hi - lo) / 2;
        } else {
            // Still below: the secant through the last two points below, while it rises by
            // more than the tolerance, else twice the target; at most 16 times the target.
            next = 2 * lo;
            const double rise = missLo - prevMissLo;
            if (rise > tolerance && lo > prevLo) {
                const double secant = lo - missLo * (lo - prevLo) / rise;
                if (std::isfinite(secant) && secant > lo)
                    next = std::min(secant, 16 * lo);
            }
        }
        if (!std::isfinite(next) || !(next > 0))
            break;
        target = next;
    }
    if (!reached)
        return fail();

    M.name = E.name;
    M.EBRTLockedField = kLockNumFractions;
    // The plan's recalculation solves and shows the calculator's course once more.
    PlanCore::SetActiveCourse(mn);
    return Result::Done;
}

} // namespace MakeupCore
