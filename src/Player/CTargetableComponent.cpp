/*
 * Gives a game object its hit bodies, its hit and death effects and a ring of places where melee
 * attackers can stand. Init builds the bodies from data and subscribes to hit events,
 * OnSceneNodeLoaded ties them to bones and adds them to the physics world, and Update keeps them
 * on the owner. Shot and pick queries go to an enabled ragdoll first and use the component's own
 * bodies otherwise. The ring is computed lazily by UpdateMeleeSectors, which the searches call
 * before they read sector flags. The active flag, which script commands switch, gates the shot and
 * pick tests.
 */
#include "Player/CTargetableComponent.h"

#include "AI/CAIController.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CHealthComponent.h"
#include "Player/THitRecord.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

using vantor::core::vector3df;

namespace {

// The hit events the component hears on its owner, in the order it subscribes to them.
constexpr int32_t kTargetableEvents[] = {EVENT_BULLET_HIT_OBJECT, EVENT_AREA_HIT, EVENT_GRENADE_TRAVEL,
                                         EVENT_GRENADE_EXPLODE,   EVENT_DAMAGE_ZONE, 56};
// A shot handed to a ragdoll is lengthened by this much.
constexpr float kRagdollShotExtension = 0.2f;
// Picking rays: the query group and every mask bit but the shoot-through and invisible-wall groups.
constexpr uint16_t kPickRayGroup = 0x401;
constexpr uint16_t kPickRayMask = 0x7EF7;
// The ring is recomputed once the owner moved this much on an axis.
constexpr float kMeleeRingMoveThreshold = 0.1f;
constexpr float kMeleeGroundRayHeight = 1.2f;

float DegreesToRadians(float degrees) {
    return degrees * 3.14159265358979f / 180.0f;
}

} // namespace

CTargetableComponent::CTargetableComponent(CGameObject* owner) : IComponent(owner) {}

CTargetableComponent::~CTargetableComponent() {
    m_bodies.clear();
    // Undoes what Init registered, walking the same event table so that the two lists cannot drift
    // apart. Without this the owner would keep pointers to a destroyed component.
    if (m_registered) {
        for (const int32_t eventId : kTargetableEvents) {
            m_owner->RemoveReceiver(eventId, this);
        }
        m_owner->RemoveMessageListener(this);
        if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
            health->RemoveDeathListener(this);
        }
    }
    // A damage sound started by StartHitEffect could otherwise play on with no component left to
    // move or stop it.
    if (m_damageSoundHandle != CSoundManager::kNoEmitter) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopSound(m_damageSoundId, m_damageSoundHandle, 0);
        }
    }
}

const CComponentTargetable* CTargetableComponent::GetTargetableData() const {
    return ComponentDataCast<CComponentTargetable>(m_data);
}

bool CTargetableComponent::IsLockOnTarget() const {
    const CComponentTargetable* data = GetTargetableData();
    return data != nullptr && data->lockOnTarget;
}

// The order of the tests decides: an object that has the remote-player component as well as the
// actor component gets the remote-player group, because that test comes first.
uint16_t CTargetableComponent::ChooseGroup() const {
    if (m_owner->IsPlayer()) {
        return kGroupLocalPlayer;
    }
    if (m_owner->GetComponent(COMPONENT_REMOTE_PLAYER) != nullptr) {
        return kGroupRemotePlayer;
    }
    if (m_owner->GetComponent(COMPONENT_ACTOR) != nullptr) {
        return kGroupActor;
    }
    return kGroupOther;
}

// Appends one body for each capsule in the data, in the same order. OnSceneNodeLoaded relies on
// that order when it looks up the bone name for body i in capsule i.
void CTargetableComponent::BuildBodies(const CComponentTargetable& data) {
    const uint16_t group = ChooseGroup();
    for (const CContainerCapsule__& capsule : data.capsules) {
        // A capsule of height zero is only its two caps in one place, so it is built as a sphere.
        const auto kind =
            capsule.height != 0.0f ? CPhysicsCollisionBody::KIND_CAPSULE : CPhysicsCollisionBody::KIND_SPHERE;
        auto body =
            std::make_unique<CPhysicsCollisionBody>(m_owner, kind, capsule.radius, capsule.height, group, kBodyMask);
        body->SetFlag(capsule.bodyFlag ? 1 : 0);
        // A negative factor in the data is raised to zero, so a hit body cannot turn damage into
        // healing.
        body->SetDamageFactor(std::max(0.0f, capsule.damageFactor));
        body->SetOffset(capsule.offset, capsule.rotation);
        // The offset has to be set before this call, which works out where the body stands.
        body->UpdateTransform();
        // The head is the body with the highest damage factor above 1; on a tie the earlier one
        // stays. Factors 1.0, 2.0, 2.0 pick the second body, and if no factor exceeds 1 the
        // pointer is left alone.
        if (body->GetDamageFactor() > 1.0f &&
            (m_headBody == nullptr || m_headBody->GetDamageFactor() < body->GetDamageFactor())) {
            m_headBody = body.get();
        }
        m_bodies.push_back(std::move(body));
    }
}

