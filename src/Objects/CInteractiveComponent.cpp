/*
 * Drives an object that players can walk up to and use, from range detection to script hooks.
 * OnNodesChanged builds the capsules, hooks and node lists from the configuration, Update keeps
 * the capsules on their moving nodes, and SetInRange shows or hides the prompt that fits the
 * object. Touches, messages and 2-D buttons then lead to a use, which plays a sound, switches a
 * state and starts a hook. The armed flags are shared by all these paths and decide whether a hook
 * may still run. A minigame's result comes back later through OnEvent.
 */
#include "Objects/CInteractiveComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"
#include "Sound/CSoundManager.h"

#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/CSceneManager.h"

#include <string>

namespace {

// Flags of the state switch on entering and leaving range.
constexpr uint32_t kRangeSwitchFlags = 2;
// A touch ray starts this far in front of the camera.
constexpr float kTouchRayOffset = 10.0f * 0.01f;
// The 2-D buttons' spacing and their row's drop below the middle of the screen, in pixels of a screen 480 wide.
constexpr float kButtonSpacing = 30.0f;
constexpr float kButtonRowDrop = 100.0f;
constexpr float kLayoutWidth = 480.0f;

// The width of the current viewport over 480; without a driver, the screen's.
float ScreenScale() {
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    const vantor::video::IVideoDriver* driver = scene != nullptr ? scene->getVideoDriver() : nullptr;
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (target != nullptr) {
        // A viewport 960 wide gives a scale of 2, which doubles the spacing and the drop of the
        // button row.
        return static_cast<float>(target->getViewport().getWidth()) / kLayoutWidth;
    }
    return ScreenWidth > 0 ? static_cast<float>(ScreenWidth) / kLayoutWidth : 1.0f;
}

} // namespace

CInteractiveComponent::CInteractiveComponent(CGameObject* owner) : IComponent(owner) {
    owner->AddMessageListener(this);
    // Inside a constructor the virtual call resolves to this class's own Reset.
    Reset();
}

CInteractiveComponent::~CInteractiveComponent() {
    // Only an owned record is freed here; a shared one belongs to its template. Without any record
    // the pointer is null and the delete does nothing.
    if (!m_configShared) {
        delete m_config;
    }
}

// This is the object's own record, with its script, minigame and repeat settings. It is separate
// from m_config, and methods that need both check both for null.
const CComponentInteractive* CInteractiveComponent::GetInteractiveData() const {
    return ComponentDataCast<CComponentInteractive>(GetData());
}

void CInteractiveComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* record = ComponentDataCast<CComponentInteractive_Global>(config);
    // A record of another type is not the type-69 configuration and goes on to the base class,
    // which leaves m_config unchanged.
    if (record == nullptr) {
        IComponent::SetConfiguration(config, owned, nullptr);
        return;
    }
    // The previous record is freed by the old ownership flag, so this has to happen before
    // m_configShared is overwritten.
    if (!m_configShared) {
        delete m_config;
    }
    m_config = record;
    m_configShared = !owned;
}

void CInteractiveComponent::Init() {
    // On the first Init m_states is still null here, so an object that starts disabled leaves
    // range inside OnNodesChanged without switching a state.
    OnNodesChanged();
    m_owner->AddReceiver(EVENT_MINIGAME, this);
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (m_states != nullptr) {
        // Throughout this class a row of -1 means that the state is not there, and SwitchState
        // ignores it.
        m_idleState = m_states->FindState("Idle");
        m_enterRangeState = m_states->FindState("EnterRange");
        m_inRangeState = m_states->FindState("InRange");
        m_exitRangeState = m_states->FindState("ExitRange");
        m_interactState = m_states->FindState("Interact");
    }
    // The enabled flags are copied so that SetButtonEnabled can change them for this object
    // without writing to a configuration that may be shared. Init restores the configured values,
    // OnNodesChanged does not.
    m_buttonEnabled.clear();
    if (m_config != nullptr) {
        for (const CContainerInteractiveButton& button : m_config->buttons) {
            m_buttonEnabled.push_back(button.enabled);
        }
    }
}

