#pragma once

#include "Multiplayer/NPCCParams.h"
#include "Objects/CHandleTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The commands of one networked NPC: on the host the frame's, in the order they were queued; on a client those
// received and not yet replayed, in time order.
struct NPCCommandEntry {
    ObjectHandle object;
    // The NPC's network id; 255 when the NPC list does not hold it.
    int32_t networkId = 255;
    std::vector<NPCCParams> commands;
};

// The NPC command list: one entry per NPC, in the order each first queued a command.
class NpcCommandQueue {
public:
    // A client keeps at most this many commands of one NPC waiting (an NPC in an inactive zone replays
    // nothing): later ones are dropped until the queue drains.
    static constexpr size_t kMaxWaitingPerNpc = 512;

    // The object's entry, appended (with the id) when it has none.
    NPCCommandEntry& EntryFor(ObjectHandle object, int32_t networkId);
    NPCCommandEntry* Find(ObjectHandle object);
    // Adds the command: appended when its time is 0 (the host's) or the last command is not later; otherwise
    // inserted in time order, after those of the same time. False (nothing added) when a client's entry is full.
    static bool Add(NPCCommandEntry& entry, const NPCCParams& command);

    std::vector<NPCCommandEntry>& Entries() { return m_entries; }
    const std::vector<NPCCommandEntry>& Entries() const { return m_entries; }
    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }
    void Remove(ObjectHandle object);

private:
    std::vector<NPCCommandEntry> m_entries;
};
