#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::io {

// A container of named, typed attribute values through which engine objects save and load
// themselves. Its operations arrive with the container itself; until then no file system makes one.
class IAttributes : public IReferenceCounted {};

} // namespace vantor::io