// Only the end points go through the matrix. A scaled node therefore lengthens the segment but
// leaves the radius as configured.
SCapsule CInteractiveComponent::Transform(const SCapsule& local, const vantor::core::matrix4& matrix) {
    return SCapsule{matrix.transformVect(local.start), matrix.transformVect(local.end), local.radius};
}

void CInteractiveComponent::OnNodesChanged() {
    // These four vectors run in parallel: index i is the same capsule in each of them, and Update
    // relies on that. They must be cleared and filled together.
    m_localCapsules.clear();
    m_worldCapsules.clear();
    m_capsuleNodes.clear();
    m_capsuleMatrices.clear();
    const NodePtr ownerNode = m_owner->GetSceneNode();
    if (m_config != nullptr) {
        for (const CContainerCapsule_& capsule : m_config->capsules) {
            // The segment runs along the capsule's own Z axis.
            const vantor::core::matrix4 rotation = RotationMatrixFromDegrees(capsule.rotation);
            // An unrotated capsule of length 2 at position (0, 0, 1) gets half = 1 and runs from
            // (0, 0, 0) to (0, 0, 2) in its node's space.
            const float half = capsule.length * 0.5f;
            const SCapsule local{rotation.transformVect({0.0f, 0.0f, -half}) + capsule.position,
                                 rotation.transformVect({0.0f, 0.0f, half}) + capsule.position, capsule.radius};
            NodePtr node = ownerNode;
            if (!capsule.node.empty()) {
                // A named node that is not found leaves a null entry instead of falling back to
                // the owner's node. Update skips such an entry, so its world capsule stays as it
                // is computed here.
                node = ownerNode ? ownerNode->getSceneNodeFromName(capsule.node.c_str()) : NodePtr();
            }
            const vantor::core::matrix4 matrix = node ? node->getAbsoluteTransformation() : vantor::core::matrix4();
            m_localCapsules.push_back(local);
            m_capsuleNodes.push_back(node);
            m_capsuleMatrices.push_back(matrix);
            m_worldCapsules.push_back(Transform(local, matrix));
        }
    }
    const CComponentInteractive* data = GetInteractiveData();
    // On a repeated call the old nodes are still held at this point, so SetEnabled hides them
    // before the lookups below replace them.
    SetEnabled(data != nullptr && data->enabledAtStart);

    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts != nullptr && data != nullptr) {
        if (!data->script.empty()) {
            // The chunk has to run before the lookups below, because it may be what defines the
            // hook functions.
            scripts->LoadChunk(data->script.c_str(), data->script.size(), "interactive", true);
        }
        // An object with id 42 looks for "Obj42_OnEnter", "Obj42_OnExit" and so on.
        const std::string prefix = "Obj" + std::to_string(m_owner->GetId());
        m_onEnter = scripts->GetFunctionRef((prefix + "_OnEnter").c_str());
        m_onExit = scripts->GetFunctionRef((prefix + "_OnExit").c_str());
        m_onMinigameWin = scripts->GetFunctionRef((prefix + "_OnMinigameWin").c_str());
        m_onMinigameLose = scripts->GetFunctionRef((prefix + "_OnMinigameLose").c_str());
    }

    // The pressed and used nodes are looked up only when a use node is named; a configuration that
    // names them alone gets no 3-D prompt.
    if (m_config != nullptr && !m_config->useNode.empty()) {
        m_useNode = FindNode(m_config->useNode.c_str());
        m_usePressedNode = FindNode(m_config->usePressedNode.c_str());
        m_usedNode = FindNode(m_config->usedNode.c_str());
        Show(m_useNode, false);
        Show(m_usePressedNode, false);
        Show(m_usedNode, false);
    }
    const size_t buttons = m_config != nullptr ? m_config->buttonNodes.size() : 0;
    // All three lists get one entry per configured button, and a node that is not found stays
    // null. This keeps an index equal to the button's place in the configuration, which is the
    // number the script receives.
    m_buttonNodes.assign(buttons, NodePtr());
    m_buttonPressedNodes.assign(buttons, NodePtr());
    m_buttonTouches.assign(buttons, kNoTouch);
    for (size_t i = 0; i < buttons; ++i) {
        m_buttonNodes[i] = FindNode(m_config->buttonNodes[i].node.c_str());
        m_buttonPressedNodes[i] = FindNode(m_config->buttonNodes[i].pressedNode.c_str());
        Show(m_buttonNodes[i], false);
        Show(m_buttonPressedNodes[i], false);
    }
    m_enterArmed = true;
    m_winArmed = true;
    // Cleared after SetEnabled, because disabling goes through SetInRange(false), which in a
    // multiplayer game can lower the count to -1.
    m_playersInRange = 0;
}

