/*
 * Finds a preset by its menu name and lays it over a course, keeping the course's own number
 * wherever the preset's number is not above 0. The modality word picks the course type, and a
 * course that ends up as LDR, with a preset dose rate, goes on to a time search that calls the LDR
 * dose solver repeatedly. The tissue selected, its alpha/beta and the preset list come from
 * Module1's globals.
 */
#include "esc/core/ESCPresets.h"

#include "esc/core/ESCSolver.h"
#include "model/Module1.h"
#include "radiobiology/Radiobiology.h"

#include <cmath>

namespace ESCCore {

qint32 presetCourseType(const QString &modality)
{
    static const struct
    {
        const char *word;
        qint32 type;
    } words[] = {
        {"EBRT", kEBRT}, {"SRS", kSRS},   {"HDR", kHDR},
        {"LDR", kLDR},   {"Perm", kPerm}, {"SBRT", kSBRT},
    };
    for (const auto &w : words)
        if (modality.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.type;
    return -1;
}

const PresetClass *findPreset(const QString &name)
{
    const qint32 count = qMin<qint32>(Module1::gNumPresets, Module1::gPresets.size());
    for (qint32 i = 0; i < count; ++i)
        if (Module1::gPresets[i].menuName.compare(name, Qt::CaseInsensitive) == 0)
            return &Module1::gPresets[i];
    return nullptr;
}

bool InstallPresetData(RegimenClass &course, const PresetClass &preset)
{
    // Taken before the preset changes the course.
    const bool acute = Module1::gAcuteEffects;
    const double ab = Module1::GetABRatio(acute);
    const double target = TargetBED(course);

    course.name = preset.name;
    if (preset.isotope > 0) {
        // The isotope goes in before SetCourseType, which looks up the RBE of HDR, LDR and
        // permanent courses from it; a preset RBE above 0 comes last and overrides both.
        course.isotope = preset.isotope;
        course.RBE = Module1::GetIsotopeRBE(course.isotope);
    }
    const qint32 type = presetCourseType(preset.modality);
    if (type >= 0)
        SetCourseType(course, type);
    if (preset.numFractions > 0)
        course.numFractions = preset.numFractions;
    course.BID = preset.BID;
    if (preset.RBE > 0)
        course.RBE = preset.RBE;
    if (preset.doseRxPct > 0)
        course.doseRxPct = preset.doseRxPct;
    if (preset.doseTxPct > 0)
        course.doseTxPct = preset.doseTxPct;
    if (course.type == kLDR && preset.doseRate > 0)
        course.time = searchLDRTime(course, preset.doseRate, target, course.GetPC(acute), ab);
    return type >= 0;
}

double searchLDRTime(RegimenClass &course, double rate, double target, double c, double ab)
{
    const SolverAim aim = solverAim(target, c, Module1::gAcuteEffects);
    double dose = 0;
    // One step: the dose per insertion at the course's time and the rate it takes. A rate
    // that is not a number ends the search (rate < NaN is false).
    auto needsLonger = [&] {
        dose = Module1::CalcLDRDosePerFraction(course, aim.target, aim.correction, ab);
        return rate < dose / course.time;
    };
    constexpr int kMaxSteps = 10000;
    course.time = 0;
    for (int count = 1;; ++count) {
        course.time += 1;
        if (!needsLonger() || count >= kMaxSteps)
            break;
    }
    // If the rate first suffices at 48 h, the search steps back to 47 h and tries 47.017, 47.034
    // and so on, so the crossing is found to within one fine step.
    if (course.time > 1)
        course.time -= 1;
    for (int count = 1;; ++count) {
        course.time += 0.017;
        if (!needsLonger() || count >= kMaxSteps)
            break;
    }
    // dose is what the last needsLonger call left behind, so this belongs after both loops; a
    // quotient that is not finite gives 0 hours.
    const double time = dose / rate;
    return std::isfinite(time) ? time : 0.0;
}

} // namespace ESCCore
