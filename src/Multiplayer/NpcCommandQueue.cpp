#include "Multiplayer/NpcCommandQueue.h"

#include <algorithm>

NPCCommandEntry& NpcCommandQueue::EntryFor(ObjectHandle object, int32_t networkId) {
    if (NPCCommandEntry* entry = Find(object)) {
        return *entry;
    }
    m_entries.push_back(NPCCommandEntry{object, networkId, {}});
    return m_entries.back();
}

NPCCommandEntry* NpcCommandQueue::Find(ObjectHandle object) {
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [object](const NPCCommandEntry& candidate) { return candidate.object == object; });
    return entry != m_entries.end() ? &*entry : nullptr;
}

bool NpcCommandQueue::Add(NPCCommandEntry& entry, const NPCCParams& command) {
    std::vector<NPCCParams>& commands = entry.commands;
    if (command.time != 0 && commands.size() >= kMaxWaitingPerNpc) {
        return false;
    }
    // A single queued command is no exception: a later-stamped one must not replay first when both are due.
    if (command.time == 0 || commands.empty() || commands.back().time <= command.time) {
        commands.push_back(command);
        return true;
    }
    // Arrived out of order: before the first command when earlier than it, else right after the last one that is
    // not later.
    const auto after = std::upper_bound(commands.begin(), commands.end(), command.time,
                                        [](int32_t time, const NPCCParams& queued) { return time < queued.time; });
    commands.insert(after, command);
    return true;
}

void NpcCommandQueue::Remove(ObjectHandle object) {
    std::erase_if(m_entries, [object](const NPCCommandEntry& entry) { return entry.object == object; });
}
