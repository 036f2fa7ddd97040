/*
 * Prepares a shot and launches it, and holds the state its flight starts from. CreateData counts
 * the shot on the effect and object pools it draws from, and OnNodesChanged finds the clips, the
 * trail node and the tracer. Firing code then sets the ignore list and the homing target and calls
 * Fire, which has StartFlight fill in the motion, places the shot, tests the launch segment and
 * announces the travel. That order matters, as StartFlight reads the homing target and the launch
 * test reads the ignore list. Advance and GetDamage work on the position and start point left by
 * this launch.
 */
#include "Player/CProjectileComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Data/GameTexture.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GeometryHelpers.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/SScriptCommand.h"
#include "Player/IPlayerHost.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// A shot of instant travel flies this fast (units per second): its flight is one test of the whole path.
constexpr float kShotInstantSpeed = 1e20f;
// The "throw" command aims this far along its direction.
constexpr float kShotThrowAimDistance = 5000.0f;
// The "throw" command reads its arguments up to index 6, so a shorter list is refused.
constexpr size_t kShotThrowArguments = 7;
constexpr float kShotRadiansToDegrees = 57.2958f;
// The ballistic launch angle's constant: half the gravity in units per ms², times 1000².
constexpr float kShotBallisticFactor = 0.0098f;

} // namespace

int32_t CProjectileComponent::s_nextSerial = 0;

CProjectileComponent::CProjectileComponent(CGameObject* owner) : IComponent(owner) {
    // Made with the level's pooled projectiles: their first shots find room for the shooter and its carrier to
    // ignore, and for the hits of a query, without taking it from the heap mid-frame.
    m_ignoreList.reserve(kReservedIgnored);
    // One place more than the ignore list, for the null that ends the resolved list.
    m_ignoreScratch.reserve(kReservedIgnored + 1);
    m_hitScratch.reserve(kReservedHits);
}

// Undoes the registrations of Init and Fire, which handed out this pointer. The end listener may
// still be registered here, as OnMessage removes it only when a clip has ended.
CProjectileComponent::~CProjectileComponent() {
    m_owner->RemoveMessageListener(this);
    if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->RemoveEndListener(this);
    }
}

void CProjectileComponent::ResetSerials() {
    s_nextSerial = 0;
}

const CComponentProjectile* CProjectileComponent::GetProjectileData() const {
    return ComponentDataCast<CComponentProjectile>(m_data);
}

bool CProjectileComponent::GetKind() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr && data->Kind;
}

bool CProjectileComponent::IsInstantTravel() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr && data->InstantTravel;
}

bool CProjectileComponent::IsTracer() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr && data->Tracer;
}

bool CProjectileComponent::IsBeam() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr && data->Beam;
}

bool CProjectileComponent::IsHoming() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr && data->HomingRate != 0.0f;
}

float CProjectileComponent::GetSpeedPerMs() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr ? data->Speed * 0.001f : 0.0f;
}

float CProjectileComponent::GetVehicleDamagePercent() const {
    const CComponentProjectile* data = GetProjectileData();
    return data != nullptr ? data->VehicleDamagePercent : m_vehicleDamagePercent;
}

// --- Life cycle ------------------------------------------------------------------------------------------

void CProjectileComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    // The const is cast away for ShareOutHitSoundWeights, which writes into the data.
    auto* data = const_cast<CComponentProjectile*>(GetProjectileData());
    if (data == nullptr) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        if (data->TrailEffectOn) {
            level->AddEffectPoolRef(data->TrailEffect.c_str());
        }
        // A row with an object template of 0 or more draws on an object pool; a negative one means
        // that the row names an effect instead.
        for (const CContainerHitCollisionEffect& row : data->HitEffects) {
            if (row.ObjectTemplate >= 0) {
                level->AddObjectPoolRef(row.ObjectTemplate);
            } else {
                level->AddEffectPoolRef(row.Effect.c_str());
            }
        }
    }
    // The shares are written into the template's data once; a second component finds no -1 left.
    data->ShareOutHitSoundWeights();
    // Built after the weights are shared out, so that the table does not take over a weight of -1.
    BuildHitSoundTable();
    if (data->VisualObject != -1) {
        if (CLevel* level = GetLevel()) {
            level->AddObjectPoolRef(data->VisualObject);
        }
    }
}

