/*
 * Finds a room to join from the lobby's lists or hosts one, driven by m_step across updates. At
 * steps 0 and 1 Update waits for a received list, the second one being the wider search; step 2
 * joins the chosen room and step 3 hosts. ChooseRoom works on plain data copied from the lobby,
 * and its result is an index into the lobby's room list, so both lists have to keep the same
 * order. Joining and hosting both end by replacing this state with the online room state.
 */
#include "Screens/CQuickMatchState.h"

#include "Game/CGame.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/OwnPlayerLine.h"
#include "Screens/RoomSettingsText.h"

#include <memory>
#include <string>

namespace {

// The quick match's room: ten minutes, twelve players, aim assistance, auto balance and kill chains.
constexpr int32_t kQuickTimeLimit = 10;
constexpr int32_t kQuickMaxPlayers = 12;

// Without a menu manager mode 0 is used, both for the search and for a hosted room.
int32_t SelectedGameMode() {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? menus->GetMatchSelection().gameMode : 0;
}

int32_t OwnLevel() {
    const GameMpManager* multiplayer = GameMpManager::Get();
    return multiplayer != nullptr ? multiplayer->GetLevelForXp(multiplayer->GetExperience()) : 0;
}

// The size bounds the tolerance in ChooseRoom. Without a table it is 0, no room is ever chosen,
// and the search ends in hosting.
int32_t LevelTableSize() {
    const GameMpManager* multiplayer = GameMpManager::Get();
    const CComponentMPLevelXPTable* table = multiplayer != nullptr ? multiplayer->GetArmoryTables().levels : nullptr;
    return table != nullptr ? static_cast<int32_t>(table->levels.size()) : 0;
}

} // namespace

int32_t CQuickMatchState::FragLimitForMode(int32_t mode, int32_t current) {
    switch (mode) {
    case 0:
        return 15;
    case 1:
    case 5:
        return 30;
    case 2:
    case 3:
    case 4:
        return 3;
    // Negative modes land here as well.
    default:
        return current;
    }
}

int32_t CQuickMatchState::ChooseRoom(const std::vector<SRoomChoice>& rooms, int32_t ownLevel, int32_t levelCount) {
    // Widens the level distance one step at a time. For own level 10 and rooms with levels {12}
    // and {9, 14}, tolerance 0 finds nobody and tolerance 1 finds the 9, so the second room wins.
    for (int32_t tolerance = 0; tolerance < levelCount; ++tolerance) {
        int32_t best = -1;
        int32_t bestCount = 0;
        for (size_t index = 0; index < rooms.size(); ++index) {
            int32_t count = 0;
            for (const int32_t level : rooms[index].memberLevels) {
                count += level - tolerance <= ownLevel && ownLevel <= level + tolerance ? 1 : 0;
            }
            // A room without a matching member is no candidate, so one with no known levels is
            // never picked.
            if (count == 0) {
                continue;
            }
            // With two matches each, a room of 5 players beats one of 8. The strict comparisons
            // leave a full tie with the earlier room.
            if (best < 0 || count > bestCount ||
                (count == bestCount && rooms[index].players < rooms[static_cast<size_t>(best)].players)) {
                best = static_cast<int32_t>(index);
                bestCount = count;
            }
        }
        // Stopping at the first tolerance with a hit makes closeness outweigh numbers: one member
        // of exactly the player's level beats five members one level away.
        if (best >= 0) {
            return best;
        }
    }
    return -1;
}

// Sends no request itself: step 0 waits in Update for a list asked for through ListRooms.
int CQuickMatchState::Enter() {
    m_step = 0;
    m_chosenRoom = -1;
    return 1;
}

void CQuickMatchState::ListRooms(bool selectedModeOnly) {
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        return;
    }
    auto query = std::make_unique<CLobbyParameterAndQuery>();
    query->setParameter(0, 2, std::to_string(hub->GetTournamentId()).c_str());
    if (selectedModeOnly) {
        query->setParameter(2, 2, std::to_string(SelectedGameMode()).c_str());
    }
    CLobbySkin& lobby = hub->GetLobby();
    // The lobby takes ownership of the query, which must not be used here after the move.
    lobby.SetGameParameterQuery(std::move(query));
    // Leaving the received state before the request keeps Update from judging the previous list
    // again as if it were the new answer.
    lobby.SetState(CLobbySkin::kStateRoomListA, CLobbySkin::kStateInLobby);
    lobby.RequestRoomList();
}

