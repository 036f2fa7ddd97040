#pragma once

#include "vantor/io/CNumbersAttribute.h"

namespace vantor::io {

// Six float components: the minimum corner x, y, z, then the maximum corner.
class CBBoxAttribute : public CNumbersAttribute {
public:
    CBBoxAttribute(const char* name, const core::aabbox3df& value, bool flag)
        : CNumbersAttribute(
              name,
              {value.MinEdge.X, value.MinEdge.Y, value.MinEdge.Z, value.MaxEdge.X, value.MaxEdge.Y, value.MaxEdge.Z},
              flag) {}

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_BBOX; }
    const wchar_t* getTypeName() const override { return L"box3d"; }
};

} // namespace vantor::io
