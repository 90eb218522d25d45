#pragma once

#include <QImage>
#include <QString>

// The program's own pictures in the folder "KLVPictures" beside the application. Each is read
// once and kept until the caches are reset; a picture that fails to load is remembered as
// missing (a null image) and not tried again meanwhile.
namespace Pictures {

// whiteTransparent: pure white pixels become transparent.
QImage image(const QString &fileName, bool whiteTransparent = false);
// Forgets every picture (tests that change the data root).
void clear();

} // namespace Pictures
