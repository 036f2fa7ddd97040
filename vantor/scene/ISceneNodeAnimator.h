#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IAttributeExchangingObject.h"

namespace vantor {
struct SEvent;
}

namespace vantor::scene {

class ISceneNode;

// Something that changes a scene node over time: the animation engine's clips, blenders and controllers.
// A node holds one reference on each of its animators and calls them from its animation steps.
class ISceneNodeAnimator : public virtual io::IAttributeExchangingObject {
public:
    // Advances the animator by elapsed milliseconds on the node (null for animators queued with the scene
    // manager that work on their own targets).
    virtual void animateNode(ISceneNode* node, float elapsedMs) = 0;
    // Applies the state at an absolute time in milliseconds.
    virtual void animateAbsolute(float /*timeMs*/) {}
    // A new animator of the same kind and state, for a cloned node; null when the animator cannot be cloned.
    virtual Ptr<ISceneNodeAnimator> createClone() = 0;
    virtual void onAttach(ISceneNode* /*node*/) {}
    virtual void onDetach(ISceneNode* /*node*/) {}

    // Whether the animator wants input events, and its event handling (true when it consumed the event).
    virtual bool isEventReceiverEnabled() const { return false; }
    virtual bool onEvent(const SEvent& /*event*/) { return false; }

    // The counted controller object the animator drives its targets through.
    void setController(const Ptr<IReferenceCounted>& controller) { m_controller = controller; }
    const Ptr<IReferenceCounted>& getController() const { return m_controller; }

private:
    Ptr<IReferenceCounted> m_controller;
};

} // namespace vantor::scene