// Drops node references, touches and state rows, while the configuration, the capsules and the
// armed flags stay. After it, Init is needed to find the state rows again and OnNodesChanged to
// find the nodes.
void CInteractiveComponent::Reset() {
    m_onEnter.Reset();
    m_onExit.Reset();
    m_useNode = NodePtr();
    m_usePressedNode = NodePtr();
    m_usedNode = NodePtr();
    m_useTouch = kNoTouch;
    m_buttonNodes.clear();
    m_buttonPressedNodes.clear();
    m_buttonTouches.clear();
    m_idleState = -1;
    m_enterRangeState = -1;
    m_inRangeState = -1;
    m_exitRangeState = -1;
    m_interactState = -1;
    m_buttonSprites.clear();
}

void CInteractiveComponent::Update(int /*elapsedMs*/) {
    // An activated 2-D button starts OnEnter with its index and removes the row; without OnEnter it is
    // passed over and the row stays.
    for (size_t i = 0; i < m_buttonSprites.size(); ++i) {
        IInteractButton* button = m_buttonSprites[i].get();
        if (button == nullptr) {
            continue;
        }
        button->Update();
        if (button->IsActivated() && m_onEnter.IsFunction()) {
            StartHook(m_onEnter, 1, static_cast<int32_t>(i));
            ShowButtons(false);
            // ShowButtons(false) has just destroyed the whole row, so button must not be used past
            // this point.
            break;
        }
    }
    // Capsules follow their nodes; a node that did not move costs one matrix comparison.
    for (size_t i = 0; i < m_capsuleNodes.size(); ++i) {
        // A capsule without a node keeps the world position it was given in OnNodesChanged.
        if (!m_capsuleNodes[i]) {
            continue;
        }
        const vantor::core::matrix4& matrix = m_capsuleNodes[i]->getAbsoluteTransformation();
        if (!(matrix == m_capsuleMatrices[i])) {
            m_capsuleMatrices[i] = matrix;
            m_worldCapsules[i] = Transform(m_localCapsules[i], matrix);
        }
    }
}

// The world capsules are only as recent as the last Update or OnNodesChanged, so a node that moved
// since then is still tested at its old place.
bool CInteractiveComponent::ContainsCapsule(const SCapsule& capsule) const {
    for (const SCapsule& own : m_worldCapsules) {
        if (TestCapsuleCapsule(own, capsule)) {
            return true;
        }
    }
    return false;
}

