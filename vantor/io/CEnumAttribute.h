#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A literal out of a list of literals. The current literal is any text (it is not checked against
// the list); as a number it is its position in the list, compared ignoring case, or -1.
class CEnumAttribute : public IAttribute {
public:
    // Built empty, then given its literal and literals as setEnum gives them.
    CEnumAttribute(const char* name, const char* literal, const char* const* literals, bool flag);

    int32_t getInt() const override;
    float getFloat() const override { return static_cast<float>(getInt()); }
    // The index is not 0, so an unknown literal (-1) is true.
    bool getBool() const override { return getInt() != 0; }
    core::stringc getString() const override { return m_value; }
    core::stringw getStringW() const override;
    const char* getEnum() const override { return m_value.c_str(); }

    // Selects literals[value], or the empty text when the index is out of range.
    void setInt(int32_t value) override;
    void setFloat(float value) override;
    void setString(const char* text) override;
    // Appends the texts of literals (when not null) to the list, which keeps its earlier entries,
    // then takes the literal as the current value.
    void setEnum(const char* literal, const char* const* literals) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_ENUM; }
    const wchar_t* getTypeName() const override { return L"enum"; }

    const StringCArray& getLiterals() const { return m_literals; }

private:
    core::stringc m_value;
    StringCArray m_literals;
};

} // namespace vantor::io
