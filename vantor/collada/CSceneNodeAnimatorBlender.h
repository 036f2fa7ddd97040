#pragma once

#include "vantor/collada/CAnimationBlender.h"
#include "vantor/collada/ISceneNodeAnimator.h"

#include <cstdint>

namespace vantor::collada {

namespace detail {
class CBlendingBuffer;
}

// Owns child animators with one weight each: every child whose weight is not 0 writes into its own record of a
// temporary blending buffer, and the records are blended channel by channel with the normalised weights. With
// no non-zero weight nothing is written (logged); with exactly one, that child plays alone, unscaled. Children
// whose weight is 0 are not called, so their timelines do not move.
class CSceneNodeAnimatorBlender : public ISceneNodeAnimator {
public:
    CSceneNodeAnimatorBlender() = default;

    // Appends the child (counted) with weight 0.
    virtual void addAnimator(const Ptr<ISceneNodeAnimator>& child) { m_blender.addChild(child); }
    // The index is not checked.
    const Ptr<ISceneNodeAnimator>& getAnimator(uint32_t index) const { return m_blender.getChild(index); }
    uint32_t getAnimatorCount() const { return static_cast<uint32_t>(m_blender.getChildren().size()); }
    CAnimationBlender& getBlender() { return m_blender; }
    const CAnimationBlender& getBlender() const { return m_blender; }
    void setWeight(uint32_t index, float weight) { m_blender.setWeight(index, weight); }

    // Those of the first child: a blender is asked them only once it has one.
    float getAnimationLength() const override;
    const Ptr<CAnimationSet>& getAnimationSet() const override;
    // Keeps the cookie, then binds every child to it.
    void bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    // True when no values were produced (all weights 0, or a child produced none).
    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override;
    void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;
    void computeTargetValue(uint32_t /*channel*/, float /*timeMs*/, void* /*out*/) override {}

private:
    // Each weighted child writes its values into the next record of the buffer; true when one has none
    // to give (then nothing is blended).
    bool evaluateWeightedChildren(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                  detail::CBlendingBuffer& records);

    CAnimationBlender m_blender;
};

} // namespace vantor::collada
