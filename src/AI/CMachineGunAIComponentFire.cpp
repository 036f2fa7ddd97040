// The mounted gun's own fire under an AI user: it tracks the target its user sees within its limits, fires
// bursts of a random length with random pauses between them (a looping fire sound while it fires, a stop sound
// after), and a second, slower attack on its own timer. Also what the gun saves: where it stands and what it is
// mounted on.
#include "AI/CMachineGunAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/PooledShot.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Data/CDataStream.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Player/CHealthComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"
#include "vantor/core/quaternion.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// Degrees in one radian. YawPitchOf multiplies by it and IsInArc divides by it to get back to
// radians.
constexpr float kGunRadToDeg = 57.29578f;
// Shots fly this far at most; the aim point lies this far along the pivot's forward.
constexpr float kGunRange = 10000.0f;
// The damage kind of the gun's shots and the weapon id they carry.
constexpr int32_t kGunShotKind = 2;
constexpr int32_t kGunWeaponId = 67;
// The gun aims at this share of the target's height.
constexpr float kChestShare = 0.7f;
// IsInArc tests a higher point than the one AimAtTarget turns to. For a target 200 tall that is
// 180 above its position against 140.
constexpr float kArcShare = 0.9f;

// Yaw and pitch (degrees) of a direction in the gun's frame: yaw 0 along +Y, positive towards -X; pitch up.
void YawPitchOf(const vector3df& direction, float& yaw, float& pitch) {
    vector3df d = direction;
    // A zero vector is left as it is, since it has no direction to normalize. It then yields pitch
    // 0 and yaw 0.
    if (d.getLengthSQ() > 0.0f) {
        d.normalize();
    }
    pitch = 90.0f - std::acos(std::clamp(d.Z, -1.0f, 1.0f)) * kGunRadToDeg;
    const float planar = std::sqrt(d.X * d.X + d.Y * d.Y);
    // Straight up or down there is no planar part to divide by. The fallback (0, 1) gives yaw 0
    // instead of a NaN.
    const float y = planar > 0.0f ? d.Y / planar : 1.0f;
    const float x = planar > 0.0f ? d.X / planar : 0.0f;
    // The cosine alone can't tell left from right, so the sign is taken from X below. The clamp
    // keeps rounding just past 1 from turning acos into a NaN.
    yaw = std::acos(std::clamp(y, -1.0f, 1.0f)) * kGunRadToDeg;
    if (x > 0.0f) {
        yaw = -yaw;
    }
    yaw = WrapDegrees(yaw);
}

// Moves an angle by at most one step and lands exactly on the goal when it is nearer than that:
// from 10 to 14 with step 3 gives 13, then 14. The sum itself isn't wrapped, so AimAtTarget wraps
// it again before clamping.
float StepTowards(float from, float to, float step) {
    const float delta = WrapDegrees(to - from);
    return from + std::clamp(delta, -step, step);
}

} // namespace

// Returns -1 when the owner has no state set, so callers need no check of their own for that
// component.
int32_t CMachineGunAIComponent::GunRow(const char* name) const {
    const auto* states = static_cast<const CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    return states != nullptr ? states->FindState(name) : -1;
}

// A null user clears m_aiManned, which is what lets Update pick targets and leave GUN_IDLE. The
// barrel is centred for a user other than the level's player; when the player takes the gun it
// keeps its aim.
void CMachineGunAIComponent::TakeByAI(CGameObject* user) {
    Occupy(user);
    m_aiManned = user != nullptr;
    const CLevel* level = GetLevel();
    if (user != nullptr && (level == nullptr || level->GetPlayer() != user)) {
        m_yaw = 0.0f;
        m_pitch = 0.0f;
        ApplyAim();
    }
}

// The user's awareness is asked first. Its NPC component is the fallback both when there is no
// awareness and when the awareness has no target. Null means no user or nothing to shoot at.
CGameObject* CMachineGunAIComponent::FindUserTarget() const {
    const CGameObject* user = m_user.Get();
    if (user == nullptr) {
        return nullptr;
    }
    if (const auto* awareness = static_cast<const CAwarenessComponent*>(user->GetComponent(COMPONENT_AWARENESS))) {
        if (CGameObject* seen = awareness->GetTarget()) {
            return seen;
        }
    }
    const auto* npc = static_cast<const CNPCComponent*>(user->GetComponent(COMPONENT_NPC));
    return npc != nullptr ? npc->GetTarget() : nullptr;
}

