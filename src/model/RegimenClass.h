#pragma once

#include "model/DateTime.h"

#include <QColor>
#include <QDataStream>
#include <QString>
#include <array>

// CourseType: a course's modality.
enum CourseType : qint32 {
    kEBRT = 0,
    kSRS = 1,
    kHDR = 2,
    kLDR = 3,
    kPerm = 4,
    kSBRT = 5,
};

// LockedField: the entry field held constant while the others are edited.
enum LockedField : qint32 {
    kLockTotalDose = 0,
    kLockNumFractions = 1,
    kLockDosePerFraction = 2,
    kLockDoseRate = 3,
    kLockTime = 4,
};

// SequenceKind: how a course lies in time against the other included courses.
enum SequenceKind : qint32 { kSequential = 0, kOverlapping = 1, kConcomitant = 2 };

// One treatment course. Doses in cGy, fraction durations in hours, intervals in days.
// Weekdays are indexed 0 = Sunday ... 6 = Saturday.
class RegimenClass
{
public:
    static constexpr int kFractionDates = 201;

    qint32 EBRTLockedField = 0;
    double RxFrac = 0; // prescribed dose per fraction (cGy), to the isodose doseRxPct
    double totalDose = 0; // cGy
    qint32 numFractions = 0;
    double doseRate = 0; // cGy/h; initial dose rate of a permanent implant
    double time = 0; // hours per LDR fraction
    bool BID = false;
    qint32 numDays = 0; // calendar days of the course
    bool include = false;
    qint32 type = 0; // CourseType
    qint32 LDRLockedField = 0;
    double Thalf = 0; // repair half-time (hours)
    qint32 isotope = 0; // IsotopeCode (mass number)
    double RBE = 0;
    double k = 0; // Gy of BED per day
    double Tgap = 0; // days between LDR fractions
    double Tpot = 0; // days
    double Alpha = 0; // per Gy
    double Beta = 0;
    qint32 gap = 0; // days since the latest end of the earlier courses
    qint32 courseNum = 0;
    double KLVdPower = 0;
    double KLVTNPower = 0;
    QString name;
    double Tk = 0; // days
    bool useK = false;
    qint32 TxDaysPerWk = 0;
    bool matchTR = false;
    double targetBED = 0; // Gy
    qint32 sequence = 0; // SequenceKind
    DateTime startDate;
    QColor bColor {0, 0, 0};
    std::array<double, kFractionDates> fractionDate {}; // seconds of the date type
    DateTime endDate;
    bool simulation = false;
    qint32 savenumFractions = 0;
    double savetotalDose = 0;
    double savedosePerFrac = 0;
    bool planComplete = false;
    double doseRxPct = 0;
    double AcuteBED = 0; // Gy
    double LateBED = 0; // Gy
    double AcutePC = 0; // Gy
    double LateRC = 0; // 0..1
    bool autoStart = false;
    std::array<bool, 7> dayEnabled {};
    qint32 numEnabledDays = 0;
    double LateRepair = 0; // per year
    bool useLateRepair = false;
    double KLV = 0;
    double NTCP_N0 = 0;
    double NTCP = 0;
    QString NTCP_comment;
    double doseTxPct = 0;
    bool AcuteIntended = false;
    bool LateIntended = false;

    // The course record, in the byte order of the stream.
    void Write(QDataStream &stream) const;
    void Read(QDataStream &stream);

    void Init(qint32 courseIndex);
    void Copy(RegimenClass &dest, bool keepName) const;
    qint32 CalcEnabledDays() const;
    void SetDayEnabled(qint32 day, bool enabled);
    qint32 FirstDisabledDay() const;
    qint32 FirstEnabledDay() const;
    qint32 LastEnabledDay() const;
    void InitTxDays();
    double GetPC(bool acute) const { return acute ? AcutePC : LateRC; }
    double GetBED(bool acute) const { return acute ? AcuteBED : LateBED; }
    void SetBED(double value, bool acute) { (acute ? AcuteBED : LateBED) = value; }
    void SetPC(double value, bool acute) { (acute ? AcutePC : LateRC) = value; }
};
