#include "plots/core/PlotCourses.h"

#include "model/KeptCaches.h"
#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"
#include "scheduling/TreatmentDays.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

namespace PlotCore {

namespace {

bool linearQuadraticLinear(qint32 type)
{
    return type == kSRS || type == kHDR || type == kSBRT;
}

// What setFractions writes into a course beside its number of fractions.
struct CourseDays
{
    qint32 numDays = 0;
    qint32 txDaysPerWk = 0;
    double acutePC = 0, lateRC = 0;
    std::array<double, 200> fractionDate {};
};

// The schedules of one key: its values side by side as raw bytes, compared only within a run.
struct KeptDays
{
    QByteArray key;
    QHash<qint32, CourseDays> days;
};

// The days of the numbers of fractions counted last, for one key: dropped with the other caches
// and whenever a plot asks with another key.
KeptDays &keptDays(const QByteArray &key)
{
    static KeptCaches::Cache<KeptDays> keptSchedules("plot course days");
    KeptDays &kept = keptSchedules.contents();
    if (kept.key != key) {
        kept.key = key;
        kept.days.clear();
    }
    return kept;
}

class Key
{
public:
    template<class T> Key &operator<<(const T &value) requires std::is_trivially_copyable_v<T>
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    Key &operator<<(const HolidayClass &holidays)
    {
        *this << holidays.dateList.size();
        for (const MyDateClass &e : holidays.dateList)
            *this << e.month << e.day << e.schedule << e.enabled << e.year;
        return *this;
    }
    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    std::string m_bytes;
};

} // namespace

Tissue tissue(bool acute)
{
    Tissue t;
    t.abRatio = Module1::GetABRatio(acute);
    t.lqMode = Module1::GetLQMode(acute);
    t.DT = Module1::GetDTDose(acute);
    t.DTk = Module1::GetDTkFactor(acute);
    t.acute = acute;
    return t;
}

RegimenClass workingCourse()
{
    RegimenClass course;
    course.Init(0);
    const int active = std::clamp<int>(Module1::gCourseNum, 0, int(Module1::gCourse.size()) - 1);
    Module1::gCourse[active].Copy(course, true);
    if (course.type == kLDR || course.type == kPerm)
        course.type = kEBRT;
    return course;
}

void setFractions(RegimenClass &course, qint32 n)
{
    course.numFractions = n;
    Module1::CalcCourseDays(course);
    Module1::CalcCoursePC(course, course.startDate.TotalSeconds());
}

FractionDays::FractionDays(const RegimenClass &course)
{
    // The whole course record, so a field the day count comes to read is in the key without a
    // line here; only what the count itself or the doses give is left out, so that a dose edit
    // keeps the days.
    RegimenClass keyed = course;
    keyed.numFractions = keyed.numDays = keyed.savenumFractions = 0;
    keyed.RxFrac = keyed.totalDose = keyed.savetotalDose = keyed.savedosePerFrac = 0;
    keyed.AcuteBED = keyed.LateBED = keyed.AcutePC = keyed.LateRC = 0;
    keyed.KLV = keyed.NTCP = keyed.targetBED = 0;
    keyed.endDate = keyed.startDate;
    keyed.name.clear();
    keyed.NTCP_comment.clear();
    QByteArray record;
    {
        QDataStream stream(&record, QIODevice::WriteOnly);
        keyed.Write(stream);
    }
    // And what it reads beside the course: the holidays, the other courses' places.
    Key key;
    key << Module1::gIgnoreHolidays << Module1::gGenericProlif << Module1::gSecondsPerDay
        << Module1::gHolidays << Module1::gUserHolidays << Module1::gCourse.size();
    for (const RegimenClass &c : Module1::gCourse)
        key << c.startDate.seconds() << c.include;
    m_key = record + key.bytes();
}

void FractionDays::apply(RegimenClass &course, qint32 n) const
{
    // Only the fractionated day count lays fraction dates from the key alone.
    if (course.type != kEBRT && course.type != kSRS && course.type != kHDR
        && course.type != kSBRT) {
        setFractions(course, n);
        return;
    }
    KeptDays &kept = keptDays(m_key);
    const auto found = kept.days.constFind(n);
    if (found == kept.days.cend()) {
        setFractions(course, n);
        CourseDays d;
        d.numDays = course.numDays;
        d.txDaysPerWk = course.TxDaysPerWk;
        d.acutePC = course.AcutePC;
        d.lateRC = course.LateRC;
        std::copy_n(course.fractionDate.begin(), d.fractionDate.size(), d.fractionDate.begin());
        kept.days.insert(n, d);
        return;
    }
    const CourseDays &d = *found;
    course.numFractions = n;
    course.numDays = d.numDays;
    course.TxDaysPerWk = d.txDaysPerWk;
    course.AcutePC = d.acutePC;
    course.LateRC = d.lateRC;
    std::copy(d.fractionDate.begin(), d.fractionDate.end(), course.fractionDate.begin());
}

double CalcPlotBED(const RegimenClass &course, double alpha, double abRatio, qint32 lqMode,
                   double DT, double DTk, bool acute)
{
    if (linearQuadraticLinear(course.type))
        return Module1::CalcBEDSBRT(course, alpha, abRatio, lqMode, DT, DTk, acute);
    return Module1::CalcBED(course, abRatio);
}

double CalcPlotBED(const RegimenClass &course, const Tissue &t)
{
    return CalcPlotBED(course, course.Alpha, t.abRatio, t.lqMode, t.DT, t.DTk, t.acute);
}

double CalcPlotDpF(const RegimenClass &course, double target, double, double alpha, double abRatio,
                   qint32 lqMode, double DT, double DTk, bool acute)
{
    const double pc = course.GetPC(acute);
    if (linearQuadraticLinear(course.type))
        return Module1::CalcSBRTDosePerFraction(course, target, pc, alpha, abRatio, lqMode, DT, DTk,
                                                acute);
    return Module1::CalcEBRTDosePerFraction(course, target, pc, abRatio);
}

double CalcPlotDpF(const RegimenClass &course, double target, const Tissue &t)
{
    return CalcPlotDpF(course, target, course.GetPC(t.acute), course.Alpha, t.abRatio, t.lqMode,
                       t.DT, t.DTk, t.acute);
}

} // namespace PlotCore
