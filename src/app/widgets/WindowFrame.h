#pragma once

#include <QSize>

class QMainWindow;
class QWidget;

// Frames of the windows with pixel layouts.
namespace WindowFrame {

// Gives window a central widget with a content area of width x height (below the menu bar)
// and returns it. A fixed window cannot be resized; otherwise minimum is the content's
// smallest size.
QWidget *setContent(QMainWindow *window, int width, int height, bool fixed,
                    QSize minimum = QSize(64, 64));

// Registers the window's position hooks with the window positions record under name, so the
// saved places reach it; sized windows also take their stored width and height.
void registerPositionHooks(QWidget *window, const char *name, bool sized);
void unregisterPositionHooks(const char *name);

// Makes window visible, raises it and asks for the keyboard focus.
void showInFront(QWidget *window);

} // namespace WindowFrame
