#include "dialogs/core/MakeupCore.h"

#include "model/Format.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/WindowHooks.h"
#include "planwindow/core/PlanCalc.h"
#include "radiobiology/FractionatedBED.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MakeupCore {

namespace {
constexpr qint32 kLast = 7;

RegimenClass &course(qint32 index)
{
    return Module1::gCourse[size_t(qBound(0, index, kLast))];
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

Result CalculateMakeup(const Choices &choices, const std::function<void()> &afterSolve,
                       const std::function<void()> &autoSequence)
{
    const qint32 in = qBound(0, choices.intendedCourseNum, kLast);
    const qint32 mn = qBound(0, choices.makeupCourseNum, kLast);
    const Figures f = CalcFigures(choices.makeupAcute, in);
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
    const WindowHooks::ESCWindow esc = WindowHooks::esc();
    if (!esc.calcAltRegimen)
        return Result::NoSolver;

    Module1::gAcuteEffects = choices.makeupAcute;
    RegimenClass &E = Module1::gAlt;
    E.targetBED = f.makeup;
    E.matchTR = false;
    E.type = I.type;
    E.doseTxPct = I.doseTxPct;
    E.name = QStringLiteral("Makeup for ") + I.name;
    E.numFractions = choices.makeupFractions;
    E.doseRxPct = I.doseRxPct;
    E.RxFrac = 1.0;
    esc.calcAltRegimen();
    WindowHooks::call(esc.updateAlt);
    if (afterSolve)
        afterSolve();
    if (!std::isfinite(E.RxFrac) || E.RxFrac < 0 || E.numFractions < 1)
        return Result::Unsolved;

    // Percentages first, then the dose: the destination takes the solved prescribed dose per
    // fraction whatever isodose percentage it held before.
    M.doseRxPct = E.doseRxPct;
    M.doseTxPct = E.doseTxPct;
    Module1::SetNumFractions(M, E.numFractions);
    M.RxFrac = E.RxFrac;
    M.include = true;
    M.name = E.name;
    M.type = E.type;
    M.EBRTLockedField = 1;
    PlanCore::SetActiveCourse(mn);
    if (autoSequence)
        autoSequence();
    return Result::Done;
}

} // namespace MakeupCore
