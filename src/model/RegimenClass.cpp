/*
 * Gives a treatment course its starting values, duplicates it, and keeps its set of treatment
 * weekdays. The weekdays come from the preferences in Module1::gPrefs, which therefore must be
 * filled before Init or InitTxDays runs. numEnabledDays is a stored count of dayEnabled, so code
 * that changes the days has to recount through CalcEnabledDays.
 */
#include "model/RegimenClass.h"

#include "model/Module1.h"

void RegimenClass::Init(qint32 courseIndex)
{
    courseNum = courseIndex;
    // An index outside the palette gets black instead of reading past its end.
    bColor = (courseIndex >= 0 && courseIndex < int(Module1::gCourseColor.size()))
        ? Module1::gCourseColor[courseIndex]
        : QColor(0, 0, 0);
    name = QStringLiteral("Course #") + QString::number(courseIndex + 1);
    startDate = DateTime::today12();
    endDate = startDate;
    // Clears slots 0 to 199; slot 200 is left alone, and Copy likewise keeps the destination's
    // own.
    for (int i = 0; i < 200; ++i)
        fractionDate[i] = 0;

    // The three values agree: 30 fractions of 200 cGy make 6000 cGy. The save fields start out
    // equal to them.
    totalDose = 6000;
    RxFrac = 200;
    numFractions = 30;
    savetotalDose = 6000;
    savedosePerFrac = 200;
    savenumFractions = 30;
    doseRxPct = 100;
    doseTxPct = 100;
    KLV = AcuteBED = LateBED = AcutePC = LateRC = targetBED = NTCP_N0 = NTCP = 0;
    NTCP_comment.clear();
    AcuteIntended = LateIntended = false;
    BID = include = simulation = planComplete = useLateRepair = false;
    matchTR = autoStart = useK = true;
    sequence = kSequential;
    type = kEBRT;
    EBRTLockedField = kLockTotalDose;
    LDRLockedField = kLockDosePerFraction;
    numDays = 40;
    gap = 0;
    time = 0;
    doseRate = 50;
    isotope = 125;
    RBE = 1;
    KLVdPower = 1.538;
    KLVTNPower = -0.169;
    Alpha = 0.3;
    Beta = 3;
    Tpot = 5;
    Thalf = 1.5;
    k = 0.1;
    Tk = 28;
    Tgap = 14;
    LateRepair = 0;
    InitTxDays();
}

void RegimenClass::Copy(RegimenClass &dest, bool keepName) const
{
    // Onto itself it behaves as onto any other course (the name prefix, the cleared marks).
    const qint32 destNum = dest.courseNum;
    // Number, colour and slot 200 belong to the destination, so they are saved before the
    // assignment overwrites the whole object.
    const QColor destColor = dest.bColor;
    const double destLastDate = dest.fractionDate[200];
    dest = *this;
    dest.fractionDate[200] = destLastDate;
    dest.courseNum = destNum;
    dest.bColor = destColor;
    dest.AcuteIntended = false;
    dest.LateIntended = false;
    dest.name = keepName ? name : QStringLiteral("copy of ") + name;
    dest.numEnabledDays = dest.CalcEnabledDays();
}

qint32 RegimenClass::CalcEnabledDays() const
{
    qint32 n = 0;
    for (bool d : dayEnabled)
        n += d ? 1 : 0;
    return n;
}

void RegimenClass::SetDayEnabled(qint32 day, bool enabled)
{
    if (day < 0 || day > 6)
        return;
    dayEnabled[day] = enabled;
    numEnabledDays = CalcEnabledDays();
    // Clearing the last enabled day brings back the whole week of the preferences: with only
    // Monday set, disabling day 1 gives a count of 0 and triggers this.
    if (numEnabledDays < 1) {
        dayEnabled = Module1::gPrefs.dayEnabled;
        numEnabledDays = CalcEnabledDays();
    }
}

qint32 RegimenClass::FirstDisabledDay() const
{
    for (int i = 0; i < 7; ++i)
        if (!dayEnabled[i])
            return i;
    return -1;
}

qint32 RegimenClass::FirstEnabledDay() const
{
    for (int i = 0; i < 7; ++i)
        if (dayEnabled[i])
            return i;
    return -1;
}

// For a Monday to Friday week this gives 5, FirstEnabledDay 1 and FirstDisabledDay 0.
qint32 RegimenClass::LastEnabledDay() const
{
    for (int i = 6; i >= 0; --i)
        if (dayEnabled[i])
            return i;
    return -1;
}

void RegimenClass::InitTxDays()
{
    TxDaysPerWk = Module1::gPrefs.TxDaysPerWk;
    for (int i = 0; i < 7; ++i)
        dayEnabled[i] = Module1::gPrefs.dayEnabled[i];
    numEnabledDays = CalcEnabledDays();
}
