/*
 * Sets up and keeps what the player uses while inside a mech: a cockpit object with its weapon, a
 * shield that doubles as the health gauge, and a physics mover. Init makes these once and reuses
 * them on later calls, in a fixed order, since the mover is claimed only when a cockpit exists.
 * Hit and death messages from the owner's health component arrive in OnMessage, which drives the
 * cockpit weapon and corrects the owner's health. The HUD methods pass the stored aim result to
 * the cockpit weapon, and the save pair carries the values remembered from entering.
 */
#include "Physics/CPlayerMechComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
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

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// The cockpit and shield nodes a level's mech shows under.
constexpr const char* kShieldLinkNode = "dummy_link_shield_mech";
constexpr const char* kMechNode = "dummy_mech";
// The shield sits lower on wider screens: this far per unit of aspect ratio past 4:3.
constexpr float kShieldAspectBase = 1.333f;
constexpr float kShieldAspectDrop = 2.3f;
// What SaveState writes: a marker, the weapon index and the two health values.
constexpr int32_t kSavedMarker = 0x4D656368;
// Four 32-bit values; this must grow with any field added to SaveState, because LoadState measures
// the remaining stream against it.
constexpr int kSavedBytes = 16;

// Does nothing for a null object, an object without a node or a node that has no parent, so it can
// be called however far the building got.
void DetachNode(CGameObject* object) {
    if (object != nullptr && object->GetSceneNode() && object->GetSceneNode()->getParent() != nullptr) {
        object->GetSceneNode()->remove();
    }
}

// Returns null when there is no library or the template can't be created, so callers must check.
// The caller owns the result, whose scene node is loaded but not yet attached to any parent.
std::unique_ptr<CGameObject> MakeObject(CGameObjectManager* library, int32_t templateId) {
    std::unique_ptr<CGameObject> object(library != nullptr ? library->CreateObject(templateId, nullptr, nullptr)
                                                           : nullptr);
    if (object) {
        object->Init(nullptr);
        object->LoadSceneNode();
    }
    return object;
}

} // namespace

// The control handler gets the addresses of the two angle members before they are initialised; it
// then shares them with this class, so the body fills them from the owner's rotation (Z is yaw, X
// is pitch).
CPlayerMechComponent::CPlayerMechComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    m_yaw = owner->GetRotation().Z;
    m_pitch = owner->GetRotation().X;
    m_base = dynamic_cast<PlayerBaseComponent*>(owner->GetComponent(PlayerBaseComponent::kTypeId));
    // Switched on only by entering a mech; unsubscribed without running the leaving.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
    ListenToHealth();
}

// The listeners are removed first so that the health component keeps no pointer to a dead object.
// The mover is shared with the physics world and may outlive this component, so it is unbound from
// the owner explicitly. The nodes are detached because a parent's reference would otherwise keep
// them in the scene after their objects are gone.
CPlayerMechComponent::~CPlayerMechComponent() {
    if (CHealthComponent* health = Health()) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
    if (m_mover != nullptr) {
        m_mover->Unbind();
    }
    DetachNode(m_shield.get());
    DetachNode(m_cockpit.get());
}

// Called from the constructor and again from Init, so a health component that was missing at
// construction is still picked up.
void CPlayerMechComponent::ListenToHealth() {
    // The health's sets hold one entry per listener: a second call adds nothing.
    if (CHealthComponent* health = Health()) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

const CComponentPlayerMechComponent* CPlayerMechComponent::Data() const {
    return dynamic_cast<const CComponentPlayerMechComponent*>(m_data);
}

CHealthComponent* CPlayerMechComponent::Health() const {
    return dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
}

PlayerComponent* CPlayerMechComponent::Walker() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
}

// Null when the owner has no walking player; callers must check.
CWeaponManager* CPlayerMechComponent::Weapons() const {
    const PlayerComponent* walker = Walker();
    return walker != nullptr ? walker->GetWeaponManager() : nullptr;
}

