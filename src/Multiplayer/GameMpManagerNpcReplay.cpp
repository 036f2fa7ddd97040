// A client's side of the NPC command stream: message 117 read into the time-ordered queue, and each command
// replayed on its NPC the NPC render delay after the host's time.
#include "Multiplayer/GameMpManager.h"

#include "Level/CZone.h"
#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/NpcAnimationText.h"
#include "Multiplayer/NpcCommandReader.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

#include "GameThread/GameTime.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using vantor::core::vector3df;

namespace {

// The message's start: type byte and 16-bit length, then the host's session time.
constexpr size_t kNpcCommandsLengthBytes = 3;
// Together with the three bytes before it, this makes 7 the smallest message that
// HandleNpcCommandsMessage accepts.
constexpr size_t kNpcCommandsTimeBytes = 4;
constexpr int32_t kLastKind = 29;

// The three reads are separate statements because C++ does not fix the order in which constructor
// arguments are evaluated; inside one call the components could be read in the wrong order.
vector3df ReadUnit(NpcCommandReader& reader) {
    const float x = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
    const float y = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
    const float z = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
    return vector3df(x, y, z);
}

// A byte of 255 stands for -1.
int32_t ByteOrMinusOne(uint8_t value) {
    return value == 255 ? -1 : value;
}

// The scale runs backwards from 6 to 1: byte 0 gives 6, 51 gives 5 and 255 gives 1.
float SpeedFromByte(uint8_t value) {
    return 6.0f - 5.0f * static_cast<float>(value) / 255.0f;
}

} // namespace

// Walks the stream byte by byte: a byte is the end mark, a group mark followed by an NPC id, or
// the kind of a command for the current NPC. It returns false only when the message is too short
// to hold the time. A stream that breaks off later still returns true, and the commands read up to
// there stay queued.
bool GameMpManager::HandleNpcCommandsMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kNpcCommandsLengthBytes + kNpcCommandsTimeBytes) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "NPC commands: a message of %zu bytes has no time\n", size);
        return false;
    }
    NpcCommandReader reader(message + kNpcCommandsLengthBytes, size - kNpcCommandsLengthBytes);
    // One time covers the whole message, so all its commands fall due together in
    // ApplyDueNPCCommands.
    const int32_t time = static_cast<int32_t>(reader.ReadWord());
    int32_t npcId = kNoNetworkId;
    for (;;) {
        const uint8_t byte = reader.ReadByte();
        // The overflow is tested before the byte is looked at, because a byte read past the end
        // means nothing. This is also what ends the loop when the end mark is absent.
        if (reader.HasOverflow()) {
            vantor::os::Printer::logf(vantor::ELL_WARNING, "NPC commands: the stream ends without its end mark\n");
            return true;
        }
        // Tested ahead of the group bit, so the end mark ends the stream whether or not its value
        // has that bit set.
        if (byte == kNpcCommandsEnd) {
            return true;
        }
        if ((byte & kNpcCommandsGroupMark) != 0) {
            // The id holds for all commands up to the next group mark. Commands ahead of the first
            // mark belong to kNoNetworkId.
            npcId = reader.ReadByte();
            continue;
        }
        // Commands carry no length, so after one that cannot be read there is no telling where the
        // next begins.
        if (!ReadNPCCommand(reader, byte, npcId, time)) {
            vantor::os::Printer::logf(vantor::ELL_WARNING,
                                      "NPC commands: command %d of NPC %d cannot be read; the rest is dropped\n", byte,
                                      npcId);
            return true;
        }
    }
}

