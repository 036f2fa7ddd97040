#pragma once

#include <string>
#include <vector>

// The multiplayer debug log: levels 1 information, 2 warning, 3 error. A message is produced only when its
// level is at least the log's threshold; it is formatted into 1024 bytes and written through the engine's
// logger at the same level. A log may keep what it produced (tests read it back).
class MpLog {
public:
    static constexpr int kInformation = 1;
    static constexpr int kWarning = 2;
    static constexpr int kError = 3;
    static constexpr size_t kLineSize = 1024;

    int threshold = kInformation;
    bool capturing = false;
    std::vector<std::string> captured;

    // Whether a captured line holds the text.
    bool Contains(const std::string& text) const;
};

// Logs through the given log, or the installed one when null; with none installed, at threshold 1.
void MpDebugLog(MpLog* log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The session installs its log (null removes it); the installed one is not owned here.
void MpDebugLogInstall(MpLog* log);
MpLog* MpDebugLogInstalled();
void MpDebugLogSetLevel(MpLog* log, int threshold);
