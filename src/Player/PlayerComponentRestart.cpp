// The single-player way back from a death: the death menu's restart puts the player, alive again, at the
// level's checkpoint spawn point (the level's in-place restart calls it before the checkpoint is read back).

#include "Player/PlayerComponent.h"

#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"

void PlayerComponent::RestartAtCheckpoint() {
    // A session brings its players back through Respawn.
    if (GameMpManager::IsMultiplayerGame()) {
        return;
    }
    if (m_weapons) {
        m_weapons->StopFire(0);
    }
    SetJetpackSound(false);
    // The health first: its death ended with the object put out of play.
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->Revive();
    }
    SetEnabled(true);
    Reset();
    // Init runs again on a live player: its subscriptions and listeners stay single.
    Init();
    m_deathTime = 0;
    m_deathSeen = false;
    m_respawnRequested = false;
    m_killer = ObjectHandle();
    if (IPlayerHost* host = GetPlayerHost()) {
        host->ShowControls(true);
    }
    if (m_weapons) {
        m_weapons->SetWeaponsVisible(true);
        if (CWeaponComponent* weapon = m_weapons->GetCurrentWeapon()) {
            weapon->SetEnabled(true);
        }
    }
    PlaceAtSpawnPoint();
    if (CLevel* level = GetLevel(); level != nullptr && m_owner->GetZone() != nullptr) {
        level->GetZoneManager()->SetCurrentZone(m_owner->GetZone());
    }
}
