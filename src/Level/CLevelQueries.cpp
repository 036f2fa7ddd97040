// The level's answers about players and the world: who the players are (a single-player level owns one
// player object; in a multiplayer session each participant owns its own), objects by id, rays and sweeps
// through the physics world, and picks over the targetable objects of the active zones.
#include "Level/CLevel.h"

#include "GameThread/GameThreadState.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Math/CapsuleTests.h"
#include "Math/SegmentReach.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/THitRecord.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Player behaviours by type id.
constexpr int32_t kPlayerBase = 41;
constexpr int32_t kPlayerBike = 46;
constexpr int32_t kPlayerJeep = 47;
constexpr int32_t kPlayerCar = 50;
constexpr int32_t kPlayerMachineGun = 51;
constexpr int32_t kPlayerMech = 52;
constexpr int32_t kPlayerControlledFly = 53;
constexpr int32_t kPlayerLimitedControl = 54;
constexpr int32_t kPlayerCinematic = 55;
constexpr int32_t kPlayerSentinel = 56;
// The ride behaviours the teardown switches off, in this order.
constexpr int32_t kRideComponents[] = {kPlayerBike,      kPlayerCar,           kPlayerMachineGun,
                                       kPlayerMech,      kPlayerControlledFly, kPlayerLimitedControl,
                                       kPlayerCinematic, kPlayerSentinel,      kPlayerJeep};

// The occlusion ray of particles: from the camera, against everything but the actors' own groups.
constexpr uint16_t kOcclusionGroup = 1;
constexpr uint16_t kOcclusionMask = 0x76E7;

constexpr float kNoDistance = std::numeric_limits<float>::max();

// The object's collision group number: the low 7 bits of its target class.
uint32_t CollisionGroupOf(const CGameObject& object) {
    return object.GetTargetClass() & 0x7Fu;
}

// Whether the group's bit is set in the mask; groups of 32 and above have no bit and never match.
bool MaskHasGroup(uint32_t mask, uint32_t group) {
    return group < 32 && (mask & (1u << group)) != 0;
}

// Whether a pick considers the object at all (the checks both picks share).
bool IsPickCandidate(const CGameObject& object, const CGameObject* excluded) {
    return &object != excluded && object.IsTargetableActive() && object.IsVisible() && !object.IsDead();
}

// The broad phase of the segment pick: false only when the segment surely misses every hit body of the
// object's targetable, so that most objects of a zone cost a few loads and one distance. An object that may
// use a ragdoll (whose bodies then stand in for the hit bodies) answers true and gets the exact test.
bool MayBeHitBySegment(const CGameObject& object, const CSegmentReach& reach) {
    const CTargetableComponent* targetable = object.GetTargetableComponent();
    if (targetable == nullptr) {
        return false; // no hit test at all
    }
    if (object.MayHaveRagdoll()) {
        return true;
    }
    // The sphere around each body first, then, for the few it lets through, the body's own axis.
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : targetable->GetBodies()) {
        if (reach.MayReach(body->GetCentre(), body->GetHitReach()) &&
            reach.MayReachSegment(body->GetAxisStart(), body->GetAxisEnd(),
                                  body->GetRadius() + CPhysicsCollisionBody::kHitInflation)) {
            return true;
        }
    }
    return false;
}

// Calls visit(object) for each object of the active zones that the ray and volume picks test: a pick
// candidate with targetable data whose collision group is 0 or set in the mask.
template <typename Visit>
void ForEachPickableObject(const CZoneManager& zones, const CGameObject* excluded, uint32_t groupMask,
                           Visit&& visit) {
    for (const CZone* zone : zones.GetZones()) {
        if (zone->GetActiveCount() < 1) {
            continue;
        }
        for (CGameObject* object : zone->GetObjects()) {
            if (!IsPickCandidate(*object, excluded) || !object->HasTargetableDataFlag()) {
                continue;
            }
            const uint32_t group = CollisionGroupOf(*object);
            if (group == 0 || MaskHasGroup(groupMask, group)) {
                visit(*object);
            }
        }
    }
}

} // namespace

// --- Players ----------------------------------------------------------------------------------------

