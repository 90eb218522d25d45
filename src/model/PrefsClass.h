#pragma once

#include <array>
#include <QtGlobal>

// Placeholder until the record is built.
class PrefsClass
{
public:
    qint32 TxDaysPerWk = 5;
    std::array<bool, 7> dayEnabled{false, true, true, true, true, true, false};
    void Init() {}
};
