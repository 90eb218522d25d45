#pragma once

// Placeholder until the record is built.
class WindowsStateClass
{
public:
    void Init() {}
};
