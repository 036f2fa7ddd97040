// The weapon's aiming aids: its own aiming ray, the placement preview of placing weapons, the laser beam and the
// laser dot, target lock-on, the aim focus of the depth of field and the crosshair with the scope overlay.
#include "Player/CWeaponComponent.h"

#include "AI/CMechAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/GameTexture.h"
#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Math/GeometryHelpers.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponManager.h"
#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ColladaScene.h"
#include "Render/PostEffects/CPostEffectDepthOfField.h"
#include "Render/ISceneFrameHost.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"

#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using vantor::core::vector3df;

namespace {

// Degrees times this give radians; IsPlacementSpotValid divides by it to go the other way.
constexpr float kAimDegreesToRadians = 0.017453292f;
// The weapon's aiming ray and the aim-focus ray: collision groups and masks.
constexpr uint16_t kWeaponRayGroup = 0x401;
// The negative literals wrap modulo 65536 in the cast, so the physics world receives a plain
// 16-bit pattern: -35097 becomes 30439, which is 0x76E7.
constexpr uint16_t kWeaponRayMask = static_cast<uint16_t>(-35097);
constexpr uint16_t kFocusRayGroup = 1;
// Wraps to 0x7EE7 in the same way.
constexpr uint16_t kFocusRayMask = static_cast<uint16_t>(-33049);
constexpr uint16_t kLaserDotGroup = 1;
// Wraps to 0x7EF7, which differs from the focus mask in the single bit 0x10.
constexpr uint16_t kLaserDotMask = static_cast<uint16_t>(-33033);
// The aim focus's reach without a camera.
constexpr float kFocusDefaultFar = 1000.0f;
// The aim effect.
constexpr int32_t kAimFocusEffect = 8;
// The laser's widths: a beam weapon's and a placer's.
constexpr float kBeamLaserWidth = 0.6f;
constexpr float kPlacerLaserWidth = 0.1f;
constexpr const char* kLaserDatabase = "VQ_LaserBeam.bdae";
constexpr const char* kLaserEffect = "LaserBeam-fx";
// The pulse's speed per ms.
constexpr float kPulseRate = 0.015f;
constexpr int kMaxCrosshairAlpha = 255;

// States in which UpdateAim drops the preview and the laser and does nothing else, so lock-on and
// aim focus stand still as well. States 8, 22 and putting away also refuse an attack in
// StateIdRefusesAttack.
bool HidesAim(int state) {
    return state == 8 || state == CWeaponComponent::kStateGetDown || state == 22 ||
           state == CWeaponComponent::kStatePutAway;
}

// Covers the primary attack states alone. The secondary attack is left out, so a beam weapon's
// laser stays off during it; UpdateCrosshairPulse keeps a wider list of its own.
bool IsFiringState(int state) {
    return state == CWeaponComponent::kStateAttack || state == CWeaponComponent::kStateAttackLoop ||
           state == CWeaponComponent::kStateAttackStop;
}

// Null while there is no frame host, so the result has to be tested before use.
CPostEffectManager* AimPostEffects() {
    ISceneFrameHost* host = GetSceneFrameHost();
    return host != nullptr ? host->GetPostEffectManager() : nullptr;
}

} // namespace

// --- Set-up ----------------------------------------------------------------------------------------------

