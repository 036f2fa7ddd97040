#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four integer components: x, y, z, w.
class CVector4DIAttribute : public CNumbersAttribute {
public:
    CVector4DIAttribute(const char* name, const core::vector4di& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y, value.Z, value.W}, flag) {}

    // The identity, whatever the value.
    core::matrix4 getMatrix() const override { return core::matrix4(); }
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR4DI; }
    const wchar_t* getTypeName() const override { return L"vector4di"; }
};

} // namespace vantor::io
