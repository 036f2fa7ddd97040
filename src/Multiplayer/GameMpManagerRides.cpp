// The rides that are not vehicles: mounted machine guns, jetpacks and the mechs' pilot seat. A client asks, the
// host decides and tells everybody; the first request that the host handles wins.
#include "Multiplayer/GameMpManager.h"

#include "AI/CMachineGunAIComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Multiplayer/MpEventLog.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Player/PlayerComponent.h"

#include "vantor/os/Printer.h"

namespace {

// A gun message holds the type byte, the player byte and a four-byte object id.
constexpr size_t kGunMessageSize = 6;
constexpr size_t kPlayerMessageSize = 2;
// A mech message holds the type, the player and the mech's index, one byte each.
constexpr size_t kMechMessageSize = 3;

// Returns false in every case so that the handler can log and refuse in one statement. It reads
// the type byte, so the message must not be empty.
bool RefusedRideMessage(const uint8_t* message, const char* why) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "[ride] message %d refused: %s\n", message[0], why);
    return false;
}

// Gives null when the player, the object or the remote component is missing; callers then skip the
// visible part and carry on.
RemotePlayerComponent* RideAvatarOf(const MpPlayer* player) {
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    return object != nullptr ? dynamic_cast<RemotePlayerComponent*>(object->GetComponent(COMPONENT_REMOTE_PLAYER))
                             : nullptr;
}

} // namespace

// Only asks: nothing is mounted here. The player takes the gun when kMessageMachineGunTaken comes
// back with the same id, in HandleRideMessage.
void GameMpManager::SendGunMountRequest(const CGameObject* gun) {
    if (gun == nullptr) {
        return;
    }
    uint8_t message[kGunMessageSize] = {kMessageMachineGunRequest, static_cast<uint8_t>(GetMyPlayerId())};
    message_words::PutWord(message + 2, static_cast<uint32_t>(gun->GetId()));
    AppendToPacket(message, sizeof message);
}

// The player byte names whoever got the gun, not the sender, so that each receiver can tell its
// own player from the others.
void GameMpManager::SendGunMounted(const CGameObject* gun, int32_t playerIndex) {
    if (gun == nullptr) {
        return;
    }
    uint8_t message[kGunMessageSize] = {kMessageMachineGunTaken, static_cast<uint8_t>(playerIndex)};
    message_words::PutWord(message + 2, static_cast<uint32_t>(gun->GetId()));
    AppendToPacket(message, sizeof message);
}

