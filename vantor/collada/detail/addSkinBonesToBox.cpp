/*
 * Grows the caller's box bone by bone and never resets it, so whatever it already held stays
 * enclosed.
 */
#include "vantor/collada/detail/addSkinBonesToBox.h"

#include "vantor/collada/CSkinData.h"

namespace vantor::collada::detail {

void addSkinBonesToBox(const CSkinData& skin, const core::matrix4* const* boneMatrices, uint32_t boneMatrixCount,
                       core::aabbox3df& box) {
    const bool boxes = skin.hasBoneBoxes();
    // Bounded by both counts, so neither the matrix array nor the skin's bones are read past their
    // end.
    for (uint32_t bone = 0; bone < boneMatrixCount && bone < skin.getBoneCount(); ++bone) {
        const core::matrix4* matrix = boneMatrices[bone];
        if (matrix == nullptr) {
            continue;
        }
        if (boxes) {
            // A copy, because the transform works in place.
            core::aabbox3df corners = skin.getBoneBox(bone);
            matrix->transformBox(corners);
            box.addInternalPoint(corners.MinEdge);
            box.addInternalPoint(corners.MaxEdge);
        } else {
            box.addInternalPoint(matrix->getTranslation());
        }
    }
}

} // namespace vantor::collada::detail
