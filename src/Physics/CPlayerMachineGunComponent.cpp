/*
 * Puts a player in control of a mounted machine gun, fixed or carried by a car, and returns the
 * player to walking afterwards. AttachToGun stores the gun's handle, through which SetEnabled and
 * the later steps find its weapon and AI component. Each Update turns the gun from the input,
 * fires, moves the player's eye to the gun's camera and then casts the aim ray, so a shot uses the
 * aim point of the Update before. The AI component holds the real yaw and pitch; m_gunYaw and
 * m_gunPitch are copies. Leaving ends in HandBack, which switches this component off and the
 * walking one on.
 */
#include "Physics/CPlayerMachineGunComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The look rate snaps to its target this close.
constexpr float kGunRateSnap = 0.001f;
// The record's values: the spread's ceiling, and how fast it rises while firing and falls afterwards (per s).
constexpr int kSpreadMax = 0;
constexpr int kSpreadRise = 1;
constexpr int kSpreadFall = 2;
// Radians to degrees, and the acos argument's range.
constexpr float kGunRadiansToDegrees = 57.2957763671875f;

// Rounding can push a component of a normalized vector just past 1, for which acos would return
// NaN; the clamp prevents that.
float ClampedAcosDegrees(float value) {
    return std::acos(std::clamp(value, -1.0f, 1.0f)) * kGunRadiansToDegrees;
}

} // namespace

