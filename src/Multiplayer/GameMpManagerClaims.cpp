// The host's checks of what a client claims: a hit on a player (109) or on an NPC (108), a crush (146), a run-over
// (155) or a knock-down (44) counts only when the sender's player could have dealt it, judged from what the host
// itself knows of the match (a hit also from the shots it received).
// A refused claim changes nothing and takes at most one log line a second per sender and message type.
#include "Multiplayer/GameMpManager.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/MessageIndex.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CRagdoll.h"
#include "Physics/CVehicleComponent.h"
#include "Physics/CVehicleImpactComponent.h"
#include "Player/CTargetableComponent.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

namespace {

const CComponentWeapon* ClaimedWeaponData(int32_t weaponId) {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (library == nullptr || weaponId < 0) {
        return nullptr;
    }
    return ComponentDataCast<CComponentWeapon>(library->GetComponentData(weaponId, COMPONENT_WEAPON));
}

// The shortest time between two attacks of any of the weapon's fire modes.
int32_t ShortestAttackInterval(const CComponentWeapon& weapon) {
    int32_t shortest = -1;
    for (const CContainerMultiFire& mode : weapon.FireModes) {
        for (const int32_t interval : {mode.FireInterval, mode.Automatic ? mode.RepeatInterval : mode.FireInterval}) {
            shortest = shortest < 0 ? std::max(interval, 0) : std::min(shortest, std::max(interval, 0));
        }
    }
    return std::max(shortest, 0);
}

// The most a body of the target multiplies a bullet's damage by (its head), never less than 1.
float HighestHitFactor(const CGameObject& target) {
    float factor = 1.0f;
    if (const auto* targetable = dynamic_cast<const CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE))) {
        if (const CPhysicsCollisionBody* head = targetable->GetHeadBody()) {
            factor = std::max(factor, head->GetDamageFactor());
        }
    }
    const auto* ragdoll =
        dynamic_cast<const CPhysicsRagdollComponent*>(target.GetComponent(CPhysicsRagdollComponent::kTypeId));
    if (const CRagdoll* bodies = ragdoll != nullptr ? ragdoll->GetRagdoll() : nullptr) {
        for (int32_t i = 0; i < bodies->GetBodyCount(); ++i) {
            if (const CBodyPart* body = bodies->GetBody(i)) {
                factor = std::max({factor, body->GetDamageFactor(), body->GetMpDamageFactor()});
            }
        }
    }
    return factor;
}

bool HoldsWeapon(const CGameObject& shooter, int32_t weaponId) {
    if (const auto* remote = dynamic_cast<const RemotePlayerComponent*>(shooter.GetComponent(COMPONENT_REMOTE_PLAYER))) {
        if (remote->GetCurrentWeaponId() == weaponId || remote->IsWeaponOwned(weaponId)) {
            return true;
        }
    }
    if (const auto* loadout =
            dynamic_cast<const CMPLoadoutComponent*>(shooter.GetComponent(CMPLoadoutComponent::kTypeId))) {
        const auto& weapons = loadout->GetLoadoutWeapons();
        return loadout->GetPrimaryWeaponId() == weaponId || loadout->GetSecondaryWeaponId() == weaponId ||
               std::find(weapons.begin(), weapons.end(), weaponId) != weapons.end();
    }
    return false;
}

} // namespace

bool GameMpManager::RefuseClaim(int32_t sender, uint8_t type, const char* reason) const {
    if (m_claimRefusals.ShouldLog(sender, type, GetTimeMs())) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "[claim] message %d (%s) from player %d refused: %s\n", type,
                                  message_index::Get(type).name, sender, reason);
    }
    return false;
}

const CGameObject* GameMpManager::LivingClaimant(int32_t sender, uint8_t type) {
    const MpPlayer* player = sender >= 0 && sender < kParticipantSlots ? FindPlayer(sender) : nullptr;
    if (player == nullptr || !player->active || player->gameObject == nullptr) {
        RefuseClaim(sender, type, "the sender has no player in the match");
        return nullptr;
    }
    if (player->dead || player->gameObject->IsDead()) {
        RefuseClaim(sender, type, "the sender's player is dead");
        return nullptr;
    }
    return player->gameObject;
}

bool GameMpManager::IsPlausibleHitClaim(int32_t sender, const CGameObject& target, int32_t weaponId, float amount) {
    if (!IsLocalConnection()) {
        // Online the host simulates every shot itself; only a local session's clients report their hits.
        return RefuseClaim(sender, kMessagePlayerHit, "hits are reported in local sessions only");
    }
    const CGameObject* shooter = LivingClaimant(sender, kMessagePlayerHit);
    if (shooter == nullptr) {
        return false;
    }
    const int32_t targetPlayer = GetPlayerIndexForObject(&target);
    const bool hostsPlayer = targetPlayer >= 0 && GetDeviceIndexForPlayer(targetPlayer) == 0;
    if (!hostsPlayer && target.GetComponent(COMPONENT_REMOTE_MECH) == nullptr) {
        return RefuseClaim(sender, kMessagePlayerHit, "the target is neither the host's player nor a mech");
    }
    if (targetPlayer == sender) {
        return RefuseClaim(sender, kMessagePlayerHit, "the sender names itself");
    }
    const CComponentWeapon* weapon = ClaimedWeaponData(weaponId);
    if (weapon == nullptr || !HoldsWeapon(*shooter, weaponId)) {
        return RefuseClaim(sender, kMessagePlayerHit, "a weapon the sender does not hold");
    }
    return IsWithinWeaponsReach(sender, kMessagePlayerHit, *shooter, target, weaponId, *weapon, amount);
}

