#include "widgets/core/Pictures.h"

#include "model/Paths.h"

#include <QHash>

namespace {
QHash<QString, QImage> &cache()
{
    static QHash<QString, QImage> pictures;
    return pictures;
}
} // namespace

namespace Pictures {

QImage image(const QString &fileName, bool whiteTransparent)
{
    const QString key = fileName + (whiteTransparent ? QStringLiteral("#w") : QString());
    const auto it = cache().constFind(key);
    if (it != cache().constEnd())
        return it.value();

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
    cache().insert(key, picture);
    return picture;
}

void clear()
{
    cache().clear();
}

} // namespace Pictures
