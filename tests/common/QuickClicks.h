#pragma once

#include <QTest>
#include <QWidget>

namespace QuickClicks {

// Two quick left-button presses on a widget as Qt delivers them: a press and its release, then
// the second press as a double click, and its release. at null: the widget's centre.
inline void pair(QWidget *widget, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 QPoint at = QPoint())
{
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
    QTest::mouseDClick(widget, Qt::LeftButton, modifiers, at);
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, at);
}

} // namespace QuickClicks
