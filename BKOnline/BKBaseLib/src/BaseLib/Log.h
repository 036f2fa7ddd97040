#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"

#include <cstdint>
#include <string>

namespace BKBaseLib {

// A log line as an event (code 0): who wrote it ("Function[LINE:n]"), the text and its level.
class LogEvent : public BKXEvent {
public:
    LogEvent(std::string sender, std::string message, int32_t level)
        : BKXEvent(0), m_sender(std::move(sender)), m_message(std::move(message)), m_level(level) {}
    const std::string& GetSender() const { return m_sender; }
    const std::string& GetErrorMsg() const { return m_message; }
    int32_t GetLevel() const { return m_level; }

private:
    std::string m_sender;
    std::string m_message;
    int32_t m_level = 0;
};

// The back-end library's one log: a line whose level is at most the threshold (0 to 5, 3 at first)
// becomes a LogEvent dispatched to the one listener the program registers; without a listener the usage
// text is printed instead. Secrets are taken out of every line before it leaves (RedactSecrets).
// Levels: 1 failures, 4 warnings worth noticing, 5 tracing.
class Log : public EventDispatcher {
public:
    static constexpr int32_t BKONLINE_LOG_ERROR = 1;
    static constexpr int32_t BKONLINE_LOG_WARNING = 4;
    static constexpr int32_t BKONLINE_LOG_TRACE_ALL = 5;
    static constexpr size_t kLineBytes = 1024;

    static Log& Instance();
    // 0 to 5; any other value is ignored.
    static void SetLogLevel(int level);
    static int32_t GetLogLevel() { return Instance().m_threshold; }
    // Only the first listener is kept.
    static void AddLogListener(GlobalFuncWraper::Function listener);
    // Formats at most 1,023 characters.
    __attribute__((format(printf, 5, 6))) static void Printf(const char* file, const char* function, int line,
                                                             int level, const char* format, ...);
    static void Print(const char* file, const char* function, int line, int level, const std::string& message);
    static void Output(const std::string& sender, int level, const std::string& message);
    void OutputLog(const std::string& sender, int level, const std::string& message);

private:
    Log() = default;
    bool Passes(int level) const { return level <= m_threshold; }

    int32_t m_threshold = 3;
};

} // namespace BKBaseLib

// A line from the calling function and line.
#define BK_LOG(level, ...) ::BKBaseLib::Log::Printf(__FILE__, __func__, __LINE__, (level), __VA_ARGS__)