CWeaponComponent* CPlayerMechComponent::GetCockpitWeapon() const {
    return m_cockpitWeapon;
}

void CPlayerMechComponent::Init() {
    const CLevel* level = GetLevel();
    const CComponentLevelProperties* properties = level != nullptr ? level->GetLevelProperties() : nullptr;
    if (m_cockpit == nullptr && properties != nullptr && properties->mechAllowed) {
        BuildCockpit();
    }
    // Tested apart from the cockpit, so a later Init can still claim a mover if an earlier one got
    // none.
    if (m_mover == nullptr && m_cockpit != nullptr) {
        BindMover();
    }
    // Looked up again because the component may have been added to the owner after this one was
    // constructed.
    m_base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
    if (m_base != nullptr) {
        m_base->Reset();
    }
    ListenToHealth();
    m_airborneFrames = 0;
    if (m_shield != nullptr && m_shield->GetSceneNode() && ScreenHeight > 0) {
        const float aspect = static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight);
        // At 1920x1080 the aspect is about 1.778, giving a y offset of (1.778 - 1.333) * 2.3,
        // about 1.02; at 4:3 it is practically 0. The position is set outright, so repeated Init
        // calls don't add up.
        m_shield->GetSceneNode()->setPosition({0.0f, (aspect - kShieldAspectBase) * kShieldAspectDrop, 0.0f});
    }
    ResetInput();
    RegisterInputEvents(false);
    // The base version only clears the flag; this class's own SetEnabled would run the leaving
    // steps, and Init has nothing to leave.
    IComponent::SetEnabled(false);
}

// Without data, a library or a valid template, m_cockpit stays null, which Init reads as "not
// built yet". The state set, weapon, camera node and shield are each optional: what is missing
// leaves its pointer null or its index at -1.
void CPlayerMechComponent::BuildCockpit() {
    const CComponentPlayerMechComponent* data = Data();
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (data == nullptr || library == nullptr) {
        return;
    }
    m_cockpit = MakeObject(library, data->cockpitTemplateId);
    if (m_cockpit == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Player mech: no cockpit template %d\n",
                                  data->cockpitTemplateId);
        return;
    }
    // A cockpit without a model of its own still needs a node to carry its camera and the shield.
    if (!m_cockpit->GetSceneNode()) {
        m_cockpit->AttachSceneNode(Ptr<ISceneNode>(new vantor::scene::CEmptySceneNode(-1)));
    }
    if (vantor::scene::CSceneManager* scene = GetSceneManager(); scene != nullptr) {
        scene->getRootSceneNode()->addChild(m_cockpit->GetSceneNode());
    }
    m_cockpit->SetActive(false);
    m_cockpitStates = dynamic_cast<CStatesSetComponent*>(m_cockpit->GetComponent(COMPONENT_STATE_SET));
    if (m_cockpitStates != nullptr) {
        m_rootBlender = m_cockpitStates->FindAdditive("Root");
        m_moveLayer = m_cockpitStates->FindLayer("Move");
        m_idleLayer = m_cockpitStates->FindLayer("Idle");
        m_getUpState = m_cockpitStates->FindState("GetUp");
    }
    m_cockpitWeapon = dynamic_cast<CWeaponComponent*>(m_cockpit->GetComponent(COMPONENT_WEAPON));
    if (m_cockpitWeapon != nullptr) {
        // The weapon sits on the cockpit object, so the player's object has to be named as the one
        // shooting.
        m_cockpitWeapon->SetShooter(m_owner);
    }
    ISceneNode* cockpitNode = m_cockpit->GetSceneNode().get();
    m_cockpitCamera = FindCameraNode(cockpitNode, nullptr);

    m_shield = MakeObject(library, kShieldTemplateId);
    if (m_shield != nullptr) {
        const Ptr<ISceneNode> link = FindNodeByName(kShieldLinkNode, cockpitNode);
        // If the cockpit lacks the link node, the shield object still exists but its node has no
        // parent.
        if (link && m_shield->GetSceneNode()) {
            link->addChild(m_shield->GetSceneNode());
        }
        m_shield->SetActive(false);
    }
}

