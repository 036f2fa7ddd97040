// The player's view: the look controls, the quick turn, look-at turns, auto-levelling and whether the view
// aims at a point.
#include "Player/PlayerComponent.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"

#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The look stick's rate turns the yaw by this many degrees per unit and millisecond.
constexpr float kLookRateDegrees = -0.02f;
constexpr float kRateSnap = 0.001f;
constexpr float kLevelDegreesPerRadian = 57.2957763671875f;
// IsAimedAt: the farthest point (squared), the cone's sine and tangent (4 degrees), and the ray's filter.
constexpr float kAimedAtRangeSq = 2025.0f;
constexpr float kAimedAtSin = 0.06975647f;
constexpr float kAimedAtTan = 0.06992681f;
// The half width (radians) of the view without a camera.
constexpr float kDefaultViewHalfWidth = 0.7853982f;
constexpr uint16_t kAimedAtGroup = 1;
// The conversion to 16 bits wraps modulo 65536, so the mask's value is 65536 - 35289 = 30247.
constexpr uint16_t kAimedAtMask = static_cast<uint16_t>(-35289);

} // namespace

void PlayerComponent::UpdateInput(int elapsedMs) {
    CPlayerControlHandler::UpdateInput(elapsedMs);
    // A cancel is used up first and leaves the jump press alone for this tick. Otherwise the first
    // press in the air is swallowed and sets the latch; while the latch is set, further presses
    // pass through.
    if (jumpCancel) {
        jumpCancel = false;
    } else if (jumpPressed && m_movementState == kMovementAirborne && !m_airJumpLatch) {
        m_airJumpLatch = true;
        jumpPressed = false;
    }
    UpdateQuickTurn();
    // A turn from LookAtPoint owns the view until UpdateTurn ends it. The quick turn does not set
    // this flag.
    if (!m_turnScripted) {
        UpdateLook(elapsedMs);
    }
    UpdateMovementInput(elapsedMs);
}

void PlayerComponent::UpdateQuickTurn() {
    if (!doubleTapped) {
        return;
    }
    // Cleared before the checks below, so a refused double tap does not start a turn later.
    doubleTapped = false;
    // A second double tap during the quick turn is ignored.
    if (m_movementState == kMovementScriptedTurn || !PlayerQuickTurnEnabled() || m_turnScripted) {
        return;
    }
    vector3df ahead = m_owner->GetForwardAxis();
    ahead.normalize();
    // The opposite yaw at the same pitch.
    const vector3df back(-ahead.X, -ahead.Y, ahead.Z);
    // The turn is stored as a point to look at, so UpdateTurn carries out quick turns and
    // LookAtPoint turns in the same way.
    m_turnTarget = GetEyePoint() + back * kQuickTurnDistance;
    m_turnTimeLeft = kQuickTurnMs;
    m_turnTimeTotal = kQuickTurnMs;
    lookHoldReload = 0;
    m_turnStarted = false;
    m_turnScripted = false;
    SetMovementState(kMovementScriptedTurn);
}

void PlayerComponent::UpdateLook(int elapsedMs) {
    const vector3df rotation = m_owner->GetRotation();
    // The absolute yaw is applied once, before the rate turns the view further in the same tick.
    if (lookTargetsValid) {
        m_owner->SetRotation(rotation.X, rotation.Y, targetYaw);
        lookTargetsValid = false;
    }
    if (std::fabs(lookRateTarget - lookRate) <= kRateSnap) {
        lookRate = lookRateTarget;
    } else if (lookRateStep != 0.0f) {
        const float next = lookRate + lookRateStep;
        // The rate moves by one step per call and stops at the target: from 0 to 1 by 0.3 it goes
        // 0.3, 0.6, 0.9, 1. A step that points away from the target also lands on it at once.
        lookRate = (lookRateStep > 0.0f) == (next > lookRateTarget) ? lookRateTarget : next;
    } else {
        lookRate = lookRateTarget;
    }
    const float maxPitch = config != nullptr ? static_cast<float>(config->maxPitch) : 90.0f;
    // A pitch rate takes precedence over a pending pitch step. Both are added per call, not scaled
    // by the elapsed time.
    if (pitchRate != 0.0f) {
        const float pitch = std::clamp(m_owner->GetRotation().X + pitchRate, -maxPitch, maxPitch);
        m_owner->SetRotation(pitch, m_owner->GetRotation().Y, m_owner->GetRotation().Z);
    } else if (pitchStep != 0.0f) {
        float pitch = m_owner->GetRotation().X + pitchStep;
        // The step stops at the target.
        if ((pitchStep > 0.0f && pitch >= targetPitch) || (pitchStep < 0.0f && pitch <= targetPitch)) {
            pitch = targetPitch;
            pitchStep = 0.0f;
        }
        m_owner->SetRotation(std::clamp(pitch, -maxPitch, maxPitch), m_owner->GetRotation().Y,
                             m_owner->GetRotation().Z);
    }
    if (lookRate != 0.0f) {
        m_owner->RotateZ(lookRate * static_cast<float>(elapsedMs) * kLookRateDegrees);
    }
    SyncAngles();
}

