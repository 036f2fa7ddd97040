#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four float components: x, y, z, w.
class CVector4DAttribute : public CNumbersAttribute {
public:
    CVector4DAttribute(const char* name, const core::vector4df& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y, value.Z, value.W}, flag) {}

    // The identity with elements 12, 13, 14, 15 set to x, y, z, w.
    core::matrix4 getMatrix() const override {
        core::matrix4 matrix;
        matrix[12] = floatAt(0);
        matrix[13] = floatAt(1);
        matrix[14] = floatAt(2);
        matrix[15] = floatAt(3);
        return matrix;
    }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR4D; }
    const wchar_t* getTypeName() const override { return L"vector4d"; }
};

} // namespace vantor::io