void CProjectileComponent::Init() {
    m_harmless = false;
    m_owner->AddMessageListener(this);
    OnNodesChanged();
    m_owner->SetUpdatePass(2);
    m_firstStepPending = 0.0f;
}

void CProjectileComponent::OnNodesChanged() {
    // The table keeps its default row: the table is built once, before the first Init.
    m_defaultHitSoundRow = -1;
    for (size_t i = 0; i < m_hitSounds.size(); ++i) {
        if (m_hitSounds[i].surface == kDefaultSoundSurface) {
            m_defaultHitSoundRow = static_cast<int32_t>(i);
            break;
        }
    }
    const CComponentProjectile* data = GetProjectileData();
    m_flyClip = -1;
    m_loopClip = -1;
    if (const auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
        animation != nullptr && data != nullptr) {
        m_flyClip = animation->FindClip(data->FlyClip.c_str());
        m_loopClip = animation->FindClip(data->LoopClip.c_str());
    }
    // The steer reference is dropped here, so firing code has to set it after this call.
    m_steerReference = nullptr;
    m_trailNode = nullptr;
    if (data != nullptr && data->TrailEffectOn) {
        m_trailNode = FindNodeByName(data->TrailEffectNode.c_str(), m_owner->GetSceneNode().get());
    }
    m_active = false;
    m_visualObject.Reset();
    // Only an owner without a scene node gets a tracer. The tracer then becomes its scene node, so
    // a later call does not make a second one.
    if (data != nullptr && !data->Beam && (data->Tracer || data->InstantTravel) && !data->TrailTexture.empty() &&
        !m_owner->GetSceneNode()) {
        MakeTracerNode(*data);
    }
}

void CProjectileComponent::MakeTracerNode(const CComponentProjectile& data) {
    vantor::scene::ISceneNode* root = GetGlobalRootNode();
    if (root == nullptr) {
        return;
    }
    const vantor::Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(root)));
    const vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(data.TrailTexture.c_str(), true);
    tracer->SetTexture(texture.get(), data.TrailWidth, data.Length);
    m_owner->AttachSceneNode(tracer);
    // The new node follows the owner's active state: a shot waiting in its pool stays hidden until
    // Fire makes it visible.
    m_owner->SetNodeVisible(m_owner->IsActive());
}

// The type is checked before the static cast. The returned pointer holds no reference, so it is
// good only as long as the owner keeps the node.
CTracerSceneNode* CProjectileComponent::GetTracerNode() const {
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    return node && node->getType() == CTracerSceneNode::kType ? static_cast<CTracerSceneNode*>(node.get()) : nullptr;
}

// Needed between two uses of a pooled shot: Fire appends the shooter to the ignore list each time,
// so without the clearing a reused shot would still pass through its earlier shooters and the list
// would grow.
void CProjectileComponent::Reset() {
    m_ignoreList.clear();
    m_homingTarget.Reset();
    m_projectileFlag = 0;
    m_lockedOn = false;
}

// A null object still adds an entry, an empty handle, which GetIgnoredCount counts.
void CProjectileComponent::AddIgnoredObject(CGameObject* object) {
    m_ignoreList.push_back(object != nullptr ? object->GetHandle() : ObjectHandle());
}

void CProjectileComponent::SetHomingTarget(CGameObject* target) {
    m_homingTarget = target != nullptr ? target->GetHandle() : ObjectHandle();
}

