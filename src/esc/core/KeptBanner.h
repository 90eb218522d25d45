#pragma once

#include "esc/core/ESCBanner.h"

#include <QRegion>

#include <cstdint>

class QPainter;

namespace ESCCore {

// The calculator's BED banner as last laid out, kept between paints so a paint draws without
// measuring its lines again and a new course repaints only the parts of the banner it changes.
// Dropped when the kept caches are reset; with the caches off every change repaints the whole
// banner and every paint lays it out afresh.
class KeptBanner
{
public:
    // The part of a width x height banner that showing texts repaints.
    QRegion show(const BannerTexts &texts, int width, int height);
    // Draws texts into area of a width x height banner.
    void draw(QPainter &g, const BannerTexts &texts, int width, int height, const QRegion &area);

private:
    // The layout kept, dropped when the caches were reset since it was made.
    const BannerLayout *kept();

    BannerLayout m_layout;
    std::uint64_t m_generation = 0;
};

} // namespace ESCCore
