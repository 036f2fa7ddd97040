/*
 * Runs a player mode in which the owner can strafe and look around while the game camera follows a
 * node of a separate rig object. CreateData builds the rig, and SetEnabled hands the camera,
 * controls and input over to it and later back. While the mode is on, Update works in a fixed
 * order: input, recentring, the rig's own frame, strafe, rig placement, look, rig camera. The look
 * steps share two offsets in degrees, which pass through ClampOffsets. The rig's state decides
 * what is possible, and its end state makes Update give control back to PlayerComponent.
 */
#include "Player/CPlayerLimitedControlComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerLimitedControlComponent.h"
#include "Player/CGameCamera.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Scene/NodeSearch.h"

#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr int kLimitedMessageHit = 11;
constexpr int kLimitedMessageDamage = 13;
constexpr int kLimitedMessageDied = 14;
// Repeated float additions seldom land exactly on the target, so LookStep treats a rate this close
// as arrived and ends the ramp.
constexpr float kLimitedRateSnap = 0.001f;
// Degrees of yaw for one unit of look rate over one millisecond. A positive rate lowers the yaw
// offset: rate 1 over 50 ms gives -1 degree.
constexpr float kLimitedYawPerRateMs = -0.02f;
// Strafe speed is in units per second; frames are in milliseconds.
constexpr float kLimitedStrafePerMs = 0.001f;
// Below this in every axis (units per ms) a frame's move is dropped.
constexpr float kLimitedStillMove = 0.0001f;
constexpr float kLimitedRadiansPerDegree = 0.017453292f;
// The scene-file nodes among which the console is named.
constexpr uint32_t kLimitedSceneFileNodeType = vantor::scene::makeTypeCode('d', 'a', 'e', 'n');
constexpr char kLimitedConsoleName[] = "Dummy_consola";
// Set by name in TouchNode, since this state has no entry in ERigState and so no cached row.
constexpr char kLimitedWinState[] = "Win";
// The rig's layer that this mode reads and drives.
constexpr int kLimitedRigLayer = 0;
constexpr uint32_t kLimitedMoveStateFlags = 2;
constexpr float kLimitedPickStartOffset = 0.1f;
constexpr float kLimitedParallelDot = 1e-6f;

// Moves the angle towards 0 by a step that must not be negative, and stops at 0 instead of
// swinging past it: 3 with step 5 gives 0, and -3 with step 1 gives -2.
float LimitedTowardZero(float angle, float step) {
    return angle > 0.0f ? std::max(angle - step, 0.0f) : std::min(angle + step, 0.0f);
}

} // namespace

// The order must match ERigState, because AttachRig looks up each name by its enum value and
// stores the row under that same index.
const char* const CPlayerLimitedControlComponent::kRigStateNames[RIG_STATE_COUNT] = {
    "Init", "Idle", "MoveLeft", "MoveRight", "Hang", "HangIdle", "HangUp", "End", "JetpackReturnIdle", "Minigame"};

// The bases are built before the members, so the handler's constructor gets the addresses of two
// floats that have no value yet. Their initialisers in the class set them to 0 afterwards.
CPlayerLimitedControlComponent::CPlayerLimitedControlComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_lookYaw, &m_lookPitch) {
    // Starts switched off and unsubscribed without running the switching off.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
}

CPlayerLimitedControlComponent::~CPlayerLimitedControlComponent() {
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
    // AttachRig made this node a child of the scene root, so it is detached here. The rig object
    // itself is deleted after this body, when its unique_ptr goes.
    if (m_rigNode) {
        m_rigNode->remove();
    }
}

const CComponentPlayerLimitedControlComponent* CPlayerLimitedControlComponent::GetLimitedData() const {
    return ComponentDataCast<CComponentPlayerLimitedControlComponent>(m_data);
}

PlayerComponent* CPlayerLimitedControlComponent::FindPlayerComponent() const {
    return dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
}

// The static_cast relies on whatever is registered under this type id really being a
// PlayerBaseComponent. A null result passes through, and Update tests for it.
PlayerBaseComponent* CPlayerLimitedControlComponent::FindPlayerBase() const {
    return static_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
}

// Without a level or its properties the answer is no, so the mode can't be switched on before
// those exist.
bool CPlayerLimitedControlComponent::LevelAllowsMode() {
    const CLevel* level = GetLevel();
    const CComponentLevelProperties* properties = level != nullptr ? level->GetLevelProperties() : nullptr;
    return properties != nullptr && properties->limitedControlAllowed;
}

void CPlayerLimitedControlComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

// The handle is resolved on each call. Callers must test for null, which comes back when no camera
// was set or the object is of another type.
CGameCamera* CPlayerLimitedControlComponent::GetCamera() const {
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

// The only place here where the rig is created. In a level that doesn't allow the mode m_rigObject
// stays null, and the methods that use the rig test for that.
void CPlayerLimitedControlComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    if (!LevelAllowsMode()) {
        return;
    }
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    if (library != nullptr) {
        AttachRig(std::unique_ptr<CGameObject>(library->CreateObject(kRigTemplateId, nullptr, nullptr)));
    }
}

void CPlayerLimitedControlComponent::AttachRig(std::unique_ptr<CGameObject> rig) {
    // The old rig's node has to leave the scene before the assignment below deletes the old rig
    // object.
    if (m_rigNode) {
        m_rigNode->remove();
    }
    m_rigObject = std::move(rig);
    // The cached pointers and rows belong to the previous rig, so they are cleared before the
    // early return for a null rig. A row of -1 means the state is not available.
    m_rigStates = nullptr;
    m_rigNode = nullptr;
    m_rigCamera = nullptr;
    std::fill(std::begin(m_stateRows), std::end(m_stateRows), -1);
    if (m_rigObject == nullptr) {
        return;
    }
    m_rigStates = dynamic_cast<CStatesSetComponent*>(m_rigObject->GetComponent(COMPONENT_STATE_SET));
    if (m_rigStates != nullptr) {
        for (int state = 0; state < RIG_STATE_COUNT; ++state) {
            m_stateRows[state] = m_rigStates->FindState(kRigStateNames[state]);
        }
    }
    m_rigNode = m_rigObject->GetSceneNode();
    if (m_rigNode) {
        if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
            scene->getRootSceneNode()->addChild(m_rigNode);
        }
        m_rigCamera = FindCameraNode(m_rigNode.get(), nullptr);
    }
    // The rig camera's up vector follows its transform, as the rig's clips turn it.
    if (auto* camera = dynamic_cast<CCustomColladaCameraSceneNode*>(m_rigCamera.get())) {
        camera->SetKeepUpVector(false);
    }
}

void CPlayerLimitedControlComponent::Init() {
    if (m_rigObject != nullptr) {
        m_rigObject->Init(nullptr);
    }
    OnNodesChanged();
    // OnNodesChanged has already hidden the rig; when the mode is off already, this call returns
    // early in a level that allows it and would not do the hiding.
    SetEnabled(false);
}

void CPlayerLimitedControlComponent::OnNodesChanged() {
    if (m_rigStates != nullptr && m_stateRows[RIG_INIT] >= 0) {
        m_rigStates->SetState(kLimitedRigLayer, m_stateRows[RIG_INIT], 0, -1);
    }
    if (m_rigObject != nullptr) {
        m_rigObject->SetNodeVisible(false);
    }
    const CComponentPlayerLimitedControlComponent* data = GetLimitedData();
    // Replaces any speed given through SetStrafeSpeed. Without data the speed is 0: strafe input
    // can still start a move clip, but the owner stays where it is.
    m_strafeSpeed = data != nullptr ? data->values[0] : 0.0f;
}

// The strafe speed and the look limits are left as they are; only the mode and the gravity flag go
// back.
void CPlayerLimitedControlComponent::Reset() {
    SetEnabled(false);
    m_useGravity = true;
}

// Forwards the three messages whether or not the mode is on. Other messages end here and are not
// passed to the base class.
void CPlayerLimitedControlComponent::OnMessage(int message, void* parameter) {
    if (message != kLimitedMessageHit && message != kLimitedMessageDamage && message != kLimitedMessageDied) {
        return;
    }
    if (PlayerComponent* player = FindPlayerComponent()) {
        player->OnMessage(message, parameter);
    }
}

