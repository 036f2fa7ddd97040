// The mech's life and frame: its data and configuration, the components it needs and the listener sets it
// joins, its nodes and weapon objects, and the per-state step of each update.
#include "AI/CMechAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CActorsCollisionComponent.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMechAI.h"
#include "Objects/Records/CComponentMechAI_Config.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

namespace {

// The targetable's filter and the actors' capsule filter of a mech.
constexpr uint16_t kMechTargetableGroup = 320;
constexpr uint16_t kMechTargetableMask = 1024;
constexpr uint16_t kMechCapsuleFilter = 0x4000;
// Nodes of the mech's model: the body shown while alive, the cockpit and the wreck.
constexpr const char* kMechBodyNode = "dummy_mech";
constexpr const char* kMechCockpitNode = "dummy_cockpit";
constexpr const char* kMechWreckNode = "dummy_death";

// The node of that name (any case) below the owner's node, or null.
vantor::Ptr<vantor::scene::ISceneNode> MechNodeByName(const CGameObject& owner, const char* name) {
    const vantor::Ptr<vantor::scene::ISceneNode> root = owner.GetSceneNode();
    return root ? root->getSceneNodeFromName(name) : nullptr;
}

// A model that lacks the node is left alone, so callers can name nodes that not every mech has.
void ShowMechNode(const CGameObject& owner, const char* name, bool visible) {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = MechNodeByName(owner, name)) {
        node->setVisible(visible);
    }
}

// A node named in the data, looked up in the owner's tree; null for an empty name or one the model lacks.
vantor::Ptr<vantor::scene::ISceneNode> MechDataNode(const CGameObject& owner, const vantor::core::stringc& name) {
    vantor::scene::ISceneNode* root = owner.GetSceneNode().get();
    return root != nullptr && !name.empty() ? FindNodeByName(name.c_str(), root) : nullptr;
}

} // namespace

CMechAIComponent::CMechAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
    // -1 stands for a state without a row. Until Init fills the table, IsIn and GetAIState match
    // nothing.
    m_stateRows.fill(-1);
}

// Leaves the listener sets so that they don't keep a pointer to a destroyed component. An inert
// mech comes through here too, though Init returned before joining them. Each component is looked
// up anew and skipped if absent.
CMechAIComponent::~CMechAIComponent() {
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* awareness = Awareness()) {
        awareness->GetAlertListeners().Remove(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->RemoveEndListener(this);
        animation->RemoveRootMotionListener(this);
    }
    if (CStatesSetComponent* states = States()) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (GroundNavigationComponent* navigation = Navigation()) {
        navigation->RemoveListener(this);
    }
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(m_owner);
    }
    // Takes the weapons' nodes out of the scene before the objects that own them are destroyed.
    DropWeaponObjects();
}

// Looked up at each call, not cached, and null when the owner has none. Init makes the mech inert
// if the awareness, state set or navigation is missing, which is why the steps run by Update use
// them without a null check.
CAwarenessComponent* CMechAIComponent::Awareness() const {
    return dynamic_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
}

CStatesSetComponent* CMechAIComponent::States() const {
    return dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

GroundNavigationComponent* CMechAIComponent::Navigation() const {
    return dynamic_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
}

// The target the awareness has settled on. It can differ from m_pendingTarget, which holds the one
// asked for through SetTarget.
CGameObject* CMechAIComponent::GetTarget() const {
    const CAwarenessComponent* awareness = Awareness();
    return awareness != nullptr ? awareness->GetTarget() : nullptr;
}

void CMechAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    // The base call must come first, since it provides m_data. m_mechData is a typed view of that
    // and stays null for data of another type, which Init reports.
    m_mechData = ComponentDataCast<CComponentMechAI>(m_data);
    CLevel* level = GetLevel();
    if (level == nullptr || m_mechData == nullptr) {
        return;
    }
    // Registers the effect and shot templates with the level's pools. Without a level this is
    // skipped, but the data is still kept.
    level->AddEffectPoolRef(m_mechData->particleEffect.c_str());
    level->AddObjectPoolRef(m_mechData->machineGunTemplateId);
    level->AddObjectPoolRef(m_mechData->missileTemplateId);
}

