#pragma once

#include <QString>

// major x 100 + minor x 10 + patch, written at the head of every versioned record and file.
// Readers of this build know layouts up to 155, so the code must stay at least that.
constexpr int MajorVersion = KALVORA_VERSION_MAJOR;
constexpr int MinorVersion = KALVORA_VERSION_MINOR;
constexpr int BugVersion = KALVORA_VERSION_PATCH;
constexpr int VersionCode = MajorVersion * 100 + MinorVersion * 10 + BugVersion;
static_assert(VersionCode >= 155, "records written by this build would read back short");

inline QString VersionText()
{
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}
