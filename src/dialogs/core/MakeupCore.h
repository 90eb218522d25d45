#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The make-up course dialog without widgets: the defaults from the plan's intended marks and
// inclusion flags, the BED figures and the calculation into the destination course.
namespace MakeupCore {

struct Choices
{
    bool makeupAcute = true;
    qint32 intendedCourseNum = 7;
    qint32 makeupCourseNum = 7;
    qint32 makeupFractions = 0;
};

// Acute when only acute marks are set, late when only late marks, else gAcuteEffects.
bool InitMakeupAcute();
// The lowest course carrying the mark of that kind; 7 when none does.
qint32 InitIntendedCourse(bool acute);
// The course after the last included one (at most 7); 7 when none is included.
qint32 InitMakeupCourse();
// The intended course's fractions minus those of every other included course; not below 0.
qint32 InitNumFractions(qint32 intendedCourseNum);
// Every choice derived again, in order.
Choices Init();

// Intended, delivered and still-to-deliver BED (Gy) of the kind chosen.
struct Figures
{
    double intended = 0;
    double delivered = 0;
    double makeup = 0; // intended - delivered, 0 when negative (or not finite)
};
Figures CalcFigures(bool acute, qint32 intendedCourseNum);
// "30 x 200.0 cGy": the intended course's fractions and treated dose per fraction.
QString IntendedCourseInfo(qint32 intendedCourseNum);
// Calculate is offered only for a BED to make up above 0 and at least one fraction.
bool CanCalculate(const Figures &figures, qint32 makeupFractions);

// The fraction arrows: step 5 with Ctrl, else 1; up caps at 999, down floors at 1.
qint32 SteppedFractions(qint32 value, bool up, bool large);

enum class Result {
    Done,
    NothingToMakeUp, // no BED left to deliver: nothing changed
    NoFractions, // below one fraction: nothing changed
    Declined, // the user kept the destination course: nothing changed
    NoSolver, // no solve is set: nothing changed in the plan
    Unsolved, // no dose, the intended BED out of reach or not reached: the plan is unchanged
};

// The calculation. The calculator's course takes the intended course's kind (modality, RBE,
// radionuclide, rate, time, percentages, biology, treatment week) and is solved at the start
// after the last delivered course, its target searched until the plan's BED with the make-up
// equals the intended BED of the figures (as shown before the make-up, whatever the make-up
// then does to the intended course's own BED); every field that enters the BED then goes into
// the destination course, which is included and placed there; the delivered courses keep
// their dates. Where the plan with the make-up at no dose already lies at or above that BED,
// no make-up can reach it: Unsolved. The plan is recalculated through
// PlanCore::SetActiveCourse, which also solves the calculator's course again (a failed
// make-up posts the calculator's course as solved). An included destination course, or the
// intended course itself, is overwritten only after the user agrees (Msg).
Result CalculateMakeup(const Choices &choices);

// The calculator's solve of gAlt that the make-up searches with: ESCCore::CalcAltRegimen
// unless a test put its own; empty, the make-up gives NoSolver.
std::function<void()> &solve();

} // namespace MakeupCore
