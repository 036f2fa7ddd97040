#pragma once

#include "Level/Occluder.h"

#include <memory>
#include <vector>

namespace occ {

// The level's occluders. After each update the usable ones come first, nearest first, without those that a
// nearer one hides, so that box queries try the most effective occluders first.
class OccluderList {
public:
    // The program-wide list the level fills while it loads.
    static OccluderList& Get();

    void Add(std::unique_ptr<Occluder> occluder);
    // Once per rendered frame, before any query.
    void Update(const vantor::scene::SViewFrustum& frustum);
    bool IsBoxOccluded(const vantor::core::aabbox3df& box) const;
    // Deletes every occluder (a level is unloaded).
    void Clear();

    int32_t GetActiveCount() const { return m_activeCount; }
    const std::vector<std::unique_ptr<Occluder>>& GetOccluders() const { return m_occluders; }

private:
    void SortActiveFirst(size_t count);

    std::vector<std::unique_ptr<Occluder>> m_occluders;
    int32_t m_activeCount = 0;
};

} // namespace occ
