/*
 * Counts the bytes of the listed textures and trades old entries for new ones when the budget is
 * full. Add asks MakeRoomLocked for space, which picks victims through ChooseVictim and collects
 * those with a client copy in a separate vector. That vector goes to DropClientCopies only after
 * the scope of the write lock has closed. The getters take the read side of the same lock, while
 * Touch goes straight to the residency interface.
 */
#include "Render/CLockedTextureList.h"

#include <algorithm>

namespace {

// A template so that const and non-const methods share one search, a linear scan by pointer.
template <class Entries> auto FindEntry(Entries& entries, const vantor::video::ITexture* texture) {
    return std::find_if(entries.begin(), entries.end(),
                        [texture](const auto& entry) { return entry.texture == texture; });
}

} // namespace

CLockedTextureList::CLockedTextureList(int32_t budget, vantor::video::ITextureResidency& residency)
    : m_budget(budget), m_residency(residency) {
    m_lock.Init();
}

int CLockedTextureList::ChooseVictim(const std::vector<SCandidate>& listed, int32_t newRank) {
    int victim = -1;
    for (size_t index = 0; index < listed.size(); ++index) {
        const int32_t rank = listed[index].evictionRank;
        // Both comparisons are strict: with ranks {2, 5, 5} a new rank of 3 yields index 1, and a
        // new rank of 5 yields -1.
        if (rank > newRank && (victim < 0 || rank > listed[static_cast<size_t>(victim)].evictionRank)) {
            victim = static_cast<int>(index);
        }
    }
    return victim;
}

bool CLockedTextureList::MakeRoomLocked(int64_t bytes, int32_t newRank,
                                        std::vector<vantor::video::ITexture*>& dropped) {
    // With a budget of 100, 80 in use and 50 wanted the excess is 30; evicting an entry of 40
    // brings it to -10 and ends the loop.
    int64_t excess = m_bytesInUse + bytes - m_budget;
    const uint32_t now = m_residency.GetCurrentFrame();
    while (excess > 0 && !m_textures.empty()) {
        // Read anew each round, as Touch can change a last-use frame without the lock. Both
        // vectors run parallel to m_textures, so one index serves all three.
        std::vector<SCandidate> candidates;
        std::vector<vantor::video::ITextureResidency::SFacts> facts;
        candidates.reserve(m_textures.size());
        facts.reserve(m_textures.size());
        for (const SEntry& entry : m_textures) {
            facts.push_back(m_residency.GetFacts(*entry.texture));
            candidates.push_back({facts.back().evictionRank});
        }
        const int victim = ChooseVictim(candidates, newRank);
        // Frame numbers wrap: the distance is taken modulo 2^32.
        if (victim < 0 || now - facts[static_cast<size_t>(victim)].lastUseFrame < kRecentFrames) {
            return false;
        }
        const SEntry entry = m_textures[static_cast<size_t>(victim)];
        m_textures.erase(m_textures.begin() + victim);
        m_bytesInUse -= entry.size;
        excess -= entry.size;
        if (facts[static_cast<size_t>(victim)].clientCopy) {
            dropped.push_back(entry.texture);
        }
    }
    return excess <= 0;
}

bool CLockedTextureList::Add(vantor::video::ITexture* texture) {
    if (texture == nullptr) {
        return false;
    }
    std::vector<vantor::video::ITexture*> dropped;
    bool added = false;
    {
        bkf::ScopedWriteLock lock(m_lock);
        if (FindEntry(m_textures, texture) == m_textures.end()) {
            const vantor::video::ITextureResidency::SFacts facts = m_residency.GetFacts(*texture);
            // A negative size counts as zero, so an entry can never lower the byte count.
            const int64_t size = std::max<int64_t>(facts.memorySize, 0);
            if (MakeRoomLocked(size, facts.evictionRank, dropped) && m_budget - m_bytesInUse >= size) {
                m_residency.SetLastUseFrame(*texture, m_residency.GetCurrentFrame());
                m_textures.push_back({texture, size});
                m_bytesInUse += size;
                added = true;
            }
        }
    }
    // Runs after a failed add too, because the evicted entries have already left the list.
    DropClientCopies(dropped);
    return added;
}

bool CLockedTextureList::Remove(vantor::video::ITexture* texture) {
    {
        bkf::ScopedWriteLock lock(m_lock);
        const auto listed = FindEntry(m_textures, texture);
        if (listed == m_textures.end()) {
            return false;
        }
        // Subtracts the size stored at the add, so the count stays balanced even if the texture's
        // reported size has changed since.
        m_bytesInUse -= listed->size;
        m_textures.erase(listed);
    }
    // Out of the list before it can go back to its manager, and outside the lock.
    if (m_residency.GetFacts(*texture).clientCopy) {
        DropClientCopies({texture});
    }
    return true;
}

void CLockedTextureList::Touch(vantor::video::ITexture* texture) {
    if (texture != nullptr) {
        m_residency.SetLastUseFrame(*texture, m_residency.GetCurrentFrame());
    }
}

void CLockedTextureList::DropClientCopies(const std::vector<vantor::video::ITexture*>& dropped) {
    for (vantor::video::ITexture* texture : dropped) {
        m_residency.DropClientData(*texture);
    }
}

bool CLockedTextureList::Contains(const vantor::video::ITexture* texture) const {
    bkf::ScopedReadLock lock(m_lock);
    return FindEntry(m_textures, texture) != m_textures.end();
}

int64_t CLockedTextureList::GetBytesInUse() const {
    bkf::ScopedReadLock lock(m_lock);
    return m_bytesInUse;
}

size_t CLockedTextureList::GetCount() const {
    bkf::ScopedReadLock lock(m_lock);
    return m_textures.size();
}
