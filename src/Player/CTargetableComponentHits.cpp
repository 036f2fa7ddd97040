// What hits do to a target: bullets, grenades in flight, explosions and area hits become damage.
#include "Player/CTargetableComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GeometryHelpers.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CDamageComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/IPlayerHost.h"
#include "Player/TDamageInfo.h"
#include "Player/THitRecord.h"
#include "Render/CPSEffect.h"
#include "lumet/CEmitterInstance.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Bullets of this weapon are area hits (kind 13) instead of bullets.
constexpr int32_t kHitAreaWeaponId = 15186;
// Stored in the damage record AreaHit builds, whichever of its two callers started it.
constexpr int32_t kHitAreaDamageKind = 13;
// The weapon whose hit marker lasts longer.
constexpr int32_t kHitLongMarkerWeaponId = 9007;
constexpr int32_t kHitLongMarkerMs = 150;
constexpr int32_t kHitShortMarkerMs = 75;
// A teammate's shot tells its shooter so (the parameter is the target).
constexpr int kHitMessageTeammate = 19;
// The hit effect type of a single-player explosion's damage record.
constexpr int32_t kHitExplosionEffect = 4;
// The explosion kind of event 41 that fades the player's screen.
constexpr uint8_t kHitExplosionFade = 1;
// A chain of parent links longer than this is taken as a loop.
constexpr int kHitMaxAncestors = 64;

vector3df HitVector(const float (&v)[3]) {
    return {v[0], v[1], v[2]};
}

// Events name their objects by number, not by pointer, so an object may be gone by the time the
// event is handled. The result is then null, and callers have to check it before use.
CGameObject* FindHitObject(uint64_t handle) {
    return ObjectHandle::FromNumber(handle).Get();
}

// True when the object is the shooter or one of the shooter's ancestors along the parent links.
bool IsSelfOrAncestorOf(const CGameObject* object, const CGameObject* shooter) {
    // The shooter itself is step 0, so at most 64 objects are compared: the shooter and 63
    // ancestors. A loop in the parent links therefore ends with false instead of hanging.
    int steps = 0;
    for (const CGameObject* link = shooter; link != nullptr && steps < kHitMaxAncestors;
         link = link->GetParentObject(), ++steps) {
        if (link == object) {
            return true;
        }
    }
    return false;
}

// Null counts as not being in an active zone, so callers may pass an unresolved shooter and may
// use the object without a further null check once this returned true.
bool IsInActiveZone(const CGameObject* object) {
    return object != nullptr && object->GetZone() != nullptr && object->GetZone()->IsActive();
}

} // namespace

// Only a living target gets past this gate, which OnExplosion relies on when it credits a kill.
// Inside the switch, a return skips the damage-effect check at the end, while a break leads to it.
void CTargetableComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr || !IsEnabled() || !m_owner->IsActive() || !m_active || m_owner->IsDead()) {
        return;
    }
    switch (event->GetId()) {
    case EVENT_BULLET_HIT_OBJECT:
        if (!OnBulletHit(*static_cast<const EvBulletHitObject*>(event))) {
            return;
        }
        break;
    case EVENT_GRENADE_TRAVEL:
        OnGrenadeTravel(*static_cast<const EvGrenadeTravel*>(event));
        break;
    case EVENT_GRENADE_EXPLODE:
        if (!OnExplosion(*static_cast<const EvGrenadeExplode*>(event))) {
            return;
        }
        break;
    case EVENT_DAMAGE_ZONE: {
        // The zone tests the local player itself; every other targetable in its zone tests itself here.
        IComponent* sender = static_cast<const EvDamageZone*>(event)->damageComponent;
        CLevel* level = GetLevel();
        // The type id is compared before the cast because the event carries a plain component
        // pointer. With no level there is no local player to leave out, so the zone is applied to
        // the owner.
        if (sender != nullptr && sender->GetTypeId() == CDamageComponent::kTypeId &&
            (level == nullptr || level->GetPlayer() != m_owner)) {
            static_cast<CDamageComponent*>(sender)->ApplyTo(m_owner, PlayerFrameTime());
        }
        break;
    }
    case EVENT_AREA_HIT: {
        const auto* area = static_cast<const EvAreaHit*>(event);
        // The result is not needed here: the damage-effect check follows whether or not the area
        // hit applied. AreaHit itself copes with a source that no longer resolves.
        AreaHit(FindHitObject(area->source), SCapsule{HitVector(area->start), HitVector(area->end), area->radius},
                area->damage);
        break;
    }
    default:
        break;
    }
    CheckDamageEffect();
}

