#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Two integer components: x, y.
class CVector2DIAttribute : public CNumbersAttribute {
public:
    CVector2DIAttribute(const char* name, const core::vector2di& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y}, flag) {}

    // The identity, whatever the value.
    core::matrix4 getMatrix() const override { return core::matrix4(); }
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR2DI; }
    const wchar_t* getTypeName() const override { return L"vector2di"; }
};

} // namespace vantor::io
