/*
 * Holds a list of wide texts as one attribute value, read and replaced only as a whole.
 */
#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A list of wide texts, kept as its own copy.
class CStringWArrayAttribute : public IAttribute {
public:
    CStringWArrayAttribute(const char* name, const StringWArray& value, bool flag)
        : IAttribute(name, flag), m_value(value) {}

    // Returned by value: changing the result leaves the attribute alone until the list is passed
    // to setStringWArray.
    StringWArray getStringWArray() const override { return m_value; }
    void setStringWArray(const StringWArray& list) override { m_value = list; }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_STRINGWARRAY; }
    const wchar_t* getTypeName() const override { return L"stringwarray"; }

private:
    StringWArray m_value;
};

} // namespace vantor::io
