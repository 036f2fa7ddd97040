#pragma once

#include <cstdint>
#include <optional>

// The tracking events of the waiting rooms: the room was left or lost (28197 with a reason), the match
// starts loading (28691), the room refused or dropped the player (28692), the online match started for a
// guest (28693). Each carries the match kind, the match figure and the settings of the match.
namespace match_setup_tracking {

inline constexpr int32_t kEventRoom = 28197;
inline constexpr int32_t kEventStartLoading = 28691;
inline constexpr int32_t kEventRefused = 28692;
inline constexpr int32_t kEventGuestStart = 28693;

// Reasons of the events.
inline constexpr int32_t kReasonNone = 0;
inline constexpr int32_t kReasonErrorBeforeRoom = 28307;
inline constexpr int32_t kReasonTwoMembers = 28309;
inline constexpr int32_t kReasonConnectionLost = 28310;
inline constexpr int32_t kReasonServerFull = 28311;
inline constexpr int32_t kReasonRoomClosed = 28312;
inline constexpr int32_t kReasonInRoom = 28314;
inline constexpr int32_t kReasonDestroyed = 28315;
inline constexpr int32_t kReasonSuspended = 28316;
inline constexpr int32_t kReasonLeft = 28694;

// Match kinds: a local room, an online room outside a tournament.
inline constexpr int32_t kKindLocal = 28352;
inline constexpr int32_t kKindOnline = 28349;

inline constexpr int32_t kFlagSet = 22384;
inline constexpr int32_t kFlagClear = 22385;

struct SMatchFields {
    int32_t kind = kKindLocal;
    int32_t figure = 0;
    int32_t level = 0;
    int32_t gameMode = 0;
    int32_t timeLimit = 0;
    int32_t fragLimit = 0;
    int32_t maxPlayers = 0;
    bool aimAssist = false;
    bool weaponsStay = false;
    bool autoBalance = false;
    bool privateMatch = false;
};

// The level's code; the local rooms know six levels, the online room counts the others of 902 to 913
// as 28361. None for any other level.
std::optional<int32_t> LevelCode(int32_t level, bool online);
// Modes 0 to 5 as 28355 to 28360, the others -1.
int32_t GameModeCode(int32_t mode);
inline int32_t FlagCode(bool set) { return set ? kFlagSet : kFlagClear; }

// The local rooms' fields: the multiplayer manager's match settings, the menus' private-match flag.
SMatchFields LocalMatchFields();

// Queues the event with its fields; the elapsed time goes last when given. Nothing without a tracker or
// without a level code.
void Send(int32_t eventId, const SMatchFields& fields, int32_t reason, bool online,
          std::optional<int32_t> elapsedMs = std::nullopt);

} // namespace match_setup_tracking