void CTargetableComponent::Init() {
    const CComponentTargetable* data = GetTargetableData();
    // The bodies are built once for the component's life. A later Init keeps them, and also keeps
    // the active state, which is read from the data only here and in OnNodesChanged.
    if (!m_bodiesCreated) {
        m_active = data != nullptr && data->activeAtStart;
        if (data != nullptr) {
            BuildBodies(*data);
        }
        m_bodiesCreated = true;
    }
    // A second Init must not subscribe again: every hit would be delivered, and damage, twice.
    if (!m_registered) {
        m_owner->AddMessageListener(this);
        if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
            health->AddDeathListener(this);
        }
        for (const int32_t eventId : kTargetableEvents) {
            m_owner->AddReceiver(eventId, this);
        }
        m_registered = true;
    }
    // The default for an owner without data. With data, ResolveResources below overwrites it.
    m_playerCanDamage = true;
    SetEnabled(true);

    // The number of melee sectors grows with the owner's collision radius: 30 gives 4, 50 gives 6,
    // 100 gives 8, and 400 or more gives 16. A radius of zero or less gives an empty ring, which
    // the sector searches answer with -1.
    const float radius = m_owner->GetCollisionRadius();
    int32_t count = 16;
    if (radius <= 0.0f) {
        count = 0;
    } else if (radius < 50.0f) {
        count = 4;
    } else if (radius < 100.0f) {
        count = 6;
    } else if (radius < 400.0f) {
        count = 8;
    }
    // Replaces the whole ring, so taken marks from before are dropped and sector indices handed
    // out earlier no longer mean anything.
    m_meleeSectors.assign(static_cast<size_t>(count), TMeleeSector{});
    ResolveResources();
    if (IComponent* link = m_owner->GetComponent(kLinkObjectTypeId)) {
        (void)link; // the link-object component keeps no listener set yet
    }
}

// Reads the start state from the data again, which overrides an earlier enable or disable command.
// Bodies and subscriptions are left as they are.
void CTargetableComponent::OnNodesChanged() {
    const CComponentTargetable* data = GetTargetableData();
    m_active = data != nullptr && data->activeAtStart;
    SetEnabled(true);
    ResolveResources();
}

void CTargetableComponent::ResolveResources() {
    const CComponentTargetable* data = GetTargetableData();
    if (data == nullptr) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        // An empty name leaves the pool index untouched. The start methods read a negative index
        // as having no effect to play.
        const auto find = [level](const vantor::core::stringc& name, int32_t& pool) {
            if (!name.empty()) {
                pool = level->FindEffectPool(name.c_str());
            }
        };
        find(data->hitEffect, m_hitEffectPool);
        find(data->damageEffect, m_damageEffectPool);
        find(data->deathEffect, m_deathEffectPool);
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    const auto findNode = [&node](const vantor::core::stringc& name) -> vantor::Ptr<vantor::scene::ISceneNode> {
        return node && !name.empty() ? node->getSceneNodeFromName(name.c_str()) : nullptr;
    };
    // Either node may stay null. The hit effect is then placed at the hit point, and the death
    // effect takes the path in StartDeathEffect that has no node.
    m_effectNode = findNode(data->effectNode);
    m_deathNode = findNode(data->deathEffectNode);
    m_playerCanDamage = data->playerCanDamage;
    m_dataFlag = data->aimAssistTarget;
    // A negative value means the next hit may start its effect at once.
    m_hitEffectCooldownMs = -1;
    m_meleeSectorsOrigin = vector3df();
    // Forces the next query to compute the ring, whatever the distance to the stored origin. The
    // failed frame is cleared too, since it would otherwise block that computation within the same
    // frame.
    m_meleeRingComputed = false;
    m_meleeFailedFrame = -1;
    for (TMeleeSector& sector : m_meleeSectors) {
        // Clears the taken marks together with the reachable ones, so attackers have to claim
        // their sectors again.
        sector.flags = 0;
    }
    const CSoundManager* sound = CSoundManager::Get();
    m_damageSoundId =
        sound != nullptr && !data->damageSound.empty() ? sound->GetSoundId(data->damageSound.c_str()) : -1;
    m_damageSoundHandle = CSoundManager::kNoEmitter;
}

EffectHandle CTargetableComponent::HandleOf(const CPSEffect* effect) {
    return effect != nullptr ? EffectHandle::OfSlot(effect->GetHandleSlot()) : EffectHandle();
}

