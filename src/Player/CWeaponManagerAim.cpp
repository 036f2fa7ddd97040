// The weapon manager's aim: the aim rotation and point, the aimed-target record, the aim assist, the
// iron-sight toggle and the physics objects' power scores.
#include "Player/CWeaponManager.h"

#include "Level/CLevel.h"
#include "Math/CapsuleTests.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"

#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The aim-assist record's fields by name (its stream layout keeps them in two float quads and six values).
float HipRadius(const CContainerAutoAimCoefs& c) { return c.values1[0]; }
float AimRadius(const CContainerAutoAimCoefs& c) { return c.values1[1]; }
float SearchStart(const CContainerAutoAimCoefs& c) { return c.values1[2]; }
// Share of the blend spent per second while a target is held; BlendRateFree applies once it is
// gone.
float BlendRateTarget(const CContainerAutoAimCoefs& c) { return c.values1[3]; }
int32_t AcquireDelay(const CContainerAutoAimCoefs& c) { return c.value1; }
float BlendRateFree(const CContainerAutoAimCoefs& c) { return c.value3; }
int32_t ReleaseDelay(const CContainerAutoAimCoefs& c) { return c.value4; }
float HipTurnRate(const CContainerAutoAimCoefs& c) { return c.value5; }
int32_t LookHoldTime(const CContainerAutoAimCoefs& c) { return c.value6; }
float AimTurnRate(const CContainerAutoAimCoefs& c) { return c.values2[1]; }
float SnapAngleH(const CContainerAutoAimCoefs& c) { return c.values2[2]; }
float SnapAngleV(const CContainerAutoAimCoefs& c) { return c.values2[3]; }

// 1 / rate milliseconds; a rate of 0 (or below) asks for no turn.
int32_t TurnTimeOf(float rate) {
    // The quotient is truncated, so a rate of 0.25 gives 4 ms and a rate above 1 also ends up as
    // 0.
    return rate > 0.0f ? static_cast<int32_t>(1.0f / rate) : 0;
}

// The frame time in game time: bullet time stretches it. A scale of 0 leaves the frame time.
int32_t UnscaledElapsed(int elapsedMs) {
    const float scale = PlayerBulletTimeScale();
    // At a scale of 0.5 a 16 ms frame counts as 32 ms. The test also keeps the division away from
    // zero.
    return scale > 0.0f ? static_cast<int32_t>(static_cast<float>(elapsedMs) / scale) : elapsedMs;
}

// The iron-sight snap's frustum: from the eye along the direction, the full openings in degrees, between
// the near and far distances. A point is outside a plane when normal . point + distance > 0.
SViewVolume SnapVolume(const vector3df& eye, vector3df ahead, float openingH, float openingV, float near,
                       float far) {
    constexpr float kDegreesToRadians = 0.017453292f;
    ahead.normalize();
    // Horizontal and perpendicular to ahead, with Z as the up axis: ahead (0, 1, 0) gives side (1,
    // 0, 0). A vertical ahead has no X or Y and gives a zero vector, which the fallback below
    // replaces before it is normalized.
    vector3df side(ahead.Y, -ahead.X, 0.0f);
    if (side.getLengthSQ() < 1e-12f) {
        side = vector3df(1.0f, 0.0f, 0.0f);
    }
    side.normalize();
    const vector3df up = side.crossProduct(ahead);
    const float h = openingH * 0.5f * kDegreesToRadians;
    const float v = openingV * 0.5f * kDegreesToRadians;
    // The normals point out of the volume, each leaning back from ahead by half the opening. For a
    // point at angle t toward side, the first plane's value has the sign of sin(t - h): with a 60
    // degree opening h is 30 degrees, so a point 40 degrees off is outside and one 20 degrees off
    // is inside.
    const vector3df normals[4] = {side * std::cos(h) - ahead * std::sin(h), side * -std::cos(h) - ahead * std::sin(h),
                                  up * std::cos(v) - ahead * std::sin(v), up * -std::cos(v) - ahead * std::sin(v)};
    SViewVolume volume;
    volume.eye = eye;
    // Positive when the depth along ahead is less than near; the next plane is positive when the
    // depth exceeds far.
    volume.planes[0] = {ahead * -1.0f, ahead.dotProduct(eye) + near};
    volume.planes[1] = {ahead, -ahead.dotProduct(eye) - far};
    for (int i = 0; i < 4; ++i) {
        volume.planes[i + 2] = {normals[i], -normals[i].dotProduct(eye)};
    }
    return volume;
}

} // namespace

