#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/SAlignedAllocator.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// What a skinned mesh and its two skinning techniques share: which derived values are stale, the bone matrix
// palette and where the bone nodes keep their absolute matrices.
struct SSkinState {
    // Flag bits.
    static constexpr uint32_t kPaletteStale = 0x1;
    static constexpr uint32_t kBoxStale = 0x8;
    static constexpr uint32_t kBoneNodesStale = 0x10000;
    // What an animation step marks (the low 16 bits), and what binding to a new root marks.
    static constexpr uint32_t kAnimated = 0xFFFF;
    static constexpr uint32_t kAll = 0xFFFFFFFF;

    bool isStale(uint32_t bit) const { return (flags & bit) != 0; }
    void mark(uint32_t bits) { flags |= bits; }
    void clear(uint32_t bits) { flags &= ~bits; }

    uint32_t flags = 0;
    // Bone i's absolute matrix times its inverse bind matrix, one per bone, 16-byte aligned for vector code.
    std::vector<core::matrix4, core::SAlignedAllocator<core::matrix4, 16>> palette;
    // The absolute matrix of the node that drives bone i; null when no node under the root has its name.
    std::vector<const core::matrix4*> boneMatrices;
};

} // namespace vantor::collada