// Handles one player's entry or exit in a fixed order: immediate use, the player count, the sound,
// the state switch, then the prompt. The prompt is the 3-D use node if there is one, else the 3-D
// button nodes, else the 2-D row or use button. Only the 2-D kinds depend on showUi; nodes in the
// world change for any player.
void CInteractiveComponent::SetInRange(bool inRange, bool showUi) {
    const CComponentInteractive* data = GetInteractiveData();
    if (m_config == nullptr || data == nullptr) {
        return;
    }
    // Such an object is used at once on entry and takes no part in the prompt, the player count or
    // the range states.
    if (inRange && m_config->useOnEnter) {
        Interact();
        return;
    }
    if (showUi) {
        m_localInRange = inRange;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        if (inRange) {
            // An exit without a matching entry can leave the count at -1, and the next entry then
            // starts again at 1. With two players inside, the first exit gives 1 and returns
            // below, and the second gives 0 and goes on to close the object.
            m_playersInRange = m_playersInRange < 0 ? 1 : m_playersInRange + 1;
        } else if (--m_playersInRange >= 1) {
            // Other players remain in range: only the leaving device's interface goes.
            if (showUi) {
                if (!m_config->buttons.empty()) {
                    ShowButtons(false);
                } else {
                    ShowUseButton(false);
                }
            }
            return;
        }
    }
    // SetEnabled clears m_enabled before it leaves range, so switching an object off makes no exit
    // sound.
    if (m_onEnter.IsFunction() && m_enterArmed && m_enabled && showUi) {
        PlaySoundAtOwner(inRange ? m_config->enterSound.c_str() : m_config->exitSound.c_str());
    }
    if (m_states != nullptr) {
        // Entering switches only from idle or from leaving, and leaving only from the two range
        // states. A running "Interact" state is therefore not cut short by a player who steps in
        // or out.
        const int current = m_states->GetCurrentState(0);
        if (inRange && m_enterRangeState != -1 && (current == m_idleState || current == m_exitRangeState)) {
            SwitchState(m_enterRangeState, kRangeSwitchFlags);
        } else if (!inRange && m_exitRangeState != -1 && (current == m_inRangeState || current == m_enterRangeState)) {
            SwitchState(m_exitRangeState, kRangeSwitchFlags);
        }
    }
    // Only an entry is stopped here. An exit must always go on, or a prompt shown earlier would
    // stay visible after the object was used up.
    if (inRange && !(m_onEnter.IsFunction() && m_enterArmed) &&
        !(data->minigame && m_onMinigameWin.IsFunction() && m_winArmed)) {
        return; // a used-up object offers nothing
    }
    if (m_useNode) {
        // Once the used node is shown the object has taken its final form, and neither entry nor
        // exit changes its nodes.
        if (IsShown(m_usedNode)) {
            return;
        }
        Show(m_useNode, inRange);
        if (!inRange) {
            Show(m_usePressedNode, false);
        }
        // Forgetting the touch makes HandleTouch ignore the later release of a finger that was
        // down when the range changed.
        m_useTouch = kNoTouch;
        return;
    }
    if (m_buttonNodes.empty()) {
        if (!showUi) {
            return;
        }
        if (!m_config->buttons.empty()) {
            ShowButtons(inRange);
        } else {
            ShowUseButton(inRange);
        }
        return;
    }
    for (size_t i = 0; i < m_buttonNodes.size(); ++i) {
        if (!m_buttonNodes[i]) {
            continue;
        }
        if (inRange && !IsShown(m_buttonNodes[i])) {
            Show(m_buttonNodes[i], true);
            m_buttonTouches[i] = kNoTouch;
        } else if (!inRange && IsShown(m_buttonNodes[i])) {
            Show(m_buttonNodes[i], false);
            Show(m_buttonPressedNodes[i], false);
            m_buttonTouches[i] = kNoTouch;
        }
    }
}

// The common end of most uses. It opens the minigame if there is one, plays the use sound,
// switches the state and starts OnEnter if that hook is still armed. It does not tell the peers;
// callers that need this call NotifyPeers themselves.
void CInteractiveComponent::Interact() {
    const CComponentInteractive* data = GetInteractiveData();
    if (m_config == nullptr || data == nullptr) {
        return;
    }
    if (data->minigame) {
        CLevel* level = GetLevel();
        const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
        // A dead player cannot open the minigame, and the sound and the hook are skipped as well.
        if (player != nullptr && player->IsDead()) {
            return;
        }
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PauseEffects();
        }
        // The minigame posts EvMinigame for this object when it ends (OnEvent).
        if (ILevelHost* host = GetLevelHost()) {
            host->PushHackingMinigame(m_owner->GetId(), data->minigameFile.c_str());
        }
    }
    PlaySoundAtOwner(m_config->useSound.c_str());
    // With a minigame the "Interact" state waits for a win and is switched in OnEvent.
    if (!data->minigame && m_interactState != -1) {
        SwitchState(m_interactState, 0);
    }
    // Disarmed before the hook starts, so that a hook using the object again finds it used.
    const bool enter = m_onEnter.IsFunction() && m_enterArmed;
    // Repeatable and minigame objects stay armed. On any other object the first use finds enter
    // true and starts the hook; a second use finds it false, yet still plays the sound and
    // switches the state.
    if (!data->repeatable && !data->minigame) {
        m_enterArmed = false;
    }
    if (enter) {
        StartHook(m_onEnter, 0, 0);
    }
}

