#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/scene/ITimelineController.h"

#include <cstdint>

namespace vantor {
struct SEvent;
}

namespace vantor::scene {

class ISceneNode;

// Something that changes a scene node over time: the animation engine's clips, blenders and controllers.
// A node holds one reference on each of its animators and calls them from its animation steps. An animator
// that plays over a timeline keeps its timeline controller here; the clip operations act on it.
class ISceneNodeAnimator : public virtual io::IAttributeExchangingObject {
public:
    // Advances the animator by elapsed milliseconds on the node (null for animators queued with the scene
    // manager that work on their own targets).
    virtual void animateNode(ISceneNode* node, float elapsedMs) = 0;
    // Applies the state at an absolute time in milliseconds.
    virtual void animateAbsolute(float /*timeMs*/) {}
    // Moves the animator's time without applying anything (the base does nothing).
    virtual void advanceTime(float /*elapsedMs*/) {}
    // A new animator of the same kind and state, for a cloned node; null when the animator cannot be cloned.
    virtual Ptr<ISceneNodeAnimator> createClone() = 0;
    virtual void onAttach(ISceneNode* /*node*/) {}
    virtual void onDetach(ISceneNode* /*node*/) {}

    // Whether the animator wants input events, and its event handling (true when it consumed the event).
    virtual bool isEventReceiverEnabled() const { return false; }
    virtual bool onEvent(const SEvent& /*event*/) { return false; }

    // Forwarded to the timeline controller; without one nothing changes and the finders answer -1.
    virtual void setClip(int32_t index);
    virtual int32_t setClipByName(const char* name);
    virtual int32_t findClip(const char* name) const;
    // Holds the controller (null allowed), releasing the previous one.
    virtual void setTimelineController(const Ptr<ITimelineController>& controller) {
        m_timelineController = controller;
    }
    const Ptr<ITimelineController>& getTimelineController() const { return m_timelineController; }
    // Milliseconds of the animation being played (the base has none).
    virtual float getAnimationLength() const { return 0.0f; }

private:
    Ptr<ITimelineController> m_timelineController;
};

inline void ISceneNodeAnimator::setClip(int32_t index) {
    if (m_timelineController != nullptr) {
        m_timelineController->setCurrentClip(index);
    }
}

inline int32_t ISceneNodeAnimator::setClipByName(const char* name) {
    return m_timelineController != nullptr ? m_timelineController->setCurrentClip(name) : -1;
}

inline int32_t ISceneNodeAnimator::findClip(const char* name) const {
    return m_timelineController != nullptr ? m_timelineController->getClipIndex(name) : -1;
}

} // namespace vantor::scene
