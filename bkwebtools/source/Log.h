#pragma once

namespace bkwt {

// Levels of the library's log lines.
enum LogLevel : unsigned {
    LOG_FATAL = 1,
    LOG_MAJOR = 2,
    LOG_MINOR = 3,
    LOG_INFO = 4,
    LOG_VERBOSE = 5,
};

// The library's log level: 0, so nothing the library or the store writes is printed.
constexpr unsigned kLibraryLogLevel = 0;

// The printed name of a level: "" for 0, "FATAL" .. "VERBOSE", and "VERBOSE" above 5.
const char* LogLevelName(unsigned level);

// Prints "[BKWT_<level name>] ", the formatted message and a newline on standard output when the level
// is not above the library's log level. Answers the characters printed (0 when suppressed).
int Log(unsigned level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sees every line Log is given, whatever the library's level, formatted without the level prefix: lets a
// test follow what the library and the store report. Null (the default): none.
using LogObserver = void (*)(unsigned level, const char* line);
void SetLogObserver(LogObserver observer);

} // namespace bkwt
