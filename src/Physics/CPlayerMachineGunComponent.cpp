#include "Physics/CPlayerMachineGunComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Events/GlobalEventManager.h"
#include "Events/GameEvents.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"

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

} // namespace

CPlayerMachineGunComponent::CPlayerMachineGunComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_gunYaw, &m_gunPitch) {
    IComponent::SetEnabled(false);
}

CPlayerMachineGunComponent::~CPlayerMachineGunComponent() {
    if (m_inputRegistered) {
        RegisterInputEvents(false);
    }
}

const CComponentPlayerMachineGunComponent* CPlayerMachineGunComponent::Data() const {
    return dynamic_cast<const CComponentPlayerMachineGunComponent*>(m_data);
}

void CPlayerMachineGunComponent::Init() {
    Walker();
    SetEnabled(false);
}

PlayerComponent* CPlayerMachineGunComponent::Walker() {
    // Found once; a gun switched on before its object's Init still finds it.
    if (m_walker == nullptr) {
        m_walker = dynamic_cast<PlayerComponent*>(m_owner->GetComponent(COMPONENT_PLAYER));
    }
    return m_walker;
}

void CPlayerMachineGunComponent::Reset() {
    m_weaponId = -1;
    m_leaving = false;
    SetEnabled(false);
}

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

void CPlayerMachineGunComponent::AttachToGun(CGameObject* gun, int32_t weaponId) {
    m_gun = gun != nullptr ? gun->GetHandle() : ObjectHandle();
    m_weaponId = weaponId;
    m_leaving = false;
    m_gunCamera = nullptr;
    m_fxNode = nullptr;
    SyncGunAngles();
    if (gun != nullptr && gun->GetSceneNode() != nullptr) {
        m_gunCamera = FindCameraNode(gun->GetSceneNode().get(), nullptr);
        m_fxNode = FindNodeByName("FX", gun->GetSceneNode().get());
    }
}

int32_t CPlayerMachineGunComponent::WeaponIdInUse() const {
    if (m_weaponId != -1) {
        return m_weaponId;
    }
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    return session == nullptr || session->IsGameMode7() ? kDefaultWeaponId : kDefaultMpWeaponId;
}

void CPlayerMachineGunComponent::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) {
        return;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    PlayerComponent* walker = Walker();
    if (!enabled && walker != nullptr && session != nullptr) {
        session->RecordValueMessage(GameMpManager::kMessageLeftMachineGun, session->GetMyPlayerId(), 0);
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
    if (enabled) {
        if (weapons != nullptr) {
            m_savedWeapon = weapons->GetCurrentIndex();
            if (handWeapon >= 0) {
                weapons->SwitchTo(handWeapon);
            }
            weapons->SetWeaponsVisible(true);
        }
        if (ai != nullptr) {
            ai->SetUser(m_owner);
        }
    } else {
        if (gunWeapon != nullptr) {
            // Off the gun the player stands on the ground under the view, when there is ground.
            CPhysicsWorld* physics = CPhysicsWorld::Get();
            const vector3df view = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight() + 1.0f);
            vector3df ground;
            vector3df normal;
            CGameObject* const ignore[] = {m_owner, m_gun.Get(), nullptr};
            if (physics != nullptr && physics->RayTest(view, view + vector3df(0.0f, 0.0f, -10.0f), ground, normal,
                                                       kGroundRayGroup, kGroundRayMask, ignore)) {
                m_owner->SetPosition(ground);
            }
            gunWeapon->OnMessage(CMachineGunAIComponent::kMessageReleased, nullptr);
        }
        if (ai != nullptr) {
            ai->Release();
        }
        m_gun = ObjectHandle();
    }
    if (enabled != m_inputRegistered) {
        RegisterInputEvents(enabled);
        m_inputRegistered = enabled;
    }
    IComponent::SetEnabled(enabled);
}

void CPlayerMachineGunComponent::LeaveGun() {
    m_leaving = true;
    const CMachineGunAIComponent* ai = GetGunAI();
    targetPitch = 0.0f;
    pitchStep = ai != nullptr && ai->GetPitch() > 0.0f ? -1.0f : 1.0f;
}

void CPlayerMachineGunComponent::FinishLeaving() {
    LeaveGun();
    StepPitch();
    PlaceAtGunCamera();
    HandBack();
}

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

void CPlayerMachineGunComponent::SyncGunAngles() {
    const CMachineGunAIComponent* ai = GetGunAI();
    m_gunYaw = ai != nullptr ? ai->GetYaw() : 0.0f;
    m_gunPitch = ai != nullptr ? ai->GetPitch() : 0.0f;
}