// The control handler receives the addresses of m_gunYaw and m_gunPitch, so those copies must be
// refreshed before it works with them. The base SetEnabled is named explicitly to skip this
// class's own switching steps, which belong to a gun in use.
CPlayerMachineGunComponent::CPlayerMachineGunComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_gunYaw, &m_gunPitch) {
    IComponent::SetEnabled(false);
    if (CHealthComponent* health = Health()) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

// Takes the listeners out again so that the health component keeps no pointer to a destroyed
// object; the input is only unregistered if it is still registered.
CPlayerMachineGunComponent::~CPlayerMachineGunComponent() {
    if (CHealthComponent* health = Health()) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (m_inputRegistered) {
        RegisterInputEvents(false);
    }
}

const CComponentPlayerMachineGunComponent* CPlayerMachineGunComponent::Data() const {
    return dynamic_cast<const CComponentPlayerMachineGunComponent*>(m_data);
}

CHealthComponent* CPlayerMachineGunComponent::Health() const {
    return dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
}

PlayerBaseComponent* CPlayerMachineGunComponent::PlayerBase() const {
    return dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
}

// Handles hits and death through one path: the owner's state decides the branch, not the message.
// A dead owner stops the gun and the weapon in hand, while a living one plays a hit reaction. For
// the three accepted messages the parameter is taken to be a TDamageInfo, or null.
void CPlayerMachineGunComponent::OnMessage(int message, void* parameter) {
    if (message != CHealthComponent::kMessageHit && message != CHealthComponent::kMessageHitInCooldown &&
        message != CHealthComponent::kMessageDied) {
        return;
    }
    if (m_owner->IsDead()) {
        if (CWeaponComponent* gunWeapon = GetGunWeapon()) {
            gunWeapon->SelectFireMode(0, true);
        }
        CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr;
        if (weapons != nullptr) {
            weapons->SetFireMode(0);
            if (CWeaponComponent* inHand = weapons->GetCurrentWeapon()) {
                inHand->PlayAnimation("Death");
                inHand->SetEnabled(false);
            }
        }
        return;
    }
    PlayerBaseComponent* base = PlayerBase();
    if (base != nullptr && parameter != nullptr) {
        base->PlayHitReaction(*static_cast<const TDamageInfo*>(parameter));
    }
}

void CPlayerMachineGunComponent::Init() {
    // Again here: the health component may have come after this one (the set ignores a second entry).
    if (CHealthComponent* health = Health()) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    // Called for its side effect of filling m_walker.
    Walker();
    SetEnabled(false);
}

// A failed search is not remembered, so the next call tries again; callers have to accept null.
PlayerComponent* CPlayerMachineGunComponent::Walker() {
    // Found once; a gun switched on before its object's Init still finds it.
    if (m_walker == nullptr) {
        m_walker = dynamic_cast<PlayerComponent*>(m_owner->GetComponent(COMPONENT_PLAYER));
    }
    return m_walker;
}

void CPlayerMachineGunComponent::Reset() {
    m_weaponId = -1;
    m_previousCarHeight = 0.0f;
    m_previousCarTilt = vantor::core::quaternion();
    m_turnRemaining = 0;
    m_aimAssist = CWeaponManager::TAimAssistState();
    m_leaving = false;
    SetEnabled(false);
}

// Stores a handle instead of the pointer, and GetCamera resolves it anew on each call.
void CPlayerMachineGunComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerMachineGunComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

CMachineGunAIComponent* CPlayerMachineGunComponent::GetGunAI() const {
    const CGameObject* gun = m_gun.Get();
    return gun != nullptr ? dynamic_cast<CMachineGunAIComponent*>(gun->GetComponent(COMPONENT_MACHINE_GUN_AI))
                          : nullptr;
}

CWeaponComponent* CPlayerMachineGunComponent::GetGunWeapon() const {
    const CGameObject* gun = m_gun.Get();
    return gun != nullptr ? dynamic_cast<CWeaponComponent*>(gun->GetComponent(COMPONENT_WEAPON)) : nullptr;
}

// Only records the gun and what belongs to it; input and weapons change in SetEnabled. The gun's
// handle must be set before SyncGunAngles, which reads the angles through it. A null gun clears
// the handles and the nodes and sets the angles to 0.
void CPlayerMachineGunComponent::AttachToGun(CGameObject* gun, int32_t weaponId) {
    m_gun = gun != nullptr ? gun->GetHandle() : ObjectHandle();
    m_weaponId = weaponId;
    m_leaving = false;
    m_gunCamera = nullptr;
    m_fxNode = nullptr;
    const CGameObject* car = CarUnder(gun);
    m_carrier = car != nullptr ? car->GetHandle() : ObjectHandle();
    // Remembered apart from the handle, so that Update can tell a gun that never had a car from
    // one whose car has gone.
    m_onCar = car != nullptr;
    SyncGunAngles();
    if (gun != nullptr && gun->GetSceneNode() != nullptr) {
        m_gunCamera = FindCameraNode(gun->GetSceneNode().get(), nullptr);
        m_fxNode = FindNodeByName(kFxNodeName, gun->GetSceneNode().get());
    }
}

// An id given to AttachToGun wins. With -1 the choice depends on the session: the ordinary default
// outside multiplayer and in game mode 7, the multiplayer default otherwise.
int32_t CPlayerMachineGunComponent::WeaponIdInUse() const {
    if (m_weaponId != -1) {
        return m_weaponId;
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session == nullptr || session->IsGameMode7() ? kDefaultWeaponId : kDefaultMpWeaponId;
}

// Switches between walking and gun control: weapon, AI user, camera node and input all change
// here. A call that changes nothing returns at once, so one exit sends one leave message, and a
// repeated switch-on cannot overwrite m_savedWeapon with the gun's own entry. It does not touch
// the walking component, which HandBack enables.
void CPlayerMachineGunComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    PlayerComponent* walker = Walker();
    if (!enabled && walker != nullptr && session != nullptr) {
        session->SendLeaveGun();
    }
    ResetInput();
    CWeaponComponent* gunWeapon = GetGunWeapon();
    if (gunWeapon != nullptr) {
        gunWeapon->SetEnabled(enabled);
        gunWeapon->SetShooter(m_owner);
    }
    CWeaponManager* weapons = walker != nullptr ? walker->GetWeaponManager() : nullptr;
    const int handWeapon = weapons != nullptr ? weapons->FindWeapon(WeaponIdInUse()) : -1;
    if (weapons != nullptr && handWeapon >= 0) {
        weapons->SetWeaponAvailable(handWeapon, enabled);
    }
    CMachineGunAIComponent* ai = GetGunAI();
    CLevel* level = GetLevel();
    CGameCamera* camera = level != nullptr ? level->GetCamera() : nullptr;
    if (enabled) {
        if (weapons != nullptr) {
            // Must be read before SwitchTo, or HandBack would later return to the gun's weapon
            // instead of the one carried before.
            m_savedWeapon = weapons->GetCurrentIndex();
            if (handWeapon >= 0) {
                weapons->SwitchTo(handWeapon);
            }
            weapons->SetWeaponsVisible(true);
            weapons->SetFireMode(0);
        }
        if (ai != nullptr) {
            ai->SetUser(m_owner);
        }
        // The camera keeps following its node; the player is moved to the gun's camera instead.
        m_savedCameraNode = camera != nullptr ? vantor::Ptr<vantor::scene::ISceneNode>(camera->GetCameraNode())
                                              : vantor::Ptr<vantor::scene::ISceneNode>();
    } else {
        if (gunWeapon != nullptr) {
            // Off the gun the player stands on the ground under the view, when there is ground.
            CPhysicsWorld* physics = CPhysicsWorld::Get();
            // The ray starts one unit above the player's height and runs 10 down: with a height of
            // 1.8 it covers from 2.8 above the player's position to 7.2 below it. Without a hit
            // the player stays put.
            const vector3df view = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight() + 1.0f);
            vector3df ground;
            vector3df normal;
            // The player and the gun are left out, since the ray starts right by them and would
            // otherwise meet them before the ground.
            CGameObject* const ignore[] = {m_owner, m_gun.Get(), nullptr};
            if (physics != nullptr && physics->RayTest(view, view + vector3df(0.0f, 0.0f, -10.0f), ground, normal,
                                                       kGroundRayGroup, kGroundRayMask, ignore)) {
                m_owner->SetPosition(ground);
            }
            gunWeapon->SelectFireMode(0, true);
            gunWeapon->OnMessage(CMachineGunAIComponent::kMessageReleased, nullptr);
        }
        if (ai != nullptr) {
            ai->Release();
        }
        if (camera != nullptr && m_savedCameraNode) {
            camera->FollowNode(m_savedCameraNode, false, true);
        }
        if (weapons != nullptr) {
            weapons->SetFireMode(0);
        }
        // Cleared only after the ground ray, which still needs the gun for its ignore list. From
        // here on GetGunAI and GetGunWeapon return null.
        m_gun = ObjectHandle();
        m_carrier = ObjectHandle();
        m_onCar = false;
        m_aimHit = THitRecord();
        m_aimObject = ObjectHandle();
        m_turnRemaining = 0;
    }
    // Tracked separately from the enabled state, so that each registration is matched by exactly
    // one removal, here or in the destructor.
    if (enabled != m_inputRegistered) {
        RegisterInputEvents(enabled);
        m_inputRegistered = enabled;
    }
    IComponent::SetEnabled(enabled);
}

