#pragma once

#include <QString>
#include <QStringList>

// The three settings files of the preferences folder: "KLVPreferences" (Module1::gPrefs),
// "KLVRVPreferences" (Module1::gRVPrefs) and "KLVWindowsStates" (Module1::gWindowsStates).
namespace Module1 {

// A load reads the file into its record and returns true, also when the record found the
// file damaged (it says so itself and keeps its values). When the file is missing the
// record takes its defaults, a new file is written with them and the result is false; so it
// is when there is no preferences folder, or when something is there that cannot be read (a
// folder, a FIFO, no permission), which is reported once and left alone.
bool LoadPreferences();
bool LoadRVPreferences();
bool LoadWindowsStates();

// A save rewrites the file atomically when it exists and returns true once it is written. A
// missing file is not created (false), nor is anything replaced that is not a regular file
// this user may read (false, reported by the load). A failed write says so and keeps the
// file there.
bool SavePreferences();
bool SaveRVPreferences();
bool SaveWindowsStates();

// What is said of passwords (as PrefsClass::PasswordsNotKept names them) that the credential
// store could not keep: "the SMTP password could not be kept: <why>. It lasts ...". Never
// holds a password.
QString passwordsNotKeptText(const QStringList &names);
// At start, once the preferences are loaded: one warning when a password they need is not
// kept (the SMTP login has none, or a password taken out of an old preferences file could
// not be moved into the credential store), and why. Nothing when all is kept.
void WarnPasswordsNotKept();

// The files' full paths; empty when there is no preferences folder.
QString PreferencesPath();
QString RVPreferencesPath();
QString WindowsStatesPath();

} // namespace Module1
