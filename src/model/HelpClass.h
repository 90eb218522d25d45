#pragma once

// Placeholder until the record is built.
class HelpClass
{
public:
    void Init() {}
};