void CWeaponComponent::BuildPreviewAndLaser() {
    // Calling this again is harmless: the laser and the preview object are each built only while
    // they are absent. m_beamCapable is read below, so UpdateBeamCapable has to run first or a
    // beam weapon gets no laser.
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data == nullptr) {
        return;
    }
    // The beam hangs on the first muzzle, or on the weapon's own node when the model has no such
    // muzzle.
    const vantor::Ptr<vantor::scene::ISceneNode> muzzle =
        !m_muzzleNodes.empty() && m_muzzleNodes[0] ? m_muzzleNodes[0] : m_owner->GetSceneNode();
    // Shared by both kinds of weapon. A weapon holds one laser at most, and a record without a
    // laser texture means that it has none.
    const auto makeLaser = [&](bool scrolling, float width) {
        if (m_laserBeam || data->LaserTexture.empty()) {
            return;
        }
        m_laserBeam = vantor::Ptr<CLaserBeamSceneNode>(new CLaserBeamSceneNode(
            muzzle, scrolling, data->LaserMeshFile.c_str(), kLaserDatabase, kLaserEffect));
        m_laserBeam->SetWidth(width);
        m_laserBeam->SetTexture(LoadGameTexture(data->LaserTexture.c_str(), false).get());
    };
    // A negative template marks a weapon that places nothing. It leaves here, with a laser only if
    // one of its modes is beam capable.
    if (data->PreviewTemplate < 0) {
        if (m_beamCapable) {
            makeLaser(true, kBeamLaserWidth);
        }
        return;
    }
    CGameObjectManager* objects = level != nullptr ? level->GetObjectManager() : nullptr;
    if (!m_previewObject && objects != nullptr) {
        m_previewObject.reset(objects->CreateObject(data->PreviewTemplate, nullptr, nullptr));
        vantor::scene::CSceneManager* scene = GetSceneManager();
        // The preview hangs on the scene root and not on the weapon, because UpdateAim positions
        // it with world coordinates from the ray; under the weapon's node it would be moved a
        // second time.
        if (m_previewObject && m_previewObject->GetSceneNode() && scene != nullptr) {
            scene->getRootSceneNode()->addChild(m_previewObject->GetSceneNode());
        }
        // Stays hidden until UpdateAim has found a surface to put it on.
        if (m_previewObject) {
            m_previewObject->SetNodeVisible(false);
        }
    }
    // The two marker nodes are looked up again on each call. An empty name gives a null node, and
    // a weapon without an invalid node is not refused by PlacementRefuses.
    if (m_previewObject && m_previewObject->GetSceneNode()) {
        vantor::scene::ISceneNode* node = m_previewObject->GetSceneNode().get();
        m_previewValidNode =
            data->PreviewValidNode.empty() ? nullptr : FindNodeByName(data->PreviewValidNode.c_str(), node);
        m_previewInvalidNode =
            data->PreviewInvalidNode.empty() ? nullptr : FindNodeByName(data->PreviewInvalidNode.c_str(), node);
    }
    makeLaser(false, kPlacerLaserWidth);
}

void CWeaponComponent::HidePreviewAndLaser() {
    if (m_previewObject) {
        m_previewObject->SetNodeVisible(false);
    }
    if (m_laserBeam) {
        m_laserBeam->setVisible(false);
    }
}

// The node's own visible flag is the only record of whether the laser is on; no separate state has
// to be kept in step.
bool CWeaponComponent::IsLaserShown() const {
    return m_laserBeam && (m_laserBeam->getFlags() & vantor::scene::ESNF_VISIBLE) != 0;
}

bool CWeaponComponent::IsPreviewValidShown() const {
    return m_previewValidNode && (m_previewValidNode->getFlags() & vantor::scene::ESNF_VISIBLE) != 0;
}

bool CWeaponComponent::IsPreviewInvalidShown() const {
    return m_previewInvalidNode && (m_previewInvalidNode->getFlags() & vantor::scene::ESNF_VISIBLE) != 0;
}

// The verdict lives in the visibility of the invalid marker, as the last UpdateAim left it.
// CanFire and BeamFire ask for it, so changing how the markers are shown also changes when a
// placing weapon may fire.
bool CWeaponComponent::PlacementRefuses() const {
    return IsPreviewInvalidShown();
}

// --- The frame's aim -------------------------------------------------------------------------------------

