#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Three float components: x, y, z. As a matrix it is a translation.
class CVector3DAttribute : public CNumbersAttribute {
public:
    CVector3DAttribute(const char* name, const core::vector3df& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y, value.Z}, flag) {}

    // The identity with elements 12, 13, 14 set to x, y, z.
    core::matrix4 getMatrix() const override {
        core::matrix4 matrix;
        matrix.setTranslation(getVector3D());
        return matrix;
    }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR3D; }
    const wchar_t* getTypeName() const override { return L"vector3d"; }
};

} // namespace vantor::io
