#pragma once

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

// The animator of an "additive" node of the animator tree: a blender whose children add up with their weights
// as they are.
class CustomSceneNodeAnimatorAdditive : public vantor::collada::CSceneNodeAnimatorBlender {
public:
    CustomSceneNodeAnimatorAdditive() { getBlender().setAdditive(true); }
};
