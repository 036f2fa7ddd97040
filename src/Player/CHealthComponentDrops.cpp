// What a killed object leaves behind: a power-up of its drop list in single player, and on a session's
// server the dead player's weapon and the flag it carried.
#include "Player/CHealthComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CPowerUpComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Progress/CPlayerStats.h"
#include "Render/CVeskSceneManager.h"

namespace {

// The pickup that a killed holder of the weapon leaves: the DropTemplate of the weapon's data (component
// type 71), negative for none.
int32_t DropTemplateOf(const CComponentWeapon* weapon) {
    // A missing weapon gives the same -1 as having no drop, so callers need to test just for a
    // negative id.
    return weapon != nullptr ? weapon->DropTemplate : -1;
}

// The shared weapon data of a weapon template, or null.
const CComponentWeapon* TemplateWeaponData(int32_t weaponTemplateId) {
    const CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (library == nullptr || weaponTemplateId < 0) {
        return nullptr;
    }
    return ComponentDataCast<CComponentWeapon>(library->GetComponentData(weaponTemplateId, COMPONENT_WEAPON));
}

// The statistic counted when the local player kills a flag carrier.
constexpr int32_t kFlagCarrierKillStat = 14;
// Sent in place of a player index when the killer is absent or is no player of the session; 255 is
// the largest value a uint8_t holds.
constexpr uint8_t kNoKiller = 255;

} // namespace

// The object's own list replaces the shared one of the health data and is not merged with it: with
// ownPowerUps set and an empty list there are no candidates. Weights are passed on unchecked, and
// DropPowerUp filters them.
std::vector<CHealthComponent::SPowerUpCandidate> CHealthComponent::GetPowerUpCandidates() const {
    std::vector<SPowerUpCandidate> candidates;
    if (m_config != nullptr && m_config->ownPowerUps) {
        for (const CContainerPowerUp_& entry : m_config->powerUps) {
            candidates.push_back({entry.templateId, entry.weight});
        }
        return candidates;
    }
    if (const CComponentHealth* data = GetHealthData()) {
        for (const CContainerPowerUp& entry : data->powerUps) {
            candidates.push_back({entry.templateId, entry.weight});
        }
    }
    return candidates;
}

// Puts the drop at the owner's position raised by lift, then casts a ray straight down from there
// and moves the drop to the ground it hits. Without a level or a hit, the drop stays at the raised
// start.
void CHealthComponent::PlaceDrop(CGameObject& drop, float lift) const {
    const vantor::core::vector3df start = m_owner->GetPosition() + vantor::core::vector3df(0.0f, 0.0f, lift);
    drop.SetPositionKeepZone(start);
    // This records the start point, before the ray cast may lower the drop.
    drop.StorePreviousPosition();
    drop.SetZone(m_owner->GetZone());
    const CLevel* level = GetLevel();
    vantor::core::vector3df ground;
    vantor::core::vector3df normal;
    if (level != nullptr &&
        level->RayCast(start, {0.0f, 0.0f, -kDropRayLength}, ground, normal, kDropRayGroup, kDropRayMask)) {
        drop.SetPositionKeepZone(ground);
    }
}

// Works in two passes: the first collects the eligible candidates and the sum of their weights,
// the second makes a weighted draw among them. Update calls this once the drop timer has run out.
void CHealthComponent::DropPowerUp() {
    CLevel* level = GetLevel();
    CZone* zone = m_owner->GetZone();
    // The limit on dropped power-ups is kept per zone, so an owner without a zone is not limited.
    if (level == nullptr || !m_dropFlag || (zone != nullptr && zone->GetDroppedPowerUps() >= kMaxDroppedPowerUps)) {
        return;
    }
    // A candidate is eligible when its pickup gives no weapon or one the player can have; a template the
    // pools cannot build, and a weight below 1, never drops.
    std::vector<SPowerUpCandidate> eligible;
    int32_t totalWeight = 0;
    for (const SPowerUpCandidate& candidate : GetPowerUpCandidates()) {
        // The candidate is built from the pools just to look at its power-up component, and goes
        // back before the next one is tried.
        CGameObject* probe = level->AcquireObject(candidate.templateId);
        if (probe == nullptr) {
            continue;
        }
        const auto* powerUp = dynamic_cast<const CPowerUpComponent*>(probe->GetComponent(CPowerUpComponent::kTypeId));
        const bool available = powerUp == nullptr || powerUp->HasWeapon();
        // The probe is returned only after HasWeapon has been read, since powerUp points into it.
        probe->ReturnToPool();
        if (available && candidate.weight > 0) {
            eligible.push_back(candidate);
            totalWeight += candidate.weight;
        }
    }
    // With nothing eligible the sum is 0, which leaves RandomInt no range to draw from.
    if (totalWeight <= 0) {
        return;
    }
    // The roll walks down the weights. With weights 3, 1 and 6 the sum is 10: a roll of 3 passes
    // the first candidate, becomes 0 and picks the second, while rolls 4 to 9 pick the third.
    int32_t roll = RandomInt(totalWeight);
    for (const SPowerUpCandidate& candidate : eligible) {
        if (roll >= candidate.weight) {
            roll -= candidate.weight;
            continue;
        }
        CGameObject* drop = level->AcquireObject(candidate.templateId);
        if (drop == nullptr) {
            return;
        }
        PlaceDrop(*drop, 0.0f);
        // Counted only once the drop exists, so a failed acquire does not use up the zone's
        // allowance.
        if (zone != nullptr) {
            zone->AddDroppedPowerUp();
        }
        return;
    }
}