// Carries no gun id; receivers take the player off whatever gun he is using.
void GameMpManager::SendLeaveGun() {
    const uint8_t message[kPlayerMessageSize] = {kMessageLeftMachineGun, static_cast<uint8_t>(GetMyPlayerId())};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::SendJetpackOn(int32_t playerIndex) {
    const uint8_t message[kPlayerMessageSize] = {kMessageJetpackOn, static_cast<uint8_t>(playerIndex)};
    AppendToPacket(message, sizeof message);
}

void GameMpManager::SendJetpackOff(int32_t playerIndex) {
    const uint8_t message[kPlayerMessageSize] = {kMessageJetpackOff, static_cast<uint8_t>(playerIndex)};
    AppendToPacket(message, sizeof message);
}

// The mech travels as its position in m_mechs, not as an object id, so the devices must hold the
// same list in the same order. One byte limits the index to 255.
void GameMpManager::SendMechEnterRequest(int32_t playerIndex, int32_t mechIndex) {
    const uint8_t message[kMechMessageSize] = {kMessageMechRequest, static_cast<uint8_t>(playerIndex),
                                               static_cast<uint8_t>(mechIndex)};
    AppendToPacket(message, sizeof message);
}

// Writes the same log line as a device that receives kMessageMechTaken, so the event logs of host
// and clients can be compared.
void GameMpManager::SendMechEntered(int32_t playerIndex, int32_t mechIndex) {
    // The host seats the pilot as it tells everybody.
    MpEventLine("mech enter player %d mech %d", static_cast<int>(playerIndex), static_cast<int>(mechIndex));
    const uint8_t message[kMechMessageSize] = {kMessageMechTaken, static_cast<uint8_t>(playerIndex),
                                               static_cast<uint8_t>(mechIndex)};
    AppendToPacket(message, sizeof message);
}

// Works in two stages. Gun and jetpack messages are finished in the first switch; mech messages
// pass through its default, have their seat looked up and are settled in the second. A false
// result means the message was refused or not known.
bool GameMpManager::HandleRideMessage(const uint8_t* message, size_t size) {
    // The type is read before the size is checked, because the size needed depends on it. The
    // caller must pass at least one byte.
    const uint8_t type = message[0];
    const size_t wanted = type == kMessageMachineGunRequest || type == kMessageMachineGunTaken ? kGunMessageSize
                          : type == kMessageMechRequest || type == kMessageMechTaken || type == kMessageLeftMech
                              ? kMechMessageSize
                              : kPlayerMessageSize;
    // Only short messages are refused; extra bytes at the end are ignored.
    if (size < wanted) {
        return RefusedRideMessage(message, "cut short");
    }
    const int32_t playerId = message[1];
    // The byte can hold up to 255, so ids beyond the participant slots are turned away before the
    // lookup.
    MpPlayer* player = playerId < kParticipantSlots ? FindPlayer(playerId) : nullptr;
    if (player == nullptr) {
        return RefusedRideMessage(message, "no such player");
    }
    // Separates the two ways to seat a player: this device's own player goes through the level's
    // player components, all others through their remote avatar.
    const bool mine = playerId == GetMyPlayerId();
    CLevel* level = GetLevel();
    switch (type) {
    case kMessageMachineGunRequest:
    case kMessageMachineGunTaken: {
        const auto gunId = static_cast<int32_t>(message_words::GetWord(message + 2));
        CGameObject* gun = FindMessageObject(gunId);
        auto* ai = gun != nullptr ? dynamic_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI))
                                  : nullptr;
        if (ai == nullptr) {
            return RefusedRideMessage(message, "no mounted gun of that id");
        }
        if (type == kMessageMachineGunRequest) {
            // Two cases share this refusal: a client that receives a request, since only the host
            // decides, and a gun that is already taken.
            if (!IsServer() || ai->IsTaken()) {
                return RefusedRideMessage(message, "the gun is in use");
            }
            // The host puts the asking player's avatar on the gun itself before it announces the
            // result. A missing avatar does not stop the announcement.
            if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
                avatar->UseMountedGun(gunId);
            }
            SendGunMounted(gun, playerId);
            return true;
        }
        // The host has already decided, so a receiver does not test again whether the gun is
        // taken.
        if (mine) {
            if (PlayerComponent* onFoot = level != nullptr ? level->GetPlayerComponent() : nullptr) {
                onFoot->MountMachineGun(gun, false);
            }
        } else if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
            avatar->UseMountedGun(gunId);
        }
        return true;
    }
    // The own player leaves only while the machine gun component is enabled, so a message that
    // comes when he is already off the gun changes nothing.
    case kMessageLeftMachineGun:
        if (!mine) {
            if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
                avatar->LeaveMountedGun();
            }
        } else if (auto* mount = level != nullptr ? dynamic_cast<CPlayerMachineGunComponent*>(
                                                        level->GetPlayerMachineGunComponent())
                                                  : nullptr;
                   mount != nullptr && mount->IsEnabled()) {
            mount->LeaveGun();
        }
        return true;
    case kMessageJetpackOn:
    case kMessageJetpackOff:
        // The state is kept on the player even when there is no avatar to show it; the effect just
        // follows the flag.
        player->jetpack = type == kMessageJetpackOn;
        if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
            avatar->SetJetpackEffect(player->jetpack);
        }
        return true;
    default:
        break;
    }
    const int32_t mechIndex = message[2];
    // An index past the end of the list and an entry whose object is gone both end as null, and
    // the seat check below refuses them.
    CGameObject* mech = static_cast<size_t>(mechIndex) < m_mechs.size() ? m_mechs[mechIndex].Get() : nullptr;
    auto* seat = mech != nullptr ? dynamic_cast<CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH))
                                 : nullptr;
    if (seat == nullptr) {
        return RefusedRideMessage(message, "no listed mech of that index");
    }
    switch (type) {
    case kMessageMechRequest:
        // The first request the host handles takes the mech; a later one finds it piloted.
        if (!IsServer() || !mech->IsActive() || mech->IsDead() || seat->GetControllingPlayer() >= 0) {
            return RefusedRideMessage(message, "the mech cannot be taken");
        }
        // The announcement goes out only after every test has passed. SetPilot stands outside the
        // avatar check, so the seat is given to the player even when he has no avatar here.
        SendMechEntered(playerId, mechIndex);
        if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
            avatar->EnterMech(mech);
        }
        seat->SetPilot(playerId);
        return true;
    // Carries out the host's decision without repeating its tests for an active, living and free
    // mech.
    case kMessageMechTaken:
        MpEventLine("mech enter player %d mech %d", static_cast<int>(playerId), static_cast<int>(mechIndex));
        if (mine) {
            if (PlayerComponent* onFoot = level != nullptr ? level->GetPlayerComponent() : nullptr) {
                onFoot->EnterMech(mech, false);
            }
        } else if (RemotePlayerComponent* avatar = RideAvatarOf(player)) {
            avatar->EnterMech(mech);
        }
        seat->SetPilot(playerId);
        return true;
    case kMessageLeftMech:
        // Leaving is handed on whole; neither the seat nor the avatar is touched here.
        MP_ExitMech(playerId, mechIndex, false);
        return true;
    default:
        return false;
    }
}
