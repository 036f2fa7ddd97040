// The soldier's data and life cycle: its designer data and configuration, construction and destruction, Init
// and the reset that brings an NPC taken again from its pool back to its first state, the attack table, the
// weapons it makes from its data, scene-node loading and unloading, and its one-byte save record.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentNPC_Config.h"
#include "Player/CHealthComponent.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"


#include <cmath>

using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr float kLifeDegToRad = 0.017453292f;
// Off-mesh links of kind 2 (jumps) are allowed to soldiers that can jump.
constexpr uint32_t kJumpLinks = 2;
// Walking, the NPC keeps the facing the animation and the turns give it.
constexpr int32_t kMoveModeWalk = 1;

// Gives -1 when there is no sound manager or the name is empty. The callers treat that
// differently: RefreshSpottedSounds drops negative ids, while ResetState raises them to 0 for the
// throw sounds.
int32_t SoundId(const vantor::core::stringc& name) {
    const CSoundManager* sound = CSoundManager::Get();
    return sound != nullptr && !name.empty() ? sound->GetSoundId(name.c_str()) : -1;
}

} // namespace

CNPCComponent::CNPCComponent(CGameObject* owner) : IComponent(owner) {
    // The object's messages bring the script commands.
    owner->AddMessageListener(this);
    // Reaches a health component that already exists on the owner. One made later is picked up by
    // the same call in Init.
    ListenForDeath();
    m_navigation = static_cast<GroundNavigationComponent*>(owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (m_navigation != nullptr) {
        m_navigation->SetFaceMoveDirection(false);
        m_navigation->SetMoveMode(kMoveModeWalk);
        m_navigation->SetAllowedLinks(kJumpLinks);
        m_navigation->AddListener(this);
    }
}

CNPCComponent::~CNPCComponent() {
    m_owner->RemoveMessageListener(this);
    // A behaviour held for this NPC would never be resumed: its slot would be lost for the level.
    StopBehaviorScript();
    FreeMeleeSector();
    FreeMachineGun();
    // Asked again: the state set, the navigation and the health may have gone before this component.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        // Init registers this component in both lists, so both entries have to go, or the state
        // set would keep a pointer to a destroyed listener.
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))) {
        navigation->RemoveListener(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
        health->RemoveHitListener(this);
    }
    // The weapons the NPC made are its own; handed-over ones and pooled objects are not.
    for (TWeapon& weapon : m_weapons) {
        // Only weapons that RebuildWeapons created have this pointer set. Their node may hang from
        // a bone of the NPC, so it is taken out of the scene tree before clearing the list
        // destroys the object.
        if (weapon.owned) {
            if (const vantor::Ptr<ISceneNode> node = weapon.owned->GetSceneNode()) {
                node->remove();
            }
        }
    }
    m_weapons.clear();
}

void CNPCComponent::ListenForDeath() {
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
        health->AddHitListener(this);
    }
}

// The result can be null, and the callers test for it. RebuildWeapons is the exception: it
// dereferences the data at once and relies on the check ResetState makes before calling it.
const CComponentNPC* CNPCComponent::GetNpcData() const {
    return ComponentDataCast<CComponentNPC>(m_data);
}

// --- Data and configuration ------------------------------------------------------------------------------

void CNPCComponent::CreateData(CDataStream* stream) {
    // The base class gets the stream first, because GetNpcData reads m_data and everything below
    // depends on it.
    IComponent::CreateData(stream);
    const CComponentNPC* data = GetNpcData();
    SizeAngleOrder();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr) {
        for (const int32_t templateId :
             {data->grenadeTemplate, data->droneTemplate, data->cloneTemplate, data->throwObjectTemplate}) {
            level->AddObjectPoolRef(templateId);
        }
    }
}

