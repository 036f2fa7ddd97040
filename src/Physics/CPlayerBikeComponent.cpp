/*
 * Builds the hover-bike's model, switches the player between walking and riding, runs the frame
 * and saves the ride. CreateData or Init makes the model hidden, and SetEnabled later shows it,
 * lends it the camera and controls and gives them back. While it is on, Update moves the player by
 * the ride or a scripted move, then feeds the resulting clip deltas to the cockpit, checks the
 * road and updates the sound. The settings copy is the shared source: whatever changes it must end
 * in OnNodesChanged, which derives the maximum speed from it. All of this depends on the level's
 * bike flag, asked afresh at each entry.
 */
#include "Physics/CPlayerBikeComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"
#include "Sound/CMotionSoundLayers.h"
#include "Sound/CSoundManager.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// The clips of the bike model: the turn starts from here, and the ride's idle loop.
constexpr const char* kBikeTurnLeftClip = "idle_to_turn_left";
constexpr const char* kBikeIdleClip = "idle2";
// What SaveState writes: 13 floats, the waypoint id, the airborne byte, 7 floats, an int and 2 floats.
constexpr int kBikeSavedBytes = 13 * 4 + 4 + 1 + 7 * 4 + 4 + 2 * 4;
// The maximum speed of the record is given in units per 36 ms.
constexpr float kBikeSpeedUnitMs = 36.0f;

// A null node or one without a parent is left alone, so detaching twice does no harm. The caller's
// pointer keeps the node alive after its parent lets go of it.
void BikeDetachNode(const Ptr<ISceneNode>& node) {
    if (node && node->getParent() != nullptr) {
        node->remove();
    }
}

// The template is looked up before creation, so a missing library or template gives null. The
// scene node is loaded here because the callers hang it into a tree straight away.
std::unique_ptr<CGameObject> BikeMakeModelObject(CGameObjectManager* library, int32_t templateId) {
    std::unique_ptr<CGameObject> object(library != nullptr && library->GetTemplate(templateId) != nullptr
                                            ? library->CreateObject(templateId, nullptr, nullptr)
                                            : nullptr);
    if (object) {
        object->LoadSceneNode();
    }
    return object;
}

CAnimationComponent* BikeAnimationOf(const CGameObject* object) {
    return object != nullptr ? dynamic_cast<CAnimationComponent*>(object->GetComponent(COMPONENT_ANIMATED)) : nullptr;
}

// Hangs the object's node under the named node of the bike's tree.
void BikeAttachUnder(const CGameObject* object, const char* name, ISceneNode* bikeNode) {
    if (object == nullptr || !object->GetSceneNode() || bikeNode == nullptr) {
        return;
    }
    // When the bike has no node of that name, the object stays where it is. Otherwise it leaves
    // its old parent first, so that it has one parent at a time.
    Ptr<ISceneNode> parent = FindNodeByName(name, bikeNode);
    if (parent) {
        BikeDetachNode(object->GetSceneNode());
        parent->addChild(object->GetSceneNode());
    }
}

} // namespace

// The control handler is a base, so it is built before the two floats whose addresses it receives.
// Its constructor may keep the addresses but must not rely on the values, which are set to zero
// afterwards.
CPlayerBikeComponent::CPlayerBikeComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_handlerYaw, &m_handlerPitch),
      m_mover(std::make_unique<CPlayerBikeWalkerMover>()) {
    m_base = dynamic_cast<PlayerBaseComponent*>(owner->GetComponent(PlayerBaseComponent::kTypeId));
    // Off until the walking player hands over; unsubscribed without running the hand-back.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
}

// The owner must still answer GetComponent at this point. The listener is removed first so that
// health keeps no pointer to a destroyed bike. Input and engine sound are stopped only if the bike
// was on, and OnDisable is not run.
CPlayerBikeComponent::~CPlayerBikeComponent() {
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
    }
    if (IsEnabled()) {
        RegisterInputEvents(false);
        StopEngineSound();
    }
    ReleaseModel();
}

bool CPlayerBikeComponent::IsBikeLevel() const {
    const CLevel* level = GetLevel();
    return level != nullptr && level->IsHoverBikeAllowed();
}

PlayerComponent* CPlayerBikeComponent::Walker() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
}

void CPlayerBikeComponent::ReadSettings() {
    // A record of another type, or none, leaves the default settings and m_hasSettings false, so
    // Init tries again.
    if (const auto* record = ComponentDataCast<CComponentPlayerBikeComponent>(m_data)) {
        m_settings = *record;
        m_hasSettings = true;
    }
}