void CWeaponComponent::UpdateAim(const THitRecord& aim) {
    const int state = GetStateId();
    // This comes before the ray cast, so a weapon being put away costs no physics query.
    if (HidesAim(state)) {
        HidePreviewAndLaser();
        return;
    }
    const CComponentWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data == nullptr) {
        return;
    }

    // The aiming ray.
    bool hit = false;
    // The manager's aim record wins when it names an object. Without one the weapon casts its own
    // ray along its forward axis.
    if (aim.object == nullptr) {
        const vector3df from = m_owner->GetAbsolutePosition();
        // RayCast takes a start and an offset, not an end point, hence the axis scaled by the
        // range.
        const vector3df offset = m_owner->GetForwardAxis() * data->Range;
        vector3df point;
        vector3df normal;
        hit = level != nullptr && level->RayCast(from, offset, point, normal, kWeaponRayGroup, kWeaponRayMask);
        // A miss still gives the laser and the beam an end: the point at full range. The zero
        // normal then says that there is no surface.
        m_rayEnd = hit ? point : from + offset;
        m_rayNormal = hit ? normal : vector3df();
    } else {
        m_rayEnd = aim.point;
    }

    // A placing weapon shows its laser all the time. A beam weapon shows it only while the trigger
    // is armed and a primary attack state plays.
    const bool laserOn = m_previewObject ? true : m_beamCapable && m_fireArmed && IsFiringState(state);

    // The placement spot and its preview.
    bool valid = false;
    // Only a surface found by the weapon's own ray can take a placed object. With an object under
    // the aim, or no hit, valid stays false and the preview is hidden.
    if (aim.object == nullptr && hit) {
        valid = IsPlacementSpotValid(m_rayEnd, m_rayNormal);
        if (m_previewObject) {
            m_previewObject->SetPosition(m_rayEnd);
            vantor::core::quaternion turn;
            // Turns the preview's Z axis onto the surface normal: on level ground it stands
            // unturned, on a vertical wall it is tipped by 90 degrees.
            QuaternionFromTo(turn, vector3df(0.0f, 0.0f, 1.0f), m_rayNormal);
            m_previewObject->SetRotationQuat(turn);
            m_previewObject->SetNodeVisible(true);
        }
    } else if (m_previewObject) {
        m_previewObject->SetNodeVisible(false);
    }

    if (m_laserBeam) {
        m_laserBeam->setVisible(laserOn);
        // The beam is handed its end and the surface's normal by value each frame.
        m_laserBeam->SetTarget(m_rayEnd);
        m_laserBeam->SetClipDirection(m_rayNormal);
    }
    // Exactly one of the two markers is switched on. When the ray found no surface that is the
    // invalid one, so PlacementRefuses also holds back a shot into empty space.
    if (laserOn || m_beamCapable) {
        if (m_previewValidNode) {
            m_previewValidNode->setVisible(valid);
        }
        if (m_previewInvalidNode) {
            m_previewInvalidNode->setVisible(!valid);
        }
    }

    UpdateLockOn(aim);
    UpdateAimFocus(aim);
}

// Tests the slope first, since it is cheap, then looks for walkable ground and nearby objects in
// the active zones. The first obstacle found ends the search.
bool CWeaponComponent::IsPlacementSpotValid(const vector3df& point, const vector3df& normal) const {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return false;
    }
    if (data->PlacementMode == 1) {
        vector3df unit = normal;
        unit.normalize();
        // The angle between the normal and straight up, in degrees: (0, 0, 1) gives 0 and (0.6, 0,
        // 0.8) gives about 36.9. The clamp matters because rounding can push Z just past 1, where
        // acos returns NaN, and a NaN would pass the comparison below.
        const float angle = std::acos(std::clamp(unit.Z, -1.0f, 1.0f)) / kAimDegreesToRadians;
        if (angle > kGroundPlacementMaxAngle) {
            return false;
        }
    }
    CLevel* level = GetLevel();
    const CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    // The object to be placed is the projectile of the current mode; -1 stands for no valid mode
    // and skips the lookup.
    const int32_t shot = IsMode(m_mode) ? data->FireModes[static_cast<size_t>(m_mode)].ProjectileTemplate : -1;
    const auto* collision = library != nullptr && shot >= 0
                                ? ComponentDataCast<CComponentActorsCollision>(
                                      library->GetComponentData(shot, COMPONENT_ACTORS_COLLISION))
                                : nullptr;
    // Without a collision record there is nothing to keep apart, so the slope alone has decided.
    if (collision == nullptr || level->GetZoneManager() == nullptr) {
        return true;
    }
    // A placed object that has a body of its own keeps off the walkable ground and off active objects.
    for (const CZone* zone : level->GetZoneManager()->GetZones()) {
        if (zone == nullptr || !zone->IsActive()) {
            continue;
        }
        if (const CNavMesh* mesh = zone->GetNavMesh()) {
            vector3df projected;
            uint8_t inside = 0;
            const int32_t cell = mesh->FindNearestCell(point, projected, inside);
            // The search yields the nearest cell even if the point lies beside it, so the inside
            // flag is needed as well; a spot next to the mesh is still accepted.
            if (cell >= 0 && inside != 0) {
                return false;
            }
        }
        for (const CGameObject* object : zone->GetObjects()) {
            // The weapon is skipped because it would otherwise block spots close to itself.
            if (object == nullptr || !object->IsActive() || object == m_owner) {
                continue;
            }
            // The two radii are added and compared as squares, which saves a square root. With 1.5
            // and 0.5 the reach is 2: a squared distance of 3.9 is refused, and exactly 4 is
            // accepted.
            const float reach = object->GetCollisionRadius() + collision->radiusScale;
            if (object->GetPosition().getDistanceFromSQ(point) < reach * reach) {
                return false;
            }
        }
    }
    return true;
}

