/*
 * Turns messages, track events and script commands into what the actor does, and advances it once
 * per update. CreateData picks the rig and pool users, Init finds the sibling behaviours and
 * returns the actor to its starting state, and the scene node callbacks bind what depends on
 * loaded nodes. After that OnMessage is the entry for events, while Update runs either the death
 * steps or, for a living actor, movement, facing and rig in that order. The death state decides
 * which path runs, and the navigation pointer, target handle and keep-in-sight flag are shared
 * between both entries. The state set, navigation, effects, weapons and rig can each be absent, so
 * their users test for null.
 */
#include "AI/CActorComponent.h"

#include "AI/BipedSkeleton.h"
#include "AI/CAIController.h"
#include "AI/CActorWeaponComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/IProceduralSkeleton.h"
#include "AI/SentinelSkeleton.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CPatrolPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentActor.h"
#include "Objects/Records/CComponentActor_Config.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CRigidBody.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Scene/NodeSearch.h"

#include <cmath>

using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr float kActorDegToRad = 0.017453292f;
// The flag of "Actor_MoveInPosition" that lets the actor plan a path.
constexpr int kMoveInPositionPlan = 2;
// The part of the preferred range kept from the target by GetPositionAroundTarget.
constexpr float kAroundTargetRange = 0.8f;
// The fall body's angular damping as asked (the physics library keeps it within 0 to 1).
constexpr float kFallLinearDamping = 0.01f;
constexpr float kFallAngularDamping = 100.0f;

} // namespace

// Joins the health listeners if that behaviour is already on the object, and the owner's message
// listeners in either case. All of these arrive in OnMessage.
CActorComponent::CActorComponent(CGameObject* owner) : IComponent(owner) {
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    owner->AddMessageListener(this);
}

// The weapons, the rig and the fall body go with their unique pointers; the body leaves the world first.
// The listener sets the actor joined belong to components of the same object, which go with it.
CActorComponent::~CActorComponent() = default;

const CComponentActor* CActorComponent::GetActorData() const {
    return ComponentDataCast<CComponentActor>(m_data);
}

// Null has two meanings here: the index is past the end, or the slot exists but its weapon could
// not be made in RebuildWeapons.
CActorWeaponComponent* CActorComponent::GetWeapon(size_t index) const {
    return index < m_weapons.size() ? m_weapons[index].weapon : nullptr;
}

// --- Life cycle -----------------------------------------------------------------------------------------

void CActorComponent::CreateData(CDataStream* stream) {
    // The base goes first because GetActorData reads the data pointer the base holds; the pools
    // and the rig below depend on it.
    IComponent::CreateData(stream);
    const CComponentActor* data = GetActorData();
    if (data == nullptr) {
        return;
    }
    // SpawnPooledObject later acquires from the pool of spawnedTemplate, so the level has to know
    // of this user beforehand.
    if (CLevel* level = GetLevel()) {
        level->AddObjectPoolRef(data->pooledTemplate);
        level->AddObjectPoolRef(data->spawnedTemplate);
    }
    // Kinds other than 1 and 2 leave the actor without a rig, and a rig from an earlier call is
    // dropped.
    if (data->rigKind == 2) {
        m_rig = std::make_unique<SentinelSkeleton>(m_owner, this);
    } else if (data->rigKind == 1) {
        m_rig = std::make_unique<BipedSkeleton>(m_owner, this);
    } else {
        m_rig.reset();
    }
}

void CActorComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    if (auto* actorConfig = ComponentDataCast<CComponentActor_Config>(config)) {
        // The unique pointer must hold a record of its own: an owned one is taken over as it is,
        // while a borrowed one is copied, since deleting the caller's record here would leave the
        // caller with a dangling pointer.
        m_config.reset(owned ? actorConfig : new CComponentActor_Config(*actorConfig));
        return;
    }
    IComponent::SetConfiguration(config, owned, zone);
}

