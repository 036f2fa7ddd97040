/*
 * Turns a match's settings into numeric codes and queues them as one tracking event. The caller
 * fills an SMatchFields, for a local room through LocalMatchFields, and hands it to Send, which
 * translates the level, the mode and the flags. The values are told apart by their position in the
 * list alone, so their order must stay.
 */
#include "Screens/MatchSetupTracking.h"

#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"

#include "bkot/TrackingManager.h"

namespace match_setup_tracking {

std::optional<int32_t> LevelCode(int32_t level, bool online) {
    switch (level) {
    case 902:
        return 28363;
    case 907:
        return 28361;
    case 908:
        return 28365;
    case 909:
        return 28362;
    case 910:
        return 28364;
    case 913:
        return 28366;
    default:
        break;
    }
    // Reached only by levels without a case above: 905 gives 28361 online and no code in a local
    // room.
    if (online && level >= 902 && level <= 913) {
        return 28361;
    }
    return std::nullopt;
}

int32_t GameModeCode(int32_t mode) {
    return mode >= 0 && mode <= 5 ? 28355 + mode : -1;
}

SMatchFields LocalMatchFields() {
    SMatchFields fields;
    // The kind keeps its default, the local room. Without a manager the level stays 0, which has
    // no code, so Send drops such an event.
    if (const GameMpManager* multiplayer = GameMpManager::Get()) {
        fields.figure = multiplayer->GetMatchFigure();
        fields.level = multiplayer->GetCurrentMap();
        fields.gameMode = multiplayer->GetGameMode();
        fields.timeLimit = multiplayer->GetTimeLimitMinutes();
        fields.fragLimit = multiplayer->GetScoreLimit();
        fields.maxPlayers = multiplayer->GetMaxPlayers();
        fields.aimAssist = multiplayer->IsAimAssist();
        fields.weaponsStay = multiplayer->IsWeaponsStay();
        fields.autoBalance = multiplayer->IsTeamBalanceOn();
    }
    if (CMenuManager* menus = CMenuManager::Get()) {
        fields.privateMatch = menus->GetMatchSelection().privateMatch;
    }
    return fields;
}

void Send(int32_t eventId, const SMatchFields& fields, int32_t reason, bool online, std::optional<int32_t> elapsedMs) {
    bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance();
    const std::optional<int32_t> level = LevelCode(fields.level, online);
    // An unknown level drops the whole event, while an unknown mode is sent as -1.
    if (tracker == nullptr || !level.has_value()) {
        return;
    }
    const int32_t mode = GameModeCode(fields.gameMode);
    const int32_t aim = FlagCode(fields.aimAssist);
    const int32_t stay = FlagCode(fields.weaponsStay);
    const int32_t balance = FlagCode(fields.autoBalance);
    const int32_t privateMatch = FlagCode(fields.privateMatch);
    // The elapsed time is a thirteenth value at the end, so the twelve before it keep their
    // positions either way.
    if (elapsedMs.has_value()) {
        tracker->AddEvent(eventId, 0,
                          {fields.kind, fields.figure, *level, mode, fields.timeLimit, fields.fragLimit,
                           fields.maxPlayers, aim, stay, balance, privateMatch, reason, *elapsedMs});
        return;
    }
    tracker->AddEvent(eventId, 0,
                      {fields.kind, fields.figure, *level, mode, fields.timeLimit, fields.fragLimit, fields.maxPlayers,
                       aim, stay, balance, privateMatch, reason});
}

} // namespace match_setup_tracking