void CPlayerBikeComponent::CreateData(CDataStream* stream) {
    // Outside a bike level even the base's CreateData is skipped. If the flag is set later, Init
    // reads the settings and makes the model instead.
    if (!IsBikeLevel()) {
        return;
    }
    IComponent::CreateData(stream);
    ReadSettings();
    CreateModel();
}

// Called from both CreateData and Init; the flag makes the second call do nothing. The settings
// must be read first, because the effect pool's name is taken from them at the end.
void CPlayerBikeComponent::CreateModel() {
    if (m_modelCreated) {
        return;
    }
    // Set before anything is made, so a missing template is reported once and not tried again.
    m_modelCreated = true;
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    m_model = BikeMakeModelObject(library, kModelTemplate);
    m_dial = BikeMakeModelObject(library, kDialTemplate);
    m_glass = BikeMakeModelObject(library, kGlassTemplate);
    m_holograms = BikeMakeModelObject(library, kHologramsTemplate);
    if (m_model == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Player bike: no bike model template %d\n", kModelTemplate);
    }
    m_bikeNode = m_model != nullptr ? m_model->GetSceneNode() : Ptr<ISceneNode>();
    if (vantor::scene::CSceneManager* scene = GetSceneManager(); scene != nullptr && m_bikeNode) {
        // The model's node moves directly under the scene root, not under the player's node, which
        // is why CopyPlacementToModel has to place it. It stays hidden until SetEnabled shows it.
        BikeDetachNode(m_bikeNode);
        scene->getRootSceneNode()->addChild(m_bikeNode);
        m_bikeNode->setVisible(false);
    }
    FindModelNodes();
    BikeAttachUnder(m_glass.get(), "glass", m_bikeNode.get());
    BikeAttachUnder(m_holograms.get(), "holograms", m_bikeNode.get());
    BikeAttachUnder(m_dial.get(), "center_dial", m_bikeNode.get());
    if (CAnimationComponent* animation = BikeAnimationOf(m_model.get())) {
        // The turn clip is played only so that GetLength can measure it. The idle clip replaces it
        // at once and is the one set to loop.
        animation->PlayByName(kBikeTurnLeftClip, 0);
        m_turnClipLength = animation->GetLength(0);
        animation->PlayByName(kBikeIdleClip, 0);
        animation->SetLoop(true);
    }
    if (m_model != nullptr) {
        // The zero-time update comes before the camera node's position is recorded as its start,
        // the place OnEnable puts it back to.
        m_model->Update(0);
    }
    if (m_cameraNode) {
        m_cameraNodeStart = m_cameraNode->getPosition();
    }
    if (level != nullptr) {
        level->AddEffectPoolRef(m_settings.effectPool.c_str());
        level->AddObjectPoolRef(kBulletTemplate);
    }
}

void CPlayerBikeComponent::FindModelNodes() {
    // The node is fetched from the model again, so the pointers found below belong to its present
    // tree. Without a root the earlier pointers are kept.
    if (m_model != nullptr && m_model->GetSceneNode()) {
        m_bikeNode = m_model->GetSceneNode();
    }
    ISceneNode* root = m_bikeNode.get();
    if (root == nullptr) {
        return;
    }
    m_cameraNode = FindNodeByName("camera", root);
    // The camera is searched for inside the "camera" node only. If it is null, OnEnable leaves the
    // game camera on its old target.
    m_bikeCamera = m_cameraNode ? FindCameraNode(m_cameraNode.get(), nullptr) : Ptr<ISceneNode>();
    m_leftMuzzle = FindNodeByName("muzzle_L", root);
    m_rightMuzzle = FindNodeByName("muzzle_R", root);
}

// The cockpit parts go before the model whose tree they hang in, each detached before its object
// is destroyed. m_modelCreated stays set, so CreateModel will not build a second model.
void CPlayerBikeComponent::ReleaseModel() {
    for (std::unique_ptr<CGameObject>* part : {&m_glass, &m_holograms, &m_dial, &m_model}) {
        if (*part != nullptr) {
            BikeDetachNode((*part)->GetSceneNode());
            part->reset();
        }
    }
    BikeDetachNode(m_bikeNode);
    m_bikeNode = nullptr;
    m_cameraNode = nullptr;
    m_bikeCamera = nullptr;
    m_savedCameraTarget = nullptr;
    m_leftMuzzle = nullptr;
    m_rightMuzzle = nullptr;
}

