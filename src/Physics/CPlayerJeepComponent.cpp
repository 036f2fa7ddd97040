/*
 * Seats the player in a vehicle as driver, gunner or both, and runs its camera, gun and aiming
 * while seated. EnterVehicle has to come first: it stores the car's handle, takes the camera and
 * target nodes out of the car's tree and, outside multiplayer, takes both seats. SetEnabled then
 * reads the seat flags to hand over controls, view and HUD, and switching off undoes this, clears
 * the seats and puts the player back on foot. Update works in a fixed order, since the pick sets
 * the aim point, and the gun and the crosshair both use that point before the pick is dropped.
 */
#include "Physics/CPlayerJeepComponent.h"

#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr float kJeepRadiansPerDegree = 0.017453292f;
constexpr float kJeepCrosshairFollow = 0.5f;
constexpr float kJeepPercent = 0.01f;
const vantor::video::SColor kJeepCrosshairOnTarget{255, 255, 255, 255};
const vantor::video::SColor kJeepCrosshairNoTarget{255, 255, 0, 255};

// The running level's interface objects, or null.
ILevelUi* JeepUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

// Takes a node off its parent, if it has one.
void JeepDetach(const Ptr<ISceneNode>& node) {
    // The caller's Ptr keeps the node alive after its parent lets go of it, so it can be hung
    // elsewhere.
    if (node && node->getParent() != nullptr) {
        node->remove();
    }
}

// Finds the named node of the car's tree and hangs it under the scene root, so that it moves on its own.
Ptr<ISceneNode> JeepTakeNode(const char* name, ISceneNode* carRoot) {
    Ptr<ISceneNode> node = FindNodeByName(name, carRoot);
    vantor::scene::CSceneManager* scene = GetSceneManager();
    if (node && scene != nullptr) {
        JeepDetach(node);
        scene->getRootSceneNode()->addChild(node);
    }
    return node;
}

} // namespace

CPlayerJeepComponent::CPlayerJeepComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_handlerYaw, &m_handlerPitch) {
    // Starts switched off and unsubscribed without running the switching off.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
}

CPlayerJeepComponent::~CPlayerJeepComponent() {
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
}

const CComponentPlayerJeepComponent* CPlayerJeepComponent::GetJeepData() const {
    return ComponentDataCast<CComponentPlayerJeepComponent>(m_data);
}

CVehicleCarComponent* CPlayerJeepComponent::GetVehicle() const {
    const CGameObject* car = m_vehicle.Get();
    return car != nullptr ? dynamic_cast<CVehicleCarComponent*>(car->GetComponent(COMPONENT_VEHICLE_CAR)) : nullptr;
}

PlayerComponent* CPlayerJeepComponent::FindPlayerComponent() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
}

void CPlayerJeepComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerJeepComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

int32_t CPlayerJeepComponent::GetControlMode() const {
    const CComponentPlayerJeepComponent* data = GetJeepData();
    return data != nullptr ? data->controlMode : CONTROL_CAMERA;
}

vector3df CPlayerJeepComponent::GetViewDirection() const {
    if (!m_cameraTarget || !m_cameraScene) {
        return {};
    }
    // Not normalised: the length is the distance from the camera to its target, so callers that
    // need only a direction must scale it.
    return m_cameraTarget->getAbsolutePosition() - m_cameraScene->getAbsolutePosition();
}

float CPlayerJeepComponent::DataDistance() const {
    const CComponentPlayerJeepComponent* data = GetJeepData();
    if (data == nullptr) {
        return 0.0f;
    }
    // The gunner flag decides here, while TargetHeight asks the driver flag first. A player
    // holding both seats, as outside multiplayer, thus gets the gunner's distance together with
    // the driver's target height.
    return m_gunner ? data->gunnerDistance : data->driverDistance;
}

float CPlayerJeepComponent::TargetHeight() const {
    const CComponentPlayerJeepComponent* data = GetJeepData();
    if (data == nullptr) {
        return 0.0f;
    }
    return m_driver ? data->driverTargetHeight : data->gunnerTargetHeight;
}

void CPlayerJeepComponent::Init() {
    SetEnabled(false);
}

void CPlayerJeepComponent::OnNodesChanged() {
    m_throttle = 0.0f;
    m_steering = 0.0f;
}

