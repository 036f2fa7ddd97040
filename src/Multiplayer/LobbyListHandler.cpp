/*
 * Keeps a fixed number of slots, each holding one device's name and details, with device id -1
 * marking a free one. Init sets the slot count and the owner, and has to come before any player
 * can be added. Players fill the first gap and leave gaps behind, so the lookups and the iteration
 * step over free slots. Adding and removing end by letting a hosting owner send the list again.
 */
#include "Multiplayer/LobbyListHandler.h"

#include "Multiplayer/MpManager.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>

// A negative capacity counts as 0, which leaves a list that can hold nobody.
void LobbyListHandler::Init(MpManager* owner, int32_t capacity) {
    m_entries.assign(static_cast<size_t>(std::max(capacity, 0)), Entry{});
    m_owner = owner;
    m_iteration = 0;
    m_listNumber = 0;
}

void LobbyListHandler::Clear() {
    m_entries.clear();
    m_iteration = 0;
}

void LobbyListHandler::Free() {
    Clear();
    m_owner = nullptr;
}

void LobbyListHandler::AddPlayerToLobbyListHandler(const char* name, const uint8_t* details, int32_t length,
                                                   int32_t device) {
    // An id of -1 equals the mark of a free slot, so it either passes for listed here or meets a
    // full list below, and is never stored.
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                    [device](const Entry& entry) { return entry.deviceId == device; });
    // This is the one path that skips the re-send, as nothing has changed.
    if (listed) {
        return;
    }
    const auto free = std::find_if(m_entries.begin(), m_entries.end(),
                                   [](const Entry& entry) { return entry.deviceId == -1; });
    if (free == m_entries.end()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "AddPlayerToLobbyListHandler - no free slot! size %d\n",
                                  GetCapacity());
    } else {
        const char* text = name != nullptr ? name : "";
        const size_t nameLength = std::min(std::strlen(text), kNameSize - 1);
        // The whole field is zeroed and at most 19 characters are copied, so the name stays
        // terminated.
        std::memset(free->name, 0, kNameSize);
        std::memcpy(free->name, text, nameLength);
        const int32_t kept = details != nullptr ? std::max(length, 0) : 0;
        // The extra zero byte keeps the details terminated and the buffer non-empty even when
        // nothing was sent.
        free->details.assign(static_cast<size_t>(kept) + 1, 0);
        if (kept > 0) {
            std::memcpy(free->details.data(), details, static_cast<size_t>(kept));
        }
        free->detailsLength = kept;
        free->deviceId = device;
        vantor::os::Printer::logf(vantor::ELL_INFORMATION, "Adding player to lobby %s", free->name);
    }
    SendListWhenHosting();
}

// The other entries keep their slots, but the list ids of those behind the removed one drop by
// one.
void LobbyListHandler::RemovePlayerFromLobbyListHandler(int32_t device) {
    const auto listed = std::find_if(m_entries.begin(), m_entries.end(),
                                     [device](const Entry& entry) { return entry.deviceId == device; });
    if (listed == m_entries.end()) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "RemovePlayerFromLobbyListHandler - player not found deviceId %d!\n", device);
    } else {
        *listed = Entry{};
    }
    SendListWhenHosting();
}

void LobbyListHandler::RemoveAll() {
    std::fill(m_entries.begin(), m_entries.end(), Entry{});
}

// The pointer leads into m_entries, so it must not be kept across Init, Clear or Free.
const LobbyListHandler::Entry* LobbyListHandler::GetPlayerForDeviceId(int32_t device) const {
    for (const Entry& entry : m_entries) {
        if (entry.deviceId == device) {
            return &entry;
        }
    }
    vantor::os::Printer::logf(vantor::ELL_WARNING, "GetPlayerForDeviceId device %d not found!\n", device);
    return nullptr;
}

int32_t LobbyListHandler::GetDeviceIdForListId(int32_t listId) const {
    int32_t used = 0;
    for (const Entry& entry : m_entries) {
        // Only used slots advance the count: with devices 5, -1 and 9, list id 1 gives device 9.
        if (entry.deviceId != -1 && used++ == listId) {
            return entry.deviceId;
        }
    }
    vantor::os::Printer::logf(vantor::ELL_WARNING, "GetDeviceIdForListId did not find the deviceId for %d\n",
                              listId);
    return -1;
}

const LobbyListHandler::Entry* LobbyListHandler::GetNextListHandlerPlayer() {
    const int32_t capacity = GetCapacity();
    for (int32_t tried = 0; capacity > 0 && tried <= capacity; ++tried) {
        // With slots 1 and 3 of 4 in use, the calls return 1, 3, 1, 3 and so on. The end of a
        // round is not reported, so a caller that wants each player once has to count.
        m_iteration = m_iteration >= capacity ? 1 : m_iteration + 1;
        const Entry& entry = m_entries[static_cast<size_t>(m_iteration - 1)];
        if (entry.deviceId != -1) {
            return &entry;
        }
    }
    vantor::os::Printer::log("GetNextListHandlerPlayer - no player in the list!\n", vantor::ELL_WARNING);
    return nullptr;
}

int32_t LobbyListHandler::GetPlayersCount() const {
    return static_cast<int32_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                              [](const Entry& entry) { return entry.deviceId != -1; }));
}

// Runs after the change, so the list sent already contains it. Without an owner nothing is sent.
void LobbyListHandler::SendListWhenHosting() {
    if (m_owner != nullptr && m_owner->IsServer()) {
        m_owner->MP_ServerSendLocalLobbyDetails();
    }
}
