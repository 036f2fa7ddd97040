/*
 * Writes an integer as text and sets it from a float or text through the shared conversion
 * helpers.
 */
#include "vantor/io/CIntAttribute.h"

#include "vantor/io/AttributeText.h"

namespace vantor::io {

core::stringw CIntAttribute::getStringW() const {
    return widenText(formatInt(m_value));
}

void CIntAttribute::setFloat(float value) {
    m_value = truncateToInt(value);
}

void CIntAttribute::setString(const char* text) {
    m_value = parseInt(text);
}

} // namespace vantor::io
