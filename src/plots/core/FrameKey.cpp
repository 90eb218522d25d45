#include "plots/core/FrameKey.h"

#include "model/KeptCaches.h"

#include <QList>

namespace PlotCore {

QString fontKey(const QFont &font)
{
    // The keys of the last fonts asked for, dropped with the other caches (a font of the same
    // description may then stand for other glyphs).
    static KeptCaches::Cache<QList<std::pair<QFont, QString>>> keptKeys("plot font keys");
    auto &kept = keptKeys.contents();
    for (const auto &[known, key] : std::as_const(kept))
        if (known == font && known.hintingPreference() == font.hintingPreference())
            return key;
    QString key = font.key() + QLatin1Char('/') + QString::number(int(font.hintingPreference()));
    constexpr qsizetype kKeptKeys = 16;
    if (kept.size() >= kKeptKeys)
        kept.removeFirst();
    kept.append({font, key});
    return key;
}

} // namespace PlotCore
