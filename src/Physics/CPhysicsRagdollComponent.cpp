/*
 * Runs a character's physical ragdoll as two linked state machines: one for the character (alive,
 * lying, repelled, getting up and so on) and one for how its limbs sit in the physics world.
 * CreateData makes the body set, Init connects the listeners, and loading the scene node puts the
 * limbs into the world. Death messages, the repel event and knock-downs then start a fall, and
 * Update carries it through frame by frame. Each active frame refreshes the limbs, steps the
 * character state, then steps the world state, and finally handles a finished get-up. Much of the
 * code relies on the data record and body set existing, which OnMessage and Update check at their
 * entry.
 */
#include "Physics/CPhysicsRagdollComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Device/DeviceOptions.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CLinkObjectComponent.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/RepellingPlayer.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Scene/NodeSearch.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;

// A 90 degree turn uses the half angle: sin 45 and cos 45 are both 0.7071, in z and w.
const quaternion CPhysicsRagdollComponent::kQ90(0.0f, 0.0f, 0.70710678f, 0.70710678f);

namespace {

// The repel power hurts what it throws: damage kind 16 with its own mark in the record.
constexpr int32_t kRepelDamageKind = 16;
// Travels in the record's weaponId field, so it takes the place of a weapon's id in this damage.
constexpr int32_t kRepelDamageMark = 4559;
// Lie and knock-down times on a device without the full ragdoll simulation.
constexpr float kReducedSimulationFactor = 0.3f;

// The damage kind is mapped to one of these unless a forced mode is set. Modes 2, 4, 5 and 6 start
// the same fall, as do 10 and 11, while 1 has no case of its own and takes the default branch in
// OnDeath.
enum EDeathMode : int32_t {
    DEATH_NONE = 0,
    DEATH_FROM_HISTORY = 1,
    DEATH_SHOT = 2,
    DEATH_FACING_PUSH = 3,
    DEATH_SHOT_B = 4,
    DEATH_SHOT_C = 5,
    DEATH_SHOT_D = 6,
    DEATH_HEAD_OR_BODY = 7,
    DEATH_EXPLOSION = 8,
    DEATH_SHOT_PUSH = 9,
    DEATH_SHOT_HARD = 10,
    DEATH_SHOT_HARD_B = 11,
    DEATH_SHOT_SOFT = 12,
    DEATH_PRESET_PUSHES = 13,
};

// Missing device options count as the full simulation. With the reduced one, a lie time of 5
// seconds becomes 1.5.
float SimulationFactor() {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    return options == nullptr || options->ragdollSimulationFull ? 1.0f : kReducedSimulationFactor;
}

} // namespace

CPhysicsRagdollComponent::CPhysicsRagdollComponent(CGameObject* owner) : IComponent(owner) {}

// Registrations are undone while the owner and its components can still be asked for. The
// animation is released only from a simulated fall, since a following ragdoll does not drive the
// skeleton.
CPhysicsRagdollComponent::~CPhysicsRagdollComponent() {
    if (m_repelRegistered) {
        m_owner->RemoveReceiver(EVENT_REPEL, this);
    }
    if (m_stickRegistered) {
        if (GlobalEventManager* events = GlobalEventManager::Get()) {
            events->RemoveReceiver(EVENT_STICK_MOVE_2, this);
        }
    }
    m_owner->RemoveMessageListener(this);
    if (CHealthComponent* health = GetHealth()) {
        health->RemoveDeathListener(this);
    }
    if (CAnimationComponent* animation = GetAnimation(); animation != nullptr && m_worldState == WORLD_SIMULATING) {
        animation->SetRagdollAttached(false);
    }
    // The limbs leave the world with the body set.
    m_ragdoll.reset();
}

const CComponentPhysicsRagdoll* CPhysicsRagdollComponent::GetRagdollData() const {
    return ComponentDataCast<CComponentPhysicsRagdoll>(m_data);
}

