#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {

// An image held in memory.
class CImage : public virtual IReferenceCounted {};

} // namespace vantor::video
