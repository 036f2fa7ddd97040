#pragma once

#include "Multiplayer/GameMpManager.h"

#include <vector>

namespace tests {

// One queued NPC command with its NPC, as tests read the session's command list.
struct QueuedNpcCommand {
    ObjectHandle object;
    int32_t networkId;
    int32_t type;
    NPCCParams parameters;
};

// The session's queued NPC commands, NPC by NPC in the order each first queued one, each NPC's in its order.
inline std::vector<QueuedNpcCommand> QueuedNpcCommands(const GameMpManager& session) {
    std::vector<QueuedNpcCommand> commands;
    for (const NPCCommandEntry& entry : session.GetNPCCommands()) {
        for (const NPCCParams& command : entry.commands) {
            commands.push_back({entry.object, entry.networkId, command.kind, command});
        }
    }
    return commands;
}

} // namespace tests