CHealthComponent* CPhysicsRagdollComponent::GetHealth() const {
    return static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
}

CAnimationComponent* CPhysicsRagdollComponent::GetAnimation() const {
    return static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
}

// Without a record of the right type the body set stays null, which is why later methods test it.
// The bone history is sized only when the skeleton index lies inside the settings' list; otherwise
// it stays empty.
void CPhysicsRagdollComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (data == nullptr) {
        return;
    }
    CPhysicsWorld* world = CPhysicsWorld::Get();
    m_ragdoll = std::make_unique<CRagdoll>(data->skeletonIndex, world != nullptr ? world->GetDynamicsWorld() : nullptr,
                                           m_owner);
    m_ragdoll->SetCollisionFilters(kGroup, kMask, false);
    const CComponentRagdollsSettings* settings = CGameObjectManager::GetRagdollsSettings();
    if (settings != nullptr && data->skeletonIndex >= 0 &&
        static_cast<size_t>(data->skeletonIndex) < settings->skeletons.size()) {
        m_boneHistory.resize(settings->skeletons[static_cast<size_t>(data->skeletonIndex)].bodyParts.size());
    }
}

// The two registration flags keep a second Init from adding the event receivers twice, and tell
// the destructor which ones to remove.
void CPhysicsRagdollComponent::Init() {
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (data != nullptr && data->repellable && !m_repelRegistered) {
        m_owner->AddReceiver(EVENT_REPEL, this);
        m_repelRegistered = true;
    }
    m_owner->AddMessageListener(this);
    // Applies the stored switch, so a SetDeathListening call made earlier without apply takes
    // effect here.
    SetDeathListening(m_deathListening, true);
    if (GlobalEventManager* events = GlobalEventManager::Get(); events != nullptr && !m_stickRegistered) {
        events->AddReceiver(EVENT_STICK_MOVE_2, this);
        m_stickRegistered = true;
    }
    m_heldObjects.clear();
    // Riding on another object, the limbs move along with the owner (message 35).
    if (auto* link = static_cast<CLinkObjectComponent*>(m_owner->GetComponent(CLinkObjectComponent::kTypeId))) {
        link->GetListeners().Add(this);
    }
}

// The switch is stored even when there is no health component or apply is false; only the
// registration is skipped then.
void CPhysicsRagdollComponent::SetDeathListening(bool on, bool apply) {
    m_deathListening = on;
    CHealthComponent* health = apply ? GetHealth() : nullptr;
    if (health == nullptr) {
        return;
    }
    if (on) {
        health->AddDeathListener(this);
    } else {
        health->RemoveDeathListener(this);
    }
}

// New nodes end a fall in progress: the joints leave the world and the limbs go back to following.
// The reset state lasts until the next state step, which makes the character alive again.
void CPhysicsRagdollComponent::OnNodesChanged() {
    if (m_ragdoll && (m_worldState == WORLD_FOLLOWING || m_worldState == WORLD_SIMULATING)) {
        m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
        m_worldState = WORLD_FOLLOWING;
    }
    m_state = STATE_RESET;
    m_knockDownRequested = false;
    m_pickedBody = -1;
}

void CPhysicsRagdollComponent::Reset() {
    if (m_owner->GetSceneNode()) {
        SetBoneNodes(true, true);
    }
}

