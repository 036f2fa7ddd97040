#pragma once

#include "vantor/io/IAttribute.h"

namespace vantor::io {

// A text, narrow or wide as chosen at creation; only the text of its own mode is used. Numbers and
// booleans are read from the text (narrowed in wide mode). Bytes given to setBinary are kept as
// hexadecimal text in the narrow text whatever the mode, and getBinary always decodes that text.
class CStringAttribute : public IAttribute {
public:
    // Narrow mode; a null text counts as empty.
    CStringAttribute(const char* name, const char* value, bool flag);
    // Wide mode; a null text counts as empty.
    CStringAttribute(const char* name, const wchar_t* value, bool flag);

    int32_t getInt() const override;
    float getFloat() const override;
    // True when the text is "true", ignoring case.
    bool getBool() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    void getBinary(void* out, int32_t maxLength) const override;

    void setInt(int32_t value) override;
    void setFloat(float value) override;
    void setString(const char* text) override;
    void setStringW(const wchar_t* text) override;
    void setBinary(const void* bytes, int32_t count) override;

    E_ATTRIBUTE_VALUE_TYPE getType() const override { return EAVT_STRING; }
    const wchar_t* getTypeName() const override { return L"string"; }

    bool isWideMode() const { return m_wideMode; }

private:
    bool m_wideMode;
    core::stringc m_narrowText;
    core::stringw m_wideText;
};

} // namespace vantor::io