// The pointer is fetched before the handle is reset, because the handle no longer leads to the
// effect afterwards. The handle ends up empty even when there is no level to take the effect back.
void CTargetableComponent::ReleaseEffect(EffectHandle& effect) {
    CPSEffect* playing = effect.Get();
    effect.Reset();
    if (CLevel* level = GetLevel(); level != nullptr && playing != nullptr) {
        level->ReleaseEffect(playing);
    }
}

void CTargetableComponent::Reset() {
    // Effects still playing go back to their pools rather than leaking out of them.
    ReleaseEffect(m_damageEffect);
    ReleaseEffect(m_hitEffect);
    ReleaseEffect(m_deathEffect);
}

void CTargetableComponent::Update(int elapsedMs) {
    // The counter only has to differ from one update to the next: UpdateMeleeSectors compares it
    // with the frame of its last failure.
    ++m_frame;
    UpdateBodies();
    // StartHitEffect waits until this is below zero, so a cooldown that has counted down to
    // exactly 0 still blocks.
    m_hitEffectCooldownMs -= elapsedMs;
    if (m_damageSoundId >= 0 && m_damageSoundHandle != CSoundManager::kNoEmitter) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            // The sound does not follow the owner by itself, so its position is passed on at each
            // update.
            sound->SetSoundPosition(m_damageSoundId, m_damageSoundHandle, m_owner->GetPosition());
        }
    }
    for (EffectHandle* effect : {&m_deathEffect, &m_hitEffect, &m_damageEffect}) {
        const CPSEffect* playing = effect->Get();
        // The null case matters as well: a handle whose effect is already gone is reset, so that
        // it reads as empty from then on.
        if (playing == nullptr || playing->IsFinished()) {
            ReleaseEffect(*effect);
        }
    }
}

void CTargetableComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    case CHealthComponent::kMessageDied: {
        if (GlobalEventManager* events = GlobalEventManager::Get()) {
            events->PostEvent(EvTargetDead(m_owner->GetId()));
        }
        // An owner with a ragdoll component gets no death effect and is not hidden by
        // StartDeathEffect. The target-dead event has already been posted by then, so listeners
        // hear of either kind of death.
        if (m_owner->GetComponent(kRagdollTypeId) != nullptr) {
            return;
        }
        if (!m_damageEffect.IsNone()) {
            ReleaseEffect(m_damageEffect);
            if (m_damageSoundId >= 0 && m_damageSoundHandle != CSoundManager::kNoEmitter) {
                if (CSoundManager* sound = CSoundManager::Get()) {
                    sound->StopSound(m_damageSoundId, m_damageSoundHandle, 0);
                }
                m_damageSoundHandle = CSoundManager::kNoEmitter;
            }
        }
        StartDeathEffect();
        return;
    }
    case CHealthComponent::kMessageDead:
        // The bodies leave the physics world as well, because switching the component off does not
        // remove them from it.
        SetEnabled(false);
        SetBodiesInWorld(false);
        return;
    case SScriptCommand::kMessage:
        HandleCommand(parameter);
        return;
    case kMessageMoved:
        // The parameter is the offset of the move, not the new position. Shifting the bodies by it
        // keeps them with the owner until the next UpdateBodies works out their full transforms.
        if (parameter != nullptr) {
            const vector3df offset = *static_cast<const vector3df*>(parameter);
            for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
                body->Translate(offset);
            }
        }
        return;
    default:
        return;
    }
}

// Accepts only a "targetable" command whose first parameter is "enable" or "disable"; other text
// changes nothing. It sets just the active flag, so the bodies stay in the physics world while
// shot and pick tests pass over them.
void CTargetableComponent::HandleCommand(const void* parameter) {
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    if (command == nullptr || command->name != "targetable" || command->params.empty()) {
        return;
    }
    const std::string& argument = command->params.front().text;
    if (argument == "enable") {
        m_active = true;
    } else if (argument == "disable") {
        m_active = false;
    }
}

// Null when the ragdoll component is absent, switched off or of another class. The queries then
// fall back on the component's own bodies.
CPhysicsRagdollComponent* CTargetableComponent::GetEnabledRagdoll() const {
    IComponent* ragdoll = m_owner->GetComponent(kRagdollTypeId);
    return ragdoll != nullptr && ragdoll->IsEnabled() ? dynamic_cast<CPhysicsRagdollComponent*>(ragdoll) : nullptr;
}

// Lengthens the shot along its own direction: one from X 0 to X 10 ends at 10.2. A shot of zero
// length has no direction, so it skips the normalisation and keeps its end point.
SRagdollQuery CTargetableComponent::RagdollShot(const SCapsule& shot) {
    vector3df along = shot.end - shot.start;
    if (along.getLengthSQ() > 0.0f) {
        along.normalize();
    }
    return {shot.start, shot.end + along * kRagdollShotExtension, shot.radius};
}

