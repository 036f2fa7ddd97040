/*
 * Turns log calls into LogEvents for one registered listener. BK_LOG enters at Printf, which
 * formats the text; Print adds the sender and redacts the message, and Output passes it to
 * OutputLog on the single instance for dispatch. Each stage tests the level, since each can also
 * be called directly. At the initial threshold of 3, errors (1) pass while warnings (4) and traces
 * (5) are dropped.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"

#include "platform/net/LogRedaction.h"

#include <cstdarg>
#include <cstdio>

namespace BKBaseLib {
namespace {

// Printed as it stands (no format conversions).
constexpr const char* kUsageText =
    "\r\n===============================================================\r\n\r\nYou must handle log in your "
    "code.\r\nLog usage:\r\n//First add log handle function:\r\nvoid PrintfLog(EventDispatcher& sender, BKXEvent "
    "&e)\r\n{\r\n\tLogEvent *log = (LogEvent*)&e ;\r\n\t//You can printf to console or write to file.\r\n\t"
    "printf(\"Class:%s\\t\",log->GetSender().c_str()) ; \r\n\tprintf(\"%s\\r\\n\", "
    "log->GetErrorMsg().c_str()) ;\r\n}\r\n\r\nIn your main function, call below function\r\n"
    "Log::SetLogLevel(Log::BKONLINE_LOG_TRACE_ALL);\r\nLog::AddLogListener(PrintfLog) ;\r\n"
    "===============================================================\r\n";

} // namespace

Log& Log::Instance() {
    static Log log;
    return log;
}

void Log::SetLogLevel(int level) {
    Log& log = Instance();
    if (level >= 0 && level <= BKONLINE_LOG_TRACE_ALL) {
        log.m_threshold = level;
    }
}

void Log::AddLogListener(GlobalFuncWraper::Function listener) {
    // Code 0 matches the type LogEvent gives itself; under another code the listener would not be
    // found.
    Instance().AddListener(0, Delegate::ForFunction(listener));
}

void Log::Printf(const char* file, const char* function, int line, int level, const char* format, ...) {
    // Testing the level first spares dropped lines the cost of formatting.
    if (!Instance().Passes(level) || format == nullptr) {
        return;
    }
    char text[kLineBytes] = {};
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to fit with its terminator: a 1500-character line keeps its first 1023.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Print(file, function, line, level, text);
}

void Log::Print(const char* /*file*/, const char* function, int line, int level, const std::string& message) {
    if (!Instance().Passes(level)) {
        return;
    }
    char sender[kLineBytes] = {};
    std::snprintf(sender, sizeof sender, "%s[LINE:%d]", function == nullptr ? "" : function, line);
    Output(sender, level, platform::net::RedactSecrets(message));
}

void Log::Output(const std::string& sender, int level, const std::string& message) {
    if (Instance().Passes(level)) {
        Instance().OutputLog(sender, level, message);
    }
}

void Log::OutputLog(const std::string& sender, int level, const std::string& message) {
    if (!Passes(level)) {
        return;
    }
    LogEvent event(sender, message, level);
    if (!Dispatch(event)) {
        // Without a listener this is printed for each line that passes the level, in place of the
        // line itself. fputs is used because the text holds % sequences that printf would
        // interpret.
        std::fputs(kUsageText, stdout);
    }
}

} // namespace BKBaseLib
