#pragma once

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vantor::collada {

class CResFile;
struct SAnimationSegmentData;
struct SKeyBufferTable;

// A shared, counted handle on the key data of one time segment of an animation library, as seen through one
// clip's time range: one per live (library, range, segment), made and destroyed by the streaming manager. The
// manager's registry holds one reference, every holder one more. While it lives it holds one reference on the
// segment's data, so the key buffers stay loaded. `next` is the block that follows it in the range (prefetched
// when it gains its first holder; itself when its segment covers the whole range) and `previous` the block
// whose next it is.
class CAnimationBlock {
public:
    CAnimationBlock(const CAnimationBlock&) = delete;
    CAnimationBlock& operator=(const CAnimationBlock&) = delete;

    // The key buffers of the segment; never null for a block the manager handed out.
    const SKeyBufferTable* getKeyBuffers() const;
    const CColladaDatabase& getLibrary() const { return *m_library; }
    const CResFile* getFile() const { return m_library->getFile(); }
    const TResRef<SAnimationClip>& getRange() const { return m_range; }
    int32_t getSegmentIndex() const { return m_segmentIndex; }
    int32_t getSegmentStart() const { return m_segmentStart; }
    int32_t getSegmentEnd() const { return m_segmentEnd; }
    // start <= time <= end.
    bool covers(int32_t timeMs) const { return m_segmentStart <= timeMs && timeMs <= m_segmentEnd; }
    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }
    CAnimationBlock* getNext() const { return m_next; }
    CAnimationBlock* getPrevious() const { return m_previous; }

private:
    friend class CAnimationStreamingManager;

    // A spare block, of no library, until assigned.
    CAnimationBlock();
    CAnimationBlock(const CColladaDatabase& library, const TResRef<SAnimationClip>& range, int32_t segmentIndex,
                    SAnimationSegmentData* data);
    // Makes the block the one of (library, range, segment) anew: the manager reuses the blocks it destroys.
    void assign(const CColladaDatabase& library, const TResRef<SAnimationClip>& range, int32_t segmentIndex,
                SAnimationSegmentData* data);

    std::atomic<int32_t> m_referenceCount{0};
    // Made with the block and kept while it is reused. The handle is moved out of it when the block is
    // destroyed, so that the manager can let it go after it unlocks: dropping a database handle takes the file
    // cache's lock, which must never be taken inside the manager's.
    std::unique_ptr<CColladaDatabase> m_library;
    TResRef<SAnimationClip> m_range;
    int32_t m_segmentIndex = 0;
    int32_t m_segmentStart = 0;
    int32_t m_segmentEnd = 0;
    // One reference on it while the block lives.
    SAnimationSegmentData* m_data = nullptr;
    CAnimationBlock* m_next = nullptr;
    CAnimationBlock* m_previous = nullptr;
};

} // namespace vantor::collada
