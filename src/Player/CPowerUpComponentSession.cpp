// The power-up in a multiplayer session: the server decides who picks it up and tells every device with
// message 37; each device applies the pickup to its own copy of the picking participant.
#include "Player/CPowerUpComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

namespace {

uint32_t ReadWord(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 | static_cast<uint32_t>(at[2]) << 8 |
           static_cast<uint32_t>(at[3]);
}

} // namespace

void CPowerUpComponent::UpdateSession() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentPowerUp* data = GetPowerUpData();
    if (session == nullptr || data == nullptr || !session->IsServer()) {
        return;
    }
    for (const MpPlayer& participant : session->GetPlayers()) {
        const CGameObject* object = participant.gameObject;
        // Dead players, drivers, pilots and the last-standing mode's watchers pick nothing up.
        if (!participant.active || object == nullptr || !object->IsActive() || object->IsDead() ||
            participant.linkedVehicle != 0 || (session->IsGameMode2() && participant.spectator)) {
            continue;
        }
        const float reach = data->pickUpDistance + object->GetCollisionRadius();
        if (m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()) < reach * reach) {
            PickUpMp(participant.playerIndex);
            return;
        }
    }
    m_lastPicker = -1;
}

void CPowerUpComponent::PickUpMp(int32_t participant) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentPowerUp* data = GetPowerUpData();
    if (session == nullptr || data == nullptr) {
        return;
    }
    const bool local = participant == session->GetMyPlayerId();
    if (local) {
        GiveToLocalPlayer(true);
    } else if ((data->weaponId == -1 || participant == m_lastPicker) && data->throwableType == 0) {
        return;
    }
    if (session->IsServer()) {
        SendPickedUp(participant);
        CLevel* level = GetLevel();
        const CGameObject* holder = m_owner->GetParentObject();
        const int32_t ownerId = m_owner->GetId();
        // Weapons never stay in place in these sessions, so every picked one is listed for its respawn.
        if (level != nullptr && data->respawnDelay != 0 && ownerId < kFirstRuntimeId) {
            level->GetPowerUpRespawns().push_back({holder != nullptr ? holder->GetId() : ownerId, GetTimeMs()});
        }
        ForgetDropped();
    }
    Leave();
    if (!local) {
        const MpPlayer* picker = session->FindPlayer(participant);
        CSoundManager* sound = CSoundManager::Get();
        if (sound != nullptr && m_soundId >= 0 && !sound->IsSoundIdPlaying(m_soundId) && picker != nullptr &&
            picker->gameObject != nullptr) {
            sound->PlaySound3D(m_soundId, picker->gameObject->GetPosition(), -1, 0);
        }
    }
    m_lastPicker = participant;
}

void CPowerUpComponent::SendPickedUp(int32_t participant) const {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    const CGameObject* holder = m_owner->GetParentObject();
    const auto* linked =
        holder != nullptr
            ? static_cast<const CLinkedObjectsComponent*>(holder->GetComponent(CLinkedObjectsComponent::kTypeId))
            : nullptr;
    const auto id = static_cast<uint32_t>(holder != nullptr ? holder->GetId() : m_owner->GetId());
    const int index = linked != nullptr ? linked->IndexOf(m_owner) : 0;
    const uint8_t message[kPickedUpMessageSize] = {kMessagePickedUp,
                                                   static_cast<uint8_t>(participant),
                                                   static_cast<uint8_t>(id >> 24),
                                                   static_cast<uint8_t>(id >> 16),
                                                   static_cast<uint8_t>(id >> 8),
                                                   static_cast<uint8_t>(id),
                                                   static_cast<uint8_t>(index < 0 ? 0 : index)};
    session->SendToPeers(message, sizeof message);
}

bool CPowerUpComponent::HandlePickedUpMessage(const uint8_t* message, size_t size) {
    if (message == nullptr || size < kPickedUpMessageSize || message[0] != kMessagePickedUp ||
        message[1] >= kMaxParticipants) {
        vantor::os::Printer::log("power-up message: refused, cut short, of another type or no participant\n", 1);
        return false;
    }
    const auto objectId = static_cast<int32_t>(ReadWord(message + 2));
    const CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObject(objectId) : nullptr;
    CPowerUpComponent* powerUp = FindPowerUp(object, message[6]);
    if (powerUp == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "power-up message: object %d holds no power-up\n", objectId);
        return false;
    }
    powerUp->PickUpMp(message[1]);
    return true;
}
