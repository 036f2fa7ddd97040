#pragma once

#include <cstdint>

namespace vantor::collada {

class CResFile;

// Streams animation segments for the engine device that owns it. So far: the limit of its segment
// cache, which the device profile sets, the trimming of the cache to that limit, and the purge of a
// file's segments.
class CAnimationStreamingManager {
public:
    static constexpr int32_t kDefaultMaxCacheSize = 5 * 1024 * 1024;

    CAnimationStreamingManager() = default;
    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;

    // Bytes the cached segments may use.
    void setMaxCacheSize(int32_t bytes) { m_maxCacheSize = bytes; }
    int32_t getMaxCacheSize() const { return m_maxCacheSize; }
    // Bytes the cached segments use.
    int32_t getCacheSize() const { return m_cacheSize; }
    // Drops unused segments until the cache fits its limit; warns when it cannot.
    void trimCache();
    // Drops every cached segment of the file (its last database handle is going).
    void purgeFile(const CResFile* file);

private:
    int32_t m_maxCacheSize = kDefaultMaxCacheSize;
    int32_t m_cacheSize = 0;
};

} // namespace vantor::collada