void CPlayerLimitedControlComponent::SetEnabled(bool enabled) {
    if (!LevelAllowsMode()) {
        RegisterInputEvents(false);
        IComponent::SetEnabled(false);
        return;
    }
    // Needed for more than speed: a second switch-on would save the rig's camera as the target to
    // return to and push the controls state twice.
    if (enabled == IsEnabled()) {
        return;
    }
    if (m_rigObject != nullptr) {
        m_rigObject->SetNodeVisible(enabled);
    }
    IPlayerHost* host = GetPlayerHost();
    const bool hasInterface = host != nullptr && host->HasLevelInterface();
    CGameCamera* camera = GetCamera();
    if (enabled) {
        if (m_rigObject != nullptr) {
            // Position and rotation are set before the node is loaded, and absolute positions are
            // refreshed before FollowNode below, so the camera starts from the rig's new place and
            // not from its last one.
            PlaceRig();
            vantor::core::quaternion rotation;
            m_owner->GetRotationQuat(rotation);
            m_rigObject->SetRotationQuat(rotation);
            m_rigObject->LoadSceneNode();
            if (m_rigNode) {
                m_rigNode->updateAbsolutePositionTree(true);
            }
        }
        m_yawOffset = m_pitchOffset = m_lookYaw = m_lookPitch = 0.0f;
        m_recentreDelayMs = 0;
        if (camera != nullptr) {
            // Read before FollowNode turns the camera to the rig, as this is the node the
            // switching off follows again.
            m_savedCameraTarget = camera->GetCameraNode();
            camera->FollowNode(m_rigCamera, false, true);
        }
        if (hasInterface) {
            host->PushControlsState();
            m_controlsPushed = true;
            host->ShowControls(false);
            host->EnableMoveControl(true);
            host->EnableRotateControl(true);
        }
        if (CLevel* level = GetLevel()) {
            level->SetHudVisible(true);
        }
    } else {
        if (m_rigObject != nullptr) {
            m_rigObject->UnloadSceneNode();
        }
        if (camera != nullptr && m_savedCameraTarget) {
            camera->FollowNode(m_savedCameraTarget, false, true);
        }
        // Only a state this mode saved is given back: another's pop would unbalance the interface's stack.
        if (hasInterface && m_controlsPushed) {
            host->PopControlsState();
        }
        m_controlsPushed = false;
    }
    RegisterInputEvents(enabled);
    // Comes last, so IsEnabled() still reports the old state during all the steps above.
    IComponent::SetEnabled(enabled);
}

void CPlayerLimitedControlComponent::PlaceRig() {
    if (m_rigObject != nullptr) {
        // Z is up. With the owner at height 10 and a collision height of 1.8, the rig is placed at
        // 10 + 1.8 - 0.3 = 11.5.
        m_rigObject->SetPosition(m_owner->GetPosition() +
                                 vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight() - kRigDrop));
    }
}

// The row test comes before the comparison so that a state the rig lacks, stored as -1, can't
// match whatever the layer reports.
bool CPlayerLimitedControlComponent::IsRigIn(ERigState state) const {
    return m_rigStates != nullptr && m_stateRows[state] >= 0 &&
           m_rigStates->GetCurrentState(kLimitedRigLayer) == m_stateRows[state];
}

bool CPlayerLimitedControlComponent::IsInMinigame() const {
    return IsRigIn(RIG_MINIGAME);
}

Ptr<ISceneNode> CPlayerLimitedControlComponent::FindConsoleNode() const {
    return FindNodeByName(kLimitedConsoleName, m_rigNode.get());
}

void CPlayerLimitedControlComponent::SetRigState(const char* name) {
    if (m_rigStates != nullptr && name != nullptr) {
        m_rigStates->SetStateByName(kLimitedRigLayer, name);
    }
}

// A null target skips the move but still starts the hang.
void CPlayerLimitedControlComponent::StartHang(CGameObject* target) {
    if (target != nullptr) {
        const vector3df& axis = m_owner->GetForwardAxis();
        const vector3df& normal = target->GetForwardAxis();
        const float along = axis.dotProduct(normal);
        // An axis (almost) in the plane meets it nowhere near: no move.
        if (std::fabs(along) > kLimitedParallelDot) {
            // Solves for the distance along the owner's axis at which it meets the target's plane.
            // Owner at (0,0,0) facing (0,1,0), target at (3,5,0) facing (0,-1,0): along is -1, the
            // offset's dot product is -5, so the distance is 5 and the owner ends at (0,5,0). The
            // sideways gap of 3 stays, and a negative distance moves the owner backwards.
            const float distance = (target->GetPosition() - m_owner->GetPosition()).dotProduct(normal) / along;
            m_owner->SetPosition(m_owner->GetPosition() + axis * distance);
        }
    }
    if (m_rigStates != nullptr && m_stateRows[RIG_HANG] >= 0) {
        m_rigStates->SetState(kLimitedRigLayer, m_stateRows[RIG_HANG], 0, -1);
    }
}

