// Going down and rising again in game mode 7: the host tells everybody who went down (103) and who rose by
// whose hand (104); a client's med-box throw asks the host for the revive (105). The receivers make the local
// player or the remote avatar fall or rise, show the throw on the reviver's avatar and count the revive.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"

namespace {

// Both sizes include the type byte: type and player make 2 bytes, type, revived player and reviver
// make 3.
constexpr size_t kDownMessageSize = 2;
constexpr size_t kReviveMessageSize = 3;

// Gives null for a missing player, a player without an object, or an object without this
// component, so callers can pass the result of FindPlayer straight in and test just once.
RemotePlayerComponent* AvatarOf(MpPlayer* player) {
    return player != nullptr && player->gameObject != nullptr
               ? dynamic_cast<RemotePlayerComponent*>(player->gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))
               : nullptr;
}

PlayerComponent* LocalPlayerOf(MpPlayer* player) {
    return player != nullptr && player->gameObject != nullptr
               ? dynamic_cast<PlayerComponent*>(player->gameObject->GetComponent(COMPONENT_PLAYER))
               : nullptr;
}

} // namespace

// Does nothing on a client, so game code may call it without asking for the role first.
void GameMpManager::MP_SendPlayerDown(int32_t playerId) {
    if (!IsServer()) {
        return;
    }
    const uint8_t message[kDownMessageSize] = {kMessagePlayerDown, static_cast<uint8_t>(playerId)};
    AppendToPacket(message, sizeof message);
}

// The revived player is written first and the reviver second; HandleDownAndReviveMessage reads
// them back in that order.
void GameMpManager::MP_SendRevived(int32_t revivedId, int32_t reviverId) {
    if (!IsServer()) {
        return;
    }
    const uint8_t message[kReviveMessageSize] = {kMessageRevived, static_cast<uint8_t>(revivedId),
                                                 static_cast<uint8_t>(reviverId)};
    AppendToPacket(message, sizeof message);
}

// Has no test for the role, unlike the two above, as it is the request a client makes. The reviver
// is always the local player.
void GameMpManager::MP_SendMedBoxRevive(int32_t revivedId) {
    const uint8_t message[kReviveMessageSize] = {kMessageMedBoxRevive, static_cast<uint8_t>(revivedId),
                                                 static_cast<uint8_t>(GetMyPlayerId())};
    AppendToPacket(message, sizeof message);
}

// Carries out a revive on the host and on clients alike. On the host it also announces the revive;
// on a client MP_SendRevived returns at once, so a received 104 is not sent back. A player that is
// not found skips its own steps without stopping the rest.
void GameMpManager::ReviveByMedBox(int32_t revivedId, int32_t reviverId) {
    MpPlayer* revived = FindPlayer(revivedId);
    if (revived != nullptr) {
        revived->downed = false;
    }
    if (revivedId == GetMyPlayerId()) {
        if (PlayerComponent* own = LocalPlayerOf(revived)) {
            own->Rise();
        }
    } else if (RemotePlayerComponent* avatar = AvatarOf(revived)) {
        avatar->Revive(reviverId);
    }
    // The host tells everybody who rose by whose hand.
    MP_SendRevived(revivedId, reviverId);
    // The avatar shows other people's throws, so the machine of the reviver itself skips this.
    if (reviverId != GetMyPlayerId()) {
        if (RemotePlayerComponent* thrower = AvatarOf(FindPlayer(reviverId))) {
            thrower->PlayThrowMedBox();
        }
    }
    // The revive is counted once on each machine: the host through its award, a client by raising
    // the reviver's counter directly.
    if (IsServer()) {
        AwardMedBoxRevive(reviverId);
    } else if (MpPlayer* reviver = FindPlayer(reviverId)) {
        ++reviver->mode7Revives;
    }
}

bool GameMpManager::HandleDownAndReviveMessage(const uint8_t* message, size_t size) {
    const uint8_t type = message != nullptr && size > 0 ? message[0] : 0;
    // An unknown type, a null message and an empty one all end with 0 here and are refused below.
    // A 104 with 2 bytes fails too, since it needs 3.
    const size_t expected = type == kMessagePlayerDown                                ? kDownMessageSize
                            : type == kMessageRevived || type == kMessageMedBoxRevive ? kReviveMessageSize
                                                                                      : 0;
    if (expected == 0 || size < expected) {
        vantor::os::Printer::log("MP_ReceiveDownAndRevive: message refused, cut short or of another type\n",
                                 vantor::ELL_WARNING);
        return false;
    }
    const int32_t playerId = message[1];
    // A 103 has no third byte to read; -1 stands for no reviver and passes the range check.
    const int32_t reviverId = type == kMessagePlayerDown ? -1 : message[2];
    // The ids come from unsigned bytes and cannot be negative, so the upper bound is enough.
    if (playerId > kLastPlayerSlot || reviverId > kLastPlayerSlot) {
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "MP_ReceiveDownAndRevive: message %d names player %d and %d, refused\n", type,
                                  playerId, reviverId);
        return false;
    }
    MpPlayer* player = FindPlayer(playerId);
    if (type == kMessagePlayerDown) {
        if (playerId == GetMyPlayerId()) {
            if (PlayerComponent* own = LocalPlayerOf(player)) {
                own->Down();
            }
        } else if (RemotePlayerComponent* avatar = AvatarOf(player)) {
            avatar->KnockDown();
        }
        return true;
    }
    // 104 and 105 take the same path; the role decides inside what else happens.
    ReviveByMedBox(playerId, reviverId);
    return true;
}