void CProjectileComponent::OnMessage(int message, void* parameter) {
    if (message == CAnimationComponent::kMessageClipEnded) {
        if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
            // Removed before the loop clip starts, as only the end of the fly clip matters; the
            // next Fire registers the listener again.
            animation->RemoveEndListener(this);
            animation->PlayClip(0, m_loopClip, 0);
            animation->SetLayerSpeed(0, 1.0f);
            animation->SetLayerLoop(0, true);
        }
        return;
    }
    if (message != SScriptCommand::kMessage || parameter == nullptr) {
        return;
    }
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    if (command->name != "throw" || command->params.size() < kShotThrowArguments) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    vector3df start = m_owner->GetPosition();
    if (node) {
        // The absolute position is brought up to date before it is read. Once the node hangs from
        // the scene root, that position is written as its local one, so the object does not jump
        // when it leaves its old parent.
        node->updateAbsolutePositionTree(false);
        start = node->getAbsolutePosition();
        AddToSceneRoot(node);
        node->setPosition(start);
    }
    const std::vector<paramData>& p = command->params;
    // Only the direction of the first three arguments counts, not their length: (0, 0, 2) becomes
    // (0, 0, 1) and the aim lies 5000 above the start. Arguments 3 to 5 are not read here.
    const vector3df direction =
        vector3df(p[0].floatValue, p[1].floatValue, p[2].floatValue).normalize();
    Fire(start, start + direction * kShotThrowAimDistance, kThrownDamageKind, p[6].object, -1, kDefaultRange, -1, 1.0f,
         0, 0, 0);
}

// --- Firing ----------------------------------------------------------------------------------------------