void CPlayerBikeComponent::Init() {
    if (!IsBikeLevel()) {
        // The base's SetEnabled is needed here, since this class's own returns at once outside a
        // bike level.
        IComponent::SetEnabled(false);
        return;
    }
    if (!m_hasSettings) {
        ReadSettings();
    }
    // A level whose flag came after the player was made gets its model now.
    CreateModel();
    m_forward = m_owner->GetForwardAxis();
    m_roadDirection = m_forward;
    m_state = STATE_RIDING;
    m_airborne = false;
    m_spinning = false;
    m_base = dynamic_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
    }
    // Sums, averages, samples and indices are cleared together, so that no average mixes in values
    // from an earlier ride.
    m_speedSum = 0.0f;
    m_averageSpeed = 0.0f;
    m_speedHistory.fill(0.0f);
    m_speedIndex = 0;
    m_verticalAverage = 0.0f;
    m_verticalHistory.fill(0.0f);
    m_verticalIndex = 0;
    for (CGameObject* part : {m_model.get(), m_glass.get(), m_holograms.get(), m_dial.get()}) {
        if (part != nullptr) {
            part->Init(nullptr);
        }
    }
    m_dialPosition = 0;
    m_dialLastTime = 0;
    if (CAnimationComponent* dial = BikeAnimationOf(m_dial.get())) {
        // The last usable time is one below the clip's length: a length of 1000 gives 999. Without
        // a dial animation it stays 0.
        m_dialLastTime = dial->GetLength(0) - 1;
        dial->SetLoop(false);
    }
    // Must run before the next line, because it computes the maximum speed that the throttle
    // starts from.
    OnNodesChanged();
    m_throttleSpeed = m_maxSpeed;
    if (m_engineLayers == nullptr) {
        CreateEngineSound();
    }
    // Does nothing if the bike is already off. If Init runs during a ride, it goes through
    // OnDisable and hands the camera and controls back.
    SetEnabled(false);
}

void CPlayerBikeComponent::OnNodesChanged() {
    if (!IsBikeLevel()) {
        return;
    }
    FindModelNodes();
    // Without a sound manager the ids keep their former values, which are -1 at the start.
    if (const CSoundManager* sound = CSoundManager::Get()) {
        m_soundIds = {sound->GetSoundId(m_settings.crashSound.c_str()),
                      sound->GetSoundId(m_settings.fireSound.c_str())};
    }
    // Converts to units per millisecond: a record value of 90 becomes 90 / 36 = 2.5.
    m_maxSpeed = m_settings.maxSpeed / kBikeSpeedUnitMs;
}

// Stops the motion but keeps the settings, the model, the road and the camera handle.
void CPlayerBikeComponent::Reset() {
    if (!IsBikeLevel()) {
        IComponent::SetEnabled(false);
    }
    m_steer = 0.0f;
    m_turnClipPosition = 0.0f;
    m_springOffset = vector3df();
    m_springVelocity = vector3df();
    m_airborne = false;
    m_spinning = false;
    m_velocity = vector3df();
    m_forward = vector3df();
    m_throttleSpeed = 0.0f;
}

void CPlayerBikeComponent::SetConfig(const CComponentPlayerBikeConfig& config) {
    // The new handling may bring another maximum speed, which takes effect only once it is derived
    // again here.
    m_settings.SetHandling(config);
    OnNodesChanged();
}

