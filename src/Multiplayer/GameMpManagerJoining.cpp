// How a player enters a running match: the description a device announces itself with, the host's record of
// a joining device, the player's activation and avatar, and the new-player message 19 to the others.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

using Description = GamePlayerDescription;

// Taken from the record's own field, so message 19 and the name comparisons follow its width;
// changing that field moves the spawn point word in the message, and all devices must agree on it.
constexpr size_t kJoinNameBytes = sizeof(MpManager::PlayerRecord::name);

// "%d|%d" as two whole numbers that fit 32 bits, nothing else.
bool ParseOnlineNumbers(const std::string& text, int32_t& first, int32_t& second) {
    // "12|-5" gives 12 and -5; "12|", "12" and "12|5x" all fail. The results are written only
    // after both numbers pass, so a refused text leaves the caller's values untouched.
    const char* at = text.c_str();
    char* end = nullptr;
    // strtol reports overflow through errno but never clears it, so an older error would refuse a
    // good number. Where long has 32 bits, errno is the only sign of overflow; where it is wider,
    // the comparisons catch it.
    errno = 0;
    const long one = std::strtol(at, &end, 10);
    if (end == at || *end != '|' || errno != 0 || one < INT32_MIN || one > INT32_MAX) {
        return false;
    }
    at = end + 1;
    const long two = std::strtol(at, &end, 10);
    if (end == at || *end != '\0' || errno != 0 || two < INT32_MIN || two > INT32_MAX) {
        return false;
    }
    first = static_cast<int32_t>(one);
    second = static_cast<int32_t>(two);
    return true;
}

} // namespace

// Returns a copy, so changes to it do not reach the table. An unknown id yields a fresh record
// marked kUnknownPlayerInUse instead of a failure, and a caller has to check that mark.
GameMpManager::GamePlayerDetails GameMpManager::GetPlayerDetailsForPlayerId(int32_t playerId) const {
    if (const PlayerRecord* record = MpManager::FindPlayer(playerId)) {
        return *record;
    }
    vantor::os::Printer::logf(vantor::ELL_ERROR,
                              "MpManager: GetPlayerDetailsForPlayerId no playerDetails for playerId %d!\n",
                              static_cast<int>(playerId));
    GamePlayerDetails unknown;
    unknown.used = kUnknownPlayerInUse;
    return unknown;
}

// Packs the local profile into the fixed byte layout that the host later reads at the same
// offsets. The buffer starts zeroed, so a byte nobody fills is sent as 0.
void GameMpManager::CreatePlayerDetails() {
    uint8_t description[Description::kSize] = {};
    // The profile colour is ARGB.
    description[Description::kColour] = static_cast<uint8_t>(m_profileColor >> 16);
    // Each cast keeps the low eight bits after the shift: 0xFF336699 is stored as 0x33, 0x66,
    // 0x99, and the alpha is dropped.
    description[Description::kColour + 1] = static_cast<uint8_t>(m_profileColor >> 8);
    description[Description::kColour + 2] = static_cast<uint8_t>(m_profileColor);
    Description::WriteLoadout(m_profileLoadout, description + Description::kLoadout);
    description[Description::kSignature] = static_cast<uint8_t>(m_selectedKillSignature);
    description[Description::kOption] = static_cast<uint8_t>(m_profileOption);
    m_playerDetails.assign(description, description + sizeof(description));
    vantor::os::Printer::log("CreatePlayerDetails !", vantor::ELL_INFORMATION);
}

// Turns a lobby entry into a player record and tells the device to start loading. A device that
// already holds a used record is skipped, so a repeated call neither takes a second player id nor
// sends the loading order again.
void GameMpManager::AddJoiningPlayerDetails(int32_t device) {
    const bool known = std::any_of(MpManager::m_players.begin(), MpManager::m_players.end(),
                                   [device](const PlayerRecord& r) { return r.used != 0 && r.device == device; });
    if (known) {
        return;
    }
    // The entry states its length apart from the buffer that holds the bytes, so both must cover
    // the description before its data is handed on.
    const LobbyListHandler::Entry* entry = m_lobbyList.GetPlayerForDeviceId(device);
    // The description's bytes are read at fixed places: a shorter one cannot describe a player.
    if (entry == nullptr || entry->detailsLength < static_cast<int32_t>(Description::kSize) ||
        entry->details.size() < Description::kSize) {
        vantor::os::Printer::logf(
            vantor::ELL_WARNING, "AddJoiningPlayerDetails: device %d sent a description of %d bytes, refused\n",
            static_cast<int>(device), entry != nullptr ? static_cast<int>(entry->detailsLength) : 0);
        return;
    }
    // A negative id means that no slot is free. The loading order goes out only once the record is
    // in the table, so a device that could not be entered is not told to load.
    const int32_t playerId = GetFirstUnusedPlayerId();
    if (playerId < 0 || !AddPlayerDetails(entry->name, device, playerId, entry->details.data())) {
        return;
    }
    MP_ServerSendStartLoading(device);
}

