/*
 * Hands a power-up lying in the level to a player. On the server, Update compares the players with
 * the pick-up radius, gives the effect through ApplyToPlayer and then announces the result to the
 * session. TakenBy applies the same effect without any distance test and hides the object whatever
 * the outcome. The record behind the component supplies radius, kind, amount, sound and respawn
 * time, and Init must have turned the sound's name into an id before a pick-up can be heard.
 */
#include "Multiplayer/CMPPowerUpComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPPowerUp.h"
#include "Sound/CSoundManager.h"

const CComponentMPPowerUp* CMPPowerUpComponent::GetPowerUpData() const {
    return ComponentDataCast<CComponentMPPowerUp>(m_data);
}

int32_t CMPPowerUpComponent::GetRespawnSeconds() const {
    const CComponentMPPowerUp* data = GetPowerUpData();
    return data != nullptr ? data->returns : 0;
}

void CMPPowerUpComponent::Init() {
    const CComponentMPPowerUp* data = GetPowerUpData();
    const CSoundManager* sound = CSoundManager::Get();
    // The id stays negative without a record or sound manager, which PlayPickUpSound takes as
    // silence.
    m_soundId = data != nullptr && sound != nullptr ? sound->GetSoundId(data->sound.c_str()) : -1;
}

void CMPPowerUpComponent::Update(int /*elapsedMs*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const CComponentMPPowerUp* data = GetPowerUpData();
    // Only the server decides who gets the object. An inactive one has already been taken, so it
    // is not offered again until something reactivates it.
    if (session == nullptr || data == nullptr || !session->IsServer() || !m_owner->IsActive()) {
        return;
    }
    for (const MpPlayer& player : session->GetPlayers()) {
        const CGameObject* object = player.gameObject;
        if (object == nullptr || !object->IsActive() || object->IsDead()) {
            continue;
        }
        // Squares are compared, which saves a root: a radius of 100 and a body of 50 give a reach
        // of 150, so the squared distance must be below 22500. Exactly at the reach is still too
        // far.
        const float reach = static_cast<float>(data->pickUpRadius) + object->GetCollisionRadius();
        if (!(reach * reach > m_owner->GetPosition().getDistanceFromSQ(object->GetPosition()))) {
            continue;
        }
        if (!ApplyToPlayer(player.playerIndex)) {
            // Refused: the next player in reach may take it.
            continue;
        }
        m_owner->SetActive(false);
        session->MP_SendPowerUpState(m_owner, -1);
        session->MP_SendPowerUpTaken(player.playerIndex, m_owner->GetId(), 0);
        // The entry pairs the object with the moment it was taken, from which the wait can be
        // measured. With 0 nothing is queued and the object stays away.
        if (data->returns != 0) {
            if (CLevel* level = GetLevel()) {
                level->GetPowerUpRespawns().push_back({m_owner->GetId(), GetTimeMs()});
            }
        }
        return;
    }
}

// The result of ApplyToPlayer is ignored on purpose of order: even when it gives nothing, the
// object is hidden here.
void CMPPowerUpComponent::TakenBy(int32_t playerIndex) {
    ApplyToPlayer(playerIndex);
    m_owner->SetActive(false);
}

bool CMPPowerUpComponent::ApplyToPlayer(int32_t playerIndex) {
    GameMpManager* session = GameMpManager::Get();
    const CComponentMPPowerUp* data = GetPowerUpData();
    MpPlayer* player = session != nullptr ? session->FindPlayer(playerIndex) : nullptr;
    CGameObject* object = player != nullptr ? player->gameObject : nullptr;
    if (data == nullptr || object == nullptr) {
        return false;
    }
    const float health = object->GetHealth();
    const float maximum = object->GetMaxHealth();
    const auto amount = static_cast<float>(data->value5);
    switch (data->kind) {
    case kKindHealth:
        if (health == maximum) {
            return false;
        }
        PlayPickUpSound(playerIndex);
        // The sum is capped: 80 of 100 with an amount of 50 gives 100, not 130.
        object->SetHealth(health + amount > maximum ? maximum : health + amount);
        return true;
    case kKindHealthAndArmour: {
        // Health is filled first and the rest becomes armour. With a maximum of 100 and an amount
        // of 50, a player at 70 ends at 100 health and 20 armour, one at 40 ends at 90 and 0, and
        // one at 100 gets 50 armour. Armour is replaced, not added to, and this kind does not
        // refuse at full health.
        const float deficit = maximum - health;
        if (deficit > 0.0f && amount > deficit) {
            object->SetHealth(maximum);
            player->armour = amount - deficit;
        } else if (deficit > 0.0f) {
            object->SetHealth(health + amount);
            player->armour = 0.0f;
        } else {
            player->armour = amount;
        }
        session->AddVoiceQueueEntry(kVoiceArmour, 0);
        return true;
    }
    default:
        PlayPickUpSound(playerIndex);
        return true;
    }
}

void CMPPowerUpComponent::PlayPickUpSound(int32_t playerIndex) const {
    CSoundManager* sound = CSoundManager::Get();
    GameMpManager* session = GameMpManager::Get();
    if (sound == nullptr || session == nullptr || m_soundId < 0) {
        return;
    }
    // This device's own player hears the sound without a position; for another player it comes
    // from where that player's object stands.
    if (playerIndex == session->GetMyPlayerId()) {
        sound->PlaySound(m_soundId, -1);
        return;
    }
    if (const MpPlayer* player = session->FindPlayer(playerIndex); player != nullptr && player->gameObject != nullptr) {
        sound->PlaySound3D(m_soundId, player->gameObject->GetPosition(), -1, 0);
    }
}
