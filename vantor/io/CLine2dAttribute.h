#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four float components: start x, y, end x, y.
class CLine2dAttribute : public CNumbersAttribute {
public:
    CLine2dAttribute(const char* name, const core::line2df& value, bool flag)
        : CNumbersAttribute(name, {value.start.X, value.start.Y, value.end.X, value.end.Y}, flag) {}

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_LINE2D; }
    const wchar_t* getTypeName() const override { return L"line2d"; }
};

} // namespace vantor::io
