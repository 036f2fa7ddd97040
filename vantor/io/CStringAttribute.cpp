/*
 * Keeps one text in narrow or wide form and converts at the edges. The getters and setters for
 * numbers go through getString and setString, so the mode test sits in the four text methods
 * alone. The binary pair bypasses the mode and works on the narrow text.
 */
#include "vantor/io/CStringAttribute.h"

#include "vantor/io/AttributeText.h"

#include <strings.h>

namespace vantor::io {

CStringAttribute::CStringAttribute(const char* name, const char* value, bool flag)
    : IAttribute(name, flag), m_wideMode(false), m_narrowText(value != nullptr ? value : "") {}

CStringAttribute::CStringAttribute(const char* name, const wchar_t* value, bool flag)
    : IAttribute(name, flag), m_wideMode(true), m_wideText(value != nullptr ? value : L"") {}

int32_t CStringAttribute::getInt() const {
    return parseInt(getString().c_str());
}

float CStringAttribute::getFloat() const {
    return parseFloat(getString().c_str());
}

// Only the word counts: "TRUE" gives true, while "1" and "yes" give false.
bool CStringAttribute::getBool() const {
    return strcasecmp(getString().c_str(), "true") == 0;
}

core::stringc CStringAttribute::getString() const {
    return m_wideMode ? narrowText(m_wideText) : m_narrowText;
}

core::stringw CStringAttribute::getStringW() const {
    return m_wideMode ? m_wideText : widenText(m_narrowText);
}

void CStringAttribute::getBinary(void* out, int32_t maxLength) const {
    decodeHex(m_narrowText, out, maxLength);
}

// The number is stored as text, so it lands in whichever text the mode uses.
void CStringAttribute::setInt(int32_t value) {
    setString(formatInt(value).c_str());
}

void CStringAttribute::setFloat(float value) {
    setString(formatFloat(value).c_str());
}

void CStringAttribute::setString(const char* text) {
    if (m_wideMode) {
        m_wideText = widenText(text);
    } else {
        m_narrowText = text != nullptr ? text : "";
    }
}

void CStringAttribute::setStringW(const wchar_t* text) {
    if (m_wideMode) {
        m_wideText = text != nullptr ? text : L"";
    } else {
        m_narrowText = narrowText(text);
    }
}

// In narrow mode this replaces the text itself, so getString returns the hexadecimal digits
// afterwards.
void CStringAttribute::setBinary(const void* bytes, int32_t count) {
    m_narrowText = encodeHex(bytes, count);
}

} // namespace vantor::io
