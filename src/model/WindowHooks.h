#pragma once

// The one way the core reaches a window: named hooks, grouped by window. Each window installs
// its group when it is created and clears it when it is destroyed; the core skips a hook that
// is not set, so without windows (and in tests that install fakes) it still computes.

#include "model/Msg.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QWidget;
struct SaveDialogRequest; // files/PlanFiles.h, complete wherever a dialog is shown
class RegimenClass;

namespace WindowHooks {

// What the window positions record needs of one window. Top and left are the window's own
// position properties and width and height its size, all in pixels.
struct Position
{
    std::function<QRect()> geometry; // left, top, width, height now
    std::function<void(qint32 top, qint32 left)> setTopLeft; // sets top, then left
    std::function<void(qint32 width, qint32 height)> setSize; // only where a size is stored
    std::function<QSize()> minimumSize; // only where a size is stored
};

// The plan window (KLVWndw). The first six are steps of the recalculation chain, in its order.
struct PlanWindow
{
    std::function<void()> updateDpF2; // treated dose-per-fraction label
    std::function<void()> updateBtns; // buttons, check boxes and menus from the data
    std::function<void()> updateGARatio; // gamma/alpha field
    std::function<void()> updateCourseDays; // the active course's day-count text
    std::function<void()> updateBED; // BED read-out, formula line, course list, dose label
    std::function<void()> updateAllTreatment; // every field for the active course (SetActiveCourse)
    std::function<void(const QString &title)> setTitle; // the window's title after a save
    // The modal save and open dialogs: the chosen file's full path, empty when cancelled.
    std::function<QString(const SaveDialogRequest &)> saveDialog; // save dialog
    std::function<QString(const SaveDialogRequest &)> openDialog; // open dialog
    // What the other windows read from or hand to this one.
    std::function<QString()> numFractionsText; // the fractions field's text
    // The fractions field set to text as if typed there: its handler applies the count.
    std::function<void(const QString &text)> typeNumFractions;
    std::function<void(RegimenClass &course, bool on)> setSimulation; // SetSimulation
    std::function<bool(const QString &path)> openFile; // OpenFile: a klv document into the plan
    // The biology panel after another window changed the shown tissue's parameters.
    std::function<void()> updateAB; // UpdateAB: the alpha/beta field
    std::function<void()> updateDT; // UpdateDT: the DT field
    std::function<void()> validateABRatio; // ValidateABRatio: drops a tissue set it left
    Position position; // window positions record
};

// The equivalent single course calculator (ESCWndw): run on every recalculation, shown or not.
struct ESCWindow
{
    std::function<void()> calcAltRegimen; // CalcAltRegimen: solve gAlt against the plan totals
    std::function<void()> updateAlt; // UpdateAlt with all six field flags true
    std::function<bool()> visible; // the window is shown
    std::function<void()> updateAltPresetMenu; // UpdateAltPresetMenu
    std::function<void()> updateAltCourseBtns; // UpdateAltCourseBtns
    std::function<void()> invalidatePreset; // InvalidatePreset: the preset no longer applies
    std::function<QString()> numFractionsText; // the fractions field's text
    // Writes the fractions field as if typed there, so its own handler stores the count,
    // drops the preset and solves the course again.
    std::function<void(const QString &text)> typeNumFractions;
    Position position; // window positions record
};

// The course calendar (CalendarWndw). Without `visible` the window counts as hidden.
struct CalendarWindow
{
    std::function<bool()> visible; // the window is shown
    std::function<bool()> showsPlan; // TRCalendar: the plan's courses, not the ESC course
    std::function<void()> buildCourseList; // BuildCalendarCourseList, only while gCalendarListDirty
    std::function<void()> updateFields; // UpdateFields
    std::function<void()> updateButtons; // UpdateButtons
    std::function<void()> updateMenus; // UpdateMenus (the holiday menu)
    std::function<void()> refresh; // redraw the month grids and the course strip
    std::function<void()> updatePatientInfo; // UpdatePatientInfo
    Position position; // window positions record
};

// The document preview (PreviewWndw). Without `visible` the window counts as hidden.
struct PreviewWindow
{
    std::function<bool()> visible; // the window is shown
    std::function<void()> validate; // Validate: document and page menus for gWhichPreview
    std::function<void()> update; // repaint the page shown
    std::function<void()> updateWindow; // UpdateWindow: the page repainted now
    std::function<void()> repaint; // the whole window repainted now
    std::function<void()> adjustToPrinter; // AdjustToPrinter: window sized to the page set up
    Position position; // window positions record
};

// The plot window (PlotWndw). Without `visible` the window counts as hidden.
struct PlotWindow
{
    std::function<bool()> visible; // the window is shown
    std::function<void()> updateMenu; // UpdateMenu: the current plot selected in its menu
    std::function<void()> updatePlots; // UpdatePlots: redraw the plot
    Position position; // window positions record
};

// The patient database window (PatientDatabaseWndw).
struct DatabaseWindow
{
    std::function<void()> savePlan; // "Save to Database": hands the open plan to the database
    std::function<bool()> visible; // the window is shown
    std::function<void()> updateWeekLists; // UpdateWeekLists
    std::function<void()> buildPatientDBList; // BuildPatientDBList: the patient list anew
    std::function<void()> updateControls; // UpdateControls: menus, buttons and status lines
    Position position; // window positions record
};

// The tolerance window (ToleranceWndw). Without `visible` the window counts as hidden.
struct ToleranceWindow
{
    std::function<bool()> visible; // shown over the plan window: the NTCP plot follows it
};

// The message boxes: the application's dialogs, or a test's answers (Msg::setHandler).
struct MessageBoxes
{
    std::function<int(const Msg::Request &)> ask; // shows a request, returns the button chosen
    std::function<void()> beep; // the system beep of rejected input
};

PlanWindow &plan();
ESCWindow &esc();
CalendarWindow &calendar();
PreviewWindow &preview();
PlotWindow &plot();
DatabaseWindow &database();
ToleranceWindow &tolerance();
MessageBoxes &messages();

// Clears the hooks of every window (not the message boxes).
void clearWindows();

// Runs hook when it is set.
inline void call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}
// The answer of hook, false when it is not set.
inline bool ask(const std::function<bool()> &hook)
{
    return hook && hook();
}

} // namespace WindowHooks
