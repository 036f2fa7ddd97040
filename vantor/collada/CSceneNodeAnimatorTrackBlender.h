#pragma once

#include "vantor/collada/CAnimationTrackWeights.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/detail/CAnimationFilter.h"

namespace vantor::collada {

// A blender of exactly two children in which the second child's weight is scaled per channel by track weights:
// each channel is the first child's value moved towards the second's by w1 x weight(channel), up to the second
// child's value at 1 (with the additive flag: the first at w0 plus the second at that factor). Each child
// evaluates only the channels it is needed for; a channel needed from one child only is copied, not blended.
// The three masks live between bindTargets and unbindTargets.
class CSceneNodeAnimatorTrackBlender : public CSceneNodeAnimatorBlender {
public:
    static constexpr const char* kCannotEvaluateMessage = "A CSceneNodeAnimatorTrackBlender can't be evaluated. See "
                                                          "CSceneNodeAnimatorTrackBlender::applyAnimationValues(...)";

    CSceneNodeAnimatorTrackBlender() = default;
    ~CSceneNodeAnimatorTrackBlender() override;

    // Shared with whoever set them (made with the cookie's channel count); null scales nothing (weight 1).
    void setTrackWeights(const Ptr<CAnimationTrackWeights>& weights) { m_trackWeights = weights; }
    const Ptr<CAnimationTrackWeights>& getTrackWeights() const { return m_trackWeights; }

    // Keeps the cookie, binds the children, then makes the three masks of the cookie.
    void bindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    void unbindTargets(scene::ISceneNode* root, const Ptr<CAnimationTreeCookie>& cookie) override;
    // True when the evaluation could not be done (wrong child count, all weights 0, a child without values).
    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override;
    void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) override;

private:
    float getTrackWeight(uint32_t channel) const;
    // Both forms: into the record, or (null) onto the targets. Answers true when nothing could be produced.
    bool evaluate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie, const SBlendingBufferSlot* record);

    Ptr<CAnimationTrackWeights> m_trackWeights;
    Ptr<detail::CAnimationFilter> m_workMask;
    Ptr<detail::CAnimationFilter> m_firstChildMask;
    Ptr<detail::CAnimationFilter> m_secondChildMask;
};

} // namespace vantor::collada
