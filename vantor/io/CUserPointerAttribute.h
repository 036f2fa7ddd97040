#pragma once

#include "vantor/io/IAttribute.h"

#include <cstddef>

namespace vantor::io {

// An untyped pointer of the program's full width. Its narrow text shows the address in hexadecimal;
// text never becomes a pointer: setting one from any text gives null, so a file cannot plant an
// address.
class CUserPointerAttribute : public IAttribute {
public:
    CUserPointerAttribute(const char* name, void* value, bool flag) : IAttribute(name, flag), m_value(value) {}

    // The low 32 bits of the address.
    int32_t getInt() const override;
    bool getBool() const override { return m_value != nullptr; }
    // "0x" and the address in lower-case hexadecimal; the wide text stays empty.
    core::stringc getString() const override;
    void* getUserPointer() const override { return m_value; }

    void setString(const char* text) override;
    void setUserPointer(void* pointer) override { m_value = pointer; }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_USERPOINTER; }
    const wchar_t* getTypeName() const override { return L"userPointer"; }

    // The narrow text into a buffer of that size, cut to fit and always terminated (unless the size is 0).
    void writeTextTo(char* buffer, std::size_t size) const;

private:
    void* m_value;
};

} // namespace vantor::io