void CInteractiveComponent::SetUsed() {
    const CComponentInteractive* data = GetInteractiveData();
    // The nodes change only when all three exist, but the use itself goes ahead in either case.
    // Since NotifyPeers is not called, a use reported by a peer is not sent back.
    if (data != nullptr && m_useNode && m_usePressedNode && m_usedNode) {
        Show(m_useNode, false);
        Show(m_usePressedNode, false);
        Show(data->repeatable || data->minigame ? m_useNode : m_usedNode, true);
    }
    Interact();
}

void CInteractiveComponent::OnMessage(int message, void* /*parameter*/) {
    if (m_config == nullptr) {
        return;
    }
    if (message == kMessageRelease) {
        PlaySoundAtOwner(m_config->releaseSound.c_str());
        StartHook(m_onExit, 0, 0);
        NotifyPeers(true);
    } else if (message == kMessageUse) {
        // Tool and station objects put the player into a mode instead of calling Interact, so
        // their OnEnter hook is not started from here.
        if (!m_config->toolUse && !m_config->stationUse) {
            Interact();
        } else {
            EnterPlayerMode();
        }
        NotifyPeers(false);
    }
}

vantor::core::line3df CInteractiveComponent::TouchRay(int32_t x, int32_t y) {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::CCollisionService* picker = scene != nullptr ? scene->getCollisionService() : nullptr;
    if (picker == nullptr) {
        return {};
    }
    vantor::core::line3df ray = picker->getRayFromScreenPosition({x, y}, nullptr);
    const vantor::core::vector3df along = ray.end - ray.start;
    const float length = along.getLength();
    // For a ray of length 20 the factor is 0.1 / 20 = 0.005, which moves the start by 0.1 units
    // whatever the length. The test keeps a ray of zero length from dividing by zero.
    if (length > 0.0f) {
        ray.start += along * (kTouchRayOffset / length);
    }
    return ray;
}

bool CInteractiveComponent::Picks(const vantor::core::line3df& ray, const NodePtr& node) const {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::CCollisionService* picker = scene != nullptr ? scene->getCollisionService() : nullptr;
    // No scene, or no camera to cast from: nothing is hit.
    if (!node || picker == nullptr || ray.start == ray.end) {
        return false;
    }
    const vantor::scene::ISceneNode* ownerNode = m_owner->GetSceneNode().get();
    const vantor::scene::ISceneNode* hit = picker->pickNodeInSubtree(ray, node.get()).get();
    // The hit may be a child part of the node, so the search climbs through the parents until it
    // meets the node itself. Meeting the owner's node or the top of the scene first means a miss.
    while (hit != nullptr && hit != node.get() && hit != ownerNode) {
        hit = hit->getParent();
    }
    return hit != nullptr && hit == node.get();
}

