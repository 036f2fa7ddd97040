/*
 * Keeps a current text beside a list of texts and works out the number by searching the list at
 * each call, so extending the list can change the number while the text stays.
 */
#include "vantor/io/CEnumAttribute.h"

#include "vantor/io/AttributeText.h"

#include <strings.h>

namespace vantor::io {

CEnumAttribute::CEnumAttribute(const char* name, const char* literal, const char* const* literals, bool flag)
    : IAttribute(name, flag) {
    setEnum(literal, literals);
}

int32_t CEnumAttribute::getInt() const {
    // The first match wins, so of entries that differ only in case the lowest index is answered.
    for (std::size_t i = 0; i < m_literals.size(); ++i) {
        if (strcasecmp(m_value.c_str(), m_literals[i].c_str()) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

core::stringw CEnumAttribute::getStringW() const {
    return widenText(m_value);
}

void CEnumAttribute::setInt(int32_t value) {
    if (value >= 0 && static_cast<std::size_t>(value) < m_literals.size()) {
        m_value = m_literals[static_cast<std::size_t>(value)];
    } else {
        m_value.clear();
    }
}

void CEnumAttribute::setFloat(float value) {
    setInt(truncateToInt(value));
}

void CEnumAttribute::setString(const char* text) {
    m_value = text != nullptr ? text : "";
}

void CEnumAttribute::setEnum(const char* literal, const char* const* literals) {
    if (literals != nullptr) {
        for (const char* const* entry = literals; *entry != nullptr; ++entry) {
            // The array carries no count, so it must end with a null pointer.
            m_literals.emplace_back(*entry);
        }
    }
    setString(literal);
}

} // namespace vantor::io