// Sizes the scratch array for the position search from the designer data; it runs again in
// OnNodesChanged. A count of 3 gives 3 * 2 + 1 = 7 entries. A count of 0, a negative one, missing
// data or a count above the limit gives a single entry, so the array is never empty.
void CNPCComponent::SizeAngleOrder() {
    const CComponentNPC* data = GetNpcData();
    int32_t angles = data != nullptr ? data->positionAngleCount : 0;
    if (angles > kMaxPositionAngles) {
        // A count from the data that no search could use would size a huge array: the search gets none.
        vantor::os::Printer::logf(vantor::ELL_ERROR, "CNPCComponent: template %d asks for %d position angles (at most %d)\n",
                                  m_owner->GetTemplateId(), angles, kMaxPositionAngles);
        angles = 0;
    }
    // Angles of both sides and the straight one; a count of 0 or less keeps room for that one.
    m_angleOrder.assign(angles > 0 ? static_cast<size_t>(angles) * 2 + 1 : 1, 0);
}

// The configuration is copied, so m_config never points at the caller's object and the caller may
// change or free its own afterwards. A config of another type leaves the present m_config as it
// was.
void CNPCComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* npcConfig = ComponentDataCast<CComponentNPC_Config>(config);
    if (npcConfig != nullptr) {
        CopyConfig(*npcConfig);
    }
    // Stands outside the type test on purpose: an owned config that is not of the NPC's type must
    // be freed too. It also has to follow the copy, which reads from the object.
    if (owned) {
        delete config;
    }
}

void CNPCComponent::ReadConfig(CDataStream& stream) {
    auto config = std::make_unique<CComponentNPC_Config>();
    // The new object is filled before it replaces m_config, so the old configuration stays in
    // place until the read has returned.
    config->Read(stream);
    m_config = std::move(config);
}

void CNPCComponent::CopyConfig(const CComponentNPC_Config& config) {
    m_config = std::make_unique<CComponentNPC_Config>(config);
}

// --- Init and reset --------------------------------------------------------------------------------------

void CNPCComponent::Init() {
    // Components are looked up here again because those added to the owner after this one were not
    // there yet in the constructor. Reset also comes through here, so Init runs once for each life
    // and everything in it must bear being repeated.
    m_ai = static_cast<CAIComponent*>(m_owner->GetComponent(CAIComponent::kTypeId));
    m_statesSet = States();
    m_navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    // The flag keeps a second Init from adding the listeners twice, which could deliver each track
    // event more than once. The registration lasts until the destructor.
    if (m_statesSet != nullptr && !m_listensToStates) {
        m_statesSet->GetTrackEventListeners().Add(this);
        m_statesSet->GetStateEndListeners().Add(this);
        m_listensToStates = true;
    }
    // A health behaviour made after this one is heard from here on.
    ListenForDeath();
    m_timers.fill(0.0f);
    // Assigns the whole mask, so marks left from the last life vanish and just the bit of
    // kUrgentTimerAtStart is set.
    m_urgentTimers = 1u << kUrgentTimerAtStart;
    // Has to run before the rest: it looks up the animation layers read below, and it sets the
    // posture to standing, which the startCrouched branch further down then overrides.
    ResetState();
    if (m_mode != MODE_CALM) {
        LeaveMode();
        m_mode = MODE_CALM;
        m_modeDone = false;
        m_modeEntered = false;
    }
    const NPCAnimationLayers& layers = m_anims.Layers();
    // A negative layer means the animation set has no such layer, so there is nothing to start the
    // idle on.
    if (m_statesSet != nullptr && layers.idleAction >= 0) {
        m_statesSet->SetState(layers.idleAction, AnimRow(NPCAnim::Idle), 1, -1);
    }
    RefreshSpottedSounds();
    if (m_navigation != nullptr) {
        m_navigation->SetFaceMoveDirection(false);
        m_navigation->SetMoveMode(kMoveModeWalk);
    }
    // These four belong together: m_currentAction is an index into m_actionPool, with -1 for no
    // action, so emptying the pool without resetting the index would leave it pointing at a blank
    // entry.
    m_actionSlotsUsed = 0;
    m_queueLength = 0;
    m_currentAction = -1;
    m_actionPool.fill(NPCAction{});
    // Comes after ResetState, which would otherwise put the posture back to standing.
    if (m_config != nullptr && m_config->startCrouched) {
        m_coverState = POSTURE_CROUCH;
        EnterCrouch();
    }
    // The powers are sent to the whole level: the NPC hears them on the global manager.
    const CComponentNPC* data = GetNpcData();
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global != nullptr && !m_listensToLift) {
        global->AddReceiver(EVENT_POWER_LIFT, this);
        m_listensToLift = true;
    }
    // Only NPCs whose data asks for it register for this event. OnRepel tests the same data flag
    // again before it reacts.
    if (global != nullptr && !m_listensToRepel && data != nullptr && data->reactsToRepel) {
        global->AddReceiver(EVENT_REPEL, this);
        m_listensToRepel = true;
    }
    if (m_statesSet != nullptr) {
        m_statesSet->SetTransitionWeight(layers.transPhysicsRoot, 0.0f, 1);
    }
}

