#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/IWeakReference.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::collada {

class ISceneNodeAnimator;

// A weight per channel of an animator's tree cookie, with the channels sorted into three filters by their
// weight: 1 (one), 0 (zero) and anything between (partial). Used by the track blender and the game's mixers.
// It refers to the cookie through its weak reference; once the cookie is gone every change does nothing.
class CAnimationTrackWeights : public IReferenceCounted {
public:
    // Every channel of the animator's cookie at weight 1.
    explicit CAnimationTrackWeights(const ISceneNodeAnimator& animator);

    // Stores the channel's weight and moves it to the filter of its kind.
    void SetTrackWeight(uint32_t channel, float weight);
    void SetAllWeights(float weight);
    // Every channel bound to the target (all the channels of one node) takes the weight.
    void SetTargetWeight(const void* target, float weight);
    void SetTargetWeight(const scene::ISceneNode* node, float weight);

    float getWeight(uint32_t channel) const { return m_weights[channel]; }
    const std::vector<float>& getWeights() const { return m_weights; }
    const Ptr<IWeakReference>& getCookieReference() const { return m_cookie; }
    const Ptr<detail::CAnimationFilter>& getPartialFilter() const { return m_partialFilter; }
    const Ptr<detail::CAnimationFilter>& getOneFilter() const { return m_oneFilter; }
    const Ptr<detail::CAnimationFilter>& getZeroFilter() const { return m_zeroFilter; }

private:
    bool isCookieAlive() const { return m_cookie != nullptr && m_cookie->getTarget() != nullptr; }

    std::vector<float> m_weights;
    Ptr<IWeakReference> m_cookie;
    Ptr<detail::CAnimationFilter> m_partialFilter;
    Ptr<detail::CAnimationFilter> m_oneFilter;
    Ptr<detail::CAnimationFilter> m_zeroFilter;
};

} // namespace vantor::collada