bool CPlayerLimitedControlComponent::IsConsoleNode(ISceneNode* hit) {
    ISceneNode* node = hit;
    // A pick can return a node deeper than the named ones, so the walk climbs to the first node of
    // the scene-file type. A null hit or a chain without such a node gives false.
    while (node != nullptr && node->getType() != kLimitedSceneFileNodeType) {
        node = node->getParent();
    }
    if (node == nullptr) {
        return false;
    }
    if (std::strcmp(node->getName(), kLimitedConsoleName) == 0) {
        return true;
    }
    // Looks just one level up: a scene-file node whose grandparent is the console does not count.
    const ISceneNode* parent = node->getParent();
    return parent != nullptr && std::strcmp(parent->getName(), kLimitedConsoleName) == 0;
}

void CPlayerLimitedControlComponent::TouchNode(ISceneNode* hit) {
    if (IsInMinigame() && IsConsoleNode(hit)) {
        // m_rigStates needs no test here, since IsInMinigame() is false without it. Once the rig
        // has left "Minigame", further touches do nothing.
        m_rigStates->SetStateByName(kLimitedRigLayer, kLimitedWinState);
    }
}

Ptr<ISceneNode> CPlayerLimitedControlComponent::PickRigNode(int32_t x, int32_t y) const {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::CCollisionService* collision = scene != nullptr ? scene->getCollisionService() : nullptr;
    if (collision == nullptr || !m_rigNode) {
        return nullptr;
    }
    vantor::core::line3df ray = collision->getRayFromScreenPosition({x, y}, nullptr);
    // The ray starts a little ahead of the camera, past the rig's own near geometry.
    const vector3df direction = ray.getVector().normalize();
    ray.start += direction * kLimitedPickStartOffset;
    // Searches the rig's subtree alone, so level geometry in front of the rig can't take the
    // touch.
    return collision->pickNodeInSubtree(ray, m_rigNode.get());
}

// The absolute values let the data hold either sign, and they keep the lower bound from passing
// the upper one in ClampOffsets, which std::clamp requires.
void CPlayerLimitedControlComponent::GetLimits(float& yawLimit, float& pitchLimit) const {
    const CComponentPlayerLimitedControlComponent* data = GetLimitedData();
    yawLimit = data != nullptr ? std::fabs(data->values[1]) : 0.0f;
    pitchLimit = data != nullptr ? std::fabs(data->values[2]) : 0.0f;
}

// Writes into the data record itself, so the new limit outlasts Reset and OnNodesChanged. It acts
// on the offsets at the next ClampOffsets, which LookStep calls each frame.
void CPlayerLimitedControlComponent::SetYawLimit(float degrees) {
    if (auto* data = ComponentDataCast<CComponentPlayerLimitedControlComponent>(m_data)) {
        data->values[1] = degrees;
    }
}

void CPlayerLimitedControlComponent::SetPitchLimit(float degrees) {
    if (auto* data = ComponentDataCast<CComponentPlayerLimitedControlComponent>(m_data)) {
        data->values[2] = degrees;
    }
}

void CPlayerLimitedControlComponent::ClampOffsets() {
    float yawLimit = 0.0f;
    float pitchLimit = 0.0f;
    GetLimits(yawLimit, pitchLimit);
    m_yawOffset = std::clamp(m_yawOffset, -yawLimit, yawLimit);
    m_pitchOffset = std::clamp(m_pitchOffset, -pitchLimit, pitchLimit);
    // A limit of 0 has held its offset at 0 above; it takes no part in the ellipse (no division by 0).
    const float a = yawLimit > 0.0f ? m_yawOffset / yawLimit : 0.0f;
    const float b = pitchLimit > 0.0f ? m_pitchOffset / pitchLimit : 0.0f;
    const float sum = a * a + b * b;
    if (sum > 1.0f) {
        // Pulls a point outside the ellipse straight back towards the centre. With limits 40 and
        // 20 and both offsets at their limits, the sum is 2 and the scale about 0.707, leaving
        // about 28.3 and 14.1 degrees.
        const float scale = 1.0f / std::sqrt(sum);
        m_yawOffset *= scale;
        m_pitchOffset *= scale;
    }
    // The handler was given the addresses of these two, so they must hold the clamped offsets and
    // not the raw ones.
    m_lookYaw = m_yawOffset;
    m_lookPitch = m_pitchOffset;
}