// --- Events ----------------------------------------------------------------------------------------------

void CNPCComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    // An NPC in any state but alive ignores the global events, including one that LoadState marked
    // as gone.
    if (event == nullptr || m_deathState != DEATH_ALIVE) {
        return;
    }
    // The size is checked before the cast, so a record too short for EvPowerLift is never read
    // past its end. Such a record matches neither branch and is dropped.
    if (event->GetId() == EVENT_POWER_LIFT && event->GetSize() >= sizeof(EvPowerLift)) {
        // The event carries the player as a number. The handle made from it gives null when that
        // object no longer exists, and the lift is then ignored. The distance is compared squared,
        // against a squared reach, which saves the square root.
        const CGameObject* lifter = ObjectHandle::FromNumber(static_cast<const EvPowerLift*>(event)->player).Get();
        if (lifter != nullptr && lifter->GetPosition().getDistanceFromSQ(m_owner->GetPosition()) < kLiftReachSquared) {
            OnPowerLift(*lifter);
        }
    } else if (event->GetId() == EVENT_REPEL) {
        OnRepel();
    }
}

// The answer depends on what the non-interruptible layer plays. While the NPC floats, a new lift
// sends it to the ground; during the start or stop of the levitation it is ignored; in any other
// case a new levitation begins.
void CNPCComponent::OnPowerLift(const CGameObject& /*lifter*/) {
    CStatesSetComponent* states = States();
    const int32_t playing =
        states != nullptr && m_layerNonInterruptible >= 0 ? states->GetCurrentState(m_layerNonInterruptible) : -1;
    // Both sides can be negative: playing is -1 when nothing can be asked, and AnimRow is negative
    // for an animation the set lacks. Without the first test, -1 would match -1 and a standing NPC
    // would count as floating.
    if (playing >= 0 && playing == AnimRow(NPCAnim::LiftLevitate)) {
        // A second lift slams the floating NPC down.
        m_liftSpeed = 0.1f;
        states->SetState(m_layerNonInterruptible, AnimRow(NPCAnim::LiftLevitateHitGround), 0, -1);
        return;
    }
    if (playing >= 0 &&
        (playing == AnimRow(NPCAnim::LiftLevitateStart) || playing == AnimRow(NPCAnim::LiftLevitateStop))) {
        return;
    }
    // The path is stopped before the levitation begins, so that the navigation does not go on
    // moving the body along it.
    if (m_navigation != nullptr) {
        m_navigation->Stop();
    }
    SetMode(GetTarget() != nullptr ? MODE_ENGAGED : MODE_CALM);
    SetBehaviorState(STATE_LEVITATE);
    PlayFullBody(AnimRow(NPCAnim::LiftLevitateStart), -1, 1);
    // The lift values start afresh for each levitation. The base is the position at this moment,
    // and the height begins at 0 from there.
    m_liftSpeed = 1.0f;
    m_liftHeight = 0.0f;
    m_liftBase = m_owner->GetPosition();
    m_liftTime = 6.0f;
}