// The rules about who may hurt whom run before the geometric test, so a refused shot neither
// damages nor marks the target. False means the shot is dropped or was passed to AreaHit; true
// means it was handled here, even if it missed.
bool CTargetableComponent::OnBulletHit(const EvBulletHitObject& bullet) {
    // A shot whose projectile has gone back to its pool (or was destroyed) no longer counts.
    CGameObject* projectile = FindHitObject(bullet.projectile);
    if (projectile == nullptr) {
        return false;
    }
    CGameObject* shooter = FindHitObject(bullet.shooter);
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Outside a session team mates can never hurt each other. In a session with friendly fire on,
    // the shot goes on, and IsFriendlyOnSessionHost may still refuse it further down.
    if (shooter != nullptr && shooter->IsSameTeam(*m_owner) && (session == nullptr || !session->IsFriendlyFire())) {
        shooter->SendMessage(kHitMessageTeammate, m_owner);
        return false;
    }
    const SCapsule shot{HitVector(bullet.pointA), HitVector(bullet.pointB), bullet.radius};
    // This comes before the zone and self checks because AreaHit makes its own. AreaHit also
    // refuses any session, so there this weapon does no damage through this path.
    if (bullet.weaponId == kHitAreaWeaponId) {
        AreaHit(shooter, shot, bullet.damage);
        return false;
    }
    // A shooter that no longer resolves also ends here, so below this point the shooter is not
    // null.
    if (!IsInActiveZone(shooter)) {
        return true;
    }
    // The ancestor test keeps a shooter from hitting itself or an object it is linked under, such
    // as a parent that carries it. The host's team rules are asked only within a session.
    const bool friendly = IsSelfOrAncestorOf(m_owner, shooter) ||
                          (session != nullptr && IsFriendlyOnSessionHost(*session, shooter));
    if (friendly) {
        if (session != nullptr && session->IsGameMode7()) {
            ShowHarmlessHit(shot, bullet.damageKind);
        }
        return true;
    }
    CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    // The shooter is known to be non-null, so a missing level, which leaves the player null,
    // cannot match here.
    if (shooter == player && !m_playerCanDamage) {
        return true;
    }
    THitRecord hit;
    if (!HitTest(shot, hit, session == nullptr ? 1 : 0)) {
        return true;
    }
    if (m_owner != player && bullet.damageKind != TDamageInfo::kKindParalysing) {
        // In a session the host shows the hit (unless the victim's hurt flash repeats); a client's copy does not.
        const MpPlayer* victim = session != nullptr ? session->GetMpPlayerForObject(m_owner) : nullptr;
        if (session == nullptr || (session->IsServer() && (victim == nullptr || !victim->flashing))) {
            StartHitEffect(hit.point);
        }
    }
    TDamageInfo damage;
    // The factor of the body that was hit scales the damage: 20 at a factor of 1.5 becomes 30.
    damage.amount = bullet.damage * hit.zoneFactor;
    damage.kind = bullet.damageKind;
    damage.weaponId = bullet.weaponId;
    damage.shotFlag = bullet.noRoundsLeft;
    damage.hitEffectType = bullet.targetHitEffect;
    damage.hitPoint = hit.point;
    // Not normalised: the vector keeps the length of the shot capsule, so a shot from (0,0,0) to
    // (0,0,10) gives (0,0,10).
    damage.shotDirection = shot.end - shot.start;
    damage.source = shooter;
    damage.hit = hit;
    damage.projectileObject = projectile;
    const bool marker = shooter != nullptr && shooter == player && bullet.projectileFlag != 0;
    // Damage is applied directly only outside a session; in a session the same record goes to
    // MP_BulletHit below. ApplyDamage gets a pointer to the record, so any change it makes is seen
    // by the marker, which reads the amount afterwards.
    if (session == nullptr) {
        m_owner->ApplyDamage(&damage, false, false);
    }
    if (marker && level != nullptr) {
        level->ShowHitMarker(damage.hitPoint,
                             bullet.weaponId == kHitLongMarkerWeaponId ? kHitLongMarkerMs : kHitShortMarkerMs,
                             damage.amount);
    }
    if (session != nullptr) {
        // A hit on a player is the host's to decide.
        session->MP_BulletHit(m_owner, damage);
    }
    // Sent last, once the damage has been applied or handed to the session, and only for a shot
    // that really touched a body.
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvBulletHit handled;
        handled.projectile = projectile;
        handled.target = m_owner;
        global->SendEvent(handled);
    }
    return true;
}

