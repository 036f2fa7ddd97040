#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/ISceneNodeAnimator.h"

#include <cstdint>

// The animator of an animation layer: it plays library 0 of the component's animation set on the timeline it
// is given and writes every active channel's value at the timeline's time onto the bound targets, or into a
// blender's record.
class CustomSceneNodeAnimatorSet : public vantor::collada::ISceneNodeAnimator {
public:
    // Over the animation set shared by all layers of a component, on a new clip-based timeline.
    explicit CustomSceneNodeAnimatorSet(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet);

    // Installs the controller and plays library 0 on it again: its clips (or range) and its event track.
    void setTimelineController(const vantor::Ptr<vantor::scene::ITimelineController>& controller) override;
    const vantor::Ptr<vantor::collada::CAnimationSet>& getAnimationSet() const override { return m_animationSet; }
    void animate(float elapsedMs, const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie) override;
    bool applyAnimationValues(float elapsedMs, const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie,
                              const vantor::collada::SBlendingBufferSlot& record) override;
    void applyAnimationValues(float elapsedMs,
                              const vantor::Ptr<vantor::collada::CAnimationTreeCookie>& cookie) override;
    void computeTargetValue(uint32_t channel, float timeMs, void* out) override;

private:
    void setAnimation();

    vantor::Ptr<vantor::collada::CAnimationSet> m_animationSet;
};
