#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A 32-bit signed integer, written as "%d" and read as atoi reads it.
class CIntAttribute : public IAttribute {
public:
    CIntAttribute(const char* name, int32_t value, bool flag) : IAttribute(name, flag), m_value(value) {}

    int32_t getInt() const override { return m_value; }
    float getFloat() const override { return static_cast<float>(m_value); }
    bool getBool() const override { return m_value != 0; }
    core::stringw getStringW() const override;

    void setInt(int32_t value) override { m_value = value; }
    // Toward zero; beyond the 32-bit range the nearest limit, NaN 0.
    void setFloat(float value) override;
    void setString(const char* text) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_INT; }
    const wchar_t* getTypeName() const override { return L"int"; }

private:
    int32_t m_value;
};

} // namespace vantor::io
