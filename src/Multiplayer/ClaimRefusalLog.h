#pragma once

#include <array>
#include <cstdint>

// The host's log of refused client messages: a forging client may send the same message every frame, so each
// sender's refusals of one message type take at most one log line a second. The match plays on either way.
class ClaimRefusalLog {
public:
    static constexpr int32_t kSenders = 12;
    static constexpr int32_t kTypes = 256;
    static constexpr int32_t kQuietMs = 1000;

    // Whether a refusal of this sender and type at that time gets its line; a sender outside the table shares
    // the last row (one line a second for all unknown senders).
    bool ShouldLog(int32_t sender, uint8_t type, int32_t nowMs);
    // Forgets every time, for a new match.
    void Reset();

private:
    struct SLast {
        bool logged = false;
        int32_t timeMs = 0;
    };
    std::array<std::array<SLast, kTypes>, kSenders + 1> m_last{};
};