// --- States ----------------------------------------------------------------------------------------------

void CMachineGunAIComponent::ChangeGunState(int32_t state) {
    LeaveGunState();
    m_gunState = state;
    EnterGunState();
}

void CMachineGunAIComponent::LeaveGunState() {
    if (m_gunState == GUN_FIRING) {
        StopFireLoop();
        // The effect is only hidden here and keeps its handle. Entering idle, pausing or stopping
        // gives it back to the pool; after a change straight to the second attack it stays held
        // until a later ReturnMuzzleEffect.
        if (CGameObject* effect = m_muzzleEffect.Get()) {
            effect->SetNodeVisible(false);
        }
    }
}

void CMachineGunAIComponent::ShowMuzzleEffect() {
    // Gives back an effect still held, so that overwriting the handle below can't strand a pooled
    // object.
    ReturnMuzzleEffect();
    CLevel* level = GetLevel();
    CGameObject* effect = level != nullptr ? level->AcquireObject(kMuzzleEffectTemplate) : nullptr;
    if (effect == nullptr) {
        return;
    }
    m_muzzleEffect = effect->GetHandle();
    const vantor::Ptr<vantor::scene::ISceneNode> node = effect->GetSceneNode();
    if (node && m_muzzle) {
        m_muzzle->addChild(node);
        // The effect may carry a position from its last use. Zero relative to the muzzle puts it
        // right on the barrel's end.
        node->setPosition(vantor::core::vector3df());
    }
    effect->SetNodeVisible(true);
}

void CMachineGunAIComponent::ReturnMuzzleEffect() {
    if (CGameObject* effect = m_muzzleEffect.Get()) {
        // Off the muzzle first: the gun may go while the pooled effect lives on.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = effect->GetSceneNode();
            node && m_muzzle && node->getParent() == m_muzzle.get()) {
            node->remove();
        }
        effect->ReturnToPool();
    }
    m_muzzleEffect = ObjectHandle{};
}

// Ends the loop and plays the stop sound once. Clearing m_fireLoop makes a second call do nothing,
// so StopFireEffects can follow LeaveGunState without a second stop sound. The emitter is also
// forgotten when the data or sound manager is absent.
void CMachineGunAIComponent::StopFireLoop() {
    const CComponentMachineGunAI* data = GetGunData();
    CSoundManager* sound = CSoundManager::Get();
    if (m_fireLoop == CSoundManager::kNoEmitter || data == nullptr || sound == nullptr) {
        m_fireLoop = CSoundManager::kNoEmitter;
        return;
    }
    sound->StopSound(sound->GetSoundId(data->FireLoopSound.c_str()), m_fireLoop, 0);
    m_fireLoop = CSoundManager::kNoEmitter;
    m_stopFire = sound->PlaySound3D(sound->GetSoundId(data->StopFireSound.c_str()), m_owner->GetPosition(), 0, 0);
}

void CMachineGunAIComponent::PlayFireEffects() {
    ShowMuzzleEffect();
    const CComponentMachineGunAI* data = GetGunData();
    // A loop that already runs is kept. Starting another would overwrite the only emitter handle
    // by which StopFireLoop can end the first.
    if (CSoundManager* sound = CSoundManager::Get();
        sound != nullptr && data != nullptr && m_fireLoop == CSoundManager::kNoEmitter) {
        m_fireLoop = sound->PlaySound3D(sound->GetSoundId(data->FireLoopSound.c_str()), m_owner->GetPosition(), 1, 0);
    }
}

void CMachineGunAIComponent::StopFireEffects() {
    StopFireLoop();
    ReturnMuzzleEffect();
}

void CMachineGunAIComponent::EnterGunState() {
    auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    const auto play = [&](const char* row, uint32_t flags) {
        if (states != nullptr) {
            states->SetState(0, states->FindState(row), flags, -1);
        }
    };
    const CComponentMachineGunAI* data = GetGunData();
    switch (m_gunState) {
    case GUN_IDLE:
    case GUN_PAUSING:
        play("Idle", 0);
        ReturnMuzzleEffect();
        break;
    case GUN_FIRING:
        // The burst is a time in milliseconds, not a number of shots: FireStep takes the frame
        // time off it. The shots within it are spaced by ShotInterval.
        m_burstLeft = data != nullptr ? RandomRange(data->BurstMin, data->BurstMax) : 0;
        play("Attack_AI", 0);
        PlayFireEffects();
        break;
    case GUN_STOPPING:
        play("StopFire", 0);
        ReturnMuzzleEffect();
        break;
    case GUN_SECOND_ATTACK:
        play("SecondAttack", 1);
        // The shot leaves on entering the state, so each entry gives one second attack. Update has
        // no step for this state.
        SecondAttack();
        break;
    default:
        break;
    }
}