// Brings the actor to its starting state and may run again on the same object: lists are cleared
// before they are filled, and the fall body is made once and then reused.
void CActorComponent::Init() {
    m_stateSet = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (m_stateSet != nullptr) {
        m_stateSet->GetTrackEventListeners().Add(this);
    }
    m_navigation = static_cast<AirNavigationComponent*>(m_owner->GetComponent(COMPONENT_AIR_NAVIGATION));
    if (m_navigation != nullptr) {
        m_navigation->AddListener(this);
    }
    m_effects = static_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS));
    // A health behaviour added after the actor hears it from here on.
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    SetTarget(nullptr);
    // Has to follow the lookups above, because it asks the state set for rows and the navigation
    // for the hover height.
    ResetActorState();
    SetMode(MODE_FREE);
    m_targetLock = false;

    m_spottedSounds.clear();
    const CComponentActor* data = GetActorData();
    if (const CSoundManager* sound = CSoundManager::Get(); sound != nullptr && data != nullptr) {
        for (const CContainerSound________& entry : data->spottedSounds) {
            const int32_t id = sound->GetSoundId(entry.fileName.c_str());
            // A negative id means the sound is unknown; leaving it out keeps the list to ids that
            // can be played.
            if (id >= 0) {
                m_spottedSounds.push_back(id);
            }
        }
    }
    if (m_rig) {
        m_rig->Reset();
    }
    m_stoppedTime = 0;
    m_sweepTimeLeft = 0;
    m_sweepDuration = 0;
    if (!m_fallBody) {
        m_fallRadius = kFallRadius;
        CRigidBody::SShapeParameters ball;
        ball.radius = m_fallRadius;
        m_fallBody = std::make_unique<CRigidBody>();
        // The mask is every group bit except the body's own, 65535 - 64 = 65471, so fall bodies of
        // different actors do not collide with each other.
        m_fallBody->CreateWithShape(CRigidBody::SHAPE_CAPSULE_Z, kFallBodyMass, kFallBodyFriction, vector3df(),
                                    vantor::core::quaternion(), ball, m_owner, kFallBodyGroup,
                                    static_cast<uint16_t>(~kFallBodyGroup));
        m_fallBody->SetDamping(kFallLinearDamping, kFallAngularDamping);
        m_fallBody->MakeKinematic();
    }
    // Done for a new body and a reused one alike, so a living actor has no fall body in the world
    // and an earlier fall cannot carry on.
    m_fallBody->RemoveFromWorld();
    m_fallStarted = false;
    CancelAllMovementOrders();
    m_spawnStartWaypoint = nullptr;
    m_startSpawn = false;
    m_patrolPoint = nullptr;
    // A patrol point needs a record with an id of 0 or more and an owner that is in a zone;
    // otherwise the pointer stays null.
    if (m_config && m_config->value >= 0 && m_owner->GetZone() != nullptr) {
        m_patrolPoint = m_owner->GetZone()->FindPatrolPoint(m_config->value);
    }
}

void CActorComponent::ResetActorState() {
    const CComponentActor* data = GetActorData();
    m_deathState = DEATH_ALIVE;
    m_mode = MODE_FREE;
    // Half the view angle is turned into a cosine so that a facing test can compare it with a dot
    // product. A view angle of 90 gives cos 45 degrees, about 0.707; without data the angle is 0
    // and the cosine is 1, the narrowest cone.
    m_meleeCosine = std::cos((data != nullptr ? data->viewAngle : 0.0f) * 0.5f * kActorDegToRad);
    // The rows are looked up by name once and kept; -1 stands for a state the set lacks, and
    // SwitchLayer ignores negative rows.
    m_idleAttackRow = m_stateSet != nullptr ? m_stateSet->FindState("IdleAttack") : -1;
    m_deathStartRow = m_stateSet != nullptr ? m_stateSet->FindState("DeathStart") : -1;
    m_deathLandingRow = m_stateSet != nullptr ? m_stateSet->FindState("DeathLanding") : -1;
    m_machineGunObject = ObjectHandle{};
    m_defenseObject = ObjectHandle{};
    m_coverPoints.clear();
    m_spawnedObject = ObjectHandle{};
    if (data != nullptr && !data->weapons.empty()) {
        RebuildWeapons();
    }
    // Measures how far the owner stands above its projection into the navigation space. At z 12
    // with a projected z of 9 the height is 3, which the moved messages later add back. If the
    // projection fails, the earlier height stays.
    if (data != nullptr && data->hoverValue > 0.0f && m_navigation != nullptr) {
        vector3df clamped;
        if (m_navigation->ProjectOnNavSpace(m_owner->GetPosition(), clamped)) {
            m_hoverHeight = m_owner->GetPosition().Z - clamped.Z;
        }
    }
    m_keepTargetInSight = false;
}