void CInteractiveComponent::HandleTouch(int32_t x, int32_t y, bool pressed, uintptr_t touch) {
    const CComponentInteractive* data = GetInteractiveData();
    if (m_config == nullptr || data == nullptr) {
        return;
    }
    const vantor::core::line3df ray = TouchRay(x, y);
    for (size_t i = 0; i < m_buttonNodes.size(); ++i) {
        if (!m_buttonNodes[i]) {
            continue;
        }
        if (pressed) {
            // A button already held by one touch does not accept a second one, so two fingers
            // cannot both press it.
            if (m_buttonTouches[i] == kNoTouch && IsShown(m_buttonNodes[i]) && Picks(ray, m_buttonNodes[i])) {
                Show(m_buttonNodes[i], false);
                Show(m_buttonPressedNodes[i], true);
                m_buttonTouches[i] = touch;
            }
        } else if (m_buttonTouches[i] == touch) {
            m_buttonTouches[i] = kNoTouch;
            const bool over = Picks(ray, m_buttonPressedNodes[i]);
            Show(m_buttonPressedNodes[i], false);
            Show(m_buttonNodes[i], true);
            // On tool and station objects a 3-D button only shows the press and release; it starts
            // nothing.
            if (over && !m_config->toolUse && !m_config->stationUse) {
                UseButtonNode(i);
            }
        }
    }
    // From here on only the use node is handled, and an object in its used form no longer reacts.
    if (!m_useNode || IsShown(m_usedNode)) {
        return;
    }
    if (pressed) {
        if (m_useTouch == kNoTouch && IsShown(m_useNode) && Picks(ray, m_useNode)) {
            Show(m_useNode, false);
            Show(m_usePressedNode, true);
            m_useTouch = touch;
        }
        return;
    }
    if (m_useTouch != touch) {
        return;
    }
    m_useTouch = kNoTouch;
    const bool over = Picks(ray, m_usePressedNode);
    Show(m_usePressedNode, false);
    // Sliding off before the release cancels the use and brings the unpressed node back.
    if (!over) {
        Show(m_useNode, true);
        return;
    }
    // An object that can be used again returns to its use node; a one-shot object changes to its
    // used node, which blocks later touches above.
    Show(data->repeatable || data->minigame ? m_useNode : m_usedNode, true);
    if (m_config->toolUse || m_config->stationUse) {
        EnterPlayerMode();
    } else {
        Interact();
    }
    NotifyPeers(false);
}

void CInteractiveComponent::UseButtonNode(size_t index) {
    PlaySoundAtOwner(m_config->useSound.c_str());
    SwitchState(m_interactState, 0);
    // The flag is read but not cleared, unlike in Interact, so a button node can start the hook
    // repeatedly while the object is armed. The argument is the button's index.
    if (m_enterArmed) {
        StartHook(m_onEnter, 1, static_cast<int32_t>(index));
    }
}

void CInteractiveComponent::EnterPlayerMode() const {
    if (GameMpManager::IsMultiplayerGame()) {
        return;
    }
    CLevel* level = GetLevel();
    PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (player == nullptr) {
        return;
    }
    // Callers must have checked m_config. When both flags are set, the tool wins over the station.
    if (m_config->toolUse) {
        player->UseInteractiveWithItem();
    } else {
        player->UseInteractive();
    }
}

void CInteractiveComponent::NotifyPeers(bool release) const {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr && m_config->notifyNetwork) {
        session->MP_SendInteractMessage(m_owner, release);
    }
}

void CInteractiveComponent::ShowUseButton(bool show) const {
    if (CLevel* level = GetLevel()) {
        level->ShowUseButton(show);
    }
}

void CInteractiveComponent::ShowButtons(bool show) {
    if (m_config == nullptr || m_config->buttons.empty()) {
        return;
    }
    // Showing again replaces the row instead of stacking a second one over it.
    m_buttonSprites.clear();
    IInteractButtonMaker* maker = GetInteractButtonMaker();
    if (!show || maker == nullptr) {
        return;
    }
    const std::vector<CContainerInteractiveButton>& buttons = m_config->buttons;
    // A sheet that is not loaded shows nothing.
    const int32_t firstWidth = maker->GetFrameWidth(kButtonSheet, buttons[0].frame);
    // The list is known to be non-empty here, so its first entry can be measured and a negative
    // width tells that the sheet is missing.
    if (firstWidth < 0) {
        return;
    }
    const float scale = ScreenScale();
    const auto spacing = static_cast<int32_t>(scale * kButtonSpacing);
    int32_t total = 0;
    for (const CContainerInteractiveButton& button : buttons) {
        total += spacing + std::max(0, maker->GetFrameWidth(kButtonSheet, button.frame));
    }
    const int32_t width = std::max(0, ScreenWidth);
    const int32_t height = std::max(0, ScreenHeight);
    const auto y = static_cast<int32_t>(static_cast<float>(height / 2) + scale * kButtonRowDrop);
    // The row is centred on the screen, with x as the middle of a button. For a width of 960, a
    // scale of 2 and two frames 40 wide, spacing is 60 and total 200, so x starts at 20 + (60 -
    // 200 + 960) / 2 = 430. The next button is at 530, and 480 lies midway between them.
    int32_t x = firstWidth / 2 + (spacing - total + width) / 2;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SInteractButtonSetup setup;
        setup.x = static_cast<int16_t>(x);
        setup.y = y;
        setup.frame = buttons[i].frame;
        setup.pressedFrame = buttons[i].pressedFrame;
        std::unique_ptr<IInteractButton> button = maker->Create(kButtonSheet, setup);
        if (button) {
            // A button without an entry in m_buttonEnabled counts as disabled, which also keeps it
            // from being drawn.
            button->SetEnabled(i < m_buttonEnabled.size() && m_buttonEnabled[i]);
            button->SetUserValue(1);
        }
        // A null button is stored too, because Update hands the position in this list to the
        // script as the button's index.
        m_buttonSprites.push_back(std::move(button));
        x += spacing + std::max(0, maker->GetFrameWidth(kButtonSheet, buttons[i].frame));
    }
}

