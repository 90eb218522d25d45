#pragma once

#include <QApplication>
#include <QFont>

// The application font at a size given in the layouts' points. The layouts were drawn with
// one point per pixel, so the size is set in pixels and the texts fit on any screen density.
inline QFont layoutFont(int points, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(qMax(1, points));
    font.setBold(bold);
    return font;
}