// Joins two sources by player name, ignoring case: the lobby's user list supplies the number pair,
// the player table receives it. The record must therefore exist before this call; a local
// connection has nothing to apply.
void GameMpManager::ApplyOnlinePlayerInfo(const char* name) {
    if (name == nullptr || IsLocalConnection()) {
        return;
    }
    const auto user = std::find_if(m_onlineLobbyUsers.begin(), m_onlineLobbyUsers.end(),
                                   [name](const auto& u) { return strcasecmp(u.first.c_str(), name) == 0; });
    int32_t first = 0;
    int32_t second = 0;
    if (user == m_onlineLobbyUsers.end() || !ParseOnlineNumbers(user->second, first, second)) {
        return;
    }
    for (PlayerRecord& record : MpManager::m_players) {
        // The comparison stops at the field's width, so a stored name that fills it without a
        // closing zero is not read past its end. Only the first matching record is updated.
        if (record.used != 0 && strncasecmp(record.name, name, kJoinNameBytes) == 0) {
            record.onlineNumber1 = first;
            record.onlineNumber2 = second;
            return;
        }
    }
    // Reached only when the lobby knows the user and the numbers parse, but no used record bears
    // the name.
    vantor::os::Printer::logf(vantor::ELL_ERROR,
                              "MpManager: GetPlayerDetailsForPlayerId no playerDetails for player name %s!\n", name);
}

// Besides the delay, this completes the player's entry into the match: it assigns the team, brings
// up the avatar at the last spawn point and posts the join notice.
void GameMpManager::SetRenderDelayForPlayer(int32_t playerId) {
    MpPlayer* player = FindPlayer(playerId);
    if (player == nullptr) {
        return;
    }
    const int32_t device = GetDeviceIndexForPlayer(playerId);
    const int32_t roundTrip = m_transport != nullptr && device >= 0 ? m_transport->GetDeviceRtt(device) : 0;
    // Half the round trip plus a fixed margin: a round trip of 60 ms gives 90 + 160 / 2 = 170, and
    // an unknown device counts as 0 and gives 140, both before the upper limit applies.
    player->renderDelayMs = std::min(90 + (roundTrip + 100) / 2, kMaxRenderDelayMs);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Render delay for player %d is %d\n", static_cast<int>(playerId),
                              static_cast<int>(player->renderDelayMs));
    AssignTeam(playerId);
    SpawnRemotePlayer(playerId, player->lastSpawnPointId);
    const PlayerRecord* record = MpManager::FindPlayer(playerId);
    AddNotice(record != nullptr ? record->name : "", 1, playerId);
    player->team = GetTeamFromPlayerDetails(playerId);
}

// Shared by the host's path and the handler of message 19. The avatar object must already be
// attached to the player; without one the call does nothing.
void GameMpManager::SpawnRemotePlayer(int32_t playerId, int32_t spawnPointId) {
    MpPlayer* player = FindPlayer(playerId);
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    if (object == nullptr) {
        return;
    }
    object->SetActive(true);
    if (auto* loadout = static_cast<CMPLoadoutComponent*>(object->GetComponent(CMPLoadoutComponent::kTypeId))) {
        loadout->ApplyLoadout(GetLoadoutFromPlayerDetails(playerId));
    }
    auto* remote = static_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER));
    if (remote == nullptr) {
        return;
    }
    // With -1 the component keeps the spawn point it already has.
    if (spawnPointId != -1) {
        remote->SetSpawnPointId(spawnPointId);
    }
    const SClassColour colour = GetClassFromPlayerDetails(playerId);
    remote->SetSkinColour({colour.red, colour.green, colour.blue, 255});
    // Comes last, so the loadout, spawn point and colour are already set when the avatar spawns.
    remote->Spawn();
}

