// Consumables used during a match (161, 162), a player's flags byte (163), and the checks of the fields that
// the host's relay and every handler trust.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObject.h"
#include "Progress/CConsumableInventory.h"

#include "vantor/os/Printer.h"

#include <cmath>

namespace {

// Type, player and one value byte: the kind of a consumable, or the flags.
constexpr size_t kConsumableMessageSize = 3;

// The result is always false, so a check can be written as "condition || RefuseField(...)": a good
// field ends the expression early and nothing is logged.
bool RefuseField(uint8_t type, const char* what, int32_t value) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "HandleincomingMessages: message %d carries %s %d, refused\n", type,
                              what, value);
    return false;
}

} // namespace

// The caller must have checked the length for the message type first: only the impact velocity
// case looks at size, the others read their bytes directly. Types without a case pass, so true
// does not mean that their fields were examined.
bool GameMpManager::IsAcceptableGameMessage(uint8_t type, const uint8_t* message, size_t size) const {
    switch (type) {
    case kMessageQuickChat: {
        const auto number = static_cast<int32_t>(message_words::GetWord(message + 3));
        return IsKnownChatMessage(number) || RefuseField(type, "a chat number not in the phrase table", number);
    }
    // A request may name only the kinds below kConsumableKinds. A use message may go up to
    // kLastConsumableKind, which lets it also carry the clearing of effects and the killchains.
    case kMessageConsumableRequest:
        return message[2] < kConsumableKinds || RefuseField(type, "consumable kind", message[2]);
    case kMessageConsumableUse:
        return message[2] <= kLastConsumableKind || RefuseField(type, "consumable kind", message[2]);
    case kMessageImpactVelocity:
        // Covers the three floats at bytes 2, 6 and 10. A shorter message has only its complete
        // floats tested: with a size of 10 those are the ones at 2 and 6.
        for (size_t at = 2; at + 4 <= size && at < 14; at += 4) {
            if (!std::isfinite(message_words::GetFloat(message + at))) {
                return RefuseField(type, "a value that is not a number at byte", static_cast<int32_t>(at));
            }
        }
        return true;
    default:
        return true;
    }
}

bool GameMpManager::HandleConsumableMessage(const uint8_t* message, size_t size) {
    // The order of these tests matters: IsAcceptableGameMessage reads message[2] without a length
    // check, so the size has to be settled before it is called.
    if (message == nullptr || size < kConsumableMessageSize ||
        (message[0] != kMessageConsumableRequest && message[0] != kMessageConsumableUse) ||
        message[1] >= kParticipantSlots || !IsAcceptableGameMessage(message[0], message, size)) {
        vantor::os::Printer::log("MP_ReceiveConsumable: message refused\n", vantor::ELL_WARNING);
        return false;
    }
    const int32_t playerId = message[1];
    const int32_t kind = message[2];
    CConsumableInventory* consumables = CConsumableInventory::Get();
    // Every accepted request ends in this branch, because its kind is limited to this range. Only
    // use messages get further.
    if (kind < kConsumableKinds) {
        if (consumables != nullptr) {
            consumables->ApplyEffect(playerId, kind);
        }
        return true;
    }
    MpPlayer* player = FindPlayer(playerId);
    if (kind == kClearEffectsKind) {
        // Only another player's timers are cleared here; a message about this device's own player
        // is accepted without touching them.
        if (player != nullptr && playerId != GetMyPlayerId()) {
            for (int32_t& timer : player->consumableTimers) {
                timer = 0;
            }
        }
        return true;
    }
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    auto* killchains = object != nullptr ? static_cast<CMPKillchainsComponent*>(
                                               object->GetComponent(CMPKillchainsComponent::kTypeId))
                                         : nullptr;
    if (killchains != nullptr) {
        // Killchains are counted from kFirstKillchainKind, so that kind activates index 0 and the
        // next one index 1.
        killchains->SetKillchainActive(kind - kFirstKillchainKind, true);
    }
    return true;
}

bool GameMpManager::HandlePlayerFlagsMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kConsumableMessageSize || message[0] != kMessagePlayerFlags ||
        message[1] >= kParticipantSlots) {
        vantor::os::Printer::log("MP_ReceivePlayerFlags: message refused\n", vantor::ELL_WARNING);
        return false;
    }
    // The byte replaces all flags at once and any value is taken. A slot without a player changes
    // nothing, yet the message still counts as handled.
    if (MpPlayer* player = FindPlayer(message[1])) {
        player->playerFlags = message[2];
    }
    return true;
}