void CTargetableComponent::OnSceneNodeLoaded() {
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (node) {
        // The bones' absolute transforms must be up to date before the bodies below take their
        // places from them.
        node->updateAbsolutePositionTree(true);
    }
    // With an enabled ragdoll its limbs answer the queries, so the component's own bodies are not
    // put into the world.
    if (GetEnabledRagdoll() != nullptr) {
        return;
    }
    const CComponentTargetable* data = GetTargetableData();
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        CPhysicsCollisionBody& body = *m_bodies[i];
        // The index is checked against the data because the bodies were built by an earlier Init,
        // and the data may hold fewer capsules by now. A capsule without a bone name leaves the
        // body's node as it was.
        if (node && data != nullptr && i < data->capsules.size() && !data->capsules[i].boneName.empty()) {
            body.SetNode(node->getSceneNodeFromName(data->capsules[i].boneName.c_str()), true);
        }
        // Done before the body is added, so that it enters the world at its proper place.
        body.UpdateTransform();
        if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
            body.AddToWorld(*world);
        }
    }
}

void CTargetableComponent::OnSceneNodeUnloaded() {
    if (GetEnabledRagdoll() != nullptr) {
        return;
    }
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        body->RemoveFromWorld();
    }
    CEffectsManager* effects = CEffectsManager::Get();
    // Releases an effect only if it passes the given test. One that fails stays in its handle,
    // where Update or Reset can still release it.
    const auto handOver = [effects](EffectHandle& handle, bool (CPSEffect::*when)() const) {
        CPSEffect* effect = handle.Get();
        if (effect != nullptr && (effect->*when)()) {
            if (effects != nullptr) {
                effects->ReleaseEffect(effect);
            }
            handle.Reset();
        }
    };
    handOver(m_deathEffect, &CPSEffect::HasParticles);
    handOver(m_hitEffect, &CPSEffect::IsFinished);
    handOver(m_damageEffect, &CPSEffect::IsFinished);
}

// --- Hit bodies ----------------------------------------------------------------------------------------

bool CTargetableComponent::HitTest(const SCapsule& shot, THitRecord& hit, int flag) const {
    if (!m_active || m_owner->IsDead()) {
        return false;
    }
    // The ragdoll's answer is final: when it reports no hit, the component's own bodies are not
    // tried. The record is written only for a hit nearer to the shot's start than the one it
    // already holds, so one record can be passed over several targets and end with the nearest.
    if (CPhysicsRagdollComponent* ragdoll = GetEnabledRagdoll()) {
        SRagdollHit found;
        if (!ragdoll->HitTest(RagdollShot(shot), found, flag != 0) ||
            (hit.object != nullptr && found.distanceSq >= hit.distanceSq)) {
            return false;
        }
        hit.object = found.object;
        hit.distanceSq = found.distanceSq;
        hit.point = found.point;
        hit.offset = found.point - m_owner->GetPosition();
        hit.effectOrigin = found.bodyCentre;
        hit.bodyPoint = found.point;
        hit.zoneFactor = found.damageFactor;
        // Ragdoll hits name the body by its id, as the hit reactions and the hurt point read it.
        hit.bodyIndex = found.bodyId;
        hit.body = nullptr;
        return true;
    }
    // Serves both as "no limit yet" and as "nothing found", which is what the return value tests.
    constexpr float kNone = std::numeric_limits<float>::max();
    float best = kNone;
    // Taken once before the loop, so this owner's own bodies do not narrow it for each other.
    // Among them the smallest separation wins, not the nearest to the start. With squared
    // separations 0.04 and 0.01 at squared distances 25 and 36, the second body wins; if the
    // record already holds a hit at 30, the second is refused and the first stays.
    const float limit = hit.object != nullptr ? hit.distanceSq : kNone;
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        const CPhysicsCollisionBody& body = *m_bodies[i];
        vector3df a;
        vector3df b;
        if (!body.HitTestCapsule(shot, a, b)) {
            continue;
        }
        const float separation = a.getDistanceFromSQ(b);
        const float fromStart = a.getDistanceFromSQ(shot.start);
        if (separation < best && fromStart < limit) {
            hit.object = m_owner;
            hit.distanceSq = fromStart;
            hit.point = a;
            hit.offset = a - m_owner->GetPosition();
            hit.effectOrigin = body.GetCentre();
            hit.bodyPoint = b;
            hit.bodyIndex = static_cast<int32_t>(i);
            hit.zoneFactor = body.GetDamageFactor();
            hit.body = &body;
            best = separation;
        }
    }
    return best != kNone;
}