void CInteractiveComponent::SetButtonEnabled(int index, bool enabled) {
    if (index < 0 || static_cast<size_t>(index) >= m_buttonEnabled.size()) {
        return;
    }
    m_buttonEnabled[static_cast<size_t>(index)] = enabled;
    if (!m_buttonSprites.empty()) {
        ShowButtons(false);
        ShowButtons(true);
    }
}

void CInteractiveComponent::SetAllButtonsEnabled(bool enabled) {
    // Assigning the vector's own size keeps one flag per configured button.
    m_buttonEnabled.assign(m_buttonEnabled.size(), enabled);
}

void CInteractiveComponent::DrawButtons(int32_t value) {
    for (const std::unique_ptr<IInteractButton>& button : m_buttonSprites) {
        if (button && button->IsEnabled()) {
            button->Draw(value);
        }
    }
}

void CInteractiveComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event->GetId() != EVENT_MINIGAME) {
        return;
    }
    // The cast relies on the id check above, which establishes the event's type.
    const auto* result = static_cast<const EvMinigame*>(event);
    // Each interactive object receives this event, so a result meant for another object id is
    // dropped.
    if (result->objectId != m_owner->GetId()) {
        return;
    }
    if (result->won != 0) {
        if (m_interactState != -1) {
            SwitchState(m_interactState, 0);
        }
        if (m_onMinigameWin.IsFunction() && m_winArmed) {
            // Cleared before the hook starts, so the win hook runs once. A later win would still
            // switch the state above.
            m_winArmed = false;
            Show(m_useNode, false);
            // Showing the used node also ends the 3-D prompt, because SetInRange and HandleTouch
            // both stop when it is visible.
            Show(m_usedNode, true);
            StartHook(m_onMinigameWin, 0, 0);
        }
    } else {
        // Stays armed: the minigame can be tried again.
        StartHook(m_onMinigameLose, 0, 0);
    }
}

void CInteractiveComponent::SaveState(CDataStream& stream) {
    // The order of these three values is the stream format, and LoadState must read them in the
    // same order.
    stream.WriteInt(m_states != nullptr ? m_states->GetCurrentState(0) : -1);
    stream.WriteByte(m_enterArmed ? 1 : 0);
    stream.WriteByte(m_winArmed ? 1 : 0);
}

void CInteractiveComponent::LoadState(CDataStream& stream) {
    const int row = stream.ReadInt();
    // A row the state set does not have switches nothing.
    if (m_states != nullptr) {
        m_states->SetState(0, row, 0, -1);
    }
    // Both flags are read even without a state set, which keeps the stream in step for whatever
    // follows. OnNodesChanged arms both again, so loading has to come after it for the saved
    // values to last.
    m_enterArmed = stream.ReadByte() != 0;
    m_winArmed = stream.ReadByte() != 0;
}

void CInteractiveComponent::SetSlotAvailable(int slot, bool available) {
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so such slots
    // are refused.
    if (slot < 0 || slot >= 32) {
        return;
    }
    const uint32_t bit = 1u << slot;
    m_slotBits = available ? m_slotBits | bit : m_slotBits & ~bit;
    // Only the 2-D use button is the slots' prompt; nodes and button rows are left as they are.
    const bool usesUseButton = m_config != nullptr && !m_useNode && m_buttonNodes.empty() && m_config->buttons.empty();
    if (m_localInRange && m_enabled && usesUseButton) {
        // With all bits cleared, freeing slot 2 gives 4 and shows the button; taking it again
        // gives 0 and hides it. While another slot is free, taking one leaves the button visible.
        ShowUseButton(m_slotBits != 0);
    }
}

