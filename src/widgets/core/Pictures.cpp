#include "widgets/core/Pictures.h"

#include "model/KeptCaches.h"
#include "model/Paths.h"

#include <QHash>

namespace {
// The pictures read from KLVPictures by file name, also those that failed to load (as null
// pictures), so a paint does not read the file again; dropped with the other caches.
KeptCaches::Cache<QHash<QString, QImage>> pictures("shipped pictures");
} // namespace

namespace Pictures {

QImage image(const QString &fileName, bool whiteTransparent)
{
    const QString key = fileName + (whiteTransparent ? QStringLiteral("#w") : QString());
    {
        const QHash<QString, QImage> &kept = pictures.contents();
        const auto it = kept.constFind(key);
        if (it != kept.constEnd())
            return it.value();
    }

    QImage picture;
    const QString path
        = Paths::childPath(Paths::dataRoot() + QStringLiteral("/KLVPictures"), fileName);
    if (!path.isEmpty() && picture.load(path) && whiteTransparent) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if ((line[x] & 0x00ffffff) == 0x00ffffff)
                    line[x] = 0;
            }
        }
    }
    pictures.contents().insert(key, picture);
    return picture;
}

void clear()
{
    pictures.contents().clear();
}

} // namespace Pictures
