/*
 * Reports the start of a match as a single tracking event. TrackMatchStart reads the settings from
 * the session and the room kind from the online hub's lobby, then turns map, mode and options into
 * codes through the helpers here. Unknown maps and modes have fallback values, so only a missing
 * tracker stops the event.
 */
#include "Screens/MatchStartTracking.h"

#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"

#include "bkot/TrackingManager.h"

namespace {

constexpr int32_t kMatchStartEvent = 28198;
// A room that is no lobby room.
constexpr int32_t kNoRoomCode = 28349;
// Connections: online, online ranked, and the local network's.
constexpr int32_t kOnlineStartCode = 28353;
constexpr int32_t kRankedStartCode = 28354;
constexpr int32_t kLocalStartCode = 28352;
constexpr int32_t kOtherMapCode = 28361;
constexpr int32_t kFirstModeStartCode = 28355;
// Modes 0 to 5 have codes, so the last one is 28355 + 5 = 28360.
constexpr int32_t kCodedStartModes = 6;
constexpr int32_t kOptionOn = 22384;
constexpr int32_t kOptionOff = 22385;

struct SStartMapCode {
    int32_t nameId;
    int32_t code;
};
constexpr SStartMapCode kStartMapCodes[] = {{902, 28363}, {908, 28365}, {909, 28362}, {910, 28364}, {913, 28366}};

int32_t Option(bool on) {
    return on ? kOptionOn : kOptionOff;
}

} // namespace

// A linear search: 902 gives 28363, while 907 has no row and gives the shared 28361.
int32_t MatchStartMapCode(int32_t mapNameId) {
    for (const SStartMapCode& map : kStartMapCodes) {
        if (map.nameId == mapNameId) {
            return map.code;
        }
    }
    return kOtherMapCode;
}

int32_t MatchModeCode(int32_t gameMode) {
    return gameMode >= 0 && gameMode < kCodedStartModes ? kFirstModeStartCode + gameMode : -1;
}

void TrackMatchStart(const GameMpManager& session, int32_t mapNameId) {
    const bool online = !session.IsLocalConnection();
    COnlineHub* hub = COnlineHub::Get();
    // A local connection or a missing hub counts as room kind -1, which is sent as kNoRoomCode;
    // other kinds are sent as they are.
    const int32_t roomKind = online && hub != nullptr ? hub->GetLobby().GetRoomKind() : -1;
    const int32_t room = roomKind == -1 ? kNoRoomCode : roomKind;
    // The kind must be positive before its ranked bit is tested: -1 has every bit set and would
    // otherwise pass as a ranked room.
    const int32_t connection = !online                                                     ? kLocalStartCode
                               : roomKind > 0 && (roomKind & CLobbySkin::kRoomRanked) != 0 ? kRankedStartCode
                                                                                           : kOnlineStartCode;
    const int32_t mode = session.GetGameMode();
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        // Eleven values, known by position: a new one in the middle would shift the meaning of
        // those after it.
        tracker->AddEvent(kMatchStartEvent, 0,
                          {room, connection, MatchStartMapCode(mapNameId), MatchModeCode(mode),
                           session.GetTimeLimitMinutes(), session.GetScoreLimit(), session.GetMaxPlayers(),
                           Option(session.IsAimAssist()), Option(session.IsWeaponsStay()),
                           Option(session.IsFriendlyFire()), Option(session.IsKillchainsOn())});
    }
}
