// The host's NPC commands: queued during the frame by the NPCs' behaviour, navigation and animation, and sent at
// its end as message 117, each command encoded by its kind.
#include "Multiplayer/GameMpManager.h"

#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/NpcAnimationText.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "GameThread/GameTime.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <bit>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The message's fixed start: the type, its 16-bit length and the session time.
constexpr size_t kNpcCommandsHeaderSize = 1 + 2 + 4;

void PutByte(std::vector<uint8_t>& packet, int32_t value) {
    packet.push_back(static_cast<uint8_t>(value));
}

void PutHalf(std::vector<uint8_t>& packet, uint32_t value) {
    packet.push_back(static_cast<uint8_t>(value >> 8));
    packet.push_back(static_cast<uint8_t>(value));
}

void PutWord(std::vector<uint8_t>& packet, uint32_t value) {
    PutHalf(packet, value >> 16);
    PutHalf(packet, value);
}

// A float in the packets' float order: least significant byte first.
void PutFloat(std::vector<uint8_t>& packet, float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        packet.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

void PutUnitComponent(std::vector<uint8_t>& packet, float component) {
    PutHalf(packet, GameMpManager::QuantizeUnitComponent(component));
}

// The vector over its length; left as it is when it has none.
vector3df Unit(const vector3df& vector) {
    const float length = std::sqrt(vector.X * vector.X + vector.Y * vector.Y + vector.Z * vector.Z);
    return length > 0.0f && std::isfinite(length) ? vector3df(vector.X / length, vector.Y / length, vector.Z / length)
                                                  : vector;
}

void PutUnit(std::vector<uint8_t>& packet, const vector3df& vector) {
    const vector3df unit = Unit(vector);
    PutUnitComponent(packet, unit.X);
    PutUnitComponent(packet, unit.Y);
    PutUnitComponent(packet, unit.Z);
}

// A speed of 1 to 6 as a byte: truncate((6 - speed) / 5 x 255).
void PutSpeed(std::vector<uint8_t>& packet, float speed) {
    const float steps = (6.0f - speed) / 5.0f * 255.0f;
    PutByte(packet, std::isfinite(steps) ? static_cast<int32_t>(std::clamp(steps, 0.0f, 255.0f)) : 0);
}

} // namespace

void GameMpManager::AddNPCCommand(CGameObject* object, int32_t kind, int32_t time) {
    NPCCParams command = m_pendingNpcParameters;
    m_pendingNpcParameters = NPCCParams{};
    // The host records; a client queues only what it received, stamped with the host's time.
    if (!IsMultiplayer() || object == nullptr || (!IsServer() && time == 0)) {
        return;
    }
    command.kind = kind;
    command.time = time;
    command.applied = 0;
    NPCCommandEntry& entry = m_npcCommands.EntryFor(object->GetHandle(), GetNpcNetworkId(object));
    if (!NpcCommandQueue::Add(entry, command) && !m_npcQueueFullLogged) {
        m_npcQueueFullLogged = true;
        vantor::os::Printer::logf(vantor::ELL_WARNING, "NPC %d: %zu commands wait, later ones dropped\n",
                                  entry.networkId, entry.commands.size());
    }
}

void GameMpManager::AddNPCSetStateCommand(CGameObject* object, int32_t layer, int32_t row, int32_t flags) {
    const auto* states = object != nullptr
                             ? static_cast<const CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET))
                             : nullptr;
    if (flags == 0 && states != nullptr && states->GetPreviousState(layer) == row) {
        return;
    }
    m_pendingNpcParameters.i1 = layer;
    m_pendingNpcParameters.i2 = row;
    m_pendingNpcParameters.i3 = flags;
    AddNPCCommand(object, flags != 0 ? kNpcCommandSetStateWithFlags : kNpcCommandSetState, 0);
}

