#include "planwindow/core/PlanCalc.h"

#include "esc/core/ESCSolver.h"
#include "model/Module1.h"
#include "model/PlanNotices.h"
#include "planwindow/core/CourseEdit.h"
#include "radiobiology/CourseBED.h"
#include "radiobiology/FractionatedBED.h"
#include "radiobiology/ModelMath.h"
#include "scheduling/PlanCalendar.h"
#include "scheduling/TreatmentDays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Module1::ModelMath::finiteOr0;

bool gRunning = false;

// Clears the run flag however the run ends.
class RunGuard
{
public:
    RunGuard() { gRunning = true; }
    ~RunGuard() { gRunning = false; }
    RunGuard(const RunGuard &) = delete;
    RunGuard &operator=(const RunGuard &) = delete;
};

bool counts(const RegimenClass &c)
{
    return PlanCore::CourseCounts(c);
}

// Whole days between two dates given in seconds, truncated, kept inside Int32.
qint32 daysBetween(double later, double earlier)
{
    const double days = std::trunc((later - earlier) / Module1::gSecondsPerDay);
    if (!std::isfinite(days))
        return 0;
    if (days >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (days <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(days);
}

// Gap of each course: idle days between the latest following day of the earlier counting
// courses (lower index, whatever the dates) and its start.
void calcGaps()
{
    auto &courses = Module1::gCourse;
    courses[0].gap = 0;
    for (int i = 1; i < int(courses.size()); ++i) {
        RegimenClass &c = courses[i];
        c.gap = 0;
        if (!c.include)
            continue;
        double latest = 0; // seconds of the latest following day
        for (int n = 0; n < i; ++n) {
            const RegimenClass &e = courses[n];
            if (!counts(e))
                continue;
            latest = std::max(latest, e.startDate.addDays(e.numDays).TotalSeconds());
        }
        if (latest > 0) {
            const qint32 g = daysBetween(c.startDate.TotalSeconds(), latest);
            if (g > 0)
                c.gap = g;
        }
    }
}

void fixDates()
{
    for (RegimenClass &c : Module1::gCourse) {
        c.startDate.setNoon();
        if (c.numDays >= 1) {
            c.endDate = c.startDate.addDays(c.numDays - 1);
            c.endDate.setNoon();
        } else {
            c.endDate = c.startDate;
        }
    }
}

void calcSequences()
{
    for (int i = 0; i < int(Module1::gCourse.size()); ++i)
        Module1::gCourse[i].sequence = Module1::CalcCourseSequence(Module1::gCourse, i);
}

} // namespace

namespace PlanCore {

bool IsRecalculating()
{
    return gRunning;
}

void HandleTRChanged()
{
    if (gRunning)
        return;
    RunGuard guard;
    // The windows hear of it once, when the run (and any batch around it) ends.
    const PlanNotices::Batch batch;
    UpdateCalendar();
    CalcTreatmentBED();
    UpdateBED();
    ESCCore::CalcAltRegimen(Module1::gAlt);
    PlanNotices::post(PlanNotices::kRecalculated);
}

void RefreshCourseDays()
{
    for (RegimenClass &c : Module1::gCourse)
        Module1::CalcCourseDays(c);
}

void UpdateCalendar()
{
    // Gaps and sequence codes must see the lengths of this edit: a length changed by the
    // edit would otherwise only reach them on the next run. Noon first, so the days are
    // counted from the day the course starts and every difference is whole days.
    for (RegimenClass &c : Module1::gCourse)
        c.startDate.setNoon();
    RefreshCourseDays();
    calcGaps();
    fixDates();
    calcSequences();
}

void CalcTotalDays()
{
    Module1::gTotalDays = 0;
    std::optional<DateTime> first, last;
    for (RegimenClass &c : Module1::gCourse) {
        c.endDate = c.startDate.addDays(qint64(c.numDays) - 1);
        if (!counts(c))
            continue;
        if (!first || c.startDate < *first)
            first = c.startDate;
        if (!last || c.endDate > *last)
            last = c.endDate;
    }
    if (first)
        Module1::gTotalDays = daysBetween(last->TotalSeconds(), first->TotalSeconds()) + 1;
}

bool CourseCounts(const RegimenClass &c)
{
    return c.include && !c.simulation;
}

bool AnyCourseCounts()
{
    return std::any_of(Module1::gCourse.cbegin(), Module1::gCourse.cend(), CourseCounts);
}

const RegimenClass *latestEndingCourse(qint32 leaveOut)
{
    const RegimenClass *latest = nullptr;
    DateTime latestEnd;
    for (int j = 0; j < int(Module1::gCourse.size()); ++j) {
        const RegimenClass &c = Module1::gCourse[j];
        if (j == leaveOut || !counts(c))
            continue;
        const DateTime end = Module1::lastCourseDay(c);
        if (!latest || end > latestEnd) {
            latest = &c;
            latestEnd = end;
        }
    }
    return latest;
}

double CalcMaxEndDay(qint32 leaveOut)
{
    const RegimenClass *latest = latestEndingCourse(leaveOut);
    DateTime value = latest ? Module1::lastCourseDay(*latest) : DateTime::fromTotalSeconds(0);
    value.setNoon();
    return value.TotalSeconds();
}

void CalcTreatmentBED()
{
    // The lengths first, so the last end date below is that of this edit, as are the end
    // dates that CalcTotalDays writes for the course rows.
    RefreshCourseDays();
    Module1::gMinStartDate = DateTime::fromTotalSeconds(Module1::CalcMinStartDay(-1));
    Module1::gMaxEndDate = DateTime::fromTotalSeconds(CalcMaxEndDay(-1));
    const double planStart = Module1::gMinStartDate.TotalSeconds();
    for (RegimenClass &c : Module1::gCourse) {
        Module1::CalcCoursePC(c, planStart);
        Module1::CalcCourseBED(c);
        c.AcutePC = finiteOr0(c.AcutePC);
        c.LateRC = finiteOr0(c.LateRC);
        c.AcuteBED = finiteOr0(c.AcuteBED);
        c.LateBED = finiteOr0(c.LateBED);
    }

    double acuteBED = 0, lateBED = 0, acutePC = 0, lateRC = 0;
    for (const RegimenClass &c : Module1::gCourse) {
        if (!counts(c))
            continue;
        acuteBED += c.AcuteBED;
        lateBED += c.LateBED;
        acutePC += c.AcutePC;
        lateRC += c.LateRC;
    }
    Module1::gAcuteBED = finiteOr0(acuteBED);
    Module1::gLateBED = finiteOr0(lateBED);
    Module1::gAcutePC = finiteOr0(acutePC);
    Module1::gLateRC = finiteOr0(lateRC);
    // Under the KLV model each course carries its KLV value in AcuteBED.
    Module1::gKLV = Module1::gAcuteBED;
}

void UpdateBED()
{
    CalcTotalDays();
    double dose = 0, acutePC = 0, latePC = 0;
    qint64 fractions = 0;
    for (const RegimenClass &c : Module1::gCourse) {
        if (!counts(c))
            continue;
        dose += c.totalDose;
        acutePC += c.AcutePC;
        latePC += c.LateRC;
        fractions += Module1::GetNumFractions(c);
    }
    Module1::gTotalDose = finiteOr0(dose);
    Module1::gTotalAcutePC = finiteOr0(acutePC);
    Module1::gTotalLatePC = finiteOr0(latePC);
    Module1::gTotalNumFractions = qint32(std::clamp<qint64>(
        fractions, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

void SetActiveCourse(qint32 index)
{
    if (gRunning || index < 0 || index >= qint32(Module1::gCourse.size()))
        return;
    const PlanNotices::Batch batch;
    Module1::gCourseNum = index;
    PlanNotices::post(PlanNotices::ActiveCourse);
    TakeActiveCourse();
    HandleTRChanged();
}

void TakeActiveCourse()
{
    // Before the recalculation, so the totals count the dose the fields show.
    if (RegimenClass *c = ActiveCourse()) {
        switch (c->type) {
        case kEBRT:
        case kSBRT:
        case kSRS:
        case kHDR:
        case kLDR:
            c->totalDose = CourseEdit::FractionatedTotalDose(*c);
            break;
        case kPerm:
            c->totalDose = CourseEdit::PermTotalDose(*c);
            break;
        default:
            break;
        }
    }
    PlanNotices::post(PlanNotices::CourseFields);
}

RegimenClass *ActiveCourse()
{
    const qint32 i = Module1::gCourseNum;
    if (i < 0 || i >= qint32(Module1::gCourse.size()))
        return nullptr;
    return &Module1::gCourse[size_t(i)];
}

} // namespace PlanCore
