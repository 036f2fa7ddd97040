/*
 * Flies, bounces, sticks and detonates thrown grenades and mines, driven by a small state machine.
 * Init resolves the sounds and listens for the script's throw message; a local or network throw
 * then sets velocity, spin and fuse timer and enters the flying state. Update passes each flying
 * step to Fly, which ends in a bounce, in Stick or in Explode, while a stuck grenade waits for its
 * tripwire or for a global event. Explode shows the effects, announces the blast and only then
 * gives the object back to its pool. The instances share one contact probe, counted by its users,
 * for finding the surface under an explosion.
 */
#include "Objects/CGrenadeComponent.h"

#include "AI/CAIController.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CGameObjectPool.h"
#include "Level/CLevel.h"
#include "Math/CapsuleTests.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterBody.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentGrenade.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/PlayerComponent.h"
#include "Player/THitRecord.h"
#include "Objects/CDecalManager.h"
#include "Render/CPSEffect.h"
#include "Render/CVeskSceneManager.h"

#include <cmath>
#include <memory>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr int32_t kBarkGrenade = 27;
constexpr int32_t kMotionOnPathTypeId = 22;
// Three floats for each of the two vectors, then the thrower and the template id: 3 + 3 + 1 + 1.
constexpr int kThrowArguments = 8;
// Collision groups and masks of the grenade's rays.
constexpr uint16_t kFlightGroup = 0x0401;
constexpr uint16_t kFlightMask = 0x76F7;
constexpr uint16_t kCarrierMask = 0x1824;
constexpr uint16_t kTripwireMask = 0x0002;
constexpr uint16_t kTriggerGroup = 0x6001;
constexpr uint16_t kTriggerMask = 0x65D0;
constexpr uint16_t kBulletQuery = 0x8000;
// Used only for sticky grenades in multiplayer, where Fly sweeps a sphere instead of casting a
// thin ray.
constexpr float kStickySweepRadius = 0.15f;
constexpr float kProbeRadius = 0.15f;

// The contact probe shared by every grenade component.
std::unique_ptr<CCharacterBody> s_probe;
// Goes up in the constructor and down in the destructor. The probe exists exactly while this is
// above zero, apart from the moments of creating and freeing it.
int32_t s_probeUsers = 0;

void SetVector(float (&out)[3], const vector3df& v) {
    out[0] = v.X;
    out[1] = v.Y;
    out[2] = v.Z;
}

} // namespace

CGrenadeComponent::CGrenadeComponent(CGameObject* owner) : IComponent(owner) {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->AddReceiver(EVENT_GRENADE_HIT, this);
        global->AddReceiver(EVENT_DETONATE, this);
        global->AddReceiver(EVENT_REMOVE_MINES_MP, this);
    }
    // The test sees the count before the increment, so only the first component builds the probe
    // and later ones share it.
    if (s_probeUsers++ == 0) {
        s_probe = std::make_unique<CCharacterBody>();
        s_probe->Create(owner, 4, 0.1f, 0.0f, 0.0f);
    }
}

CGrenadeComponent::~CGrenadeComponent() {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->RemoveReceiver(EVENT_GRENADE_HIT, this);
        global->RemoveReceiver(EVENT_DETONATE, this);
        global->RemoveReceiver(EVENT_REMOVE_MINES_MP, this);
    }
    // Undoes the registration made in Init, so the owner does not call a destroyed listener.
    m_owner->RemoveMessageListener(this);
    if (--s_probeUsers == 0) {
        s_probe.reset();
    }
}

int32_t CGrenadeComponent::GetProbeUsers() {
    return s_probeUsers;
}

// The result can be null, so callers test it before use. PlaceExplosionDecal does not, because
// Explode has already checked.
const CComponentGrenade* CGrenadeComponent::GetGrenadeData() const {
    return ComponentDataCast<CComponentGrenade>(m_data);
}

// Tells whether the grenade is sticky. Without data it is treated as an ordinary one, which
// EVENT_REMOVE_MINES_MP then leaves alone.
bool CGrenadeComponent::GetFlag() const {
    const CComponentGrenade* data = GetGrenadeData();
    return data != nullptr && data->Sticky;
}

int32_t CGrenadeComponent::GetFuseMs() const {
    const CComponentGrenade* data = GetGrenadeData();
    return data != nullptr ? data->FuseMs : 0;
}

float CGrenadeComponent::GetExplosionRadius() const {
    const CComponentGrenade* data = GetGrenadeData();
    return data != nullptr ? data->ExplosionRadius : 0.0f;
}

void CGrenadeComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentGrenade* data = GetGrenadeData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return;
    }
    // A negative template id means the explosion is a named effect rather than a pooled object.
    // Explode makes the same choice, so the pool referenced here is the one it later draws from.
    if (data->ExplosionTemplateId < 0) {
        if (!data->ExplosionEffect.empty()) {
            level->AddEffectPoolRef(data->ExplosionEffect.c_str());
        }
    } else {
        level->AddObjectPoolRef(data->ExplosionTemplateId);
    }
}

void CGrenadeComponent::Init() {
    m_reportId = -1;
    m_timerMs = -1;
    m_flightEmitter = CSoundManager::kNoEmitter;
    m_state = STATE_INACTIVE;
    m_explosionSounds.clear();
    const CComponentGrenade* data = GetGrenadeData();
    const CSoundManager* sound = CSoundManager::Get();
    if (data != nullptr && sound != nullptr) {
        for (const CContainerGrenadeSound& entry : data->ExplosionSounds) {
            const int32_t id = sound->GetSoundId(entry.SoundName.c_str());
            // Unknown sounds are left out, so the random pick in Explode lands on a resolved id,
            // and an empty list simply means silence.
            if (id >= 0) {
                m_explosionSounds.push_back(id);
            }
        }
        m_impactSound = sound->GetSoundId(data->ImpactSound.c_str());
        m_bounceSound = sound->GetSoundId(data->BounceSound.c_str());
        m_flightSound = sound->GetSoundId(data->FlightSound.c_str());
    }
    m_bounceEmitter = CSoundManager::kNoEmitter;
    m_owner->AddMessageListener(this);
}

void CGrenadeComponent::OnMessage(int message, void* parameter) {
    if (message != SScriptCommand::kMessage || parameter == nullptr) {
        return;
    }
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    // A throw names two vectors, the thrower and the template; a shorter one is ignored.
    if (command->name != "throw" || command->params.size() < kThrowArguments) {
        return;
    }
    const std::vector<paramData>& p = command->params;
    // Parameters 0 to 2 are the direction, 3 to 5 the second vector, 6 the thrower and 7 the
    // template. The report id of -1 makes Explode report the owner's template id instead.
    Throw({p[0].floatValue, p[1].floatValue, p[2].floatValue}, {p[3].floatValue, p[4].floatValue, p[5].floatValue},
          p[6].object, p[7].intValue, -1);
}

bool CGrenadeComponent::DetachNode() const {
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (!node) {
        return false;
    }
    // The absolute position must be refreshed and read while the node still hangs under its old
    // parent. With an unrotated, unscaled parent at (10,0,0) and a local place of (1,0,2), the
    // node is set to (11,0,2) under the root and does not jump. The parent's rotation is not
    // carried over.
    node->updateAbsolutePositionTree(false);
    const vector3df place = node->getAbsolutePosition();
    AddToSceneRoot(node);
    node->setPosition(place);
    node->updateAbsolutePositionTree(false);
    return true;
}

void CGrenadeComponent::NewSpin(int minimum, int maximum) {
    // Each component is drawn in hundredths between -1 and 1. Should all three be zero, the
    // quaternion is left with only its w part, which Fly's normalize turns into no spin at all.
    vector3df axis(static_cast<float>(RandomRange(-100, 100)) * 0.01f,
                   static_cast<float>(RandomRange(-100, 100)) * 0.01f,
                   static_cast<float>(RandomRange(-100, 100)) * 0.01f);
    axis = NormalisedOrZero(axis);
    // The range is in hundredths of a radian, halved because a quaternion holds half the angle. A
    // draw of 40 means a turn of 0.4 radians, stored with a half angle of 0.2. Fly applies it once
    // per call, whatever time has elapsed.
    const float angle = static_cast<float>(RandomRange(minimum, maximum)) * 0.01f * 0.5f;
    const float s = std::sin(angle);
    m_spin = quaternion(axis.X * s, axis.Y * s, axis.Z * s, std::cos(angle));
}

void CGrenadeComponent::PlaySoundAt(int32_t soundId, const vector3df& position, int64_t* handle) const {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    const int64_t emitter = sound->PlaySound3D(soundId, position, -1, 0);
    // The caller's handle is written only if a sound manager exists; otherwise it keeps its
    // earlier value.
    if (handle != nullptr) {
        *handle = emitter;
    }
}

// Gives -1 outside multiplayer and for a thrower the session does not know. The event handlers
// reject negative indices, so such a grenade answers to no player's command.
int32_t CGrenadeComponent::ParticipantIndexOfThrower() const {
    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    const MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_thrower.Get()) : nullptr;
    return player != nullptr ? player->playerIndex : -1;
}