void CMechAIComponent::SetConfiguration(IComponentData* config, bool owned, CZone* zone) {
    if (auto* mechConfig = ComponentDataCast<CComponentMechAI_Config>(config)) {
        // m_config owns its object in either case: an owned configuration is adopted, any other is
        // copied because the caller keeps it. A configuration of another type goes to the base
        // class.
        m_config.reset(owned ? mechConfig : new CComponentMechAI_Config(*mechConfig));
        return;
    }
    IComponent::SetConfiguration(config, owned, zone);
}

// Checks what the mech depends on, then caches rows and layers, joins the listener sets, sets up
// the nodes and only then enters idle. The order counts: the rows and m_currentLayer are needed to
// recognise the current state.
void CMechAIComponent::Init() {
    CStatesSetComponent* states = States();
    CAwarenessComponent* awareness = Awareness();
    GroundNavigationComponent* navigation = Navigation();
    auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // Only the first missing item is named. The order also protects the checks: the state set is
    // tested for null before its count is read.
    const char* missing = m_mechData == nullptr        ? "its data"
                          : m_config == nullptr        ? "its configuration"
                          : states == nullptr          ? "a state set"
                          : states->GetStateCount() == 0 ? "state rows"
                          : awareness == nullptr       ? "an awareness"
                          : navigation == nullptr      ? "a ground navigation"
                          : health == nullptr          ? "a health"
                                                       : nullptr;
    // An inert mech has joined none of the sets below, and Update returns at once for it.
    m_inert = missing != nullptr;
    if (m_inert) {
        bkf::Printf("[ai] mech %d: without %s it stays inert", m_owner->GetId(), missing);
        return;
    }
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetCollisionFilters(kMechTargetableGroup, kMechTargetableMask, false);
    }
    for (int i = 0; i < MECH_STATE_COUNT; ++i) {
        m_stateRows[static_cast<size_t>(i)] = states->FindState(kStateNames[i]);
    }
    // A model without the two action layers plays every state on its first layer, unblended.
    m_actionRoot = states->FindTransitional("ActionRoot");
    // If both lookups give -1, both layers become 0, so switching between them stays on the one
    // layer.
    m_action1 = std::max(0, states->FindLayer("Action1"));
    m_action2 = std::max(0, states->FindLayer("Action2"));
    m_currentLayer = m_action1;
    awareness->GetAlertListeners().Add(this);
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->AddEndListener(this);
        animation->AddTrackEventListener(this);
        animation->AddRootMotionListener(this);
    }
    states->GetTrackEventListeners().Add(this);
    states->GetStateEndListeners().Add(this);
    health->AddHitListener(this);
    health->AddDeathListener(this);
    navigation->AddListener(this);
    navigation->SetMoveMode(1);
    OnNodesChanged();
    SetAIState(MECH_IDLE, kBlendMs);
    m_sidestepping = false;
    ShowMechNode(*m_owner, kMechCockpitNode, false);
    ShowMechNode(*m_owner, kMechWreckNode, false);
    // With scripted targets the awareness must not choose for itself. Targets then come through
    // SetTarget, and Update refreshes their entry by hand.
    if (m_mechData->scriptTargeting) {
        awareness->SetEnabled(false);
    }
    if (auto* capsule = dynamic_cast<CActorsCollisionComponent*>(m_owner->GetComponent(COMPONENT_ACTORS_COLLISION))) {
        capsule->SetCollisionFilter(kMechCapsuleFilter, kMechCapsuleFilter);
    }
}