// Starts the exit but does not finish it: the pitch is sent towards 0 in steps of 1, downwards
// from a positive pitch and upwards otherwise. Update then carries on for as long as a weapon
// switch is pending.
void CPlayerMachineGunComponent::LeaveGun() {
    m_leaving = true;
    const CMachineGunAIComponent* ai = GetGunAI();
    targetPitch = 0.0f;
    pitchStep = ai != nullptr && ai->GetPitch() > 0.0f ? -1.0f : 1.0f;
    if (CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr) {
        weapons->RestoreFireMode();
    }
}

// The immediate exit: it takes a single pitch step and hands back in the same call, without
// waiting for a pending weapon switch as Update does.
void CPlayerMachineGunComponent::FinishLeaving() {
    LeaveGun();
    StepPitch();
    PlaceAtGunCamera();
    HandBack();
}

// The gun is switched off first, because that step takes the gun's entry out of the hand weapons
// and resets the fire mode; only then does the earlier weapon come back and the walker start. A
// negative m_savedWeapon means there is none to return to.
void CPlayerMachineGunComponent::HandBack() {
    SetEnabled(false);
    if (PlayerComponent* walker = Walker()) {
        if (CWeaponManager* weapons = walker->GetWeaponManager(); weapons != nullptr && m_savedWeapon >= 0) {
            weapons->SwitchTo(m_savedWeapon);
        }
        walker->SetEnabled(true);
    }
    m_leaving = false;
}

