// The melee power: its action (started as a power or as the quick melee) hits at each hit event of its
// animation. Alone, every living object in reach that is not of the player's team takes a fixed amount and
// the action's first hit pays its cost; in a session only the targeted enemy player is hit, through the
// session's power hits, and nothing is paid.
#include "Player/CPlayerPowersComponent.h"

#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"

#include <vector>

namespace {

// The participants are of one team in a team mode.
bool AreTeammates(const GameMpManager& session, int32_t a, int32_t b) {
    const std::vector<MpPlayer>& players = session.GetPlayers();
    const auto teamOf = [&players](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < players.size() ? players[static_cast<size_t>(index)].team
                                                                         : -1;
    };
    return session.IsTeamGameMode() && teamOf(a) >= 0 && teamOf(a) == teamOf(b);
}

} // namespace

void CSpecialPowersComponent::MeleeHit() {
    const CContainerPowers_* entry = PowerEntry(FindPower(kPowerMelee, true));
    if (entry == nullptr || m_owner == nullptr) {
        return;
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        MeleeHitSession(*entry, *session);
        return;
    }
    if (m_meleeCostPending && !PlayerFreePowers()) {
        PayCost(entry->cost);
    }
    m_meleeCostPending = false;
    const CZone* zone = m_owner->GetZone();
    if (zone == nullptr) {
        return;
    }
    // A hit may kill, and a death may change the zone's lists: the targets are chosen first.
    const float reach = static_cast<float>(entry->intValue);
    std::vector<ObjectHandle> targets;
    for (CGameObject* object : zone->GetObjects()) {
        if (object == nullptr || object == m_owner || !object->IsActive() || object->IsDead() ||
            object->IsSameTeam(*m_owner)) {
            continue;
        }
        if (object->GetPosition().getDistanceFromSQ(m_owner->GetPosition()) <= reach * reach) {
            targets.push_back(object->GetHandle());
        }
    }
    for (const ObjectHandle& handle : targets) {
        CGameObject* target = handle.Get();
        if (target == nullptr) {
            continue;
        }
        TDamageInfo damage;
        damage.amount = entry->floatValue * kMeleeHitSeconds;
        damage.kind = kMeleeDamageKind;
        damage.source = nullptr;
        damage.weaponId = -1;
        target->ApplyDamage(&damage, false, false);
    }
}

void CSpecialPowersComponent::MeleeHitSession(const CContainerPowers_& entry, GameMpManager& session) {
    CGameObject* target = m_playerComponent != nullptr ? m_playerComponent->GetTargetedEnemy() : nullptr;
    if (target == nullptr || target->IsDead()) {
        return;
    }
    int32_t targetId = 0;
    int32_t targetType = GameMpManager::NET_NOT_FOUND;
    session.GetIdAndTypeForObject(target, targetId, targetType);
    const int32_t self = session.GetMyPlayerId();
    if (targetType != GameMpManager::NET_PLAYER || targetId == self || AreTeammates(session, self, targetId)) {
        return;
    }
    if (session.IsServer()) {
        session.MP_ServerApplyPowerHit(entry.floatValue * kMeleeHitSeconds, self, targetId, session.GetMatchTime());
        return;
    }
    // The server decides the damage; this device shows the hit at once.
    const CWeaponManager* weapons = m_playerComponent->GetWeaponManager();
    session.MP_ClientAddPowerHitMessage(targetId, weapons != nullptr ? weapons->GetCurrentWeaponId() : -1);
    session.PlayPowerHitSound(targetId, GameMpManager::kPowerHitKind);
}

void CSpecialPowersComponent::QuickMelee() {
    const int slot = FindPower(kPowerMelee, true);
    const CContainerPowers_* entry = PowerEntry(slot);
    if (entry == nullptr || GetCooldown(slot) > 0) {
        return;
    }
    CWeaponManager* weapons = m_playerComponent != nullptr ? m_playerComponent->GetWeaponManager() : nullptr;
    if (weapons != nullptr) {
        weapons->PlayWeaponAnimation(entry->actionName.c_str(), false);
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        const uint8_t action[] = {kSessionAction, static_cast<uint8_t>(session->GetMyPlayerId()),
                                  static_cast<uint8_t>(kPowerMelee)};
        session->SendToPeers(action, sizeof action);
    }
    // A new action pays its cost at its first hit.
    m_meleeCostPending = true;
    if (static_cast<size_t>(slot) < m_cooldowns.size()) {
        m_cooldowns[static_cast<size_t>(slot)] = entry->cooldownMs;
    }
}
