#pragma once

#include "vantor/collada/CAnimationBlender.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// Blends animator sets whose times run together, each at the same fraction of its own range, with one weight
// per set. Holds a reference on its animation set, on each animator set (entries may be null) and on the work
// filter of the cookie it is bound to. Destroying it releases the filter, then the animator sets in order, then
// the animation set, then the weights; the blending itself comes with the animation engine.
class CSceneNodeAnimatorSynchronizedBlender : public ISceneNodeAnimator {
public:
    explicit CSceneNodeAnimatorSynchronizedBlender(const Ptr<CAnimationSet>& animationSet)
        : m_animationSet(animationSet) {}

    // Appends an animator set (null allowed) with weight 0, keeping sets and weights index-aligned; answers its
    // index.
    uint32_t addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet);
    void setWorkFilter(const Ptr<detail::CAnimationFilter>& filter) { m_workFilter = filter; }

    CAnimationBlender& getBlender() { return m_blender; }
    const Ptr<CAnimationSet>& getAnimationSet() const { return m_animationSet; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getAnimatorSets() const { return m_animatorSets; }

    void animateNode(scene::ISceneNode* /*node*/, float /*elapsedMs*/) override {}
    Ptr<scene::ISceneNodeAnimator> createClone() override { return nullptr; }

private:
    // Declared so that the default destructor releases them in the reverse order.
    CAnimationBlender m_blender;
    Ptr<CAnimationSet> m_animationSet;
    std::vector<Ptr<ISceneNodeAnimator>> m_animatorSets;
    Ptr<detail::CAnimationFilter> m_workFilter;
};

} // namespace vantor::collada
