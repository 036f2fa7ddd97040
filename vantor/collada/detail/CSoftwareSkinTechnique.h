#pragma once

#include "vantor/collada/detail/ISkinTechnique.h"

namespace vantor::collada::detail {

// Skins on the processor.
class CSoftwareSkinTechnique : public ISkinTechnique {
public:
    using ISkinTechnique::ISkinTechnique;
    bool isSoftware() const override { return true; }
};

} // namespace vantor::collada::detail
