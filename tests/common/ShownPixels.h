#pragma once

// For GUI test programs only (QtWidgets).
#ifndef KALVORA_GUI_TEST
#error "ShownPixels.h needs a GUI test program"
#endif

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QWidget>

// The widget's pixels as its window last put them down, in the window's own copy of its picture
// (a grab would paint them anew); null when that copy is not an image.
inline QImage shownPixels(QWidget *widget)
{
    QBackingStore *store = widget->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return static_cast<QImage *>(device)
        ->copy(QRect(at, widget->size()))
        .convertToFormat(QImage::Format_RGB32);
}
