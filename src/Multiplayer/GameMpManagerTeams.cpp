// The teams, skin colours and loadouts of the session's player table, the host's team assignment and
// automatic balance, and the loadout message 33.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstdlib>

namespace {

using Description = GamePlayerDescription;

} // namespace

// Finds the raw description bytes of a player for the team, colour and loadout accessors below,
// which read and write them at the offsets of GamePlayerDescription. A negative id is never looked
// up and counts as not found. The caller's name goes into the warning, so the log shows which
// accessor failed. The result points into the record itself, so a write through it changes the
// player table directly.
const uint8_t* GameMpManager::FindDescription(int32_t playerId, const char* caller) const {
    const PlayerRecord* record = playerId >= 0 ? MpManager::FindPlayer(playerId) : nullptr;
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "GameMpManager::%s player %d not found\n", caller,
                                  static_cast<int>(playerId));
        return nullptr;
    }
    return record->details;
}

// The cast to const selects the overload above; without it this method would call itself without
// end. Removing the const again is sound because this overload can be called just on a manager
// that is not const.
uint8_t* GameMpManager::FindDescription(int32_t playerId, const char* caller) {
    return const_cast<uint8_t*>(static_cast<const GameMpManager&>(*this).FindDescription(playerId, caller));
}

int32_t GameMpManager::GetTeamFromPlayerDetails(int32_t playerId) const {
    const uint8_t* details = FindDescription(playerId, "GetTeamFromPlayerDetails");
    // The byte is read as signed, so a stored 0xFF comes back as -1. An unknown player gives 0,
    // which is neither of the two team numbers.
    return details != nullptr ? static_cast<int8_t>(details[Description::kTeam]) : 0;
}

void GameMpManager::SetTeamInPlayerDetails(int32_t playerId, int32_t team) {
    if (uint8_t* details = FindDescription(playerId, "SetTeamInPlayerDetails")) {
        details[Description::kTeam] = static_cast<uint8_t>(team);
    }
}

GameMpManager::SClassColour GameMpManager::GetClassFromPlayerDetails(int32_t playerId) const {
    const uint8_t* details = FindDescription(playerId, "GetClassFromPlayerDetails");
    if (details == nullptr) {
        return {};
    }
    // The colour takes three bytes in a row, red, green and blue, in the same order as
    // SetClassInPlayerDetails writes them.
    return {details[Description::kColour], details[Description::kColour + 1], details[Description::kColour + 2]};
}

void GameMpManager::SetClassInPlayerDetails(int32_t playerId, const SClassColour& colour) {
    if (uint8_t* details = FindDescription(playerId, "SetClassInPlayerDetails")) {
        details[Description::kColour] = colour.red;
        details[Description::kColour + 1] = colour.green;
        details[Description::kColour + 2] = colour.blue;
    }
}

GamePlayerDescription::Loadout GameMpManager::GetLoadoutFromPlayerDetails(int32_t playerId) const {
    const uint8_t* details = FindDescription(playerId, "GetLoadoutFromPlayerDetails");
    return details != nullptr ? Description::ReadLoadout(details + Description::kLoadout) : Description::EmptyLoadout();
}

void GameMpManager::SetLoadoutInPlayerDetails(int32_t playerId, const GamePlayerDescription::Loadout& loadout) {
    if (uint8_t* details = FindDescription(playerId, "SetLoadoutInPlayerDetails")) {
        Description::WriteLoadout(loadout, details + Description::kLoadout);
    }
}

// Splits the active players into team 1 and everyone else, so a player whose team is neither 1 nor
// 2 counts among the others. The balance check relies on this split, while CountActiveTeams
// ignores such players.
void GameMpManager::CountTeamOneAndOthers(int32_t& teamOne, int32_t& others) const {
    teamOne = 0;
    others = 0;
    for (const MpPlayer& player : m_players) {
        if (MpManager::IsPlayerActive(player.playerIndex)) {
            (player.team == 1 ? teamOne : others) += 1;
        }
    }
}

