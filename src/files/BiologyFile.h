#pragma once

#include <QString>

namespace Module1 {

// Start-up's warning when LoadBiology returns false.
inline QString BiologyMissingWarning()
{
    return QStringLiteral("WARNING: The file KLVBiology in the KLVData folder could not be found.");
}

// Reads the tissue biology file "KLVBiology.txt" of "KLVData" into gAcute, gLate, gNumAcute,
// gNumLate and gFileDataValid, then the tolerance file (LoadTolerance). True when the tissue
// file was opened and its tag was right; the tolerance file never changes the result. Without
// a "KLVData" folder neither file is read. A wrong tag beeps and shows the damage message.
bool LoadBiology();

} // namespace Module1
