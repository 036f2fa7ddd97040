// The single-NPC messages: one change each of a client's copy of an NPC, as the matching command of the NPC
// command stream makes it. Nothing sends them; every device takes them and none relays them.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/SingleNpcMessage.h"
#include "Objects/CGameObject.h"

#include "vantor/os/Printer.h"

#include <cmath>

namespace {

// A byte of 255 stands for -1.
int32_t NpcByteOrMinusOne(uint8_t value) {
    return value == 255 ? -1 : value;
}

} // namespace

// Copies one message into out without touching any NPC, so HandleSingleNpcMessage can refuse bad
// input before it looks anything up. The length to expect comes from GetMessageSize; a longer
// buffer is accepted and the rest left unread. False also comes back for a type the switch does
// not list, and by then out already holds the type and NPC id, so a caller must not use out after
// a false.
bool ReadSingleNpcMessage(const uint8_t* message, size_t size, SSingleNpcMessage& out) {
    const int32_t expected = GetMessageSize(message, size);
    if (message == nullptr || expected < 2 || size < static_cast<size_t>(expected)) {
        vantor::os::Printer::log("NPC message refused: cut short\n", vantor::ELL_WARNING);
        return false;
    }
    // Clears what an earlier message left in out; the cases below fill just the fields their type
    // carries.
    out = SSingleNpcMessage{};
    out.type = message[0];
    out.npcId = message[1];
    switch (out.type) {
    case GameMpManager::kMessageNpcTarget:
        out.targetId = message[2];
        return true;
    case GameMpManager::kMessageNpcState:
        // Two more bytes follow that nothing reads.
        out.layer = message[2];
        out.row = message[3];
        return true;
    case GameMpManager::kMessageNpcNoOp:
    case GameMpManager::kMessageNpcBlendReset:
    case GameMpManager::kMessageNpcLayerFilter:
        return true;
    case GameMpManager::kMessageNpcBlendPosition:
        out.blend = {message_words::GetFloat(message + 2), message_words::GetFloat(message + 6)};
        // These two floats arrive as raw bits, so they can be NaN or infinite, and one such value
        // would spread through every blend computed from it.
        if (!std::isfinite(out.blend.X) || !std::isfinite(out.blend.Y)) {
            vantor::os::Printer::log("NPC message 111: a blend position that is not a number, refused\n",
                                     vantor::ELL_WARNING);
            return false;
        }
        return true;
    case GameMpManager::kMessageNpcQuantisedBlendPosition:
        out.blend = {GameMpManager::DequantizeUnitComponent(message_words::GetHalf(message + 2)),
                     GameMpManager::DequantizeUnitComponent(message_words::GetHalf(message + 4))};
        return true;
    case GameMpManager::kMessageNpcTransition: {
        out.transition = message[2];
        out.direction = NpcByteOrMinusOne(message[3]);
        const int32_t tenths = NpcByteOrMinusOne(message[4]);
        // The byte counts tenths of a second: 15 gives 1500 ms and 254, the longest, gives 25400
        // ms. The mark for -1 is tested before scaling, otherwise 255 would come out as -100.
        out.durationMs = tenths < 0 ? -1 : tenths * 100;
        return true;
    }
    case GameMpManager::kMessageNpcTransitionWeight:
        out.transition = message[2];
        // Maps the byte to 0 to 1, so 51 gives 0.2 and 255 gives exactly 1.
        out.weight = static_cast<float>(message[3]) / 255.0f;
        return true;
    default:
        return false;
    }
}

// Returns true once the message has been carried out, or needs nothing done. It returns false when
// the message cannot be read, when its id finds no object, when the object has no
// CRemoteObjectComponent, or when a target id finds nothing.
bool GameMpManager::HandleSingleNpcMessage(const uint8_t* message, size_t size) {
    SSingleNpcMessage read;
    if (!ReadSingleNpcMessage(message, size, read)) {
        return false;
    }
    CGameObject* npc = read.npcId == kNoNetworkId ? nullptr : GetObjectForNetworkId(read.npcId);
    auto* motion = npc != nullptr ? dynamic_cast<CRemoteObjectComponent*>(npc->GetComponent(CRemoteObjectComponent::kTypeId))
                                  : nullptr;
    if (motion == nullptr) {
        return false;
    }
    switch (read.type) {
    case kMessageNpcTarget: {
        // The reserved id is the explicit order to drop the target, so it has to be told apart
        // from an id that fails the lookup below.
        if (read.targetId == kNoNetworkId) {
            motion->SetTarget(nullptr);
            return true;
        }
        CGameObject* target = GetObjectForNetworkId(read.targetId);
        if (target == nullptr) {
            // An id that names nothing is a peer's mistake, not an order to drop the target.
            vantor::os::Printer::logf(vantor::ELL_WARNING, "NPC message 68: target %d names nothing, ignored\n",
                                      read.targetId);
            return false;
        }
        motion->SetTarget(target);
        return true;
    }
    case kMessageNpcState:
        // This message carries no third value, so 0 is passed, as kind 0 of the command stream
        // does.
        motion->SetState(read.layer, read.row, 0);
        return true;
    case kMessageNpcBlendPosition:
        // Both blend messages fill the same read.blend; the type alone decides whether it goes to
        // SetBlend2DSecond or, for the quantised form, to SetBlend2D.
        motion->SetBlend2DSecond(read.blend);
        return true;
    case kMessageNpcQuantisedBlendPosition:
        motion->SetBlend2D(read.blend);
        return true;
    case kMessageNpcBlendReset:
        motion->ResetBlend2D();
        return true;
    case kMessageNpcTransition:
        motion->StartTransition(read.transition, read.direction, read.durationMs);
        return true;
    case kMessageNpcTransitionWeight:
        motion->SetTransitionWeight(read.transition, read.weight);
        return true;
    case kMessageNpcLayerFilter:
        motion->ApplyLayerFilter();
        return true;
    default:
        // 70 carries nothing to do.
        return true;
    }
}