// Unlike HitTest, this does not compare with a hit already in the record but overwrites it, and it
// leaves the damage factor and body index alone. It has no test for a dead owner either.
bool CTargetableComponent::PickTest(const SViewVolume& volume, THitRecord& hit) const {
    if (!m_active) {
        return false;
    }
    if (const CPhysicsRagdollComponent* ragdoll = GetEnabledRagdoll()) {
        vector3df point;
        if (!ragdoll->FindVisibleBodyPoint(volume, point)) {
            return false;
        }
        hit.object = m_owner;
        hit.distanceSq = point.getDistanceFromSQ(volume.eye);
        hit.point = point;
        hit.offset = point - m_owner->GetPosition();
        hit.effectOrigin = point;
        hit.bodyPoint = point;
        return true;
    }
    const CLevel* level = GetLevel();
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        vector3df centre;
        // Without a level no ray can be cast, so the body counts as not visible.
        if (!body->IsInFrustum(volume, centre) || level == nullptr) {
            continue;
        }
        // The ray gets a record of its own, so that a blocked view does not disturb the caller's.
        // The body counts only if the ray from the eye to its centre reports this owner; anything
        // else in between rules it out. The first body that passes is taken, in the order of the
        // data.
        THitRecord ray;
        if (!level->RayCastSegment(volume.eye, centre - volume.eye, ray, kPickRayGroup, kPickRayMask, nullptr) ||
            ray.object != m_owner) {
            continue;
        }
        hit.object = m_owner;
        hit.distanceSq = centre.getDistanceFromSQ(volume.eye);
        hit.point = centre;
        hit.offset = centre - m_owner->GetPosition();
        hit.effectOrigin = centre;
        hit.bodyPoint = centre;
        return true;
    }
    return false;
}

// Leaves the result untouched when there is nothing to find, so the caller must start with a
// cleared one.
void CTargetableComponent::FindNearestBody(const vector3df& point, TNearestBody& result) const {
    if (const CPhysicsRagdollComponent* ragdoll = GetEnabledRagdoll()) {
        SRagdollNearestBody nearest;
        if (ragdoll->NearestBodyHit(point, nearest) != 0) {
            result.found = 1;
            result.distanceSq = nearest.distanceSq;
            result.radiusSq = nearest.radius * nearest.radius;
            result.centre = nearest.position;
            result.damageFactor = nearest.damageFactor;
            result.word = nearest.bodyId;
        }
        return;
    }
    const CPhysicsCollisionBody* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        // Measured to the surface, so a large body can win over a small one whose centre is
        // nearer. GetNearestBodyToPoint compares centres instead and may choose differently.
        const float distance = body->DistanceToSurface(point);
        if (nearest == nullptr || distance < best) {
            best = distance;
            nearest = body.get();
        }
    }
    if (nearest == nullptr) {
        return;
    }
    result.found = 1;
    // The distance is compared unsquared in the loop and squared only here, to match what the
    // ragdoll branch reports.
    result.distanceSq = best * best;
    result.radiusSq = nearest->GetRadiusSq();
    result.centre = nearest->GetCentre();
    result.damageFactor = nearest->GetDamageFactor();
    result.word = 0;
}

// Looks at the component's own bodies only, even when a ragdoll is enabled. Without bodies it
// returns null and leaves the distance at the largest float.
const CPhysicsCollisionBody* CTargetableComponent::GetNearestBodyToPoint(const vector3df& point,
                                                                         float& distanceSq) const {
    const CPhysicsCollisionBody* nearest = nullptr;
    distanceSq = std::numeric_limits<float>::max();
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        const float d = body->GetCentre().getDistanceFromSQ(point);
        if (d < distanceSq) {
            distanceSq = d;
            nearest = body.get();
        }
    }
    return nearest;
}

// Adds to the list without clearing it. The entries are plain pointers that keep no node alive, so
// they should be used before the scene changes.
void CTargetableComponent::CollectHitNodes(const SCapsule& shot, std::vector<vantor::scene::ISceneNode*>& nodes) const {
    if (!m_active || m_owner->IsDead()) {
        return;
    }
    if (const CPhysicsRagdollComponent* ragdoll = GetEnabledRagdoll()) {
        std::vector<CBodyPart*> touched;
        ragdoll->CollectTouchedBodies(RagdollShot(shot), touched);
        for (const CBodyPart* body : touched) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node = ragdoll->GetBodyNode(body->GetBodyId())) {
                nodes.push_back(node.get());
            }
        }
        return;
    }
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        vector3df a;
        vector3df b;
        if (body->HitTestCapsule(shot, a, b)) {
            nodes.push_back(body->GetNode().get());
        }
    }
}

void CTargetableComponent::UpdateBodies() {
    // Asks for the component's presence, not whether it is enabled, so a switched-off ragdoll also
    // ends the call here.
    if (m_owner->GetComponent(kRagdollTypeId) != nullptr) {
        return;
    }
    // The bodies read their nodes' absolute transforms, so the tree is refreshed first.
    // CServerShotRewind depends on this when it moves an owner in the middle of a frame.
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        node->updateAbsolutePositionTree(true);
    }
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        body->UpdateTransform();
    }
}

