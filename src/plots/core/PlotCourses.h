#pragma once

#include "model/RegimenClass.h"

#include <QByteArray>
#include <QtGlobal>

// The course calculators of the plots against number of fractions. A plot varies a working
// copy of the active course point by point; nothing here changes a plan course.
namespace PlotCore {

// The tissue parameters a calculator takes for one tissue, read from the plan settings.
struct Tissue
{
    double abRatio = 0; // Gy
    qint32 lqMode = 0; // LQMode
    double DT = 0; // Gy
    double DTk = 1;
    bool acute = true;
};
Tissue tissue(bool acute);

// A copy of the active course (index clamped to the plan's courses) that keeps course index 0
// and its name; LDR and permanent implant courses become EBRT.
RegimenClass workingCourse();

// The course given n fractions: its length in days and its repopulation and late-repair
// corrections follow, counted from its own start date.
void setFractions(RegimenClass &course, qint32 n);

// setFractions for a course whose number of fractions runs over a plot's range: the days,
// fraction dates and corrections of each number of fractions are kept from one computation to
// the next while everything they come from stays the same (the course's week, start, gap,
// repopulation and late-repair settings, the holiday lists and the plan's course starts).
class FractionDays
{
public:
    explicit FractionDays(const RegimenClass &course);
    // The course as setFractions(course, n) leaves it; the course must have the schedule the
    // object was made from.
    void apply(RegimenClass &course, qint32 n) const;

private:
    QByteArray m_key; // everything the days come from, apart from the number of fractions
};

// BED (Gy) of the course for one tissue, the KLV value under that model. SRS, HDR and SBRT
// take the LQ-L capable formula, every other type the fractionated one. alpha is not used.
double CalcPlotBED(const RegimenClass &course, double alpha, double abRatio, qint32 lqMode,
                   double DT, double DTk, bool acute);
double CalcPlotBED(const RegimenClass &course, const Tissue &t);

// The prescribed dose per fraction (cGy) with which the course reaches the target for one
// tissue. The correction is the course's own stored AcutePC or LateRC; the argument is not
// read.
double CalcPlotDpF(const RegimenClass &course, double target, double correction, double alpha,
                   double abRatio, qint32 lqMode, double DT, double DTk, bool acute);
double CalcPlotDpF(const RegimenClass &course, double target, const Tissue &t);

} // namespace PlotCore
