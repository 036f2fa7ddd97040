#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdarg>

namespace vantor {

// Levels the engine attaches to its messages. What a logger does with a level is the logger's business.
enum E_LOG_LEVEL : int {
    ELL_TRACE = 0,       // background work ("- TASK: creating loading task for texture: %s")
    ELL_INFORMATION = 1, // driver facts, notices
    ELL_WARNING = 2,
    ELL_ERROR = 3,
    ELL_NONE = 4, // answered when no logger is installed; as a logger's level it silences messages
};

// The one installable logger behind vantor::os::Printer.
class ILogSink : public IReferenceCounted {
public:
    virtual int getLogLevel() const = 0;
    virtual void setLogLevel(int level) = 0;
    virtual void log(const char* text, int level) = 0;
    // A message with a second text, such as a file or function name.
    virtual void logHint(const char* text, const char* hint, int level) = 0;
    virtual void logf(int level, const char* format, va_list arguments) = 0;
};

} // namespace vantor