void GameMpManager::AddNPCStartTransitionCommand(CGameObject* object, int32_t transitional, int32_t direction,
                                                 int32_t durationMs) {
    if (transitional < 0) {
        return;
    }
    m_pendingNpcParameters.i1 = transitional;
    m_pendingNpcParameters.i2 = direction;
    m_pendingNpcParameters.i3 = durationMs;
    AddNPCCommand(object, 8, 0);
}

void GameMpManager::AddNPCSetTransitionWeightCommand(CGameObject* object, int32_t transitional, float weight) {
    if (object == nullptr || !object->IsVisible() || transitional < 0) {
        return;
    }
    m_pendingNpcParameters.i1 = transitional;
    m_pendingNpcParameters.f1 = weight;
    AddNPCCommand(object, 9, 0);
}

void GameMpManager::AddNPCApplyLayerFilterCommand(CGameObject* object) {
    AddNPCCommand(object, 5, 0);
}

void GameMpManager::AddNPCSetTargetCommand(CGameObject* npc, const CGameObject* target) {
    int32_t id = kNoNetworkId;
    int32_t type = NET_NOT_FOUND;
    if (target != nullptr) {
        GetIdAndTypeForObject(target, id, type);
    }
    m_pendingNpcParameters.i1 = target == nullptr || type == NET_OBJECT || type == NET_NOT_FOUND ? kNoNetworkId : id;
    AddNPCCommand(npc, 7, 0);
}

void GameMpManager::WriteNPCCommand(std::vector<uint8_t>& packet, const NPCCParams& command) const {
    const NPCCParams& p = command;
    const auto putPosition = [&](const vector3df& position) {
        uint16_t steps[3];
        QuantizePosition(position, steps);
        for (const uint16_t step : steps) {
            PutHalf(packet, step);
        }
    };
    PutByte(packet, command.kind);
    switch (command.kind) {
    case 0:
        PutByte(packet, p.i1);
        PutByte(packet, p.i2);
        break;
    case 1:
        PutByte(packet, p.i1);
        PutByte(packet, p.i2);
        PutByte(packet, p.i3);
        break;
    case 8:
        // The direction and the duration (in tenths of a second) as bytes, 255 for -1.
        PutByte(packet, p.i1);
        PutByte(packet, p.i2);
        PutByte(packet, p.i3 < 0 ? 255 : p.i3 / 100);
        break;
    case 6:
        PutByte(packet, p.i1);
        PutHalf(packet, static_cast<uint32_t>(p.i2));
        break;
    case 7:
    case 10:
    case 15:
    case 19:
    case 21:
    case 22:
    case 28:
        PutByte(packet, p.i1);
        break;
    case 9: {
        PutByte(packet, p.i1);
        const float steps = p.f1 * 255.0f;
        PutByte(packet, std::isfinite(steps) ? static_cast<int32_t>(std::clamp(steps, 0.0f, 255.0f)) : 0);
        break;
    }
    case 11:
    case 17:
    case 25:
        putPosition(p.A);
        break;
    case 12: {
        // The direction's x and y over its length; a negative parameter (an immediate turn) travels as 0xFFFE.
        const vector3df unit = Unit(p.A);
        PutUnitComponent(packet, unit.X);
        PutUnitComponent(packet, unit.Y);
        PutHalf(packet, p.i1 < 0 ? 0xFFFEu : static_cast<uint32_t>(p.i1));
        break;
    }
    case 13:
        PutWord(packet, static_cast<uint32_t>(p.i1));
        putPosition(p.A);
        putPosition(p.B);
        break;
    case 14:
        PutByte(packet, p.i1);
        putPosition(p.A);
        break;
    case 16:
        PutUnit(packet, p.A);
        break;
    case 20:
        PutSpeed(packet, p.f1);
        PutSpeed(packet, p.f2);
        break;
    case 23:
        putPosition(p.A);
        putPosition(p.B);
        PutWord(packet, static_cast<uint32_t>(p.i1));
        break;
    case 24: {
        PutByte(packet, p.i1);
        PutByte(packet, p.i2);
        PutUnit(packet, p.A);
        const float length = std::sqrt(p.Q.X * p.Q.X + p.Q.Y * p.Q.Y + p.Q.Z * p.Q.Z + p.Q.W * p.Q.W);
        const quaternion q = length > 0.0f && std::isfinite(length) ? p.Q * (1.0f / length) : p.Q;
        for (const float component : {q.X, q.Y, q.Z, q.W}) {
            PutUnitComponent(packet, component);
        }
        PutFloat(packet, p.B.X);
        PutFloat(packet, p.B.Y);
        PutFloat(packet, p.B.Z);
        putPosition(p.C);
        break;
    }
    case 26:
        PutByte(packet, p.i1);
        PutByte(packet, p.i2);
        PutHalf(packet, static_cast<uint32_t>(p.i3));
        putPosition(p.A);
        PutUnit(packet, p.B);
        break;
    case 27:
        PutByte(packet, p.i1);
        PutByte(packet, p.i3);
        PutHalf(packet, static_cast<uint32_t>(p.i2));
        break;
    default:
        // Kinds 2 to 5, 18, 29 and any other: the kind byte alone.
        break;
    }
}

