// What hits do to a target in a multiplayer session: the host's team rules for bullets, co-op's harmless hits, and
// explosions, which the host alone turns into damage, fades and player values.
#include "Player/CTargetableComponent.h"

#include "Events/GameEvents.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/TDamageInfo.h"
#include "Player/THitRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// Explosion kinds of event 41 and the damage sub-kinds they give in a session.
constexpr uint8_t kSessionExplosionFade = 1;
constexpr uint8_t kSessionExplosionPlayerValues = 2;
constexpr int32_t kSubKindStickyGrenade = 2;
constexpr int32_t kSubKindGrenade = 1;
constexpr int32_t kSubKindPlayerValues = 13;
constexpr int kSessionTeammateMessage = 19;
constexpr int32_t kCoopMode = 7;
constexpr int32_t kLastStandingMode = 2;

CGameObject* SessionHitObject(uint64_t handle) {
    return ObjectHandle::FromNumber(handle).Get();
}

// The explosion's flag decides first: 2 gives 13, and any other non-zero value gives 0. Only flag
// 0 looks at the exploding object, giving 2 for a sticky grenade, 1 for another grenade, and 0
// when the object is gone or is no grenade.
int32_t ExplosionSubKind(const EvGrenadeExplode& explosion) {
    if (explosion.flag == kSessionExplosionPlayerValues) {
        return kSubKindPlayerValues;
    }
    if (explosion.flag != 0) {
        return 0;
    }
    const CGameObject* exploding = SessionHitObject(explosion.exploding);
    const auto* grenade =
        exploding != nullptr
            ? static_cast<const CGrenadeComponent*>(exploding->GetComponent(CGrenadeComponent::kTypeId))
            : nullptr;
    if (grenade == nullptr) {
        return 0;
    }
    return grenade->GetFlag() ? kSubKindStickyGrenade : kSubKindGrenade;
}

// An explosion attributed to a participant hurts a team mate only where the mode's friendly fire allows.
bool IsHarmfulExplosion(const GameMpManager& session, const MpPlayer* victim, const MpPlayer* attributed) {
    // In the last-standing mode the team rule holds even with friendly fire on, provided it is a
    // team mode.
    const bool teamRulesApply =
        session.IsTeamGameMode() && (!session.IsFriendlyFire() || session.GetGameMode() == kLastStandingMode);
    // Different player indices are required, so participants are still hurt by their own
    // explosions. Players 3 and 5 of one team are spared from each other, and an explosion without
    // a known participant harms everyone.
    return !(teamRulesApply && victim != nullptr && attributed != nullptr &&
             victim->playerIndex != attributed->playerIndex && victim->team == attributed->team);
}

} // namespace

bool CTargetableComponent::IsFriendlyOnSessionHost(GameMpManager& session, const CGameObject* shooter) const {
    // A client never calls a shot friendly here; its hit goes on to MP_BulletHit, and the host
    // decides.
    if (!session.IsServer()) {
        return false;
    }
    const MpPlayer* target = session.GetMpPlayerForObject(m_owner);
    const MpPlayer* attacker = session.GetMpPlayerForObject(shooter);
    // These rules cover participants only; if either side is not one, the shot is not friendly.
    if (target == nullptr || attacker == nullptr) {
        return false;
    }
    const bool coop = session.GetGameMode() == kCoopMode;
    if ((session.IsTeamGameMode() || coop) && !session.IsFriendlyFire()) {
        // In co-op the team numbers do not matter: any two participants are friendly.
        return target->team == attacker->team || coop;
    }
    if (session.IsFriendlyFire() && session.GetGameMode() == kLastStandingMode) {
        return target->team == attacker->team;
    }
    return false;
}

void CTargetableComponent::ShowHarmlessHit(const SCapsule& shot, int32_t damageKind) {
    THitRecord hit;
    if (!HitTest(shot, hit, 0)) {
        return;
    }
    const CLevel* level = GetLevel();
    // The same two exceptions as for a real bullet: no effect on the local player, and none for
    // paralysing damage.
    if ((level == nullptr || level->GetPlayer() != m_owner) && damageKind != TDamageInfo::kKindParalysing) {
        StartHitEffect(hit.point);
    }
}