// --- The frame -------------------------------------------------------------------------------------------

void CMachineGunAIComponent::Update(int elapsedMs) {
    if (const CGameObject* user = m_user.Get()) {
        if (user->IsDead()) {
            Release();
        } else if (const auto* health = static_cast<const CHealthComponent*>(user->GetComponent(COMPONENT_HEALTH));
                   health != nullptr && health->IsHurtEffectActive()) {
            // A hurt gunner stops its burst.
            if (m_burstLeft >= 1) {
                ChangeGunState(GUN_IDLE);
                m_burstLeft = -1;
            }
            // While the gunner is hurt the rest of the frame is skipped, so target choice, aiming
            // and the second attack's timer stand still.
            return;
        }
    } else if (m_taken && m_aiManned) {
        // The gunner went back to its pool or was destroyed: the gun is free.
        Release();
    }
    // The gun may be mounted on something that moves, so a running loop is carried along with it.
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_fireLoop != CSoundManager::kNoEmitter) {
        if (const CComponentMachineGunAI* data = GetGunData()) {
            sound->SetSoundPosition(sound->GetSoundId(data->FireLoopSound.c_str()), m_fireLoop, m_owner->GetPosition());
        }
    }
    ApplyAim();
    const CComponentMachineGunAI* data = GetGunData();
    if (m_aiManned) {
        CGameObject* target = FindUserTarget();
        // Kept as a handle because later steps and frames read it again, and the target may be
        // gone by then.
        m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
        if (data != nullptr && data->HasSecondAttack && target != nullptr) {
            // This timer runs only while there is a target and keeps its remaining time when the
            // target is lost. If it runs out during a second attack, the interval starts over
            // without another shot.
            m_secondAttackLeft -= elapsedMs;
            if (m_secondAttackLeft < 1) {
                m_secondAttackLeft = data->SecondAttackInterval;
                if (m_gunState != GUN_SECOND_ATTACK) {
                    ChangeGunState(GUN_SECOND_ATTACK);
                }
            }
        }
    }
    switch (m_gunState) {
    case GUN_IDLE:
        // Only an AI user starts fire here. With another user the gun stays idle as far as this
        // switch goes.
        if (m_aiManned && m_target.Get() != nullptr) {
            ChangeGunState(GUN_FIRING);
        }
        break;
    case GUN_FIRING:
        FireStep(elapsedMs);
        break;
    case GUN_STOPPING:
        PauseStep(elapsedMs, false);
        break;
    case GUN_PAUSING:
        PauseStep(elapsedMs, true);
        break;
    default:
        // The second attack's row ends it.
        break;
    }
}

void CMachineGunAIComponent::FireStep(int elapsedMs) {
    if (m_burstLeft < 1) {
        return;
    }
    // The cooldown runs even in frames where the target can't be aimed at.
    m_shotCooldown -= elapsedMs;
    // Burst time is spent only while the target is within the limits. A burst of 500 at 16 ms a
    // frame has 4 left after 31 frames and ends in the 32nd. A target lost or out of limits ends
    // the burst at once.
    if (AimAtTarget(elapsedMs)) {
        FireShot();
        m_burstLeft -= elapsedMs;
        if (m_burstLeft > 0) {
            return;
        }
    }
    const CComponentMachineGunAI* data = GetGunData();
    // Drawn before the change because GUN_STOPPING and GUN_PAUSING both count the same value down;
    // the time the stop row plays is part of the pause.
    m_pauseLeft = data != nullptr ? RandomRange(data->PauseMin, data->PauseMax) : 0;
    if (m_gunState != GUN_STOPPING) {
        ChangeGunState(GUN_STOPPING);
    }
}