void CPlayerMachineGunComponent::ApplyAim(int elapsedMs) {
    SyncGunAngles();
    CPlayerControlHandler::UpdateInput(elapsedMs);
    CMachineGunAIComponent* ai = GetGunAI();
    if (ai == nullptr) {
        return;
    }
    if (lookTargetsValid) {
        ai->AddYaw(targetYaw - ai->GetYaw());
        lookTargetsValid = false;
    }
    if (std::fabs(lookRateTarget - lookRate) <= kGunRateSnap) {
        lookRate = lookRateTarget;
    } else if (lookRateStep != 0.0f) {
        const float next = lookRate + lookRateStep;
        lookRate = (lookRateStep > 0.0f) == (next > lookRateTarget) ? lookRateTarget : next;
    } else {
        lookRate = lookRateTarget;
    }
    if (pitchRate != 0.0f) {
        ai->AddPitch(pitchRate);
        const float limit = config != nullptr ? static_cast<float>(config->maxPitch) : 90.0f;
        const vector3df rotation = m_owner->GetRotation();
        const float pitch = rotation.X > 180.0f ? rotation.X - 360.0f : rotation.X;
        m_owner->SetRotation(std::clamp(pitch, -limit, limit), rotation.Y, rotation.Z);
    } else {
        StepPitch();
    }
    ai->AddYaw(static_cast<float>(elapsedMs) * lookRate * kYawRateDegrees);
    SyncGunAngles();
}

void CPlayerMachineGunComponent::Update(int elapsedMs) {
    if (m_owner->IsDead()) {
        return;
    }
    if (m_gun.Get() == nullptr) {
        // The gun went away under the player: the player walks again.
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
    UpdateFire(elapsedMs);
    if (CGameObject* gun = m_gun.Get(); gun != nullptr && gun->GetSceneNode() != nullptr) {
        gun->GetSceneNode()->updateAbsolutePositionTree(true);
    }
    PlaceAtGunCamera();
    UpdateAimPoint();
}

void CPlayerMachineGunComponent::AddSpread(float amount) {
    CWeaponComponent* weapon = GetGunWeapon();
    const CComponentPlayerMachineGunComponent* data = Data();
    if (weapon == nullptr || data == nullptr) {
        return;
    }
    weapon->SetSpread(std::clamp(weapon->GetSpread() + amount, 0.0f, data->values[kSpreadMax]));
}

void CPlayerMachineGunComponent::UpdateFire(int elapsedMs) {
    CWeaponComponent* weapon = GetGunWeapon();
    if (weapon == nullptr) {
        return;
    }
    const CComponentPlayerMachineGunComponent* data = Data();
    const float rise = data != nullptr ? static_cast<float>(elapsedMs) * data->values[kSpreadRise] * 0.001f : 0.0f;
    if (fireReleased) {
        weapon->StopAttack(0, false);
        fireReleased = false;
    }
    weapon->SetAimPoint(m_aimPoint);
    const bool tapped = firePressed;
    const bool held = fireHeld && weapon->IsAutomatic(0);
    if (tapped || held || fire2Pressed) {
        const int mode = tapped || held ? 0 : 1;
        weapon->StartAttack(nullptr, mode);
        m_fireCooldown = kFireCooldownMs;
        AddSpread(rise);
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
    m_fireCooldown -= elapsedMs;
    if (m_fireCooldown <= 0 && data != nullptr) {
        AddSpread(-static_cast<float>(elapsedMs) * data->values[kSpreadFall] * 0.001f);
    }
}

void CPlayerMachineGunComponent::PlaceAtGunCamera() {
    // The view sits at the player's eye, so the eye goes to the gun's camera.
    if (m_gunCamera) {
        m_owner->SetPosition(m_gunCamera->getAbsolutePosition() -
                             vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()));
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

void CPlayerMachineGunComponent::UpdateAimPoint() {
    m_eye = m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight());
    const CMachineGunAIComponent* ai = GetGunAI();
    vector3df forward(0.0f, 1.0f, 0.0f);
    if (ai != nullptr && ai->GetPivotNode()) {
        forward = ai->GetPivotNode()->getAbsoluteTransformation().rotateVect(forward);
        forward.normalize();
    }
    m_aimPoint = m_eye + forward * kAimReach;
    m_outOfRange = false;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    vector3df hit;
    vector3df normal;
    CGameObject* const ignore[] = {m_owner, m_gun.Get(), nullptr};
    if (physics != nullptr &&
        physics->RayTest(m_eye, m_aimPoint, hit, normal, kAimRayGroup, kAimRayMask, ignore)) {
        m_aimPoint = hit;
        m_aimDistanceSq = hit.getDistanceFromSQ(m_eye);
        const CWeaponComponent* weapon = GetGunWeapon();
        const float range = weapon != nullptr ? static_cast<float>(static_cast<int>(weapon->GetRange())) : 0.0f;
        m_outOfRange = weapon != nullptr && m_aimDistanceSq > range * range;
    }
}
