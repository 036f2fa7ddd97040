#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A boolean: 1 or 0 as a number, "true" or "false" as text.
class CBoolAttribute : public IAttribute {
public:
    CBoolAttribute(const char* name, bool value, bool flag) : IAttribute(name, flag), m_value(value) {}

    int32_t getInt() const override { return m_value ? 1 : 0; }
    float getFloat() const override { return m_value ? 1.0f : 0.0f; }
    bool getBool() const override { return m_value; }
    core::stringw getStringW() const override { return m_value ? L"true" : L"false"; }

    void setInt(int32_t value) override { m_value = value != 0; }
    void setFloat(float value) override { m_value = value != 0.0f; }
    // True only for exactly "true"; every other text, "TRUE" included, is false.
    void setString(const char* text) override;
    void setBool(bool value) override { m_value = value; }

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_BOOL; }
    const wchar_t* getTypeName() const override { return L"bool"; }

private:
    bool m_value;
};

} // namespace vantor::io
