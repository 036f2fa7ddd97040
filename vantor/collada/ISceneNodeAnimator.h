#pragma once

#include "vantor/collada/CAnimationEventsManager.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/SBlendingBufferSlot.h"
#include "vantor/scene/IEventsManager.h"
#include "vantor/scene/ISceneNodeAnimator.h"

#include <cstdint>

namespace vantor::collada {

// Base of every keyed-animation animator of the animation engine: animator sets, blenders and the game's
// animator classes. Attached to a scene node, it binds its animation set to the node's tree through a tree
// cookie; each frame it advances its timeline and applies the sampled channel values to the bound objects, or
// writes them into a record of a blending buffer for a blender above it. It also keeps the sampling mode, the
// length of the animation being played and the events manager of that animation with the callback its events go
// to.
class ISceneNodeAnimator : public scene::ISceneNodeAnimator {
public:
    using EventsCallback = CAnimationEventsManager::Callback;

    // Sampling modes.
    static constexpr int32_t kInterpolate = 0;
    // The key at or before the time.
    static constexpr int32_t kStep = 1;
    // Interpolated, but snapped to a key when the position between two keys is below 0.25 or above 0.75.
    static constexpr int32_t kSnapToKeys = 3;

    // Runs animate with the animator's own cookie; an animator never attached has nothing to animate.
    void animateNode(scene::ISceneNode* node, float elapsedMs) override;
    // Updates the timeline controller.
    void advanceTime(float elapsedMs) override;
    // The counted copy: none.
    Ptr<scene::ISceneNodeAnimator> createClone() override { return nullptr; }
    // A new cookie of the animation set bound to the node's tree replaces the previous one; then bindTargets.
    void onAttach(scene::ISceneNode* node) override;
    // unbindTargets, then the cookie forgets its targets (it is kept until replaced).
    void onDetach(scene::ISceneNode* node) override;
    float getAnimationLength() const override { return m_animationLength; }

    // The set that supplies the values.
    virtual const Ptr<CAnimationSet>& getAnimationSet() const = 0;
    // Composite animators keep the cookie and hand it to their children; the base does nothing.
    virtual void bindTargets(scene::ISceneNode* /*root*/, const Ptr<CAnimationTreeCookie>& /*cookie*/) {}
    virtual void unbindTargets(scene::ISceneNode* /*root*/, const Ptr<CAnimationTreeCookie>& /*cookie*/) {}
    // Rebuilds the cookie's lists, then applies the values onto the targets.
    virtual void animate(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) = 0;
    // Advances the time and writes the sampled values of the cookie's active channels into the record; true
    // when it produced no values.
    virtual bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                                      const SBlendingBufferSlot& record) = 0;
    // Advances the time and applies the sampled values to the channels' targets.
    virtual void applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie) = 0;
    // The value of one channel at an absolute time.
    virtual void computeTargetValue(uint32_t channel, float timeMs, void* out) = 0;

    // The callback and user data the events manager of the next animation reports to.
    void setEventsCallback(EventsCallback callback, void* userData) {
        m_eventsCallback = callback;
        m_eventsUserData = userData;
    }
    const Ptr<CAnimationTreeCookie>& getTreeCookie() const { return m_treeCookie; }
    const Ptr<scene::IEventsManager>& getEventsManager() const { return m_eventsManager; }
    int32_t getSamplingMode() const { return m_samplingMode; }
    void setSamplingMode(int32_t mode) { m_samplingMode = mode; }

protected:
    // For an animation about to play from the library: a new events manager of the library's event track (with
    // this animator's callback), or none when it has no event track; the timeline controller is told either way.
    void resetEventsManager(const CColladaDatabase& library);
    void setAnimationLength(float lengthMs) { m_animationLength = lengthMs; }
    // A composite animator hands its cookie to its children this way.
    void setTreeCookie(const Ptr<CAnimationTreeCookie>& cookie) { m_treeCookie = cookie; }

private:
    // Declared before the events manager, which goes first.
    Ptr<CAnimationTreeCookie> m_treeCookie;
    int32_t m_samplingMode = kInterpolate;
    float m_animationLength = 0.0f;
    Ptr<scene::IEventsManager> m_eventsManager;
    EventsCallback m_eventsCallback = nullptr;
    void* m_eventsUserData = nullptr;
};

} // namespace vantor::collada