// Only stores the turn; UpdateTurn rotates the player. With 0 ms the view reaches the point on the
// next UpdateTurn. Clearing lookHold keeps earlier look input from delaying it.
void PlayerComponent::LookAtPoint(const vector3df& point, int32_t ms) {
    m_turnTarget = point;
    m_turnTimeLeft = ms;
    m_turnTimeTotal = ms;
    lookHold = 0;
    lookHoldReload = 0;
    m_turnStarted = false;
    m_turnScripted = true;
    if (ms < 0) {
        pitchStep = 0.0f;
    }
}

void PlayerComponent::UpdateTurn(int elapsedMs) {
    lookHold -= elapsedMs;
    // A negative time left means that no turn is pending; lookHold has still counted down.
    if (m_turnTimeLeft < 0) {
        return;
    }
    // An automatic turn waits while the player's own look input holds it.
    if (lookHold > 0 && m_movementState != kMovementScriptedTurn) {
        return;
    }
    if (!m_turnStarted) {
        m_turnStarted = true;
        if (m_weapons && m_weapons->IsAimingThroughSights() && !m_turnScripted) {
            // Leads the target by one tick of movement, once per turn: a speed of 5 over 20 ms
            // shifts it by 0.1.
            m_turnTarget += m_velocity * (static_cast<float>(elapsedMs) * 0.001f);
        }
        // Both ends are fixed on the first tick, so moving during the turn does not change where
        // it ends.
        m_owner->GetRotationQuat(m_turnStart);
        m_turnEnd = LookRotationFromDirection(m_turnTarget - GetEyePoint(), m_turnStart);
        pitchStep = 0.0f;
    }
    m_turnTimeLeft -= elapsedMs;
    // A turn of 0 ms (or one whose time ran out) ends at once.
    if (m_turnTimeLeft < 0 || m_turnTimeTotal <= 0) {
        m_turnTimeLeft = -1;
        m_owner->SetRotationQuat(m_turnEnd);
        if (m_movementState == kMovementScriptedTurn) {
            SetMovementState(m_previousMovementState);
        }
        // Input gathered during the turn is dropped, so the view does not jump when control
        // returns. Zeroing lookIdleMs restarts the auto-level delay.
        if (m_turnScripted) {
            lookTargetsValid = false;
            lookRateTarget = lookRate;
            pitchStep = 0.0f;
            pitchRate = 0.0f;
            lookIdleMs = 0;
            m_turnScripted = false;
        }
    } else {
        quaternion rotation;
        // The end comes first because the weight is the share of time left: with 75 of 300 ms left
        // it is 0.25 toward the start, so three quarters of the turn are done.
        rotation.slerp(m_turnEnd, m_turnStart,
                       static_cast<float>(m_turnTimeLeft) / static_cast<float>(m_turnTimeTotal));
        m_owner->SetRotationQuat(rotation);
    }
    SyncAngles();
}

