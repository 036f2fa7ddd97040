/*
 * Turns the match settings chosen in the menus into an online room. An update stops early on a
 * lost connection, then handles the first command it knows and returns, since both commands move
 * the player to another state. Creating and updating a room share one path: the settings are
 * applied, the query and description are built and the lobby's current room is filled in. Only the
 * final request differs, depending on whether the player already owns the room.
 */
#include "Screens/CCreateMatchState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/RoomSettingsText.h"

#include <memory>

// Works without the menus or the hub: default settings stand in for the selection, and 0 for the
// tournament.
std::string CCreateMatchState::RoomDescription(int32_t hostLevel) {
    CMenuManager* menus = CMenuManager::Get();
    const SMatchSelection selection = menus != nullptr ? menus->GetMatchSelection() : SMatchSelection{};
    const COnlineHub* hub = COnlineHub::Get();
    SRoomSettings room;
    // The values are told apart by position alone, so their order is part of the room line's
    // format. Switches are written as 1 or 0, and the tournament id comes last.
    room.numbers = {selection.mpLevel,
                    selection.gameMode,
                    selection.timeLimit,
                    selection.scoreLimit,
                    selection.maxPlayers,
                    selection.aimAssist ? 1 : 0,
                    selection.weaponsStay ? 1 : 0,
                    selection.friendlyFire ? 1 : 0,
                    selection.autoBalance ? 1 : 0,
                    selection.killChains ? 1 : 0,
                    hub != nullptr ? hub->GetTournamentId() : 0};
    room.text = std::to_string(hostLevel);
    return FormatRoomSettings(room);
}

void CCreateMatchState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "ChangeState: Continue") {
            CreateRoom();
            return;
        }
        if (command == "PopState") {
            GameMpManager* multiplayer = GameMpManager::Get();
            COnlineHub* hub = COnlineHub::Get();
            // Only an owned room has to be left. Ownership is cleared even when there is no hub,
            // and the lobby gets its leaving state before the request goes out. The pop follows in
            // either case.
            if (multiplayer != nullptr && multiplayer->IsRoomOwned()) {
                multiplayer->SetRoomOwned(false);
                if (hub != nullptr) {
                    hub->GetLobby().SetState(CLobbySkin::kStateLeavingRoom, CLobbySkin::kStateInLobby);
                    hub->GetLobby().LeaveRoom();
                }
            }
            GetGame()->GetStateStack().PopState();
            return;
        }
    }
}

void CCreateMatchState::CreateRoom() {
    GameMpManager* multiplayer = GameMpManager::Get();
    COnlineHub* hub = COnlineHub::Get();
    CMenuManager* menus = CMenuManager::Get();
    // Everything needed is checked before the first change, so a missing manager leaves the
    // settings and the lobby untouched.
    if (multiplayer == nullptr || hub == nullptr || menus == nullptr) {
        return;
    }
    // Must come before the query and the description are built: both read the tournament id back
    // from the hub and so carry 0.
    hub->SetTournamentId(0);
    const SMatchSelection& selection = menus->GetMatchSelection();
    // The room's aim assistance becomes the player's setting too.
    multiplayer->ApplyMatchOptions(selection);
    CLobbySkin& lobby = hub->GetLobby();
    // Decides two steps that must agree: a room not owned yet is reset here and created below,
    // while an owned one keeps its content and is only updated.
    const bool owned = multiplayer->IsRoomOwned();
    if (!owned) {
        // A fresh room keeps only the player.
        lobby.ResetRoom(true);
    }

    auto query = std::make_unique<CLobbyParameterAndQuery>();
    query->setParameter(0, std::to_string(hub->GetTournamentId()).c_str());
    query->setParameter(1, std::to_string(selection.mpLevel).c_str());
    query->setParameter(2, std::to_string(selection.gameMode).c_str());

    const int32_t xp = multiplayer->GetExperience();
    const std::string playerLine = FormatPlayerLine(xp, multiplayer->GetEvolveCount());
    const std::string description = RoomDescription(multiplayer->GetLevelForXp(xp));

    // Works on a copy that takes effect only through SetCurrentRoom. The player limit is narrowed
    // to eight bits, so the selection has to stay within 0 to 255.
    CLobbySkin::SRoom room = lobby.GetCurrentRoom();
    room.isPublic = !selection.privateMatch;
    room.maxPlayers = static_cast<uint8_t>(selection.maxPlayers);
    lobby.SetCurrentRoom(room);
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->SetCurrentLevel(selection.mpLevel);
    }

    // The lobby takes over the query here, before either request is made; the local pointer is
    // empty from now on.
    lobby.SetGameParameterQuery(std::move(query));
    if (owned) {
        lobby.SetState(CLobbySkin::kStateSettingGameParameter, CLobbySkin::kStateInLobby);
        lobby.SetGameParameter(description);
    } else {
        lobby.SetState(CLobbySkin::kStateCreatingRoom, CLobbySkin::kStateInLobby);
        // The room's parameters are its line; the member's text names the player's XP.
        lobby.CreateRoom(playerLine, description);
        // The query went with the request.
        lobby.SetGameParameterQuery(nullptr);
    }
    // The menu screen is switched before the room state is pushed. This state stays on the stack
    // beneath it.
    menus->GoToScreen(kRoomScreen);
    GetGame()->GetStateStack().PushState(new COnlineRoomState(false));
}