// Leaves m_mover null when the physics world, the data or a free controller is missing. The data
// must hold at least eleven controller values: the tuning loop takes the first ones and gravity
// reads indices 8 to 10.
void CPlayerMechComponent::BindMover() {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    const CComponentPlayerMechComponent* data = Data();
    if (physics == nullptr || data == nullptr) {
        return;
    }
    m_mover = physics->ClaimCharacterController(CPhysicsWorld::kPlayerMechController);
    if (m_mover == nullptr) {
        return;
    }
    m_mover->Init(m_owner, kMoverRadius, kMoverHeight);
    m_mover->SetMode(kMoverMode);
    // The first eight values tune the mover; the last three are its gravity.
    for (int i = 0; i < CCharacterController::kTuningCount; ++i) {
        m_mover->SetTuning(i, data->controllerParams[static_cast<size_t>(i)]);
    }
    m_mover->SetGravity({data->controllerParams[8], data->controllerParams[9], data->controllerParams[10]});
}

void CPlayerMechComponent::Reset() {
    m_controlMode = MODE_AIRBORNE;
    m_previousMode = MODE_AIRBORNE;
    for (CGameObject* object : {m_cockpit.get(), m_shield.get()}) {
        if (object != nullptr) {
            object->Reset();
            object->SetActive(false);
        }
    }
    ResetInput();
    m_groundNormal = {0.0f, 0.0f, 1.0f};
    m_lookRemaining = -1;
    m_mechNode = nullptr;
    // Comes last and uses the full SetEnabled, so a reset while inside a mech also leaves it; by
    // then the cockpit is inactive and the mech's node is dropped.
    SetEnabled(false);
}

// Only binds the mech and does not switch the component on. Null clears both the handle and the
// node, so no node of an earlier mech is left behind.
void CPlayerMechComponent::EnterMech(CGameObject* mech) {
    m_mech = mech != nullptr ? mech->GetHandle() : ObjectHandle();
    m_mechNode = nullptr;
    if (mech == nullptr) {
        return;
    }
    if (!GameMpManager::IsMultiplayerGame()) {
        // Keeps the top bit of the team byte and sets the rest to 1: 0x82 becomes 0x81, 0x03
        // becomes 0x01.
        mech->SetTeam(static_cast<uint8_t>((mech->GetTeam() & 0x80) | 1));
    }
    m_mechNode = FindNodeByName(kMechNode, mech->GetSceneNode().get());
}

void CPlayerMechComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

// Falls back to the level's camera when none was given or the one behind the handle no longer
// exists.
CGameCamera* CPlayerMechComponent::GetCamera() const {
    if (auto* camera = dynamic_cast<CGameCamera*>(m_camera.Get())) {
        return camera;
    }
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetCamera() : nullptr;
}

void CPlayerMechComponent::OnMessage(int message, void* parameter) {
    if (message != CHealthComponent::kMessageHit && message != CHealthComponent::kMessageHitInCooldown &&
        message != CHealthComponent::kMessageDied) {
        return;
    }
    // Handled before the parameter check, so a death message without a damage record still stops
    // the weapon.
    if (message == CHealthComponent::kMessageDied && m_cockpitWeapon != nullptr) {
        m_cockpitWeapon->PlayAnimation("Death");
        m_cockpitWeapon->SetEnabled(false);
    }
    if (parameter == nullptr) {
        return;
    }
    const auto& record = *static_cast<const TDamageInfo*>(parameter);
    if (m_base != nullptr) {
        m_base->PlayHitReaction(record);
    }
    // The health component took the whole hit before telling its listeners; the mech gives back what it
    // does not keep.
    const CComponentPlayerMechComponent* data = Data();
    if (message != CHealthComponent::kMessageDied && data != nullptr && !PlayerInvulnerable()) {
        // With 100 health, a hit of 40 and a factor of 0.25, the health arrives here as 60 and
        // becomes 60 + 40 - 10 = 90. Death is excluded above, as giving health back would raise a
        // dead owner's health above zero.
        m_owner->SetHealth(m_owner->GetHealth() + record.amount - record.amount * data->damageTakenFactor);
    }
}

