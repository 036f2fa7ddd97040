#pragma once

#include "vantor/core/CMatrix4.h"

namespace vantor::core {

// The product of two affine transforms, both column-major with the translation in elements 12 to 14: the 3x3
// parts multiply, out's translation is a's 3x3 part applied to b's translation plus a's translation, and the
// last row is (0, 0, 0, 1) whatever the operands hold there. The result applies b first, then a. out may be
// either operand.
inline void rowMatrixProduct34(matrix4& out, const matrix4& a, const matrix4& b) {
    out = matrix4::affineProduct(a, b);
}

} // namespace vantor::core
