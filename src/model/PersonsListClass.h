#pragma once

// Placeholder until the record is built.
class PersonsListClass
{
public:
    void Init() {}
};
