#pragma once

// Placeholder until the record is built.
class PresetClass
{
public:
    void Init() {}
};
