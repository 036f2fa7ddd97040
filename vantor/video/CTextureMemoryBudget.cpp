/*
 * Does the accounting for client-side pixel copies: a list of textures, each with the size it was
 * admitted at, and a running sum of those sizes that never exceeds the capacity. add refuses what
 * does not fit, so a caller short of space runs makeRoom first and add after it. remove and
 * makeRoom take entries out under the write lock, collect references to the textures whose client
 * copy can go, and drop those copies once the lock is released.
 */
#include "vantor/video/CTextureMemoryBudget.h"

#include "vantor/video/ITexture.h"

#include <algorithm>

namespace vantor::video {

CTextureMemoryBudget::CTextureMemoryBudget(uint32_t capacity, CTextureManager* owner, ITextureResidency& residency)
    : m_capacity(capacity), m_owner(owner), m_residency(residency) {
    m_lock.Init();
}

std::vector<CTextureMemoryBudget::STracked>::iterator CTextureMemoryBudget::find(const ITexture* texture) {
    return std::find_if(m_tracked.begin(), m_tracked.end(),
                        [texture](const STracked& tracked) { return tracked.texture == texture; });
}

bool CTextureMemoryBudget::add(ITexture* texture) {
    if (texture == nullptr) {
        return false;
    }
    const uint32_t size = m_residency.GetFacts(*texture).clientDataSize;
    const bkf::ScopedWriteLock lock(m_lock);
    // m_used never passes m_capacity, so the subtraction cannot wrap. With a capacity of 100 and
    // 70 in use, a size of 30 is admitted and 31 is refused.
    if (find(texture) != m_tracked.end() || m_capacity - m_used < size) {
        return false;
    }
    m_residency.SetLastUseFrame(*texture, m_residency.GetCurrentFrame());
    m_tracked.push_back({texture, size});
    m_used += size;
    return true;
}

bool CTextureMemoryBudget::remove(ITexture* texture) {
    std::vector<Ptr<ITexture>> toDrop;
    {
        const bkf::ScopedWriteLock lock(m_lock);
        const auto tracked = find(texture);
        // A null texture ends here too, because add never lets one into the list.
        if (tracked == m_tracked.end()) {
            return false;
        }
        if (keepsClientCopy(*texture)) {
            toDrop.emplace_back(texture);
        }
        m_used -= tracked->size;
        m_tracked.erase(tracked);
    }
    dropClientCopies(toDrop);
    return true;
}

void CTextureMemoryBudget::touch(ITexture* texture) {
    if (texture != nullptr) {
        m_residency.SetLastUseFrame(*texture, m_residency.GetCurrentFrame());
    }
}

// The room is not reserved: another thread's add can take it before the caller's own, so the
// result of add still has to be checked.
bool CTextureMemoryBudget::makeRoom(uint32_t bytes) {
    std::vector<Ptr<ITexture>> toDrop;
    bool fits = true;
    {
        const bkf::ScopedWriteLock lock(m_lock);
        const uint32_t now = m_residency.GetCurrentFrame();
        // Signed and 64 bits wide, so that a request that already fits gives zero or less and
        // skips the loop. With 90 of 100 used, 30 bytes need 20 more, and 5 bytes give -5.
        int64_t need = static_cast<int64_t>(m_used) + bytes - m_capacity;
        while (need > 0) {
            const auto smallest =
                std::min_element(m_tracked.begin(), m_tracked.end(),
                                 [](const STracked& a, const STracked& b) { return a.size < b.size; });
            // Frame numbers wrap; the difference of two of them does not.
            if (smallest == m_tracked.end() ||
                now - m_residency.GetFacts(*smallest->texture).lastUseFrame < kRecentFrames) {
                // Entries taken out in earlier rounds stay out, and their copies are still dropped
                // below. A request above the whole capacity can empty the list and end here.
                fits = false;
                break;
            }
            // A texture that lacks either copy leaves the list as well, but its pixel data is left
            // alone.
            if (keepsClientCopy(*smallest->texture)) {
                toDrop.emplace_back(smallest->texture);
            }
            m_used -= smallest->size;
            need -= smallest->size;
            m_tracked.erase(smallest);
        }
    }
    dropClientCopies(toDrop);
    return fits;
}

uint64_t CTextureMemoryBudget::getUsed() const {
    const bkf::ScopedReadLock lock(m_lock);
    return m_used;
}

std::vector<ITexture*> CTextureMemoryBudget::getTrackedTextures() const {
    const bkf::ScopedReadLock lock(m_lock);
    std::vector<ITexture*> textures;
    textures.reserve(m_tracked.size());
    for (const STracked& tracked : m_tracked) {
        textures.push_back(tracked.texture);
    }
    return textures;
}

bool CTextureMemoryBudget::keepsClientCopy(const ITexture& texture) const {
    const ITextureResidency::SFacts facts = m_residency.GetFacts(texture);
    return facts.clientCopy && facts.deviceCopy;
}

void CTextureMemoryBudget::dropClientCopies(std::vector<Ptr<ITexture>>& textures) const {
    // The references held here keep each texture alive through its call.
    for (Ptr<ITexture>& texture : textures) {
        m_residency.DropClientData(*texture);
    }
}

} // namespace vantor::video