// Finds the drop template of the weapon in hand, builds the pickup under a new runtime id, places
// it and then announces it to the session. An owner that is neither the local player nor a remote
// one leaves dropTemplate at -1 and drops nothing.
void CHealthComponent::DropWeaponOnDeath() {
    GameMpManager* server = SessionServer();
    CLevel* level = GetLevel();
    if (server == nullptr || server->IsGameMode5() || level == nullptr) {
        return;
    }
    int32_t dropTemplate = -1;
    if (IsLocalPlayer()) {
        if (const CWeaponManager* weapons = CWeaponManager::Get()) {
            // The weapon's own data, which may be private to it, before the template's.
            const CWeaponComponent* weapon = weapons->GetCurrentWeapon();
            dropTemplate = DropTemplateOf(weapon != nullptr ? weapon->GetWeaponData()
                                                            : TemplateWeaponData(weapons->GetCurrentWeaponId()));
        }
    } else if (const auto* remote =
                   dynamic_cast<const RemotePlayerComponent*>(m_owner->GetComponent(COMPONENT_REMOTE_PLAYER))) {
        // For a remote player just the id of the weapon is at hand, so the shared template data
        // decides.
        dropTemplate = DropTemplateOf(TemplateWeaponData(remote->GetCurrentWeaponId()));
    }
    CGameObject* drop = dropTemplate >= 0 ? level->AcquireObject(dropTemplate) : nullptr;
    if (drop == nullptr) {
        return;
    }
    // Takes the next runtime id and moves the counter on, so that the next object does not get the
    // same one. The state message and the list of dropped objects below rely on this id.
    const int32_t id = level->GetNextRuntimeId();
    level->SetNextRuntimeId(id + 1);
    drop->SetId(id);
    PlaceDrop(*drop, 0.5f);
    // Replaces the raised start that PlaceDrop recorded with the final position, so the drop does
    // not seem to have moved between the two.
    drop->StorePreviousPosition();
    if (auto* powerUp = dynamic_cast<CPowerUpComponent*>(drop->GetComponent(CPowerUpComponent::kTypeId))) {
        drop->SetActive(true);
        if (const MpPlayer* player = server->GetMpPlayerForObject(m_owner)) {
            powerUp->SetDropped(player->playerIndex);
        }
    }
    // Sent last, when id, position, active state and dropping player are already set.
    server->MP_SendObjectStateMessage(drop, -1);
    level->GetDroppedObjects().push_back({id, GetTimeMs()});
}

// Resets the flag the dead player carried, lays it on the ground below or returns it to its base,
// then clears the carrier's record and informs the session.
void CHealthComponent::DropCarriedFlag(CGameObject* killer) {
    GameMpManager* server = SessionServer();
    CLevel* level = GetLevel();
    MpPlayer* carrier = server != nullptr ? server->GetMpPlayerForObject(m_owner) : nullptr;
    // A carrier is looked up only through a server, so a carrier that is not null also proves the
    // server pointer. A carriedFlagId of 0 or less means no flag.
    if (level == nullptr || carrier == nullptr || !server->IsGameMode3() || carrier->carriedFlagId <= 0) {
        return;
    }
    CGameObject* flag = level->GetZoneManager()->FindObject(carrier->carriedFlagId);
    if (flag == nullptr) {
        return;
    }
    flag->Reset();
    flag->SetActive(true);
    AddToSceneRoot(flag->GetSceneNode());
    auto* flagBehaviour = dynamic_cast<CFlagComponent*>(flag->GetComponent(CFlagComponent::kTypeId));

    bool landed = false;
    // If m_sessionDead is already set, the ground is not searched and the flag goes back to its
    // base, as it does when the ray hits nothing.
    if (!m_sessionDead) {
        const vantor::core::vector3df start = m_owner->GetPosition() + vantor::core::vector3df(0.0f, 0.0f, 0.5f);
        vantor::core::vector3df ground;
        vantor::core::vector3df normal;
        if (level->RayCast(start, {0.0f, 0.0f, -kFlagRayLength}, ground, normal, kDropRayGroup, kDropRayMask)) {
            flag->SetPositionKeepZone(ground);
            flag->SetZone(m_owner->GetZone());
            if (flagBehaviour != nullptr && flagBehaviour->GetCarrier() != -1) {
                flagBehaviour->SetCarrier(-1);
            }
            landed = true;
        }
    }
    if (!landed && flagBehaviour != nullptr) {
        flagBehaviour->ReturnToBase();
    }
    // Once this is 0, a second call for the same death stops at the check above.
    carrier->carriedFlagId = 0;

    if (killer != nullptr && killer == level->GetPlayer()) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->IncrementStat(kFlagCarrierKillStat);
        }
    }
    const MpPlayer* killerPlayer = killer != nullptr ? server->GetMpPlayerForObject(killer) : nullptr;
    // The message reads the flag's position and zone, so it has to follow the placement; -1 stands
    // for no zone.
    server->MP_SendFlagStateMessage(flag->GetId(), carrier->playerIndex, 0, flag->GetPosition(),
                                    flag->GetZone() != nullptr ? flag->GetZone()->GetId() : -1, 0,
                                    killerPlayer != nullptr ? killerPlayer->playerIndex : kNoKiller);
    // The announcement depends on the team of this machine's own player; without one, the carrier
    // counts as being of the other team.
    const MpPlayer* me = server->GetMyMpPlayer();
    server->AddVoiceQueueEntry(me != nullptr && me->team == carrier->team
                                   ? GameMpManager::VOICE_FLAG_DROPPED_BY_OWN_TEAM
                                   : GameMpManager::VOICE_FLAG_DROPPED_BY_OTHER_TEAM,
                               0);
}
