// The small state changes of the local player that the other devices show on its avatar: weapon switches and
// postures, the end of continuous fire, actions, detonations and repels, full health, screen fades, hit effects
// and elevators; and the per-frame check that shows a respawned remote player again.
#include "Multiplayer/GameMpManager.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Player/CPowerUpComponent.h"

#include "vantor/os/Printer.h"

#include <array>

namespace {

using message_words::GetWord;
using message_words::PutWord;

constexpr size_t kPlayerOnlySize = 2;
constexpr size_t kPlayerAndWordSize = 6;
constexpr size_t kActionSize = 3;
// Type, player, a four-byte word and one more byte.
constexpr size_t kHitEffectSize = 7;

// Gives null when the player, its game object or the component is missing, so each use has to test
// the result.
RemotePlayerComponent* RemoteOf(MpPlayer* player) {
    return player != nullptr && player->gameObject != nullptr
               ? static_cast<RemotePlayerComponent*>(player->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
               : nullptr;
}

// A type byte, a player byte and a 32-bit big-endian word.
std::array<uint8_t, kPlayerAndWordSize> PlayerAndWord(uint8_t type, int32_t playerId, int32_t word) {
    // The four bytes behind the player start as zero and are filled by the word, which the
    // receiver reads at offset 2.
    std::array<uint8_t, kPlayerAndWordSize> message{type, static_cast<uint8_t>(playerId)};
    PutWord(message.data() + 2, static_cast<uint32_t>(word));
    return message;
}

// The size each handled message has; 0 for a type this file does not handle.
size_t ActionMessageSize(uint8_t type) {
    switch (type) {
    case GameMpManager::kMessageDetonate:
    case GameMpManager::kMessageFullHealth:
    case GameMpManager::kMessageStopFire:
    case GameMpManager::kMessageRepel:
    case GameMpManager::kMessageWeaponPosture:
    case GameMpManager::kMessageElevatorLeft:
        // The weapon posture fits in two bytes because player and posture share the second one.
        return kPlayerOnlySize;
    case GameMpManager::kMessageAction:
        return kActionSize;
    case GameMpManager::kMessageWeaponChange:
    case GameMpManager::kMessageScreenFade:
    case GameMpManager::kMessageEndFire:
    case GameMpManager::kMessageElevatorEntered:
        return kPlayerAndWordSize;
    case GameMpManager::kMessageHitEffect:
        return kHitEffectSize;
    default:
        // Zero makes HandlePlayerActionMessage refuse the message. A new type needs a size here as
        // well as a case there.
        return 0;
    }
}

} // namespace

// A client writes the message once to its packet and ignores excludedDevice. The host writes it
// player by player instead, so that it can leave out one device, for example the one the message
// came from. A negative excludedDevice leaves out none.
void GameMpManager::WriteRelayed(const uint8_t* message, size_t size, int32_t excludedDevice) {
    if (!IsServer()) {
        AppendToPacket(message, size);
        return;
    }
    for (int32_t player = 0; player < kParticipantSlots; ++player) {
        // Skips the host's own player, empty slots and the players on the excluded device.
        if (player == GetMyPlayerId() || !IsPlayerActive(player) ||
            (excludedDevice >= 0 && GetDeviceIndexForPlayer(player) == excludedDevice)) {
            continue;
        }
        AppendToPlayerPacket(player, message, size);
    }
}

void GameMpManager::MP_SendWeaponSwitch(int32_t playerId, int32_t weaponId, int32_t excludedDevice) {
    // The weapon id takes the whole word, and the receiver sets it on the avatar as it is.
    const auto message = PlayerAndWord(kMessageWeaponChange, playerId, weaponId);
    WriteRelayed(message.data(), message.size(), excludedDevice);
}

void GameMpManager::MP_SendPowerUpTaken(int32_t playerId, int32_t objectId, int32_t index) {
    uint8_t message[CPowerUpComponent::kPickedUpMessageSize] = {CPowerUpComponent::kMessagePickedUp,
                                                                static_cast<uint8_t>(playerId)};
    PutWord(message + 2, static_cast<uint32_t>(objectId));
    // A negative index, meaning no particular slot, is sent as 0 because the byte has no sign.
    message[6] = static_cast<uint8_t>(index < 0 ? 0 : index);
    SendToPeers(message, sizeof message);
}

void GameMpManager::MP_SendPlayerAction(int32_t playerId, int32_t action, int32_t excludedDevice) {
    // The action has to fit in one byte; the receiver hands that byte to PlayAction.
    const uint8_t message[kActionSize] = {kMessageAction, static_cast<uint8_t>(playerId), static_cast<uint8_t>(action)};
    WriteRelayed(message, sizeof message, excludedDevice);
}

void GameMpManager::MP_SendDetonate(int32_t playerId, int32_t excludedDevice) {
    const uint8_t message[kPlayerOnlySize] = {kMessageDetonate, static_cast<uint8_t>(playerId)};
    WriteRelayed(message, sizeof message, excludedDevice);
}

void GameMpManager::MP_SendFullHealth(int32_t playerId) {
    // No amount is sent: the receiver fills the health up to the maximum its own game object has.
    const uint8_t message[kPlayerOnlySize] = {kMessageFullHealth, static_cast<uint8_t>(playerId)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendScreenFade(int32_t playerId, int32_t durationMs) {
    // The fade is started only on the device whose own player has this id.
    const auto message = PlayerAndWord(kMessageScreenFade, playerId, durationMs);
    AppendToPacket(message.data(), message.size());
}

void GameMpManager::MP_SendStopFire(int32_t playerId, int32_t excludedDevice) {
    // A client only ever speaks for its own player.
    const int32_t player = IsServer() ? playerId : GetMyPlayerId();
    // On a client the playerId argument has no effect; on the host it may name any player whose
    // message is passed on.
    const uint8_t message[kPlayerOnlySize] = {kMessageStopFire, static_cast<uint8_t>(player)};
    WriteRelayed(message, sizeof message, excludedDevice);
}

void GameMpManager::MP_SendEndFire(int32_t playerId, int32_t weaponId, int32_t excludedDevice) {
    // Unlike the stop-fire message, this one carries the weapon id, which the receiver hands to
    // EndFire.
    const auto message = PlayerAndWord(kMessageEndFire, playerId, weaponId);
    WriteRelayed(message.data(), message.size(), excludedDevice);
}

void GameMpManager::MP_SendRepel() {
    const uint8_t message[kPlayerOnlySize] = {kMessageRepel, static_cast<uint8_t>(GetMyPlayerId())};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendWeaponPosture(int32_t playerId, int32_t posture, int32_t excludedDevice) {
    // Both values share one byte with four bits each. Player 2 with posture 16 would give 32 | 16
    // = 48, which the receiver would read as player 3 with posture 0.
    if (playerId < 0 || playerId > kLastPlayerSlot || posture < 0 || posture > 15) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_SendWeaponPosture: player %d or posture %d does not fit, not sent\n", playerId,
                                  posture);
        return;
    }
    // Player 3 with posture 5 becomes 53; the receiver gets 53 >> 4 = 3 and 53 & 0x0F = 5 back.
    const uint8_t message[kPlayerOnlySize] = {kMessageWeaponPosture, static_cast<uint8_t>(playerId << 4 | posture)};
    WriteRelayed(message, sizeof message, excludedDevice);
}

void GameMpManager::MP_SendHitEffect(int32_t playerId, int32_t firstValue, float secondValue) {
    uint8_t message[kHitEffectSize] = {kMessageHitEffect, static_cast<uint8_t>(playerId)};
    PutWord(message + 2, static_cast<uint32_t>(firstValue));
    // The second value travels as a byte, truncated.
    const float clamped = secondValue > 0.0f ? (secondValue < 255.0f ? secondValue : 255.0f) : 0.0f;
    // Converting a float outside the byte's range is undefined, hence the clamp first. 12.7
    // becomes 12, 300 becomes 255, and a negative value or a NaN, which fails the first
    // comparison, becomes 0.
    message[6] = static_cast<uint8_t>(clamped);
    AppendToPacket(message, sizeof message);
}

void GameMpManager::MP_SendElevator(int32_t playerId, bool entering, int32_t elevatorId) {
    if (entering) {
        const auto message = PlayerAndWord(kMessageElevatorEntered, playerId, elevatorId);
        AppendToPacket(message.data(), message.size());
        return;
    }
    // Leaving names no elevator, so this message is four bytes shorter than the one for entering.
    const uint8_t message[kPlayerOnlySize] = {kMessageElevatorLeft, static_cast<uint8_t>(playerId)};
    AppendToPacket(message, sizeof message);
}

// True means the message was well formed and of a handled type, not that something changed: a
// player without a game object or remote component is passed over quietly. False is kept for
// messages refused by type, size or player.
bool GameMpManager::HandlePlayerActionMessage(const uint8_t* message, size_t size) {
    // The null and size tests stand before message[0], so a null or empty message gives 0 and is
    // refused like an unknown type. Extra bytes behind the expected size are accepted.
    const size_t expected = message != nullptr && size > 0 ? ActionMessageSize(message[0]) : 0;
    if (expected == 0 || size < expected) {
        vantor::os::Printer::log("MP_ReceivePlayerAction: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const uint8_t type = message[0];
    // The posture message keeps the player in the upper four bits of the byte, the others use all
    // of it.
    const int32_t playerId = type == kMessageWeaponPosture ? message[1] >> 4 : message[1];
    // An upper limit is enough, as a value read from an unsigned byte is never negative.
    if (playerId > kLastPlayerSlot) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "MP_ReceivePlayerAction: message %d names player %d, refused\n",
                                  type, playerId);
        return false;
    }
    const bool local = playerId == GetMyPlayerId();
    MpPlayer* player = FindPlayer(playerId);
    // Looked up once for all cases. Both player and remote may be null here, so each case tests
    // what it uses.
    RemotePlayerComponent* remote = RemoteOf(player);
    switch (type) {
    case kMessageWeaponChange:
        // There is no test for the local player here; whether its object has a remote component
        // decides.
        if (remote != nullptr) {
            remote->SetCurrentWeaponId(static_cast<int32_t>(GetWord(message + 2)));
        }
        return true;
    case kMessageAction:
        if (!local && remote != nullptr) {
            remote->PlayAction(message[2]);
        }
        return true;
    case kMessageDetonate: {
        // The event carries only the index, so it is sent even if FindPlayer found nobody.
        EvDetonate event;
        event.playerIndex = playerId;
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            global->SendEvent(event);
        }
        return true;
    }
    case kMessageFullHealth:
        if (player != nullptr && player->gameObject != nullptr) {
            player->gameObject->SetHealth(player->gameObject->GetMaxHealth());
        }
        return true;
    case kMessageScreenFade:
        // A fade concerns the screen of the named player, so the other devices accept the message
        // and do nothing.
        if (local && player != nullptr && player->gameObject != nullptr) {
            player->gameObject->StartFadeIfPlayer(static_cast<int32_t>(GetWord(message + 2)));
        }
        return true;
    case kMessageStopFire:
        if (!local && remote != nullptr) {
            remote->StopFire();
        }
        return true;
    case kMessageEndFire:
        if (remote != nullptr) {
            remote->EndFire(static_cast<int32_t>(GetWord(message + 2)));
        }
        return true;
    case kMessageRepel: {
        EvRepel event;
        event.playerIndex = playerId;
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            global->PostEvent(event);
        }
        return true;
    }
    case kMessageWeaponPosture:
        if (remote != nullptr) {
            remote->SetWeaponPosture(message[1] & 0x0F);
        }
        return true;
    case kMessageHitEffect:
        if (local && player != nullptr && player->gameObject != nullptr) {
            // Byte 6 arrives as a whole number from 0 to 255, the fraction having been cut off by
            // the sender.
            player->gameObject->SetPlayerComponentValues(static_cast<int32_t>(GetWord(message + 2)), message[6]);
        }
        return true;
    case kMessageElevatorEntered:
    case kMessageElevatorLeft: {
        // The host passed it on to everybody, the sender included: its own player rides the elevator already.
        if (local) {
            return true;
        }
        const bool entering = type == kMessageElevatorEntered;
        // The word is read only for entering. The leaving message may be just two bytes long, and
        // reading at offset 2 would run past its end.
        const int32_t elevatorId = entering ? static_cast<int32_t>(GetWord(message + 2)) : 0;
        if (entering) {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "RemotePlayer %d is entering elevator id %d\n",
                                      playerId, elevatorId);
        } else {
            vantor::os::Printer::logf(vantor::ELL_INFORMATION, "RemotePlayer %d is exiting elevator\n", playerId);
        }
        if (remote != nullptr) {
            remote->SetElevator(entering, elevatorId);
        }
        return true;
    }
    default:
        // Every type that ActionMessageSize gives a size has a case above, so this is reached only
        // if a type is added there and not here.
        return false;
    }
}

