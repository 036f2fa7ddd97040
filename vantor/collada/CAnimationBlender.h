#pragma once

#include "vantor/collada/ISceneNodeAnimator.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The weight bookkeeping of the blending animators: one weight per child in child order, the normalised
// non-zero weights, the children themselves (entries may be null) and the number of weights that are not 0.
// Destroying it releases every child it holds.
class CAnimationBlender {
public:
    // Appends a child (null allowed) with weight 0; answers its index.
    uint32_t addChild(const Ptr<ISceneNodeAnimator>& child);
    // Appends a weight of 0 without a child (for blenders that keep their children elsewhere).
    uint32_t addWeight();
    // The non-zero count follows the change. The index must name a weight.
    void setWeight(uint32_t index, float weight);

    float getWeight(uint32_t index) const { return m_weights[index]; }
    uint32_t getWeightCount() const { return static_cast<uint32_t>(m_weights.size()); }
    int32_t getNonZeroCount() const { return m_nonZeroCount; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getChildren() const { return m_children; }

private:
    std::vector<float> m_weights;
    std::vector<float> m_normalizedWeights;
    std::vector<Ptr<ISceneNodeAnimator>> m_children;
    int32_t m_nonZeroCount = 0;
    int32_t m_additive = 0;
};

} // namespace vantor::collada
