#pragma once

// Placeholder until the record is built.
class HolidayClass
{
public:
    void Init() {}
};
