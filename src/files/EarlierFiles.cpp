/*
 * Copies plan documents and the local database from the data root to the user's folder, leaving
 * alone what is already there. copyToUserFolder walks the patients folder and passes each file to
 * one Copier, which counts successes and collects failures for a single message at the end. A
 * second run skips the files copied before.
 */
#include "files/EarlierFiles.h"

#include "model/FileIO.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// More files than any patients folder holds; the walk stops there.
constexpr int kMaxFiles = 100000;

struct Copier
{
    int copied = 0;
    QStringList failed;

    void copy(const QString &source, const QString &target)
    {
        const QFileInfo to(target);
        // exists() follows links and is false for one whose target is gone, so the link test is
        // needed to keep such a name from being taken as free.
        if (to.exists() || to.isSymLink())
            return;
        const QFileInfo from(source);
        // isFile() also follows links, so links are ruled out first.
        if (from.isSymLink() || !from.isFile())
            return;
        if (!QDir().mkpath(to.absolutePath())) {
            failed.append(source);
            return;
        }
        if (!FileIO::copyAtomically(source, target)) {
            failed.append(source);
            return;
        }
        // The recent documents list goes by the date a plan was last saved.
        QFile written(target);
        if (written.open(QIODevice::ReadOnly))
            written.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
        ++copied;
    }
};

} // namespace

namespace EarlierFiles {

int copyToUserFolder()
{
    const QString root = QDir::cleanPath(Paths::dataRoot());
    const QString user = Paths::userDataFolder();
    if (root.isEmpty() || user.isEmpty() || QFileInfo(root) == QFileInfo(user))
        return 0;
    Copier copier;

    const QString patients = root + QLatin1Char('/') + Paths::patientsFolderName();
    const QString userPatients = user + QLatin1Char('/') + Paths::patientsFolderName();
    if (QFileInfo(patients).isDir() && !QFileInfo(patients).isSymLink()) {
        const QDir base(patients);
        QDirIterator it(patients, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        for (int n = 0; n < kMaxFiles && it.hasNext(); ++n) {
            const QString source = it.next();
            // The path relative to the patients folder keeps the sub-folders: "a/b.klv" below the
            // old folder becomes "a/b.klv" below the new one.
            copier.copy(source, userPatients + QLatin1Char('/') + base.relativeFilePath(source));
        }
    }
    copier.copy(root + QLatin1Char('/') + Paths::localDatabaseName(), Paths::localDatabaseFile());

    // At most five failed files are named, however many there were.
    if (!copier.failed.isEmpty())
        Msg::show(QStringLiteral("Some files that an earlier version of Kalvora kept beside the "
                                 "application could not be copied into your data folder."),
                  QStringLiteral("They are still where they were: %1")
                      .arg(copier.failed.mid(0, 5).join(QStringLiteral(", "))),
                  Msg::Icon::Warning);
    return copier.copied;
}

} // namespace EarlierFiles