// The caller must have checked that the actor data exists. Clearing the list first destroys the
// former weapon objects, so pointers got from GetWeapon before this call are no longer valid.
void CActorComponent::RebuildWeapons() {
    const CComponentActor* data = GetActorData();
    m_weapons.clear();
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    const vantor::Ptr<ISceneNode> ownNode = m_owner->GetSceneNode();
    for (const CContainerWeapon_& entry : data->weapons) {
        TActorWeapons weapon;
        if (library != nullptr) {
            weapon.object.reset(library->CreateObject(entry.templateId, nullptr, nullptr));
        }
        if (weapon.object) {
            weapon.weapon =
                static_cast<CActorWeaponComponent*>(weapon.object->GetComponent(CActorWeaponComponent::kTypeId));
        }
        if (weapon.weapon != nullptr) {
            // The weapon object lives outside the world: the actor arms its weapon itself.
            weapon.weapon->Init();
            // A weapon whose node name is empty or not found hangs on the owner's root node
            // instead, which is itself null while no scene node is loaded.
            vantor::Ptr<ISceneNode> node =
                ownNode && !entry.attachNode.empty() ? FindNodeByName(entry.attachNode.c_str(), ownNode.get()) : nullptr;
            if (!node) {
                node = ownNode;
            }
            weapon.weapon->SetAttachNode(entry.attachFlag, node);
        }
        // The slot is added even when the object or its weapon is missing, so that indices keep
        // matching the data's weapon list; the fire track event passes such an index. Moving the
        // slot is harmless to the raw weapon pointer, as the object it points into stays where it
        // is on the heap.
        m_weapons.push_back(std::move(weapon));
    }
}

void CActorComponent::OnNodesChanged() {
    m_keepTargetInSight = false;
}

// Binds everything that points into the scene tree: the spawn node and the rig's bones.
// OnSceneNodeUnloaded undoes both, so the pair can repeat whenever the node is loaded again.
void CActorComponent::OnSceneNodeLoaded() {
    const CComponentActor* data = GetActorData();
    if (m_stateSet != nullptr) {
        m_stateSet->SetSpeedFactor(1.0f);
    }
    const vantor::Ptr<ISceneNode> ownNode = m_owner->GetSceneNode();
    m_spawnNode = nullptr;
    if (data != nullptr && ownNode && !data->spawnNode.empty()) {
        m_spawnNode = FindNodeByName(data->spawnNode.c_str(), ownNode.get());
    }
    // The pack index outlives an unload, so a later load of the node finds it set and does not
    // load the pack a second time.
    if (m_materialPack == -1 && data != nullptr) {
        m_materialPack = m_owner->LoadMaterialPack(data->materialPackFile.c_str(), data->materialPackName.c_str(), {});
        m_owner->MarkMaterialPackNodes(m_materialPack);
    }
    if (m_rig) {
        m_rig->BindBones();
    }
}

void CActorComponent::OnSceneNodeUnloaded() {
    // Dropping the reference keeps the actor from holding a node of the departing tree. Until the
    // next load, SpawnPooledObject still acquires an object but does not place it.
    m_spawnNode = nullptr;
    if (m_fallBody) {
        m_fallBody->RemoveFromWorld();
    }
    if (m_rig) {
        m_rig->UnbindBones();
    }
}

void CActorComponent::SaveState(CDataStream& stream) {
    // Only the owner's dead flag is written, not the death step, so an actor that is still falling
    // while its owner does not count as dead is saved as alive.
    stream.WriteByte(m_owner->IsDead() ? 1 : 0);
}

void CActorComponent::LoadState(CDataStream& stream) {
    // The byte is read in every case, to match the one SaveState writes and keep the stream
    // aligned for what follows.
    if (stream.ReadByte() != 0) {
        m_owner->SetNodeVisible(false);
        m_deathState = DEATH_DEAD;
    }
}

void CActorComponent::SetMode(int32_t mode) {
    if (m_mode != mode) {
        m_mode = mode;
    }
}

// --- Update and messages ---------------------------------------------------------------------------------

