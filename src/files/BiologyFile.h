#pragma once

#include <QString>

namespace Module1 {

// Start-up's warning when LoadBiology returns false.
inline QString BiologyMissingWarning()
{
    return QStringLiteral("WARNING: The file KLVBiology in the KLVData folder could not be found.");
}

// Start-up's warning when the tissue biology file is there but could not be read.
inline QString BiologyUnreadableWarning()
{
    return QStringLiteral("WARNING: The file KLVBiology in the KLVData folder could not be read.");
}

// Reads the tissue biology file "KLVBiology.txt" of "KLVData" into gAcute, gLate, gNumAcute,
// gNumLate and gFileDataValid, then the tolerance file (LoadTolerance). True when the tissue
// file was opened and its tag was right; the tolerance file never changes the result. Without
// a "KLVData" folder neither file is read. A wrong tag beeps and shows the damage message.
// unreadable gets what is wrong with a tissue file that is there but cannot be read (a
// folder, a FIFO, no permission), and is empty otherwise.
bool LoadBiology(QString *unreadable = nullptr);

// Start-up's message after LoadBiology returned false: BiologyMissingWarning, or, for a file
// that could not be read, BiologyUnreadableWarning and what is wrong with it.
void WarnBiologyNotLoaded(const QString &unreadable);

} // namespace Module1
