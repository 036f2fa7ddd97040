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
// the animation set, then the weights; the blending itself comes with the animator sets.
class CSceneNodeAnimatorSynchronizedBlender : public ISceneNodeAnimator {
public:
    explicit CSceneNodeAnimatorSynchronizedBlender(const Ptr<CAnimationSet>& animationSet)
        : m_animationSet(animationSet) {}

    // Appends an animator set (null allowed) with weight 0, keeping sets and weights index-aligned; answers its
    // index.
    uint32_t addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet);
    void setWorkFilter(const Ptr<detail::CAnimationFilter>& filter) { m_workFilter = filter; }
    const Ptr<detail::CAnimationFilter>& getWorkFilter() const { return m_workFilter; }

    CAnimationBlender& getBlender() { return m_blender; }
    const Ptr<CAnimationSet>& getAnimationSet() const override { return m_animationSet; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getAnimatorSets() const { return m_animatorSets; }

    // A new work filter of the cookie, which the blender and every animator set keep.
    void bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    // Nothing is blended yet: no values.
    bool applyAnimationValues(float /*elapsedMs*/, const Ptr<CAnimationTreeCookie>& /*cookie*/,
                              const SBlendingBufferSlot& /*record*/) override {
        return true;
    }
    void applyAnimationValues(float /*elapsedMs*/, const Ptr<CAnimationTreeCookie>& /*cookie*/) override {}
    void computeTargetValue(uint32_t /*channel*/, float /*timeMs*/, void* /*out*/) override {}

private:
    // Declared so that the default destructor releases them in the reverse order.
    CAnimationBlender m_blender;
    Ptr<CAnimationSet> m_animationSet;
    std::vector<Ptr<ISceneNodeAnimator>> m_animatorSets;
    Ptr<detail::CAnimationFilter> m_workFilter;
};

} // namespace vantor::collada
