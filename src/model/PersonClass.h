#pragma once

#include <QString>

// One staff member of a staff name list.
class PersonClass
{
public:
    QString address; // e-mail address
    bool email = false; // receives the scheduled e-mail
    QString name; // shown in the menus; the row key in the staff tables
    // Weekdays of the scheduled e-mail as digits 1 = Sunday .. 7 = Saturday; empty = never.
    QString mailDays = QStringLiteral("23456");
    // Seconds of the date type when the last scheduled e-mail went out; 0 = never. Kept only
    // in the staff tables, never in the staff list file.
    double mailSent = 0;

    void Init();
};
