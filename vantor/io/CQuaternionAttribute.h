#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four float components: X, Y, Z, W.
class CQuaternionAttribute : public CNumbersAttribute {
public:
    CQuaternionAttribute(const char* name, const core::quaternion& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y, value.Z, value.W}, flag) {}

    // The rotation matrix of the quaternion as it stands (not normalised), without translation.
    core::matrix4 getMatrix() const override {
        core::matrix4 matrix;
        matrix.setRotationFromQuaternion(getQuaternion());
        return matrix;
    }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_QUATERNION; }
    const wchar_t* getTypeName() const override { return L"quaternion"; }
};

} // namespace vantor::io
