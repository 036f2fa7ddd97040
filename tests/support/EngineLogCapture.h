#pragma once

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace tests {

// Keeps the engine's log lines while it is installed.
class EngineLogCapture : public vantor::ILogSink {
public:
    // The capture's own reference keeps the printer from deleting it: it lives on the stack.
    EngineLogCapture() {
        grab();
        vantor::os::Printer::setLogger(this);
    }
    ~EngineLogCapture() override { vantor::os::Printer::setLogger(nullptr); }
    int getLogLevel() const override { return vantor::ELL_TRACE; }
    void setLogLevel(int /*level*/) override {}
    void log(const char* text, int /*level*/) override { lines += text; }
    void logHint(const char* text, const char* /*hint*/, int /*level*/) override { lines += text; }
    void logf(int /*level*/, const char* format, va_list arguments) override {
        char line[512];
        std::vsnprintf(line, sizeof(line), format, arguments);
        lines += line;
    }
    // How often the text stands in the lines.
    int Count(const std::string& text) const {
        int count = 0;
        for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    std::string lines;
};

} // namespace tests