void CGrenadeComponent::Throw(const vector3df& direction, const vector3df& second, CGameObject* thrower,
                              int32_t templateId, int32_t reportId) {
    const CComponentGrenade* data = GetGrenadeData();
    // The data is tested first, so a grenade without data stays attached to the hand. A grenade
    // without a node is not thrown at all.
    if (data == nullptr || !DetachNode()) {
        return;
    }
    const vector3df start = m_owner->GetSceneNode()->getAbsolutePosition();
    m_thrower = thrower != nullptr ? thrower->GetHandle() : ObjectHandle();
    if (GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame()) {
        // On a local connection the thrower is taken to be this device's own player, and -1 is
        // sent for both match time and player index. Otherwise the index is looked up from the
        // thrower and sent with the match time.
        const bool local = multiplayer->IsLocalConnection();
        if (local) {
            m_throwerPlayerIndex = multiplayer->GetMyPlayerId();
        } else {
            const MpPlayer* player = multiplayer->GetMpPlayerForObject(thrower);
            m_throwerPlayerIndex = player != nullptr ? player->playerIndex : -1;
        }
        multiplayer->MP_SendGrenadeThrow(start, direction, second, templateId, reportId, 0.0f, -1,
                                         local ? -1 : multiplayer->GetMatchTime(), local ? -1 : m_throwerPlayerIndex);
    }
    m_owner->SetPosition(start);
    // Fly starts its step from the previous position, so that has to be stored at the release
    // point before the first update.
    m_owner->StorePreviousPosition();
    // The throw gains speed the more the second vector agrees with the direction. With a
    // ThrowSpeed of 10, k = 0.5 gives 15, while a k of zero or below leaves 10.
    const float k = direction.dotProduct(second);
    m_speed = k > 0.0f ? data->ThrowSpeed + data->ThrowSpeed * k : data->ThrowSpeed;
    m_velocity = NormalisedOrZero(direction) * m_speed;
    NewSpin(10, 40);
    m_gravity = {0.0f, 0.0f, -kGravity};
    m_drag = data->Drag;
    m_state = STATE_FLYING;
    m_timerMs = 0;
    m_carrier.Reset();
    m_carrierVelocity = vector3df();
    // Only outside multiplayer does the grenade inherit its thrower's motion. For a player the
    // platform underfoot is remembered too, so Fly can keep following its speed.
    if (GameMpManager::GetMultiplayerGame() == nullptr && thrower != nullptr) {
        if (thrower->IsPlayer()) {
            const CLevel* level = GetLevel();
            const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
            const CGameObject* platform = player != nullptr ? player->GetPlatformObject() : nullptr;
            m_carrier = platform != nullptr ? platform->GetHandle() : ObjectHandle();
        }
        thrower->GetVelocity(m_carrierVelocity);
    }
    m_reportId = reportId;
    if (m_flightSound != -1) {
        PlaySoundAt(m_flightSound, m_owner->GetAbsolutePosition(), &m_flightEmitter);
    }
    // Sticky grenades are thrown without the bark.
    if (!data->Sticky) {
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            EvBark bark;
            bark.kind = kBarkGrenade;
            global->SendEvent(bark);
        }
    }
}

void CGrenadeComponent::ThrowAt(const vector3df& target) {
    const CComponentGrenade* data = GetGrenadeData();
    if (data == nullptr || !DetachNode()) {
        return;
    }
    const vector3df start = m_owner->GetSceneNode()->getAbsolutePosition();
    m_owner->SetPosition(start);
    const float length = target.getDistanceFrom(start);
    // ThrowSpeed acts here as a time per distance, not as a speed: at 50 and a length of 10 the
    // flight lasts 0.002 * 50 * 10 = 1 second. A larger value therefore gives a slower, higher
    // arc.
    const float flightTime = 2.0f * 0.001f * data->ThrowSpeed * length;
    if (length > 0.0f && flightTime > 0.0f) {
        const vector3df u = (target - start) / length;
        // The part of the world's up axis that is perpendicular to the line to the target. For a
        // level throw along (1,0,0) it is (0,0,1); the steeper the line, the shorter it gets.
        const vector3df e = u.crossProduct({0.0f, 0.0f, 1.0f}).crossProduct(u);
        // Covers the distance in flightTime and adds half of what gravity takes away in that time.
        // On a level throw of 1 second the lift raises the path by kGravity / 2 and gravity lowers
        // it by the same amount, so the arc ends at the target's height. Drag is not allowed for.
        const vector3df v = u * (length / flightTime) + e * (kGravity * flightTime * 0.5f);
        m_speed = v.getLength();
        m_velocity = v;
    } else {
        // A target at the hand (or a speed of 0) has no arc: the grenade is dropped where it is.
        m_speed = 0.0f;
        m_velocity = vector3df();
    }
    NewSpin(10, 40);
    m_gravity = {0.0f, 0.0f, -kGravity};
    m_drag = data->Drag;
    m_state = STATE_FLYING;
    m_timerMs = 0;
    if (GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame()) {
        const vector3df direction = NormalisedOrZero(m_velocity);
        // Over a local connection the other device flies it at this exact speed (the extra value).
        const float extra = multiplayer->IsLocalConnection() ? m_speed : -1.0f;
        multiplayer->MP_SendGrenadeThrow(start, direction, direction, m_owner->GetTemplateId(), 0, extra, -1, -1, -1);
    }
}