// Finds the nodes again and rebuilds the weapons for the model now loaded, then resets aim, timers
// and requests. Init calls it, and it can run again for a new model. Without data it does nothing.
void CMechAIComponent::OnNodesChanged() {
    if (m_mechData == nullptr) {
        return;
    }
    ShowMechNode(*m_owner, kMechBodyNode, true);
    m_gunArm = MechDataNode(*m_owner, m_mechData->gunArmNode);
    m_gunReference = MechDataNode(*m_owner, m_mechData->gunReferenceNode);
    m_launcher = MechDataNode(*m_owner, m_mechData->launcherNode);
    m_launcherReference = MechDataNode(*m_owner, m_mechData->launcherReferenceNode);
    m_torso = MechDataNode(*m_owner, m_mechData->torsoNode);
    m_nodeOffsets = {};
    // The helper below only appends, so the lists must be emptied first; otherwise a second run
    // would double the weapons and keep nodes of the old model.
    DropWeaponObjects();
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    // Adds one entry to the node list and one to the object list of the same side, even when
    // either is null, so index i means the same weapon in both. Two entries with side false, the
    // second without a creatable object, give two nodes and {object, null} at index 0.
    const auto make = [&](const vantor::core::stringc& nodeName, bool side, int32_t templateId, auto& nodes,
                          auto& objects) {
        const size_t index = side ? 1 : 0;
        nodes[index].push_back(MechDataNode(*m_owner, nodeName));
        std::unique_ptr<CGameObject> object(library != nullptr ? library->CreateObject(templateId, nullptr, nullptr)
                                                               : nullptr);
        if (object) {
            object->Init(nullptr);
            object->LoadSceneNode();
        }
        objects[index].push_back(std::move(object));
    };
    for (const CContainerMechRocketNode& entry : m_mechData->rocketNodes) {
        make(entry.nodeName, entry.side, entry.templateId, m_missileNodes, m_missileObjects);
    }
    for (const CContainerMechMachineGunNode& entry : m_mechData->machineGunNodes) {
        make(entry.nodeName, entry.side, entry.templateId, m_gunNodes, m_gunObjects);
    }
    if (const CSoundManager* sound = CSoundManager::Get()) {
        // The ids are looked up once per model, so firing needs no search by name.
        m_fireLoopSound = sound->GetSoundId(m_mechData->fireLoopSound.c_str());
        m_fireEndSound = sound->GetSoundId(m_mechData->fireEndSound.c_str());
        m_missileSound = sound->GetSoundId(m_mechData->missileLaunchSound.c_str());
        m_extraSound = sound->GetSoundId(m_mechData->extraSound.c_str());
    }
    m_fireLoopEmitter = CSoundManager::kNoEmitter;
    // The torso starts out facing the way the mech does, not at angle 0.
    m_torsoYaw = m_owner->GetRotation().Z;
    m_prevTorsoYaw = 0.0f;
    m_gunPitch = m_prevGunPitch = 0.0f;
    m_gunConvergence = m_missileConvergence = 0.0f;
    m_missileSoundTimer = 0;
    m_nextGun = {0, 0};
    m_nextMissile = {0, 0};
    // Requests still open were meant for the old weapons and are dropped, so FireRequests doesn't
    // act on them with the new lists.
    m_gunRequest = {false, false};
    m_missileRequest = {false, false};
    m_retarget = false;
}

// Safe to repeat, as empty lists pass through unchanged. Used both for teardown and before a
// rebuild.
void CMechAIComponent::DropWeaponObjects() {
    for (auto* lists : {&m_gunObjects, &m_missileObjects}) {
        for (auto& objects : *lists) {
            for (const std::unique_ptr<CGameObject>& object : objects) {
                if (const vantor::Ptr<vantor::scene::ISceneNode> node = object ? object->GetSceneNode() : nullptr) {
                    // The node hangs in the scene tree, so it is unlinked while its object still
                    // exists. Clearing the list then destroys the object.
                    node->remove();
                }
            }
            objects.clear();
        }
    }
    for (auto* lists : {&m_gunNodes, &m_missileNodes}) {
        for (auto& nodes : *lists) {
            nodes.clear();
        }
    }
}

void CMechAIComponent::ShowWeaponObjects(std::array<std::vector<std::unique_ptr<CGameObject>>, 2>& objects,
                                         bool visible) {
    for (auto& side : objects) {
        for (const std::unique_ptr<CGameObject>& object : side) {
            // Entries can be null, because the lists keep a place for weapons that couldn't be
            // created.
            if (object) {
                object->SetNodeVisible(visible);
            }
        }
    }
}

// Drops the effects and the asked-for target and stops listening to paralysis. OnSceneNodeLoaded
// starts the listening again.
void CMechAIComponent::Reset() {
    m_effects = {};
    m_pendingTarget = ObjectHandle{};
    ListenToParalysis(false);
}

// Paralysis events are heard only between the scene node's loading and its unloading or a Reset.
void CMechAIComponent::OnSceneNodeLoaded() {
    ListenToParalysis(true);
}

void CMechAIComponent::OnSceneNodeUnloaded() {
    ListenToParalysis(false);
}

void CMechAIComponent::ListenToParalysis(bool listen) {
    GlobalEventManager::ListenToParalysis(this, listen);
}

// Only records the wish; the next Update passes it to the awareness. Null clears the record
// without asking for a new choice, so the awareness keeps the target it has.
void CMechAIComponent::SetTarget(CGameObject* target) {
    m_pendingTarget = target != nullptr ? target->GetHandle() : ObjectHandle{};
    if (target != nullptr) {
        m_retarget = true;
    }
}

