#pragma once

#include <QtGlobal>
#include <functional>

// The plan's recalculation, without widgets. The plan window's methods of the same names
// delegate here; the windows that show plan results register hooks, and the chain calls
// each registered hook at its place in the order and skips the ones that are not set.
class RegimenClass;

namespace PlanCore {

struct PlanHooks
{
    // Plan window (course editor and biology panel), in the order the chain calls them.
    std::function<void()> updateDpF2; // treated dose-per-fraction label
    std::function<void()> updateBtns; // buttons, check boxes and menus from the data
    std::function<void()> updateGARatio; // gamma/alpha field
    std::function<void()> updateCourseDays; // the active course's day-count text
    // Read-outs after the totals: repaint BEDCanvas and StdFormula, BuildCourseList (which
    // also fills the totals row) and the AbsDoseInNumDays label (GetAbsDoseText).
    std::function<void()> updateBED;
    std::function<void()> updateAllTreatment; // every field for the active course (SetActiveCourse)

    // Equivalent single course window, called on every run whether it is visible or not.
    std::function<void()> calcAltRegimen; // solve gAlt against the new plan totals
    std::function<void()> updateAlt; // UpdateAlt with all six field flags true

    // Preview: validate and repaint when visible. Called only while the previewed document
    // depends on the plan window (PreviewFollowsPlan).
    std::function<void()> updateDocuments;
    // Plot window: plot menu and plot, when visible.
    std::function<void()> updatePlots;

    // Course calendar, for UpdateCalendarCourse: whether it is visible and shows the plan's
    // courses (not the equivalent single course), and the refresh of its course list,
    // fields and buttons with a repaint that erases the background (not its holiday menu).
    // The chain itself refreshes the calendar through Module1::UpdateCalendarWndw.
    std::function<bool()> calendarShowsPlan;
    std::function<void()> refreshCalendarCourses;
};

// The registered hooks. A window sets its members when it is created and clears them
// (= nullptr) when it goes away.
PlanHooks &Hooks();

// Recalculates the whole plan and refreshes every dependent window, in this order: marks the
// calendar changed, updateDpF2, UpdateCalendar, updateBtns, updateGARatio, CalcTreatmentBED,
// UpdateBED, calcAltRegimen, updateAlt, Module1::UpdateCalendarWndw, updateDocuments,
// updatePlots. A call made while a run is under way (from a hook) does nothing.
void HandleTRChanged();
// True while HandleTRChanged runs.
bool IsRecalculating();

// Every course's days, repopulation and repair corrections and BED, then the plan totals
// (gAcuteBED, gLateBED, gAcutePC, gLateRC, gKLV) over the courses that count for the plan
// (included, not simulation), and gMinStartDate, gMaxEndDate.
void CalcTreatmentBED();

// Makes course index (0..7) the active course, rewrites the window's fields and
// recalculates. An index outside 0..7, or a call during a run, changes nothing.
void SetActiveCourse(qint32 index);
// The active course, element gCourseNum of gCourse; null while gCourseNum is outside 0..7.
RegimenClass *ActiveCourse();

// After a title edit: refreshes the calendar's course list when the calendar is visible and
// shows the plan's courses; otherwise nothing changes, not even gCalendarListDirty.
void UpdateCalendarCourse();

// The calendar pass, run only while gCalendarChanged is set (it clears it): course lengths,
// gaps, start and end dates at 12:00, sequence codes.
void UpdateCalendar();
// Refreshes every course's numDays from its type, fractions and start date.
void RefreshCourseDays();
// Rewrites every course's endDate from its start and numDays and sets gTotalDays, the span
// from the first start to the last end of the counting courses (0 when none counts).
void CalcTotalDays();
// The latest end date of the counting courses other than leaveOut (-1 for none), at 12:00,
// in seconds; the date of second 0 at 12:00 when none counts.
double CalcMaxEndDay(qint32 leaveOut);

// The plan-wide totals of the read-out: CalcTotalDays, then gTotalDose, gTotalAcutePC,
// gTotalLatePC and gTotalNumFractions over the counting courses; then the updateBED hook.
void UpdateBED();

// Whether a previewed document (gWhichPreview) depends on the plan window: every document
// but the patient database list (3) and the graphs (4).
bool PreviewFollowsPlan(qint32 whichPreview);
// Validates and repaints the preview (updateDocuments) while it shows such a document.
void UpdateDocuments();

} // namespace PlanCore