// Reads the parameters of one command into the staging command m_pendingNpcParameters, then queues
// it with AddNPCCommand, which is handed just the NPC, kind and time. Each case must consume
// exactly the bytes its kind has in the stream, also for kinds that a client does not show, or all
// later commands are misread. True means the stream can go on, even if this command was dropped.
bool GameMpManager::ReadNPCCommand(NpcCommandReader& reader, int32_t kind, int32_t npcId, int32_t time) {
    NPCCParams& p = m_pendingNpcParameters;
    const auto readPosition = [&]() {
        uint16_t steps[3];
        for (uint16_t& step : steps) {
            step = reader.ReadShort();
        }
        return DequantizePosition(steps);
    };
    switch (kind) {
    case 0:
        p.i1 = reader.ReadByte();
        p.i2 = reader.ReadByte();
        p.i3 = 0;
        break;
    case 1:
        p.i1 = reader.ReadByte();
        p.i2 = reader.ReadByte();
        p.i3 = reader.ReadByte();
        break;
    case 2:
        p.i1 = reader.ReadByte();
        break;
    case 3: {
        const uint16_t value = reader.ReadShort();
        // The top bit and the lower 15 bits are two values: 0x8005 gives i1 = 1 and i2 = 5.
        p.i1 = value >> 15;
        p.i2 = value & 0x7FFF;
        break;
    }
    case 4:
    case 5:
    case 18:
    case 29:
        // These kinds have no parameters, so nothing is read and the next byte already belongs to
        // the next command.
        break;
    case 6:
        p.i1 = reader.ReadByte();
        p.i2 = reader.ReadShort();
        break;
    case 7:
    case 10:
    case 15:
    case 19:
    case 21:
    case 22:
    case 28:
        p.i1 = reader.ReadByte();
        break;
    case 8:
        p.i1 = reader.ReadByte();
        p.i2 = ByteOrMinusOne(reader.ReadByte());
        p.i3 = reader.ReadByte();
        // Tenths of a second become milliseconds, so 15 gives 1500, while 255 stays the mark for
        // -1.
        p.i3 = p.i3 == 255 ? -1 : p.i3 * 100;
        break;
    case 9:
        p.i1 = reader.ReadByte();
        p.f1 = static_cast<float>(reader.ReadByte()) / 255.0f;
        break;
    case 11:
    case 17:
    case 25:
        p.A = readPosition();
        break;
    case 12: {
        const float x = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        const float y = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        p.A = vector3df(x, y, 0.0f);
        const uint16_t duration = reader.ReadShort();
        // Here the mark for -1 is 0xFFFE, not the highest value; any other duration passes
        // unchanged.
        p.i1 = duration == 0xFFFE ? -1 : duration;
        break;
    }
    case 13:
        p.i1 = static_cast<int32_t>(reader.ReadWord());
        p.A = readPosition();
        p.B = readPosition();
        break;
    case 14:
        p.i1 = reader.ReadByte();
        p.A = readPosition();
        break;
    case 16:
        p.A = ReadUnit(reader);
        break;
    case 20:
        p.f1 = SpeedFromByte(reader.ReadByte());
        p.f2 = SpeedFromByte(reader.ReadByte());
        break;
    case 23:
        p.A = readPosition();
        p.B = readPosition();
        p.i1 = static_cast<int32_t>(reader.ReadWord());
        break;
    case 24: {
        p.i1 = reader.ReadByte();
        p.i2 = reader.ReadByte();
        p.A = ReadUnit(reader);
        const float qx = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        const float qy = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        const float qz = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        const float qw = GameMpManager::DequantizeUnitComponent(reader.ReadShort());
        p.Q = vantor::core::quaternion(qx, qy, qz, qw);
        // Unlike the direction and the rotation before it, this vector travels as full floats, so
        // it is not limited to the range of a unit component.
        const float bx = reader.ReadFloat();
        const float by = reader.ReadFloat();
        const float bz = reader.ReadFloat();
        p.B = vector3df(bx, by, bz);
        p.C = readPosition();
        break;
    }
    case 26:
        p.i1 = reader.ReadByte();
        p.i2 = reader.ReadByte();
        p.i3 = reader.ReadShort();
        p.A = readPosition();
        p.B = ReadUnit(reader);
        break;
    case 27:
        p.i1 = reader.ReadByte();
        // The second byte goes to i3 and the 16-bit value to i2; ApplyNPCCommand hands them to
        // SetMixerWeight in the order i1, i3, i2, so the two places must change together.
        p.i3 = reader.ReadByte();
        p.i2 = reader.ReadShort();
        break;
    default:
        // No kind past 29 is ever written; the bytes after it cannot be placed.
        return false;
    }
    // One test after the switch covers all the reads above. The staging command is cleared so that
    // half-read values cannot slip into a later command.
    if (reader.HasOverflow()) {
        m_pendingNpcParameters = NPCCParams{};
        return false;
    }
    // Only the NPC list's ids name an NPC here; a command of any other id is read and dropped.
    CGameObject* npc = npcId >= kFirstNpcId && npcId <= kLastNpcId ? GetObjectForNetworkId(npcId) : nullptr;
    // The parameters have been consumed by now, so the reader stands at the next command and the
    // stream can continue without this one.
    if (npc == nullptr || kind > kLastKind) {
        m_pendingNpcParameters = NPCCParams{};
        return true;
    }
    AddNPCCommand(npc, kind, time);
    return true;
}