// Moves the pitch one pitchStep per call, whatever the elapsed time, and stops exactly on
// targetPitch. From 0.4 with a step of -1 and a target of 0 it reaches -0.6, then adds 0.6 back
// and clears pitchStep.
void CPlayerMachineGunComponent::StepPitch() {
    CMachineGunAIComponent* ai = GetGunAI();
    if (ai == nullptr || pitchStep == 0.0f) {
        return;
    }
    const float pitch = ai->GetPitch();
    if ((pitchStep < 0.0f && targetPitch < pitch) || (pitchStep > 0.0f && targetPitch > pitch)) {
        ai->AddPitch(pitchStep);
        const float now = ai->GetPitch();
        if ((pitchStep < 0.0f && targetPitch >= now) || (pitchStep > 0.0f && targetPitch <= now)) {
            ai->AddPitch(targetPitch - now);
            pitchStep = 0.0f;
        }
    }
}

// Copies the AI's angles into the fields the control handler points at. It has to follow whatever
// turns the gun, or the handler would work from old angles.
void CPlayerMachineGunComponent::SyncGunAngles() {
    const CMachineGunAIComponent* ai = GetGunAI();
    m_gunYaw = ai != nullptr ? ai->GetYaw() : 0.0f;
    m_gunPitch = ai != nullptr ? ai->GetPitch() : 0.0f;
}

// Refreshes the angle copies, lets the handler read the input, and applies the result to the AI
// component. The yaw follows a rate scaled by the elapsed time, while the pitch moves by a fixed
// amount per call.
void CPlayerMachineGunComponent::ApplyAim(int elapsedMs) {
    SyncGunAngles();
    CPlayerControlHandler::UpdateInput(elapsedMs);
    CMachineGunAIComponent* ai = GetGunAI();
    if (ai == nullptr) {
        return;
    }
    if (lookTargetsValid) {
        // The AI is turned by differences, so adding the target minus the current yaw sets an
        // absolute angle.
        ai->AddYaw(targetYaw - ai->GetYaw());
        lookTargetsValid = false;
    }
    if (std::fabs(lookRateTarget - lookRate) <= kGunRateSnap) {
        lookRate = lookRateTarget;
    } else if (lookRateStep != 0.0f) {
        const float next = lookRate + lookRateStep;
        // Stops at the target when the step would pass it, in either direction. From 1.8 with a
        // step of 0.5 and a target of 2, next is 2.3 and the rate becomes 2; from 0.2 with a step
        // of -0.5 and a target of 0, next is -0.3 and it becomes 0.
        lookRate = (lookRateStep > 0.0f) == (next > lookRateTarget) ? lookRateTarget : next;
    } else {
        lookRate = lookRateTarget;
    }
    if (pitchRate != 0.0f) {
        ai->AddPitch(pitchRate);
        const float limit = config != nullptr ? static_cast<float>(config->maxPitch) : 90.0f;
        const vector3df rotation = m_owner->GetRotation();
        // Angles above 180 are folded to negative ones before the clamp: 350 becomes -10, where
        // clamping 350 itself would jump to the upper limit.
        const float pitch = rotation.X > 180.0f ? rotation.X - 360.0f : rotation.X;
        m_owner->SetRotation(std::clamp(pitch, -limit, limit), rotation.Y, rotation.Z);
    } else {
        StepPitch();
    }
    ai->AddYaw(static_cast<float>(elapsedMs) * lookRate * kYawRateDegrees);
    SyncGunAngles();
}