void CGrenadeComponent::ThrowFromNetwork(const vector3df& position, const vector3df& direction, const vector3df& second,
                                         int32_t reportId, int32_t sendTime, int32_t playerIndex, float speed) {
    const CComponentGrenade* data = GetGrenadeData();
    if (data == nullptr) {
        return;
    }
    m_reportId = reportId;
    ArriveFromNetwork(position, playerIndex);
    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    // Same bonus as in Throw: only a positive agreement of the two vectors adds speed.
    float k = second.dotProduct(direction);
    k = k > 0.0f ? k * data->ThrowSpeed : 0.0f;
    m_velocity = NormalisedOrZero(direction);
    NewSpin(10, 40);
    m_gravity = {0.0f, 0.0f, -kGravity};
    // A speed that is not zero replaces the computed one entirely, bonus included.
    m_speed = speed != 0.0f ? speed : k + data->ThrowSpeed;
    m_velocity *= m_speed;
    m_drag = data->Drag;
    m_timerMs = 0;
    m_state = STATE_FLYING;
    // Makes up for the time the message travelled. Sent at 1000 and handled at 1120, the grenade
    // flies one step of 120 ms at once, and its fuse is 120 ms shorter too. This must stay last:
    // Update needs the flying state and the zeroed timer, and may already explode the grenade.
    const int32_t delay = multiplayer != nullptr ? multiplayer->GetSessionTime() - sendTime : 0;
    if (delay > 0) {
        Update(delay);
    }
}

// Sets down a grenade that is at rest already. Speed, gravity and timer are cleared, and in the
// stuck state Update does not run the fuse.
void CGrenadeComponent::PlaceLying(const vector3df& position, const vector3df& rotation, int32_t throwerId) {
    ArriveFromNetwork(position, throwerId);
    m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
    m_velocity = vector3df();
    m_speed = 0.0f;
    m_gravity = vector3df();
    m_timerMs = 0;
    m_state = STATE_STUCK;
}

void CGrenadeComponent::ArriveFromNetwork(const vector3df& position, int32_t playerIndex) {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        node->setPosition(position);
        AddToSceneRoot(node);
    }
    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    // A player index the session does not know leaves the grenade without a thrower.
    const CGameObject* thrower = multiplayer != nullptr && multiplayer->IsPlayerActive(playerIndex)
                                     ? multiplayer->GetPlayer(playerIndex).gameObject
                                     : nullptr;
    m_thrower = thrower != nullptr ? thrower->GetHandle() : ObjectHandle();
    // Stored even when the session does not know the player, so the index can be set while
    // m_thrower is empty.
    m_throwerPlayerIndex = playerIndex;
    // Moves the object as well as the node, including its zone step. The previous position
    // follows, so a flight begun afterwards starts here and not at the old place.
    m_owner->SetPosition(position);
    m_owner->StorePreviousPosition();
}

// Like PlaceLying, but velocity, gravity and timer keep their values, as the stuck state does not
// read them.
void CGrenadeComponent::PlaceFromNetwork(const vector3df& position, const vector3df& angles, int32_t playerIndex) {
    ArriveFromNetwork(position, playerIndex);
    m_owner->SetRotation(angles.X, angles.Y, angles.Z);
    m_state = STATE_STUCK;
}

void CGrenadeComponent::Update(int elapsedMs) {
    const CComponentGrenade* data = GetGrenadeData();
    if (data == nullptr) {
        return;
    }
    switch (m_state) {
    // In the held state the fuse already burns, and the move since the last position is announced
    // on each update that does not end it. The grenade is not moved here.
    case STATE_HELD:
        m_timerMs += elapsedMs;
        // The comparison is strict: with a FuseMs of 3000 the grenade is still live at exactly
        // 3000 ms.
        if (m_timerMs > data->FuseMs) {
            m_timerMs = -1;
            Explode();
        } else if (GlobalEventManager* global = GlobalEventManager::Get()) {
            EvGrenadeTravel travel;
            SetVector(travel.previous, m_owner->GetPreviousPosition());
            SetVector(travel.current, m_owner->GetPosition());
            travel.grenade = m_owner;
            travel.thrower = m_thrower.Get();
            global->SendEvent(travel);
        }
        return;
    case STATE_FLYING:
        Fly(elapsedMs);
        return;
    case STATE_STUCK: {
        // Without a wire the mine does nothing by itself and waits for a detonation or removal
        // event.
        if (m_tripwireLength <= 0.0f) {
            return;
        }
        // The wire runs along the grenade's own z axis, which Stick has turned onto the surface
        // normal, so it points away from the wall. Its length was cut at the first obstacle, and a
        // trigger hit along it sets off the mine.
        vector3df ray(0.0f, 0.0f, m_tripwireLength);
        quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        RotateVectorByQuaternion(ray, rotation);
        CGameObject* const ignore[] = {m_owner, nullptr};
        vector3df point;
        vector3df normal;
        const CLevel* level = GetLevel();
        if (level != nullptr &&
            level->RayCast(m_owner->GetPosition(), ray, point, normal, kTriggerGroup, kTriggerMask, ignore)) {
            Explode();
        }
        return;
    }
    default:
        return;
    }
}