void CPlayerLimitedControlComponent::SetLookOffsets(float yaw, float pitch) {
    m_yawOffset = yaw;
    m_pitchOffset = pitch;
    ClampOffsets();
}

void CPlayerLimitedControlComponent::RecentreStep(int elapsedMs) {
    if (touchPressed) {
        // Restarted on each frame the touch lasts, so the waiting time counts from the last
        // touched frame.
        m_recentreDelayMs = kRecentreDelayMs;
    }
    m_recentreDelayMs -= elapsedMs;
    if (m_recentreDelayMs < 0) {
        // Held at 0 so that the next frame's subtraction goes below 0 again and the drift carries
        // on until the next touch.
        m_recentreDelayMs = 0;
        // A 16 ms frame drifts 0.16 degrees, so an offset of 10 degrees needs about one second.
        // Both offsets use the same step, so the smaller one reaches 0 first.
        const float step = static_cast<float>(elapsedMs) * kRecentreDegreesPerMs;
        m_yawOffset = LimitedTowardZero(m_yawOffset, step);
        m_pitchOffset = LimitedTowardZero(m_pitchOffset, step);
        ClampOffsets();
    }
}

// Not a plain query: it may also switch the rig to a move clip. Update calls it after the rig's
// own frame, so it sees the state that frame left.
vector3df CPlayerLimitedControlComponent::StrafeVelocity() {
    if (strafe == 0.0f) {
        return vector3df();
    }
    // Only the sign of the input counts. The velocity is per millisecond, so a frame moves the speed times
    // its time once, whatever the frame rate.
    const float sign = strafe < 0.0f ? -1.0f : 1.0f;
    const float step = m_strafeSpeed * kLimitedStrafePerMs;
    // A true IsRigIn also proves that m_rigStates is set. If the move state is missing from the
    // rig, the owner still moves, without the clip.
    if (IsRigIn(RIG_IDLE) || IsRigIn(RIG_MOVE_LEFT) || IsRigIn(RIG_MOVE_RIGHT)) {
        const int32_t row = m_stateRows[sign < 0.0f ? RIG_MOVE_LEFT : RIG_MOVE_RIGHT];
        if (row >= 0) {
            m_rigStates->SetState(kLimitedRigLayer, row, kLimitedMoveStateFlags, -1);
        }
        return m_owner->GetRightAxis() * (sign * step);
    }
    // Here the direction is reversed and no clip is started: input to the right moves the owner
    // against its right axis.
    if (IsRigIn(RIG_JETPACK_RETURN_IDLE)) {
        return m_owner->GetRightAxis() * (-sign * step);
    }
    // In the remaining states, the hanging ones among them, strafe input has no effect.
    return vector3df();
}

void CPlayerLimitedControlComponent::LookStep(int elapsedMs) {
    // An absolute yaw target is used once and then marked as spent; otherwise it would undo the
    // turning below on each frame.
    if (lookTargetsValid) {
        m_yawOffset = targetYaw;
        ClampOffsets();
        lookTargetsValid = false;
    }
    if (lookRate != lookRateTarget) {
        lookRate += lookRateStep;
        if (std::fabs(lookRateTarget - lookRate) <= kLimitedRateSnap) {
            lookRate = lookRateTarget;
        }
    }
    // Added per frame, without the elapsed time. A running pitch rate takes precedence over a
    // stepped move to a target pitch.
    if (pitchRate != 0.0f) {
        m_pitchOffset += pitchRate;
        ClampOffsets();
    } else if (pitchStep != 0.0f) {
        // The step is taken only while the target still lies ahead in the step's direction.
        const bool turns = pitchStep < 0.0f ? targetPitch < m_pitchOffset : targetPitch > m_pitchOffset;
        if (turns) {
            const float next = m_pitchOffset + pitchStep;
            // The last step lands on the target: from 4 with step 2 and target 5, next would be 6,
            // so the offset becomes 5 and the step 0.
            if (pitchStep < 0.0f ? next <= targetPitch : next >= targetPitch) {
                m_pitchOffset = targetPitch;
                pitchStep = 0.0f;
            } else {
                m_pitchOffset = next;
            }
            ClampOffsets();
        }
    }
    m_yawOffset += lookRate * static_cast<float>(elapsedMs) * kLimitedYawPerRateMs;
    ClampOffsets();
}