void CPlayerJeepComponent::Reset() {
    SetEnabled(false);
}

void CPlayerJeepComponent::SaveState(CDataStream& stream) {
    // The floats carry no names or tags, so LoadState must read them in this same order; a value
    // added on one side has to be added at the same place on the other.
    stream.WriteFloat(m_recentreTimer);
    stream.WriteFloat(m_cameraYaw);
    stream.WriteFloat(m_cameraPitch);
    stream.WriteFloat(m_previousPitch);
}

void CPlayerJeepComponent::LoadState(CDataStream& stream) {
    m_recentreTimer = stream.ReadFloat();
    m_cameraYaw = stream.ReadFloat();
    m_cameraPitch = stream.ReadFloat();
    m_previousPitch = stream.ReadFloat();
}

// --- Seats ---------------------------------------------------------------------------------------------

void CPlayerJeepComponent::EnterVehicle(CVehicleCarComponent* car, bool setOccupied) {
    if (car == nullptr || car->GetOwner() == nullptr) {
        return;
    }
    CGameObject* carObject = car->GetOwner();
    m_vehicle = carObject->GetHandle();
    car->SetOccupant(this);
    if (setOccupied) {
        car->SetOccupied(true);
    }
    JeepDetach(m_cameraNode);
    JeepDetach(m_cameraTarget);
    JeepDetach(m_cameraScene);
    ISceneNode* carRoot = carObject->GetSceneNode().get();
    m_cameraNode = JeepTakeNode("camera", carRoot);
    m_cameraTarget = JeepTakeNode("dummy_camera_target", carRoot);
    // Unlike the two camera nodes, this one stays in the car's tree and keeps moving with the car.
    m_weaponNode = FindNodeByName("dummy_weapon_car", carRoot);
    // The scene camera is searched for under the node just taken, so it moves along with that node
    // and not with the car.
    m_cameraScene = m_cameraNode ? FindCameraNode(m_cameraNode.get(), nullptr) : Ptr<ISceneNode>();
    if (auto* camera = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_cameraScene.get())) {
        camera->setUpVector({0.0f, 0.0f, 1.0f});
        if (m_cameraTarget) {
            camera->setTarget(m_cameraTarget->getAbsolutePosition());
        }
    }
    m_wheelRoll = 0.0f;
    // Alone, the player drives and shoots at once, so both seats are taken here. In a session the
    // caller has to take one seat itself after this call, as ChangeSeat does.
    if (!GameMpManager::IsMultiplayerGame()) {
        car->SetDriver(m_owner);
        car->SetGunner(m_owner);
        TakeDriverSeat();
        TakeGunnerSeat();
    }
}

void CPlayerJeepComponent::TakeDriverSeat() {
    m_driver = true;
    if (IPlayerHost* host = GetPlayerHost()) {
        host->EnableMoveControl(true);
        host->EnableRotateControl(true);
    }
}

void CPlayerJeepComponent::TakeGunnerSeat() {
    m_gunner = true;
    if (IPlayerHost* host = GetPlayerHost()) {
        host->EnableMoveControl(true);
        host->EnableRotateControl(true);
        host->EnableShootControl(true);
    }
    if (CLevel* level = GetLevel()) {
        const CVehicleCarComponent* car = GetVehicle();
        const CWeaponComponent* gun = car != nullptr ? car->GetGun() : nullptr;
        level->GetWeaponHud().EnableShootControl(true);
        level->GetWeaponHud().EnableShootSecondControl(gun != nullptr && gun->HasSeveralFireModes());
    }
}

void CPlayerJeepComponent::ChangeSeat(bool toGunnerSeat) {
    CVehicleCarComponent* car = GetVehicle();
    if (car == nullptr || !IsEnabled()) {
        return;
    }
    // Leaving hands the player its feet back; it stays in the car, so they go again at once.
    SetEnabled(false);
    if (PlayerComponent* onFoot = FindPlayerComponent()) {
        onFoot->SetEnabled(false);
    }
    // Switching off cleared the occupant, the occupied mark and both seat flags. Entering again
    // sets the first two, and the seat has to be taken before switching on, because OnEnable reads
    // the flags to choose the camera distance and the controls.
    EnterVehicle(car, true);
    if (toGunnerSeat) {
        TakeGunnerSeat();
    } else {
        TakeDriverSeat();
    }
    SetEnabled(true);
}

