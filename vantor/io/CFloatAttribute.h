#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A 32-bit float, written with six significant digits ("%g") and read with fast_atof_move.
class CFloatAttribute : public IAttribute {
public:
    CFloatAttribute(const char* name, float value, bool flag) : IAttribute(name, flag), m_value(value) {}

    // Toward zero; beyond the 32-bit range the nearest limit, NaN 0.
    int32_t getInt() const override;
    float getFloat() const override { return m_value; }
    bool getBool() const override { return m_value != 0.0f; }
    core::stringw getStringW() const override;

    void setInt(int32_t value) override { m_value = static_cast<float>(value); }
    void setFloat(float value) override { m_value = value; }
    void setString(const char* text) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_FLOAT; }
    const wchar_t* getTypeName() const override { return L"float"; }

private:
    float m_value;
};

} // namespace vantor::io