bool GameMpManager::IsPlausibleNpcHitClaim(int32_t sender, const CGameObject& npc, float amount) {
    if (!IsGameMode7()) {
        // Outside co-op the host's own copy of every shot decides the hits on NPCs.
        return RefuseClaim(sender, kMessageNpcHit, "NPC hits are reported in co-op matches only");
    }
    const CGameObject* shooter = LivingClaimant(sender, kMessageNpcHit);
    if (shooter == nullptr) {
        return false;
    }
    // The report names no weapon: the one the sender's player holds in its hands is the one that shot.
    const int32_t weaponId = GetCurrentWeaponOf(shooter);
    const CComponentWeapon* weapon = ClaimedWeaponData(weaponId);
    if (weapon == nullptr) {
        return RefuseClaim(sender, kMessageNpcHit, "the sender holds no weapon");
    }
    return IsWithinWeaponsReach(sender, kMessageNpcHit, *shooter, npc, weaponId, *weapon, amount);
}

bool GameMpManager::IsWithinWeaponsReach(int32_t sender, uint8_t type, const CGameObject& shooter,
                                         const CGameObject& target, int32_t weaponId, const CComponentWeapon& weapon,
                                         float amount) {
    if (shooter.GetPosition().getDistanceFrom(target.GetPosition()) > weapon.Range + kClaimReachSlack) {
        return RefuseClaim(sender, type, "the target is beyond the weapon's range");
    }
    if (!std::isfinite(amount) || amount > weapon.Damage * HighestHitFactor(target) + kClaimAmountRounding) {
        return RefuseClaim(sender, type, "more damage than the weapon deals");
    }
    // One ledger and one window for the sender's hits on players and NPCs alike: a pellet hits one target.
    if (!m_receivedShots[static_cast<size_t>(sender)].TakeHit(GetTimeMs(), weaponId)) {
        return RefuseClaim(sender, type, "no shot of the weapon came before it");
    }
    const int32_t allowed = HitRateWindow::AllowedHits(ShortestAttackInterval(weapon), weapon.PelletCount);
    if (!m_claimedHits[static_cast<size_t>(sender)].TryAdd(GetTimeMs(), allowed)) {
        return RefuseClaim(sender, type, "more hits than the weapon's fire rate allows");
    }
    return true;
}

bool GameMpManager::IsPlausibleCrushClaim(int32_t sender, const CGameObject& victim) {
    const CGameObject* attacker = LivingClaimant(sender, kMessageCrush);
    if (attacker == nullptr) {
        return false;
    }
    int32_t mechIndex = -1;
    const CGameObject* mech = GetMechOfPlayer(sender, mechIndex);
    if (mech == nullptr) {
        return RefuseClaim(sender, kMessageCrush, "the sender is in no mech");
    }
    // A mech crushes what its walking path touches: its own radius (the path is wider by a scale of at most two)
    // and the victim's, plus what both may move while the claim travels.
    const float reach = 2.0f * mech->GetCollisionRadius() + victim.GetCollisionRadius() + kClaimReachSlack;
    if (mech->GetPosition().getDistanceFrom(victim.GetPosition()) > reach) {
        return RefuseClaim(sender, kMessageCrush, "the victim is out of the mech's reach");
    }
    return true;
}

bool GameMpManager::IsPlausibleRunOverClaim(int32_t sender, const CGameObject& victim, float damage) {
    const CGameObject* driver = LivingClaimant(sender, kMessageRunOverDamage);
    if (driver == nullptr) {
        return false;
    }
    const CGameObject* driven = nullptr;
    for (const ObjectHandle& handle : m_vehicles) {
        const CVehicleComponent* vehicle = CVehicleComponent::FindOn(handle.Get());
        if (vehicle != nullptr && vehicle->GetDriver() == driver) {
            driven = handle.Get();
            break;
        }
    }
    if (driven == nullptr) {
        return RefuseClaim(sender, kMessageRunOverDamage, "the sender drives no vehicle");
    }
    const float reach = driven->GetCollisionRadius() + victim.GetCollisionRadius() + kClaimReachSlack;
    if (driven->GetPosition().getDistanceFrom(victim.GetPosition()) > reach) {
        return RefuseClaim(sender, kMessageRunOverDamage, "the vehicle does not touch the victim");
    }
    // The most a vehicle deals: at its speed limit.
    if (damage > CVehicleImpactComponent::RunOverDamageFor(victim.GetMaxHealth(), 1.0f, 1.0f) + kClaimAmountRounding) {
        return RefuseClaim(sender, kMessageRunOverDamage, "more damage than a vehicle deals");
    }
    return true;
}

bool GameMpManager::IsPlausibleDownedClaim(int32_t sender, int32_t downed) {
    if (downed != sender) {
        return RefuseClaim(sender, kMessagePlayerDowned, "names another player than the sender's");
    }
    return LivingClaimant(sender, kMessagePlayerDowned) != nullptr;
}

int32_t GameMpManager::PlayerOfDevice(int32_t device) const {
    const int32_t record = GetPlayerIndexForDevice(device);
    return record >= 0 ? GetPlayerRecord(record).playerId : -1;
}
