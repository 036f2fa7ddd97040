#include "Multiplayer/RemotePlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

void RemotePlayerComponent::Update(int /*elapsedMs*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const int32_t playerId = session != nullptr ? session->GetPlayerIndexForObject(m_owner) : -1;
    if (playerId < 0 || playerId == session->GetMyPlayerId()) {
        return;
    }
    MpPlayer& player = session->GetPlayer(playerId);
    if (player.receivedPositions.GetCount() == 0) {
        return;
    }
    bool snapped = false;
    const vantor::core::vector3df at =
        session->GetNextRender(playerId, m_owner->GetPosition(), player.receivedPositions, player.positionHistory,
                               snapped);
    m_owner->SetPosition(at);
    player.positionHistory.Record(at, session->GetMatchTime());
}

void RemotePlayerComponent::KnockDown() {
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
}

RemotePlayerComponent::SWeapon& RemotePlayerComponent::Entry(int32_t weaponId) {
    for (SWeapon& weapon : m_weapons) {
        if (weapon.weaponId == weaponId) {
            return weapon;
        }
    }
    m_weapons.push_back({weaponId, false, 0});
    return m_weapons.back();
}

bool RemotePlayerComponent::IsWeaponOwned(int32_t weaponId) const {
    for (const SWeapon& weapon : m_weapons) {
        if (weapon.weaponId == weaponId) {
            return weapon.owned;
        }
    }
    return false;
}

int32_t RemotePlayerComponent::GetReserve(int32_t weaponId) const {
    for (const SWeapon& weapon : m_weapons) {
        if (weapon.weaponId == weaponId) {
            return weapon.reserve;
        }
    }
    return 0;
}

void RemotePlayerComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
}
