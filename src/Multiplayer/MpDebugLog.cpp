/*
 * Filters messages by level, formats them and hands them to the engine's printer, keeping a copy
 * when the log captures. The installed log is shared through an atomic pointer, so it must outlive
 * its installation.
 */
#include "Multiplayer/MpDebugLog.h"

#include "vantor/os/Printer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<MpLog*> g_installedLog{nullptr};

} // namespace

// Searches line by line, so a text split over two captured lines is not found.
bool MpLog::Contains(const std::string& text) const {
    for (const std::string& line : captured) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void MpDebugLog(MpLog* log, int level, const char* format, ...) {
    if (log == nullptr) {
        log = g_installedLog.load(std::memory_order_acquire);
    }
    const int threshold = log != nullptr ? log->threshold : MpLog::kInformation;
    // Checked before formatting, so a filtered message costs no formatting.
    if (level < threshold || format == nullptr) {
        return;
    }
    char line[MpLog::kLineSize];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters and a terminator.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    vantor::os::Printer::log(line, level);
    if (log != nullptr && log->capturing) {
        log->captured.emplace_back(line);
    }
}

void MpDebugLogInstall(MpLog* log) {
    g_installedLog.store(log, std::memory_order_release);
}

MpLog* MpDebugLogInstalled() {
    return g_installedLog.load(std::memory_order_acquire);
}

void MpDebugLogSetLevel(MpLog* log, int threshold) {
    if (log == nullptr) {
        log = g_installedLog.load(std::memory_order_acquire);
    }
    if (log != nullptr) {
        log->threshold = threshold;
    }
}
