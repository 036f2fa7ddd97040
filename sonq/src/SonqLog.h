#pragma once

#include <functional>
#include <string>

namespace sonq {

// Warning levels of the engine's messages: 1 errors and failed assertions, 2 information, 3 and 4 calls
// with bad arguments.
constexpr int kLogError = 1;
constexpr int kLogInfo = 2;
constexpr int kLogBadCall = 3;
constexpr int kLogBadValue = 4;

// Prints "[SONQ W<level>] " and the formatted message as one line of the program's log.
__attribute__((format(printf, 2, 3))) void Log(int level, const char* format, ...);
// A failed assertion: "[SONQ W1] Assertion failed (<function>:<line>): <text>", the place being the
// caller's. It never stops the program; the caller goes on with its fallback.
void LogAssertion(const char* text, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE());

// Where the lines go (each without its line end); an empty sink restores the standard output. Tests
// capture the engine's messages with it.
using LogSink = std::function<void(const std::string& line)>;
void SetLogSink(LogSink sink);

} // namespace sonq