// Sweeps the path from the grenade's previous to its current position, so a body passed between
// two steps is still found. A touch is reported through EvGrenadeHit whether or not the grenade
// sticks.
void CTargetableComponent::OnGrenadeTravel(const EvGrenadeTravel& travel) {
    // Throwers are left out because a grenade starts its flight close to their own bodies.
    if (travel.thrower == m_owner) {
        return;
    }
    THitRecord hit;
    if (!HitTest(SCapsule{HitVector(travel.previous), HitVector(travel.current), 0.0f}, hit, 0)) {
        return;
    }
    uint8_t stuck = 0;
    CGameObject* grenade = travel.grenade;
    const auto* grenadeComponent =
        grenade != nullptr ? static_cast<const CGrenadeComponent*>(grenade->GetComponent(CGrenadeComponent::kTypeId))
                           : nullptr;
    // This flag decides whether the grenade sticks to what it touches; without it the touch is
    // only reported.
    if (grenadeComponent != nullptr && grenadeComponent->GetFlag()) {
        const vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
        const vantor::Ptr<vantor::scene::ISceneNode> grenadeNode = grenade->GetSceneNode();
        vantor::core::matrix4 relative;
        if (ownerNode && grenadeNode) {
            // Both absolute transforms must be current before they are combined, or the grenade
            // would be placed from an outdated pose.
            ownerNode->updateAbsolutePositionTree(false);
            grenadeNode->updateAbsolutePositionTree(false);
            vantor::core::matrix4 inverse;
            if (!ownerNode->getAbsoluteTransformation().getInverse(inverse)) {
                inverse = vantor::core::matrix4();
            }
            // The grenade's transform in the owner's space, taken before linking, since the new
            // parent changes what its own transform means. With an unrotated owner at x = 10 and
            // the grenade at x = 12, the translation becomes x = 2.
            relative = inverse * grenadeNode->getAbsoluteTransformation();
        }
        // A grenade the scene graph cannot hang under the target (the target hangs under it) does not stick.
        if (grenade->LinkToParent(*m_owner, ownerNode)) {
            if (ownerNode && grenadeNode) {
                vector3df d = hit.offset;
                // A zero offset has no direction, and normalising it would have no meaningful
                // result.
                if (d.getLengthSQ() > 0.0f) {
                    d.normalize();
                }
                vantor::core::quaternion q;
                // Turns the grenade's up axis against the offset: for an offset along +z, +y is
                // rotated to -z.
                QuaternionFromTo(q, {0.0f, 1.0f, 0.0f}, -d);
                vantor::core::matrix4 placed;
                // The rotation comes from the hit alone; from the relative transform only the
                // position is kept. The result is relative to the owner's node, so it is set after
                // the link.
                placed.setRotationFromQuaternion(q);
                placed.setTranslation(relative.getTranslation());
                grenadeNode->setTransformFromMatrix(placed);
            }
            // Linking alone decides this, so a grenade linked without both scene nodes still
            // counts as stuck.
            stuck = 1;
        }
    }
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvGrenadeHit touched;
        touched.grenade = grenade;
        touched.stuck = stuck;
        global->SendEvent(touched);
    }
}

bool CTargetableComponent::OnExplosion(const EvGrenadeExplode& explosion) {
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        return OnSessionExplosion(explosion, *session);
    }
    CGameObject* shooter = FindHitObject(explosion.source);
    // No friendly-fire setting is asked, because a session has already branched off above.
    if (shooter != nullptr && shooter->IsSameTeam(*m_owner)) {
        shooter->SendMessage(kHitMessageTeammate, m_owner);
        return false;
    }
    const vector3df point = HitVector(explosion.centre);
    TNearestBody nearest;
    // FindNearestBody leaves the record untouched when there are no bodies. The default factor of
    // 0 would then turn the fade below into nothing, so it starts at 1.
    nearest.damageFactor = 1.0f;
    FindNearestBody(point, nearest);
    if (nearest.found == 0) {
        // Without bodies the explosion is measured from the owner's position, not taken as touching it.
        nearest.distanceSq = point.getDistanceFromSQ(m_owner->GetPosition());
    }
    CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (shooter != nullptr && shooter == player && !m_playerCanDamage) {
        return true;
    }
    const float reach = explosion.radius;
    // Squares are compared, and a target exactly at the radius is out of reach. Getting past this
    // also means the radius is not zero, which the division below needs.
    if (nearest.distanceSq >= reach * reach) {
        return true;
    }
    // Falls linearly from 1 at the centre to 0 at the radius: with a radius of 10 and a squared
    // distance of 25, the distance is 5 and the falloff 0.5.
    const float falloff = static_cast<float>(1.0 - std::sqrt(static_cast<double>(nearest.distanceSq)) / reach);
    // This kind only fades the screen and does no damage. A shortValue of 2000 at falloff 0.5 and
    // factor 1 gives 1000.
    if (explosion.flag == kHitExplosionFade) {
        m_owner->StartFadeIfPlayer(static_cast<int>(explosion.shortValue * falloff * nearest.damageFactor));
        return true;
    }
    TDamageInfo damage;
    damage.amount = explosion.damage * falloff;
    // The body's own factor counts only when the explosion lies within that body's radius; farther
    // away the falloff alone reduces the damage.
    if (nearest.distanceSq <= nearest.radiusSq) {
        damage.amount *= nearest.damageFactor;
    }
    damage.weaponId = explosion.reportId;
    damage.source = shooter;
    damage.kind = explosion.value;
    damage.hitEffectType = kHitExplosionEffect;
    damage.hitPoint = point;
    damage.shotDirection = HitVector(explosion.direction);
    m_owner->ApplyDamage(&damage, false, false);
    if (shooter != nullptr && shooter == player) {
        CGameObject* exploding = FindHitObject(explosion.exploding);
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            EvExplosionHitTarget hitTarget;
            hitTarget.exploding = exploding;
            hitTarget.target = m_owner;
            global->SendEvent(hitTarget);
        }
        // OnEvent lets in only a living owner, so being dead here means it died during this
        // handling. The check has to stay after ApplyDamage.
        if (m_owner->IsDead() && exploding != nullptr) {
            // The exploding object need not be a grenade; without the component no kill is
            // counted.
            if (auto* grenade = static_cast<CGrenadeComponent*>(exploding->GetComponent(CGrenadeComponent::kTypeId))) {
                grenade->AddKill();
            }
        }
    }
    return true;
}

