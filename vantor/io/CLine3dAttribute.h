#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Six float components: start x, y, z, end x, y, z.
class CLine3dAttribute : public CNumbersAttribute {
public:
    CLine3dAttribute(const char* name, const core::line3df& value, bool flag)
        : CNumbersAttribute(name, {value.start.X, value.start.Y, value.start.Z, value.end.X, value.end.Y, value.end.Z},
                            flag) {}

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_LINE3D; }
    const wchar_t* getTypeName() const override { return L"line3d"; }
};

} // namespace vantor::io
