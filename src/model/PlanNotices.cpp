#include "model/PlanNotices.h"

#include "model/KeptCaches.h"

namespace PlanNotices {

namespace {

int gDepth = 0;
Parts gPending;
bool gAnnouncing = false;

// Announces what is pending. A listener that posts again is announced after the others have
// had this notice, so every window sees the notices in one order.
void announce()
{
    if (gAnnouncing)
        return;
    gAnnouncing = true;
    // A listener never posts what it listens to; should one, the rounds end all the same.
    for (int round = 0; gPending && round < 8; ++round) {
        const Parts parts = gPending;
        gPending = {};
        emit Notices::instance().planChanged(parts);
    }
    gPending = {};
    gAnnouncing = false;
}

} // namespace

Notices &Notices::instance()
{
    static Notices notices;
    return notices;
}

void post(Parts parts)
{
    if (!parts)
        return;
    // A post made while a notice is announced is a listener's own: widening it too would
    // start the round again.
    if (!KeptCaches::enabled() && !gAnnouncing)
        parts |= kAll;
    gPending |= parts;
    if (gDepth == 0)
        announce();
}

Batch::Batch()
{
    ++gDepth;
}

Batch::~Batch()
{
    if (--gDepth == 0)
        announce();
}

bool batching()
{
    return gDepth > 0;
}

} // namespace PlanNotices