bool CPlayerMechComponent::IsDeathEnd() const {
    return m_cockpitWeapon != nullptr && m_cockpitWeapon->GetCurrentStateName() == kDeathEndState;
}

void CPlayerMechComponent::UpdateHealthGauge() {
    const CGameObject* mech = m_mech.Get();
    // In multiplayer the bound mech's own health is shown; otherwise, or once the mech is gone,
    // the owner's.
    const CGameObject* measured = GameMpManager::IsMultiplayerGame() && mech != nullptr ? mech : m_owner;
    auto* gauge = m_shield != nullptr
                      ? dynamic_cast<CAnimationComponent*>(m_shield->GetComponent(COMPONENT_ANIMATED))
                      : nullptr;
    // Also guards the division below against a maximum of zero.
    if (gauge == nullptr || measured->GetMaxHealth() <= 0.0f) {
        return;
    }
    const float ratio = measured->GetHealth() / measured->GetMaxHealth();
    if (auto* states = dynamic_cast<CStatesSetComponent*>(m_shield->GetComponent(COMPONENT_STATE_SET))) {
        // The state is set only when it isn't already current, so the per-frame call doesn't set
        // it afresh each time.
        if (const int row = states->FindState("Normal"); row >= 0 && states->GetCurrentState(0) != row) {
            states->SetState(0, row, 0, -1);
        }
    }
    // The time runs from 0 to length - 1: with a length of 101 and 50 of 200 health, the ratio
    // 0.25 gives time 25.
    gauge->SetTime(static_cast<int32_t>(static_cast<float>(gauge->GetLength(0) - 1) * ratio));
}

float CPlayerMechComponent::GetRechargeFraction(int mode) const {
    return VehicleGunRechargeFraction(m_cockpitWeapon, mode);
}

void CPlayerMechComponent::DrawHud(int alpha) {
    DrawRangeLabel();
    if (m_cockpitWeapon != nullptr) {
        m_cockpitWeapon->DrawCrosshair(m_aimHit, m_aimHit.object != nullptr, m_aimEnd, alpha);
    }
}

// A cut-scene leaves the label untouched, while DrawHud still draws the crosshair.
void CPlayerMechComponent::DrawRangeLabel() {
    if (m_controlMode == MODE_CUTSCENE || m_cockpitWeapon == nullptr) {
        return;
    }
    m_cockpitWeapon->UpdateRangeLabel(m_aimHit, m_outOfRange, m_aimDistanceSq);
}

// The order of the writes is the format: LoadState reads the same four values in the same order.
void CPlayerMechComponent::SaveState(CDataStream& stream) {
    stream.WriteInt(kSavedMarker);
    stream.WriteInt(m_savedWeapon);
    stream.WriteInt(m_savedMaxHealth);
    stream.WriteInt(m_savedHealth);
}

// The size is tested before the marker is read, so a short stream is never read past its end. On
// refusal the three saved fields keep their current values.
void CPlayerMechComponent::LoadState(CDataStream& stream) {
    // The stream runs on past this behaviour's block: the marker tells this record from the next block's bytes
    // (a save from before the record had an empty block here).
    if (stream.HasOverrun() || stream.GetSize() - stream.GetPosition() < kSavedBytes ||
        stream.ReadInt() != kSavedMarker) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Player mech: saved state cut short, ignored\n");
        stream.SetPosition(stream.GetSize());
        return;
    }
    m_savedWeapon = stream.ReadInt();
    m_savedMaxHealth = stream.ReadInt();
    m_savedHealth = stream.ReadInt();
}