// Layout: type, player id, used mark, device, then the description, the name and the spawn point
// word. HandleAddNewPlayerMessage reads the same offsets, so both must change together. Without a
// record it returns false and leaves the buffer as it was.
bool GameMpManager::MP_WriteAddNewPlayerMessage(int32_t playerId, int32_t spawnPointId,
                                                std::vector<uint8_t>& message) const {
    const PlayerRecord* record = MpManager::FindPlayer(playerId);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "MP_ServerSendAddNewPlayer: GamePlayerDetails not found for player %d\n",
                                  static_cast<int>(playerId));
        return false;
    }
    message.assign(kAddNewPlayerMessageSize, 0);
    message[0] = kMessageAddNewPlayer;
    message[1] = static_cast<uint8_t>(playerId);
    message[2] = record->used;
    message[3] = static_cast<uint8_t>(record->device);
    std::memcpy(message.data() + 4, record->details, Description::kSize);
    std::memcpy(message.data() + 4 + Description::kSize, record->name, kJoinNameBytes);
    message_words::PutWord(message.data() + 4 + Description::kSize + kJoinNameBytes,
                           static_cast<uint32_t>(spawnPointId));
    return true;
}

void GameMpManager::MP_ServerSendAddNewPlayer(int32_t playerId, int32_t spawnPointId) {
    std::vector<uint8_t> message;
    if (!MP_WriteAddNewPlayerMessage(playerId, spawnPointId, message)) {
        return;
    }
    // The new player and this device are skipped, as is any inactive slot; the message is queued
    // for each remaining player separately.
    for (int32_t other = 0; other < kParticipantSlots; ++other) {
        if (other != playerId && other != m_myPlayerId && MpManager::IsPlayerActive(other)) {
            AppendToPlayerPacket(other, message.data(), message.size());
        }
    }
}

// Enters an announced player in the order record, active status, online numbers, team, avatar.
// False means that nothing was entered.
bool GameMpManager::HandleAddNewPlayerMessage(const uint8_t* message, size_t size) {
    // The size is tested before any byte is read, and the player id must lie below
    // kParticipantSlots because it selects a table slot later.
    if (message == nullptr || size < kAddNewPlayerMessageSize || message[0] != kMessageAddNewPlayer ||
        message[1] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_AddNewPlayer: message refused, cut short, of another type or player\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t playerId = message[1];
    // An announcement of this device's own player counts as handled and changes nothing.
    if (playerId == m_myPlayerId) {
        return true;
    }
    // A player already in the table (a repeated announcement) is not entered twice.
    if (MpManager::FindPlayer(playerId) != nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_AddNewPlayer: player %d is already in the table\n",
                                  playerId);
        return false;
    }
    const uint8_t* description = message + 4;
    // The extra byte stays zero, so a name that fills its whole field still ends properly.
    char name[kJoinNameBytes + 1] = {};
    std::memcpy(name, message + 4 + Description::kSize, kJoinNameBytes);
    const auto spawnPointId =
        static_cast<int32_t>(message_words::GetWord(message + 4 + Description::kSize + kJoinNameBytes));
    if (!AddPlayerDetails(name, message[3], playerId, description)) {
        return false;
    }
    // Runs after AddPlayerDetails because ApplyOnlinePlayerInfo searches the table for the name
    // just entered.
    SetPlayerStatusActive(playerId);
    ApplyOnlinePlayerInfo(name);
    // The signed cast keeps negative teams: byte 0xFF becomes -1, not 255.
    const int32_t team = static_cast<int8_t>(description[Description::kTeam]);
    MpPlayer& player = GetPlayer(playerId);
    player.active = true;
    player.team = team;
    SetObjectTeam(playerId, team);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "New Player %d has team %d, skin %d\n", playerId,
                              static_cast<int>(team), static_cast<int>(Description::Skin(description)));
    SpawnRemotePlayer(playerId, spawnPointId);
    // No round trip is measured here: the new player takes over the delay of this device's own
    // player, or 0 if that player is not found.
    const MpPlayer* own = FindPlayer(m_myPlayerId);
    player.renderDelayMs = own != nullptr ? own->renderDelayMs : 0;
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Render delay for player %d is %d\n", playerId,
                              static_cast<int>(player.renderDelayMs));
    AddNotice(name, 1, playerId);
    return true;
}
