#pragma once

#include "vantor/collada/CSceneNodeAnimatorTrackBlender.h"

// The animator of a "mixer" node of the animator tree: the engine's track blender, whose second input is
// weighted per channel by the filter the component gives it.
class CustomSceneNodeAnimatorMixer : public vantor::collada::CSceneNodeAnimatorTrackBlender {
public:
    CustomSceneNodeAnimatorMixer() = default;
};
