#pragma once

#include <cstdint>

namespace vantor::video::detail {

// The version in a GL_VERSION text as major x 100 + minor: the numbers "%u.%u" from the first decimal digit
// on (bytes with the top bit set are skipped like any other); 0 when the text holds no number.
uint32_t parseGLVersion(const char* text);

// The driver build of an old PowerVR MBX: the number directly after the first "(" of the version text; -1
// when there is none.
int parseParenthesisedNumber(const char* text);

} // namespace vantor::video::detail