CGameObject* CLevel::GetPlayer() const {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return m_player.get();
    }
    const MpPlayer* mine = session->GetMyMpPlayer();
    return mine != nullptr ? mine->gameObject : nullptr;
}

int32_t CLevel::GetPlayerCount() const {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session != nullptr ? static_cast<int32_t>(session->GetPlayers().size()) : 1;
}

CGameObject* CLevel::GetPlayerByIndex(int32_t index) const {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return m_player.get();
    }
    const std::vector<MpPlayer>& players = session->GetPlayers();
    // The caller keeps the index in range; an index outside still answers nothing rather than overrun.
    return index >= 0 && static_cast<size_t>(index) < players.size() ? players[static_cast<size_t>(index)].gameObject
                                                                     : nullptr;
}

PlayerComponent* CLevel::GetPlayerComponent() const {
    const CGameObject* player = GetPlayer();
    return player != nullptr ? static_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER)) : nullptr;
}

namespace {

IComponent* PlayerBehaviour(const CGameObject* player, int32_t typeId) {
    return player != nullptr ? player->GetComponent(typeId) : nullptr;
}

} // namespace

IComponent* CLevel::GetPlayerBaseComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerBase);
}
IComponent* CLevel::GetPlayerBikeComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerBike);
}
IComponent* CLevel::GetPlayerJeepComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerJeep);
}
IComponent* CLevel::GetPlayerCarComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerCar);
}
IComponent* CLevel::GetPlayerMachineGunComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerMachineGun);
}
IComponent* CLevel::GetPlayerMechComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerMech);
}
IComponent* CLevel::GetPlayerControlledFlyComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerControlledFly);
}
IComponent* CLevel::GetPlayerLimitedControlComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerLimitedControl);
}
IComponent* CLevel::GetPlayerCinematicComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerCinematic);
}
IComponent* CLevel::GetPlayerSentinelComponent() const {
    return PlayerBehaviour(GetPlayer(), kPlayerSentinel);
}

void CLevel::DeactivatePlayerRideComponents() {
    const CGameObject* player = GetPlayer();
    for (const int32_t typeId : kRideComponents) {
        if (IComponent* ride = PlayerBehaviour(player, typeId)) {
            ride->SetEnabled(false);
        }
    }
}

// --- Objects ----------------------------------------------------------------------------------------

CGameObject* CLevel::FindObject(int32_t id) const {
    return m_zoneManager.FindObject(id);
}

CGameObject* CLevel::FindObjectInActiveZones(int32_t id) const {
    return m_zoneManager.FindObjectInActiveZones(id);
}

// --- Physics queries --------------------------------------------------------------------------------
//
// Ignored objects are passed over inside the physics query itself: their collision filters are never
// touched, so an object listed twice, or a query that fails half-way, cannot leave an object with lost
// filters. Groups and masks stay 16-bit and are widened without sign into Bullet's int.

bool CLevel::RayCast(const vantor::core::vector3df& start, const vantor::core::vector3df& offset,
                     vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group, uint16_t mask,
                     CGameObject* const* ignore) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr && physics->RayTest(start, start + offset, point, normal, group, mask, ignore);
}

bool CLevel::RayCastSegment(const vantor::core::vector3df& start, const vantor::core::vector3df& offset,
                            THitRecord& hit, uint16_t group, uint16_t mask, CGameObject* const* ignore) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    vantor::core::vector3df point;
    vantor::core::vector3df normal;
    if (physics == nullptr || !physics->RayTest(start, start + offset, point, normal, group, mask, ignore)) {
        return false;
    }
    hit.object = physics->GetLastHitObject();
    hit.point = point;
    hit.distanceSq = point.getDistanceFromSQ(start);
    return true;
}

bool CLevel::RayCastWithIgnore(float radius, const vantor::core::vector3df& start, const vantor::core::vector3df& end,
                               vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                               uint16_t mask, CGameObject* const* ignore) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    float fraction = 0.0f;
    CGameObject* object = nullptr;
    return physics != nullptr &&
           physics->SphereSweepTest(radius, start, end, point, normal, fraction, object, group, mask, ignore);
}

