#pragma once

// What the core hands a window, and window to window: named hooks, grouped by window (a
// dialog, a field set as if typed by the user, a file opened, positions, message boxes, the
// database save). Each window installs its group when it is created and clears it when it is
// destroyed; the core skips a hook that is not set. What changed reaches the windows through
// model/PlanNotices.h instead.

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

// The plan window (KLVWndw).
struct PlanWindow
{
    // The modal save and open dialogs: the chosen file's full path, empty when cancelled.
    std::function<QString(const SaveDialogRequest &)> saveDialog; // save dialog
    std::function<QString(const SaveDialogRequest &)> openDialog; // open dialog
    // What the other windows read from or hand to this one.
    std::function<QString()> numFractionsText; // the fractions field's text
    // The fractions field set to text as if typed there: its handler applies the count.
    std::function<void(const QString &text)> typeNumFractions;
    std::function<void(RegimenClass &course, bool on)> setSimulation; // SetSimulation
    std::function<bool(const QString &path)> openFile; // OpenFile: a klv document into the plan
    // ValidateABRatio: after another window changed the alpha/beta ratio shown, the tissue
    // set is dropped when the ratio left its range, and taken up again when it came back.
    std::function<void()> validateABRatio;
    Position position; // window positions record
};

// The equivalent single course calculator (ESCWndw).
struct ESCWindow
{
    std::function<void()> invalidatePreset; // InvalidatePreset: the preset no longer applies
    std::function<QString()> numFractionsText; // the fractions field's text
    // Writes the fractions field as if typed there, so its own handler stores the count,
    // drops the preset and solves the course again.
    std::function<void(const QString &text)> typeNumFractions;
    Position position; // window positions record
};

// The course calendar (CalendarWndw).
struct CalendarWindow
{
    Position position; // window positions record
};

// The document preview (PreviewWndw).
struct PreviewWindow
{
    std::function<void()> adjustToPrinter; // AdjustToPrinter: window sized to the page set up
    Position position; // window positions record
};

// The plot window (PlotWndw).
struct PlotWindow
{
    Position position; // window positions record
};

// The patient database window (PatientDatabaseWndw).
struct DatabaseWindow
{
    std::function<void()> savePlan; // "Save to Database": hands the open plan to the database
    Position position; // window positions record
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
MessageBoxes &messages();

// Clears the hooks of every window (not the message boxes).
void clearWindows();

// Runs hook when it is set.
inline void call(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

} // namespace WindowHooks
