#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Nine float components: corners A, B and C, x, y, z each.
class CTriangleAttribute : public CNumbersAttribute {
public:
    CTriangleAttribute(const char* name, const core::triangle3df& value, bool flag)
        : CNumbersAttribute(name,
                            {value.pointA.X, value.pointA.Y, value.pointA.Z, value.pointB.X, value.pointB.Y,
                             value.pointB.Z, value.pointC.X, value.pointC.Y, value.pointC.Z},
                            flag) {}

    // The plane through the three corners, its normal (B - A) × (C - A) of length 1; a degenerate
    // triangle gives the normal (0, 0, 0) and distance 0.
    core::plane3df getPlane() const override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_TRIANGLE; }
    const wchar_t* getTypeName() const override { return L"triangle"; }
};

} // namespace vantor::io