void CTargetableComponent::SetBodiesInWorld(bool inWorld) {
    CPhysicsWorld* world = CPhysicsWorld::Get();
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        if (!inWorld) {
            // Removal needs no world pointer, so it also works when the physics world is gone,
            // while adding is skipped then.
            body->RemoveFromWorld();
        } else if (world != nullptr) {
            body->AddToWorld(*world);
        }
    }
}

// The first body speaks for all of them, since the methods here add and remove them together.
bool CTargetableComponent::AreBodiesInWorld() const {
    return !m_bodies.empty() && m_bodies.front()->IsInWorld();
}

// A ragdoll that has been built takes the filters in place of the bodies, whether or not its
// component is enabled. RestoreCollisionFilters chooses by the same test, so a ragdoll created
// between the two calls would send the restore to the wrong set.
void CTargetableComponent::SetCollisionFilters(uint16_t group, uint16_t mask, bool save) {
    if (const CPhysicsRagdollComponent* ragdoll = RagdollComponent(); ragdoll != nullptr && ragdoll->GetRagdoll()) {
        ragdoll->GetRagdoll()->SetCollisionFilters(group, mask, save);
        return;
    }
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        body->SetCollisionFilter(group, mask, save);
    }
}

void CTargetableComponent::RestoreCollisionFilters() {
    if (const CPhysicsRagdollComponent* ragdoll = RagdollComponent(); ragdoll != nullptr && ragdoll->GetRagdoll()) {
        ragdoll->GetRagdoll()->RestoreCollisionFilters();
        return;
    }
    for (const std::unique_ptr<CPhysicsCollisionBody>& body : m_bodies) {
        body->RestoreCollisionFilter();
    }
}

bool CTargetableComponent::HasRagdoll() const {
    return m_owner->GetComponent(kRagdollTypeId) != nullptr;
}

vantor::Ptr<vantor::scene::ISceneNode> CTargetableComponent::GetRagdollBodyNode(int32_t bodyId) const {
    const CPhysicsRagdollComponent* ragdoll = RagdollComponent();
    return ragdoll != nullptr ? ragdoll->GetBodyNode(bodyId) : nullptr;
}

CPhysicsRagdollComponent* CTargetableComponent::RagdollComponent() const {
    return dynamic_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(kRagdollTypeId));
}

// --- Effects -------------------------------------------------------------------------------------------

void CTargetableComponent::StartHitEffect(const vector3df& point) {
    if (m_hitEffectCooldownMs >= 0 || m_hitEffectPool < 0) {
        return;
    }
    CLevel* level = GetLevel();
    CPSEffect* hitEffect = level != nullptr ? level->AcquireEffectByIndex(m_hitEffectPool) : nullptr;
    m_hitEffect = HandleOf(hitEffect);
    if (hitEffect != nullptr) {
        if (m_effectNode) {
            hitEffect->AttachTo(m_effectNode.get());
            // An attached effect takes its position in the node's space, so the world point goes
            // through the inverse of the node's transform. For a node moved by 5 on X and not
            // rotated, world X 7 becomes 2.
            vantor::core::matrix4 inverse;
            m_effectNode->getAbsoluteTransformation().getInverse(inverse);
            hitEffect->SetPosition(inverse.transformVect(point));
        } else {
            hitEffect->SetPosition(point);
        }
        CSoundManager* sound = CSoundManager::Get();
        const CComponentTargetable* data = GetTargetableData();
        // The sound starts only while no emitter is held, so further hits do not stack copies of
        // it.
        if (m_damageSoundHandle == CSoundManager::kNoEmitter && m_damageSoundId >= 0 && sound != nullptr &&
            data != nullptr) {
            m_damageSoundHandle =
                sound->PlaySound3D(m_damageSoundId, m_owner->GetAbsolutePosition(), -1, data->damageSoundFlag ? 1 : 0);
        }
    }
    // Set even when the pool had no effect to give, so an exhausted pool is not asked again at
    // each hit.
    m_hitEffectCooldownMs = kHitEffectCooldownMs;
}

void CTargetableComponent::StartDeathEffect() {
    if (!m_deathEffectEnabled || m_deathEffectPool < 0) {
        return;
    }
    CLevel* level = GetLevel();
    CPSEffect* deathEffect = level != nullptr ? level->AcquireEffectByIndex(m_deathEffectPool) : nullptr;
    m_deathEffect = HandleOf(deathEffect);
    if (deathEffect == nullptr) {
        return;
    }
    // With a death node the effect rides on it, and the owner stays visible.
    if (m_deathNode) {
        deathEffect->AttachTo(m_deathNode.get());
        return;
    }
    auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // An owner that keeps its corpse finishes its death through the health component and is not
    // hidden.
    if (health != nullptr && health->GetHealthData() != nullptr && health->GetHealthData()->keepCorpse) {
        health->FinishDeath();
        return;
    }
    deathEffect->SetPosition(m_owner->GetPosition());
    // Here the effect takes the place of the owner's model.
    m_owner->SetNodeVisible(false);
}

