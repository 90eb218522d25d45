#pragma once

#include "files/FileTypes.h"

#include <QString>

// What the save dialog of the plan document commands shows.
struct SaveDialogRequest
{
    QString folder; // initial folder
    QString prompt; // "Save as..."
    QString suggestedName; // a bare file name
    QString title; // "Save a Kalvora file"
    FileType type; // the filter
    QString nameFilter; // a filter of several extensions in place of the type's, when set

    QString filter() const { return nameFilter.isEmpty() ? type.nameFilter() : nameFilter; }
};

namespace Module1 {

// Show the plan window's save and open dialogs through its hooks (WindowHooks::plan): the
// chosen file's full path, or an empty text when the dialog was cancelled or there is no
// dialog to show. An empty request folder means the system's default folder.
QString ShowSaveDialog(const SaveDialogRequest &request);
QString ShowOpenDialog(const SaveDialogRequest &request);

// The plan window's File menu Save and Save As: both show the save dialog with the default
// document name proposed, write the plan to the chosen file, set gFileName to its name and
// give the plan window its new title ("Kalvora: " and the name). gUserCanceled tells whether
// the dialog was cancelled.
void DoSave();
void DoSaveAs();
// Shows the save dialog in the patients folder with suggested proposed and writes the plan to
// the chosen file (atomically; a failure says so and keeps the file already there).
void DoSaveKLVFile(const QString &suggested);

// The folder plan documents are proposed and looked for in: the preferences' patientsFolder
// when it is an existing folder, else "KLVPatients" in the user's data folder (created when
// missing), else the user's data folder itself; empty when there is none.
QString GetPatientFolder();

// The key of a stored plan: name, then "_" and each non-empty one of ID, site and revision,
// then ".klv". Nothing is changed in the values.
QString BuildFileName(const QString &name, const QString &ID, const QString &site,
                      const QString &revision);
// The same name made one safe file-name component (no folder separators, no leading dots,
// at most 255 bytes of UTF-8 with ".klv" kept), for a file in the patients folder.
QString BuildDocumentFileName(const QString &name, const QString &ID, const QString &site,
                              const QString &revision);
// The name proposed for the open plan: the patient's name ("Unknown" when empty), ID (today
// as YYYY-MM-DD when empty), site ("unknown site" when empty) and revision.
QString DefaultDocumentName();

// The restore document "KLVRestore" in the preferences folder. LoadRestore reads it into the
// plan, or writes it from the current plan when it is missing; SaveRestore rewrites it when
// it exists. Both false when there is no preferences folder or the file operation failed.
bool LoadRestore();
bool SaveRestore();
QString RestorePath(); // empty when there is no preferences folder

} // namespace Module1
