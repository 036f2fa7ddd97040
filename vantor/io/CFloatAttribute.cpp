/*
 * Converts a float to an integer and to and from text; six digits lose precision: 0.1234567
 * becomes "0.123457".
 */
#include "vantor/io/CFloatAttribute.h"

#include "vantor/io/AttributeText.h"

namespace vantor::io {

int32_t CFloatAttribute::getInt() const {
    return truncateToInt(m_value);
}

core::stringw CFloatAttribute::getStringW() const {
    return widenText(formatFloat(m_value));
}

void CFloatAttribute::setString(const char* text) {
    m_value = parseFloat(text);
}

} // namespace vantor::io
