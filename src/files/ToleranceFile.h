#pragma once

#include "model/ToleranceClass.h"

#include <QList>
#include <QString>

namespace Module1 {

// The tolerance file named in the preferences: "KLVTolerance.txt" when the name is empty or
// "none".
QString ToleranceFileName();

// Reads that file of "KLVData" into gTolerance, gNumTolerances and gToleranceDataValid
// (which it first sets false). Every layout is read: version 143 and later, 142, 141 and
// older. True when the file was read. A missing file, or a name that is no bare file name,
// leaves the table as it was without a message; one that is there but cannot be read (a
// folder, a FIFO, no permission) says what is wrong with it, and a wrong tag beeps and shows
// the damage message; both leave the table as it was. Normally run as the last step of
// LoadBiology.
bool LoadTolerance();

// Writes table as a tolerance file in the current layout (version VersionCode), atomically:
// the old file stays when the write fails. False with a reason in *error (when given) on
// failure; shows no message.
bool WriteToleranceFile(const QString &path, const QList<ToleranceClass> &table,
                        QString *error = nullptr);

} // namespace Module1
