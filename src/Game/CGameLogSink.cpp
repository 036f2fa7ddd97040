#include "Game/CGameLogSink.h"

#include "vantor/os/Printer.h"

#include <stdio.h>

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kGameLogFormatBuffer = 1024;

// The text without the line feeds and carriage returns it ends with: a message is one line of the log.
std::size_t TrimmedLength(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        --length;
    }
    return length;
}

} // namespace

CGameLogSink::CGameLogSink(std::FILE* output) : m_output(output) {}

int CGameLogSink::getLogLevel() const {
    return m_level.load(std::memory_order_acquire);
}

void CGameLogSink::setLogLevel(int level) {
    m_level.store(level, std::memory_order_release);
}

const char* CGameLogSink::levelName(int level) {
    switch (level) {
    case vantor::ELL_TRACE:
        return "trace";
    case vantor::ELL_INFORMATION:
        return "info";
    case vantor::ELL_WARNING:
        return "warning";
    default:
        return level < vantor::ELL_TRACE ? "trace" : "error";
    }
}

void CGameLogSink::log(const char* text, int level) {
    writeLine(level, text, nullptr);
}

void CGameLogSink::logHint(const char* text, const char* hint, int level) {
    writeLine(level, text, hint);
}

void CGameLogSink::logf(int level, const char* format, va_list arguments) {
    if (level < getLogLevel() || format == nullptr) {
        return;
    }
    char buffer[kGameLogFormatBuffer];
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (length >= 0 && static_cast<std::size_t>(length) >= sizeof buffer) {
        // A long message (a shader's compile log) is written whole.
        const std::unique_ptr<char[]> large(new char[static_cast<std::size_t>(length) + 1]);
        std::vsnprintf(large.get(), static_cast<std::size_t>(length) + 1, format, copy);
        va_end(copy);
        writeLine(level, large.get(), nullptr);
        return;
    }
    va_end(copy);
    writeLine(level, length >= 0 ? buffer : format, nullptr);
}

void CGameLogSink::writeLine(int level, const char* text, const char* hint) {
    if (level < getLogLevel() || m_output == nullptr) {
        return;
    }
    // The pieces go out under the stream's own lock, so lines of several threads stay apart; nothing is
    // copied into a line of its own, so a warm log takes nothing from the heap.
    flockfile(m_output);
    std::fputs("[engine ", m_output);
    std::fputs(levelName(level), m_output);
    std::fputs("] ", m_output);
    if (text != nullptr) {
        std::fwrite(text, 1, TrimmedLength(text), m_output);
    }
    if (hint != nullptr && *hint != '\0') {
        std::fputs(": ", m_output);
        std::fwrite(hint, 1, TrimmedLength(hint), m_output);
    }
    std::fputc('\n', m_output);
    std::fflush(m_output);
    funlockfile(m_output);
}

void InstallGameLogSink() {
    static const vantor::Ptr<CGameLogSink> sink(new CGameLogSink(stdout));
    vantor::os::Printer::setLogger(sink.get());
}