void PlayerComponent::UpdateAutoLevel(int elapsedMs) {
    // Zero idle time marks fresh look input, after which the level pitch has to be measured again.
    if (lookIdleMs == 0) {
        m_levelPitchKnown = false;
    }
    lookIdleMs += elapsedMs;
    const CComponentPlayerComponent* data = Data();
    if (data == nullptr || !PlayerAutoLevelingOn()) {
        return;
    }
    if (m_weapons && m_weapons->IsAimingThroughSights()) {
        // Aiming through the sights counts as looking, so the full delay runs again afterwards.
        lookIdleMs = 0;
        return;
    }
    if (static_cast<float>(lookIdleMs) <= data->AutoLevelDelay) {
        return;
    }
    if (!m_levelPitchKnown) {
        // The signed angle between the view and the ground plane under the player.
        vector3df view = m_owner->GetForwardAxis();
        view.normalize();
        // Removing the part along the normal leaves the view's direction on the ground plane.
        // Nothing is left when looking straight along the normal; the angle then stays 0 and the
        // pitch is kept.
        vector3df flat = view - m_groundNormal * view.dotProduct(m_groundNormal);
        float angle = 0.0f;
        if (flat.getLengthSQ() > 0.0f) {
            flat.normalize();
            angle = std::acos(std::clamp(flat.dotProduct(view), -1.0f, 1.0f)) * kLevelDegreesPerRadian;
            if (view.dotProduct(m_groundNormal) < 0.0f) {
                angle = -angle;
            }
        }
        // On flat ground a pitch of 30 gives an angle of 30 and a level pitch of 0; facing up a 10
        // degree slope the angle is 20 and the level pitch 10. It is held until the next look
        // input.
        m_levelPitch = m_owner->GetRotation().X - angle;
        m_levelPitchKnown = true;
    }
    float delta = m_levelPitch - m_owner->GetRotation().X;
    // Takes the short way round: from 170 to -170 the difference of -340 becomes 20.
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    const float step = data->AutoLevelSpeed * static_cast<float>(elapsedMs) * 0.001f;
    m_owner->RotateX(std::clamp(delta, -step, step));
    // A pitch step left over would pull against the levelling in UpdateLook.
    pitchStep = 0.0f;
    SyncAngles();
}

// Returns half the view's horizontal angle in radians. The aim may have any length, even zero, so
// callers check and normalize it.
float PlayerComponent::ViewApexAndAim(vector3df& apex, vector3df& aim) const {
    apex = GetEyePoint();
    aim = m_owner->GetForwardAxis();
    float halfWidth = kDefaultViewHalfWidth;
    const CLevel* level = GetLevel();
    if (level != nullptr && level->GetCamera() != nullptr && level->GetCamera()->GetCameraNode()) {
        const auto& node = level->GetCamera()->GetCameraNode();
        apex = node->getAbsolutePosition();
        aim = node->getTarget() - apex;
        // Turns the vertical field of view into the horizontal half angle: 60 degrees at an aspect
        // of 1.5 gives atan(0.577 * 1.5), about 41 degrees.
        halfWidth = std::atan(std::tan(node->getFovy() * 0.5f) * node->getAspect());
    }
    return halfWidth;
}

bool PlayerComponent::IsPointInView(const vector3df& point, float size) const {
    vector3df apex;
    vector3df aim;
    const float halfWidth = ViewApexAndAim(apex, aim);
    if (aim.getLengthSQ() == 0.0f) {
        return false;
    }
    aim.normalize();
    const vector3df toPoint = point - apex;
    const float along = aim.dotProduct(toPoint);
    // The range is 45 units, compared squared; points beside or behind the apex are out of view.
    if (toPoint.getLengthSQ() > kAimedAtRangeSq || along <= 0.0f) {
        return false;
    }
    // The cone of the view's half width, widened on every side by the size of what is seen.
    const float across = (toPoint - aim * along).getLength();
    // With a half width of 45 degrees, a point 10 units ahead with size 1 may lie up to 11 units
    // off the axis.
    return across <= along * std::tan(halfWidth) + size;
}

bool PlayerComponent::IsAimedAt(const vector3df& point, float radius) const {
    vector3df apex;
    vector3df aim;
    ViewApexAndAim(apex, aim);
    CLevel* level = GetLevel();
    if (aim.getLengthSQ() == 0.0f) {
        return false;
    }
    aim.normalize();
    const vector3df toPoint = point - apex;
    if (toPoint.getLengthSQ() > kAimedAtRangeSq || aim.dotProduct(toPoint) < 0.0f) {
        return false;
    }
    // The cone's apex moves back so that its 4 degrees open to the radius at the point.
    const vector3df moved = apex - aim * (radius / kAimedAtSin + 3.0f);
    const vector3df fromMoved = point - moved;
    const float along = fromMoved.dotProduct(aim);
    if (along <= 0.0f) {
        return false;
    }
    const float across = (fromMoved - aim * along).getLength();
    if (across > along * kAimedAtTan) {
        return false;
    }
    // Without a level there is nothing to block the view, and the cone alone decides.
    if (level == nullptr) {
        return true;
    }
    vector3df hit;
    vector3df normal;
    // The ray starts at the moved apex and spans the way to the point; a hit means the point is
    // not aimed at.
    return !level->RayCast(moved, fromMoved, hit, normal, kAimedAtGroup, kAimedAtMask);
}