void CGrenadeComponent::Fly(int elapsedMs) {
    const CComponentGrenade* data = GetGrenadeData();
    CLevel* level = GetLevel();
    if (m_flightEmitter != CSoundManager::kNoEmitter) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->SetSoundPosition(m_flightSound, m_flightEmitter, m_owner->GetAbsolutePosition());
        }
    }
    m_timerMs += elapsedMs;
    CGameObject* const ignoreOwner[] = {m_owner, nullptr};
    CGameObject* carrier = m_carrier.Get();
    if (GameMpManager::GetMultiplayerGame() == nullptr && carrier != nullptr && level != nullptr) {
        vector3df point;
        vector3df normal;
        // Looks for ground from 0.2 above the grenade to 4.6 below it. If the ray finds nothing,
        // the carrier velocity stays as it was.
        if (level->RayCast(m_owner->GetPosition() + vector3df(0.0f, 0.0f, 0.2f), {0.0f, 0.0f, -4.8f}, point, normal, 1,
                           kCarrierMask, ignoreOwner)) {
            // Refers to the latest ray, so it has to be read before another query is made.
            CGameObject* below = level->GetPhysicsBodyHandle();
            if (below != nullptr && below == carrier) {
                carrier->GetVelocity(m_carrierVelocity);
            } else if (below != nullptr && below->GetComponent(kMotionOnPathTypeId) != nullptr) {
                vector3df velocity;
                below->GetVelocity(velocity);
                // Over another object on a path the carried speed closes a tenth of the gap per
                // call: from 0 towards 5 it goes to 0.5, then 0.95.
                m_carrierVelocity += (velocity - m_carrierVelocity) * 0.1f;
            } else {
                // Over ordinary ground the inherited speed fades by 8 percent per call: 10 becomes
                // 9.2, then 8.464.
                m_carrierVelocity *= 0.92f;
            }
        }
    }
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    // A grenade at rest is only carried along. It skips gravity, collision and spin, but its fuse
    // keeps running.
    if (std::fabs(m_velocity.X) <= 0.000001f && std::fabs(m_velocity.Y) <= 0.000001f &&
        std::fabs(m_velocity.Z) <= 0.000001f) {
        m_owner->SetPosition(m_owner->GetPosition() + m_carrierVelocity * t);
        if (m_timerMs > data->FuseMs) {
            Explode();
        }
        return;
    }
    // The carrier's motion shifts the start of the step, so the segment tested for hits holds only
    // the grenade's own movement.
    const vector3df from = m_owner->GetPreviousPosition() + m_carrierVelocity * t;
    vector3df to = from + m_velocity * t;

    if (m_drag > 0.0f) {
        // Drag takes a fixed amount of speed per second, not a share of it. With a drag of 5 over
        // 20 ms, w is 0.1, and a horizontal speed of 2 is scaled by 0.95 to 1.9. Since the end
        // point was computed before, the loss shows from the next step on.
        const float w = static_cast<float>(elapsedMs) * m_drag * 0.001f;
        const float horizontalSq = m_velocity.X * m_velocity.X + m_velocity.Y * m_velocity.Y;
        // Only a speed greater than the loss is reduced, so drag cannot reverse the direction. The
        // same holds for the climb below; a falling grenade is not slowed.
        if (w * w < horizontalSq) {
            const float horizontal = std::sqrt(horizontalSq);
            const float scale = (horizontal - w) / horizontal;
            m_velocity.X *= scale;
            m_velocity.Y *= scale;
        }
        if (w < m_velocity.Z) {
            m_velocity.Z -= w;
        }
    }

    if (data->TargetHitRadius != 0.0f) {
        if (const CAIController* ai = GetAIController()) {
            // Both ends are the same point, so the capsule is a sphere around the end of the step.
            // A TargetHitRadius of zero turns this test off.
            const SCapsule segment{to, to, data->TargetHitRadius};
            for (CGameObject* enemy : ai->GetActiveEnemies()) {
                THitRecord hit;
                if (enemy->TargetableHitTest(segment, hit, 0)) {
                    Explode();
                    // Explode may have given the grenade back to its pool, so the step must not go
                    // on and move it.
                    return;
                }
            }
        }
    }

    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    vector3df point;
    vector3df normal;
    bool hit = false;
    if (level != nullptr) {
        if (multiplayer != nullptr && data->Sticky) {
            // The list ends with a null entry. It names the thrower, so a mine does not catch on
            // the player who throws it; with no active thrower it is empty.
            CGameObject* ignore[] = {nullptr, nullptr};
            if (m_throwerPlayerIndex >= 0 && multiplayer->IsPlayerActive(m_throwerPlayerIndex)) {
                ignore[0] = multiplayer->GetPlayer(m_throwerPlayerIndex).gameObject;
            }
            hit = level->RayCastWithIgnore(kStickySweepRadius, from, to, point, normal, kFlightGroup, kFlightMask,
                                           ignore);
        } else {
            hit = level->RayCast(from, to - from, point, normal, kFlightGroup, kFlightMask);
        }
    }
    if (hit) {
        // Object and material both belong to the sweep just made, so they are read before Stick or
        // the ray test below starts a new query.
        CGameObject* hitObject = level->GetPhysicsBodyHandle();
        const CPhysicsWorld* physics = CPhysicsWorld::Get();
        const int32_t surface = physics != nullptr ? physics->GetLastHitMaterial() : -1;
        if (multiplayer != nullptr && hitObject != nullptr && hitObject->IsTargetableActive()) {
            Explode();
            // Once the local player's own mine has gone off, the detonator is hidden if none of
            // that player's mines is still in use. The check follows Explode because a mine
            // returned to its pool should no longer count, while its m_throwerPlayerIndex remains
            // readable.
            if (data->Sticky && m_throwerPlayerIndex == multiplayer->GetMyPlayerId()) {
                bool minesLeft = false;
                if (const CGameObjectPool* mines = level->FindObjectPool(kMineTemplateId)) {
                    for (int32_t i = 0; i < mines->GetInUseCount(); ++i) {
                        const CGameObject* mine = mines->GetObject(i);
                        const auto* grenade = static_cast<const CGrenadeComponent*>(mine->GetComponent(kTypeId));
                        minesLeft =
                            minesLeft || (grenade != nullptr && grenade->m_throwerPlayerIndex == m_throwerPlayerIndex);
                    }
                }
                if (!minesLeft) {
                    level->SetDetonatorVisible(false);
                }
            }
            return;
        }
        if (data->Sticky) {
            const CCollisionComponent* collision = hitObject != nullptr ? hitObject->GetCollisionComponent() : nullptr;
            // A surface that can move is no place to stick, so the mine goes off on touching it.
            if (collision != nullptr && collision->IsDynamicOrFlagged()) {
                Explode();
                return;
            }
            // The step ends here: a stuck mine sends no impact events, and its fuse is not
            // checked.
            Stick(point, normal);
            return;
        }
        for (const CContainerExplodeOnCollision& entry : data->ExplodeOnSurfaces) {
            if (entry.SurfaceType == surface) {
                Explode();
                return;
            }
        }
        // Changes both the end point and the velocity, and the step then carries on with them:
        // impact events, placement, gravity and fuse still follow.
        Bounce(from, to, point, normal);
    }

    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        std::vector<TRayHitPoint> passed;
        // A second test gathers the objects passed on the way, ending at the hit point if there
        // was one, so nothing behind the surface is reported. Each object receives the impact
        // damage as a posted event.
        physics->RayTestAll(from, hit ? point : to, passed, kBulletQuery, kBulletQuery);
        for (const TRayHitPoint& passedHit : passed) {
            if (passedHit.object == nullptr) {
                continue;
            }
            EvBulletHitObject impact;
            SetVector(impact.pointA, passedHit.point);
            SetVector(impact.pointB, passedHit.normal);
            impact.shooter = m_thrower.ToNumber();
            impact.projectile = m_owner->GetHandle().ToNumber();
            impact.damage = data->ImpactDamage;
            impact.radius = 0.001f;
            impact.weaponId = m_reportId;
            impact.damageKind = 2;
            passedHit.object->PostEvent(impact);
        }
    }
    m_owner->SetPosition(to);
    // The limit is a speed of 0.1, squared. Below it the grenade is laid flat about X and its
    // velocity set to zero, which sends the next call into the branch for a grenade at rest.
    if (m_velocity.getLengthSQ() > 0.01f) {
        m_velocity += m_gravity * t;
        quaternion orientation;
        m_owner->GetRotationQuat(orientation);
        // The spin is applied on top of the current orientation. Normalising each time keeps
        // repeated products from drifting away from unit length.
        quaternion turned = m_spin * orientation;
        m_owner->SetRotationQuat(turned.normalize());
    } else {
        const vector3df& angles = m_owner->GetRotation();
        m_owner->SetRotation(0.0f, angles.Y, angles.Z);
        m_velocity = vector3df();
    }
    // Checked after the move, so the explosion happens at the end of this step.
    if (m_timerMs > data->FuseMs) {
        Explode();
    }
}