// Plays the spine hurt reaction. It does nothing without data, when the data does not ask for it,
// in throw mode, or when the animation set has no row for it.
void CNPCComponent::OnRepel() {
    const CComponentNPC* data = GetNpcData();
    const int32_t row = AnimRow(NPCAnim::HurtSpine);
    if (data == nullptr || !data->reactsToRepel || m_mode == MODE_THROW || row < 0) {
        return;
    }
    // An index of -1 means no action runs, and then nothing stands in the way of the reaction.
    const NPCAction* current = m_currentAction >= 0 ? &m_actionPool[static_cast<size_t>(m_currentAction)] : nullptr;
    // An action that cannot be interrupted wins. The repel is dropped, not kept for later.
    if (current != nullptr && !current->IsInterruptible()) {
        return;
    }
    StartReaction(row);
}

// Everything held is released before Init, because ResetState overwrites the fields that remember
// it. For example, it empties m_machineGunObject and clears m_onMachineGun, after which
// FreeMachineGun could no longer tell which gun to give back.
void CNPCComponent::Reset() {
    // Back in its pool (or about to live again): nothing of the last life's scripts goes on.
    StopBehaviorScript();
    FreeMeleeSector();
    DropCoverPoint();
    ReleaseJumpRoute();
    FreeMachineGun();
    EndSuperSpeedRun();
    // The score shown over the last life's body goes with it.
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // The session is null outside multiplayer, and only a networked NPC has a score to remove.
    if (session != nullptr && session->IsNetworkedNpc(m_owner)) {
        session->RemoveDeathScore(m_owner);
    }
    Init();
}