void CWeaponManager::SetAimOwner(CGameObject* player, const CComponentWeaponManager* data) {
    m_owner = player != nullptr ? player->GetHandle() : ObjectHandle();
    // The coefficient table is replaced only through the manager that is s_instance. Another
    // manager takes the new owner and resets its assist, but leaves the table as it is.
    if (s_instance == this) {
        s_data = data;
    }
    ClearAimAssist();
}

// Returns false and leaves out untouched when there is no current weapon or it has no data, so
// callers test the result before reading a field. A weapon without an object still succeeds, with
// template id -1.
bool CWeaponManager::GetAimWeapon(TAimWeapon& out) const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    const CComponentWeapon* data = weapon != nullptr ? weapon->GetWeaponData() : nullptr;
    if (data == nullptr) {
        return false;
    }
    out.range = data->Range;
    out.noCrosshair = data->NoCrosshair;
    const CGameObject* object = GetCurrentWeaponObject();
    out.objectTemplateId = object != nullptr ? object->GetTemplateId() : -1;
    return true;
}

bool CWeaponManager::CanCurrentWeaponAim() const {
    const CWeaponComponent* weapon = GetCurrentWeapon();
    return weapon != nullptr && weapon->MayAim();
}

void CWeaponManager::AimCurrentWeapon() {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->Aim();
    }
}

void CWeaponManager::UnaimCurrentWeapon(bool animated) {
    if (CWeaponComponent* weapon = GetCurrentWeapon()) {
        if (animated) {
            weapon->Unaim(true);
        } else {
            weapon->ForceUnaim();
        }
    }
}

const CContainerAutoAimCoefs* CWeaponManager::CurrentAimCoefs() const {
    const int32_t level = PlayerAimAssistLevel();
    // Level 0 means no assist here, so entry 0 of the table is not handed out: with three entries,
    // levels 1 and 2 give a record, while 0 and 3 give null.
    if (s_data == nullptr || level <= 0 || static_cast<size_t>(level) >= s_data->autoAimCoefs.size()) {
        return nullptr;
    }
    return &s_data->autoAimCoefs[static_cast<size_t>(level)];
}

int32_t CWeaponManager::GetAimAssistLookHold() const {
    const int32_t level = PlayerAimAssistLevel();
    // Unlike CurrentAimCoefs, this accepts level 0, so the hold time can be read from entry 0
    // while the assist is off.
    if (s_data == nullptr || level < 0 || static_cast<size_t>(level) >= s_data->autoAimCoefs.size()) {
        return 0;
    }
    return LookHoldTime(s_data->autoAimCoefs[static_cast<size_t>(level)]);
}

// Runs once the eye position is set. Either UpdateAimAssist or a plain ray fills m_aimedTarget and
// m_aimPoint, then the shared tail drops targets that may not be aimed at, stores the handle for
// the next call's check and passes the object on to the attacks.
void CWeaponManager::UpdateAim(int elapsedMs, const quaternion& view, vector3df& target, int32_t& turnTime) {
    // A record kept from an earlier frame (the no-ray weapon fills none) may name an object that went.
    if (m_aimedTargetHandle.Get() != m_aimedTarget.object) {
        // The kept pointer is compared but not dereferenced before this, so everything below can
        // use a non-null object.
        m_aimedTarget.object = nullptr;
    }
    const vector3df forward = ForwardOfRotation(view);
    TAimWeapon weapon;
    const bool hasWeapon = GetAimWeapon(weapon);
    const bool noRays = hasWeapon && weapon.objectTemplateId == kNoRayWeaponTemplate;
    const int32_t level = PlayerAimAssistLevel();
    if (level != 0 && !(hasWeapon && weapon.noCrosshair) && CurrentAimCoefs() != nullptr) {
        const auto range = static_cast<int32_t>(hasWeapon ? weapon.range : kMaxAimRange);
        UpdateAimAssist(UnscaledElapsed(elapsedMs), view, target, turnTime, m_aimedTarget, m_eyePosition, m_aimPoint, range,
                        m_aimAssist, IsAimingThroughSights(), noRays);
        m_aimDistanceSq = m_aimPoint.getDistanceFromSQ(m_eyePosition);
    } else {
        m_aimAssist.aimRotation = view;
        const float distance =
            hasWeapon ? std::min(static_cast<float>(static_cast<int32_t>(weapon.range)), kMaxAimRange) : kMaxAimRange;
        m_aimPoint = m_eyePosition + forward * distance;
        // Hides the assist level of the same name inside this branch; the test against 0 further
        // down reads the integer again.
        const CLevel* level = GetLevel();
        if (!noRays && level != nullptr) {
            // Cleared first so that a miss leaves no target. With a no-ray weapon the record from
            // before stays.
            m_aimedTarget = THitRecord();
            CGameObject* player = m_owner.Get();
            CGameObject* const ignore[2] = {player, nullptr};
            if (level->RayCastSegment(m_eyePosition, m_aimPoint - m_eyePosition, m_aimedTarget, kAimRayGroup, kAimRayMask, ignore) &&
                m_aimedTarget.object != nullptr && m_aimedTarget.object->GetComponent(COMPONENT_TARGETABLE)) {
                // The ray names no body: the record holds none.
                m_aimedTarget.bodyIndex = -1;
                m_aimedTarget.body = nullptr;
            }
        }
    }
    if (m_aimedTarget.object != nullptr) {
        // Done before the target is dropped, so at level 0 the aim point rests on the surface hit
        // even if that object is dead or not targetable.
        if (level == 0) {
            m_aimPoint = m_aimedTarget.point;
        }
        if (m_aimedTarget.object->IsDead() || !m_aimedTarget.object->IsTargetableActive()) {
            m_aimedTarget.object = nullptr;
        }
    }
    m_aimedTargetHandle = m_aimedTarget.object != nullptr ? m_aimedTarget.object->GetHandle() : ObjectHandle();
    m_hasAimPoint = true;
    // The weapon's attacks take the object under the aim as their target.
    SetAimTarget(m_aimedTarget.object);
}

