/*
 * Sets the boolean from text, reading null as false.
 */
#include "vantor/io/CBoolAttribute.h"

#include <cstring>

namespace vantor::io {

void CBoolAttribute::setString(const char* text) {
    m_value = text != nullptr && std::strcmp(text, "true") == 0;
}

} // namespace vantor::io
