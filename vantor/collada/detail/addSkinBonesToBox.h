#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"

#include <cstdint>

namespace vantor::collada {
class CSkinData;
}

namespace vantor::collada::detail {

// Merges into box where the skin's bones are, over every bone with a matrix (bone i's absolute matrix is
// boneMatrices[i], null when its node is missing): with bone boxes, the two corners of each bone's box
// transformed by its matrix and re-ordered per axis (not the hull of all eight corners); without, each bone's
// translation. The bone count is taken at its full width.
void addSkinBonesToBox(const CSkinData& skin, const core::matrix4* const* boneMatrices, uint32_t boneMatrixCount,
                       core::aabbox3df& box);

} // namespace vantor::collada::detail