// Looks only at active players whose object exists but is inactive, and shows each one again once
// enough new positions have come in to play back.
void GameMpManager::ReactivateRemotePlayers() {
    const int32_t now = GetMatchTime();
    for (MpPlayer& player : m_players) {
        CGameObject* object = player.gameObject;
        const PlayerPositionHistory& received = player.receivedPositions;
        if (!player.active || object == nullptr || object->IsActive() || received.GetCount() < kReactivationSamples) {
            continue;
        }
        // The avatar is drawn renderDelayMs behind the match time, so the newest position must lie
        // after that moment. At 5000 with a delay of 200 the drawn time is 4800: a newest record
        // of 4700 keeps the object hidden, one of 4900 shows it.
        if (now - player.renderDelayMs >= received.GetRecord(received.GetCount() - 1).time) {
            continue;
        }
        object->SetActive(true);
        // A player who is still downed gets the hurt flash again once shown; ResetMatchObjectives
        // clears both the state and the flash.
        if (player.downed) {
            if (auto* health = dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH))) {
                health->SetHurtFlash(true);
            }
        }
    }
}

bool GameMpManager::IsPlayerInMech(int32_t playerId) const {
    int32_t mechIndex = -1;
    // The negative id is ruled out before the lookup. mechIndex is only there because
    // GetMechOfPlayer asks for it; its value is not used.
    return playerId >= 0 && GetMechOfPlayer(playerId, mechIndex) != nullptr;
}
