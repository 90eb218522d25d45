#pragma once

#include "model/PresetClass.h"
#include "model/RegimenClass.h"

#include <QString>
#include <QtGlobal>

// The calculator's preset courses (Module1::gPresets) applied to a course.
namespace ESCCore {

// The course type of a preset's modality word: "EBRT", "SRS", "HDR", "LDR", "Perm", "SBRT";
// -1 for any other text.
qint32 presetCourseType(const QString &modality);

// The first preset of gPresets whose menu name is name; null when none.
const PresetClass *findPreset(const QString &name);

// Copies the preset into the course (no solve). Returns true when it set the course type,
// so that the caller shows the new RBE.
bool InstallPresetData(RegimenClass &course, const PresetClass &preset);

// The time search of an LDR preset: the insertion time (hours) at which the course's solved
// dose per insertion is given at the rate (cGy/h), for the target (Gy) and correction c of
// the tissue selected and its alpha/beta, aimed as the solver aims (solverAim: c plays no
// part where the plan does not correct the course). A coarse search by hours and a fine one by
// 0.017 h, each of at most 10 000 steps; the course's time is left as the search ends
// (the result is written by the caller).
double searchLDRTime(RegimenClass &course, double rate, double target, double c, double ab);

} // namespace ESCCore