void CWeaponManager::UpdateAimAssist(int elapsedMs, const quaternion& view, vector3df& target, int32_t& turnTime,
                                     THitRecord& record, const vector3df& eye, vector3df& aimPoint, int32_t range,
                                     TAimAssistState& state, bool aiming, bool noRays,
                                     CGameObject* alsoIgnore) const {
    // Results go out through the arguments, and the progress between calls lives in state. Without
    // coefficients nothing is written, so the caller's values stay as they were.
    const CContainerAutoAimCoefs* coefs = CurrentAimCoefs();
    const CLevel* level = GetLevel();
    if (coefs == nullptr) {
        return;
    }
    CGameObject* player = m_owner.Get();
    CGameObject* const ignore[3] = {player, alsoIgnore, nullptr};
    const float reach = static_cast<float>(range);

    // Search a capsule ahead of the view.
    const vector3df forward = ForwardOfRotation(view);
    const vector3df far = eye + forward * reach;
    vector3df direction = far - eye;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    SCapsule capsule;
    capsule.start = eye + direction * SearchStart(*coefs);
    capsule.end = far;
    // The search is wider or narrower depending on whether the player looks through the sights.
    capsule.radius = aiming ? AimRadius(*coefs) : HipRadius(*coefs);
    THitRecord found;
    CGameObject* object = nullptr;
    if (level != nullptr && level->PickTargetableObject(found, capsule, player, m_targetClassMask)) {
        object = found.object;
    }
    // Validate: within range and nothing nearer between the eye and the target point.
    if (object != nullptr && found.distanceSq > reach * reach) {
        object = nullptr;
    }
    if (object != nullptr) {
        // Rejects the target only when the ray meets a different object closer than the target
        // point. Hitting the target itself, or something behind the point, keeps it.
        THitRecord probe;
        const vector3df toTarget = found.bodyPoint - eye;
        if (level->RayCastSegment(eye, toTarget, probe, kAimRayGroup, kAimRayMask, ignore) && probe.object != object &&
            probe.distanceSq < toTarget.getLengthSQ()) {
            object = nullptr;
        }
    }
    const int32_t part = object != nullptr ? found.bodyIndex : -1;

    // A new object (or its loss) waits before the aim moves.
    const ObjectHandle seen = object != nullptr ? object->GetHandle() : ObjectHandle();
    if (!(seen == state.lastSeen) && state.timer < 0 && state.blend <= 0.0f) {
        // Starts only when no wait or blend is running, and a change seen meanwhile does not
        // restart it. With a delay of 100 and 16 ms frames, the timer goes 84, 68 and so on to 4,
        // then -12, so the seventh call acts.
        state.timer = object != nullptr ? AcquireDelay(*coefs) : ReleaseDelay(*coefs);
    }
    state.lastSeen = seen;
    bool waiting = false;
    if (state.timer >= 0) {
        state.timer -= elapsedMs;
        if (state.timer > 0) {
            // While waiting, the aim follows the view, and state.target keeps the old object
            // because the block below is skipped.
            state.to = view;
            waiting = true;
        }
    }
    if (!waiting) {
        const bool held = !(state.target == ObjectHandle());
        if (object == nullptr || !object->HasTargetableDataFlag()) {
            state.to = view;
            if (held) {
                state.from = state.aimRotation;
                state.blend = 1.0f;
                // Written when a held target is given up. With nothing held, turnTime and target
                // keep the caller's values.
                turnTime = -1;
            }
        } else {
            if (!(seen == state.target) || part != state.targetPart) {
                // A new object, or another body part of the same one, restarts the blend from
                // where the aim is now, so it does not jump.
                state.blend = 1.0f;
                state.from = state.aimRotation;
                // Makes the view change computed below the identity for this call, so the blend
                // starts from the unturned aim.
                state.previousView = view;
            }
            state.to = LookRotationFromDirection(found.bodyPoint - eye, state.to);
            state.targetOffset = found.bodyPoint - object->GetPosition();
            target = found.bodyPoint;
            turnTime = TurnTimeOf(aiming ? AimTurnRate(*coefs) : HipTurnRate(*coefs));
        }
        state.target = seen;
        state.targetPart = part;
    }

    // Blend from the old aim (1) to the target rotation (0).
    if (state.blend > 0.0f) {
        // Read after state.target was updated, so the rate belongs to the new state. At a rate of
        // 4, a 16 ms frame takes 0.064 off and the whole blend lasts 250 ms.
        const bool tracking = state.target.Get() != nullptr;
        state.blend -= static_cast<float>(elapsedMs) * 0.001f *
                       (tracking ? BlendRateTarget(*coefs) : BlendRateFree(*coefs));
    }
    if (state.blend > 0.0f) {
        // The old aim turns with the view meanwhile.
        const quaternion viewChange = view * state.previousView.getConjugate();
        state.from = viewChange * state.from;
        state.aimRotation.slerp(state.to, state.from, state.blend);
    } else {
        state.aimRotation = state.to;
    }
    // The record still holds the previous result here, which gives the depth of the aim point. It
    // must be read before the record is overwritten below.
    const float distance = record.object != nullptr ? std::sqrt(record.point.getDistanceFromSQ(eye)) : reach;
    aimPoint = eye + ForwardOfRotation(state.aimRotation) * distance;
    state.previousView = view;

    // The record stays untouched, and the aim point keeps the value just computed.
    if (noRays) {
        return;
    }
    if (object == nullptr) {
        record = THitRecord();
        // With no assisted target, a ray along the goal rotation decides what is aimed at, and its
        // hit replaces the computed point. It may hit any object; UpdateAim sorts out the
        // untargetable ones.
        if (level != nullptr &&
            level->RayCastSegment(eye, ForwardOfRotation(state.to) * reach, record, kAimRayGroup, kAimRayMask, ignore)) {
            aimPoint = record.point;
        }
    } else {
        record = found;
    }
}

