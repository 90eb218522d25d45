#pragma once

#include <QString>

// Files an earlier version of the program wrote beside the application.
namespace EarlierFiles {

// Copies the plan documents of "KLVPatients" (with its sub-folders) and the local database
// file from the data root into the user's data folder, each only when the user's folder has
// no file of that name yet. Nothing is deleted or replaced; links and anything but a regular
// file are passed over. A copy that fails is reported once for the whole run of copies.
// Returns the number of files copied.
int copyToUserFolder();

} // namespace EarlierFiles
