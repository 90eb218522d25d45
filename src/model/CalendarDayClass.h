#pragma once

// Placeholder until the record is built.
class CalendarDayClass
{
public:
    void Init() {}
};
