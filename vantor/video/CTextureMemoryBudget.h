#pragma once

#include "bkf/ReadWriteLock.h"
#include "vantor/IReferenceCounted.h"
#include "vantor/video/ITextureResidency.h"

#include <cstdint>
#include <vector>

namespace vantor::video {

class CTextureManager;
class ITexture;

// Keeps the memory of a texture manager's client-side pixel copies within a capacity. It tracks the textures
// that count against it, admits a texture only when it fits, and makes room by dropping tracked textures
// (and their client-side copies) smallest first, as long as the one to drop was not used in the last three
// frames. It sees textures through a residency (their client-data size, copies and stamps). Textures are loaded on
// other threads than the one that draws: every operation runs under the budget's read/write lock, each change in one
// write-locked section, so that the list and the byte count always agree. Client copies are dropped after the lock is
// released, because dropping one reaches the device layer, which may wait for the drawing thread.
class CTextureMemoryBudget {
public:
    // A frame count under which a texture is never dropped to make room.
    static constexpr uint32_t kRecentFrames = 3;

    CTextureMemoryBudget(uint32_t capacity, CTextureManager* owner, ITextureResidency& residency);
    CTextureMemoryBudget(const CTextureMemoryBudget&) = delete;
    CTextureMemoryBudget& operator=(const CTextureMemoryBudget&) = delete;

    // True when the texture was admitted: it was not tracked and fits in what is free. It is stamped with the
    // current frame.
    bool add(ITexture* texture);
    // True when the texture was tracked; it stops counting and its client copy, if any, is dropped.
    bool remove(ITexture* texture);
    // The texture's last-used frame becomes the current frame.
    void touch(ITexture* texture);
    // True when that many more bytes now fit. Drops the smallest tracked textures (the first of equal sizes)
    // until they do, and gives up at once when the smallest was used in the last three frames.
    bool makeRoom(uint32_t bytes);

    uint32_t getCapacity() const { return m_capacity; }
    CTextureManager* getOwner() const { return m_owner; }
    // Bytes of the tracked textures, and the textures in the order they were admitted.
    uint64_t getUsed() const;
    std::vector<ITexture*> getTrackedTextures() const;

private:
    struct STracked {
        ITexture* texture;
        // The size at admission: the byte count stays exact even when a texture's size changes later.
        uint32_t size;
    };

    // The texture's entry in m_tracked, or its end; the caller holds the lock.
    std::vector<STracked>::iterator find(const ITexture* texture);
    // A copy whose data is also on the device can go; any other copy is the only one.
    bool keepsClientCopy(const ITexture& texture) const;
    void dropClientCopies(std::vector<Ptr<ITexture>>& textures) const;

    std::vector<STracked> m_tracked;
    uint32_t m_capacity;
    uint64_t m_used = 0;
    CTextureManager* m_owner;
    ITextureResidency& m_residency;
    mutable bkf::ReadWriteLock m_lock;
};

} // namespace vantor::video