void GameMpManager::SendNPCCommands() {
    std::vector<uint8_t>& message = m_npcCommandsMessage;
    message.clear();
    if (m_transport == nullptr || m_npcCommands.Empty()) {
        return;
    }
    message.resize(Comms::kHeaderSize);
    PutByte(message, kMessageNpcCommands);
    PutHalf(message, 0);
    const int32_t time = GetTimeMs() - GetSessionBaseTime();
    PutWord(message, static_cast<uint32_t>(time));
    // The commands grouped by NPC, in the order each NPC first queued one; a dead NPC's are not sent. A command
    // that would leave no room for the end byte is dropped with all after it.
    bool overflow = false;
    for (const NPCCommandEntry& entry : m_npcCommands.Entries()) {
        const CGameObject* npc = entry.object.Get();
        if (entry.commands.empty() || (npc != nullptr && npc->IsDead())) {
            continue;
        }
        const size_t groupStart = message.size();
        PutByte(message, kNpcCommandsGroupMark);
        PutByte(message, entry.networkId);
        for (const NPCCParams& command : entry.commands) {
            const size_t whole = message.size();
            WriteNPCCommand(message, command);
            if (message.size() >= Comms::kLargestDatagram) {
                message.resize(whole);
                overflow = true;
                break;
            }
        }
        if (overflow) {
            // A group whose first command did not fit is not sent at all.
            if (message.size() == groupStart + 2) {
                message.resize(groupStart);
            }
            break;
        }
    }
    PutByte(message, kNpcCommandsEnd);
    if (overflow) {
        vantor::os::Printer::log("m_NPCCommandsMessage: memory overflow\n", vantor::ELL_ERROR);
    }
    message_words::PutHalf(message.data() + Comms::kHeaderSize + 1,
                           static_cast<uint16_t>(message.size() - Comms::kHeaderSize));
    // Once to the device of each active player; the host's own player needs none.
    bool sent = false;
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // Only an active player's device is looked up: the lookup of an empty slot says so in the log.
        if (!IsPlayerActive(player) || player == GetMyPlayerId()) {
            continue;
        }
        const int32_t device = GetDeviceIndexForPlayer(player);
        if (device <= 0) {
            continue;
        }
        if (m_transport->PutMessageInQueue(message.data(), message.size(), device, true, false) < 0) {
            vantor::os::Printer::log("m_NPCCommandsMessage: message failed\n", vantor::ELL_ERROR);
        } else {
            sent = true;
        }
    }
    if (!sent) {
        return;
    }
    // Where each NPC whose commands went out stands as they leave.
    for (const NPCCommandEntry& entry : m_npcCommands.Entries()) {
        const CGameObject* npc = entry.object.Get();
        if (npc != nullptr && !entry.commands.empty() && !npc->IsDead()) {
            const vector3df& at = npc->GetPosition();
            MpNpcPositionLine(entry.networkId, time, at.X, at.Y, at.Z, NpcAnimationText(*npc).c_str());
        }
    }
}