void CGrenadeComponent::Stick(const vector3df& point, const vector3df& normal) {
    const CComponentGrenade* data = GetGrenadeData();
    m_state = STATE_STUCK;
    // Turns the grenade's z axis onto the surface normal; the tripwire ray in Update depends on
    // this.
    m_owner->SetRotationQuat(RotationBetween({0.0f, 0.0f, 1.0f}, normal));
    m_owner->SetPosition(point);
    m_tripwireLength = data->TripwireLength;
    CGameObject* const ignore[] = {m_owner, nullptr};
    vector3df wireEnd;
    vector3df wireNormal;
    const CLevel* level = GetLevel();
    if (level != nullptr &&
        level->RayCast(point, normal * data->TripwireLength, wireEnd, wireNormal, 1, kTripwireMask, ignore)) {
        m_tripwireLength = point.getDistanceFrom(wireEnd);
    }
    if (m_impactSound != 0) {
        PlaySoundAt(m_impactSound, point, nullptr);
    }
}

void CGrenadeComponent::Bounce(const vector3df& from, vector3df& to, const vector3df& point, const vector3df& normal) {
    // Stops 0.05 short of the contact, so the next step does not begin on the surface it has just
    // hit.
    to = point - NormalisedOrZero(to - from) * 0.05f;
    const vector3df n = NormalisedOrZero(normal);
    // Mirrors the velocity at the surface and halves it. For (3,0,-4) on a floor with normal
    // (0,0,1) the mirrored value is (3,0,4) and the result (1.5,0,2), so the speed drops from 5 to
    // 2.5.
    m_velocity = (m_velocity - n * (2.0f * m_velocity.dotProduct(n))) * 0.5f;
    NewSpin(30, 70);
    // Bounces slower than 0.1 are silent, so a grenade settling down does not rattle. The first
    // audible one plays the impact sound and later ones the bounce sound.
    if (m_velocity.getLengthSQ() >= 0.01f) {
        if (!m_firstImpact) {
            PlaySoundAt(m_impactSound, point, nullptr);
            m_firstImpact = true;
        } else {
            PlaySoundAt(m_bounceSound, point, &m_bounceEmitter);
        }
    }
}

