#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::collada::detail {

// Which channels of an animation set take part in a pass; shared by counted references. Its channel mask
// comes with the animation engine.
class CAnimationFilter : public virtual IReferenceCounted {};

} // namespace vantor::collada::detail
