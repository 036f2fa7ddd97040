/*
 * Takes the player into a tournament's room as soon as the lobby has its room list. Update waits
 * for that list, which this state does not request itself, then joins the first room found or
 * creates one from the tournament's settings. Both ways end in EnterRoom, which replaces this
 * state by the online room state; if the tournament is gone when a room must be created, the state
 * pops itself instead. Each outcome leaves the stack's top, so the choice is made once.
 */
#include "Screens/CTournamentJoinState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/OwnPlayerLine.h"
#include "Screens/RoomSettingsText.h"

#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"

#include <memory>
#include <string>

namespace {

// The tournament's settings in the order the match web services keep them.
enum : size_t {
    // These values index Tournament::settings directly. Friendly fire comes before weapons stay
    // here, but after it in the settings line that CreateRoom sends.
    kJoinSettingMap = 0,
    kJoinSettingMode = 1,
    kJoinSettingTimeLimit = 2,
    kJoinSettingScoreLimit = 3,
    kJoinSettingAimAssist = 4,
    kJoinSettingFriendlyFire = 5,
    kJoinSettingWeaponsStay = 6,
    kJoinSettingAutoBalance = 7,
};

// Null while the hub or its match services are missing. The component belongs to the services, so
// callers only borrow it.
CMatchWebComponent* JoinMatchWeb() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? &services->matchWeb() : nullptr;
}

} // namespace

void CTournamentJoinState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr || hub->GetLobby().GetLobbyState() != CLobbySkin::kStateRoomListReceived) {
        // Nothing to answer until the rooms are there.
        TakePendingCommands();
        return;
    }
    if (!hub->GetLobby().GetRooms().empty()) {
        JoinFirstRoom();
    } else {
        CreateRoom();
    }
}

// Relies on Update having checked that the hub exists and that the room list is not empty, since
// it joins index 0 unconditionally.
void CTournamentJoinState::JoinFirstRoom() {
    CLobbySkin& lobby = COnlineHub::Get()->GetLobby();
    lobby.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
    lobby.JoinRoom(0, OwnPlayerLine());
    const CMatchWebComponent* web = JoinMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_tournamentIndex) : nullptr;
    // A tournament that can no longer be found only leaves the current level as it was; the join
    // goes on.
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get(); catalogue != nullptr && tournament != nullptr) {
        catalogue->SetCurrentLevel(tournament->settings[kJoinSettingMap]);
    }
    EnterRoom();
}

void CTournamentJoinState::CreateRoom() {
    COnlineHub* hub = COnlineHub::Get();
    CLobbySkin& lobby = hub->GetLobby();
    const CMatchWebComponent* web = JoinMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_tournamentIndex) : nullptr;
    GameMpManager* multiplayer = GameMpManager::Get();
    // A tournament can only have come from a non-null web component, so passing this test also
    // covers the later web->GetText().
    if (tournament == nullptr || multiplayer == nullptr) {
        // The list changed under the screen: nothing to create, back to the lobby.
        lobby.SetState(CLobbySkin::kStateInLobby, CLobbySkin::kStateIdle);
        GetGame()->GetStateStack().PopState();
        return;
    }
    const auto& settings = tournament->settings;
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->SetCurrentLevel(settings[kJoinSettingMap]);
    }
    SMatchSelection options;
    options.mpLevel = settings[kJoinSettingMap];
    options.gameMode = settings[kJoinSettingMode];
    options.timeLimit = settings[kJoinSettingTimeLimit];
    options.scoreLimit = settings[kJoinSettingScoreLimit];
    // The player limit comes from the multiplayer manager, not from the tournament, and kill
    // chains are on for every tournament.
    options.maxPlayers = multiplayer->GetMaxPlayers();
    options.aimAssist = settings[kJoinSettingAimAssist] != 0;
    options.weaponsStay = settings[kJoinSettingWeaponsStay] != 0;
    options.friendlyFire = settings[kJoinSettingFriendlyFire] != 0;
    options.autoBalance = settings[kJoinSettingAutoBalance] != 0;
    options.killChains = true;
    multiplayer->ApplyMatchOptions(options);

    lobby.ResetRoom(true);
    auto query = std::make_unique<CLobbyParameterAndQuery>();
    query->setParameter(0, std::to_string(tournament->id).c_str());
    // The tournament's data text closes the line with its own "|"; the peers keep the text in 40 bytes.
    SRoomSettings line;
    // The order is part of the format: the flags travel as 1 or 0 and the tournament's id comes
    // last. The values are read from options, so the line repeats what was applied locally above.
    line.numbers = {options.mpLevel,
                    options.gameMode,
                    options.timeLimit,
                    options.scoreLimit,
                    options.maxPlayers,
                    options.aimAssist ? 1 : 0,
                    options.weaponsStay ? 1 : 0,
                    options.friendlyFire ? 1 : 0,
                    options.autoBalance ? 1 : 0,
                    1,
                    tournament->id};
    const std::string data = web->GetText();
    // One character is kept free for the closing bar, so the result never exceeds kMaxTextLength;
    // an empty text becomes just "|".
    line.text = data.substr(0, SRoomSettings::kMaxTextLength - 1) + "|";
    // This is a copy: the changes to it count only once SetCurrentRoom hands it back, which
    // happens before CreateRoom is called.
    CLobbySkin::SRoom room = lobby.GetCurrentRoom();
    room.option1 = 1;
    room.maxPlayers = static_cast<uint8_t>(options.maxPlayers);
    lobby.SetCurrentRoom(room);
    lobby.SetState(CLobbySkin::kStateCreatingRoom, CLobbySkin::kStateInLobby);
    // Ownership moves to the lobby, leaving the local pointer null. The query has to be in place
    // before CreateRoom and is taken out again right after it.
    lobby.SetGameParameterQuery(std::move(query));
    lobby.CreateRoom(OwnPlayerLine(), FormatRoomSettings(line));
    // The record went with the request.
    lobby.SetGameParameterQuery(nullptr);
    EnterRoom();
}

void CTournamentJoinState::EnterRoom() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        // The screen is asked for first because ChangeState runs the new state's Enter before it
        // returns. It also takes this state off the stack, so callers do nothing after EnterRoom.
        menus->GoToScreen(kRoomScreen);
    }
    GetGame()->GetStateStack().ChangeState(new COnlineRoomState(true), true);
}
