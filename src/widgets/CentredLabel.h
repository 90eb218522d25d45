#pragma once

#include <QString>

class QLabel;
class QRect;
class QWidget;

// A static text of the fixed layouts: black, in the layout font at points, centred at the top
// of geometry, wrapped at word boundaries when wordWrap.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int points,
                     const QRect &geometry, bool wordWrap = false);
