#include "plots/core/PlotFileActions.h"

#include "files/PlanFiles.h"
#include "plots/core/DataPoints.h"
#include "plots/core/PlotPictures.h"
#include "plotsettings/core/PlotSettingsCore.h"

namespace PlotCore {

namespace {

SaveDialogRequest request(const QString &folder, const QString &title, const FileType &type,
                          const QString &suggestedName = QString())
{
    SaveDialogRequest r;
    r.folder = folder;
    r.prompt = title;
    r.title = title;
    r.suggestedName = suggestedName;
    r.type = type;
    return r;
}

// Every file: the picture reader tells a picture from anything else.
FileType pictures()
{
    FileType t;
    t.name = QStringLiteral("Pictures");
    return t;
}

} // namespace

void InstallFileActions()
{
    PlotSettingsCore::FileActions &actions = PlotSettingsCore::fileActions();
    actions.loadPicture = [] {
        // A cancel (empty path) forgets the remembered file and keeps the picture.
        Module1::LoadPictureFile(Module1::ShowOpenDialog(
            request(Module1::PictureSettingsStartFolder(),
                    QStringLiteral("Open a background picture"), pictures())));
    };
    actions.savePictureSettings = [] {
        const QString path = Module1::ShowSaveDialog(request(
            Module1::PictureSettingsStartFolder(), QStringLiteral("Save the picture settings"),
            FileTypes::Text(), Module1::PictureSettingsSuggestedName()));
        if (!path.isEmpty())
            Module1::SavePictureSettingsFile(path);
    };
    actions.loadPictureSettings = [] {
        const QString path = Module1::ShowOpenDialog(
            request(Module1::PictureSettingsStartFolder(), QStringLiteral("Open picture settings"),
                    FileTypes::Text()));
        if (!path.isEmpty())
            Module1::LoadPictureSettingsFile(path);
    };
    actions.loadDataPoints = [] {
        const QString path = Module1::ShowOpenDialog(request(Module1::DataPointsStartFolder(),
                                                             QStringLiteral("Open a data file"),
                                                             FileTypes::Text()));
        if (!path.isEmpty())
            Module1::LoadDataPointsFile(path);
    };
}

void RemoveFileActions()
{
    PlotSettingsCore::fileActions() = {};
}

} // namespace PlotCore
