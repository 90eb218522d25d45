#pragma once

#include "esc/core/ESCSolver.h"
#include "model/DateTime.h"
#include "model/Module1.h"
#include "planwindow/core/PlanCalc.h"
#include "planwindow/core/PlanTexts.h"
#include "radiobiology/ContinuousBED.h"
#include "radiobiology/ModelParameters.h"

#include <QList>
#include <QMetaType>
#include <QString>

namespace DialogFixtures {

// Plan course index: EBRT, n fractions of d cGy at 100 % isodoses, starting day days after
// 2 March 2026.
inline void setCourse(int index, int n, double d, bool include, int day = 0)
{
    RegimenClass &c = Module1::gCourse[size_t(index)];
    c.type = kEBRT;
    c.numFractions = n;
    c.RxFrac = d;
    c.totalDose = n * d;
    c.doseRxPct = 100;
    c.doseTxPct = 100;
    c.include = include;
    c.startDate = DateTime::fromYMD(2026, 3, 2, 12).addDays(day);
}

// A course of a test plan, treated Monday to Friday from `day` days after Monday 2 March 2026.
// dose: cGy per fraction; for LDR the dose rate (cGy/h) over `hours` a fraction; for a
// permanent implant the initial dose rate (cGy/h).
struct PlanCourse
{
    qint32 type = kEBRT;
    qint32 fractions = 1;
    double dose = 200;
    double hours = 0;
    qint32 isotope = kIr192;
    double txPct = 100;
    int day = 0;
    bool complete = false;
    bool simulation = false;
};

// The plan's model and corrections; the corrections' parameters go into every course.
struct PlanBiology
{
    qint32 model = kModelLQ;
    qint32 lqMode = 0; // both tissues
    bool corrections = false;
    bool generic = true;
    double k = 0.5; // Gy/d
    double alpha = 0.3; // per Gy
    double tpot = 5; // days
    double tk = 21; // days
    double lateRepair = 0; // per year; on every course when above 0
    double abAcute = 10, abLate = 3;
    bool acute = true;
};

// Course 0 is the intended course, marked in the kind made up; the others are delivered
// (included); the destination is the course after them. The plan is recalculated as the plan
// window does.
inline void setPlan(const PlanBiology &b, const QList<PlanCourse> &courses)
{
    Module1::gModel = b.model;
    Module1::gLQModeAcute = Module1::gLQModeLate = b.lqMode;
    Module1::gInclProlif = b.corrections;
    Module1::gGenericProlif = b.generic;
    Module1::gABAcute = b.abAcute;
    Module1::gABLate = b.abLate;
    Module1::gAcuteEffects = b.acute;
    for (int i = 0; i < 8; ++i) {
        const PlanCourse pc = i < courses.size() ? courses[i] : PlanCourse {};
        setCourse(i, pc.fractions, 200, i > 0 && i < courses.size(), pc.day);
        RegimenClass &c = Module1::gCourse[size_t(i)];
        c.isotope = pc.isotope;
        ESCCore::SetCourseType(c, pc.type);
        if (pc.type == kLDR) {
            c.doseRate = pc.dose;
            c.time = pc.hours;
            c.RxFrac = pc.dose * pc.hours;
        } else if (pc.type == kPerm) {
            c.doseRate = pc.dose;
        } else {
            c.RxFrac = pc.dose;
        }
        c.totalDose = c.numFractions * c.RxFrac;
        c.doseTxPct = pc.txPct;
        c.planComplete = pc.complete;
        c.simulation = pc.simulation;
        c.k = b.k;
        c.Alpha = b.alpha;
        c.Tpot = b.tpot;
        c.Tk = b.tk;
        c.useLateRepair = b.lateRepair > 0;
        c.LateRepair = b.lateRepair;
    }
    (b.acute ? Module1::gCourse[0].AcuteIntended : Module1::gCourse[0].LateIntended) = true;
    PlanCore::HandleTRChanged();
}

// The number of a BED cell of the course list ("100.00  LQ" gives "100.00").
inline QString shownNumber(const QString &cell)
{
    return cell.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

// The intended course's BED of the kind as the course list shows it.
inline QString shownIntendedBED(bool acute)
{
    return shownNumber(PlanCore::BuildCourseRow(0).cells[acute ? 10 : 11].text);
}

// The plan's BED of the kind as the totals row shows it.
inline QString shownPlanBED(bool acute)
{
    return shownNumber(PlanCore::BuildCourseTotals()[acute ? 10 : 11].text);
}

} // namespace DialogFixtures

Q_DECLARE_METATYPE(DialogFixtures::PlanCourse)
Q_DECLARE_METATYPE(DialogFixtures::PlanBiology)
