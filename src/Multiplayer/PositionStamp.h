#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

// The time stamp (message 83 {s32 time}) in front of a frame's vehicle and mech states. A receiver's packet
// gets it once, right before the first state that goes to it, so that no packet carries a stamp with no
// position after it (a relayed state skips its own driver, who must not get the stamp alone).
class PositionStamp {
public:
    static constexpr uint8_t kMessageType = 83;
    static constexpr size_t kSize = 5;
    // Receivers 0..11 are player ids; a client's one receiver, the host, is kHostReceiver.
    static constexpr size_t kHostReceiver = 12;

    explicit PositionStamp(int32_t time);

    const uint8_t* Bytes() const { return m_bytes.data(); }
    // True the first time the receiver asks: the stamp goes into its packet now.
    bool TakeFor(size_t receiver);

private:
    std::array<uint8_t, kSize> m_bytes{};
    std::bitset<kHostReceiver + 1> m_taken;
};
