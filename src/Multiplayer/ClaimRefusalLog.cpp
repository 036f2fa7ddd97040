#include "Multiplayer/ClaimRefusalLog.h"

bool ClaimRefusalLog::ShouldLog(int32_t sender, uint8_t type, int32_t nowMs) {
    const size_t row = sender >= 0 && sender < kSenders ? static_cast<size_t>(sender) : static_cast<size_t>(kSenders);
    SLast& last = m_last[row][type];
    // Unsigned difference: a clock that wrapped or went back still lets a line through after a second's worth.
    if (last.logged && static_cast<uint32_t>(nowMs - last.timeMs) < static_cast<uint32_t>(kQuietMs)) {
        return false;
    }
    last.logged = true;
    last.timeMs = nowMs;
    return true;
}

void ClaimRefusalLog::Reset() {
    m_last = {};
}
