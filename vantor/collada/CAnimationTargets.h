#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// A list of channel indices of an animation set in increasing order: the channels a tree cookie lets an
// evaluation walk.
class CAnimationTargets : public IReferenceCounted {
public:
    explicit CAnimationTargets(uint32_t capacity = 0) { m_indices.reserve(capacity); }

    const std::vector<uint16_t>& getIndices() const { return m_indices; }
    std::vector<uint16_t>& getIndices() { return m_indices; }

private:
    std::vector<uint16_t> m_indices;
};

} // namespace vantor::collada