void CActorComponent::Update(int elapsedMs) {
    // Once death has begun, nothing below runs: orders, facing and rig stand still and only the
    // death steps advance.
    if (m_deathState != DEATH_ALIVE) {
        UpdateDeath();
        return;
    }
    if (const CGameObject* spawned = m_spawnedObject.Get(); spawned != nullptr && spawned->IsDead()) {
        m_spawnedObject = ObjectHandle{};
    }
    // A handle can still resolve to an object that is dead but not yet gone, so the dead test is
    // needed besides the handle's own check.
    if (const CGameObject* target = m_target.Get(); target != nullptr && target->IsDead()) {
        m_target = ObjectHandle{};
    }
    // Counts down only while at least 1 ms is left and may end below zero: 10 ms left and a 33 ms
    // step give -23, which then stays. Readers should test for less than 1, not for 0.
    if (m_sweepTimeLeft >= 1) {
        m_sweepTimeLeft -= elapsedMs;
    }
    if (m_navigation != nullptr) {
        // Adds up the time without movement and falls back to 0 as soon as the navigation moves;
        // it is taken before this update's movement step.
        m_stoppedTime = m_navigation->IsMoving() ? 0 : m_stoppedTime + elapsedMs;
    }
    UpdateMovement(elapsedMs);
    if (m_navigation != nullptr) {
        const CGameObject* target = m_target.Get();
        // Facing is set after the movement step, so it has the last word over it. With a target to
        // keep in sight the actor turns to it instead of its flight direction and may tilt;
        // without one, the flag alone changes nothing and normal facing returns.
        if (m_keepTargetInSight && target != nullptr) {
            m_navigation->FacePoint(target->GetPosition(), false);
            m_navigation->SetFaceMovement(false);
            m_navigation->SetUpright(false);
        } else {
            m_navigation->SetFaceMovement(true);
            m_navigation->SetUpright(true);
        }
    }
    if (m_rig) {
        const CComponentActor* data = GetActorData();
        // The rig's own type is tested as well as the data's kind, because the static cast below
        // is valid only for a biped rig.
        if (data != nullptr && data->rigKind == 1 && m_rig->GetType() == 1) {
            static_cast<BipedSkeleton*>(m_rig.get())->ReleaseLookTarget(false);
        }
        m_rig->Update(elapsedMs);
    }
}

// Works in two stages. Track events, hits and death are handled first, whatever the health says;
// the remaining messages are dropped once the health behaviour reports death. An owner without a
// health behaviour never counts as dead here.
void CActorComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    case CStatesSetComponent::kMessageTrackEvent:
        if (const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter)) {
            OnTrackEvent(event->id, event->value);
        }
        return;
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        OnHit(static_cast<TDamageInfo*>(parameter));
        return;
    case CHealthComponent::kMessageDied:
        StartDeath();
        return;
    default:
        break;
    }
    const auto* health = static_cast<const CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (health != nullptr && health->IsDead()) {
        return;
    }
    const CComponentActor* data = GetActorData();
    switch (message) {
    case kMessageMoved:
    case kMessageMovedToo:
        // Lifts the owner by the height measured in ResetActorState: a new z of 9 with a height of
        // 3 becomes 12. Without this the actor would stay at the height it was moved to.
        if (data != nullptr && data->hover && data->hoverValue > 0.0f) {
            const vector3df position = m_owner->GetPosition();
            m_owner->SetPosition({position.X, position.Y, position.Z + m_hoverHeight});
        }
        return;
    case kMessageNavigationStopped:
        // Circling flies its next leg from the point it stopped at; every other order ends.
        if (m_order.GetType() != TMovementOrder::MOVE_AROUND_TARGET) {
            CancelAllMovementOrders();
        } else if (PlanAroundTarget()) {
            m_navigation->ResumePreviousVelocity();
        } else {
            m_order.MarkFinished();
        }
        return;
    case SScriptCommand::kMessage:
        if (parameter != nullptr) {
            OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
        }
        return;
    case kMessageActivated:
        // A hidden owner does not become an active enemy, whereas the removal below has no such
        // condition, so an actor hidden in the meantime still leaves the set.
        if (m_owner->IsVisible()) {
            if (CAIController* ai = GetAIController()) {
                ai->AddActiveEnemy(m_owner);
            }
        }
        return;
    case kMessageDeactivated:
        if (CAIController* ai = GetAIController()) {
            ai->RemoveActiveEnemy(m_owner);
        }
        return;
    default:
        return;
    }
}

// The value's meaning depends on the event: a weapon index for fire, a parameter of the shake for
// the camera; the other events ignore it.
void CActorComponent::OnTrackEvent(int32_t id, int32_t value) {
    switch (id) {
    case kEventFire:
        FireWeapon(value);
        break;
    case kEventMelee:
        MeleeHit(false);
        break;
    case kEventHeavyMelee:
        MeleeHit(true);
        break;
    case kEventExplode:
        PostExplosion();
        break;
    case kEventSpawn:
        SpawnPooledObject();
        break;
    case kEventShake:
        ShakeCamera(value);
        break;
    case kEventKeepTargetInSight:
        m_keepTargetInSight = true;
        break;
    case kEventFall:
        StartFall();
        break;
    case kEventSpawnStart:
        StartSpawnHook();
        break;
    default:
        break;
    }
}

