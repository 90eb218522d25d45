#pragma once

// Placeholder until the record is built.
class RVPrefsClass
{
public:
    void Init() {}
};