// Counts teams 1 and 2 apart and leaves out one player, so that the team the skipped player may
// already hold does not influence the choice made for it.
void GameMpManager::CountActiveTeams(int32_t skipped, int32_t& teamOne, int32_t& teamTwo) const {
    teamOne = 0;
    teamTwo = 0;
    for (const MpPlayer& player : m_players) {
        if (player.playerIndex == skipped || !MpManager::IsPlayerActive(player.playerIndex)) {
            continue;
        }
        teamOne += player.team == 1 ? 1 : 0;
        teamTwo += player.team == 2 ? 1 : 0;
    }
}

// Changes the team on the game object alone; the player table and the description are left to the
// callers. An id outside the table or a player without an object is passed over. With an object
// team of 0x81 and a new team of 2, the result is 0x82.
void GameMpManager::SetObjectTeam(int32_t playerId, int32_t team) {
    const MpPlayer* player = playerId >= 0 && playerId < static_cast<int32_t>(m_players.size())
                                 ? &m_players[static_cast<size_t>(playerId)]
                                 : nullptr;
    if (player != nullptr && player->gameObject != nullptr) {
        CGameObject* object = player->gameObject;
        // The top bit of the team byte is the object's own.
        object->SetTeam(static_cast<uint8_t>((object->GetTeam() & 0x80) | (team & 0x7F)));
    }
}

// Picks a team by game mode, then writes it to the description and the object. Modes 0 and 5 give
// each player a number of its own, so player 3 gets team 4. Mode 7 keeps the starting value and
// puts everybody in team 1. The remaining modes fill the smaller team.
void GameMpManager::AssignTeam(int32_t playerId) {
    int32_t team = 1;
    if (m_gameMode == 0 || m_gameMode == 5) {
        // Every player alone.
        team = playerId + 1;
    } else if (m_gameMode != 7) {
        int32_t teamOne = 0;
        int32_t teamTwo = 0;
        CountActiveTeams(playerId, teamOne, teamTwo);
        // A tie goes to team 1: counts of 3 and 2 give team 2, counts of 2 and 2 give team 1.
        team = teamTwo < teamOne ? 2 : 1;
    }
    SetTeamInPlayerDetails(playerId, team);
    // The colour follows the team in team modes alone; in the others the description keeps the
    // colour it has.
    if (IsTeamGameModeId(m_gameMode)) {
        SetClassInPlayerDetails(playerId, TeamColour(team));
    }
    SetObjectTeam(playerId, team);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Server add new player %d, team %d, skin %d\n",
                              static_cast<int>(playerId), static_cast<int>(team), team == 1 ? 0 : 1);
}

GameMpManager::SClassColour GameMpManager::TeamColour(int32_t team) {
    return team == 1 ? SClassColour{0, 0, 255} : SClassColour{255, 0, 0};
}