// --- Lock-on ---------------------------------------------------------------------------------------------

bool CWeaponComponent::IsLockOnMode() const {
    const CComponentWeapon* data = GetWeaponData();
    return data != nullptr && IsMode(m_mode) && data->FireModes[static_cast<size_t>(m_mode)].LockOn;
}

// Gives the centre of the locked body, or the object's position if no usable part is known. On
// false the output is left untouched.
bool CWeaponComponent::GetLockedPoint(vector3df& out) const {
    const CGameObject* target = m_lockedTarget.Get();
    if (target == nullptr) {
        return false;
    }
    const auto* targetable = static_cast<const CTargetableComponent*>(target->GetComponent(COMPONENT_TARGETABLE));
    // The stored index is checked against the current list of bodies on each call, so a target
    // with fewer bodies falls back to its position instead of reading past the end.
    if (targetable != nullptr && m_lockedPart >= 0 &&
        static_cast<size_t>(m_lockedPart) < targetable->GetBodies().size()) {
        out = targetable->GetBodies()[static_cast<size_t>(m_lockedPart)]->GetCentre();
        return true;
    }
    out = target->GetPosition();
    return true;
}

// The lock goes in every case, but the allies lose their target only in a lock-on mode.
void CWeaponComponent::ClearLockAndAllies() {
    ClearLock();
    if (IsLockOnMode()) {
        SetAlliesTarget(nullptr);
    }
}

