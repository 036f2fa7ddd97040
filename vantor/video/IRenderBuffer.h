#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {

// Counted storage for one attachment of an off-screen render target.
class IRenderBuffer : public virtual IReferenceCounted {};

} // namespace vantor::video
