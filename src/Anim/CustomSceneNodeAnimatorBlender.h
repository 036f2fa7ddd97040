#pragma once

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

// The animator of a blend node of the animator tree ("blend", "mesh", "blend2d", "directional",
// "directional_master", "circular"): the engine's blender, its children weighted and normalised.
class CustomSceneNodeAnimatorBlender : public vantor::collada::CSceneNodeAnimatorBlender {
public:
    CustomSceneNodeAnimatorBlender() = default;
};