void CProjectileComponent::Fire(const vector3df& start, const vector3df& aim, int32_t damageKind, CGameObject* shooter,
                                int32_t weaponId, float range, int32_t fireTime, float damageScale,
                                uint8_t projectileFlag, uint8_t noRoundsLeft, uint8_t lockedOn) {
    // Without data the call returns before it changes anything, so a flight already under way
    // keeps its state.
    const CComponentProjectile* data = GetProjectileData();
    if (data == nullptr) {
        return;
    }
    CLevel* level = GetLevel();
    // A shot fired again before its flight ended lets go of what the old flight held.
    if (m_active) {
        ReleaseTrail();
        // A length of 0 is below kVisualPoolDistance, so the visual object goes back at once. This
        // has to come before StartFlight, where TakeVisualObject overwrites the handle.
        ReleaseVisualObject(0.0f);
    }
    m_firstStepPending = 1.0f;
    if (level != nullptr && shooter != nullptr && shooter == level->GetPlayer()) {
        ++level->GetMissionStatistics().shotsFired;
    }
    m_noRoundsLeft = noRoundsLeft;
    m_lockedOn = lockedOn != 0;
    // The counter is shared by all shots; the first one after ResetSerials gets 0.
    m_serial = s_nextSerial++;
    // No shot tracker runs on this device.
    m_trackerHandle = -1;
    m_projectileFlag = projectileFlag;
    m_impact = true;
    m_range = range;
    // Cleared before the launch test below, so that a shot which tests nothing or hits nothing
    // does not report the hit of its previous flight.
    m_stepHit = false;
    m_stepHitObject.Reset();
    m_stepSurface = -1;
    m_stepHitUserData = nullptr;
    const bool multiplayer = GameMpManager::IsMultiplayerGame();

    if (!data->Placed) {
        // Left unnormalized for now, because the ballistic arc needs the distance to the aim
        // point.
        m_direction = aim - start;
        m_launchAngle = 0.0f;
        if (data->BallisticArc && data->Speed > 0.0f) {
            // Only inside asin's domain: a target out of reach keeps a flat launch.
            const float sine = m_direction.getLength() * kShotBallisticFactor / (data->Speed * data->Speed);
            if (sine >= -1.0f && sine <= 1.0f) {
                // At a distance of 10000 and a speed of 14 the sine is 98 / 196 = 0.5, its angle
                // 30 degrees and the launch angle half of that, 15 degrees.
                m_launchAngle = 0.5f * std::asin(sine) * kShotRadiansToDegrees;
            }
        }
        m_direction.normalize();
        m_position = start;
        vector3df carrier;
        if (shooter != nullptr) {
            shooter->GetVelocity(carrier);
        }
        StartFlight(start, aim, data->InstantTravel ? kShotInstantSpeed : data->Speed, range, carrier, data->Gravity,
                    fireTime, damageScale);
        if (data->Beam) {
            m_position = start;
            m_beamTimer = data->BeamDuration;
        } else if (multiplayer) {
            m_position = start;
        } else {
            // Outside multiplayer the shot appears one Length ahead of the start. The launch test
            // still begins behind the start: with a Length of 50 it covers 50.2 units.
            m_position = start + m_direction * data->Length;
        }
    }

    m_damageKind = damageKind;
    m_shooter = shooter != nullptr ? shooter->GetHandle() : ObjectHandle();
    // The shooter has to be on the list before the launch test, which begins behind the start
    // point and could otherwise hit the shooter.
    if (shooter != nullptr) {
        AddIgnoredObject(shooter);
    }
    m_weaponId = weaponId;
    m_scale = m_owner->GetScale();
    m_owner->SetNodeVisible(true);

    if (data->Placed) {
        m_position = aim;
        if (shooter != nullptr && shooter->GetZone() != nullptr) {
            m_owner->SetZone(shooter->GetZone());
        }
        const CPhysicsWorld* physics = CPhysicsWorld::Get();
        // The surface is that of the last hit the physics world recorded, so another query between
        // the aiming and this call would change the sound. Without a physics world, -1 picks the
        // default row.
        PlayHitSound(m_position, physics != nullptr ? physics->GetLastHitMaterial() : -1);
    } else {
        m_firstUpdate = true;
    }
    // Stored before ClosestTest, which may move m_position back to a hit point.
    m_spawnPoint = m_position;
    m_owner->SetPosition(m_position);
    TurnAlong(m_direction);
    m_tracerFading = false;
    if (CTracerSceneNode* tracer = GetTracerNode(); tracer != nullptr && (data->Tracer || data->InstantTravel)) {
        // An instant shot draws its tracer over the whole path to the aim point, any other over
        // its Length. The tracer is laid along local Y, the axis that TurnAlong points in the
        // flight direction.
        const float length = data->InstantTravel ? vector3df(aim - start).getLength() : data->Length;
        tracer->SetDirection({0.0f, length, 0.0f});
    }

    if (!data->Placed) {
        if (ClosestTest(m_previousPosition, m_position, true)) {
            // A hit at launch does not end the flight here. The shot keeps one millisecond of
            // lifetime, so that Advance, for example, can move it no further than that.
            m_lifetimeLeft = 1;
        }
        // Posted after the test, so that the announced path and the damage's distance end at the
        // hit point if there was one.
        PostTravel(m_startPoint, m_position, GetDamage(PlayerFrameTime()), true);
    }

    if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->AddEndListener(this);
        animation->PlayClip(0, m_flyClip, 0);
        animation->SetLayerSpeed(0, 1.0f);
        animation->SetLayerLoop(0, false);
        animation->Update(1);
    }
    if (data->TrailEffectOn && m_trailNode && level != nullptr) {
        // Peeked, not taken onto the level's live list: the flight's end hands it back.
        if (CPSEffect* trail = level->PeekEffect(data->TrailEffect.c_str())) {
            m_trailEffect = EffectHandle::OfSlot(trail->GetHandleSlot());
            trail->AttachTo(m_trailNode.get());
            trail->SetPosition(vector3df());
        }
    }
    m_active = true;
}

void CProjectileComponent::StartFlight(const vector3df& start, const vector3df& aim, float speed, float range,
                                       const vector3df& carrierVelocity, float gravity, int32_t fireTime,
                                       float damageScale) {
    const CComponentProjectile* data = GetProjectileData();
    m_firstStepPending = 1.0f;
    m_range = range;
    m_startPoint = start;
    m_aimPoint = aim;
    const CGameObject* target = m_homingTarget.Get();
    // Keeps where on the target the shot was aimed: a target at (10, 0, 0) and an aim of (10, 0,
    // 5) give (0, 0, 5). Without a living handle the offset is zero.
    m_aimOffset = target != nullptr ? aim - target->GetPosition() : vector3df();
    m_direction = vector3df(aim - start).normalize();
    m_speed = speed * 0.001f;
    m_lifetimeLeft = data != nullptr ? data->Lifetime : 0;
    m_position = start;
    m_previousPosition = start - m_direction * kLaunchBackOffset;
    m_carrierVelocity = carrierVelocity;
    m_gravity = gravity;
    m_damageScale = damageScale;
    m_velocity = m_direction * m_speed;
    m_fireTime = fireTime;
    m_latency = 0;
    if (const GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        // fireTime has to come from the match clock: 12250 at match time 12300 gives a latency of
        // 50. Outside a session it stays 0.
        m_latency = session->GetMatchTime() - fireTime;
    }
    TakeVisualObject();
}

