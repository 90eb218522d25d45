#pragma once

class QWidget;

// The document windows for a window that opens another one. The application shell is the one
// place that knows their classes; a window reaches another through this and the other's group
// of WindowHooks, never through its header.
namespace WindowRegistry {

enum class Window { Plan, Calculator, Calendar, Preview, Plots, PatientDatabase };

// The window, made on first use (hidden, except the plan window, which shows itself). It
// installs its hooks as it is made.
QWidget *make(Window window);

// Makes the window when needed, then shows it in front.
void showInFront(Window window);

} // namespace WindowRegistry
