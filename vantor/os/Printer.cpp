/*
 * Forwards logging calls to one process-wide sink held in an atomic pointer. Each call loads the
 * pointer once, so the null test and the forwarded call use the same sink; with none installed,
 * formatting arguments are never read.
 */
#include "vantor/os/Printer.h"

#include <atomic>

namespace vantor::os {

namespace {
std::atomic<ILogSink*> g_logger{nullptr};

inline ILogSink* logger() {
    return g_logger.load(std::memory_order_acquire);
}
} // namespace

void Printer::log(const char* text, int level) {
    if (ILogSink* sink = logger()) {
        sink->log(text, level);
    }
}

void Printer::logHint(const char* text, const char* hint, int level) {
    if (ILogSink* sink = logger()) {
        sink->logHint(text, hint, level);
    }
}

void Printer::logf(int level, const char* format, ...) {
    if (ILogSink* sink = logger()) {
        va_list arguments;
        va_start(arguments, format);
        sink->logf(level, format, arguments);
        va_end(arguments);
    }
}

void Printer::logError(const char* format, ...) {
    if (ILogSink* sink = logger()) {
        va_list arguments;
        va_start(arguments, format);
        sink->logf(ELL_INFORMATION, format, arguments);
        va_end(arguments);
    }
}

void Printer::setLogLevel(int level) {
    if (ILogSink* sink = logger()) {
        sink->setLogLevel(level);
    }
}

int Printer::getLogLevel() {
    ILogSink* sink = logger();
    return sink != nullptr ? sink->getLogLevel() : ELL_NONE;
}

void Printer::setLogger(ILogSink* newLogger) {
    // Grabbing the new logger before dropping the old one matters when the same logger is
    // installed again: a count of 1 goes to 2 and back to 1, never to 0.
    if (newLogger != nullptr) {
        newLogger->grab();
    }
    ILogSink* previous = g_logger.exchange(newLogger, std::memory_order_acq_rel);
    if (previous != nullptr) {
        previous->drop();
    }
}

ILogSink* Printer::getLogger() {
    // No reference is added for the caller.
    return logger();
}

} // namespace vantor::os
