/*
 * Formats a log line for up to two receivers, the optional observer and standard output. The
 * observer is served first and is not subject to the level limit.
 */
#include "bkwebtools/source/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace bkwt {

namespace {

std::atomic<LogObserver> s_logObserver{nullptr};

void TellObserver(LogObserver observer, unsigned level, const char* format, va_list arguments) {
    va_list measure;
    // The measuring pass uses up its argument list, so it works on a copy and leaves the original
    // for the second pass.
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        return;
    }
    // The count from vsnprintf leaves out the terminating zero, hence the extra byte.
    std::vector<char> line(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, arguments);
    observer(level, line.data());
}

} // namespace

void SetLogObserver(LogObserver observer) {
    s_logObserver.store(observer, std::memory_order_release);
}

const char* LogLevelName(unsigned level) {
    static const char* const kNames[] = {"", "FATAL", "MAJOR", "MINOR", "INFO", "VERBOSE"};
    return kNames[level < 5 ? level : 5];
}

int Log(unsigned level, const char* format, ...) {
    if (const LogObserver observer = s_logObserver.load(std::memory_order_acquire); observer != nullptr) {
        va_list arguments;
        va_start(arguments, format);
        TellObserver(observer, level, format, arguments);
        va_end(arguments);
    }
    // With kLibraryLogLevel at 0, LOG_FATAL (1) and every higher level stop here.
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