// Watches for uneven teams and, once the difference has lasted kTeamBalanceDelayMs, marks one
// player for a switch. It moves nobody itself: the mark waits in pendingTeamSwitch until
// MP_SendTeamAndClass handles that player. The method is built to be called repeatedly, since it
// measures the delay by comparing the time between calls.
void GameMpManager::UpdateTeamBalance() {
    int32_t teamOne = 0;
    int32_t others = 0;
    bool unbalanced = false;
    if (IsTeamGameModeId(m_gameMode) && m_teamBalanceOn) {
        CountTeamOneAndOthers(teamOne, others);
        // A difference of one is accepted, as an odd number of players cannot be split evenly: 3
        // to 2 passes, while 4 to 2 and 2 to 0 count as unbalanced.
        unbalanced = teamOne + others >= 2 && std::abs(teamOne - others) >= 2;
    }
    if (!unbalanced) {
        // Even teams, a mode without teams or a disabled balance cancel the marks and the timer,
        // so a later imbalance has to last the full delay again.
        if (m_teamBalanceTimerMs != 0) {
            for (MpPlayer& player : m_players) {
                player.pendingTeamSwitch = 0;
            }
            m_teamBalanceTimerMs = 0;
        }
        return;
    }
    // The difference is at least two here, so if team 1 does not lead, the others do: 4 to 2 gives
    // 1, 2 to 4 gives 2.
    const int32_t larger = teamOne - others > 1 ? 1 : 2;
    const int32_t now = CurrentTimeMs();
    // Zero means that no delay is running. The call that starts it measures an elapsed time of 0
    // just below.
    if (m_teamBalanceTimerMs == 0) {
        m_teamBalanceTimerMs = now;
    }
    if (now - m_teamBalanceTimerMs < kTeamBalanceDelayMs) {
        return;
    }
    // The last to join the larger team moves, the first of them on a tie. Only a player that joined (its
    // request answered, so its join time is set) is a candidate: the host's own player never moves, and with
    // no candidate in the larger team nobody is marked.
    MpPlayer* latest = nullptr;
    for (MpPlayer& player : m_players) {
        if (player.team == larger && player.joinTimeMs > 0 && MpManager::IsPlayerActive(player.playerIndex) &&
            (latest == nullptr || player.joinTimeMs > latest->joinTimeMs)) {
            latest = &player;
        }
    }
    if (latest != nullptr) {
        latest->pendingTeamSwitch = larger == 1 ? 2 : 1;
    }
}

// Performs a switch on the host and on the devices that receive the switch message, so both sides
// end in the same state. The team is kept in the player entry, the description and the game
// object, and all three must change together. The player's match statistics are reset as well.
void GameMpManager::ApplyTeamSwitch(int32_t playerId, int32_t team) {
    MpPlayer* player = FindPlayer(playerId);
    if (player == nullptr) {
        return;
    }
    player->ResetMatchStats();
    player->team = team;
    SetTeamInPlayerDetails(playerId, team);
    SetClassInPlayerDetails(playerId, TeamColour(team));
    SetObjectTeam(playerId, team);
    // The local player's team and colour are also held in members of the manager, which would
    // otherwise keep the old team.
    if (playerId == m_myPlayerId) {
        m_localTeam = team;
        m_localColor = team == 1 ? kTeamOneColor : kTeamTwoColor;
    }
    const PlayerRecord* record = MpManager::FindPlayer(playerId);
    AddNotice(record != nullptr ? record->name : "", 1, playerId);
    player->pendingTeamSwitch = 0;
    // Clearing the timer makes a remaining imbalance wait out a new delay before the next player
    // is marked.
    m_teamBalanceTimerMs = 0;
}

// Records the team and class message for a player and, with a spawn point, sends the respawn. It
// is also where a mark left by UpdateTeamBalance takes effect; a player without one is done after
// the sending.
void GameMpManager::MP_SendTeamAndClass(int32_t playerIndex, const CGameObject* spawnPoint) {
    RecordPlayerMessage(kMessageTeamAndClass, playerIndex);
    // A respawn at a spawn point goes to every device; the match start's call names none and moves nobody.
    if (spawnPoint != nullptr) {
        MP_SendRespawnMessage(playerIndex, spawnPoint->GetId());
    }
    MpPlayer* player = FindPlayer(playerIndex);
    if (player == nullptr || player->pendingTeamSwitch == 0) {
        return;
    }
    int32_t teamOne = 0;
    int32_t others = 0;
    // The teams are counted again because players may have come or gone since the mark was set. If
    // 4 to 2 has become 3 to 2, the mark is dropped and the player stays.
    CountTeamOneAndOthers(teamOne, others);
    if (!IsTeamGameModeId(m_gameMode) || !m_teamBalanceOn || teamOne + others < 2 || std::abs(teamOne - others) < 2) {
        player->pendingTeamSwitch = 0;
        return;
    }
    const int32_t team = player->pendingTeamSwitch;
    // The bytes are the type, the player, a constant 1 and the new team; HandleTeamSwitchMessage
    // reads the player and the team from the same places.
    const uint8_t message[kTeamSwitchMessageSize] = {kMessageTeamSwitch, static_cast<uint8_t>(playerIndex), 1,
                                                     static_cast<uint8_t>(team)};
    AppendToPacket(message, sizeof(message));
    ApplyTeamSwitch(playerIndex, team);
}

