#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Two float components: x, y.
class CVector2DAttribute : public CNumbersAttribute {
public:
    CVector2DAttribute(const char* name, const core::vector2df& value, bool flag)
        : CNumbersAttribute(name, {value.X, value.Y}, flag) {}

    // The identity, whatever the value.
    core::matrix4 getMatrix() const override { return core::matrix4(); }
    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_VECTOR2D; }
    const wchar_t* getTypeName() const override { return L"vector2d"; }
};

} // namespace vantor::io