// The timers run even for a dead owner; everything after them needs a living one. A lost gun or
// carrier is checked before the leaving state, so an exit under way also ends at once when the gun
// disappears.
void CPlayerMachineGunComponent::Update(int elapsedMs) {
    if (PlayerBaseComponent* base = PlayerBase()) {
        base->UpdateTimers(elapsedMs);
    }
    if (m_owner->IsDead()) {
        return;
    }
    if (m_gun.Get() == nullptr || (m_onCar && m_carrier.Get() == nullptr)) {
        // The gun, or the car carrying it, went away under the player: the player walks again.
        HandBack();
        return;
    }
    if (m_leaving) {
        StepPitch();
        PlaceAtGunCamera();
        const CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr;
        // The hand-over waits for the weapon in hand to finish what it is doing.
        if (weapons != nullptr && weapons->IsSwitchPending()) {
            return;
        }
        HandBack();
        return;
    }
    ApplyAim(elapsedMs);
    StepAssistTurn(elapsedMs);
    FollowCarBody();
    UpdateFire(elapsedMs);
    // The gun has just been turned, so its nodes' absolute transforms are brought up to date
    // before PlaceAtGunCamera and UpdateAimPoint read them.
    for (const CGameObject* object : {m_gun.Get(), m_carrier.Get()}) {
        if (object != nullptr && object->GetSceneNode() != nullptr) {
            object->GetSceneNode()->updateAbsolutePositionTree(true);
        }
    }
    PlaceAtGunCamera();
    UpdateAimPoint(elapsedMs);
}

// Carries out the turn set up by AimAt. lookHold delays it, and the turn's own time only starts to
// run down once the hold is used up.
void CPlayerMachineGunComponent::StepAssistTurn(int elapsedMs) {
    lookHold -= elapsedMs;
    CMachineGunAIComponent* ai = GetGunAI();
    if (ai == nullptr || m_turnRemaining < 1 || lookHold > 0) {
        return;
    }
    m_turnRemaining -= elapsedMs;
    if (m_turnRemaining <= 0) {
        ai->AddYaw(m_turnEndYaw - ai->GetYaw());
        ai->AddPitch(m_turnEndPitch - ai->GetPitch());
    } else {
        // With 50 of 200 ms left f is 0.75, so a turn from 10 to 30 degrees stands at 25.
        // m_turnTotal cannot be 0 here, because AimAt sets it together with m_turnRemaining, which
        // is still positive.
        const float f = 1.0f - static_cast<float>(m_turnRemaining) / static_cast<float>(m_turnTotal);
        ai->AddYaw(m_turnStartYaw + (m_turnEndYaw - m_turnStartYaw) * f - ai->GetYaw());
        ai->AddPitch(m_turnStartPitch + (m_turnEndPitch - m_turnStartPitch) * f - ai->GetPitch());
    }
    SyncGunAngles();
}

// Sets up a timed turn towards a world point and moves nothing itself; StepAssistTurn does the
// turning. A duration of 0 means no turn at all. Without a gun node, or with a transform that
// cannot be inverted, the direction stays in world axes.
void CPlayerMachineGunComponent::AimAt(const vector3df& point, int32_t durationMs, int32_t delayMs) {
    m_turnRemaining = durationMs;
    m_turnTotal = durationMs;
    lookHold = delayMs;
    lookHoldReload = delayMs;
    const CMachineGunAIComponent* ai = GetGunAI();
    m_turnStartYaw = ai != nullptr ? ai->GetYaw() : 0.0f;
    m_turnStartPitch = ai != nullptr ? ai->GetPitch() : 0.0f;
    // The direction in the gun's own frame (rotation only).
    vector3df local = point - (m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()));
    const CGameObject* gun = m_gun.Get();
    if (gun != nullptr && gun->GetSceneNode() != nullptr) {
        vantor::core::matrix4 inverse;
        if (gun->GetSceneNode()->getAbsoluteTransformation().getInverse(inverse)) {
            local = inverse.rotateVect(local);
        }
    }
    local.normalize();
    vector3df flat(local.X, local.Y, 0.0f);
    flat.normalize();
    float endYaw = ClampedAcosDegrees(flat.Y);
    // Yaw is 0 along +Y and grows towards -X. The acos alone cannot tell the sides apart: a
    // direction along +X gives 90 and is turned into -90 here.
    if (flat.X > 0.0f) {
        endYaw = -endYaw;
    }
    // The height above the horizontal: a local.Z of 0 gives 0 degrees and a local.Z of 1 gives 90.
    float endPitch = 90.0f - ClampedAcosDegrees(local.Z);
    while (endYaw > 180.0f) {
        endYaw -= 360.0f;
    }
    while (endPitch < -180.0f) {
        endPitch += 360.0f;
    }
    m_turnEndYaw = endYaw;
    m_turnEndPitch = endPitch;
}