void CProjectileComponent::TakeVisualObject() {
    const CComponentProjectile* data = GetProjectileData();
    CLevel* level = GetLevel();
    if (data == nullptr || data->VisualObject == -1 || level == nullptr) {
        return;
    }
    CGameObject* visual = level->AcquireObject(data->VisualObject);
    if (visual == nullptr) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = visual->GetSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (visual->LinkToParent(*m_owner, ownerNode) && node && ownerNode) {
        // Once linked, the visual's own offset and turn are cleared, so that it sits exactly on
        // the shot's node.
        node->setPosition(vector3df());
        node->setRotation(vantor::core::quaternion());
    }
    // Kept even when the linking failed, as the object has been taken from its pool either way.
    m_visualObject = visual->GetHandle();
}

// Turns the owner's local Y axis onto the direction, so a shot's model has to point along Y.
void CProjectileComponent::TurnAlong(const vector3df& direction) {
    vantor::core::quaternion rotation;
    QuaternionFromTo(rotation, {0.0f, 1.0f, 0.0f}, direction);
    m_owner->SetRotationQuat(rotation);
}

void CProjectileComponent::Advance(int32_t dt) {
    // A step never outlasts the flight: 100 ms with 30 left moves the shot by 30 and leaves 0,
    // after which further calls do nothing.
    dt = std::min(dt, m_lifetimeLeft);
    if (dt <= 0) {
        return;
    }
    // The same units as the flight step: velocity per ms, carrier velocity per second, gravity per second².
    const float ms = static_cast<float>(dt);
    const float seconds = ms * 0.001f;
    // With 0.5 per ms, a carrier at 100 per second and 20 ms, the shot moves 0.5 * 20 + 100 * 0.02
    // = 12 units along a shared direction.
    m_position += m_velocity * ms + m_carrierVelocity * seconds;
    m_position.Z -= 0.5f * m_gravity * seconds * seconds;
    // Moved along with the position, so the skipped stretch does not become part of the next
    // segment.
    m_previousPosition = m_position;
    // Changed only after the position has used the old velocity, since the drop of this step is
    // already in the line above. A gravity of 1000 over 20 ms drops the shot by 0.2 and takes 0.02
    // per ms off its velocity.
    m_velocity.Z -= m_gravity * 0.001f * seconds;
    m_lifetimeLeft -= dt;
}

float CProjectileComponent::GetDamage(int32_t elapsedMs) const {
    const CComponentProjectile* data = GetProjectileData();
    if (m_harmless || data == nullptr) {
        return 0.0f;
    }
    const float d = m_position.getDistanceFrom(m_startPoint);
    float damage = data->NearDamage;
    // Testing the far distance first leaves the interpolation only distances strictly between near
    // and far, so its divisor is above zero even if the data gives both the same value.
    if (d >= data->FarDistance && d > data->NearDistance) {
        damage = data->FarDamage;
    } else if (d > data->NearDistance) {
        const float t = (d - data->NearDistance) / (data->FarDistance - data->NearDistance);
        // With 40 damage up to 1000 and 20 from 3000 on, a distance of 2000 gives t = 0.5 and a
        // damage of 30.
        damage = data->NearDamage + (data->FarDamage - data->NearDamage) * t;
    }
    damage *= m_damageScale;
    if (data->DamagePerSecond || data->Beam) {
        // Here the damage is a rate per second: 30 over an update of 50 ms makes 1.5. Other shots
        // ignore elapsedMs.
        damage *= static_cast<float>(elapsedMs) * 0.001f;
    }
    return damage;
}
