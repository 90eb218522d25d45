#pragma once

// Placeholder until the record is built.
class PatientClass
{
public:
    void Init() {}
};
