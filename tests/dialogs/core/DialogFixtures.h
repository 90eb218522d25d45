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

// The plan of the repopulation example: corrections on, k 0.9 Gy/d from day 21.
inline PlanBiology repopulationBiology()
{
    PlanBiology b;
    b.corrections = true;
    b.k = 0.9;
    b.tk = 21;
    return b;
}

// A plan whose make-up must reach the intended BED the course list shows, with the make-up's
// fractions and the BEDs shown before it: the intended course's and the plan's.
struct MakeupExample
{
    const char *name;
    PlanBiology biology;
    QList<PlanCourse> courses;
    int fractions;
    QString intendedShown;
    QString deliveredShown;
};

inline QList<MakeupExample> makeupExamples()
{
    // Late repair counts the make-up as the intended course's next course, which moves the
    // intended course's own BED from 100.00 to 99.45; the plan must reach the 100.00 shown.
    PlanBiology lateRepair;
    lateRepair.corrections = true;
    lateRepair.acute = false;
    lateRepair.lateRepair = 1;
    lateRepair.tk = 60;

    // Under KLV an LDR course treated at 55 % of its prescription gains (100/55)^1.35 per unit
    // of target.
    PlanBiology klv;
    klv.model = kModelKLV;
    const PlanCourse ldr {kLDR, 2, 50, 48, kIr192, 55};
    PlanCourse ldrOne = ldr;
    ldrOne.fractions = 1;

    return {
        {"late repair moves the intended course's BED",
         lateRepair,
         {{kEBRT, 30, 200}, {kEBRT, 10, 200}, {kEBRT, 10, 200, 0, kIr192, 100, 28}},
         10,
         QStringLiteral("100.00"),
         QStringLiteral("65.21")},
        // The make-up adds nothing until its target covers the plan's repopulation of 17.1 Gy.
        {"repopulation outweighs a small target",
         repopulationBiology(),
         {{kEBRT, 30, 196.76}, {kEBRT, 29, 200}},
         1,
         QStringLiteral("53.54"),
         QStringLiteral("53.40")},
        {"KLV gain above 2",
         klv,
         {ldr, ldrOne},
         1,
         QStringLiteral("88.71"),
         QStringLiteral("44.36")},
    };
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