void CWeaponComponent::UpdateLockOn(const THitRecord& aim) {
    const CComponentWeapon* data = GetWeaponData();
    const int state = GetStateId();
    // In these cases the lock is left as it is, neither taken nor dropped: no lock-on time, not
    // aiming, a primary attack in progress, or the second mode outside its own attack state.
    if (data == nullptr || data->LockOnTime < 1 || !m_aiming || (state == kStateAttack && m_mode == 0) ||
        (m_mode == 1 && state != kStateSecondAttack)) {
        return;
    }
    CGameObject* locked = m_lockedTarget.Get();
    if (locked == nullptr && !m_lockedTarget.IsNone()) {
        // The locked object went back to its pool: nothing is locked any more.
        ClearLockAndAllies();
    }
    if (locked != nullptr && locked->IsDead()) {
        // A timer of -1 stops UpdateLockTiming from counting on for a dead target.
        m_lockTimer = -1;
        if (CLevel* level = GetLevel()) {
            level->ClearLockOnTarget();
        }
        if (IsLockOnMode()) {
            SetAlliesTarget(nullptr);
        }
    }
    CGameObject* aimed = aim.object;
    if (aimed != nullptr && aimed == locked) {
        // Still on the locked object.
    } else if (locked != nullptr && aimed == nullptr) {
        vector3df point;
        GetLockedPoint(point);
        vector3df direction = point - m_owner->GetAbsolutePosition();
        direction.normalize();
        // LockOnAngle is the full width of the cone, so half of it is compared: 30 degrees gives
        // cos 15, about 0.966. A larger dot product means a smaller angle, hence the test for at
        // least that value.
        const float cone = std::cos(static_cast<float>(data->LockOnAngle) * 0.5f * kAimDegreesToRadians);
        const bool inside = direction.dotProduct(m_owner->GetForwardAxis()) >= cone;
        // With nothing under the aim, a lock survives inside the cone only while hold time is
        // left. A lock-on mode needs no hold time.
        if (!(inside && (m_lockHold > 0 || IsLockOnMode()))) {
            ClearLockAndAllies();
            m_lockHold = -1;
        }
    } else if (IsLockOnMode()) {
        // A lock-on mode takes no lock from aiming. Its lock comes from Shoot, so aiming at
        // another object just drops the present one.
        ClearLockAndAllies();
    } else if (aimed != nullptr) {
        const auto* targetable = static_cast<const CTargetableComponent*>(aimed->GetComponent(COMPONENT_TARGETABLE));
        if (targetable != nullptr && targetable->IsLockOnTarget()) {
            // The part is kept as the index of the hit body, looked up through the target's handle each time.
            int32_t part = -1;
            const auto& bodies = targetable->GetBodies();
            for (size_t i = 0; i < bodies.size(); ++i) {
                // Bodies are compared by address with the one the aim ray hit; a body that belongs
                // to no part leaves the index at -1.
                if (bodies[i].get() == aim.body) {
                    part = static_cast<int32_t>(i);
                }
            }
            if (part < 0) {
                // Without the part that was hit there is no point to put the marker on.
                ClearLockAndAllies();
            } else {
                // Handle and part must be stored before GetLockedPoint is called, because it reads
                // both. The timer at 0 starts the count in UpdateLockTiming.
                m_lockedTarget = aimed->GetHandle();
                m_lockedPart = part;
                m_lockTimer = 0;
                vector3df point;
                GetLockedPoint(point);
                if (CLevel* level = GetLevel()) {
                    level->SetLockOnTarget(aimed, point, static_cast<float>(data->LockOnTime));
                }
            }
        }
    }
    // Worked out last, after the lock may have been taken or cleared. UpdateLockTiming uses it to
    // choose between renewing the hold time and running it down.
    m_lockedOnAim = aimed != nullptr && aimed == m_lockedTarget.Get();
}

// Turns a fresh lock into a full one once LockOnTime has passed, and keeps the grace period that
// lets the aim slip off the target for a moment.
void CWeaponComponent::UpdateLockTiming(int elapsedMs) {
    const CComponentWeapon* data = GetWeaponData();
    if (data == nullptr || data->LockOnTime < 0) {
        return;
    }
    if (m_lockTimer >= 0) {
        m_lockTimer += elapsedMs;
        const int state = GetStateId();
        // The time must be exceeded, not just reached. With 500 ms and frames of 16 ms, frame 31
        // stands at 496 and frame 32, at 512, completes the lock. Outside idle and walk the timer
        // runs on and the lock completes on return.
        if (m_lockTimer > data->LockOnTime && (state == kStateIdle || state == kStateWalk)) {
            CLevel* level = GetLevel();
            // The timer stays above the limit afterwards, so this test keeps LockTarget from being
            // called again each frame.
            if (level != nullptr && !level->IsTargetLocked()) {
                level->LockTarget();
            }
            if (m_lockedOnAim) {
                m_lockHold = kLockHoldMs;
            }
        }
    }
    // The hold runs down only while the aim is off the target. Once it is used up, UpdateLockOn
    // drops the lock.
    if (!m_lockedOnAim && m_lockHold > 0) {
        m_lockHold -= elapsedMs;
    }
}

