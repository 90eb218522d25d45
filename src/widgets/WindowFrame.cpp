/*
 * Sets up window frames and content areas and builds the callbacks that read and restore a
 * window's place. The callbacks hold a guarded pointer, so one called after its window is gone
 * does nothing or returns an empty value. The functions that set window flags belong before the
 * window is shown, because setWindowFlags() hides a visible one.
 */
#include "widgets/WindowFrame.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace WindowFrame {

QWidget *setContent(QMainWindow *window, int width, int height, bool fixed, QSize minimum)
{
    auto *content = new QWidget(window);
    content->setObjectName(QStringLiteral("content"));
    window->setCentralWidget(content);
    if (fixed) {
        content->setFixedSize(width, height);
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        content->setMinimumSize(minimum);
        // resize() covers the menu bar too, so its height is added: 600 x 400 of content under a
        // 22 pixel bar needs 600 x 422. The bar must be in place by now, or 0 is added.
        const int barHeight = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
        window->resize(width, height + barHeight);
    }
    return content;
}

WindowHooks::Position positionHooks(QWidget *window, bool sized)
{
    QPointer<QWidget> w(window);
    WindowHooks::Position hooks;
    hooks.geometry = [w] { return w ? w->geometry() : QRect(); };
    hooks.setTopLeft = [w](qint32 top, qint32 left) {
        // Client-area coordinates, the same as geometry() reports, so positions do not drift
        // by the frame's height from run to run.
        if (w) {
            QRect g = w->geometry();
            g.moveTopLeft(QPoint(left, top));
            w->setGeometry(g);
        }
    };
    if (sized) {
        hooks.setSize = [w](qint32 width, qint32 height) {
            if (w)
                w->resize(width, height);
        };
        // Takes the larger of hint and set minimum per side: 200 x 100 and 150 x 120 give 200 x
        // 120.
        hooks.minimumSize
            = [w] { return w ? w->minimumSizeHint().expandedTo(w->minimumSize()) : QSize(); };
    }
    return hooks;
}

void showInFront(QWidget *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void setCloseAndMinimiseButtons(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowCloseButtonHint);
}

void setModalDialogFrame(QWidget *window, int width, int height)
{
    window->setWindowModality(Qt::WindowModal);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Closing deletes the dialog, so it must be made with new.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFixedSize(width, height);
}

} // namespace WindowFrame