void CGrenadeComponent::ReturnToPool() {
    m_owner->ReturnToPool();
    m_owner->SetNodeVisible(false);
    // In the inactive state Update does nothing, so a pooled grenade runs neither fuse nor
    // tripwire.
    m_state = STATE_INACTIVE;
}

void CGrenadeComponent::Explode() {
    const CComponentGrenade* data = GetGrenadeData();
    // A detonation heard while the explosion is being announced does not explode it twice.
    if (data == nullptr || m_exploding) {
        return;
    }
    m_exploding = true;
    if (m_flightEmitter != CSoundManager::kNoEmitter) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopSound(m_flightSound, m_flightEmitter, 0);
        }
        m_flightEmitter = CSoundManager::kNoEmitter;
    }
    // Cleared only if the AI's active grenade is this one, so another grenade in flight stays
    // known to it.
    if (CAIController* ai = GetAIController(); ai != nullptr && ai->IsActiveGrenade(m_owner)) {
        ai->ClearActiveGrenade();
    }
    const vector3df position = m_owner->GetPosition();
    if (CLevel* level = GetLevel()) {
        if (data->ExplosionTemplateId < 0) {
            if (CPSEffect* effect = level->AcquireEffect(data->ExplosionEffect.c_str())) {
                effect->SetPosition(position);
            }
        } else if (CGameObject* explosion = level->AcquireObject(data->ExplosionTemplateId)) {
            explosion->SetPosition(position);
        }
        if (!m_explosionSounds.empty()) {
            PlaySoundAt(m_explosionSounds[static_cast<size_t>(RandomInt(static_cast<int>(m_explosionSounds.size())))],
                        m_owner->GetAbsolutePosition(), nullptr);
        }
        if (CGameCamera* camera = level->GetCamera()) {
            camera->ShakeFromExplosion(position, 2.0f);
        }
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (node) {
        // Refreshes the absolute position before it is read. The decal and the announcement use
        // that point, while effect and camera shake use the object's stored position.
        node->updateAbsolutePositionTree(false);
    }
    const vector3df point = node ? node->getAbsolutePosition() : position;
    PlaceExplosionDecal(point);
    const ObjectHandle life = m_owner->GetHandle();
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvGrenadeExplode explosion;
        SetVector(explosion.centre, point);
        explosion.damage = data->ExplosionDamage;
        explosion.radius = data->ExplosionRadius;
        explosion.flag = static_cast<uint8_t>(data->ExplosionFlag);
        // The index is narrowed to a byte, so a thrower index of -1 goes out as 255.
        explosion.playerIndex = static_cast<uint8_t>(m_throwerPlayerIndex);
        explosion.shortValue = static_cast<int16_t>(data->ExplosionShortValue);
        explosion.exploding = life.ToNumber();
        explosion.source = m_thrower.ToNumber();
        // A report id of -1 stands for none, and the grenade's template id is sent in its place.
        explosion.reportId = m_reportId == -1 ? m_owner->GetTemplateId() : m_reportId;
        explosion.value = 10;
        explosion.floatValue = static_cast<float>(data->ExplosionFloatValue);
        global->SendEvent(explosion);
    }
    // Only now: going back to the pool renews the grenade's handle, and the announcement must carry the one
    // its listeners hold. A listener that already sent it back (and maybe out again) is left alone.
    if (m_owner->GetHandle() == life) {
        ReturnToPool();
    }
    // Cleared only after the return to the pool, so the guard covers the listeners' reactions and
    // the object can explode again on its next use.
    m_exploding = false;
}

