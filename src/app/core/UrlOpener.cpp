/*
 * Opens addresses through a replaceable function, or through the desktop when none is set.
 */
#include "app/core/UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {

namespace {

Opener &installed()
{
    static Opener opener;
    return opener;
}

} // namespace

bool open(const QUrl &url)
{
    if (const Opener &opener = installed())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener opener)
{
    // The earlier opener goes back to the caller, who can reinstall it.
    Opener before = std::move(installed());
    installed() = std::move(opener);
    return before;
}

} // namespace UrlOpener
