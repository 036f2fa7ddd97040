#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::scene {

// The view-frustum culler a scene manager culls its graph with. Only constructed so far.
class CSceneGraphCuller : public virtual IReferenceCounted {};

} // namespace vantor::scene
