/*
 * Names plan documents, saves them through a dialog and keeps one restore document. File names are
 * built from the fields of gPatient. DoSave and DoSaveAs both end in DoSaveKLVFile, which finds
 * the folder, asks for a file through the window's hook, writes it and then updates gFileName.
 * LoadRestore and SaveRestore work on one fixed path in the preferences folder and ask for no
 * name.
 */
#include "files/PlanFiles.h"

#include "files/KLVDocument.h"
#include "model/Module1.h"
#include "model/Paths.h"
#include "model/PlanNotices.h"
#include "model/WindowHooks.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kRestoreName = QStringLiteral("KLVRestore");
const QString kDocumentSuffix = QStringLiteral(".klv");

QString patientNameOrUnknown()
{
    const QString &name = Module1::gPatient.name;
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

// The date is taken at each call, so the name proposed for a plan without an ID changes from one
// day to the next.
QString patientIDOrToday()
{
    const QString &id = Module1::gPatient.ID;
    return id.isEmpty() ? DateTime::now().isoDate() : id;
}

QString patientSiteOrUnknown()
{
    const QString &site = Module1::gPatient.site;
    return site.isEmpty() ? QStringLiteral("unknown site") : site;
}

// Empty parts bring no separator: "Unknown", "42", an empty site and "B" give "Unknown_42_B". The
// name itself is not tested, so an empty one leaves a leading "_"; DefaultDocumentName fills it in
// beforehand.
QString nameStem(const QString &name, const QString &ID, const QString &site,
                 const QString &revision)
{
    QString stem = name;
    for (const QString *part : {&ID, &site, &revision}) {
        if (!part->isEmpty())
            stem += QLatin1Char('_') + *part;
    }
    return stem;
}

} // namespace

namespace Module1 {

QString ShowSaveDialog(const SaveDialogRequest &request)
{
    // A copy: the dialog's event loop may see the window, and its hooks, go.
    const auto dialog = WindowHooks::plan().saveDialog;
    // A missing hook gives the same empty text as a cancelled dialog, so DoSaveKLVFile treats both
    // as a cancel.
    return dialog ? dialog(request) : QString();
}

QString ShowOpenDialog(const SaveDialogRequest &request)
{
    // Copied for the same reason as in ShowSaveDialog.
    const auto dialog = WindowHooks::plan().openDialog;
    return dialog ? dialog(request) : QString();
}

QString BuildFileName(const QString &name, const QString &ID, const QString &site,
                      const QString &revision)
{
    return nameStem(name, ID, site, revision) + kDocumentSuffix;
}

QString BuildDocumentFileName(const QString &name, const QString &ID, const QString &site,
                              const QString &revision)
{
    // The suffix goes on before the length is fitted, so the limit covers the whole name and not
    // just the stem.
    const QString safe = Paths::safeFileComponent(nameStem(name, ID, site, revision));
    return Paths::fitFileComponent(safe + kDocumentSuffix);
}

QString DefaultDocumentName()
{
    return BuildDocumentFileName(patientNameOrUnknown(), patientIDOrToday(), patientSiteOrUnknown(),
                                 gPatient.revision);
}

QString GetPatientFolder()
{
    if (!gPrefs.patientsFolder.isEmpty()) {
        const QFileInfo chosen(gPrefs.patientsFolder);
        // A relative path is passed over because its meaning would depend on the current directory
        // of the process.
        if (chosen.isAbsolute() && chosen.isDir())
            return QDir::cleanPath(chosen.absoluteFilePath());
    }
    // The user's data folder, never the application's own: a rebuild would delete the plans.
    const QString root = Paths::userDataFolder();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return QString();
    const QString child = QDir(root).filePath(Paths::patientsFolderName());
    if (!QFileInfo::exists(child))
        QDir(root).mkdir(Paths::patientsFolderName());
    // This test also covers a failed mkdir and a plain file standing under that name; in both
    // cases the plans go to the root folder.
    if (QFileInfo(child).isDir())
        return child;
    return root;
}

void DoSave()
{
    const QString proposed = DefaultDocumentName();
    // The current file name is proposed only while it still matches the patient fields. After a
    // change of, say, the revision, the newly built name is proposed instead.
    if (proposed == gFileName)
        DoSaveKLVFile(gFileName);
    else
        DoSaveAs();
}

void DoSaveAs()
{
    DoSaveKLVFile(DefaultDocumentName());
}

void DoSaveKLVFile(const QString &suggested)
{
    const QString folder = GetPatientFolder();
    if (folder.isEmpty())
        return;

    SaveDialogRequest request;
    request.folder = folder;
    request.prompt = QStringLiteral("Save as...");
    // A name from outside must stay one file inside the folder, of a length the file system
    // takes.
    request.suggestedName = Paths::childPath(folder, suggested).isEmpty()
        ? Paths::safeFileComponent(suggested)
        : Paths::fitFileComponent(suggested);
    request.title = QStringLiteral("Save a Kalvora file");
    request.type = FileTypes::Klv();

    const QString chosen = ShowSaveDialog(request);
    // A cancel leaves gFileName and the window title as they were.
    if (chosen.isEmpty()) {
        gUserCanceled = true;
        return;
    }
    // After a failed write the plan keeps its earlier name. That still does not count as a cancel,
    // so gUserCanceled becomes false either way.
    if (SaveKLVFile(chosen)) {
        // The title names the file the user actually chose.
        gFileName = QFileInfo(chosen).fileName();
        // Posted after gFileName is set, so that a listener reading it finds the new name.
        PlanNotices::post(PlanNotices::DocumentName);
    }
    gUserCanceled = false;
}

QString RestorePath()
{
    const QString folder = Paths::prefsFolder();
    // The folder is not created here; without it LoadRestore and SaveRestore return false and
    // touch no file.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    return QDir(folder).filePath(kRestoreName);
}

bool LoadRestore()
{
    const QString path = RestorePath();
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return LoadKLVFile(path);
    // First run: the fresh plan the window has just set up becomes the restore document.
    return SaveKLVFile(path);
}

bool SaveRestore()
{
    const QString path = RestorePath();
    // The file must already be there, which LoadRestore sees to on a first run. Called before
    // that, this returns false and creates nothing.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return SaveKLVFile(path);
}

} // namespace Module1
