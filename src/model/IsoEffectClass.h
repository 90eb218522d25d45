#pragma once

// Placeholder until the record is built.
class IsoEffectClass
{
public:
    bool enable = false;
};