// --- The frame -----------------------------------------------------------------------------------------------

int32_t CMechAIComponent::CurrentRow() const {
    const CStatesSetComponent* states = States();
    return states != nullptr ? states->GetCurrentState(m_currentLayer) : -1;
}

bool CMechAIComponent::IsIn(EMechState state) const {
    const int32_t row = m_stateRows[static_cast<size_t>(state)];
    // The test for row >= 0 matters: a state without a row and a layer without one are both -1 and
    // would otherwise match.
    return row >= 0 && row == CurrentRow();
}

// The AI state isn't stored but derived from the row that plays, so changing the row changes the
// state. If two names share a row the first wins, and MECH_STATE_COUNT means that no state
// matches.
CMechAIComponent::EMechState CMechAIComponent::GetAIState() const {
    const int32_t row = CurrentRow();
    for (int i = 0; i < MECH_STATE_COUNT; ++i) {
        if (row >= 0 && m_stateRows[static_cast<size_t>(i)] == row) {
            return static_cast<EMechState>(i);
        }
    }
    return MECH_STATE_COUNT;
}

bool CMechAIComponent::IsTurnState(EMechState state) const {
    // Relies on the enum order: the turn states must stay in one unbroken run from MECH_LEFT_TURN
    // to MECH_RIGHT_TURN_135.
    return state >= MECH_LEFT_TURN && state <= MECH_RIGHT_TURN_135;
}

// Settles the target, runs the step of the current state, then poses the nodes and fires. The
// state is read once at the start, so a change made while settling the target doesn't alter which
// step runs in this frame.
void CMechAIComponent::Update(int elapsedMs) {
    if (m_inert) {
        return;
    }
    CAwarenessComponent* awareness = Awareness();
    const EMechState state = GetAIState();
    if (const CGameObject* pending = m_pendingTarget.Get(); pending != nullptr && pending->IsDead()) {
        m_pendingTarget = ObjectHandle{};
        // Clears the awareness as well, so the mech doesn't go on fighting a dead target.
        awareness->BecomeAware(nullptr);
    }
    // Read again because the block above may just have cleared it.
    CGameObject* pending = m_pendingTarget.Get();
    if (m_retarget) {
        if (!m_mechData->scriptTargeting) {
            // The asked-for target is handed to the awareness's own selection here. With scripted
            // targeting it is imposed directly instead, or the mech goes idle if the object is
            // already gone.
            awareness->SelectTarget(pending, nullptr, m_mechData->attackRange);
        } else if (pending != nullptr) {
            awareness->BecomeAware(pending);
        } else {
            SetAIState(MECH_IDLE);
        }
        m_retarget = false;
    }
    if (m_mechData->scriptTargeting && pending != nullptr) {
        if (CAwarenessComponent::TAwarenessEntry* entry = awareness->FindTargetEntry(pending)) {
            // A scripted mech's awareness is disabled, so the target's entry is refreshed here in
            // each frame.
            awareness->PerceiveEntry(*entry);
        }
    }
    switch (state) {
    case MECH_IDLE:
        UpdateIdle();
        break;
    case MECH_FIRE:
        m_fireTimer += elapsedMs;
        AimStep(elapsedMs);
        FiringStep();
        break;
    case MECH_MISSILE_FIRE:
        m_fireTimer += elapsedMs;
        // Counts in the missile state only, while m_fireTimer runs in both firing states.
        m_missileSoundTimer += elapsedMs;
        AimStep(elapsedMs);
        FiringStep();
        break;
    case MECH_COOLDOWN:
        // During the cooldown the mech keeps facing its target and aiming, but without the check
        // that ends firing.
        TurnToTarget();
        UpdateTorsoYaw(elapsedMs);
        UpdateGunPitch(elapsedMs);
        break;
    case MECH_WALK:
        UpdateWalk(elapsedMs);
        break;
    case MECH_FOLLOW_WP:
        // On waypoints the navigation leads; the mech goes idle once it no longer moves.
        if (!Navigation()->IsMoving()) {
            SetAIState(MECH_IDLE);
        }
        break;
    default:
        if (IsTurnState(state)) {
            // The torso and gun keep tracking while the legs turn.
            UpdateTorsoYaw(elapsedMs);
            UpdateGunPitch(elapsedMs);
        }
        break;
    }
    ApplyTorsoNode();
    ApplyGunNodes();
    // Comes after the torso and gun nodes are posed, so that shots use this frame's aim.
    FireRequests();
    // Saved last: until here m_prevTorsoYaw still holds the previous frame's angle for the steps
    // above.
    m_prevTorsoYaw = m_torsoYaw;
    for (auto* lists : {&m_gunObjects, &m_missileObjects}) {
        for (auto& objects : *lists) {
            for (const std::unique_ptr<CGameObject>& object : objects) {
                if (object && object->IsActive()) {
                    object->UpdateMaterials(elapsedMs);
                }
            }
        }
    }
}