void CInteractiveComponent::SetEnabled(bool enabled) {
    // Set before SetInRange is called, which reads it. Enabling shows no node by itself; the
    // prompt returns with the next entry into range.
    m_enabled = enabled;
    Show(m_useNode, false);
    Show(m_usePressedNode, false);
    Show(m_usedNode, false);
    for (size_t i = 0; i < m_buttonNodes.size(); ++i) {
        Show(m_buttonNodes[i], false);
        Show(m_buttonPressedNodes[i], false);
    }
    if (!enabled) {
        SetInRange(false, true);
    }
}

void CInteractiveComponent::PlayUseSound() const {
    if (m_config != nullptr) {
        PlaySoundAtOwner(m_config->useSound.c_str());
    }
}

bool CInteractiveComponent::UsesTool() const {
    return m_config != nullptr && m_config->toolUse;
}

bool CInteractiveComponent::GetStationFlag() const {
    return m_config != nullptr && m_config->stationFlag;
}

vantor::core::vector3df CInteractiveComponent::GetAttachPosition() const {
    const NodePtr node = m_config != nullptr ? FindNode(m_config->attachNode.c_str()) : NodePtr();
    // An empty attach name makes FindNode return null, so it takes the same fallback as a node
    // that is not found.
    return node ? node->getAbsolutePosition() : m_owner->GetAbsolutePosition();
}

vantor::core::vector3df CInteractiveComponent::GetAttachDirection() const {
    const NodePtr node = m_config != nullptr ? FindNode(m_config->attachNode.c_str()) : NodePtr();
    // Only the rotation part is applied, because a direction must not pick up the node's position.
    return node ? node->getAbsoluteTransformation().rotateVect({0.0f, 1.0f, 0.0f}) : vantor::core::vector3df(0, 1, 0);
}

void CInteractiveComponent::PlaySoundAtOwner(const char* name) const {
    CSoundManager* sound = CSoundManager::Get();
    // The name must not be null, since its first character is read; an empty name means that no
    // sound is configured.
    if (sound != nullptr && name[0] != '\0') {
        sound->PlaySound3DByName(name, m_owner->GetAbsolutePosition(), -1);
    }
}

void CInteractiveComponent::StartHook(const ScriptRef& hook, int argCount, int32_t argument) const {
    CScriptManager* scripts = CScriptManager::GetInstance();
    // An unset hook is ignored here, so callers can start optional hooks without testing them
    // first.
    if (!hook.IsFunction() || scripts == nullptr) {
        return;
    }
    const ScriptArg arg = ScriptArg::Integer(argument);
    scripts->StartThread(hook.Get(), argCount, argCount > 0 ? &arg : nullptr, 0);
}

void CInteractiveComponent::SwitchState(int row, uint32_t flags) const {
    // Callers may pass a row they never found: -1 is filtered out here and does not reach the
    // state set.
    if (m_states != nullptr && row != -1) {
        m_states->SetState(0, row, flags, -1);
    }
}

CInteractiveComponent::NodePtr CInteractiveComponent::FindNode(const char* name) const {
    const NodePtr owner = m_owner->GetSceneNode();
    // An empty name gives null without a search, which is how unconfigured nodes stay unset.
    return owner && name[0] != '\0' ? owner->getSceneNodeFromName(name) : NodePtr();
}

void CInteractiveComponent::Show(const NodePtr& node, bool visible) {
    // Null nodes are accepted, so callers can hide or show optional nodes without a test of their
    // own.
    if (node) {
        node->setVisible(visible);
    }
}

bool CInteractiveComponent::IsShown(const NodePtr& node) {
    // A missing node counts as hidden, so an object without a used node is not taken for one that
    // is already used.
    return node && node->isVisible();
}