void CQuickMatchState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    COnlineHub* hub = COnlineHub::Get();
    if (hub == nullptr) {
        return;
    }
    // Steps 2 and 3 act one update after they were set, which is why JoinChosenRoom has to check
    // the index against the list again.
    if (m_step == 3) {
        HostRoom();
        return;
    }
    if (m_step == 2) {
        JoinChosenRoom();
        return;
    }
    CLobbySkin& lobby = hub->GetLobby();
    if (lobby.GetLobbyState() == CLobbySkin::kStateRoomListReceived) {
        std::vector<SRoomChoice> choices;
        for (const CLobbySkin::SRoom& room : lobby.GetRooms()) {
            SRoomSettings settings;
            SRoomChoice choice;
            // Only the member levels the line holds are walked, however many players the room counts.
            if (ParseRoomSettings(room.settings, settings)) {
                choice.memberLevels = ReadMemberLevels(settings.text, CLobbySkin::kMaxPlayers);
            }
            choice.players = room.value1;
            // A room whose settings cannot be parsed is still added, with no levels. Skipping it
            // would shift the later indices, and the join would go to the wrong room.
            choices.push_back(std::move(choice));
        }
        m_chosenRoom = ChooseRoom(choices, OwnLevel(), LevelTableSize());
        if (m_chosenRoom >= 0) {
            m_step = 2;
        } else if (m_step == 0) {
            // The first list without a match leads to one more request, this time for any mode; a
            // second failure leads to hosting.
            m_step = 1;
            ListRooms(false);
        } else {
            m_step = 3;
        }
    }
    // The commands are taken and dropped, so the menus' input does not steer the search.
    TakePendingCommands();
}

void CQuickMatchState::HostRoom() {
    GameMpManager* multiplayer = GameMpManager::Get();
    COnlineHub* hub = COnlineHub::Get();
    if (multiplayer == nullptr) {
        return;
    }
    const int32_t mode = SelectedGameMode();
    const ConclaveManager* conclave = ConclaveManager::Get();
    const int32_t map = ConclaveManager::PickPreferredMap(
        conclave != nullptr ? conclave->GetMapWeights() : std::vector<int32_t>{}, mode);

    SMatchSelection options;
    options.mpLevel = map;
    options.gameMode = mode;
    options.timeLimit = kQuickTimeLimit;
    // Modes 0 to 5 have fixed limits; for others the limit currently set in the multiplayer
    // manager stays.
    options.scoreLimit = FragLimitForMode(mode, multiplayer->GetScoreLimit());
    options.maxPlayers = kQuickMaxPlayers;
    options.aimAssist = true;
    options.autoBalance = true;
    options.killChains = true;
    // The aim assistance also becomes the player's setting.
    multiplayer->ApplyMatchOptions(options);
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->SetCurrentLevel(map);
    }

    CLobbySkin& lobby = hub->GetLobby();
    lobby.ResetRoom(true);
    auto query = std::make_unique<CLobbyParameterAndQuery>();
    // Parameters 0 and 2 carry the tournament and the mode, as in ListRooms, so that other
    // players' searches can match this room.
    query->setParameter(0, std::to_string(hub->GetTournamentId()).c_str());
    query->setParameter(1, std::to_string(map).c_str());
    query->setParameter(2, std::to_string(mode).c_str());
    const int32_t xp = multiplayer->GetExperience();
    SRoomSettings line;
    // The order of the numbers is the format of the settings line. For mode 1 they are the map, 1,
    // 10, 30, 12, then 1, 0, 0, 1, 1 and the tournament.
    line.numbers = {map, mode, options.timeLimit, options.scoreLimit, options.maxPlayers, 1, 0, 0, 1, 1,
                    hub->GetTournamentId()};
    // The text starts with the host's level alone; Update reads member levels from this same field
    // when it weighs a room.
    line.text = std::to_string(multiplayer->GetLevelForXp(xp));

    // This is a copy, so the changes count only once SetCurrentRoom has stored it, which has to
    // come before CreateRoom.
    CLobbySkin::SRoom room = lobby.GetCurrentRoom();
    room.option1 = 1;
    room.maxPlayers = static_cast<uint8_t>(kQuickMaxPlayers);
    lobby.SetCurrentRoom(room);
    lobby.SetState(CLobbySkin::kStateCreatingRoom, CLobbySkin::kStateInLobby);
    lobby.SetGameParameterQuery(std::move(query));
    lobby.CreateRoom(FormatPlayerLine(xp, multiplayer->GetEvolveCount()), FormatRoomSettings(line));
    // The query went with the request.
    lobby.SetGameParameterQuery(nullptr);

    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreen(kRoomScreen);
    }
    GetGame()->GetStateStack().ChangeState(new COnlineRoomState(true), true);
}

void CQuickMatchState::JoinChosenRoom() {
    COnlineHub* hub = COnlineHub::Get();
    CLobbySkin& lobby = hub->GetLobby();
    if (m_chosenRoom < 0 || static_cast<size_t>(m_chosenRoom) >= lobby.GetRooms().size()) {
        // The list changed under the choice: search again.
        m_step = 0;
        // Back at step 0, an answer without a match is followed by another list before the player
        // hosts.
        ListRooms(false);
        return;
    }
    SRoomSettings settings;
    // Settings that cannot be parsed leave the catalogue's level as it was; the join goes ahead
    // anyway.
    if (ParseRoomSettings(lobby.GetRooms()[static_cast<size_t>(m_chosenRoom)].settings, settings)) {
        if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
            catalogue->SetCurrentLevel(settings.Level());
        }
    }
    lobby.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
    lobby.JoinRoom(m_chosenRoom, OwnPlayerLine());
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreen(kRoomScreen);
    }
    GetGame()->GetStateStack().ChangeState(new COnlineRoomState(true), true);
}