// Replays on a client each queued command whose time plus the render delay has passed. The same
// delay is used for the positions, so an animation change shows up where the NPC stood when the
// host made it.
void GameMpManager::ApplyDueNPCCommands() {
    if (!IsMultiplayer() || IsServer()) {
        return;
    }
    const int32_t sessionTime = GetTimeMs() - GetSessionBaseTime();
    for (NPCCommandEntry& entry : m_npcCommands.Entries()) {
        CGameObject* npc = entry.object.Get();
        // Skipped NPCs keep their commands queued. Once the NPC is active again, and its zone too,
        // the overdue ones are replayed with a correspondingly larger lateness.
        if (npc == nullptr || !npc->IsActive()) {
            continue;
        }
        const CZone* zone = npc->GetZone();
        if (zone != nullptr && zone->GetActiveCount() < 1) {
            continue;
        }
        bool applied = false;
        // The line of the time being replayed: where the copy stood as its commands started to replay, written
        // with what its animation plays once they all have.
        const int32_t networkId = entry.networkId;
        bool lineOpen = false;
        int32_t lineTime = 0;
        vector3df lineAt;
        // Writes the open log line, if there is one, and marks it closed, so the extra call after
        // the loop does nothing when no command was due.
        const auto closeLine = [&](const char* animation) {
            if (lineOpen) {
                MpNpcPositionLine(networkId, lineTime, lineAt.X, lineAt.Y, lineAt.Z, animation);
                lineOpen = false;
            }
        };
        bool leftList = false;
        for (NPCCParams& command : entry.commands) {
            // In 64 bits: a host's time near the top of the range plus the delay must not wrap.
            const int64_t due = static_cast<int64_t>(command.time) + m_npcRenderDelayMs;
            if (command.applied != 0 || sessionTime < due) {
                continue;
            }
            // Commands of one host time share a line. A new time first closes the previous line,
            // while the animation still shows the result of the earlier commands and nothing of
            // the new ones.
            if (!lineOpen || command.time != lineTime) {
                closeLine(NpcAnimationText(*npc).c_str());
                lineOpen = true;
                lineTime = command.time;
                lineAt = npc->GetPosition();
            }
            // Lateness is how far past its due time the command runs: a host time of 5000 with a
            // delay of 200 is due at 5200, so at 5230 it is 30. The cap keeps the 64-bit
            // difference within the 32-bit parameter.
            ApplyNPCCommand(npc, command, static_cast<int32_t>(std::min<int64_t>(sessionTime - due, INT32_MAX)));
            // Only marked here, since erasing from the vector would invalidate the loop running
            // over it; the marked commands are removed together after the loop.
            command.applied = 1;
            applied = true;
            // A replay may take the NPC out of the list.
            if (entry.object.Get() != npc) {
                leftList = true;
                break;
            }
        }
        // Once the handle no longer leads to this NPC the pointer must not be used, so the line
        // ends with a dash and NpcAnimationText is not called.
        closeLine(leftList ? "-" : NpcAnimationText(*npc).c_str());
        if (applied) {
            std::erase_if(entry.commands, [](const NPCCParams& command) { return command.applied != 0; });
        }
    }
    m_npcQueueFullLogged = false;
}

// Carries out one command on the NPC's CRemoteObjectComponent, and does nothing if it has none.
// Some calls take their values as arguments, while others, such as ConfigureMove and PlaceAt, take
// none and depend on the staging command being set first. Lateness matters to kind 26 alone.
void GameMpManager::ApplyNPCCommand(CGameObject* npc, const NPCCParams& command, int32_t lateness) {
    auto* motion = npc != nullptr ? dynamic_cast<CRemoteObjectComponent*>(npc->GetComponent(CRemoteObjectComponent::kTypeId))
                                  : nullptr;
    if (motion == nullptr) {
        return;
    }
    // The component reads the command's values from the staging command.
    m_pendingNpcParameters = command;
    const NPCCParams& p = command;
    switch (p.kind) {
    case 0:
    case 1:
        motion->SetState(p.i1, p.i2, static_cast<uint32_t>(p.i3));
        break;
    case 5:
        motion->ApplyLayerFilter();
        break;
    case 6:
        motion->SeekLayer(p.i1, p.i2);
        break;
    case 7:
        motion->SetTarget(p.i1 == kNoNetworkId ? nullptr : GetObjectForNetworkId(p.i1));
        break;
    case 8:
        motion->StartTransition(p.i1, p.i2, p.i3);
        break;
    case 9:
        motion->SetTransitionWeight(p.i1, p.f1);
        break;
    case 10:
        motion->ResetBlend2D();
        break;
    case 18:
        motion->EndDistortMove();
        break;
    case 24:
        motion->ConfigureMove();
        break;
    case 25:
        motion->PlaceAt();
        break;
    case 26:
        motion->StartTimedMove(lateness);
        break;
    case 27:
        motion->SetMixerWeight(p.i1, static_cast<float>(p.i3), p.i2);
        break;
    case 28:
        motion->SetInvisible(p.i1 == 1);
        break;
    case 29:
        motion->BreakCloak();
        break;
    default:
        // These kinds share one entry point that is given just the kind. Kind 18 lies between the
        // two ranges and is left out because it has its own case above.
        if ((p.kind >= 11 && p.kind <= 17) || (p.kind >= 19 && p.kind <= 23)) {
            motion->ExecuteMotion(p.kind);
        }
        // Kinds 2, 3 and 4 show nothing on a client.
        break;
    }
    // ReadNPCCommand sets only the fields its kind carries, so values left here could travel along
    // with the next command read.
    m_pendingNpcParameters = NPCCParams{};
}
