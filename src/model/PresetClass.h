#pragma once

#include <QString>
#include <QtGlobal>

// One preset course of the equivalent single course calculator, from the presets file. A new
// preset holds empty texts, zeros and false.
class PresetClass
{
public:
    QString name; // title given to the calculator's course
    qint32 numFractions = 0;
    QString menuName; // text of its menu item, also the key the calculator finds it by
    QString modality; // "EBRT", "SRS", "HDR", "LDR", "Perm", or any text as written
    qint32 isotope = 0; // IsotopeCode (mass number), 0 for none
    qint32 totalDose = 0; // cGy
    bool BID = false; // twice daily
    qint32 TxDaysPerWk = 0;
    qint32 dosePerFrac = 0; // cGy
    double RBE = 0;
    double doseRate = 0; // cGy/h
    double time = 0; // hours
    double doseTxPct = 0; // percent of the prescribed dose at which the BED is calculated
    double doseRxPct = 0; // isodose line (percent) the prescribed dose is delivered to
};
