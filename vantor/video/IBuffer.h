#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {

// A GPU buffer of vertex or index data with an optional client copy.
class IBuffer : public virtual IReferenceCounted {};

} // namespace vantor::video