void CPhysicsRagdollComponent::OnSceneNodeLoaded() {
    // A server moves every character's limbs, seen or not: none of its nodes may skip updates while hidden.
    if (const GameMpManager* session = GameMpManager::GetMultiplayerGame(); session != nullptr && session->IsServer()) {
        ClearSubtreeNodeFlag(m_owner->GetSceneNode().get());
    }
    Reset();
    m_state = STATE_ALIVE;
    // A world state that is already built is only brought back to following, with the animation
    // released if the ragdoll was driving it. Otherwise a frame of zero length runs, so the state
    // and world steps get their turn without any timer moving.
    if (m_worldState == WORLD_FOLLOWING || m_worldState == WORLD_SIMULATING) {
        if (m_ragdoll) {
            m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
        }
        if (m_worldState == WORLD_SIMULATING) {
            if (CAnimationComponent* animation = GetAnimation()) {
                animation->SetRagdollAttached(false);
            }
        }
        m_worldState = WORLD_FOLLOWING;
    } else {
        Update(0);
    }
    if (m_ragdoll) {
        // The bodies enter the world as followers, not simulated, so the limbs serve as hit shapes
        // before any fall.
        m_ragdoll->SetSimulating(false, false);
        m_ragdoll->AddToWorld(CRagdoll::WORLD_BODIES);
        if (!m_ragdoll->AreJointsInWorld()) {
            // In and out once: the limbs and the world keep room for the joints, so the fall allocates nothing.
            m_ragdoll->AddToWorld(CRagdoll::WORLD_JOINTS);
            m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
        }
    }
}

// Bodies and joints both leave the world, and the owner's hold on its zone is dropped whatever
// time was left on it.
void CPhysicsRagdollComponent::OnSceneNodeUnloaded() {
    if (m_ragdoll) {
        m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_ALL);
    }
    m_owner->SetKeepsZoneActive(false);
}

// --- Messages and events ---------------------------------------------------------------------------------

void CPhysicsRagdollComponent::Tell(int message) {
    // The count is read again on each pass, so a listener added or removed during a message
    // changes how far the loop runs. Disabled listeners are passed over.
    for (int i = 0; i < m_listeners.GetCount(); ++i) {
        IComponent* listener = m_listeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(message, nullptr);
        }
    }
}

// The early return on a missing body set is what lets OnDeath use m_ragdoll without a test.
void CPhysicsRagdollComponent::OnMessage(int message, void* parameter) {
    if (!m_ragdoll) {
        return;
    }
    if (message == kMessageMoved && parameter != nullptr) {
        const vector3df offset = *static_cast<const vector3df*>(parameter);
        // A simulated ragdoll is shifted as a whole. Following limbs are moved one by one, and
        // each needs its broadphase box refreshed, or collision queries would still look for it at
        // the old place.
        if (m_ragdoll->IsSimulating()) {
            m_ragdoll->Translate(offset);
            return;
        }
        for (int32_t i = 0; i < m_ragdoll->GetBodyCount(); ++i) {
            CBodyPart* body = m_ragdoll->GetBody(i);
            body->SetPosition(body->GetPosition() + offset);
            body->RefreshBroadphaseBox();
        }
        return;
    }
    if (message == CHealthComponent::kMessageDied && parameter != nullptr) {
        OnDeath(*static_cast<const TDamageInfo*>(parameter));
    }
}

void CPhysicsRagdollComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    // A dead or inactive owner ignores both events, so the repel power cannot restart the fall of
    // a character that has already died.
    if (event == nullptr || m_owner->IsDead() || !m_owner->IsActive()) {
        return;
    }
    if (event->GetId() == EVENT_STICK_MOVE_2) {
        m_pickedBody = -1;
        return;
    }
    if (event->GetId() == EVENT_REPEL) {
        const CGameObject* player =
            FindRepellingPlayer(static_cast<const EvRepel*>(event)->playerIndex, /*hostOnly=*/false);
        if (player != nullptr) {
            Repel(player->GetPosition(), player);
        }
    }
}

// --- Deaths ----------------------------------------------------------------------------------------------

float CPhysicsRagdollComponent::NominalLieTime() const {
    // Gives zero without a data record, as DrawLieTime does.
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    return data != nullptr ? data->lieTime * SimulationFactor() : 0.0f;
}

