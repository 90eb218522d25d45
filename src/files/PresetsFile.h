#pragma once

#include <QString>

namespace Module1 {

// Start-up's warning when LoadAltPresets returns false.
inline QString PresetsMissingWarning()
{
    return QStringLiteral("WARNING: The file KLVPresets in the KLVData folder could not be found.");
}

// Reads the presets file "KLVPresets.txt" of "KLVData" into gPresets and gNumPresets. True
// when the file was opened and its tag was right. A wrong tag beeps and shows the damage
// message and leaves gPresets as it was.
bool LoadAltPresets();

} // namespace Module1
