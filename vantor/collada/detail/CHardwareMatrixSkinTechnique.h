#pragma once

#include "vantor/collada/detail/ISkinTechnique.h"

namespace vantor::collada::detail {

// Skins on the GPU with a bone matrix palette.
class CHardwareMatrixSkinTechnique : public ISkinTechnique {
public:
    using ISkinTechnique::ISkinTechnique;
    bool isSoftware() const override { return false; }
};

} // namespace vantor::collada::detail
