#pragma once

#include "widgets/Shell.h"

class QWidget;

// The document windows by name: the one place that knows their classes. The application object
// hands this to the windows through Shell.
namespace WindowRegistry {

// The window, made on first use.
QWidget *make(Shell::Window window);

} // namespace WindowRegistry
