#pragma once

#include "model/WindowHooks.h"

#include <QPointer>
#include <QSize>
#include <functional>

class QMainWindow;
class QWidget;

// Frames of the windows with pixel layouts.
namespace WindowFrame {

// Gives window a central widget with a content area of width x height (below the menu bar)
// and returns it. A fixed window cannot be resized; otherwise minimum is the content's
// smallest size.
QWidget *setContent(QMainWindow *window, int width, int height, bool fixed,
                    QSize minimum = QSize(64, 64));

// A document window with a title bar, a close box and a minimise box, and no maximise box.
void setCloseAndMinimiseButtons(QWidget *window);

// A dialog modal to its window, fixed at width x height, with a title bar and no close,
// minimise or maximise box (its own buttons close it), deleted once closed.
void setModalDialogFrame(QWidget *window, int width, int height);

// The window's position hooks for the window positions record, so the saved places reach it;
// sized windows also take their stored width and height.
WindowHooks::Position positionHooks(QWidget *window, bool sized);

// A hook that runs member on window while the window exists and does nothing once it is gone
// (a copy of a hook may outlive the window's clearing of its group).
template<class Window> std::function<void()> hook(Window *window, void (Window::*member)())
{
    return [w = QPointer<Window>(window), member] {
        if (w)
            (w.data()->*member)();
    };
}

// Makes window visible, raises it and asks for the keyboard focus.
void showInFront(QWidget *window);

} // namespace WindowFrame