void CPlayerLimitedControlComponent::ApplyRigCamera() {
    if (!m_rigCamera) {
        return;
    }
    // Builds a pitch about X combined with a yaw about Y, with no roll. The rotation is computed
    // afresh from the offsets, so no error builds up over frames; with both at 0 these cells form
    // the identity.
    const float p = m_pitchOffset * kLimitedRadiansPerDegree;
    const float y = m_yawOffset * kLimitedRadiansPerDegree;
    vantor::core::matrix4 m;
    m[0] = std::cos(y);
    m[1] = 0.0f;
    m[2] = -std::sin(y);
    m[4] = std::sin(p) * std::sin(y);
    m[5] = std::cos(p);
    m[6] = std::sin(p) * std::cos(y);
    m[8] = std::cos(p) * std::sin(y);
    m[9] = -std::sin(p);
    m[10] = std::cos(p) * std::cos(y);
    vantor::core::quaternion rotation;
    m_rigCamera->setRotation(QuaternionFromMatrix(rotation, m));
}

void CPlayerLimitedControlComponent::HandBackAtEnd() {
    // Switching off first gives camera and controls back before the player component is enabled.
    // m_rigCamera keeps its own reference to the node, so its position can still be read below.
    SetEnabled(false);
    PlayerComponent* player = FindPlayerComponent();
    if (player != nullptr) {
        player->SetEnabled(true);
    }
    if (!m_rigCamera) {
        return;
    }
    m_rigCamera->updateAbsolutePosition();
    // Puts the owner's eye height where the rig's camera ended: a camera at height 12 with a
    // collision height of 1.8 gives an owner at 10.2. kRigDrop plays no part, as this starts from
    // the camera and not from the rig's origin.
    m_owner->SetPosition(m_rigCamera->getAbsolutePosition() - vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()));
    if (player != nullptr) {
        if (auto* camera = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_rigCamera.get())) {
            // Turns the player towards the point the rig's camera was looking at, so the view
            // direction carries over.
            player->LookAtPoint(camera->getTarget(), 0);
        }
        // The turn itself is applied by the player component's next frame.
        player->UpdateWeaponsAndPowers(0, true);
    }
}

void CPlayerLimitedControlComponent::Update(int elapsedMs) {
    if (PlayerBaseComponent* base = FindPlayerBase()) {
        base->UpdateTimers(elapsedMs);
    }
    CPlayerControlHandler::UpdateInput(elapsedMs);
    RecentreStep(elapsedMs);
    // The rig lives in no zone, so its frame (its state machine and animated materials) is run from here.
    if (m_rigObject != nullptr) {
        m_rigObject->Update(elapsedMs);
    }
    const vector3df velocity = StrafeVelocity();
    if (touchPressed && IsInMinigame()) {
        TouchNode(PickRigNode(pressX, pressY).get());
    }
    // The test is on units per millisecond: a strafe speed of 0.05 units per second gives 0.00005
    // and never moves the owner.
    const bool still = std::fabs(velocity.X) <= kLimitedStillMove && std::fabs(velocity.Y) <= kLimitedStillMove &&
                       std::fabs(velocity.Z) <= kLimitedStillMove;
    if (!still) {
        const vector3df target = m_owner->GetPosition() + velocity * static_cast<float>(elapsedMs);
        PlayerComponent* player = FindPlayerComponent();
        // With gravity on, the move goes through the player component. With it off, or without
        // that component, the position is set directly.
        if (m_useGravity && player != nullptr) {
            player->MoveTo(target, true, false, false);
        } else {
            m_owner->SetPosition(target);
        }
    }
    // Must follow the move above, or the rig and its camera would trail the owner by a frame.
    PlaceRig();
    LookStep(elapsedMs);
    ApplyRigCamera();
    // Tested last, because it switches the mode off and reads the rig camera as this frame has
    // left it.
    if (IsRigIn(RIG_END)) {
        HandBackAtEnd();
    }
}