// Takes a signed change, positive while firing and negative while recovering, and keeps the spread
// between 0 and the record's ceiling. Without a record there is no ceiling, so the spread is left
// as it is.
void CPlayerMachineGunComponent::AddSpread(float amount) {
    CWeaponComponent* weapon = GetGunWeapon();
    const CComponentPlayerMachineGunComponent* data = Data();
    if (weapon == nullptr || data == nullptr) {
        return;
    }
    weapon->SetSpread(std::clamp(weapon->GetSpread() + amount, 0.0f, data->values[kSpreadMax]));
}

// Handles a release before any new shot, so a release and a press in the same Update still fire.
// The primary mode goes before the secondary: if both are pressed, fire2Pressed stays set and is
// served by a later Update.
void CPlayerMachineGunComponent::UpdateFire(int elapsedMs) {
    CWeaponComponent* weapon = GetGunWeapon();
    if (weapon == nullptr) {
        return;
    }
    const CComponentPlayerMachineGunComponent* data = Data();
    // The record's value is per second: 2 over 16 ms adds 0.032.
    const float rise = data != nullptr ? static_cast<float>(elapsedMs) * data->values[kSpreadRise] * 0.001f : 0.0f;
    if (fireReleased) {
        weapon->SelectFireMode(0, true);
        if (CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr) {
            weapons->SetFireMode(0);
        }
        fireReleased = false;
    }
    weapon->SetAimPoint(m_aimPoint);
    const bool tapped = firePressed;
    // Holding the button keeps firing only if mode 0 is automatic; otherwise each shot needs a new
    // press.
    const bool held = fireHeld && weapon->IsAutomatic(0);
    if (tapped || held || fire2Pressed) {
        const int mode = tapped || held ? 0 : 1;
        weapon->StartAttack(nullptr, mode);
        m_fireCooldown = kFireCooldownMs;
        AddSpread(rise);
        // Clearing the press makes it count once, and the bark goes out once per press; automatic
        // fire from a held button sends no more of them.
        if (tapped || mode == 1) {
            (mode == 0 ? firePressed : fire2Pressed) = false;
            EvBark bark;
            bark.kind = kFireBarkKind;
            if (GlobalEventManager* events = GlobalEventManager::Get()) {
                events->SendEvent(bark);
            }
        }
        return;
    }
    // Each shot reloads the cooldown, so the spread starts to shrink only after kFireCooldownMs
    // without firing.
    m_fireCooldown -= elapsedMs;
    if (m_fireCooldown <= 0 && data != nullptr) {
        AddSpread(-static_cast<float>(elapsedMs) * data->values[kSpreadFall] * 0.001f);
    }
}

void CPlayerMachineGunComponent::PlaceAtGunCamera() {
    // The view sits at the player's eye, so the eye goes to the gun's camera.
    if (m_gunCamera) {
        m_owner->SetPosition(m_gunCamera->getAbsolutePosition() - vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()));
    }
    const CMachineGunAIComponent* ai = GetGunAI();
    if (ai != nullptr && ai->GetPivotNode()) {
        vector3df degrees = ai->GetPivotNode()->getAbsoluteTransformation().getRotationDegrees();
        if (degrees.X > 180.0f) {
            degrees.X -= 360.0f;
        }
        m_owner->SetRotation(degrees.X, degrees.Y, degrees.Z);
    }
}

