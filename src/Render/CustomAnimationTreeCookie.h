#pragma once

#include "vantor/collada/CAnimationTreeCookie.h"
#include "vantor/collada/ISceneNodeAnimator.h"
#include "vantor/scene/ISceneNode.h"

// The tree cookie through which an animation component binds the channels of its animator tree to its scene
// node: the engine's cookie of the tree's root animator, bound to no node until BindTargets.
class CustomAnimationTreeCookie : public vantor::collada::CAnimationTreeCookie {
public:
    explicit CustomAnimationTreeCookie(const vantor::Ptr<vantor::collada::ISceneNodeAnimator>& rootAnimator)
        : CAnimationTreeCookie(nullptr, *rootAnimator) {}
    // The same from the animation set the tree's layers play, which a root without children cannot give.
    explicit CustomAnimationTreeCookie(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet)
        : CAnimationTreeCookie(nullptr, animationSet) {}

    // Binds every channel to its target under the node; the node is held for the call.
    void BindTargets(const vantor::Ptr<vantor::scene::ISceneNode>& node) { bindTargets(node.get()); }
};