// Looks for a reason to leave idle. A scripted mech waits until it has been given a target; any
// other waits for its awareness to notice one, with the asked-for target passed into the
// selection.
void CMechAIComponent::UpdateIdle() {
    CAwarenessComponent* awareness = Awareness();
    CGameObject* pending = m_pendingTarget.Get();
    CGameObject* target = nullptr;
    if (m_mechData->scriptTargeting) {
        if (pending == nullptr) {
            return;
        }
        awareness->BecomeAware(pending);
        target = pending;
    } else if (awareness->HasAwareTarget()) {
        awareness->SelectTarget(pending, nullptr, m_mechData->attackRange);
        target = awareness->GetTarget();
    }
    if (target == nullptr) {
        return;
    }
    if (CAwarenessComponent::TAwarenessEntry* entry = awareness->FindTargetEntry(target)) {
        awareness->PerceiveEntry(*entry);
    }
    // The alert comes back as message 20, which lets the mech decide.
    awareness->SetAlertState(true, true, target);
}

void CMechAIComponent::AimStep(int elapsedMs) {
    // First, because it may begin a turn and so change the state. FiringStep checks for that
    // afterwards.
    TurnToTarget();
    UpdateTorsoYaw(elapsedMs);
    UpdateGunPitch(elapsedMs);
}

void CMechAIComponent::FiringStep() {
    // A turn may have begun in the aiming step; the firing state's checks belong to the firing states only.
    if (!IsIn(MECH_FIRE) && !IsIn(MECH_MISSILE_FIRE)) {
        return;
    }
    // Both conditions are needed. With minFireTime 1000, a target that hides when the timer is at
    // 400 is still fired at until the timer passes 1000. While the target is visible, nothing here
    // ends the firing.
    if (!Awareness()->IsTargetVisible() && m_fireTimer > m_mechData->minFireTime) {
        Decide();
    }
}

// Checks in order: a blocked path, an ended route, then reasons to stop early. The first that
// applies ends the step, so a blocked mech doesn't also go into MECH_STOP_WALK here.
void CMechAIComponent::UpdateWalk(int elapsedMs) {
    GroundNavigationComponent* navigation = Navigation();
    UpdateTorsoYaw(elapsedMs);
    m_walkTimer -= elapsedMs;
    CGameObject* blocker = nullptr;
    if (!IsPathFree(m_owner->GetPosition(), &blocker)) {
        navigation->Stop();
        // Undoes the last move, so the mech doesn't stay inside what blocks it.
        m_owner->SetPosition(m_owner->GetPreviousPosition());
        // A sidestep is tried only with a known blocker and not while already sidestepping. In the
        // other cases, or if it fails, the mech decides anew instead of dodging again and again.
        if (blocker == nullptr || m_sidestepping || !SidestepBlocker(blocker)) {
            Decide();
        }
        return;
    }
    if (!navigation->IsMoving()) {
        SetAIState(MECH_STOP_WALK);
        return;
    }
    const auto* animation = dynamic_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    // The early stop waits for the walk animation to reach its end, so a stride isn't cut off.
    // Without an animation component the walk ends only through the checks above.
    if (animation == nullptr || !animation->HasLayerReachedEnd(m_currentLayer)) {
        return;
    }
    const CGameObject* target = GetTarget();
    const bool visible = target != nullptr && Awareness()->IsTargetVisible();
    // An unseen target keeps the mech walking even after m_walkTimer has run out. Once it is
    // visible, either being in range or a timer at 0 or below is enough to stop.
    const bool stop = target == nullptr || (visible && IsWithinAttackRange(*target)) || (visible && m_walkTimer <= 0);
    if (stop) {
        navigation->Stop();
        SetAIState(MECH_STOP_WALK);
    }
}
