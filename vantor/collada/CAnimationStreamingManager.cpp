/*
 * Hands animation players the block of key data that covers their current time, and loads the
 * following block ahead of need. A request goes from the player's holder through the prefetch
 * links, then the sorted block list, and ends in making a block over segment data that is in the
 * database or read from a stream. The block list holds one reference of its own on each block, so
 * a count of 1 means unused and a rise to 2 starts a prefetch. Segment data is counted separately,
 * and a cache within a byte budget can keep it after its blocks are gone. The shared state is
 * guarded by one recursive lock, since these steps call each other.
 */
#include "vantor/collada/CAnimationStreamingManager.h"

#include "vantor/ILogSink.h"
#include "vantor/collada/CAnimationBlock.h"
#include "vantor/collada/CAnimationBlockHolder.h"
#include "vantor/collada/CAnimationTrackTable.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CStreamedAnimationSegment.h"
#include "vantor/collada/SAnimationSegmentData.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <tuple>

namespace vantor::collada {

namespace {

std::atomic<CAnimationStreamingManager*> s_streamingManagerInstance{nullptr};

// Database handles of blocks destroyed by this thread under the manager's lock, let go once it is released:
// dropping a handle takes the file cache's lock, and the cache calls purgeFile under that lock.
thread_local std::vector<CColladaDatabase> t_releasedLibraries;
// Counts the nested locks of this thread, so that the outermost release can be told from an inner
// one.
thread_local int32_t t_streamingLockDepth = 0;

// The manager's recursive lock; the outermost release on a thread lets go of the handles set aside meanwhile.
class CStreamingLock {
public:
    explicit CStreamingLock(std::recursive_mutex& mutex) : m_mutex(mutex) {
        m_mutex.lock();
        ++t_streamingLockDepth;
    }
    ~CStreamingLock() {
        const bool outermost = --t_streamingLockDepth == 0;
        std::vector<CColladaDatabase> released;
        if (outermost) {
            // Taken out while the lock is still held, but destroyed only after the unlock below.
            // Dropping the handles under the lock would take the two locks in the opposite order
            // to purgeFile and could deadlock.
            released.swap(t_releasedLibraries);
        }
        m_mutex.unlock();
        if (!outermost) {
            // An inner release keeps the list, and its storage, for the outermost one.
            return;
        }
        // The handles go now; the list's storage goes back for the next blocks (unless dropping a handle set
        // new ones aside meanwhile), so that changing clips does not take it from the heap every time.
        released.clear();
        if (t_releasedLibraries.empty()) {
            t_releasedLibraries.swap(released);
        }
    }
    CStreamingLock(const CStreamingLock&) = delete;
    CStreamingLock& operator=(const CStreamingLock&) = delete;

private:
    std::recursive_mutex& m_mutex;
};

// Blocks are ordered by library-file presence, then range, then segment time, so that the blocks of one range
// lie together in time order.
using BlockRangeId = std::tuple<bool, const SResFileImage*, uint32_t, uint32_t>;

// Identifies a range by where its record lies, not by its times: two clips that both run from 0 to
// 1000 are different ranges and get blocks of their own.
BlockRangeId rangeIdOf(bool hasFile, const TResRef<SAnimationClip>& range) {
    return {hasFile, range.image(), range.segment(), range.offset()};
}

BlockRangeId rangeIdOfBlock(const CAnimationBlock& block) {
    return rangeIdOf(block.getFile() != nullptr, block.getRange());
}

TResRef<SAnimationClip> wholeRangeOf(const CColladaDatabase& library) {
    return library.getAnimationData().get(SAnimationData::builtInClip);
}

// The first segment with start <= time < end, else the last; -1 without segments.
int32_t findSegmentIndex(const TResTableRef<SAnimationSegment>& segments, int32_t timeMs) {
    // The end is exclusive: with segments 0 to 1000 and 1000 to 2000, time 1000 gives index 1.
    // Time 2000 matches neither and gives the last, also 1. A time before the first segment gives
    // the last one too.
    for (int32_t i = 0; i < segments.size(); ++i) {
        const TResRef<SAnimationSegment> segment = segments[i];
        if (segment.get(SAnimationSegment::start) <= timeMs && timeMs < segment.get(SAnimationSegment::end)) {
            return i;
        }
    }
    return segments.size() - 1;
}

// Both ends count as inside, and a null range has no outside.
bool isOutsideRange(const TResRef<SAnimationClip>& range, int32_t timeMs) {
    return range && (timeMs < range.get(SAnimationClip::start) || timeMs > range.get(SAnimationClip::end));
}

} // namespace

CAnimationStreamingManager::CAnimationStreamingManager() {
    s_streamingManagerInstance.store(this, std::memory_order_release);
    // Blocks for the players of a level's first characters and their clip changes, made before play.
    m_blocks.reserve(kBlocksMadeAhead);
    // Spare blocks are chained through m_next, the field that links a block in use to its
    // prefetched successor. A block must therefore have left the block list before it joins the
    // spares.
    for (int32_t i = 0; i < kBlocksMadeAhead; ++i) {
        auto* spare = new CAnimationBlock();
        spare->m_next = m_spareBlocks;
        m_spareBlocks = spare;
    }
}

CAnimationStreamingManager::~CAnimationStreamingManager() {
    CAnimationStreamingManager* self = this;
    // Clears the instance only if it is still this manager, so that one made later stays
    // registered.
    s_streamingManagerInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    const CStreamingLock hold(m_lock);
    for (const SSegmentCacheEntry& entry : m_cache) {
        // Gives back the reference that addToCache took for the entry.
        entry.data->drop();
    }
    m_cache.clear();
    m_cacheUsage = 0;
    while (m_spareBlocks != nullptr) {
        CAnimationBlock* spare = m_spareBlocks;
        m_spareBlocks = spare->m_next;
        delete spare;
    }
}

CAnimationStreamingManager* CAnimationStreamingManager::getInstance() {
    // The acquire pairs with the release store in the constructor. The result is null when no
    // manager is registered.
    return s_streamingManagerInstance.load(std::memory_order_acquire);
}

void CAnimationStreamingManager::setMaximumCacheSize(uint32_t bytes) {
    const CStreamingLock hold(m_lock);
    m_maximumCacheSize = bytes;
    // A smaller budget takes effect at once, except for segments that are still in use. trimCache
    // takes the lock again, which the recursive mutex allows.
    trimCache();
}

uint32_t CAnimationStreamingManager::getCacheEntryCount() const {
    const CStreamingLock hold(m_lock);
    return static_cast<uint32_t>(m_cache.size());
}

// Counts prefetched blocks as well as those in use, but not the spares.
uint32_t CAnimationStreamingManager::getBlockCount() const {
    const CStreamingLock hold(m_lock);
    return static_cast<uint32_t>(m_blocks.size());
}

// Finds the block for a time in a range, or makes it. No reference is added for the caller, who
// has to grab the block before letting go of the lock. The answer is null when the library has no
// file or no tracks, or when the segment cannot be had.
CAnimationBlock* CAnimationStreamingManager::getBlock(const SBlockKey& key) {
    if (key.library == nullptr || key.library->getFile() == nullptr ||
        key.library->getFile()->getAnimationTracks().getTrackCount() == 0) {
        return nullptr;
    }
    SBlockKey resolved = key;
    if (!resolved.range) {
        // A key without a range means the library's whole built-in clip. It is replaced before the
        // search, so both ways of asking find the same blocks.
        resolved.range = wholeRangeOf(*key.library);
    }
    const BlockRangeId id = rangeIdOf(true, resolved.range);
    const CStreamingLock hold(m_lock);
    // Finds the range's first block that does not end before the time: with blocks ending at 1000
    // and 2000, time 1500 lands on the second. The list is sorted by start, so searching by end
    // needs the segments of a range not to overlap.
    const auto found = std::lower_bound(m_blocks.begin(), m_blocks.end(), resolved.timeMs,
                                        [&id](const CAnimationBlock* block, int32_t timeMs) {
                                            const BlockRangeId blockId = rangeIdOfBlock(*block);
                                            return blockId < id || (blockId == id && block->getSegmentEnd() < timeMs);
                                        });
    // The search may stop at a block of another range, or at one behind a gap, so both range and
    // time are checked again. For a time outside the range, a block of the right range is enough.
    if (found != m_blocks.end() && rangeIdOfBlock(**found) == id &&
        ((*found)->covers(resolved.timeMs) || isOutsideRange(resolved.range, resolved.timeMs))) {
        return *found;
    }
    return createBlock(resolved);
}

// Makes a block and enters it in the list. Segment data belongs to a segment of the file, while a
// block belongs to a range and a segment, so two clips over the same segment share one copy of the
// keys.
CAnimationBlock* CAnimationStreamingManager::createBlock(const SBlockKey& key) {
    const CColladaDatabase& library = *key.library;
    const TResTableRef<SAnimationSegment> segments =
        library.getRoot().get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    const int32_t segmentIndex = findSegmentIndex(segments, key.timeMs);
    SAnimationSegmentData* data = library.getFile()->getAnimationTracks().getSegmentData(segmentIndex);
    if (data == nullptr) {
        return nullptr;
    }
    if (data->getReferenceCount() > 0) {
        // Present: in the database, or read by another block and still used or cached.
        if (data->getReferenceCount() == 1 && data->isInDatabase()) {
            data->converted = true;
        }
    } else if (!loadSegment(library, segmentIndex, *data)) {
        return nullptr;
    }
    // This is the block's own reference, dropped in destroyBlock. It must be taken before
    // registerBlock, which reads the count to decide about caching.
    data->grab();
    CAnimationBlock* block = m_spareBlocks;
    if (block != nullptr) {
        m_spareBlocks = block->m_next;
        block->assign(library, key.range, segmentIndex, data);
    } else {
        block = new CAnimationBlock(library, key.range, segmentIndex, data);
    }
    registerBlock(block);
    return block;
}

// Makes the keys of a segment available when nothing holds a reference on them. Database segments
// are never streamed: their keys are either still there or the load fails. A failure is logged
// with its reason and answered with false, and createBlock then makes no block.
bool CAnimationStreamingManager::loadSegment(const CColladaDatabase& library, int32_t segmentIndex,
                                             SAnimationSegmentData& data) {
    const CResFile* file = library.getFile();
    const char* fault = nullptr;
    if (data.keyBuffers != nullptr && data.isInDatabase()) {
        // Kept with the database even though its count dropped (the database's own reference went).
        return true;
    }
    if (data.isInDatabase()) {
        fault = "its key data is missing from the database";
    } else if (const Ptr<io::IReadFile> stream = file->openForStreaming()) {
        std::unique_ptr<CStreamedAnimationSegment> loaded = CStreamedAnimationSegment::load(
            *stream, data.streamOffset, data.relocationCount, data.size, file->getAnimationTracks(), fault);
        if (loaded != nullptr) {
            data.take(std::move(loaded));
            return true;
        }
    } else {
        fault = "its stream file cannot be opened";
    }
    os::Printer::logf(ELL_ERROR, "AnimationStreamingManager : cannot read segment %d of %s: %s", segmentIndex,
                      library.getFileName() != nullptr ? library.getFileName() : "", fault);
    return false;
}

// Enters the block at its sorted place, takes the list's reference and offers its data to the
// cache. The insertion comes first because a prefetch can insert into m_blocks itself, which would
// make the position invalid.
void CAnimationStreamingManager::registerBlock(CAnimationBlock* block) {
    const BlockRangeId id = rangeIdOfBlock(*block);
    const int32_t start = block->getSegmentStart();
    const auto position = std::lower_bound(
        m_blocks.begin(), m_blocks.end(), block, [&id, start](const CAnimationBlock* other, const CAnimationBlock*) {
            const BlockRangeId otherId = rangeIdOfBlock(*other);
            return otherId < id || (otherId == id && other->getSegmentStart() < start);
        });
    m_blocks.insert(position, block);
    // A block that only the list holds does not reach 2, so a prefetched block does not prefetch
    // in turn and the chain stops one block ahead.
    if (block->m_referenceCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 2 && block->m_next == nullptr) {
        prefetch(block);
    }
    // A count of 1 means that this block alone holds the data, so the cache takes a reference to
    // keep it beyond the block. Data also held by the database, the cache or another block is
    // above 1 and is not added again.
    if (block->m_data->getReferenceCount() == 1) {
        addToCache(*block);
    }
}

// Takes the block out of the list and recycles it. The pointer must not be used as that block
// afterwards. A block no longer listed is ignored.
void CAnimationStreamingManager::unregisterBlock(CAnimationBlock* block) {
    const auto found = std::find(m_blocks.begin(), m_blocks.end(), block);
    if (found == m_blocks.end()) {
        return;
    }
    m_blocks.erase(found);
    // The count must fall before destroyBlock runs: in a loop of two blocks, destroying the second
    // looks back at this one, and a count still at 1 would have it unregistered again.
    block->m_referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    destroyBlock(block);
}

// Unlinks a block, lets go of its data and puts it among the spares. The caller must hold a
// CStreamingLock, whose outermost release drops the library handle set aside here.
void CAnimationStreamingManager::destroyBlock(CAnimationBlock* block) {
    CAnimationBlock* next = block->m_next;
    CAnimationBlock* previous = block->m_previous;
    // The links are cleared before the neighbours are touched, because unregistering the next
    // block can lead back here. A block that is its own neighbour is skipped below.
    block->m_next = nullptr;
    block->m_previous = nullptr;
    if (next != nullptr && next != block) {
        // Another block may have prefetched the same successor since, in which case the back link
        // is no longer ours to clear.
        if (next->m_previous == block) {
            next->m_previous = nullptr;
        }
        // An unused prefetched block goes with its predecessor.
        if (next->getReferenceCount() == 1) {
            unregisterBlock(next);
        }
    }
    if (previous != nullptr && previous != block && previous->m_next == block) {
        previous->m_next = nullptr;
    }
    block->m_data->drop();
    block->m_data = nullptr;
    t_releasedLibraries.push_back(std::move(*block->m_library));
    // Kept for the next block made: changing clips takes nothing from the heap once as many blocks as ever
    // lived at once have been made.
    block->m_next = m_spareBlocks;
    m_spareBlocks = block;
}

// Links the block to the one that follows it in the range, making that one if needed. In a range
// from 0 to 3000, a block ending at 999 asks for time 1000, and the block that reaches 3000 asks
// for time 0.
void CAnimationStreamingManager::prefetch(CAnimationBlock* block) {
    const TResRef<SAnimationClip>& range = block->getRange();
    const int32_t rangeStart = range.get(SAnimationClip::start);
    const int32_t rangeEnd = range.get(SAnimationClip::end);
    int32_t nextTime = 0;
    if (rangeEnd > block->getSegmentEnd()) {
        // The end lies below rangeEnd here, so end + 1 cannot pass it. The clamp matters for a
        // segment that ends before the range starts.
        nextTime = std::clamp(block->getSegmentEnd() + 1, rangeStart, rangeEnd);
    } else if (block->getSegmentStart() > rangeStart) {
        // The range wraps around, as a looping clip does.
        nextTime = rangeStart;
    } else {
        // One block covers the whole range. The link to itself marks the prefetch as done, so that
        // later grabs do not try it again.
        block->m_next = block;
        return;
    }
    const SBlockKey key{&block->getLibrary(), range, nextTime};
    CAnimationBlock* next = getBlock(key);
    // A failed prefetch leaves this null, and the next rise of the count to 2 tries again.
    block->m_next = next;
    if (next != nullptr && next != block) {
        next->m_previous = block;
    }
}

void CAnimationStreamingManager::grabBlock(CAnimationBlock* block) {
    const CStreamingLock hold(m_lock);
    // The list holds the first reference, so 2 means the first user has arrived. Further users
    // only raise the count.
    if (block->m_referenceCount.fetch_add(1, std::memory_order_acq_rel) + 1 == 2 && block->m_next == nullptr) {
        prefetch(block);
    }
}

// Drops a user's reference and acts only when the list's own is left. With A, B and C linked and
// the player now on B, releasing A removes A alone, since B is in use. In a loop of A and B, A
// stays, because B still has it as its next block.
void CAnimationStreamingManager::ReleaseSegment(CAnimationBlock* block) {
    const CStreamingLock hold(m_lock);
    if (block->m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 != 1) {
        return;
    }
    CAnimationBlock* previous = block->m_previous;
    if (previous == nullptr || previous->getReferenceCount() == 1) {
        unregisterBlock(block);
    } else if (block->m_next != nullptr && block->m_next != block && block->m_next->getReferenceCount() == 1) {
        // A block in use still prefetches this one; its own prefetched block is not needed yet.
        unregisterBlock(block->m_next);
    }
}

// Moves the holder to the block for the key's time. If no block can be had, the holder keeps the
// one it has.
void CAnimationStreamingManager::acquireBlock(const SBlockKey& key, CAnimationBlockHolder& holder) {
    CAnimationBlock* current = holder.get();
    const TResRef<SAnimationClip> range =
        key.range ? key.range : (key.library != nullptr ? wholeRangeOf(*key.library) : TResRef<SAnimationClip>());
    const bool sameRange = current != nullptr && key.library != nullptr &&
                           current->getFile() == key.library->getFile() && current->getRange() == range;
    // The usual case, a time still within the held block, ends here without taking the lock.
    if (sameRange && (current->covers(key.timeMs) || isOutsideRange(range, key.timeMs))) {
        return;
    }
    const CStreamingLock hold(m_lock);
    if (sameRange) {
        // Walk the prefetch links first: the block a player needs next is usually one of them.
        CAnimationBlock* walker = current;
        while (walker != nullptr) {
            if (walker->covers(key.timeMs)) {
                holder.reset(walker);
                return;
            }
            // A time before the block leads back along the links, any other leads forward. Coming
            // round to the first block means that the links have nothing to offer, and the sorted
            // list is searched instead.
            walker = key.timeMs < walker->getSegmentStart() ? walker->m_previous : walker->m_next;
            if (walker == current) {
                break;
            }
        }
    }
    // The lock is held across both the lookup and the reset, so no other thread can release the
    // block before the holder has it.
    if (CAnimationBlock* block = getBlock(key)) {
        holder.reset(block);
    }
}

// Charges the new segment to the budget before listing it, so it cannot be evicted to make its own
// room. With a budget of 100 and unused entries of 50 and 30, adding 40 gives 120; the 50 goes and
// 70 remain. A budget of 0 turns caching off.
void CAnimationStreamingManager::addToCache(const CAnimationBlock& block) {
    if (m_maximumCacheSize == 0) {
        return;
    }
    evictToBudget();
    m_cacheUsage += block.m_data->size;
    evictToBudget();
    block.m_data->grab();
    m_cache.push_back({block.m_data->size, block.m_data, block.getFile()});
}

// Evicts from the front, so the entries added first go first. Only data with a count of 1, held by
// the cache alone, is dropped; evicting data in use would free no memory. Usage can therefore stay
// above the budget, which is logged.
void CAnimationStreamingManager::evictToBudget() {
    for (std::size_t i = 0; m_cacheUsage > m_maximumCacheSize && i < m_cache.size();) {
        if (m_cache[i].data->getReferenceCount() == 1) {
            // Subtracts the size stored in the entry, the same amount that was added for it, so
            // that the total stays in step with the list.
            m_cacheUsage -= m_cache[i].size;
            m_cache[i].data->drop();
            // Erasing moves the next entry to this index, so i does not advance.
            m_cache.erase(m_cache.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (m_cacheUsage > m_maximumCacheSize) {
        os::Printer::log(kOverBudgetMessage, ELL_WARNING);
    }
}

void CAnimationStreamingManager::trimCache() {
    const CStreamingLock hold(m_lock);
    evictToBudget();
}

// Removes all cache entries of a file, whatever the budget and even if blocks still use the data;
// those blocks have their own references. The file pointer is only compared, never followed.
void CAnimationStreamingManager::purgeFile(const CResFile* file) {
    const CStreamingLock hold(m_lock);
    std::erase_if(m_cache, [this, file](const SSegmentCacheEntry& entry) {
        if (entry.file != file) {
            return false;
        }
        m_cacheUsage -= entry.size;
        entry.data->drop();
        return true;
    });
}

} // namespace vantor::collada
