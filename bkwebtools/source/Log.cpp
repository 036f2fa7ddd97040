#include "bkwebtools/source/Log.h"

#include <cstdarg>
#include <cstdio>

namespace bkwt {

const char* LogLevelName(unsigned level) {
    static const char* const kNames[] = {"", "FATAL", "MAJOR", "MINOR", "INFO", "VERBOSE"};
    return kNames[level < 5 ? level : 5];
}

int Log(unsigned level, const char* format, ...) {
    if (level > kLibraryLogLevel) {
        return 0;
    }
    int written = std::printf("[BKWT_%s] ", LogLevelName(level));
    va_list arguments;
    va_start(arguments, format);
    written += std::vprintf(format, arguments);
    va_end(arguments);
    written += std::printf("\n");
    return written;
}

} // namespace bkwt