// Puts the fields of a life back to their first values and rebuilds what is derived from the data
// and the configuration. It must work without either: missing data or configuration falls back to
// 0, -1 or a cleared flag. Listener registration is left to Init. The order counts near the end,
// where the animation layers must be found before any blender is set.
void CNPCComponent::ResetState() {
    const CComponentNPC* data = GetNpcData();
    m_behaviorState = STATE_IDLE;
    m_stateEntered = false;
    m_urgency = 1.0f;
    m_lastNetCommand = 0;
    m_netAiming = -1;
    m_deathState = DEATH_ALIVE;
    m_coverState = POSTURE_STAND;
    m_mode = MODE_CALM;
    m_waypointMode = 0;
    m_coverCheckTimer = m_calmTimer = m_approachTimer = m_specialWeaponTimer = 0;
    m_machineGunTimer = m_machineGunCheckTimer = m_rangedTimer = 0;
    m_posture = {};
    m_aimYaw = m_aimPitch = m_moveSpeed = 0.0f;
    m_runBlendLean = m_runBlendSpeed = 0.0f;
    m_cloakState = CLOAK_VISIBLE;
    m_attackAnim = -1;
    m_pendingIdleAnim = -1;
    m_customIdleRow = -1;
    m_weaponEventFrames = -1;
    m_noFireFrames = -1;
    // Reset has already done this. An Init that does not come through Reset relies on the call
    // here.
    FreeMeleeSector();
    m_machineGunObject = ObjectHandle{};
    m_onMachineGun = false;
    m_spawnedObject = ObjectHandle{};
    m_requestedTarget = ObjectHandle{};
    // A throw cut short (back in the pool mid-throw) lets go of its object and tentacle.
    ReturnTentacle();
    SetHeldObject(nullptr);
    m_grenade = ObjectHandle{};
    m_grenadesLeft = m_config != nullptr ? m_config->grenades : 0;
    // The cosine of half the full view angle: 120 degrees gives cos(60) = 0.5. Without data the
    // angle is 0 and the cosine 1, which narrows the cone to straight ahead.
    m_viewConeCos = std::cos((data != nullptr ? data->viewAngle : 0.0f) * 0.5f * kLifeDegToRad);
    if (data != nullptr) {
        m_cloakFadeTime = data->cloakFadeTime;
    }
    // Only the listed bits are cleared; others survive into the next life, such as
    // FLAG_CLOAK_FORCED, which OnNodesChanged clears. Dropping FLAG_CLOAK_READY lets
    // OnSceneNodeLoaded start the configured cloak once more.
    m_flags &= ~static_cast<uint32_t>(FLAG_REACTION | FLAG_SUSPENDED | FLAG_NO_HURT_REACTION | FLAG_CLOAK_READY |
                                      FLAG_HOLD_CLOAK | FLAG_CAN_CLOAK | FLAG_ATTACK_INVISIBLE | FLAG_AI_ORDER |
                                      FLAG_PASSIVE | FLAG_USE_RANGED_WEAPONS | FLAG_IMMOBILE);
    m_flags |= FLAG_CAN_CLOAK | FLAG_USE_RANGED_WEAPONS;
    // Must follow the clearing above, which removes the immobile bit of the last life.
    if (m_config != nullptr && m_config->startImmobile) {
        m_flags |= FLAG_IMMOBILE;
    }
    m_superSpeedActive = false;
    m_splitActive = false;
    m_splitCloneCount = 3;
    m_splitCooldown = data != nullptr ? data->splitCooldown : 0.0f;
    m_splitPhase = 0;
    m_reactionAnim = -1;
    m_flags &= ~static_cast<uint32_t>(FLAG_REACTION);

    // The animation set: every row, layer and blender by name, then the blenders' start weights.
    FindAnimationLayers();
    if (CStatesSetComponent* states = States()) {
        const NPCAnimationLayers& layers = m_anims.Layers();
        const int32_t kSync = 2;
        for (const auto& [transition, weight] : {std::pair{layers.transPhysicsRoot, 0.0f},
                                                 std::pair{layers.transNonInterruptibleRoot, 0.0f},
                                                 std::pair{layers.transLowerBody, 1.0f},
                                                 std::pair{layers.transAnimRoot, 0.0f}}) {
            // A negative index stands for a transition this animation set does not have.
            if (transition >= 0) {
                states->SetTransitionWeight(transition, weight, kSync);
                states->StartTransition(transition, 0, 0, kSync);
            }
        }
        states->SetTransitionWeight(layers.transMoveSelect, 0.0f, kSync);
    }
    // Without a take-off animation the NPC cannot jump: no off-mesh links.
    if (m_navigation != nullptr && !m_anims.Has(NPCAnim::JumpUpDownStart)) {
        m_navigation->SetAllowedLinks(0);
    }
    m_currentWeapon = 0;
    m_npcClass = m_config != nullptr ? m_config->npcClass : 0;
    // RebuildWeapons uses the data without a test of its own, so this check must stay.
    if (data != nullptr) {
        RebuildWeapons();
    }
    // The data value only switches the measurement on; the offset itself is taken from the level.
    // An NPC at height 1.2 over a mesh at 1.0 gets 0.2. When the projection fails, m_groundOffset
    // keeps its former value.
    if (data != nullptr && data->groundOffset > 0.0f && m_navigation != nullptr) {
        vector3df projected;
        if (m_navigation->ProjectOnNavMesh(m_owner->GetPosition(), projected)) {
            m_groundOffset = m_owner->GetPosition().Z - projected.Z;
        }
    }
    BuildAttacks();
    // A sound that is not found comes back as -1 and is stored as 0.
    m_throwPickupSound = data != nullptr ? std::max(SoundId(data->throwPickupSound), 0) : 0;
    m_throwHoldSound = data != nullptr ? std::max(SoundId(data->throwHoldSound), 0) : 0;
}

