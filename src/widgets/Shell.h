#pragma once

#include <functional>

class QWidget;

// What a window asks of the application shell. The shell knows every window's class and fills
// this in as it starts; a window reaches another through this and the other's group of
// WindowHooks, never through its header. Without a shell nothing is made and the quitting
// state is kept here.
namespace Shell {

// The document windows one window opens for another.
enum class Window { Plan, Calculator, Calendar, Preview, Plots, PatientDatabase };

struct Functions
{
    // The window, made on first use (hidden, except the plan window, which shows itself). It
    // installs its hooks as it is made.
    std::function<QWidget *(Window)> make;
    std::function<bool()> quitting; // File > Quit is closing the windows
    std::function<void(bool)> setQuitting;
    std::function<void()> quit; // ends the program
    std::function<void()> help; // the local user guide
};

// Installed by the shell; an empty set undoes it.
void install(Functions functions);

QWidget *make(Window window);
// Makes the window when needed, then shows it in front.
void showInFront(Window window);
bool quitting();
void setQuitting(bool quitting);
void quit();
void help();

} // namespace Shell
