#pragma once

#include "vantor/collada/CSceneNodeAnimatorSet.h"

// The animator of an animation layer that plays a clip: the engine's animator set over the animation set shared
// by all layers of a component, made by the game.
class CustomSceneNodeAnimatorSet : public vantor::collada::CSceneNodeAnimatorSet {
public:
    explicit CustomSceneNodeAnimatorSet(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet)
        : CSceneNodeAnimatorSet(animationSet) {}
};
