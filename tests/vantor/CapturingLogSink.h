#pragma once

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vantor::testing {

// A logger that keeps every message with its level, installed for the life of a scope.
class CapturingLogSink : public ILogSink {
public:
    struct Message {
        int level;
        std::string text;
        std::string hint;
    };

    int getLogLevel() const override { return m_level; }
    void setLogLevel(int level) override { m_level = level; }
    void log(const char* text, int level) override { messages.push_back({level, text, {}}); }
    void logHint(const char* text, const char* hint, int level) override { messages.push_back({level, text, hint}); }
    void logf(int level, const char* format, va_list arguments) override {
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        messages.push_back({level, buffer, {}});
    }

    // Whether a message with exactly this text was logged.
    bool contains(const std::string& text) const {
        for (const Message& message : messages) {
            if (message.text == text) {
                return true;
            }
        }
        return false;
    }

    std::vector<Message> messages;

private:
    int m_level = ELL_TRACE;
};

// Installs a fresh capturing logger and removes it again at the end of the scope.
class ScopedCapturingLogSink {
public:
    ScopedCapturingLogSink() : m_sink(new CapturingLogSink) { os::Printer::setLogger(m_sink.get()); }
    ~ScopedCapturingLogSink() { os::Printer::setLogger(nullptr); }
    ScopedCapturingLogSink(const ScopedCapturingLogSink&) = delete;
    ScopedCapturingLogSink& operator=(const ScopedCapturingLogSink&) = delete;

    CapturingLogSink& operator*() const { return *m_sink; }
    CapturingLogSink* operator->() const { return m_sink.get(); }

private:
    Ptr<CapturingLogSink> m_sink;
};

} // namespace vantor::testing