// --- Melee ring ----------------------------------------------------------------------------------------

bool CTargetableComponent::HasNavigationData() const {
    const CZone* zone = m_owner->GetZone();
    return zone != nullptr && zone->GetNavMesh() != nullptr;
}

// Recomputes the ring when the owner has moved 0.1 or more on any axis since the last success; a
// shift of 0.05 on each axis keeps the old one. Only success stores the new origin, so a ring with
// no reachable sector is tried again once Update has advanced the frame.
void CTargetableComponent::UpdateMeleeSectors() {
    const vector3df& position = m_owner->GetPosition();
    const vector3df moved = position - m_meleeSectorsOrigin;
    // A ring never computed is computed also for a target standing at the origin.
    if (m_meleeRingComputed && std::fabs(moved.X) < kMeleeRingMoveThreshold &&
        std::fabs(moved.Y) < kMeleeRingMoveThreshold && std::fabs(moved.Z) < kMeleeRingMoveThreshold) {
        return;
    }
    const auto* navigation =
        static_cast<const GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (navigation == nullptr || m_meleeSectors.empty()) {
        return;
    }
    // A ring that found nothing reachable is not computed again until the next frame.
    if (m_meleeFailedFrame == m_frame) {
        return;
    }
    const float distance = m_owner->GetCollisionRadius() + kMeleeSectorDistance;
    const auto count = static_cast<float>(m_meleeSectors.size());
    bool anyReachable = false;
    for (size_t i = 0; i < m_meleeSectors.size(); ++i) {
        TMeleeSector& sector = m_meleeSectors[i];
        // Sector 0 lies on +Y and the rest follow counter-clockwise. With 8 sectors, sector 2 is
        // at 90 degrees, which gives (-1, 0), the -X side.
        const float angle = DegreesToRadians(static_cast<float>(i) * 360.0f / count);
        const vector3df candidate = position + vector3df(-std::sin(angle), std::cos(angle), 0.0f) * distance;
        vector3df projected = candidate;
        vector3df ground;
        vector3df groundNormal;
        // The order matters: the projection fills in the point that the reachability test and the
        // ground ray then use. The sector keeps the ground point, not the projected one.
        if (navigation->ProjectOnNavMesh(candidate, projected) &&
            navigation->IsReachable(position, m_owner->GetZone(), projected) &&
            navigation->RaycastGround(projected, ground, groundNormal, kMeleeGroundRayHeight)) {
            sector.flags |= TMeleeSector::kReachable;
            sector.position = ground;
            anyReachable = true;
        } else {
            // Only the reachable bit changes, so an attacker's taken mark survives a
            // recomputation.
            sector.flags &= ~TMeleeSector::kReachable;
        }
    }
    if (anyReachable) {
        m_meleeSectorsOrigin = position;
        m_meleeRingComputed = true;
        m_meleeFailedFrame = -1;
    } else {
        m_meleeFailedFrame = m_frame;
    }
}

bool CTargetableComponent::IsMeleeSectorReachable(int32_t index) {
    // Guards against an empty ring, but the index itself is not checked and must lie within the
    // ring.
    if (m_meleeSectors.empty() || !HasNavigationData()) {
        return false;
    }
    UpdateMeleeSectors();
    return (m_meleeSectors[static_cast<size_t>(index)].flags & TMeleeSector::kReachable) != 0;
}

