/*
 * Connects the settings dialog's file commands to the program's open and save dialogs and to the
 * Module1 functions that read or write the chosen file. PlotSettingsCore::fileActions() hands out
 * one shared set of commands by reference, so installing overwrites what is there and removing
 * resets the whole set. A command asks for its start folder when it runs, not when it is
 * installed, so it follows the folder of that moment.
 */
#include "plots/core/PlotFileActions.h"

#include "files/PlanFiles.h"
#include "plots/core/DataPoints.h"
#include "plots/core/PlotPictures.h"
#include "plotsettings/core/PlotSettingsCore.h"

namespace PlotCore {

namespace {

// Fields not set here keep the defaults of SaveDialogRequest, and a caller may fill them in before
// the dialog opens, as loadPicture does with the name filter.
SaveDialogRequest request(const QString &folder, const QString &prompt, const QString &title,
                          const FileType &type, const QString &suggestedName = QString())
{
    SaveDialogRequest r;
    r.folder = folder;
    r.prompt = prompt;
    r.title = title;
    r.suggestedName = suggestedName;
    r.type = type;
    return r;
}

} // namespace

// The lambdas capture nothing, so they depend on no object's lifetime and a repeated install just
// assigns them again.
void InstallFileActions()
{
    PlotSettingsCore::FileActions &actions = PlotSettingsCore::fileActions();
    actions.loadPicture = [] {
        const QString title = QStringLiteral("Open a background picture");
        SaveDialogRequest r
            = request(Module1::PictureSettingsStartFolder(), title, title, FileType());
        r.nameFilter = ImageTypes::NameFilter();
        // A cancel (empty path) forgets the remembered file and keeps the picture.
        Module1::LoadPictureFile(Module1::ShowOpenDialog(r));
    };
    actions.savePictureSettings = [] {
        const QString path = Module1::ShowSaveDialog(
            request(Module1::PictureSettingsStartFolder(),
                    QStringLiteral("Save plot background picture settings as..."),
                    QStringLiteral("Save Picture Settings File"), FileTypes::Text(),
                    Module1::PictureSettingsSuggestedName()));
        // An empty path stands for a cancelled dialog, and nothing is written then.
        if (!path.isEmpty())
            Module1::SavePictureSettingsFile(path);
    };
    actions.loadPictureSettings = [] {
        const QString title = QStringLiteral("Open picture settings");
        const QString path = Module1::ShowOpenDialog(
            request(Module1::PictureSettingsStartFolder(), title, title, FileTypes::Text()));
        if (!path.isEmpty())
            Module1::LoadPictureSettingsFile(path);
    };
    actions.loadDataPoints = [] {
        const QString path = Module1::ShowOpenDialog(
            request(Module1::DataPointsStartFolder(),
                    QStringLiteral("Open a tab delimited data points file..."),
                    QStringLiteral("Select a data points file"), FileTypes::Text()));
        if (!path.isEmpty())
            Module1::LoadDataPointsFile(path);
    };
}

void RemoveFileActions()
{
    PlotSettingsCore::fileActions() = {};
}

} // namespace PlotCore