void CPlayerBikeComponent::SetCamera(CGameCamera* camera) {
    // Only a handle is kept, so GetCamera resolves it at each call and its callers check for null.
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerBikeComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

void CPlayerBikeComponent::OnMessage(int message, void* parameter) {
    // These arrive through the hit listener that Init registers. Other messages are dropped, and
    // so are these when the owner has no walking player.
    if (message != CHealthComponent::kMessageHit && message != CHealthComponent::kMessageHitInCooldown &&
        message != CHealthComponent::kMessageDied) {
        return;
    }
    if (PlayerComponent* walker = Walker()) {
        walker->OnMessage(message, parameter);
    }
}

void CPlayerBikeComponent::Update(int elapsedMs) {
    if (m_base != nullptr) {
        m_base->UpdateTimers(elapsedMs);
    }
    SRideDeltas deltas;
    if (m_state == STATE_RIDING) {
        deltas = UpdateRide(elapsedMs);
    } else {
        UpdateScriptedMove(elapsedMs);
        // A scripted move plays the model's clip at normal speed, one frame's time per frame, and
        // leaves the dial's delta at 0. In a ride both deltas come from UpdateRide.
        deltas.turnClip = elapsedMs;
    }
    UpdateCockpit(elapsedMs, deltas);
    const CWayPointObject* next = m_roadWaypoint.Get();
    // A positive result means the waypoint's plane has been crossed. With normal (0, 1, 0) and
    // distance -500, y = 499 gives -1 and the road stays, while y = 501 gives 1 and it advances.
    // The test follows the movement, so it sees this frame's position, and passes at most one
    // waypoint per frame.
    if (next != nullptr && m_owner->GetPosition().dotProduct(m_roadPlaneNormal) + m_roadPlaneDistance > 0.0f) {
        AdvanceRoad();
    }
    UpdateEngineSound();
}

void CPlayerBikeComponent::UpdateCockpit(int elapsedMs, const SRideDeltas& deltas) {
    if (CAnimationComponent* animation = BikeAnimationOf(m_model.get())) {
        // Only the animation component is advanced, by the turn clip's delta and not the frame
        // time. The glass and holograms run on real time.
        animation->Update(deltas.turnClip);
    }
    if (m_glass != nullptr) {
        m_glass->Update(elapsedMs);
    }
    if (m_holograms != nullptr) {
        m_holograms->Update(elapsedMs);
        if (m_holograms->IsAnimationFinished()) {
            m_holograms->PlayAnimationEx("holograms_idle", true, false);
        }
    }
    if (m_dial != nullptr) {
        m_dial->Update(deltas.dial);
    }
}

// --- Switching ------------------------------------------------------------------------------------------------

void CPlayerBikeComponent::SetEnabled(bool enabled) {
    // Refusing a repeated call keeps the hand-over balanced: each saved camera target and pushed
    // control state is matched by one hand-back.
    if (enabled == IsEnabled() || !IsBikeLevel()) {
        return;
    }
    if (m_bikeNode) {
        m_bikeNode->setVisible(enabled);
    }
    if (enabled) {
        OnEnable();
    } else {
        OnDisable();
    }
    // Input is cleared before the subscription changes, so nothing held earlier carries over. The
    // enabled flag is set last, so OnEnable and OnDisable still see the old one.
    ResetInput();
    RegisterInputEvents(enabled);
    IComponent::SetEnabled(enabled);
}

void CPlayerBikeComponent::OnEnable() {
    // The order matters: model and camera node are placed, then the tree's absolute positions are
    // refreshed, and only then does the game camera follow a node inside it.
    CopyPlacementToModel();
    if (m_cameraNode) {
        m_cameraNode->setPosition(m_cameraNodeStart);
    }
    if (m_bikeNode) {
        m_bikeNode->updateAbsolutePositionTree(true);
    }
    if (CGameCamera* camera = GetCamera()) {
        // Taken before FollowNode, since OnDisable needs the walking player's target to return to.
        m_savedCameraTarget = camera->GetCameraNode();
        if (m_bikeCamera) {
            camera->FollowNode(m_bikeCamera, false, true);
        }
    }
    StartEngineSound();
    if (IPlayerHost* host = GetPlayerHost(); host != nullptr && host->HasLevelInterface()) {
        // The state is pushed before the controls are changed, so that the pop in OnDisable brings
        // back the walking player's set.
        host->PushControlsState();
        host->ShowControls(false);
        host->EnableMoveControl(true);
        host->EnableRotateControl(false);
        host->EnableShootControl(true);
    }
    if (CLevel* level = GetLevel()) {
        if (ILevelUi* ui = level->GetUi()) {
            ui->EnableControl(ILevelUi::CONTROL_JUMP, false);
        }
        level->GetWeaponHud().EnableShootSecondControl(false);
    }
    m_engine.Start();
}

void CPlayerBikeComponent::OnDisable() {
    CGameCamera* camera = GetCamera();
    // Without a camera or a saved target the camera is left as it is. The target is then cleared,
    // so an old one cannot be reused.
    if (camera != nullptr && m_savedCameraTarget) {
        camera->FollowNode(m_savedCameraTarget, false, true);
    }
    m_savedCameraTarget = nullptr;
    StopEngineSound();
    if (IPlayerHost* host = GetPlayerHost(); host != nullptr && host->HasLevelInterface()) {
        host->ShowControls(false);
        host->PopControlsState();
    }
    if (CLevel* level = GetLevel()) {
        // Clears the speed effect so that it does not linger once the player is on foot.
        level->SetSpeedEffect(0.0f);
    }
}

void CPlayerBikeComponent::CopyPlacementToModel() {
    if (m_model == nullptr) {
        return;
    }
    m_model->SetPosition(m_owner->GetPosition());
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    m_model->SetRotationQuat(rotation);
    if (m_bikeNode) {
        // The node is also placed directly, so it already stands at the player's position when
        // OnEnable refreshes the tree.
        m_bikeNode->setPosition(m_owner->GetPosition());
    }
}

// --- Saved state ----------------------------------------------------------------------------------------------

void CPlayerBikeComponent::SaveState(CDataStream& stream) {
    if (!IsBikeLevel()) {
        return;
    }
    const vector3df position = m_owner->GetPosition();
    const vector3df rotation = m_owner->GetRotation();
    for (const vector3df& v : {position, rotation}) {
        stream.WriteFloat(v.X);
        stream.WriteFloat(v.Y);
        stream.WriteFloat(v.Z);
    }
    stream.WriteFloat(m_throttleSpeed);
    for (const vector3df& v : {m_velocity, m_forward}) {
        stream.WriteFloat(v.X);
        stream.WriteFloat(v.Y);
        stream.WriteFloat(v.Z);
    }
    const CWayPointObject* road = m_roadWaypoint.Get();
    // -1 stands for no road, also when the waypoint's handle no longer resolves.
    stream.WriteInt(road != nullptr ? road->GetId() : -1);
    stream.WriteByte(m_airborne ? 1 : 0);
    // The handling is saved with the ride because SetConfig can change it from the record's values
    // during the level.
    for (const float value : {m_settings.steerRateGround, m_settings.steerRateAir, m_settings.turnRateGround,
                              m_settings.turnRateAir, m_settings.maxSpeed, m_settings.gravity, m_settings.tiltRate}) {
        stream.WriteFloat(value);
    }
    stream.WriteInt(m_settings.hardTurnThreshold);
    stream.WriteFloat(m_settings.hardTurnSlowdown);
    stream.WriteFloat(m_settings.hardTurnMinSpeed);
}

void CPlayerBikeComponent::LoadState(CDataStream& stream) {
    if (!IsBikeLevel()) {
        return;
    }
    // The whole size is checked before the first read, so a short record changes nothing: with 96
    // bytes left it is refused, with 97 it is read. Moving to the end keeps later reads from
    // taking the remains for data of their own.
    if (stream.HasOverrun() || stream.GetSize() - stream.GetPosition() < kBikeSavedBytes) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "Player bike: saved state cut short, ignored\n");
        stream.SetPosition(stream.GetSize());
        return;
    }
    // Each float is read in its own statement because C++ does not fix the order in which
    // constructor arguments are evaluated, so reads placed there could swap the axes.
    const auto readVector = [&stream]() {
        const float x = stream.ReadFloat();
        const float y = stream.ReadFloat();
        const float z = stream.ReadFloat();
        return vector3df(x, y, z);
    };
    const vector3df position = readVector();
    const vector3df rotation = readVector();
    m_throttleSpeed = stream.ReadFloat();
    m_velocity = readVector();
    m_forward = readVector();
    const int32_t roadId = stream.ReadInt();
    m_airborne = stream.ReadByte() != 0;
    for (float* value : {&m_settings.steerRateGround, &m_settings.steerRateAir, &m_settings.turnRateGround,
                         &m_settings.turnRateAir, &m_settings.maxSpeed, &m_settings.gravity, &m_settings.tiltRate}) {
        *value = stream.ReadFloat();
    }
    m_settings.hardTurnThreshold = stream.ReadInt();
    m_settings.hardTurnSlowdown = stream.ReadFloat();
    m_settings.hardTurnMinSpeed = stream.ReadFloat();
    // While the bike is off the player is not moved, but the values have still been read to keep
    // the stream in step. To restore the placement, the bike must be switched on before loading.
    if (IsEnabled()) {
        m_owner->SetPosition(position);
        m_owner->SetRotation(rotation.X, rotation.Y, rotation.Z);
    }
    if (roadId == -1) {
        m_roadWaypoint = WaypointHandle();
    } else {
        CLevel* level = GetLevel();
        // An unknown id, or a waypoint that leads nowhere, leaves the present road unchanged; only
        // -1 clears it.
        const CWayPointObject* waypoint = level != nullptr ? level->GetZoneManager()->FindWaypoint(roadId) : nullptr;
        // The saved id is the road's next waypoint: the road goes on from there when it leads further.
        if (waypoint != nullptr && waypoint->GetNextWaypoint() != nullptr) {
            SetRoad(waypoint);
        }
    }
    // Derives the maximum speed from the loaded settings; otherwise the ride would keep the limit
    // from before the load.
    OnNodesChanged();
}