bool CLevel::ParticleOcclusionTest(const vantor::core::vector3df& point) const {
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (scene == nullptr || physics == nullptr || !scene->getActiveCamera()) {
        return false;
    }
    vantor::core::vector3df hitPoint;
    vantor::core::vector3df normal;
    return physics->RayTest(scene->getActiveCamera()->getAbsolutePosition(), point, hitPoint, normal, kOcclusionGroup,
                            kOcclusionMask);
}

CGameObject* CLevel::GetPhysicsBodyHandle() const {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr ? physics->GetLastHitObject() : nullptr;
}

// --- Picks ------------------------------------------------------------------------------------------

bool CLevel::PickObjectOnRay(THitRecord& hit, const SPickRay* ray, int32_t kind, const CGameObject* excluded,
                             uint32_t groupMask) const {
    hit = THitRecord();
    if (ray == nullptr) {
        return false;
    }
    vantor::core::vector3df direction = ray->direction;
    direction.normalize();
    const SCapsule segment{ray->origin, ray->origin + direction * kPickRayLength, 0.0f};
    float best = kNoDistance;
    ForEachPickableObject(m_zoneManager, excluded, groupMask, [&](CGameObject& object) {
        THitRecord fresh;
        if (!object.TargetableHitTest(segment, fresh, 1)) {
            return;
        }
        const float distance = std::sqrt(fresh.distanceSq);
        float measure = distance;
        bool replace = false;
        switch (kind) {
        case PICK_NEAREST:
            replace = distance < best;
            break;
        case PICK_SMALLEST_ANGLE: {
            // The hit test's point lies on the ray itself; the point it found in the body tells how far
            // off the ray's direction the object is.
            vantor::core::vector3df toHit = fresh.bodyPoint - ray->origin;
            toHit.normalize();
            measure = std::acos(std::clamp(static_cast<float>(direction.dotProduct(toHit)), -1.0f, 1.0f));
            replace = measure < best;
            break;
        }
        case PICK_REMOTE_PLAYERS_FIRST: {
            const bool bestIsRemote = hit.object != nullptr && hit.object->IsRemotePlayer();
            if (object.IsRemotePlayer()) {
                replace = !bestIsRemote || distance <= best;
            } else {
                replace = distance < best && !bestIsRemote;
            }
            break;
        }
        default:
            break;
        }
        if (replace) {
            hit = fresh;
            best = measure;
        }
    });
    return hit.object != nullptr;
}

bool CLevel::PickTargetableObject(THitRecord& hit, const SCapsule& segment, const CGameObject* excluded,
                                  uint32_t groupMask) const {
    hit = THitRecord();
    const CSegmentReach reach(segment);
    for (const CZone* zone : m_zoneManager.GetZones()) {
        if (zone->GetActiveCount() < 1) {
            continue;
        }
        for (CGameObject* object : zone->GetObjects()) {
            // The objects the segment cannot touch are passed over first: the exact test would miss them.
            if (!MayBeHitBySegment(*object, reach) || !IsPickCandidate(*object, excluded) ||
                !object->IsTargetablePickable() ||
                !MaskHasGroup(groupMask, CollisionGroupOf(*object))) {
                continue;
            }
            // The hit test keeps the nearer of its hit and the record's.
            object->TargetableHitTest(segment, hit, 1);
        }
    }
    return hit.object != nullptr;
}

bool CLevel::PickObjectInVolume(THitRecord& hit, const SViewVolume& volume, const CGameObject* excluded,
                                uint32_t groupMask) const {
    hit = THitRecord();
    ForEachPickableObject(m_zoneManager, excluded, groupMask, [&](CGameObject& object) {
        THitRecord fresh;
        if (object.TargetablePickTest(volume, fresh) && fresh.distanceSq < hit.distanceSq) {
            hit = fresh;
        }
    });
    return hit.object != nullptr;
}

bool CLevel::IsGameplayOnTop() const {
    if (GameMpManager::IsMultiplayerGame()) {
        return true;
    }
    constexpr int32_t kGameplayStateKind = 2;
    const ILevelHost* host = GetLevelHost();
    return host != nullptr && host->IsTopStateOfKind(kGameplayStateKind);
}
