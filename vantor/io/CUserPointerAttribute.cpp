/*
 * Converts a raw pointer to a number or hexadecimal text, but never back.
 */
#include "vantor/io/CUserPointerAttribute.h"

#include "vantor/io/AttributeText.h"

#include <cinttypes>
#include <cstdio>

namespace vantor::io {

int32_t CUserPointerAttribute::getInt() const {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_value)));
}

core::stringc CUserPointerAttribute::getString() const {
    // Room for "0x", two digits per byte and the terminator: 19 characters with 8-byte pointers.
    char buffer[2 + 2 * sizeof(uintptr_t) + 1];
    std::snprintf(buffer, sizeof(buffer), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(m_value));
    return core::stringc(buffer);
}

// The text is ignored, even one that getString produced.
void CUserPointerAttribute::setString(const char* /*text*/) {
    m_value = nullptr;
}

void CUserPointerAttribute::writeTextTo(char* buffer, std::size_t size) const {
    copyText(getString(), buffer, size);
}

} // namespace vantor::io
