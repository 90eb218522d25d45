#pragma once

#include <QString>

// One named tissue parameter set of the tissue biology file, offered by name in the plan
// window's tissue menus. A new set holds an empty name, zeros and false.
class KLVClass
{
public:
    double abRatio = 0; // Gy
    double alpha = 0; // 1/Gy
    double Tpot = 0; // potential doubling time (days)
    QString name;
    double Thalf = 0; // repair half-time (hours)
    double k = 0; // generic repopulation rate (Gy a day)
    double abRatioMin = 0; // Gy
    double abRatioMax = 0; // Gy
    double Tk = 0; // kick-in delay of repopulation (days)
    bool useK = false; // repopulation at the rate k rather than from alpha and Tpot
    double KLVdPower = 0; // exponent of the dose per fraction in the KLV factor model
    double KLVTNPower = 0; // exponent of T/N in the KLV factor model
    double DT = 0; // LQ-L transition dose (Gy)
    double gaRatio = 0; // LQ-L gamma/alpha
    double LateRepair = 0; // repair of late damage between courses (per year)
    bool useLateRepair = false;
};