// With final false, in GUN_STOPPING, it only counts and keeps tracking the target. With final true
// it may leave the pause: to fire if the target can be aimed at, to idle if there is none. A
// target outside the limits keeps the gun waiting, and it fires in the first frame the target
// comes within them.
void CMachineGunAIComponent::PauseStep(int elapsedMs, bool final) {
    m_pauseLeft -= elapsedMs;
    const bool aimed = AimAtTarget(elapsedMs);
    if (!final || m_pauseLeft >= 0) {
        return;
    }
    if (m_aiManned && m_target.Get() != nullptr) {
        if (aimed && m_gunState != GUN_FIRING) {
            ChangeGunState(GUN_FIRING);
        }
    } else {
        ChangeGunState(GUN_IDLE);
    }
}

// --- Aim and shots ---------------------------------------------------------------------------------------

bool CMachineGunAIComponent::AimAtTarget(int elapsedMs) {
    const CGameObject* target = m_target.Get();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    const CComponentMachineGunAI* data = GetGunData();
    if (target == nullptr || !m_pivot || !node || data == nullptr) {
        return false;
    }
    // The pivot's absolute position and the gun's transform are read below, and both must match
    // where the gun is now.
    node->updateAbsolutePositionTree(false);
    const vector3df aim = target->GetPosition() + vector3df(0.0f, 0.0f, kChestShare * target->GetCollisionHeight());
    vantor::core::matrix4 toGun;
    node->getAbsoluteTransformation().getInverse(toGun);
    vector3df offset = aim - m_pivot->getAbsolutePosition();
    // The offset is already relative to the pivot, so only the inverse's rotation is applied. This
    // includes any tilt of the mount.
    toGun.rotateVect(offset);
    float yaw = 0.0f;
    float pitch = 0.0f;
    YawPitchOf(offset, yaw, pitch);
    // The wanted angles are tested, not the current ones: with a yaw limit of 60, a target at 70
    // is refused even if the gun stands at 58.
    if (pitch < m_pitchMin || pitch > m_pitchMax || std::fabs(yaw) > m_yawLimit) {
        return false;
    }
    // TurnRate is in degrees per millisecond: 0.1 over a 16 ms frame allows 1.6 degrees on each
    // axis.
    const float step = static_cast<float>(elapsedMs) * data->TurnRate;
    m_yaw = std::clamp(WrapDegrees(StepTowards(m_yaw, yaw, step)), -m_yawLimit, m_yawLimit);
    m_pitch = std::clamp(WrapDegrees(StepTowards(m_pitch, pitch, step)), m_pitchMin, m_pitchMax);
    ApplyAim();
    return true;
}

// Tests the limits without turning the gun. It uses only the owner's heading, so unlike
// AimAtTarget it ignores tilt. A null target is out of the arc.
bool CMachineGunAIComponent::IsInArc(const CGameObject* target) const {
    if (target == nullptr || !m_pivot) {
        return false;
    }
    const vector3df aim = target->GetPosition() + vector3df(0.0f, 0.0f, kArcShare * target->GetCollisionHeight());
    vector3df offset = aim - m_pivot->getAbsolutePosition();
    // Turned by minus the gun's heading.
    const float heading = -m_owner->GetRotation().Z / kGunRadToDeg;
    // With the gun at heading 90, a target offset of (-1, 0) turns into (0, 1), which YawPitchOf
    // reads as yaw 0, straight ahead.
    offset = vector3df(offset.X * std::cos(heading) - offset.Y * std::sin(heading),
                       offset.X * std::sin(heading) + offset.Y * std::cos(heading), offset.Z);
    float yaw = 0.0f;
    float pitch = 0.0f;
    YawPitchOf(offset, yaw, pitch);
    return pitch >= m_pitchMin && pitch <= m_pitchMax && std::fabs(yaw) <= m_yawLimit;
}

// Both attacks launch through here, so their shots share the kind, weapon id, range and user. The
// user is null when nobody holds the gun.
void CMachineGunAIComponent::Launch(int32_t templateId, const vector3df& from, const vector3df& to) {
    LaunchPooledShot(templateId, from, to, SShotParams{kGunShotKind, m_user.Get(), kGunWeaponId, kGunRange});
}

