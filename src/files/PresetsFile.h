#pragma once

#include <QString>

namespace Module1 {

// Start-up's warning when LoadAltPresets returns false.
inline QString PresetsMissingWarning()
{
    return QStringLiteral("WARNING: The file KLVPresets in the KLVData folder could not be found.");
}

// Start-up's warning when the presets file is there but could not be read.
inline QString PresetsUnreadableWarning()
{
    return QStringLiteral("WARNING: The file KLVPresets in the KLVData folder could not be read.");
}

// Reads the presets file "KLVPresets.txt" of "KLVData" into gPresets and gNumPresets. True
// when the file was opened and its tag was right. A wrong tag beeps and shows the damage
// message and leaves gPresets as it was. unreadable gets what is wrong with a file that is
// there but cannot be read (a folder, a FIFO, no permission), and is empty otherwise.
bool LoadAltPresets(QString *unreadable = nullptr);

// Start-up's message after LoadAltPresets returned false: PresetsMissingWarning, or, for a
// file that could not be read, PresetsUnreadableWarning and what is wrong with it.
void WarnPresetsNotLoaded(const QString &unreadable);

} // namespace Module1