bool CTargetableComponent::OnSessionExplosion(const EvGrenadeExplode& explosion, GameMpManager& session) {
    // The host applies every explosion and reports its damage; a client's copy does nothing.
    if (!session.IsServer()) {
        return true;
    }
    CGameObject* shooter = SessionHitObject(explosion.source);
    if (shooter != nullptr && shooter->IsSameTeam(*m_owner)) {
        shooter->SendMessage(kSessionTeammateMessage, m_owner);
        return false;
    }
    MpPlayer* victim = session.GetMpPlayerForObject(m_owner);
    // The signed conversion turns a byte of 255 into -1, which stands for no participant, so no
    // lookup is made.
    const auto attribution = static_cast<int8_t>(explosion.playerIndex);
    const MpPlayer* attributed = attribution >= 0 ? session.FindPlayer(attribution) : nullptr;
    if (!IsHarmfulExplosion(session, victim, attributed)) {
        return true;
    }
    const vantor::core::vector3df point(explosion.centre[0], explosion.centre[1], explosion.centre[2]);
    TNearestBody nearest;
    nearest.damageFactor = 1.0f;
    FindNearestBody(point, nearest);
    if (nearest.found == 0) {
        // Without bodies the explosion is measured from the owner's position, not taken as touching it.
        nearest.distanceSq = point.getDistanceFromSQ(m_owner->GetPosition());
    }
    const float reach = explosion.radius;
    if (nearest.distanceSq >= reach * reach) {
        return true;
    }
    const double distance = std::sqrt(static_cast<double>(nearest.distanceSq));
    float falloff = static_cast<float>(1.0 - distance / reach);
    // A vehicle or a mech is measured from its body's surface: an explosion at its flank hits it in full.
    if (m_owner->GetComponent(COMPONENT_VEHICLE_CAR) != nullptr || session.IsRemoteMech(m_owner)) {
        // With a radius of 10, a distance of 4 and a squared body radius of 4, the surface is 2
        // away and the falloff is 0.8 instead of 0.6. The lower bound of 0 keeps the falloff from
        // rising above 1 inside the body.
        const double surface = std::max(0.0, distance - std::sqrt(static_cast<double>(nearest.radiusSq)));
        falloff = static_cast<float>(1.0 - surface / reach);
    }
    if (explosion.flag == kSessionExplosionPlayerValues) {
        // Protection time holds off only these values; the damage further down is still applied.
        // Targets that are not participants have no such protection.
        if (victim == nullptr || victim->protectionTimeMs <= 0) {
            // The local call gets the value cut to a whole number, 2.9 becoming 2, while the
            // participant's device is sent the uncut one.
            const auto second = static_cast<int>(explosion.floatValue);
            m_owner->SetPlayerComponentValues(explosion.shortValue, second);
            if (victim != nullptr) {
                session.MP_SendHitEffect(victim->playerIndex, explosion.shortValue, explosion.floatValue);
            }
        }
    } else if (explosion.flag == kSessionExplosionFade) {
        // Computed once, so the host's copy and the participant's device fade alike. Unlike in
        // single-player, this kind goes on to the damage below.
        const auto fadeMs = static_cast<int>(explosion.shortValue * falloff * nearest.damageFactor);
        m_owner->StartFadeIfPlayer(fadeMs);
        if (victim != nullptr) {
            session.MP_SendScreenFade(victim->playerIndex, fadeMs);
        }
    }
    TDamageInfo damage;
    damage.amount = explosion.damage * falloff;
    if (nearest.distanceSq <= nearest.radiusSq) {
        damage.amount *= nearest.damageFactor;
    }
    damage.kind = 0;
    damage.subKind = ExplosionSubKind(explosion);
    damage.weaponId = explosion.reportId;
    damage.source = shooter;
    damage.hit.bodyIndex = nearest.word;
    // The host's own player takes no damage in the last-standing mode while its flash runs. Player
    // values and fades were already handled above, so this stops only the damage.
    if (session.GetGameMode() == kLastStandingMode && victim != nullptr && victim == session.GetMyMpPlayer() &&
        victim->flashing) {
        return true;
    }
    // A vehicle's seated models stand for its riders: the rider takes the hit.
    bool toRider = false;
    for (const ObjectHandle& handle : session.GetVehicles()) {
        CGameObject* vehicle = handle.Get();
        // The component is looked up by type id, and the checked cast gives null for one of
        // another class, which is then skipped.
        const auto* car = vehicle != nullptr
                              ? dynamic_cast<const CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                              : nullptr;
        if (car == nullptr) {
            continue;
        }
        for (auto [model, rider] : {std::pair{car->GetDriverModel(), car->GetDriver()},
                                    std::pair{car->GetGunnerModel(), car->GetGunner()}}) {
            // An empty seat does not match, so a hit on a model without a rider stays with the
            // model.
            if (model == m_owner && rider != nullptr) {
                // The rider gets its own copy, so whatever ApplyDamage does to it cannot affect
                // the original record.
                TDamageInfo share = damage;
                rider->ApplyDamage(&share, false, false);
                toRider = true;
            }
        }
    }
    // The owner takes the damage only when no rider did, so one explosion is not counted on both
    // the model and its rider.
    if (!toRider) {
        m_owner->ApplyDamage(&damage, false, false);
    }
    return true;
}
