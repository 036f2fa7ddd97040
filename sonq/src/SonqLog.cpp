/*
 * Turns engine messages into single lines and hands each to the installed sink, or to standard
 * output when the sink is empty. Log and LogAssertion both end in Emit, which shares one mutex
 * with SetLogSink, so a sink is never replaced while it runs.
 */
#include "sonq/src/SonqLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace sonq {
namespace {

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

void Emit(const std::string& line) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    // The sink runs with the mutex held, so it must not log or call SetLogSink itself.
    if (Sink()) {
        Sink()(line);
        return;
    }
    // One write per line, so lines of several threads never interleave.
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string Prefix(int level) {
    return "[SONQ W" + std::to_string(level) + "] ";
}

} // namespace

void Log(int level, const char* format, ...) {
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // A message longer than 511 characters is cut there.
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    Emit(Prefix(level) + message);
}

void LogAssertion(const char* text, const char* function, int line) {
    Emit(Prefix(kLogError) + "Assertion failed (" + function + ":" + std::to_string(line) + "): " + text);
}

void SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Sink() = std::move(sink);
}

} // namespace sonq