float CPhysicsRagdollComponent::DrawLieTime() const {
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (data == nullptr) {
        return 0.0f;
    }
    // The limits are scaled by the same factor as the lie time, so the draw keeps its shape on a
    // reduced device.
    const float f = SimulationFactor();
    const float lo = data->lieTimeMin * f;
    const float hi = data->lieTimeMax * f;
    // The lower limit is applied last and wins if the two are ever crossed.
    const auto clamp = [lo, hi](float v) {
        if (v > hi) {
            v = hi;
        }
        return v < lo ? lo : v;
    };
    float v = clamp(data->lieTime * f);
    // The roll becomes r, starting at -1, and squaring it with its sign kept gathers the results
    // around the nominal time. With limits 2 and 6 and a lie time of 3, the larger distance is 3:
    // a roll of 75 gives r = 0.5 and 3 + 0.25 * 3 = 3.75, while a roll of 0 gives 0, which is
    // clamped to 2.
    const float r = static_cast<float>(RandomInt(100)) * 0.02f - 1.0f;
    const float sign = r < 0.0f ? -1.0f : 1.0f;
    v += sign * r * r * std::max(std::fabs(v - lo), std::fabs(hi - v));
    return clamp(v);
}

// From here the fall waits in the lying state until Update has run the timer down to zero or
// below.
void CPhysicsRagdollComponent::StartLieTimer() {
    m_timer = DrawLieTime();
    m_state = STATE_LYING;
}

void CPhysicsRagdollComponent::OnDeath(const TDamageInfo& damage) {
    // Any forced mode from 0 up overrides the damage kind. Forcing 0 therefore suppresses the
    // fall, while -1 leaves the choice to the damage.
    int32_t mode = m_forcedDeathMode >= 0 ? m_forcedDeathMode : CRagdoll::GetDeathMode(damage.kind);
    switch (mode) {
    case DEATH_NONE:
        return;
    case DEATH_SHOT:
    case DEATH_SHOT_B:
    case DEATH_SHOT_C:
    case DEATH_SHOT_D:
        StartShotHit(damage, 0.7f, true, true, 22.0f);
        return;
    // The fall is started before the push because following limbs are kinematic and take their
    // motion from the animation, not from impulses. The other cases that push here keep the same
    // order.
    case DEATH_FACING_PUSH: {
        StartFromHistory();
        const int32_t index = m_ragdoll->IndexOfBody(damage.hit.bodyIndex);
        // A hit that names no body of this set still falls, just without the push.
        if (index >= 0) {
            m_ragdoll->ApplyImpulse(damage.hit.bodyIndex, m_owner->GetForwardAxis() * 10.0f, {});
        }
        StartLieTimer();
        return;
    }
    case DEATH_HEAD_OR_BODY:
        StartHeadOrBodyHit(damage, 0.2f);
        return;
    case DEATH_EXPLOSION: {
        // The direction runs from the blast to this body, or to the owner's position when the set
        // has no body for the bone.
        const CBodyPart* chest = m_ragdoll->FindBodyByBone(2);
        vector3df d = NormalisedOrZero((chest != nullptr ? chest->GetPosition() : m_owner->GetPosition()) - damage.hitPoint);
        // Holds the upward part between 0.5 and 0.9, so even a blast from above throws the body
        // up. A level direction (1, 0, 0) becomes (1, 0, 0.5), about 0.45 upward once normalised.
        d.Z = d.Z > 0.9f ? 0.9f : std::max(0.5f, d.Z);
        d = NormalisedOrZero(d);
        vector3df motion;
        m_owner->GetVelocity(motion);
        // The velocity is added at its full length to a direction of length 1, so for a fast
        // runner the running direction outweighs the blast.
        d = NormalisedOrZero(d + motion);
        StartExplosion(d);
        return;
    }
    case DEATH_SHOT_PUSH:
        StartFromHistory();
        ShotPush(damage);
        StartLieTimer();
        return;
    case DEATH_SHOT_HARD:
    case DEATH_SHOT_HARD_B:
        StartShotHit(damage, 1.0f, false, true, 10.0f);
        return;
    case DEATH_SHOT_SOFT:
        StartShotHit(damage, 0.5f, false, true, 10.0f);
        return;
    case DEATH_PRESET_PUSHES:
        StartFromHistory();
        ApplyPresetImpulses();
        StartLieTimer();
        return;
    default:
        // Mode 1 and every mode without a meaning of its own.
        StartFromHistory();
        StartLieTimer();
        return;
    }
}