// Leaves the sights if they are up. Otherwise it first turns the player toward a target in the
// snap frustum, then raises the sights; a missing table, player, level or target skips just the
// turn.
void CWeaponManager::ToggleAim() {
    if (IsAimingThroughSights()) {
        UnaimCurrentWeapon(true);
        return;
    }
    if (!CanCurrentWeaponAim()) {
        return;
    }
    const CContainerAutoAimCoefs* coefs = CurrentAimCoefs();
    CGameObject* player = m_owner.Get();
    const CLevel* level = GetLevel();
    if (coefs != nullptr && player != nullptr && level != nullptr) {
        TAimWeapon weapon;
        const float far = GetAimWeapon(weapon) ? static_cast<float>(static_cast<int32_t>(weapon.range)) : kMaxAimRange;
        // The near plane lies one collision radius ahead of the eye, so closer points fall outside
        // the frustum.
        const float near = player->GetCollisionRadius();
        // The snap frustum looks from the active camera toward its target point.
        vector3df eye = m_eyePosition;
        vector3df ahead = player->GetForwardAxis();
        if (const CGameCamera* camera = level->GetCamera(); camera != nullptr && camera->GetCameraNode()) {
            eye = camera->GetCameraNode()->getAbsolutePosition();
            // The node's target is a point, so the eye is subtracted to get a direction.
            ahead = camera->GetCameraNode()->getTarget() - eye;
        }
        THitRecord hit;
        // SnapVolume normalizes this direction, so a zero one is ruled out first.
        if (ahead.getLengthSQ() > 0.0f &&
            level->PickObjectInVolume(hit, SnapVolume(eye, ahead, SnapAngleH(*coefs), SnapAngleV(*coefs), near, far),
                                      player, m_targetClassMask)) {
            // In multiplayer, a target of class 0 does not turn the player; outside it, any picked
            // target does.
            const bool counts = !GameMpManager::IsMultiplayerGame() || hit.object->GetTargetClass() != 0;
            auto* behaviour = dynamic_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER));
            if (counts && behaviour != nullptr) {
                behaviour->LookAtPoint(hit.bodyPoint, TurnTimeOf(AimTurnRate(*coefs)));
            }
        }
    }
    AimCurrentWeapon();
}

