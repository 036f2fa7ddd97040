// A capture point's whole state for a device that joins a running match (message 123).

#include "Multiplayer/CCapturePointComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include <algorithm>

namespace {

// Four decimal places survive the conversion to an integer, and the largest value, 100 * 10000 =
// 1000000, fits easily in 32 bits.
constexpr float kStateProgressScale = 10000.0f;
constexpr uint8_t kNobody = 255;

} // namespace

void CCapturePointComponent::WriteState(std::vector<uint8_t>& packet) const {
    // Clamping first matters because converting a negative float to an unsigned integer is
    // undefined. A progress of 62.5 becomes 625000, sent as the bytes 00 09 89 68 in hexadecimal.
    const auto progress = static_cast<uint32_t>(std::clamp(m_progress, 0.0f, 100.0f) * kStateProgressScale);
    uint8_t standing = kNobody;
    if (const GameMpManager* session = GameMpManager::Get()) {
        for (const MpPlayer& player : session->GetPlayers()) {
            // The upper bound keeps the id within one byte and apart from 255, which means nobody.
            if (player.currentCapturePoint.Get() == m_owner && player.playerIndex >= 0 &&
                player.playerIndex < kNobody) {
                standing = static_cast<uint8_t>(player.playerIndex);
                break;
            }
        }
    }
    const uint8_t fields[kStateSize] = {static_cast<uint8_t>(progress >> 24),  static_cast<uint8_t>(progress >> 16),
                                        static_cast<uint8_t>(progress >> 8),   static_cast<uint8_t>(progress),
                                        static_cast<uint8_t>(m_direction + 1), standing};
    packet.insert(packet.end(), std::begin(fields), std::end(fields));
}

bool CCapturePointComponent::ReadState(const uint8_t* fields, size_t size) {
    if (fields == nullptr || size < kStateSize) {
        return false;
    }
    // Each byte is widened before its shift; otherwise it would be promoted to a signed int, which
    // a first byte of 128 or more would overflow.
    const uint32_t value = static_cast<uint32_t>(fields[0]) << 24 | static_cast<uint32_t>(fields[1]) << 16 |
                           static_cast<uint32_t>(fields[2]) << 8 | static_cast<uint32_t>(fields[3]);
    // The field holds up to 429496.7295 points; the scale ends at 100.
    m_progress = std::min(static_cast<float>(value) / kStateProgressScale, 100.0f);
    // The owner is not among the fields; it is derived from the progress just stored, so that
    // assignment has to come first.
    if (const int32_t owner = GetOwnerTeam(); owner != 0) {
        OnOwnerChanged(owner, false);
    }
    // A capture runs towards one end of the scale or none.
    m_direction = std::clamp(static_cast<int32_t>(fields[4]) - 1, -1, 1);
    GameMpManager* session = GameMpManager::Get();
    MpPlayer* standing = session != nullptr && fields[5] != kNobody && fields[5] <= GameMpManager::kMaxCapturePlayerId
                             ? session->FindPlayer(fields[5])
                             : nullptr;
    if (standing != nullptr) {
        standing->currentCapturePoint = m_owner->GetHandle();
    }
    return true;
}
