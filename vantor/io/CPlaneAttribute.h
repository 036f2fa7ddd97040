#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four float components: the normal x, y, z, then the distance D.
class CPlaneAttribute : public CNumbersAttribute {
public:
    CPlaneAttribute(const char* name, const core::plane3df& value, bool flag)
        : CNumbersAttribute(name, {value.Normal.X, value.Normal.Y, value.Normal.Z, value.D}, flag) {}

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_PLANE; }
    const wchar_t* getTypeName() const override { return L"plane"; }
};

} // namespace vantor::io