// Passes the target to the living members of team 1 in all zones, active or not; null takes their
// target away again.
void CWeaponComponent::SetAlliesTarget(CGameObject* target) {
    CLevel* level = GetLevel();
    if (level == nullptr || level->GetZoneManager() == nullptr) {
        return;
    }
    for (const CZone* zone : level->GetZoneManager()->GetZones()) {
        if (zone == nullptr) {
            continue;
        }
        for (CGameObject* object : zone->GetObjects()) {
            if (object == nullptr || object->IsDead() || object->GetTeam() != 1) {
                continue;
            }
            // Both kinds of AI are tried on each object, and an object with neither is simply
            // passed over.
            if (auto* npc = dynamic_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC))) {
                npc->ChangeTarget(target);
            }
            if (auto* mech = dynamic_cast<CMechAIComponent*>(object->GetComponent(CMechAIComponent::kTypeId))) {
                mech->SetTarget(target);
            }
        }
    }
}

// --- The frame's crosshair pulse and laser dot -------------------------------------------------------------

void CWeaponComponent::UpdateCrosshairPulse(int elapsedMs) {
    const int state = GetStateId();
    const bool firing = state == kStateAttack || state == kStateSecondAttack || state == kStateAttackLoop ||
                        state == kStateAttackStop || state == 40;
    const float maximum = GetMaxSpread();
    // The pulse runs only while the spread sits at its maximum. A maximum of zero is excluded,
    // since a weapon without spread would match it at once and pulse on every attack.
    if (firing && std::fabs(maximum) > 1e-6f && std::fabs(m_spread - maximum) <= 1e-6f) {
        // The target flips only at the exact ends, which makes the value swing between 0 and 1. In
        // between, the present direction is kept.
        if (m_crosshairPulse == 0.0f) {
            m_pulseTarget = 1.0f;
        } else if (m_crosshairPulse == 1.0f) {
            m_pulseTarget = 0.0f;
        }
    } else {
        m_pulseTarget = 0.0f;
    }
    // At 16 ms the step is 0.24, so a rise passes 0.24, 0.48, 0.72 and 0.96 and ends at 1 in the
    // fifth frame.
    const float step = static_cast<float>(elapsedMs) * kPulseRate;
    if (m_crosshairPulse < m_pulseTarget) {
        // Stopping exactly on the target is essential: an overshoot would miss the equality tests
        // above and the swing would not turn round.
        m_crosshairPulse = std::min(m_crosshairPulse + step, m_pulseTarget);
    } else if (m_crosshairPulse > m_pulseTarget) {
        m_crosshairPulse = std::max(m_crosshairPulse - step, m_pulseTarget);
    }
    m_crosshairPulse = std::clamp(m_crosshairPulse, 0.0f, 1.0f);
}

void CWeaponComponent::UpdateLaserDot() {
    const CComponentWeapon* data = GetWeaponData();
    const int state = GetStateId();
    if (data == nullptr || !data->LaserDot ||
        !(state == kStateAttack || state == kStateAttackLoop || state == kStateAimedReloadable)) {
        return;
    }
    auto* effects = static_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS));
    CLevel* level = GetLevel();
    // The dot starts at the primary muzzle; a weapon without one shows no dot.
    if (effects == nullptr || level == nullptr || m_muzzleNodes.empty() || !m_muzzleNodes[0]) {
        return;
    }
    // The absolute position is cached in the node, so it is refreshed first; otherwise the ray
    // would start from an outdated muzzle.
    UpdateNodeAbsoluteTransform(m_muzzleNodes[0].get());
    const vector3df from = m_muzzleNodes[0]->getAbsolutePosition();
    const vector3df to = GetAimPoint();
    vector3df point;
    vector3df normal;
    // The ray ends at the aim point. With nothing in between there is no surface for the dot, and
    // the effect in slot 0 is hidden.
    if (!level->RayCast(from, to - from, point, normal, kLaserDotGroup, kLaserDotMask)) {
        effects->HideEffect(0);
        return;
    }
    vector3df back = from - point;
    const float distance = back.getLength();
    // A muzzle touching the surface gives a zero length, which must not be divided by.
    if (distance > 0.0f) {
        back = back * (1.0f / distance);
    }
    // The dot is lifted off the surface towards the muzzle. The lift is capped by the distance, so
    // it cannot end up behind the muzzle when the surface is very close.
    effects->ShowEffectAt(0, point + back * std::min(distance, kLaserDotLift), normal);
}

