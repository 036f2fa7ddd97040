#pragma once

#include "vantor/ILogSink.h"

namespace vantor::os {

// The engine's logging front end: every engine message goes to the one installed logger with its level.
// No logger is installed by default, and then every operation returns without effect.
class Printer {
public:
    static void log(const char* text, int level);
    static void logHint(const char* text, const char* hint, int level);
    static void logf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A message at level 1.
    static void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void setLogLevel(int level);
    // The logger's level; ELL_NONE when no logger is installed.
    static int getLogLevel();

    // Installs a logger (the printer keeps a reference) or, with null, removes it. The engine device sets
    // it when it is created and clears it when it is destroyed, while no other thread logs.
    static void setLogger(ILogSink* logger);
    static ILogSink* getLogger();
};

} // namespace vantor::os
