#pragma once

// Placeholder until the record is built.
class KLVClass
{
public:
    void Init() {}
};
