#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MpManager;

// The list behind the lobby screens: on a host or a joined client the players in the lobby, on a searching
// client the games found on the network. A host re-sends the whole list after every change; a client replaces
// its list with each one it receives.
class LobbyListHandler {
public:
    static constexpr size_t kNameSize = 20;

    struct Entry {
        char name[kNameSize] = {};
        // An owned copy of the details the device sent (one byte longer, zero-terminated).
        std::vector<uint8_t> details;
        int32_t detailsLength = 0;
        // -1 for a free entry.
        int32_t deviceId = -1;
    };

    // Frees the old entries, makes `capacity` free ones, binds the owner and restarts the iteration.
    void Init(MpManager* owner, int32_t capacity);
    // Frees the entries (capacity 0); Free also drops the owner.
    void Clear();
    void Free();

    // A device already listed is ignored; otherwise the first free entry takes it (name cut to 19 characters).
    // A hosting owner re-sends the list either way.
    void AddPlayerToLobbyListHandler(const char* name, const uint8_t* details, int32_t length, int32_t device);
    // Empties the device's entry; a hosting owner re-sends the list even when the device was not listed.
    void RemovePlayerFromLobbyListHandler(int32_t device);
    // Empties every entry without re-sending.
    void RemoveAll();

    // The entry of a device, or null with a log line.
    const Entry* GetPlayerForDeviceId(int32_t device) const;
    // The device of the n-th used entry in array order (n from 0), or -1 with a log line.
    int32_t GetDeviceIdForListId(int32_t listId) const;
    // Circular iteration over the used entries; after ResetIteration they come in array order. Null with a log
    // line when the list is empty.
    void ResetIteration() { m_iteration = 0; }
    const Entry* GetNextListHandlerPlayer();

    int32_t GetCapacity() const { return static_cast<int32_t>(m_entries.size()); }
    int32_t GetPlayersCount() const;
    // A list numbered above the stored number (0 after Init, and nothing raises it) is newer.
    bool IsNewerList(int32_t number) const { return number > m_listNumber; }

private:
    MpManager* m_owner = nullptr;
    std::vector<Entry> m_entries;
    // 1-based index of the entry GetNextListHandlerPlayer returned last; 0 restarts.
    int32_t m_iteration = 0;
    int32_t m_listNumber = 0;

    void SendListWhenHosting();
};