int CTargetableComponent::AreaHit(CGameObject* source, const SCapsule& shot, float damage) {
    const CComponentTargetable* data = GetTargetableData();
    // The zone check also rejects a null source, so the source may be used freely below.
    if (data == nullptr || !data->reactsToAreaHits || !IsInActiveZone(source)) {
        return 0;
    }
    if (source->IsSameTeam(*m_owner) || IsSelfOrAncestorOf(m_owner, source)) {
        return 0;
    }
    CLevel* level = GetLevel();
    if ((level != nullptr && source == level->GetPlayer() && !m_playerCanDamage) ||
        GameMpManager::IsMultiplayerGame()) {
        return 0;
    }
    // The list is a member that keeps its storage between hits, so it is emptied first; otherwise
    // nodes of an earlier hit could get effects again.
    m_hitNodes.clear();
    CollectHitNodes(shot, m_hitNodes);
    if (m_hitNodes.empty()) {
        return 0;
    }
    TDamageInfo record;
    record.amount = damage;
    record.kind = kHitAreaDamageKind;
    record.weaponId = kHitAreaWeaponId;
    record.source = source;
    // Damage is applied once per area hit, however many nodes were touched; only the effects go
    // node by node.
    m_owner->ApplyDamage(&record, false, false);
    for (vantor::scene::ISceneNode* node : m_hitNodes) {
        if (node == nullptr) {
            continue;
        }
        // Only the game's own emitters count: the engine's GNPS nodes share their type code.
        const int emitters = lumet::CEmitterInstance::CountChildEmitters(*node);
        // With a limit of 2, a node carrying one emitter gets another and a node carrying two gets
        // none.
        if (emitters < data->areaHitEffectLimit && level != nullptr) {
            if (CPSEffect* effect = level->AcquireEffect(data->areaHitEffect.c_str())) {
                effect->AttachTo(node);
            }
        }
    }
    return 1;
}

void CTargetableComponent::CheckDamageEffect() {
    // A negative pool index means the target has no damage effect.
    if (m_owner->IsDead() || m_damageEffectPool < 0) {
        return;
    }
    const CComponentTargetable* data = GetTargetableData();
    // Health 30 of 120 gives 25 percent. Zero health over zero maximum gives NaN, which is tested
    // on its own below because comparing it with the limit is false and would let the effect
    // start.
    const float percent = m_owner->GetHealth() * 100.0f / m_owner->GetMaxHealth();
    if (data == nullptr || std::isnan(percent) || percent > data->damageEffectHealthPercent) {
        return;
    }
    // The handle resolves to null once the pool has taken the effect back, so a later event can
    // start a new one.
    if (m_damageEffect.Get() != nullptr) {
        return;
    }
    CLevel* level = GetLevel();
    CPSEffect* damageEffect = level != nullptr ? level->AcquireEffectByIndex(m_damageEffectPool) : nullptr;
    // Stored before the null check, so a failed request leaves an empty handle and the next event
    // tries again.
    m_damageEffect = HandleOf(damageEffect);
    if (damageEffect == nullptr) {
        return;
    }
    // Attached, the effect follows the node; without a node it is placed where the owner stands
    // now.
    if (m_effectNode) {
        damageEffect->AttachTo(m_effectNode.get());
    } else {
        damageEffect->SetPosition(m_owner->GetPosition());
    }
}