// --- Aim focus -------------------------------------------------------------------------------------------

void CWeaponComponent::UpdateAimFocus(const THitRecord& aim) {
    CLevel* level = GetLevel();
    CPostEffectManager* effects = AimPostEffects();
    const DeviceOptions* options = DeviceOptions::GetInstance();
    // Missing device options count as permission; only options that exist with the lowest bit
    // cleared switch the focus off.
    if (!m_aiming || level == nullptr || effects == nullptr || (options != nullptr && (options->postEffects & 1) == 0)) {
        return;
    }
    auto* focus = dynamic_cast<CPostEffectDepthOfField*>(effects->GetEnabledEffect(kAimFocusEffect));
    vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera().get() : nullptr;
    // The near distance is a divisor below, so a camera reporting zero is turned away together
    // with a missing effect or camera.
    if (focus == nullptr || camera == nullptr || camera->getZNear() == 0.0f) {
        return;
    }
    const float farValue = camera->getZFar();
    vector3df point = aim.point;
    // Without an aimed object a ray as long as the camera's far distance finds the focus, and a
    // miss focuses on its end.
    if (aim.object == nullptr) {
        const vector3df from = m_owner->GetAbsolutePosition();
        const vector3df offset = m_owner->GetForwardAxis() * farValue;
        vector3df normal;
        if (!level->RayCast(from, offset, point, normal, kFocusRayGroup, kFocusRayMask)) {
            point = from + offset;
        }
    }
    // Near 1 and far 101 give q = 101, a = -50 and b = 51.
    const float q = farValue / camera->getZNear();
    const float a = (1.0f - q) * 0.5f;
    const float b = (1.0f + q) * 0.5f;
    const vantor::core::matrix4 transform = camera->getProjectionMatrix() * camera->getViewMatrix();
    const float* m = transform.M;
    // The matrix is stored by columns, so elements 2, 6, 10 and 14 form the row for depth and 3,
    // 7, 11 and 15 the row for w. X and Y on the screen are not needed and not computed.
    float depth = m[2] * point.X + m[6] * point.Y + m[10] * point.Z + m[14];
    const float w = m[3] * point.X + m[7] * point.Y + m[11] * point.Z + m[15];
    if (w != 0.0f) {
        depth /= w;
    }
    focus->depthFactor = vector3df(1.0f, a, b);
    // With a = -50 and b = 51, a depth of 1 gives 1 and so a focus1 of 1; a depth of 0 gives 26
    // and about 0.038. On zero the former focus1 is kept.
    const float denominator = a * (depth + 1.0f) * 0.5f + b;
    if (denominator != 0.0f) {
        focus->focus1 = 1.0f / denominator;
    }
}

// --- Crosshair -------------------------------------------------------------------------------------------

void CWeaponComponent::UpdateCrosshairFade(const CComponentWeapon& data) {
    // Rushing hides the crosshair for every weapon. Aiming, and the move into it, hides it only if
    // the record does not ask for a crosshair while aiming.
    const bool hidden = (m_aiming && !data.CrosshairWhenAiming) || m_rushing || IsPlaying(STATE_START_RUSH) ||
                        IsPlaying(STATE_AIM_TO_RUSH) || (IsPlaying(STATE_AIM) && !data.CrosshairWhenAiming);
    // Alpha changes by one per millisecond, so a full fade takes 255 ms and a 16 ms frame goes
    // from 255 to 239. A negative frame time counts as zero and cannot reverse the fade.
    const int step = std::max(m_frameElapsedMs, 0);
    m_crosshairAlpha = hidden ? std::max(m_crosshairAlpha - step, 0) : std::min(m_crosshairAlpha + step, kMaxCrosshairAlpha);
}
