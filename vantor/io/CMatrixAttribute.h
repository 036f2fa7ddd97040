/*
 * Keeps a 4x4 matrix as sixteen float components, so that storage, text form and the other
 * conversions come from CNumbersAttribute, and replaces the quaternion reading.
 */
#pragma once

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Sixteen float components: matrix elements 0 to 15.
class CMatrixAttribute : public CNumbersAttribute {
public:
    CMatrixAttribute(const char* name, const core::matrix4& value, bool flag)
        : CNumbersAttribute(name,
                            {value[0], value[1], value[2], value[3], value[4], value[5], value[6], value[7], value[8],
                             value[9], value[10], value[11], value[12], value[13], value[14], value[15]},
                            flag) {}

    // The matrix's rotation.
    core::quaternion getQuaternion() const override {
        core::quaternion rotation;
        // The inherited getQuaternion would take components 0 to 3 as x, y, z and w, but here they
        // are matrix elements, so the matrix is rebuilt first.
        QuaternionFromMatrix(rotation, getMatrix());
        return rotation;
    }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_MATRIX; }
    const wchar_t* getTypeName() const override { return L"matrix"; }
};

} // namespace vantor::io