// Creates the weapons only when their number differs from the data's, so an NPC reused from the
// pool normally keeps its objects and just has them initialised again. Entry i of m_weapons must
// belong to entry i of the data's list, because OnSceneNodeLoaded pairs the two by index.
void CNPCComponent::RebuildWeapons() {
    const CComponentNPC* data = GetNpcData();
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    if (m_weapons.size() != data->weapons.size()) {
        m_weapons.clear();
        for (const CContainerWeapon& entry : data->weapons) {
            TWeapon weapon;
            if (library != nullptr) {
                weapon.owned.reset(library->CreateObject(entry.weaponTemplate, nullptr, nullptr));
            }
            if (weapon.owned) {
                // Other methods reach the weapon through this handle and test it for null, so they
                // need not know whether the NPC owns the object.
                weapon.object = weapon.owned->GetHandle();
            }
            // Added even when creation failed. Leaving the entry out would shift the later weapons
            // onto the wrong bones and make the counts differ, so that each reset would build all
            // of them anew.
            m_weapons.push_back(std::move(weapon));
        }
    }
    for (TWeapon& weapon : m_weapons) {
        if (CGameObject* object = weapon.object.Get()) {
            object->Init(nullptr);
            object->SetNodeVisible(true);
        }
    }
}

// Turns the data's attack weights into whole percentages and resolves each state name to its row.
// An attack without a name, or whose state is not found, stays in the table with a negative row,
// so the indexes match the data's list.
void CNPCComponent::BuildAttacks() {
    const CComponentNPC* data = GetNpcData();
    const CStatesSetComponent* states = States();
    m_attacks.clear();
    if (data == nullptr) {
        return;
    }
    int64_t sum = 0;
    for (const CContainerAttack& attack : data->attacks) {
        TAttacks entry;
        entry.row = states != nullptr && !attack.state.empty() ? states->FindState(attack.state.c_str()) : -1;
        // Data weights outside the int range would overflow the conversion: they count as 0.
        entry.weight = attack.weight >= 0.0f && attack.weight < 2.0e9f ? static_cast<int32_t>(attack.weight) : 0;
        // The sum is 64 bits wide because a few valid weights can exceed an int: two of 1.5e9
        // already make 3e9.
        sum += entry.weight;
        m_attacks.push_back(entry);
    }
    // Shares in percent; a table that adds up to 0 keeps every weight 0.
    for (TAttacks& entry : m_attacks) {
        // The product with 100 is formed in 64 bits for the same reason. The division truncates,
        // so shares need not reach 100: weights 1, 1, 1 become 33 each, 99 in all. Weights 3 and 1
        // become 75 and 25.
        entry.weight = sum > 0 ? static_cast<int32_t>(static_cast<int64_t>(entry.weight) * 100 / sum) : 0;
    }
}

// Resolves the names once, so that later use needs no lookup. Unknown sounds are left out, so the
// list can be shorter than the data's and its indexes do not correspond to it.
void CNPCComponent::RefreshSpottedSounds() {
    const CComponentNPC* data = GetNpcData();
    m_spottedSounds.clear();
    if (data == nullptr) {
        return;
    }
    for (const CContainerSound_______& entry : data->spottedSounds) {
        const int32_t id = SoundId(entry.name);
        if (id >= 0) {
            m_spottedSounds.push_back(id);
        }
    }
}

// Recomputes the two tables derived from the data and the state set, so neither keeps sizes or
// rows from before the change.
void CNPCComponent::OnNodesChanged() {
    SizeAngleOrder();
    BuildAttacks();
    m_flags &= ~static_cast<uint32_t>(FLAG_CLOAK_FORCED);
}

// --- Scene nodes -----------------------------------------------------------------------------------------

