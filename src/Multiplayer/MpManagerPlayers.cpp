// The session's table of at most 12 players: who plays, on which device, under which id.
#include "Multiplayer/MpManager.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/MpEventLog.h"

#include "vantor/os/Printer.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

// Puts a player into the first free slot. It fails on a null name, a negative device or player id,
// or a full table, and stores nothing then.
bool MpManager::AddPlayerDetails(const char* name, int32_t device, int32_t player, const uint8_t* details16) {
    if (name == nullptr || device < 0 || player < 0) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MpManager::AddPlayerDetails invalid player %s, device %d, player %d\n",
                                  name != nullptr ? name : "(null)", device, player);
        return false;
    }
    if (std::any_of(m_players.begin(), m_players.end(), [&](const PlayerRecord& r) {
            return r.used != 0 && (r.device == device || r.playerId == player);
        })) {
        // A taken device or id is only logged: the player is still added, and lookups then answer
        // with the record in the lower slot.
        vantor::os::Printer::logf(vantor::ELL_ERROR,
                                  "AddPlayerDetails called for already added player name %s, player %d device %d\n",
                                  name, player, device);
    }
    const auto free = std::find_if(m_players.begin(), m_players.end(), [](const PlayerRecord& r) { return !r.used; });
    if (free == m_players.end()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::AddPlayerDetails no free slot for %s\n", name);
        return false;
    }
    *free = PlayerRecord{};
    free->used = 1;
    // The slot was just reset, so copying one byte less than the field holds keeps the name
    // terminated.
    std::strncpy(free->name, name, sizeof free->name - 1);
    // Device and id are kept in 8 signed bits, so both must stay at or below 127.
    free->device = static_cast<int8_t>(device);
    free->playerId = static_cast<int8_t>(player);
    if (details16 != nullptr) {
        // Copies the full size of the field, so the caller must supply that many bytes.
        std::memcpy(free->details, details16, sizeof free->details);
    }
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "MpManager::AddPlayerDetails name %s device %d player %d\n",
                              name, device, player);
    // Another device's player: the host's clients, and the host itself on a client (its device 0).
    const sockaddr_in* from = m_transport != nullptr && player != m_myPlayerId && !(IsServer() && device == 0)
                                  ? m_transport->GetDeviceAddress(device)
                                  : nullptr;
    // The event line is left out for this device's own player, for the host itself, and when the
    // transport has no address; the player is added either way.
    if (from != nullptr) {
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from->sin_addr, address, sizeof address);
        MpEventLine("player %d joined from %s:%u", player, address, static_cast<unsigned>(ntohs(from->sin_port)));
    }
    return true;
}

// Tests used before the id, since the id in a free slot means nothing. The result points into
// m_players, so its contents are wiped when the player is removed.
const MpManager::PlayerRecord* MpManager::FindPlayer(int32_t player) const {
    for (const PlayerRecord& record : m_players) {
        if (record.used && record.playerId == player) {
            return &record;
        }
    }
    return nullptr;
}

// Resetting the record clears used, which frees the slot for AddPlayerDetails. No notice is
// raised; DropPlayer does that.
void MpManager::RemovePlayerDetails(int32_t player) {
    PlayerRecord* record = FindPlayer(player);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::RemovePlayerDetails player %d not found\n", player);
        return;
    }
    *record = PlayerRecord{};
}

// Being in the table and being active are separate: the player must have been added first, and the
// active tests and the count below need both.
void MpManager::SetPlayerStatusActive(int32_t player) {
    PlayerRecord* record = FindPlayer(player);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::SetPlayerStatusActive playerId %d not found!!!\n",
                                  player);
        return;
    }
    record->active = true;
}

void MpManager::DropPlayer(int32_t player) {
    if (const PlayerRecord* record = FindPlayer(player)) {
        // The notice copies the name out of the record, so it must come before the record is
        // wiped.
        AddNotice(record->name, kNoticePlayerLeft, -1);
        RemovePlayerDetails(player);
    }
}

bool MpManager::IsPlayerActive(int32_t player) const {
    const PlayerRecord* record = FindPlayer(player);
    return record != nullptr && record->active;
}

bool MpManager::IsDeviceActive(int32_t device) const {
    return std::any_of(m_players.begin(), m_players.end(),
                       [device](const PlayerRecord& r) { return r.used && r.active && r.device == device; });
}

int32_t MpManager::GetActivePlayersCount() const {
    return static_cast<int32_t>(
        std::count_if(m_players.begin(), m_players.end(), [](const PlayerRecord& r) { return r.used && r.active; }));
}

// Looks for the lowest free id, not a free slot: with ids 0, 1 and 3 in use it returns 2.
int32_t MpManager::GetFirstUnusedPlayerId() const {
    for (int32_t id = 0; id < kMaxPlayers; ++id) {
        if (!HasPlayer(id)) {
            return id;
        }
    }
    vantor::os::Printer::log("MpManager::GetFirstUnusedPlayerId No unused player id!!!\n", vantor::ELL_WARNING);
    return -1;
}

// Returns the slot in m_players, not the player id: player 5 on device 2 in slot 1 gives 1. A miss
// logs a warning, so callers that expect one test first.
int32_t MpManager::GetPlayerIndexForDevice(int32_t device) const {
    for (size_t i = 0; i < m_players.size(); ++i) {
        if (m_players[i].used && m_players[i].device == device) {
            return static_cast<int32_t>(i);
        }
    }
    vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::GetPlayerIndexForDevice device %d not found\n", device);
    return -1;
}

int32_t MpManager::GetDeviceIndexForPlayer(int32_t player) const {
    const PlayerRecord* record = FindPlayer(player);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::GetDeviceIndexForPlayer player %d not found\n",
                                  player);
        return -1;
    }
    return record->device;
}

// The text lives in the player's record, so a caller that needs it past the player's removal must
// copy it.
const char* MpManager::GetPlayerNameForPlayer(int32_t player) const {
    const PlayerRecord* record = FindPlayer(player);
    if (record == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MpManager::GetPlayerNameForPlayer player %d not found\n",
                                  player);
        return nullptr;
    }
    return record->name;
}