// Finds the aim in two passes: straight along the gun's pivot first, then along the line that the
// aim assist may have bent. It reads the player's position and the pivot's transform, so it has to
// run after PlaceAtGunCamera.
void CPlayerMachineGunComponent::UpdateAimPoint(int elapsedMs) {
    m_eye = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight());
    const CMachineGunAIComponent* ai = GetGunAI();
    vector3df forward(0.0f, 1.0f, 0.0f);
    vantor::core::quaternion view;
    if (ai != nullptr && ai->GetPivotNode()) {
        const vantor::core::matrix4& pivot = ai->GetPivotNode()->getAbsoluteTransformation();
        forward = pivot.rotateVect(forward);
        forward.normalize();
        QuaternionFromMatrix(view, pivot);
    }
    m_aimPoint = m_eye + forward * kAimReach;
    const CWeaponManager* weapons = Walker() != nullptr ? Walker()->GetWeaponManager() : nullptr;
    if (PlayerAimAssistLevel() != 0 && weapons != nullptr) {
        // The assist's search turns the gun toward a target and may bend the aim toward it.
        const CWeaponComponent* weapon = GetGunWeapon();
        const auto range = static_cast<int32_t>(weapon != nullptr ? weapon->GetRange() : kAimReach);
        vector3df target;
        int32_t turnTime = 0;
        THitRecord record;
        weapons->UpdateAimAssist(elapsedMs, view, target, turnTime, record, m_eye, m_aimPoint, range, m_aimAssist,
                                 false, false, m_gun.Get());
        if (turnTime != 0) {
            AimAt(target, turnTime, weapons->GetAimAssistLookHold());
        }
    }
    // What lies along the aim, assisted or not, is what the label measures and the sight marks.
    vector3df direction = m_aimPoint - m_eye;
    // An aim point equal to the eye has no direction, so the pivot's forward is used instead.
    direction = direction.getLengthSQ() > 0.0f ? direction.normalize() : forward;
    THitRecord hit;
    const CLevel* level = GetLevel();
    CGameObject* const ignore[] = {m_owner, m_gun.Get(), nullptr};
    const bool met =
        level != nullptr && level->RayCastSegment(m_eye, direction * kAimReach, hit, kAimRayGroup, kAimRayMask, ignore);
    m_aimPoint = met ? hit.point : m_eye + direction * kAimReach;
    TakeAim(hit, met);
}

// Stores the ray's result for the sight and the label. An object that is no valid target is
// dropped, but the point and the distance of the hit are kept. The distance is measured from
// m_eye, which UpdateAimPoint sets beforehand.
void CPlayerMachineGunComponent::TakeAim(const THitRecord& hit, bool met) {
    m_outOfRange = false;
    m_aimHit = THitRecord();
    m_aimObject = ObjectHandle();
    // A ray that meets nothing ends a full reach away.
    m_aimDistanceSq = kAimReach * kAimReach;
    const CWeaponComponent* weapon = GetGunWeapon();
    // The fraction is cut off: a range of 80.9 counts as 80, so a hit at 80.5 is out of range.
    const float range = weapon != nullptr ? static_cast<float>(static_cast<int>(weapon->GetRange())) : 0.0f;
    if (met) {
        m_aimHit = hit;
        m_aimDistanceSq = hit.point.getDistanceFromSQ(m_eye);
        // Only a live, targetable object of the other side is a target.
        const CGameObject* target = m_aimHit.object;
        if (target != nullptr && (target->IsDead() || !target->IsTargetableActive() || target->IsSameTeam(*m_owner))) {
            m_aimHit.object = nullptr;
        }
        m_aimObject = m_aimHit.object != nullptr ? m_aimHit.object->GetHandle() : ObjectHandle();
    }
    // Equal to the range is still within it.
    m_outOfRange = weapon != nullptr && m_aimDistanceSq > range * range;
}

// The stored record's raw pointer may be stale by the time of the call, so the object is resolved
// again from its handle.
THitRecord CPlayerMachineGunComponent::GetAimHit() const {
    THitRecord aim = m_aimHit;
    aim.object = m_aimObject.Get();
    return aim;
}

// Off the gun the handle is empty, so the helper receives null.
float CPlayerMachineGunComponent::GetRechargeFraction(int mode) const {
    return VehicleGunRechargeFraction(GetGunWeapon(), mode);
}
