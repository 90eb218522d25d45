#pragma once

// How a change reaches the windows: a writer posts the parts of the state it changed, and every
// window that listens decides what it redraws. Parts posted while a batch is open (a
// recalculation, an open, a dialog's OK) are announced once, when the outermost batch ends; a
// post outside a batch is announced at once.

#include <QFlags>
#include <QObject>

namespace PlanNotices {

// The parts of the state a window can show.
enum Part : quint32 {
    Patient = 1u << 0, // name, ID, site, revision, misc, gender
    Staff = 1u << 1, // the doctor, resident and planner, the staff lists
    Courses = 1u << 2, // the plan's courses and their computed values
    ActiveCourse = 1u << 3, // which course is the active one
    Schedule = 1u << 4, // start and end dates, gaps, sequences, fraction dates
    Biology = 1u << 5, // the model and the tissue parameters
    Totals = 1u << 6, // the plan's totals
    Calculator = 1u << 7, // the equivalent course of the calculator
    Holidays = 1u << 8, // the holiday rules in force
    PageSetup = 1u << 9, // the paper and its margins
    PlotSettings = 1u << 10, // the plot shown and its settings, data points and pictures
    Tolerance = 1u << 11, // the tolerance window shown or its choices, which the NTCP plot follows
    Preferences = 1u << 12,
    Database = 1u << 13, // the stored plans and the connection
    ShownDocument = 1u << 14, // which document the preview shows
    Presets = 1u << 15, // the calculator's presets and the one chosen
    PatientList = 1u << 16, // the database window's list as it shows it (a printed document)
    Outlook = 1u << 17, // the first day of the database window's two-week outlook
    DocumentName = 1u << 18, // the plan's document name, which the plan window's title shows
    PlotSize = 1u << 19, // the size the plot was last drawn at, which the plot page follows
    // The active course's fields were set from outside the fields that show them: the plan
    // window rewrites every course field (a press left in one no longer acts).
    CourseFields = 1u << 20,
    // The tissue parameters were set from outside the plan window's biology fields.
    TissueFields = 1u << 21,
    // Another plan took the open one's place (File > New, a document opened): what a window
    // kept of the user's work on the plan before (the calendar's clicked day) starts afresh.
    NewPlan = 1u << 22,
};
Q_DECLARE_FLAGS(Parts, Part)

// Every part a window redraws from. The two field parts are left out: a window rewrites the
// fields a user types in only when a writer set their values from elsewhere; so is NewPlan,
// which only a new plan carries.
inline constexpr Parts kAll = Parts::fromInt((1u << 20) - 1);
// What a recalculation changes.
inline constexpr Parts kRecalculated = Parts::fromInt(Courses | Schedule | Totals | Calculator);

// The one sender of notices.
class Notices : public QObject
{
    Q_OBJECT
public:
    static Notices &instance();

signals:
    void planChanged(PlanNotices::Parts parts);
};

// Announces parts now, or at the end of the outermost open batch. With the caches off every
// notice carries kAll besides.
void post(Parts parts);

// Holds the announcement of what is posted until the outermost batch ends.
class Batch
{
public:
    Batch();
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// Whether a batch is open.
bool batching();

} // namespace PlanNotices

Q_DECLARE_OPERATORS_FOR_FLAGS(PlanNotices::Parts)
