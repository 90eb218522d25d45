/*
 * Keeps the last banner layout and hands it to the next one, for reuse and to find what changed.
 * Both show and draw go through kept() first, which drops a layout from an older cache generation.
 */
#include "esc/core/KeptBanner.h"

#include "model/KeptCaches.h"

namespace ESCCore {

const BannerLayout *KeptBanner::kept()
{
    if (!KeptCaches::enabled() || m_generation != KeptCaches::generation()) {
        m_layout = {};
        m_generation = KeptCaches::generation();
        return nullptr;
    }
    return m_layout.isValid() ? &m_layout : nullptr;
}

QRegion KeptBanner::show(const BannerTexts &texts, int width, int height)
{
    const BannerLayout *was = kept();
    if (!KeptCaches::enabled())
        return QRegion(0, 0, width, height);
    BannerLayout next(texts, width, height, was);
    // The difference is taken before the move below, because was points into m_layout and would
    // then see the new layout.
    const QRegion changed = was ? next.changedFrom(*was) : QRegion(0, 0, width, height);
    m_layout = std::move(next);
    return changed;
}

void KeptBanner::draw(QPainter &g, const BannerTexts &texts, int width, int height,
                      const QRegion &area)
{
    const BannerLayout *was = kept();
    if (!KeptCaches::enabled()) {
        BannerLayout(texts, width, height).draw(g, area);
        return;
    }
    // A course changed with no refresh since is drawn as it is now.
    if (!was || was->width() != width || was->height() != height || was->texts() != texts)
        m_layout = BannerLayout(texts, width, height, was);
    m_layout.draw(g, area);
}

} // namespace ESCCore
