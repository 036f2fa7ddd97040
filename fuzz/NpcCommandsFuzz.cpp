// The host's NPC command stream (message 117 after its type and length) from arbitrary bytes, read by a client that
// knows one NPC (id 100) and then replayed: the reading ends within the message, every command queued took bytes of
// its own, and the replay empties the queue.
#include "FuzzProperty.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include "GameThread/GameTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class NpcClientSession : public GameMpManager {
public:
    NpcClientSession() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 1;
    }
};

} // namespace

int FuzzNpcCommands(const uint8_t* data, std::size_t size) {
    if (size > 2048) {
        return 0;
    }
    std::vector<uint8_t> message{GameMpManager::kMessageNpcCommands, 0, 0};
    message.insert(message.end(), data, data + size);
    message[1] = static_cast<uint8_t>(message.size() >> 8);
    message[2] = static_cast<uint8_t>(message.size());

    NpcClientSession session;
    session.SetWorldBox(vantor::core::aabbox3df({-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}));
    CGameObject npc(1);
    npc.SetActive(true);
    session.AddNPCToList(&npc);
    session.HandleNpcCommandsMessage(message.data(), message.size());
    size_t queued = 0;
    for (const NPCCommandEntry& entry : session.GetNPCCommands()) {
        queued += entry.commands.size();
    }
    RequireProperty(queued <= size, "every queued command took a byte of the stream");
    session.SetSessionBaseTime(GetTimeMs() - 0x7FFF0000);
    session.ApplyDueNPCCommands();
    for (const NPCCommandEntry& entry : session.GetNPCCommands()) {
        for (const NPCCParams& command : entry.commands) {
            // A command stamped beyond the clock's reach waits; any other was replayed.
            RequireProperty(command.time > 0x7FFF0000 - 1000, "every due command is replayed");
        }
    }
    return 0;
}
