#pragma once

#include "vantor/collada/CSceneNodeAnimatorSnapShot.h"

// The animator of an animator-tree layer marked "isnull": a snapshot over the component's animation set that
// holds the pose it was given instead of playing a clip.
class CustomSceneNodeNullAnimatorSet : public vantor::collada::CSceneNodeAnimatorSnapShot {
public:
    explicit CustomSceneNodeNullAnimatorSet(const vantor::Ptr<vantor::collada::CAnimationSet>& animationSet)
        : CSceneNodeAnimatorSnapShot(animationSet) {}
};
