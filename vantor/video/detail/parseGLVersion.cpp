/*
 * Pulls numbers out of driver version strings with sscanf, each function returning a fixed
 * fallback when it finds none.
 */
#include "vantor/video/detail/parseGLVersion.h"

#include <cstdio>
#include <cstring>

namespace vantor::video::detail {

uint32_t parseGLVersion(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    while (*text != '\0' && !(*text >= '0' && *text <= '9')) {
        ++text;
    }
    unsigned major = 0;
    unsigned minor = 0;
    const int read = std::sscanf(text, "%u.%u", &major, &minor);
    // A missing minor part stays 0: "OpenGL ES 3.2" gives 302, and a bare "3" gives 300.
    return read >= 1 ? major * 100 + minor : 0;
}

int parseParenthesisedNumber(const char* text) {
    const char* open = text != nullptr ? std::strchr(text, '(') : nullptr;
    int number = 0;
    if (open == nullptr || std::sscanf(open + 1, "%d", &number) != 1) {
        return -1;
    }
    return number;
}

} // namespace vantor::video::detail
