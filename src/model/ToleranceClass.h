#pragma once

// Placeholder until the record is built.
class ToleranceClass
{
public:
    void Init() {}
};