// Expects a flat direction of unit length. With 8 sectors, (1, 0) measures 90 degrees, is mirrored
// to 270 because X is positive, and gives 6.5, which is cut to sector 6.
int32_t CTargetableComponent::GetMeleeSectorIndex(const vector3df& direction) const {
    const auto count = static_cast<int32_t>(m_meleeSectors.size());
    if (count == 0) {
        return -1;
    }
    // The ring runs counter-clockwise from +Y; the angle is measured the same way so that an attacker
    // gets the sector on its own side.
    float degrees = std::acos(std::clamp(direction.Y, -1.0f, 1.0f)) * 180.0f / 3.14159265358979f;
    // The arc cosine covers only 0 to 180 degrees, so the sign of X tells the two halves of the
    // ring apart.
    if (direction.X > 0.0f) {
        degrees = 360.0f - degrees;
    }
    // A direction just beside +Y can come out as 0 and be mirrored to exactly 360, which is sector
    // 0 again.
    if (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    // Adding a half rounds to the nearest sector, and the remainder closes the ring: 350 degrees
    // of 8 sectors is 7.78, rounds to 8 and wraps to 0.
    return static_cast<int32_t>(degrees / 360.0f * static_cast<float>(count) + 0.5f) % count;
}

bool CTargetableComponent::IsMeleeSectorUsable(int32_t index, const CGameObject* attacker,
                                               int32_t allowedSector) const {
    const TMeleeSector& sector = m_meleeSectors[static_cast<size_t>(index)];
    // The allowed sector is exempt from the taken mark only, so an attacker can keep the place it
    // already holds. It must still be reachable and free.
    if ((sector.flags & TMeleeSector::kReachable) == 0 ||
        ((sector.flags & TMeleeSector::kTaken) != 0 && index != allowedSector)) {
        return false;
    }
    // A place another enemy stands on (or has reserved) is not free for this attacker.
    const CAIController* controller = GetAIController();
    return attacker == nullptr || controller == nullptr || controller->IsPositionFree(attacker, sector.position);
}

// Tests only the sector on the attacker's side and gives -1 if that one is unusable.
// FindMeleeSector goes on to the neighbours.
int32_t CTargetableComponent::GetMeleeSectorFacing(const CGameObject* attacker, int32_t allowedSector) {
    if (m_meleeSectors.empty() || !HasNavigationData() || attacker == nullptr) {
        return -1;
    }
    vector3df direction = attacker->GetPosition() - m_owner->GetPosition();
    // The ring is flat, so height must go before normalising. Left in, an offset of (0, 1, 1)
    // would have a Y of 0.71 and read as 45 degrees instead of 0.
    direction.Z = 0.0f;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    UpdateMeleeSectors();
    const int32_t start = GetMeleeSectorIndex(direction);
    return IsMeleeSectorUsable(start, attacker, allowedSector) ? start : -1;
}

int32_t CTargetableComponent::FindMeleeSector(const CGameObject* attacker, int32_t allowedSector) {
    if (attacker == nullptr) {
        return -1;
    }
    vector3df direction = attacker->GetPosition() - m_owner->GetPosition();
    direction.Z = 0.0f;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    return FindMeleeSectorInDirection(direction, attacker, allowedSector);
}

int32_t CTargetableComponent::FindMeleeSectorInDirection(const vector3df& direction, const CGameObject* attacker,
                                                         int32_t allowedSector) {
    if (m_meleeSectors.empty() || !HasNavigationData()) {
        return -1;
    }
    // Must run before the flags are read, since IsMeleeSectorUsable is const and does not refresh
    // them.
    UpdateMeleeSectors();
    const auto count = static_cast<int32_t>(m_meleeSectors.size());
    const int32_t start = GetMeleeSectorIndex(direction);
    if (IsMeleeSectorUsable(start, attacker, allowedSector)) {
        return start;
    }
    // Widens the search one step to each side in turn. From sector 0 of 8 it tries 7, 1, 6, 2, 5,
    // 3 and then gives up, so the sector straight across is not offered.
    for (int32_t k = 1; k <= count / 2 - 1; ++k) {
        // Adding the count keeps the remainder from going negative: start 0, step 1 of 8 gives 7.
        const int32_t before = (start - k + count) % count;
        if (IsMeleeSectorUsable(before, attacker, allowedSector)) {
            return before;
        }
        const int32_t after = (start + k) % count;
        if (IsMeleeSectorUsable(after, attacker, allowedSector)) {
            return after;
        }
    }
    return -1;
}

// Returns the stored point without refreshing the ring, and does not say whether the sector is
// reachable. The reference lasts only until Init rebuilds the ring.
const vector3df& CTargetableComponent::GetMeleeSectorPos(int32_t index) const {
    return m_meleeSectors[static_cast<size_t>(index)].position;
}

vector3df CTargetableComponent::GetMeleeSectorPoint(int32_t index, float distance) const {
    const vector3df& sector = GetMeleeSectorPos(index);
    vector3df outwards = sector - m_owner->GetPosition();
    if (outwards.getLengthSQ() > 0.0f) {
        outwards.normalize();
    }
    // The ring already stands kMeleeSectorDistance beyond the collision radius, so that part is
    // taken off. Passing exactly that distance returns the sector itself, and a smaller one moves
    // the point towards the owner.
    return sector + outwards * (distance - kMeleeSectorDistance);
}

// Changes only the taken bit and records no holder, so whoever claims a sector must remember its
// index and release it.
void CTargetableComponent::SetMeleeSectorTaken(int32_t index, bool taken) {
    uint32_t& flags = m_meleeSectors[static_cast<size_t>(index)].flags;
    flags = taken ? (flags | TMeleeSector::kTaken) : (flags & ~TMeleeSector::kTaken);
}