void CMachineGunAIComponent::FireShot() {
    const CComponentMachineGunAI* data = GetGunData();
    if (m_shotCooldown > 0 || data == nullptr || !m_pivot) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNode>& from = m_muzzle ? m_muzzle : m_pivot;
    // The shot starts at the muzzle but ends on the pivot's line. A muzzle 30 off that line gives
    // a path 15 off it halfway and 0 at full range.
    Launch(data->ShotTemplate, from->getAbsolutePosition(), m_pivot->getAbsolutePosition() + m_aimDir * kGunRange);
    // The cooldown is set, not added to, so time overshot is dropped. With an interval of 100 and
    // 16 ms frames, the next shot comes 7 frames later, after 112 ms.
    m_shotCooldown = data->ShotInterval;
}

// Fires along the current aim without testing the limits; Update asks only that a target exists.
// The shot starts at the pivot rather than the muzzle.
void CMachineGunAIComponent::SecondAttack() {
    const CComponentMachineGunAI* data = GetGunData();
    const CLevel* level = GetLevel();
    if (data == nullptr || !m_pivot) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySound3D(sound->GetSoundId(data->SecondAttackSound.c_str()), m_owner->GetPosition(), 0, 0);
    }
    const vector3df start = m_pivot->getAbsolutePosition();
    vector3df end = start + m_aimDir * kGunRange;
    vector3df hit;
    vector3df normal;
    constexpr uint16_t kSecondRayGroup = 1;
    // Leaves out three group bits and gives 0x7EF7. The cast is needed because the complement is
    // taken on a wider unsigned type.
    constexpr uint16_t kSecondRayMask = static_cast<uint16_t>(~(0x8u | 0x100u | 0x8000u));
    // A hit shortens the shot to the hit point. Without a level or a hit it goes the full range.
    if (level != nullptr && level->RayCast(start, end - start, hit, normal, kSecondRayGroup, kSecondRayMask)) {
        end = hit;
    }
    Launch(data->SecondShotTemplate, start, end);
}

// --- Save state ------------------------------------------------------------------------------------------

void CMachineGunAIComponent::SaveState(CDataStream& stream) {
    const vector3df& position = m_owner->GetPosition();
    stream.WriteFloat(position.X);
    stream.WriteFloat(position.Y);
    stream.WriteFloat(position.Z);
    stream.WriteInt(m_owner->GetZone() != nullptr ? m_owner->GetZone()->GetId() : -1);
    const CGameObject* mount = m_owner->GetParentObject();
    stream.WriteInt(mount != nullptr ? mount->GetId() : -1);
    if (mount != nullptr) {
        const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
        const vantor::scene::ISceneNode* parent = node ? node->getParent() : nullptr;
        // With a mount a string is written even when the parent node has no name, because
        // LoadState reads one for each mount id other than -1.
        stream.WriteString(parent != nullptr && parent->getName() != nullptr ? parent->getName() : "");
    }
}

void CMachineGunAIComponent::LoadState(CDataStream& stream) {
    vector3df position;
    position.X = stream.ReadFloat();
    position.Y = stream.ReadFloat();
    position.Z = stream.ReadFloat();
    const int32_t zoneId = stream.ReadInt();
    const int32_t mountId = stream.ReadInt();
    // Set before the mount is looked up, so the gun already has a place if linking fails.
    m_owner->SetPosition(position);
    CLevel* level = GetLevel();
    if (CZone* zone = level != nullptr ? level->GetZoneManager()->FindZone(zoneId) : nullptr) {
        m_owner->SetZone(zone);
    }
    // No node name was written in this case; reading one would consume data that belongs to
    // whatever follows.
    if (mountId == -1) {
        return;
    }
    vantor::core::stringc nodeName;
    // Read before any lookup that can fail, so the stream ends up in the right place even when the
    // mount is missing.
    stream.ReadString(&nodeName);
    CGameObject* mount = level != nullptr ? level->FindObject(mountId) : nullptr;
    vantor::scene::ISceneNode* mountNode = mount != nullptr ? mount->GetSceneNode().get() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> seat =
        mountNode != nullptr ? FindNodeByName(nodeName.c_str(), mountNode) : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (!seat || !node) {
        bkf::Printf("machine gun %d: mount %d or its node \"%s\" is missing; the gun stays where it was saved",
                m_owner->GetId(), mountId, nodeName.c_str());
        return;
    }
    m_owner->LinkToParent(*mount, seat);
    // Once linked, the position is relative to the seat. Zeroing it and the rotation puts the gun
    // exactly on the seat, wherever the mount now stands, in place of the saved position.
    node->setPosition(vector3df());
    node->setRotation(vantor::core::quaternion());
    node->updateAbsolutePositionTree(false);
}