CGameObject* CActorComponent::FindLevelObject(int32_t id) const {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    // Id 0 stands for the player, so scripts can name it without knowing its object id.
    return id == 0 ? level->GetPlayer() : level->FindObject(id);
}

void CActorComponent::OnScriptCommand(const SScriptCommand& command) {
    const std::vector<paramData>& p = command.params;
    // A missing first parameter reads as 0. For set_target that means the player, since
    // FindLevelObject maps 0 to it; an id that finds nothing leaves the current target alone.
    const int32_t first = p.empty() ? 0 : p[0].intValue;
    CZoneManager* zones = CZoneManager::Get();
    if (command.name == "set_target") {
        if (CGameObject* target = FindLevelObject(first)) {
            SetTarget(target);
        }
    } else if (command.name == "use_machinegun_from_car") {
        // This command passes the gun as an object pointer and mounts at once, while
        // use_machinegun passes an id and only claims the gun as its user, leaving the actor's
        // mode as it is.
        CGameObject* gun = p.empty() ? nullptr : p[0].object;
        m_machineGunObject = gun != nullptr ? gun->GetHandle() : ObjectHandle{};
        if (gun != nullptr && gun->GetComponent(COMPONENT_MACHINE_GUN_AI) != nullptr) {
            MountMachineGun();
        }
    } else if (command.name == "use_machinegun") {
        const CLevel* level = GetLevel();
        CGameObject* gun = level != nullptr ? level->FindObject(first) : nullptr;
        m_machineGunObject = gun != nullptr ? gun->GetHandle() : ObjectHandle{};
        auto* machineGun =
            gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
        // A gun that is already taken keeps its user, although the actor still remembers the gun.
        if (machineGun != nullptr && !machineGun->IsTaken()) {
            machineGun->SetUser(m_owner);
        }
    } else if (command.name == "defense") {
        CGameObject* defense = zones != nullptr ? zones->FindObject(first) : nullptr;
        // An unknown id leaves the former defense object and its cover points as they were.
        if (defense == nullptr) {
            return;
        }
        m_defenseObject = defense->GetHandle();
        m_coverPoints.clear();
        const std::vector<std::unique_ptr<CCoverPoint>>& points = defense->GetCoverPoints();
        for (size_t i = 0; i < points.size(); ++i) {
            CCoverPoint& point = *points[i];
            if (!point.IsEnabled() || !point.IsValid()) {
                continue;
            }
            // Stores the index in the object's full list, not a running count: with points 0 and 2
            // usable and 1 disabled, the list becomes 0, 2. A point held by someone else is listed
            // too, but its occupant is not replaced.
            m_coverPoints.push_back(i);
            if (point.GetOccupant() == nullptr) {
                point.SetOccupant(m_owner);
            }
        }
    } else if (command.name == "patrol") {
        if (zones != nullptr && zones->FindWaypoint(first) != nullptr) {
            m_keepTargetInSight = false;
        }
    } else if (command.name == "fly_spawn") {
        const int32_t second = p.size() > 1 ? p[1].intValue : 0;
        if (first != 0 && second != 0 && zones != nullptr && zones->FindWaypoint(first) != nullptr &&
            zones->FindWaypoint(second) != nullptr) {
            m_keepTargetInSight = false;
        }
    } else if (command.name == "set_state") {
        // A mounted actor ignores the command, so a script cannot pull it out of its mounted pose.
        if (m_mode == MODE_FREE && m_stateSet != nullptr && !p.empty()) {
            SwitchLayer(0, m_stateSet->FindState(p[0].text.c_str()));
        }
    }
    // "run" and "fall" ask nothing of the actor; other names are not the actor's.
}

// --- Places and orders -----------------------------------------------------------------------------------

void CActorComponent::SetPatrolArea(const vector3df& halfExtents) {
    // The area is centred on where the owner stands at the time of the call and does not follow it
    // afterwards.
    m_patrolCentre = m_owner->GetPosition();
    m_patrolExtents = halfExtents;
}