void CPlayerJeepComponent::SetBodiesInWorld(bool inWorld) {
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetBodiesInWorld(inWorld);
    }
}

// --- Switching ---------------------------------------------------------------------------------------

void CPlayerJeepComponent::SetEnabled(bool enabled) {
    // Each push of the controls state needs exactly one pop, so a call that changes nothing must
    // stop here.
    if (enabled == IsEnabled()) {
        return;
    }
    SetVehicleHud(enabled);
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
    // The control scheme knows while the player mans the gun (leaving clears the gunner flag).
    if (CLevel* level = GetLevel()) {
        level->SetControlSchemeFlag(enabled && m_gunner);
    }
    RegisterInputEvents(enabled);
    IComponent::SetEnabled(enabled);
}

void CPlayerJeepComponent::UpdateSteeringControlFlags(bool forced) {
    ILevelUi* ui = JeepUi();
    if (ui == nullptr) {
        return;
    }
    const int32_t mode = GetControlMode();
    // Flag 1 is off only in CONTROL_CAMERA and flag 2 only in CONTROL_PEDALS; other modes leave
    // both on. With forced set both go on whatever the mode, which is how OnDisable leaves them.
    const bool flags[] = {forced || mode != CONTROL_CAMERA, forced || mode != CONTROL_PEDALS};
    for (int32_t which = 1; which <= 2; ++which) {
        const bool on = flags[which - 1];
        // Update calls this every frame, so the interface is written to only when a flag really
        // differs.
        if (ui->GetMoveSteeringFlag(which) != on) {
            ui->SetMoveSteeringFlag(which, on);
        }
    }
}

void CPlayerJeepComponent::SetVehicleHud(bool seated) {
    ShowPlayerVehicleHud(m_owner, seated);
}

void CPlayerJeepComponent::OnEnable() {
    IPlayerHost* host = GetPlayerHost();
    CVehicleCarComponent* car = GetVehicle();
    // Pushed before any control is changed below, so that the pop in OnDisable brings back the
    // controls as they stood here.
    if (host != nullptr && host->HasLevelInterface()) {
        host->PushControlsState();
    }
    if (ILevelUi* ui = JeepUi()) {
        // The action button leaves the vehicle; it shows for a vehicle that can be used at all.
        ui->ShowUseButton(car != nullptr && car->GetOwner()->GetComponent(COMPONENT_INTERACTIVE) != nullptr);
        ui->ShowHud(true);
    }
    // The heading is in degrees and turns the other way round: a heading of 90 becomes a yaw of
    // about -1.571 radians.
    m_cameraYaw = car != nullptr ? car->GetHeading() * -kJeepRadiansPerDegree : 0.0f;
    const CComponentPlayerJeepComponent* data = GetJeepData();
    CGameCamera* camera = GetCamera();
    auto* sceneCamera = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_cameraScene.get());
    if (camera != nullptr && sceneCamera != nullptr && data != nullptr) {
        m_previousFollow = camera->GetCameraNode();
        camera->FollowNode(m_cameraScene, false, true);
        m_defaultFov = sceneCamera->getFovy();
        // The gunner flag goes first here too: a gunner distance of 400 gives the offset (0, -400,
        // 0), while a driver alone with distance 500 and height 150 gets (0, -500, 150).
        const float distance = m_gunner ? data->gunnerDistance : data->driverDistance;
        const float height = m_gunner ? 0.0f : data->driverHeight;
        m_cameraDistance = distance;
        m_orbitOffset = {0.0f, -distance, height};
    }
    ResetInput();
    const CWeaponComponent* gun = car != nullptr ? car->GetGun() : nullptr;
    if (gun != nullptr && m_gunner) {
        // In a session someone else may be driving, so the gunner gets no move control, and the
        // second shoot button stays off whatever the gun can do.
        const bool session = GameMpManager::IsMultiplayerGame();
        if (host != nullptr) {
            host->EnableMoveControl(!session);
            host->EnableRotateControl(true);
            host->EnableShootControl(true);
        }
        if (CLevel* level = GetLevel()) {
            level->GetWeaponHud().EnableShootControl(true);
            level->GetWeaponHud().EnableShootSecondControl(!session && gun->HasSeveralFireModes());
        }
    }
    // Comes after the gunner's part, so where both seats are held the driver's move control has
    // the last word.
    if (m_driver && host != nullptr) {
        host->EnableMoveControl(true);
        host->EnableRotateControl(true);
    }
    if (car != nullptr) {
        m_cameraTargetPoint = car->GetOwner()->GetPosition() + vector3df(0.0f, 0.0f, TargetHeight());
        if (m_cameraTarget) {
            m_cameraTarget->setPosition(m_cameraTargetPoint);
        }
    }
    if (data != nullptr) {
        // The sizes are percentages of the screen: at 800 wide an aimWidth of 50 gives 400,
        // centred from 200 to 600. The rectangle is kept as left, top, right and bottom edges.
        const int32_t width = static_cast<int32_t>(static_cast<float>(ScreenWidth) * data->aimWidth * kJeepPercent);
        const int32_t height = static_cast<int32_t>(static_cast<float>(ScreenHeight) * data->aimHeight * kJeepPercent);
        m_aimRect[0] = (ScreenWidth - width) / 2;
        m_aimRect[1] = (ScreenHeight - height) / 2;
        m_aimRect[2] = m_aimRect[0] + width;
        m_aimRect[3] = m_aimRect[1] + height;
    }
    UpdateFov(0, true);
}