void CGrenadeComponent::PlaceExplosionDecal(const vector3df& point) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    CDecalManager* decals = CDecalManager::Get();
    // The exits come before the probe enters the world, so once it has been added the code always
    // reaches the removal at the end.
    if (!s_probe || physics == nullptr || !physics->HasWorld()) {
        return;
    }
    s_probe->SetPosition(point);
    // The probe is created with a different size, so it is set again before the test.
    s_probe->Resize(kProbeRadius, 0.0f, 0.0f);
    s_probe->AddToWorld(*physics, 1, 2);
    std::vector<SContactPoint> contacts;
    physics->ContactTestWithMaterial(s_probe->GetBulletObject(), contacts);
    if (!contacts.empty() && decals != nullptr) {
        const SContactPoint& contact = contacts.front();
        const CComponentGrenade* data = GetGrenadeData();
        int32_t kind = -1;
        float size = 0.0f;
        if (!data->HitDecals.empty()) {
            // The first entry serves as the default for surfaces without one of their own; a match
            // on the contact's material replaces it, and the earliest match wins.
            const CContainerHitCollisionDecal* chosen = &data->HitDecals.front();
            for (const CContainerHitCollisionDecal& entry : data->HitDecals) {
                if (entry.SurfaceType == contact.material) {
                    chosen = &entry;
                    break;
                }
            }
            // The data counts decal kinds from one and AddDecal receives them from zero, so 3
            // becomes 2. With an empty list the kind stays -1 and the size 0.
            kind = chosen->DecalKind - 1;
            size = chosen->DecalSize;
        }
        decals->AddDecal(contact.position, -contact.normal, kind, size);
    }
    // The probe is in the world only for this one test, so it does not disturb the simulation
    // between explosions.
    s_probe->RemoveFromWorld();
}

void CGrenadeComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event == nullptr) {
        return;
    }
    switch (event->GetId()) {
    case EVENT_DETONATE: {
        // The components stay subscribed while their objects lie in the pool, so a grenade that is
        // not in use has to ignore the event.
        if (!m_owner->IsTakenFromPool()) {
            return;
        }
        // In multiplayer a player sets off only their own grenades. Outside it every grenade taken
        // from the pool goes off, sticky or not.
        if (GameMpManager::GetMultiplayerGame() != nullptr) {
            const int32_t index = ParticipantIndexOfThrower();
            if (index < 0 || index != static_cast<const EvDetonate*>(event)->playerIndex) {
                return;
            }
        }
        Explode();
        return;
    }
    case EVENT_REMOVE_MINES_MP: {
        const int32_t index = ParticipantIndexOfThrower();
        // Removes the given player's sticky grenades quietly: they go back to the pool with no
        // blast, sound or announcement.
        if (m_owner->IsTakenFromPool() && GetFlag() && index >= 0 &&
            index == static_cast<const EvRemoveMinesMp*>(event)->playerIndex) {
            ReturnToPool();
        }
        return;
    }
    case EVENT_GRENADE_HIT: {
        const auto* hit = static_cast<const EvGrenadeHit*>(event);
        // The event reaches each grenade component, so the object pointer picks out the one it
        // concerns. Only state and sound change here; the position is not touched.
        if (hit->grenade == m_owner && hit->stuck != 0) {
            m_state = STATE_STUCK;
            if (m_impactSound != 0) {
                PlaySoundAt(m_impactSound, m_owner->GetAbsolutePosition(), nullptr);
            }
        }
        return;
    }
    default:
        return;
    }
}