bool GameMpManager::HandleTeamSwitchMessage(const uint8_t* message, size_t size) {
    // The size is tested before any byte is read, and the order of the conditions ensures it.
    // Accepting just teams 1 and 2 keeps other numbers out of ApplyTeamSwitch.
    if (message == nullptr || size < kTeamSwitchMessageSize || message[0] != kMessageTeamSwitch ||
        message[1] >= kParticipantSlots || (message[3] != 1 && message[3] != 2)) {
        vantor::os::Printer::log("MP_TeamSwitch: message refused, cut short, of another type or player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    ApplyTeamSwitch(message[1], message[3]);
    return true;
}

// Builds the message as type, player id and then the loadout from byte 2 on. Both the device's own
// message and the host's relay use it, and HandleLoadoutMessage reads the same layout.
void GameMpManager::MP_WriteLoadoutMessage(int32_t playerId, const GamePlayerDescription::Loadout& loadout,
                                           std::vector<uint8_t>& message) {
    message.assign(kLoadoutMessageSize, 0);
    message[0] = kMessageLoadout;
    message[1] = static_cast<uint8_t>(playerId);
    Description::WriteLoadout(loadout, message.data() + 2);
}

void GameMpManager::MP_ClientAddLoadoutMessage(int32_t playerIndex) {
    if (playerIndex < 0 || playerIndex >= kParticipantSlots) {
        vantor::os::Printer::log("MP_ClientAddLoadoutMessage for NULL player!\n", vantor::ELL_WARNING);
        return;
    }
    std::vector<uint8_t> message;
    // A player without a record yields the empty loadout, so a message is still appended for an id
    // within range.
    MP_WriteLoadoutMessage(playerIndex, GetLoadoutFromPlayerDetails(playerIndex), message);
    AppendToPacket(message.data(), message.size());
}

// Takes over a player's loadout, dresses that player's object if it is a remote one, and on the
// host passes the message on to the other players. The player must already be in the table, since
// the loadout is stored in its record.
bool GameMpManager::HandleLoadoutMessage(const uint8_t* message, size_t size, int32_t device) {
    if (message == nullptr || size < kLoadoutMessageSize || message[0] != kMessageLoadout ||
        message[1] >= kParticipantSlots || MpManager::FindPlayer(message[1]) == nullptr) {
        vantor::os::Printer::log("MP_Loadout: message refused, cut short, of another type or player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t playerId = message[1];
    const GamePlayerDescription::Loadout loadout = Description::ReadLoadout(message + 2);
    // A loadout the table already holds changes nothing and goes no further.
    if (loadout == GetLoadoutFromPlayerDetails(playerId)) {
        return true;
    }
    SetLoadoutInPlayerDetails(playerId, loadout);
    // Another device's player wears the new loadout at once.
    const MpPlayer* player = FindPlayer(playerId);
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    // The remote player component tells another device's player from the local one, whose loadout
    // component is left alone here.
    if (object != nullptr && object->GetComponent(COMPONENT_REMOTE_PLAYER) != nullptr) {
        if (auto* component = static_cast<CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))) {
            component->ApplyLoadout(loadout);
        }
    }
    if (IsServer()) {
        // The sender is found from the device and not from the id in the message. A negative
        // index, meaning the device has no player, matches nobody in the loop below and so
        // excludes nobody.
        const int32_t sender = GetPlayerIndexForDevice(device);
        std::vector<uint8_t> relayed;
        MP_WriteLoadoutMessage(playerId, loadout, relayed);
        for (int32_t other = 0; other < kParticipantSlots; ++other) {
            // The sender already has this loadout and the host has just stored it, so both are
            // left out of the relay.
            if (other != sender && other != m_myPlayerId && MpManager::IsPlayerActive(other)) {
                AppendToPlayerPacket(other, relayed.data(), relayed.size());
            }
        }
    }
    return true;
}
