#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Three integer components: x, y, z.
class CVector3DIAttribute : public CNumbersAttribute {
public:
    CVector3DIAttribute(const char* name, const core::vector3di& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y, value.Z}, flag) {}

    // The identity, whatever the value.
    core::matrix4 getMatrix() const override { return core::matrix4(); }
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR3DI; }
    const wchar_t* getTypeName() const override { return L"vector3di"; }
};

} // namespace vantor::io
