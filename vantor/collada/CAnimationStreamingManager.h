#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace vantor::collada {

class CAnimationBlock;
class CAnimationBlockHolder;
class CColladaDatabase;
class CResFile;
struct SAnimationSegmentData;

// Hands out the blocks through which players read the key data of animation libraries whose keys are cut into
// time segments, some of them kept in a stream file and read only while something plays them. Blocks are shared
// per (library, range, segment) so that players at the same place read a segment once; a block's first holder
// prefetches the block that follows it in its range. Segment data read from stream files is kept in a cache in
// the order it was read, within a byte budget (0 until set: nothing is cached), and evicted oldest first when no
// block uses it. One instance exists: the engine device makes it. One recursive lock guards every entry point.
class CAnimationStreamingManager {
public:
    // The message of a cache that cannot be brought within its budget.
    static constexpr const char* kOverBudgetMessage =
        "AnimationStreamingManager : Memory usage exceed maximum cache size";

    // What a player asks for: the library, the time range it plays (null: the library's whole range) and the
    // time in milliseconds.
    struct SBlockKey {
        const CColladaDatabase* library = nullptr;
        TResRef<SAnimationClip> range;
        int32_t timeMs = 0;
    };
    // Loaded stream data the cache keeps: its size, one reference on its data holder, and the file it came from
    // (an identity only).
    struct SSegmentCacheEntry {
        uint32_t size = 0;
        SAnimationSegmentData* data = nullptr;
        const CResFile* file = nullptr;
    };

    // Becomes the process-wide instance.
    CAnimationStreamingManager();
    // Stops being the instance and drops every cache entry; blocks still alive are not destroyed.
    ~CAnimationStreamingManager();
    CAnimationStreamingManager(const CAnimationStreamingManager&) = delete;
    CAnimationStreamingManager& operator=(const CAnimationStreamingManager&) = delete;

    // The instance the engine device made; null without one.
    static CAnimationStreamingManager* getInstance();

    // Bytes the cached segments may use, then trimCache.
    void setMaximumCacheSize(uint32_t bytes);
    uint32_t getMaximumCacheSize() const { return m_maximumCacheSize; }
    // Bytes the cached segments use.
    uint32_t getCacheUsage() const { return m_cacheUsage; }
    uint32_t getCacheEntryCount() const;
    uint32_t getBlockCount() const;

    // The block for the key, found or made (its segment's data loaded); null for a library without animation
    // tracks or when the segment's stream data cannot be read (logged). The answer carries no reference.
    CAnimationBlock* getBlock(const SBlockKey& key);
    // Makes the holder hold the block for the key: the holder's block when it covers the time (or the time lies
    // outside the range), else one of its prefetch neighbours, else getBlock's. The first check takes no lock.
    void acquireBlock(const SBlockKey& key, CAnimationBlockHolder& holder);
    // One more holder of the block; its first holder prefetches the block that follows it.
    void grabBlock(CAnimationBlock* block);
    // One holder fewer: a block only the registry holds goes, unless a block in use prefetched it.
    void ReleaseSegment(CAnimationBlock* block);
    // Drops every cache entry of the file (its database is going).
    void purgeFile(const CResFile* file);
    // Evicts unused cached data, oldest first, until the usage fits the budget; logs when it cannot.
    void trimCache();

private:
    CAnimationBlock* createBlock(const SBlockKey& key);
    void registerBlock(CAnimationBlock* block);
    void unregisterBlock(CAnimationBlock* block);
    void destroyBlock(CAnimationBlock* block);
    void prefetch(CAnimationBlock* block);
    void addToCache(const CAnimationBlock& block);
    // Step one of adding: evicts until the usage fits, logging when it cannot.
    void evictToBudget();
    // Reads a streamed segment's data into its holder; false (logged) when it cannot be read.
    static bool loadSegment(const CColladaDatabase& library, int32_t segmentIndex, SAnimationSegmentData& data);

    // Spare blocks made with the manager.
    static constexpr int32_t kBlocksMadeAhead = 32;

    std::vector<CAnimationBlock*> m_blocks;
    // Destroyed blocks kept for reuse, linked through their next block.
    CAnimationBlock* m_spareBlocks = nullptr;
    std::vector<SSegmentCacheEntry> m_cache;
    uint32_t m_maximumCacheSize = 0;
    uint32_t m_cacheUsage = 0;
    mutable std::recursive_mutex m_lock;
};

} // namespace vantor::collada