void CPlayerJeepComponent::OnDisable() {
    CVehicleCarComponent* car = GetVehicle();
    ISceneNode* carRoot = car != nullptr ? car->GetOwner()->GetSceneNode().get() : nullptr;
    // Both nodes go back directly under the car's root, whatever parent they had before
    // EnterVehicle took them. If the car is gone they stay where they are.
    for (const Ptr<ISceneNode>* node : {&m_cameraNode, &m_cameraTarget}) {
        if (*node && carRoot != nullptr) {
            JeepDetach(*node);
            carRoot->addChild(*node);
        }
    }
    IPlayerHost* host = GetPlayerHost();
    if (host != nullptr && host->HasLevelInterface()) {
        host->PopControlsState();
    }
    CGameCamera* camera = GetCamera();
    if (m_previousFollow && camera != nullptr) {
        camera->FollowNode(m_previousFollow, false, true);
    }
    m_previousFollow.reset();
    // The player walks again after every exit, with or without a camera to hand back.
    if (PlayerComponent* player = FindPlayerComponent()) {
        player->SetEnabled(true);
    }
    if (car != nullptr) {
        car->SetOccupant(nullptr);
        car->SetOccupied(false);
        CWeaponComponent* gun = car->GetGun();
        // Must run before m_gunner is cleared below. Both fire modes are stopped because the
        // release of a held trigger no longer arrives once input is unsubscribed.
        if (gun != nullptr && m_gunner) {
            gun->StopAttack(0, true);
            gun->StopAttack(1, true);
        }
    }
    m_driver = false;
    m_gunner = false;
    m_exitRequested = false;
    UpdateSteeringControlFlags(true);
}

// --- The frame -----------------------------------------------------------------------------------------

void CPlayerJeepComponent::Update(int elapsedMs) {
    if (!IsEnabled()) {
        return;
    }
    UpdateInput(elapsedMs);
    UpdateSteeringControlFlags(false);
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId))) {
        base->UpdateTimers(elapsedMs);
    }
    UpdateFov(elapsedMs, false);
    // The target is refreshed before the camera, since setTarget takes a position and not the
    // node; the view matrix is then rebuilt from the new target.
    if (m_cameraTarget) {
        m_cameraTarget->updateAbsolutePosition();
    }
    if (m_cameraScene) {
        m_cameraScene->updateAbsolutePosition();
        if (auto* camera = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_cameraScene.get())) {
            if (m_cameraTarget) {
                camera->setTarget(m_cameraTarget->getAbsolutePosition());
            }
            camera->recalculateViewMatrix();
        }
    }
    PickTarget();
    const vector3df cameraPosition = m_cameraScene ? m_cameraScene->getAbsolutePosition() : m_owner->GetPosition();
    // With nothing picked, the aim falls on a point kAimDistance ahead of the camera, so the gun
    // and the crosshair have a point to follow in either case.
    m_aimPoint = m_pick.object != nullptr ? m_pick.point : cameraPosition + m_cameraForward * kAimDistance;
    UpdateGun();
    int32_t screenX = 0;
    int32_t screenY = 0;
    const CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene != nullptr && scene->ProjectToScreen(m_aimPoint, screenX, screenY)) {
        // Half the remaining way per frame, cut to whole pixels: from 100 towards 200 it goes to
        // 150, 175 and 187.
        m_crosshairX = static_cast<int32_t>(static_cast<float>(m_crosshairX) +
                                            static_cast<float>(screenX - m_crosshairX) * kJeepCrosshairFollow);
        m_crosshairY = static_cast<int32_t>(static_cast<float>(m_crosshairY) +
                                            static_cast<float>(screenY - m_crosshairY) * kJeepCrosshairFollow);
    }
    m_crosshairColor = m_pick.object != nullptr ? kJeepCrosshairOnTarget : kJeepCrosshairNoTarget;
    // The picked object is not kept past the frame: it may go back to its pool before the next one.
    m_pick.object = nullptr;
    // Jump is the leave button in the car; the press is cleared so that it counts once.
    if (m_exitRequested || jumpPressed) {
        jumpPressed = false;
        ExitVehicle(true);
    }
    UpdateHud();
}

