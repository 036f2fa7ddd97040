#pragma once

#include "vantor/io/CStringAttribute.h"

namespace vantor::io {

// Bytes, held as a narrow-mode text of lower-case hexadecimal pairs.
class CBinaryAttribute : public CStringAttribute {
public:
    CBinaryAttribute(const char* name, const void* bytes, int32_t count, bool flag)
        : CStringAttribute(name, static_cast<const char*>(nullptr), flag) {
        setBinary(bytes, count);
    }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_BINARY; }
    const wchar_t* getTypeName() const override { return L"binary"; }
};

} // namespace vantor::io
