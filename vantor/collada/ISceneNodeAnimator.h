#pragma once

#include "vantor/scene/ISceneNodeAnimator.h"

namespace vantor::collada {

// Base of every keyed-animation animator of the animation engine: animator sets, blenders and the game's
// animator classes. The state it shares (tree cookie, sampling mode, events) comes with the animation engine.
class ISceneNodeAnimator : public scene::ISceneNodeAnimator {};

} // namespace vantor::collada
