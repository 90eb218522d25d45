/*
 * Holds the process-wide state that caches check when they are read: a generation counter and an
 * on/off switch. A reset only raises the counter, and each Cache empties itself on its next
 * contents() call. Names are kept apart, under a lock.
 */
#include "KeptCaches.h"

#include <QtGlobal>

#include <mutex>

namespace KeptCaches {

namespace {

// Starts at 1 while a new Cache holds 0, so its first contents() call counts as stale.
std::atomic<std::uint64_t> currentGeneration {1};

bool readSwitch()
{
    const QByteArray value = qgetenv("KALVORA_NO_CACHES");
    return value.isEmpty() || value == "0";
}

std::atomic<bool> &switchedOn()
{
    static std::atomic<bool> on {readSwitch()};
    return on;
}

std::mutex &namesLock()
{
    static std::mutex lock;
    return lock;
}

QStringList &registered()
{
    static QStringList list;
    return list;
}

} // namespace

bool enabled()
{
    return switchedOn().load(std::memory_order_relaxed);
}

void setEnabledForTesting(bool on)
{
    switchedOn().store(on);
    resetAll();
}

void resetAll()
{
    currentGeneration.fetch_add(1);
}

std::uint64_t generation()
{
    return currentGeneration.load(std::memory_order_relaxed);
}

QStringList names()
{
    const std::lock_guard<std::mutex> hold(namesLock());
    return registered();
}

void registerName(const char *name)
{
    const std::lock_guard<std::mutex> hold(namesLock());
    const QString text = QString::fromLatin1(name);
    if (!registered().contains(text))
        registered().append(text);
}

} // namespace KeptCaches
