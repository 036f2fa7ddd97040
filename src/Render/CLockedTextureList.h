#pragma once

#include "vantor/video/ITextureResidency.h"

#include "bkf/ReadWriteLock.h"

#include <cstdint>
#include <vector>

namespace vantor::video {
class ITexture;
}

// The textures whose pixel data the texture manager holds in memory, within a byte budget. A texture
// that does not fit makes room by giving up the client-side pixel copies of textures that were not used
// recently, highest eviction rank first. The list holds no references.
//
// Textures load on other threads than the game's: the list and its byte count change only under the
// write side of the list's lock, an add together with the evictions it needs in one step, and the
// client copies of textures that left the list are dropped after the lock is released, so the texture
// manager is never called with the list locked.
class CLockedTextureList {
public:
    // A texture used within this many frames is never evicted.
    static constexpr uint32_t kRecentFrames = 3;

    CLockedTextureList(int32_t budget, vantor::video::ITextureResidency& residency);
    CLockedTextureList(const CLockedTextureList&) = delete;
    CLockedTextureList& operator=(const CLockedTextureList&) = delete;

    // False when the texture is listed already or cannot be made room for; the evictions made before
    // room ran out stand.
    bool Add(vantor::video::ITexture* texture);
    // False when the texture is not listed; its client copy is dropped.
    bool Remove(vantor::video::ITexture* texture);
    // The texture's last-use frame becomes the current frame; no lock is taken.
    void Touch(vantor::video::ITexture* texture);

    bool Contains(const vantor::video::ITexture* texture) const;
    int64_t GetBytesInUse() const;
    size_t GetCount() const;
    int32_t GetBudget() const { return m_budget; }

    // The entry the eviction rule takes among the listed ones: the highest eviction rank above the
    // new texture's (the first of equal ones); -1 when none ranks above it.
    struct SCandidate {
        int32_t evictionRank = 0;
    };
    static int ChooseVictim(const std::vector<SCandidate>& listed, int32_t newRank);

private:
    // A listed texture and the memory size it counts with (its size when it was added).
    struct SEntry {
        vantor::video::ITexture* texture;
        int64_t size;
    };

    // Write lock held: takes victims out until the bytes fit; false when a victim cannot be had.
    bool MakeRoomLocked(int64_t bytes, int32_t newRank, std::vector<vantor::video::ITexture*>& dropped);
    void DropClientCopies(const std::vector<vantor::video::ITexture*>& dropped);

    std::vector<SEntry> m_textures;
    int32_t m_budget;
    int64_t m_bytesInUse = 0;
    vantor::video::ITextureResidency& m_residency;
    mutable bkf::ReadWriteLock m_lock;
};
