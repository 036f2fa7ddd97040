/*
 * Stores a rectangle as four numbers in the shared number list, adding just the type tag and type
 * name.
 */
#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Four integer components: upper-left x, y, lower-right x, y.
class CRectAttribute : public CNumbersAttribute {
public:
    // The order fixes the layout: corners (1, 2) and (30, 40) are kept as 1, 2, 30, 40.
    CRectAttribute(const char* name, const core::rect<int32_t>& value, bool flag)
        : CNumbersAttribute(
              name,
              {value.UpperLeftCorner.X, value.UpperLeftCorner.Y, value.LowerRightCorner.X, value.LowerRightCorner.Y},
              flag) {}

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_RECT; }
    const wchar_t* getTypeName() const override { return L"rect"; }
};

} // namespace vantor::io
