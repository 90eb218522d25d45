#pragma once

#include "model/KeptCaches.h"

#include <utility>

// Turns the kept caches on or off for its lifetime; then as they were.
class CachesSwitched
{
public:
    explicit CachesSwitched(bool on) : m_before(KeptCaches::enabled())
    {
        KeptCaches::setEnabledForTesting(on);
    }
    ~CachesSwitched() { KeptCaches::setEnabledForTesting(m_before); }
    CachesSwitched(const CachesSwitched &) = delete;
    CachesSwitched &operator=(const CachesSwitched &) = delete;

private:
    bool m_before;
};

// What make gives with the caches off, as KALVORA_NO_CACHES has them: a picture or a list
// made afresh, to compare with the kept one. The caches are as they were afterwards.
template<typename Make> auto withoutCaches(Make &&make)
{
    const CachesSwitched off(false);
    return std::forward<Make>(make)();
}
