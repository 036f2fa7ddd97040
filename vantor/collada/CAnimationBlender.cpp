#include "vantor/collada/CAnimationBlender.h"

namespace vantor::collada {

uint32_t CAnimationBlender::addChild(const Ptr<ISceneNodeAnimator>& child) {
    m_children.push_back(child);
    return addWeight();
}

uint32_t CAnimationBlender::addWeight() {
    m_weights.push_back(0.0f);
    m_normalizedWeights.push_back(0.0f);
    return static_cast<uint32_t>(m_weights.size() - 1);
}

void CAnimationBlender::setWeight(uint32_t index, float weight) {
    m_nonZeroCount -= m_weights[index] != 0.0f ? 1 : 0;
    m_weights[index] = weight;
    m_nonZeroCount += weight != 0.0f ? 1 : 0;
}

} // namespace vantor::collada
