#pragma once

#include <QStringList>

#include <atomic>
#include <cstdint>

// The program keeps texts, layouts, pictures and lists it would otherwise make again on every
// edit. Every such cache is dropped together through resetAll (made by InitGlobals and when the
// application font or a screen changes), and all of them are off when the environment variable
// KALVORA_NO_CACHES is set to anything but "0" at start: everything is then drawn and read
// afresh, so a report of a stale picture can be ruled in or out.
namespace KeptCaches {

// False under KALVORA_NO_CACHES: a cache must then give what a fresh computation gives.
bool enabled();
void setEnabledForTesting(bool on);

// Drops the contents of every cache; kept pictures of windows see a new generation().
void resetAll();
// Grows with every resetAll, so a keeper of its own can tell its contents are stale.
std::uint64_t generation();

// The names of the process-wide caches, as registered.
QStringList names();
void registerName(const char *name);

// One process-wide cache. Its contents are emptied when the caches were reset since the last
// call, and on every call while caches are off. The caller serialises access where threads
// share it.
template<typename T> class Cache
{
public:
    explicit Cache(const char *name) { registerName(name); }
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;

    T &contents()
    {
        const std::uint64_t now = generation();
        if (m_generation != now || !enabled()) {
            m_value = T {};
            m_generation = now;
        }
        return m_value;
    }

private:
    T m_value {};
    std::uint64_t m_generation = 0;
};

} // namespace KeptCaches
