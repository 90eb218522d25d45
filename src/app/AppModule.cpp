/*
 * Opens the local or online user guide and runs the check for a newer version. DoHelp falls back
 * from the guide to a message and the read-me window, so a missing guide still leaves the user
 * something to read. CheckForVersionUpdate hands its outcome, a missing network included, to
 * VersionCheck::showResult with one set of texts.
 */
#include "app/AppModule.h"

#include "app/HelpWndw.h"
#include "app/core/MakerInfo.h"
#include "app/core/UrlOpener.h"
#include "app/core/VersionCheck.h"
#include "model/Module1.h"
#include "model/Msg.h"
#include "model/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

// Restores the cursor on every way out.
struct WaitCursor
{
    // Qt stacks override cursors, so each one set needs exactly one restore.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

namespace Module1 {

void DoHelp()
{
    const QString root = Paths::dataRoot();
    QString page;
    // With an empty root the path would become "/KLVUserGuide", a folder at the top of the file
    // system.
    if (!root.isEmpty()) {
        const QFileInfo folder(root + QStringLiteral("/KLVUserGuide"));
        const QFileInfo index(folder.filePath() + QStringLiteral("/Index.htm"));
        if (folder.isDir() && index.isFile())
            page = index.absoluteFilePath();
    }
    if (!page.isEmpty()) {
        if (!UrlOpener::open(QUrl::fromLocalFile(page)))
            Msg::show(QStringLiteral("The user guide could not be opened: no web browser or "
                                     "viewer opened it."),
                      QStringLiteral("You can open this file in a web browser: %1")
                          .arg(QDir::toNativeSeparators(page)),
                      Msg::Icon::Warning);
        // A page that exists but could not be opened ends here; the read-me window is only for a
        // missing guide.
        return;
    }
    Msg::show(QStringLiteral("The file 'Index.htm' must be in the 'KLVUserGuide' folder in the "
                             "KLV application folder. You may need to reinstall Kalvora."));
    // A read-me window already on screen is left where it is.
    if (!HelpWndw::exists() || !HelpWndw::instance()->isVisible()) {
        HelpWndw *help = HelpWndw::instance();
        help->show();
        help->raise();
        help->activateWindow();
    }
}

void DoOnlineHelp()
{
    const QUrl guide = MakerInfo::onlineGuideUrl();
    if (!UrlOpener::open(guide))
        Msg::show(QStringLiteral("The online user guide could not be opened: no web browser "
                                 "opened it."),
                  QStringLiteral("Its address is %1").arg(guide.toDisplayString()),
                  Msg::Icon::Warning);
}

void CheckForVersionUpdate(bool report)
{
    if (VersionCheck::Running())
        return;
    VersionCheck::Messages texts;
    // The %1 stays unfilled here, since the newer version is not known until the check is done.
    texts.newer = QStringLiteral("A newer version (%1) of this application is available for "
                                 "download.");
    texts.download = QStringLiteral("You can download it from %1.");
    texts.failed = QStringLiteral("Could not check for updates due to an error while trying to "
                                  "connect to the world wide web.");
    texts.reportCurrent = report;
    if (!VersionCheck::NetworkAvailable()) {
        // No request is made without a network; an untouched Result goes the same way as that of a
        // finished check.
        VersionCheck::showResult(VersionCheck::Result(), texts);
        return;
    }
    VersionCheck::Result result;
    {
        // The inner block ends before showResult, so the normal cursor is back when a message
        // appears.
        WaitCursor cursor;
        result = VersionCheck::Check(MakerInfo::versionInfoUrl(), gPrefs.updatesTimeout);
    }
    VersionCheck::showResult(result, texts);
}

} // namespace Module1