vector3df CPhysicsRagdollComponent::ShotDirection(const TDamageInfo& damage) const {
    // The recorded direction wins if it has any length. Without one and without a source, both
    // positions are the owner's and the result is the zero vector.
    if (damage.shotDirection.getLengthSQ() > 0.0f) {
        return NormalisedOrZero(damage.shotDirection);
    }
    const vector3df shooter = damage.source != nullptr ? damage.source->GetPosition() : m_owner->GetPosition();
    return NormalisedOrZero(m_owner->GetPosition() - shooter);
}

// Scales with the whole ragdoll's mass and the damage, then is held between 0 and the data's
// maximum. With 0.5 per mass, mass 80, damage 10 and factor 0.1 the product is 40, which a maximum
// of 30 cuts to 30. The data record and body set must exist.
float CPhysicsRagdollComponent::ClampedHitImpulse(float damage) const {
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    const float m = data->hitImpulsePerMass * m_ragdoll->GetTotalMass() * damage * data->hitImpulseFactor;
    return m > data->hitImpulseMax ? data->hitImpulseMax : std::max(0.0f, m);
}

void CPhysicsRagdollComponent::ShotPush(const TDamageInfo& damage) {
    vector3df d = ShotDirection(damage);
    // The axis is level and at right angles to the shot, so turning about it by 22 degrees tips
    // the push upward. A shot along (1, 0, 0) gives the axis (0, -1, 0) and the direction (0.93,
    // 0, 0.37).
    const vector3df a = NormalisedOrZero(d.crossProduct({0.0f, 0.0f, 1.0f}));
    d = NormalisedOrZero(FromBullet(quatRotate(btQuaternion(ToBullet(a), 22.0f * std::numbers::pi_v<float> / 180.0f),
                                         ToBullet(d))));
    const float m = ClampedHitImpulse(damage.amount);
    const float s = (NextRandom() & 1) != 0 ? 1.0f : -1.0f;
    // Places the push off centre along the level axis, on a random side. A roll of 50 gives an
    // offset of 0.0825.
    const vector3df relative = a * s * (0.04f + static_cast<float>(RandomInt(100)) * 0.00085f);
    const int32_t region = CRagdoll::GetRegionBody(damage.hit.bodyIndex, m_ragdoll->GetSkeletonIndex());
    // Region 0 means no region body stands in for the hit one, so the hit body itself takes the
    // push at half strength.
    if (region == 0) {
        m_ragdoll->ApplyImpulseByMass(d * m * 0.5f, damage.hit.bodyIndex, relative);
    } else {
        m_ragdoll->ApplyImpulseByMass(d * m, region, relative);
    }
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::Update(int elapsedMs) {
    // Runs before the checks below, so the lie time also passes while the owner is inactive or the
    // ragdoll is disabled.
    if (m_timer > 0.0f) {
        m_timer -= static_cast<float>(elapsedMs) * 0.001f;
    }
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (!m_owner->IsActive() || data == nullptr || !data->enabled) {
        return;
    }
    if (!GameMpManager::IsMultiplayerGame() && m_zoneHoldMs > 0) {
        m_zoneHoldMs -= elapsedMs;
        if (m_zoneHoldMs < 0) {
            m_owner->SetKeepsZoneActive(false);
        }
    }
    if (m_ragdoll && (m_worldState == WORLD_FOLLOWING || m_worldState == WORLD_SIMULATING)) {
        m_ragdoll->Update();
    }
    UpdateState(elapsedMs);
    UpdateWorld(elapsedMs);
    // Checked after both steps, so a get-up completed in this frame is closed in the same frame.
    // Listeners are told before anything is taken down and still see the got-up state; a state
    // they set themselves is overwritten by the next line.
    if (m_state == STATE_GOT_UP) {
        Tell(kMessageGotUp);
        m_state = STATE_SETTLING;
        if (m_ragdoll) {
            // Joints go first, then the bodies lose their motion, and only then do they stop being
            // simulated, so no speed from the fall is carried into following.
            m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
            m_ragdoll->StopBodies();
            m_ragdoll->SetSimulating(false, false);
        }
        m_worldState = WORLD_FOLLOWING;
        if (CAnimationComponent* animation = GetAnimation()) {
            animation->SetRagdollAttached(false);
        }
    }
}

void CPhysicsRagdollComponent::UpdateState(int elapsedMs) {
    // At most one state is passed per frame, except that a knock-down goes straight on into
    // getting up. After a get-up, settling, settled and reset take one frame each, so the
    // character is alive again on the third update after it.
    switch (m_state) {
    case STATE_RESET:
        m_state = STATE_ALIVE;
        break;
    // When the data does not end the death, the body stays lying however long the timer has run
    // out. The record needs no test because Update has already returned without one.
    case STATE_LYING: {
        const CComponentPhysicsRagdoll* data = GetRagdollData();
        if (m_timer <= 0.0f && data->endsDeath) {
            m_state = STATE_ENDING_DEATH;
        }
        break;
    }
    case STATE_ENDING_DEATH: {
        // The state changes first: the kill may send the character back to its pool.
        m_state = STATE_ALIVE;
        if (CHealthComponent* health = GetHealth()) {
            // Listeners hear that the death has ended before the kill, after which the character
            // may no longer be in use.
            health->SendDeathEnded();
            health->Kill();
        }
        break;
    }
    case STATE_REPELLED:
        UpdateRepel(elapsedMs);
        break;
    case STATE_KNOCKED_DOWN:
        // The message goes out once per knock-down, because the state is changed before the next
        // frame.
        Tell(kMessageKnockedDown);
        m_state = STATE_GETTING_UP;
        UpdateGettingUp();
        break;
    case STATE_GETTING_UP:
        UpdateGettingUp();
        break;
    case STATE_SETTLING:
        m_state = STATE_SETTLED;
        break;
    case STATE_SETTLED:
        m_state = STATE_RESET;
        break;
    default:
        break;
    }
}

void CPhysicsRagdollComponent::UpdateRepel(int elapsedMs) {
    // The flag is cleared before the damage is dealt, so one repel hurts once even if the damage
    // leads back into this component.
    if (m_repelDamagePending) {
        m_repelDamagePending = false;
        const CLevel* level = GetLevel();
        const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
        const CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
        float amount = 0.0f;
        // Without a level, player or powers, or with an amount of zero, no damage is dealt but the
        // throw still goes ahead.
        if (powers != nullptr &&
            powers->GetPowerAmount(powers->FindPower(CSpecialPowersComponent::kPowerRepel, true), true, &amount) &&
            amount > 0.0f) {
            if (CHealthComponent* health = GetHealth()) {
                TDamageInfo damage;
                damage.amount = amount;
                damage.kind = kRepelDamageKind;
                damage.weaponId = kRepelDamageMark;
                health->TakeDamage(&damage, false, false);
            }
        }
    }
    // The damage above may have killed the owner. Its death then decides how it falls, and the
    // repel start must not replace that.
    if (m_owner->IsDead()) {
        return;
    }
    // The delay is tested before this frame's time is taken off. A delay of 0.25 seconds with
    // frames of 100 ms is seen as 0.25, 0.15, 0.05 and -0.05, so the throw starts on the fourth
    // frame.
    if (m_repelDelay <= 0.0f) {
        StartWithPresetImpulses();
    }
    m_repelDelay -= static_cast<float>(elapsedMs) * 0.001f;
}
