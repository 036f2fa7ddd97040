#pragma once

#include "vantor/ILogSink.h"

#include <atomic>
#include <cstdio>

// The engine's logger in the program: every engine message becomes one line of the program's log (the
// standard output the game's own lines go to), with its level shown:
//   "[engine error] Error decompressing: title.png"
// Messages below the logger's level are dropped (traces by default; the texture manager silences the
// rest for a while by raising it). Safe from any thread: a line is written in one piece.
class CGameLogSink : public vantor::ILogSink {
public:
    // Lines go to the stream given (the standard output in the program).
    explicit CGameLogSink(std::FILE* output = stdout);

    int getLogLevel() const override;
    void setLogLevel(int level) override;
    void log(const char* text, int level) override;
    void logHint(const char* text, const char* hint, int level) override;
    void logf(int level, const char* format, va_list arguments) override;

    // The name a line shows for the level: "trace", "info", "warning", or "error" (3 and above).
    static const char* levelName(int level);

private:
    void writeLine(int level, const char* text, const char* hint);

    std::FILE* m_output;
    std::atomic<int> m_level{vantor::ELL_INFORMATION};
};

// Installs a logger that writes to the standard output as the engine's process-wide logger, for the
// whole run (the program keeps a reference, so the engine device's release leaves it installed).
void InstallGameLogSink();