vantor::Ptr<ISceneNode> CNPCComponent::FindOwnNode(const char* name) const {
    // The search begins at the NPC's own node, so a bone of the same name on another model is not
    // found. No model, a null name and an empty name all give null.
    const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode();
    return node && name != nullptr && name[0] != '\0' ? FindNodeByName(name, node.get()) : nullptr;
}

// Connects everything that needs the model's bones: hands, aim bones, weapons, eye node and
// materials. It can run many times in one life, so one-time work is guarded by a pack index or a
// flag. OnSceneNodeUnloaded undoes the bindings.
void CNPCComponent::OnSceneNodeLoaded() {
    const CComponentNPC* data = GetNpcData();
    m_owner->InitMaterials({});
    if (CStatesSetComponent* states = States()) {
        states->SetSpeedFactor(1.0f);
    }
    m_handNodeA = data != nullptr ? FindOwnNode(data->handBoneA.c_str()) : nullptr;
    BindAimBones();
    m_handNodeB = data != nullptr ? FindOwnNode(data->handBoneB.c_str()) : nullptr;
    // Both sizes limit the loop because the weapon list matches the data only once RebuildWeapons
    // has run.
    for (size_t i = 0; data != nullptr && i < m_weapons.size() && i < data->weapons.size(); ++i) {
        TWeapon& weapon = m_weapons[i];
        CGameObject* object = weapon.object.Get();
        if (object == nullptr) {
            continue;
        }
        weapon.attachNode = FindOwnNode(data->weapons[i].attachBone.c_str());
        weapon.secondNode = FindOwnNode(data->weapons[i].secondBone.c_str());
        // Without its bone the weapon is neither attached nor reloaded.
        if (!weapon.attachNode) {
            continue;
        }
        // A weapon with a model hangs it from the bone; one without fires from the bone itself.
        if (const vantor::Ptr<ISceneNode> node = object->GetSceneNode()) {
            weapon.attachNode->addChild(node);
        } else if (auto* behaviour = static_cast<CNPCWeaponComponent*>(object->GetComponent(CNPCWeaponComponent::kTypeId))) {
            behaviour->SetAttachNode(weapon.attachNode);
        }
        // The weapon's node is reloaded only after it was attached or told its bone, so its own
        // loading already finds that connection in place.
        object->UnloadSceneNode();
        object->LoadSceneNode();
    }
    // Displacements of the rolls and cover entries, each only when the state exists.
    if (const CStatesSetComponent* states = States()) {
        // Gives the displacement of a state's root motion, or a zero vector when the animation is
        // missing.
        const auto motion = [&](NPCAnim anim) {
            vector3df delta;
            int status = -1;
            if (m_anims.Has(anim)) {
                states->GetStateRootMotion(AnimRow(anim), &delta, &status);
            }
            return delta;
        };
        if (m_anims.Has(NPCAnim::RollLowCoverLeft)) {
            // The full length is taken here, whatever the direction. The lengths below use a
            // single axis: Y for forward moves and X for sideways ones. A length whose animation
            // is missing keeps its earlier value.
            m_rollLowCoverLength = motion(NPCAnim::RollLowCoverLeft).getLength();
        }
        if (m_anims.Has(NPCAnim::RollForwardStand)) {
            m_rollForwardLength = motion(NPCAnim::RollForwardStand).Y;
        }
        if (m_anims.Has(NPCAnim::RollLeftStand)) {
            // A roll to the left moves along negative X, so the sign is turned to store a positive
            // length: a displacement of -2.5 is kept as 2.5.
            m_rollLeftLength = -motion(NPCAnim::RollLeftStand).X;
        }
        if (m_anims.Has(NPCAnim::RollForwardEnterCoverLeft)) {
            m_rollEnterCoverLength = motion(NPCAnim::RollForwardEnterCoverLeft).Y;
        }
        if (m_anims.Has(NPCAnim::RollRightStand)) {
            m_rollRightLength = motion(NPCAnim::RollRightStand).X;
        }
        if (m_anims.Has(NPCAnim::AttackMeleeFromJump)) {
            m_meleeJumpLength = motion(NPCAnim::AttackMeleeFromJump).Y;
        }
        if (m_anims.Has(NPCAnim::EnterCoverLeft)) {
            m_enterCoverLeftLength = motion(NPCAnim::EnterCoverLeft).Y;
        }
        if (m_anims.Has(NPCAnim::EnterCoverRight)) {
            m_enterCoverRightLength = motion(NPCAnim::EnterCoverRight).Y;
        }
    }
    if (data != nullptr && !data->eyeNode.empty()) {
        if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
            awareness->SetEyeNode(FindOwnNode(data->eyeNode.c_str()));
        }
    }
    // An index of -1 means the pack has not been loaded. Unloading the nodes does not reset it, so
    // a pack that loaded once is not loaded again with the next model.
    if (data != nullptr && m_extraMaterialPack == -1 && !data->materialPackFile.empty()) {
        m_extraMaterialPack = m_owner->LoadMaterialPack(data->materialPackFile.c_str(), data->materialPackName.c_str(), {});
        m_owner->MarkMaterialPackNodes(m_extraMaterialPack);
    }
    // The cloak's material, built once from the data's scene file: a file or material that is missing leaves
    // the pack at -1 and the cloak is never drawn.
    if (data != nullptr && m_cloakMaterialPack == -1 && !data->cloakMaterialFile.empty() &&
        !data->cloakMaterialName.empty()) {
        m_cloakMaterialPack =
            m_owner->LoadMaterialPack(data->cloakMaterialFile.c_str(), data->cloakMaterialName.c_str(), {});
        m_owner->MarkMaterialPackNodes(m_cloakMaterialPack);
    }
    // The flag makes the configured cloak start once in a life, not at each loading of the nodes.
    // This comes after the cloak's material pack has been loaded, so the cloak has its material
    // when it starts.
    if (m_config != nullptr && m_config->startCloaked && (m_flags & FLAG_CLOAK_READY) == 0) {
        StartCloak(true);
        m_flags |= FLAG_CLOAK_READY;
    }
}

