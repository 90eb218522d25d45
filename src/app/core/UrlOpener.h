#pragma once

#include <QUrl>
#include <functional>

// Hands an address to the desktop's web browser or document viewer. Tests replace the opener,
// so no browser starts and a desktop without one can be played.
namespace UrlOpener {

// Answers true when a browser or viewer took the address.
using Opener = std::function<bool(const QUrl &)>;

// Opens url; false when nothing on the desktop opened it (nothing is reported here).
bool open(const QUrl &url);
// Installs an opener; an empty one restores the desktop's. Returns the one before.
Opener setOpener(Opener opener);

} // namespace UrlOpener
