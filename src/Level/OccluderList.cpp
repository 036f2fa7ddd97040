/*
 * Owns the occluders and keeps the usable ones as a sorted prefix of m_activeCount entries, the
 * only part a box query looks at. Update refreshes all, sorts them, switches off the hidden ones
 * and sorts again.
 */
#include "Level/OccluderList.h"

#include <algorithm>

namespace occ {

OccluderList& OccluderList::Get() {
    static OccluderList list;
    return list;
}

void OccluderList::Add(std::unique_ptr<Occluder> occluder) {
    m_occluders.push_back(std::move(occluder));
}

// Sorts only the first count entries, then counts the active ones at the front.
void OccluderList::SortActiveFirst(size_t count) {
    std::sort(m_occluders.begin(), m_occluders.begin() + static_cast<std::ptrdiff_t>(count),
              [](const auto& a, const auto& b) { return occPred(a.get(), b.get()); });
    m_activeCount = 0;
    while (static_cast<size_t>(m_activeCount) < count && m_occluders[m_activeCount]->IsActive()) {
        ++m_activeCount;
    }
}

void OccluderList::Update(const vantor::scene::SViewFrustum& frustum) {
    for (const auto& occluder : m_occluders) {
        occluder->Update(frustum, frustum.cameraPosition);
    }
    SortActiveFirst(m_occluders.size());
    // Nearer occluders hide farther ones; a hidden one need not be asked.
    for (int32_t i = 0; i + 1 < m_activeCount; ++i) {
        for (int32_t j = i + 1; j < m_activeCount; ++j) {
            // An occluder switched off in this pass still hides others, as its planes of this
            // frame remain.
            if (m_occluders[j]->IsActive() && m_occluders[i]->Occludes(m_occluders[j]->GetBoundingBox())) {
                m_occluders[j]->SetActive(false);
            }
        }
    }
    // Entries past the prefix are already inactive, so sorting the prefix again is enough to close
    // the gaps.
    if (m_activeCount > 0) {
        SortActiveFirst(static_cast<size_t>(m_activeCount));
    }
}

bool OccluderList::IsBoxOccluded(const vantor::core::aabbox3df& box) const {
    for (int32_t i = 0; i < m_activeCount; ++i) {
        if (m_occluders[i]->IsActive() && m_occluders[i]->Occludes(box)) {
            return true;
        }
    }
    return false;
}

void OccluderList::Clear() {
    m_occluders.clear();
    m_activeCount = 0;
}

} // namespace occ