void CPlayerJeepComponent::UpdateHud() const {
    ILevelUi* ui = JeepUi();
    if (ui == nullptr) {
        return;
    }
    SHudVehicleAim aim;
    aim.crosshairX = m_crosshairX;
    aim.crosshairY = m_crosshairY;
    aim.crosshairColor = m_crosshairColor;
    std::copy(std::begin(m_aimRect), std::end(m_aimRect), std::begin(aim.rect));
    ui->SetHudVehicleAim(aim);
    const CVehicleCarComponent* car = GetVehicle();
    if (car == nullptr) {
        return;
    }
    const float maximum = car->GetOwner()->GetMaxHealth();
    // Sent as a share: 150 of 200 gives 0.75. A maximum of zero gives 0 and avoids the division.
    ui->SetHudVehicleHealth(maximum > 0.0f ? car->GetOwner()->GetHealth() / maximum : 0.0f);
}

void CPlayerJeepComponent::UpdateGun() {
    CVehicleCarComponent* car = GetVehicle();
    CWeaponComponent* gun = car != nullptr ? car->GetGun() : nullptr;
    if (!m_gunner || gun == nullptr) {
        return;
    }
    // The gun takes a copy of the aim point every frame: it keeps no address of this component.
    gun->SetAimPoint(m_aimPoint);
    CLevel* level = GetLevel();
    if (firePressed) {
        if (level != nullptr) {
            level->GetWeaponHud().SetTriggerPressed(true);
        }
        if (ILevelUi* ui = JeepUi()) {
            ui->SetTutorialAction(ILevelUi::kActionJeepGun);
        }
        firePressed = false;
        // A press during a running attack starts nothing, but the held branch starts the next
        // attack once the gun has left its attack state, so holding the trigger keeps it firing.
        if (!gun->IsInAttackState()) {
            gun->StartAttack(m_pick.object, 0);
        }
        car->PlayGunnerAttack();
    } else if (fireHeld && !gun->IsInAttackState()) {
        gun->StartAttack(m_pick.object, 0);
    }
    // Tested on its own and not as an else, so that a press and a release within one frame both
    // count and the attack does not go on running.
    if (fireReleased) {
        fireReleased = false;
        gun->StopAttack(0, true);
        car->PlayGunnerIdle();
    }
    if (!gun->HasSeveralFireModes()) {
        return;
    }
    if (fire2Pressed) {
        if (level != nullptr) {
            level->GetWeaponHud().SetSecondTriggerPressed(true);
        }
        if (ILevelUi* ui = JeepUi()) {
            ui->SetTutorialAction(ILevelUi::kActionJeepRocket);
        }
        fire2Pressed = false;
        // Both modes share one attack state, so the second trigger has to wait while the first
        // mode's attack runs.
        if (!gun->IsInAttackState()) {
            // Mode 1 gets no target object, unlike mode 0; the aim point set above is all it is
            // told about where to shoot.
            gun->StartAttack(nullptr, 1);
        }
        car->PlayGunnerAttack();
    } else if (fire2Held && !gun->IsInAttackState()) {
        gun->StartAttack(nullptr, 1);
    }
    if (fire2Released) {
        fire2Released = false;
        gun->StopAttack(1, true);
        car->PlayGunnerIdle();
    }
}