void CWeaponManager::LeaveAim() {
    if (IsAimingThroughSights()) {
        UnaimCurrentWeapon(true);
    }
}

void CWeaponManager::CancelAim() {
    // Takes the forced path without asking whether the sights are up, where LeaveAim checks and
    // animates.
    UnaimCurrentWeapon(false);
}

// Kind 1 writes a single score to out[0]; kind 0 writes a push vector, so out needs room for three
// floats. When it returns false, out is untouched.
bool CWeaponManager::GetPowerInfluence(int32_t kind, const CGameObject& player, const CGameObject& target,
                                       float* out) {
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kLiftRangeSq = 3600.0f;
    constexpr float kPushMaxHeight = 6.0f;
    constexpr float kPushMaxAngle = 0.6981317f;
    constexpr float kPushMinSq = 1.0f;
    constexpr float kPushMaxSq = 256.0f;
    constexpr float kPushFalloffSq = 225.0f;
    constexpr float kPushStrength = 32.0f;
    if (out == nullptr || (kind != 0 && kind != 1)) {
        return false;
    }
    const vantor::core::aabbox3df box = target.GetWorldBoundingBox();
    const vector3df v = (box.MinEdge + box.MaxEdge) * 0.5f - player.GetPosition();
    const vector3df& f = player.GetForwardAxis();
    const float d2 = v.getLengthSQ();
    vector3df n = v;
    // A target centred on the player leaves n zero, which makes the angle a quarter turn instead
    // of dividing by zero.
    if (d2 > 0.0f) {
        n.normalize();
    }
    // Rounding can push the cosine past 1: clamped before acos.
    const float a = std::acos(std::clamp(f.dotProduct(n), -1.0f, 1.0f));
    if (kind == 1) {
        if (d2 > kLiftRangeSq) {
            return false;
        }
        // Nearness adds up to 0.4 and facing up to 1. Straight ahead at distance 30, d2 is 900, so
        // the score is 0.75 * 0.4 + 1 = 1.3.
        out[0] = (1.0f - d2 / kLiftRangeSq) * 0.4f + (1.0f - a / kPi);
        return true;
    }
    // The push reaches targets from 1 to 16 units away, within 6 units of height and about 40
    // degrees of the facing.
    if (std::fabs(v.Z) > kPushMaxHeight || a > kPushMaxAngle || d2 < kPushMinSq || d2 > kPushMaxSq) {
        return false;
    }
    const float ratio = a / kPushMaxAngle;
    // Falls with the square of the angle down to a floor of one half: 20 degrees off gives a ratio
    // of 0.5 and a factor of 0.75.
    const float angleFactor = std::max(0.5f, 1.0f - ratio * ratio);
    // At distance 5 this is 1 - 25 / 225, about 0.89; from roughly 10.6 units on, the floor of one
    // half holds.
    const float distanceFactor = std::max(0.5f, 1.0f - d2 / kPushFalloffSq);
    // Tilt n upward about the horizontal axis across it (Rodrigues' formula; the axis is perpendicular to n).
    const float tilt = std::clamp(3.0f * std::fabs(f.Z), kPi / 10.0f, kPi / 4.0f);
    // The tilt grows with how steeply the player looks up or down, from 18 to 45 degrees. With
    // this order of the cross product, axis x n points upward, so a positive tilt lifts the push.
    vector3df axis = n.crossProduct(vector3df(0.0f, 0.0f, 1.0f));
    if (axis.getLengthSQ() < 1e-12f) {
        // A vertical n has no horizontal axis across it; X is perpendicular to it and keeps
        // normalize away from a zero vector.
        axis = vector3df(1.0f, 0.0f, 0.0f);
    }
    axis.normalize();
    const vector3df tilted = n * std::cos(tilt) + axis.crossProduct(n) * std::sin(tilt);
    // For a target 5 units away and 20 degrees off, the length is 0.89 * 0.75 * 32, about 21. The
    // two floors keep it from falling below 8.
    const vector3df push = tilted * (distanceFactor * angleFactor * kPushStrength);
    out[0] = push.X;
    out[1] = push.Y;
    out[2] = push.Z;
    return true;
}
