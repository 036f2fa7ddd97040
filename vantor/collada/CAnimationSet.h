#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::collada {

// The animation libraries an animator plays from, shared by counted references. Its libraries and channels
// come with the animation engine.
class CAnimationSet : public virtual IReferenceCounted {};

} // namespace vantor::collada
