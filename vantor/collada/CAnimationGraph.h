#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::collada {

// An animation graph of a package. Packages keep a slot per graph their record counts; nothing fills the slots
// yet.
class CAnimationGraph : public IReferenceCounted {};

} // namespace vantor::collada
