#pragma once

#include "vantor/collada/CAnimationBlender.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/collada/detail/CAnimationFilter.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

class CSceneNodeAnimatorSet;

// Blends animator sets whose times run together, each at the same fraction of its own range, with one weight
// per set. Its own timeline controller is the master: each step the master advances, its phase is
// (time - start) / (end - start) (0 for an empty range), and every weighted set samples at start + phase x
// length of its own range. The owner sets the master's range. Holds a reference on its animation set, on each
// animator set (entries may be null; only animator sets are played) and on the work filter of the cookie it is
// bound to. Destroying it releases the filter, then the animator sets in order, then the animation set, then
// the weights.
class CSceneNodeAnimatorSynchronizedBlender : public ISceneNodeAnimator {
public:
    // With a new master timeline controller of the object factory.
    explicit CSceneNodeAnimatorSynchronizedBlender(const Ptr<CAnimationSet>& animationSet);

    // Appends an animator set (null allowed) with weight 0, keeping sets and weights index-aligned; answers its
    // index.
    uint32_t addAnimatorSet(const Ptr<ISceneNodeAnimator>& animatorSet);
    void setWorkFilter(const Ptr<detail::CAnimationFilter>& filter) { m_workFilter = filter; }
    const Ptr<detail::CAnimationFilter>& getWorkFilter() const { return m_workFilter; }

    CAnimationBlender& getBlender() { return m_blender; }
    const Ptr<CAnimationSet>& getAnimationSet() const override { return m_animationSet; }
    const std::vector<Ptr<ISceneNodeAnimator>>& getAnimatorSets() const { return m_animatorSets; }
    // The master's phase: (time - start) / (end - start), 0 for an empty range.
    float getPhase() const;

    // A new work filter of the cookie, which the blender and every animator set keep.
    void bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    // True when no values were produced (all weights 0).
    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override;
    void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    void computeTargetValue(uint32_t /*channel*/, float /*timeMs*/, void* /*out*/) override {}

private:
    // Both forms: into the record, or (null) onto the targets. True when nothing was produced.
    bool evaluate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie, const SBlendingBufferSlot* record);
    // The weighted animator set of slot `index`; null for a zero weight or a member that is not a set.
    CSceneNodeAnimatorSet* getWeightedSet(uint32_t index) const;
    // Set j's time at a phase of its own range.
    static float getTimeAtPhase(const CSceneNodeAnimatorSet& set, float phase);
    // Advances the master; the override's masked channels receive each set's change into `records`.
    void advanceWithMaskedOverride(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie, IBlendingBuffer& records);

    // Declared so that the default destructor releases them in the reverse order.
    CAnimationBlender m_blender;
    Ptr<CAnimationSet> m_animationSet;
    std::vector<Ptr<ISceneNodeAnimator>> m_animatorSets;
    Ptr<detail::CAnimationFilter> m_workFilter;
};

} // namespace vantor::collada