// Lets go of the nodes the NPC points to before its model disappears, then ends its actions and
// gives back the melee sector and machine gun.
void CNPCComponent::OnSceneNodeUnloaded() {
    UnbindAimBones();
    m_handNodeA = nullptr;
    m_handNodeB = nullptr;
    for (TWeapon& weapon : m_weapons) {
        CGameObject* object = weapon.object.Get();
        if (object == nullptr) {
            continue;
        }
        if (const vantor::Ptr<ISceneNode> node = object->GetSceneNode()) {
            // The weapon's node is taken off the bone first, so it does not remain a child of the
            // model being unloaded.
            node->remove();
        } else if (auto* behaviour = static_cast<CNPCWeaponComponent*>(object->GetComponent(CNPCWeaponComponent::kTypeId))) {
            behaviour->SetAttachNode(nullptr);
        }
        object->UnloadSceneNode();
    }
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->SetEyeNode(nullptr);
    }
    ClearActions(true);
    FreeMeleeSector();
    FreeMachineGun();
}

// --- Save record -----------------------------------------------------------------------------------------

void CNPCComponent::SaveState(CDataStream& stream) {
    // LoadState must read exactly this one byte, or whatever follows in the stream would be read
    // from the wrong place.
    stream.WriteByte(m_owner->IsDead() ? 1 : 0);
}

void CNPCComponent::LoadState(CDataStream& stream) {
    // Any value but 0 hides the NPC and marks it gone; 0 changes nothing. ResetState sets the
    // state back to alive, so an Init that runs after this load would discard the mark.
    if (stream.ReadByte() != 0) {
        m_owner->SetNodeVisible(false);
        m_deathState = DEATH_GONE;
    }
}
