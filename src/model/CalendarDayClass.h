#pragma once

#include "model/DateTime.h"

#include <QColor>
#include <array>

// One day cell of the course calendar. Positions and sizes in pixels, relative to the cell's
// month area.
class CalendarDayClass
{
public:
    DateTime d; // the day shown, at 12:00:00
    qint32 n = 0; // index in the calendar's table of cells
    qint32 X = 0;
    qint32 Y = 0;
    qint32 width = 0;
    qint32 height = 0;
    QColor fColor = QColor(0, 0, 0); // frame
    QColor bColor = QColor(0, 0, 0); // background
    QColor tColor = QColor(0, 0, 0); // day number
    bool enabled = false; // false for cells before the first and after the last day
    qint32 weekDay = 0; // column, 0 = Sunday ... 6 = Saturday
    qint32 week = 0; // row in the month block, 0 first
    qint32 cColorCount = 0; // entries of cColor in use, from index 0
    std::array<QColor, 9> cColor {QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0),
                                  QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0),
                                  QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)};
    qint32 holiday = 0; // HolidayKind
    bool userHoliday = false; // one of the plan's skip days

    // Index n, today at noon, one course colour, no holiday; other fields kept.
    void Init(qint32 n);
};