vector3df CActorComponent::GetPatrolRandomPoint() const {
    // Each axis draws in turn: x, then y, then z.
    const float x = m_patrolCentre.X + m_patrolExtents.X * 0.01f * static_cast<float>(RandomInt(200) - 100);
    // The draw becomes a signed share of the half extent. With a centre of 5, a half extent of 10
    // and a draw of 150, the result is 5 + 10 * 0.01 * 50 = 10.
    const float y = m_patrolCentre.Y + m_patrolExtents.Y * 0.01f * static_cast<float>(RandomInt(200) - 100);
    const float z = m_patrolCentre.Z + m_patrolExtents.Z * 0.01f * static_cast<float>(RandomInt(200) - 100);
    return {x, y, z};
}

bool CActorComponent::MoveInPosition(const vector3df& point, int flags) {
    // Only the plan bit counts: flags of 3 plan a path, flags of 1 return false and move nothing.
    if (m_navigation == nullptr || (flags & kMoveInPositionPlan) == 0) {
        return false;
    }
    return m_navigation->MoveTo(point, nullptr);
}

float CActorComponent::GetPreferredRange() const {
    const CComponentActor* data = GetActorData();
    return data != nullptr ? data->preferredRange : 0.0f;
}

// Finds a point on the line from target to actor, a little inside the preferred range. With the
// actor at x 0, the target at x 20 and a range of 10, the point is 20 - 10 * 0.8 = 12. An actor
// already closer, say at x 15, gets the same point and so backs away. On failure out is left
// untouched.
bool CActorComponent::GetPositionAroundTarget(CGameObject* target, vector3df& out) const {
    if (target == nullptr || m_navigation == nullptr) {
        return false;
    }
    vector3df d = target->GetPosition() - m_owner->GetPosition();
    const float length = d.getLength();
    // When both stand on the same spot there is no direction; skipping the division avoids
    // dividing by zero, and the point tested is then the target's own position.
    if (length != 0.0f) {
        d = d / length;
    }
    const vector3df point = target->GetPosition() - d * GetPreferredRange() * kAroundTargetRange;
    if (!m_navigation->IsPointFree(point)) {
        return false;
    }
    out = point;
    return true;
}

// --- Objects -----------------------------------------------------------------------------------------

void CActorComponent::SpawnPooledObject() {
    const CComponentActor* data = GetActorData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return;
    }
    CGameObject* spawned = level->AcquireObject(data->spawnedTemplate);
    // The handle is replaced even when nothing could be acquired, so GetSpawnedObject never
    // reports an object from an earlier spawn.
    m_spawnedObject = spawned != nullptr ? spawned->GetHandle() : ObjectHandle{};
    if (spawned == nullptr || !m_spawnNode) {
        return;
    }
    // The node's absolute position is derived from its parents, so it is refreshed first;
    // otherwise the object could appear where the node was before the latest movement.
    m_spawnNode->updateAbsolutePositionTree(false);
    spawned->SetPosition(m_spawnNode->getAbsolutePosition());
    spawned->SetZone(m_owner->GetZone());
    // A pooled object can be handed out repeatedly, so each placement gets a fresh id and cannot
    // be mistaken for an earlier use.
    spawned->SetId(CGameObject::NewUniqueId());
}

// Expects m_machineGunObject to be set beforehand and does nothing, not even a mode change, when
// that object is gone or has no machine gun behaviour.
void CActorComponent::MountMachineGun() {
    CGameObject* gun = m_machineGunObject.Get();
    auto* machineGun =
        gun != nullptr ? static_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI)) : nullptr;
    if (machineGun == nullptr) {
        return;
    }
    m_mode = MODE_MOUNTED;
    machineGun->Occupy(m_owner);
    const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode();
    const vantor::Ptr<ISceneNode>& seat = machineGun->GetSeatNode();
    // Once linked, the node's transform is relative to the seat, so zeroing it puts the actor
    // exactly on the seat; its former world position would otherwise act as an offset.
    if (m_owner->LinkToParent(*gun, seat) && node && seat) {
        node->setPosition(vector3df());
        node->setRotation(vantor::core::quaternion());
    }
}

void CActorComponent::SwitchLayer(int layer, int row) {
    if (m_stateSet != nullptr && row >= 0) {
        m_stateSet->SetState(layer, row, 0, -1);
    }
}

void CActorComponent::StopEffects() {
    if (m_effects != nullptr) {
        m_effects->StopAllEffects();
    }
}
