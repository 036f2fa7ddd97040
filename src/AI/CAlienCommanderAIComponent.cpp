// The alien commander's life cycle: its data and configuration, the set-up of its components and nodes, the
// per-frame step by state, its saved byte, and the small steps the other parts of the behaviour share.
#include "AI/CAlienCommanderAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CTentacleAIComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAlienCommanderAI.h"
#include "Objects/Records/CComponentAlienCommanderAI_Config.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

// The order must match EState, because LookUpStates and Enter use the enum value as the index. A
// name moved on one side only would make the commander play or test for the wrong state. The
// spelling has to match the state table too, since the rows are found by name.
const char* const CAlienCommanderAIComponent::kStateNames[kStateCount] = {
    "Idle",        "SearchPlayer",   "StrafeLeft", "StrafeRight",       "Run",          "FollowPlayer",
    "StartMelee",  "AttackMelee",    "AttackMeleeToIdle", "HoldMC",     "MeleeBlocked", "ThrowStart",
    "ThrowMoveObj", "ThrowObj",      "ThrowEnd",   "StartFireTrail",    "IdleFireTrail", "Repel",
    "RepelSweep",  "Hit",            "HeadShot",   "HighImpact",        "Death",        "SimpleMelee",
    "StartJump",   "Jump",           "EndJump",    "MoveBack",          "Decloack",     "MeleeHit",
    "MeleeDeath"};

namespace {

// The clip time "MeleeBlocked" starts at when a block request is served.
constexpr int32_t kMeleeBlockedStartMs = 620;
// The fade of the sounds a throw stops.
constexpr int kCommanderSoundFadeMs = 200;

// What an object without a configuration record starts with.
const CComponentAlienCommanderAI_Config& DefaultCommanderConfig() {
    // Built on first use and kept until the program ends, so many commanders can point at it and
    // none of them frees it.
    static const CComponentAlienCommanderAI_Config config;
    return config;
}

} // namespace

CAlienCommanderAIComponent::CAlienCommanderAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
    // A row of -1 stands for a state that was not found, so IsInState answers false for every
    // state until LookUpStates has run.
    m_rows.fill(-1);
    m_config = &DefaultCommanderConfig();
}

CAlienCommanderAIComponent::~CAlienCommanderAIComponent() {
    // The node records hold the meshes' own materials, so the look is restored before the records
    // are dropped.
    ApplyVisibleMaterials();
    m_invisibleNodes.clear();
    // A player held at the commander's end is given his controls back.
    ReleaseGrabbedPlayer();
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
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
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Remove(this);
    }
}

// --- Data and set-up ---------------------------------------------------------------------------------------

void CAlienCommanderAIComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    m_commanderData = ComponentDataCast<CComponentAlienCommanderAI>(m_data);
    BuildInvisibility();
    // Without a level or a data record no pool reference is taken, not even for the three fixed
    // templates.
    if (CLevel* level = GetLevel(); level != nullptr && m_commanderData != nullptr) {
        level->AddObjectPoolRef(m_commanderData->spawnTemplateId);
        for (const int32_t templateId : {kTentacleTemplate, kFireTrailTemplate, kBoltTemplate}) {
            level->AddObjectPoolRef(templateId);
        }
    }
}

void CAlienCommanderAIComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    const auto* commanderConfig = ComponentDataCast<CComponentAlienCommanderAI_Config>(config);
    // An owned record is kept even when it turns out not to be a commander configuration, so it is
    // still freed with the component while the defaults are used. The reset may free the record
    // m_config points at; the assignment below replaces that pointer before anything reads it.
    if (owned) {
        m_ownedConfig.reset(config);
    }
    m_config = commanderConfig != nullptr ? commanderConfig : &DefaultCommanderConfig();
}

void CAlienCommanderAIComponent::Init() {
    m_tentacleObject.Reset();
    m_invisibleTime = 0;
    m_scriptQueue.clear();
    m_queueDrained = false;
    m_blockRequest = false;
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    m_health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    m_awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    m_navigation = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    // The rest of Init and Update use these pointers without further checks, so one missing part
    // stops the whole behaviour. The return below comes before any component listener is added,
    // which leaves an inert commander without their callbacks.
    m_inert = m_commanderData == nullptr || m_states == nullptr || m_health == nullptr || m_awareness == nullptr ||
              m_navigation == nullptr || !m_owner->GetSceneNode();
    if (m_inert) {
        bkf::Printf("alien commander %d: its data, state set, health, awareness, ground navigation or scene node "
                    "is missing; it stays inert",
                    m_owner->GetId());
        return;
    }
    m_states->GetTrackEventListeners().Add(this);
    m_states->GetStateEndListeners().Add(this);
    // The rows must be known before the first Enter; on a fresh component it would otherwise ask
    // for row -1 instead of "Idle".
    LookUpStates();
    Enter(ST_IDLE);
    CLevel* level = GetLevel();
    m_awareness->BecomeAware(level != nullptr ? level->GetPlayer() : nullptr);
    m_thrownObject.Reset();
    m_spawnedObject.Reset();
    m_fireTrailObject.Reset();
    m_health->AddHitListener(this);
    m_health->AddDeathListener(this);
    m_awareness->GetAlertListeners().Add(this);
    m_navigation->AddListener(this);
    m_navigation->SetAllowedLinks(kJumpLinkMask);
    m_navigation->SetMoveMode(kNavigationMoveMode);
    // The records have to exist before either look can be applied. The visible look goes on first
    // as a clean start, and a configuration that starts cloaked replaces it further down.
    BuildInvisibility();
    m_cloakState = CLOAK_VISIBLE;
    m_fadeTimer = 0;
    ApplyVisibleMaterials();
    ReleaseMeleeSlot();
    m_cameraNode = FindCameraNode(m_owner->GetSceneNode().get(), nullptr);
    OnNodesChanged();
    // Starts fully invisible with no fade, and the owner cannot be targeted from the outset.
    if (m_config->startsCloaked) {
        m_cloakState = CLOAK_INVISIBLE;
        ApplyInvisibleMaterials();
        m_owner->SetTargetableActive(false);
    }
    m_tauntSounds.clear();
    if (CSoundManager* sound = CSoundManager::Get()) {
        for (const vantor::core::stringc& name : m_commanderData->tauntSounds) {
            // A name with a negative id is left out, so this list can be shorter than the one in
            // the record.
            if (const int32_t id = sound->GetSoundId(name.c_str()); id >= 0) {
                m_tauntSounds.push_back(id);
            }
        }
    }
}

void CAlienCommanderAIComponent::OnNodesChanged() {
    if (m_commanderData == nullptr) {
        return;
    }
    m_cloakCooldown = -1;
    // An empty name gives no hand node, and GetHandPosition then falls back to the owner's
    // position.
    m_handNode = m_commanderData->handNode.empty()
                     ? nullptr
                     : FindNodeByName(m_commanderData->handNode.c_str(), m_owner->GetSceneNode().get());
    const float maxHealth = m_health != nullptr ? m_health->GetMaxHealth() : 0.0f;
    // The record holds percentages: 25 percent of a maximum health of 2000 gives 25 * 2000 * 0.01
    // = 500. If this runs before Init has found the health component, both thresholds are 0; Init
    // calls this method again once it has it.
    m_cloakBreakThreshold = static_cast<float>(m_commanderData->cloakBreakPercent) * maxHealth * 0.01f;
    m_cloakTriggerThreshold = static_cast<float>(m_commanderData->cloakTriggerPercent) * maxHealth * 0.01f;
    m_chainChance = m_commanderData->chainChance;
    m_spawnCount = 0;
    m_owner->SetAttachedNodesVisible(true);
    if (CSoundManager* sound = CSoundManager::Get()) {
        // An empty name leaves the id as it was, 0 at first, which StopSoundFaded takes as no
        // sound.
        if (!m_commanderData->tentacleLoopSound.empty()) {
            m_tentacleLoopSound = sound->GetSoundId(m_commanderData->tentacleLoopSound.c_str());
        }
        if (!m_commanderData->throwSound.empty()) {
            m_throwSound = sound->GetSoundId(m_commanderData->throwSound.c_str());
        }
    }
}

void CAlienCommanderAIComponent::LookUpStates() {
    for (int32_t i = 0; i < kStateCount; ++i) {
        m_rows[static_cast<size_t>(i)] = m_states->FindState(kStateNames[i]);
    }
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CAlienCommanderAIComponent::Update(int elapsedMs) {
    if (m_inert || !m_owner->IsActive()) {
        return;
    }
    // Runs on every frame of a dead owner, but the first call empties the handle and the later
    // ones find nothing to release.
    if (m_owner->IsDead()) {
        ReleaseTentacle();
    }
    // After this step a set handle means a spawned object that still exists and lives.
    if (const CGameObject* spawned = m_spawnedObject.Get(); spawned == nullptr || spawned->IsDead()) {
        m_spawnedObject.Reset();
    }
    // The flag is cleared before the state is entered, so a request raised during Enter is kept
    // for the next frame. The clip time is set after Enter because it applies to the clip that
    // Enter has just started.
    if (m_blockRequest) {
        m_blockRequest = false;
        Enter(ST_MELEE_BLOCKED);
        if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
            animation->SetLayerTime(0, kMeleeBlockedStartMs);
        }
    }
    // Stands before the health check, so the cloak is still stepped after the health has run out.
    UpdateCloak(elapsedMs);
    if (m_health->IsDead()) {
        return;
    }
    // One branch at most runs per frame. A state entered inside a branch gets its own step on the
    // next frame.
    if (IsInState(ST_IDLE)) {
        if (m_awareness->CanSeeTarget() || m_awareness->IsTargetVisible()) {
            m_awareness->SetAlertState(true, true, GetTarget());
        }
    } else if (IsInState(ST_FOLLOW_PLAYER)) {
        UpdateFollow(elapsedMs);
    } else if (IsInState(ST_ATTACK_MELEE)) {
        if (CPlayerCaughtComponent* caught = GetCaughtComponent()) {
            // The result sticks: once the player has resisted, the || skips TakeResist and later
            // frames cannot clear the flag.
            m_playerResisted = m_playerResisted || caught->TakeResist();
        }
    } else if (IsInState(ST_THROW_MOVE_OBJ)) {
        UpdateThrow(elapsedMs);
    } else if (IsInState(ST_JUMP)) {
        UpdateJump(elapsedMs);
    } else if (IsInState(ST_STRAFE_LEFT) || IsInState(ST_STRAFE_RIGHT) || IsInState(ST_RUN) ||
               IsInState(ST_SEARCH_PLAYER)) {
        const CAIController* ai = GetAIController();
        CGameObject* target = GetTarget();
        // While moving or searching, the commander breaks off for a strike when the target is
        // close, is not full and no one holds the melee slot. Without a controller there is no
        // such strike.
        if (ai != nullptr && !ai->IsTargetFull(target) && !ai->HasMeleeAttacker() && m_awareness->IsTargetClose()) {
            StartMeleeStrike();
        }
    }
}

// --- Saved state -------------------------------------------------------------------------------------------

void CAlienCommanderAIComponent::SaveState(CDataStream& stream) {
    stream.WriteByte(m_owner->IsDead() ? 1 : 0);
}

void CAlienCommanderAIComponent::LoadState(CDataStream& stream) {
    // Checked before reading, so an empty block is refused without touching the stream.
    if (stream.GetPosition() >= stream.GetSize()) {
        bkf::Printf("alien commander %d: its saved state is cut short; it keeps its state", m_owner->GetId());
        return;
    }
    // The cast keeps the range check sound: a byte of 0xFF becomes 255 and is refused, whereas a
    // signed -1 would pass the test for values above 1.
    const auto dead = static_cast<uint8_t>(stream.ReadByte());
    if (dead > 1) {
        bkf::Printf("alien commander %d: its saved state holds %u, not a dead flag; it keeps its state",
                    m_owner->GetId(), static_cast<unsigned>(dead));
        return;
    }
    // A byte of 0 changes nothing, so loading does not revive a commander that is already dead.
    // The death state needs the state set and rows from Init; before that, Enter does nothing and
    // only the node is hidden.
    if (dead == 1) {
        m_owner->SetNodeVisible(false);
        Enter(ST_DEATH);
    }
}

// --- Shared steps ------------------------------------------------------------------------------------------

void CAlienCommanderAIComponent::Enter(EState state) {
    // LoadState can reach this on an inert commander, whose state set may be missing.
    if (m_states != nullptr) {
        m_states->SetState(0, m_rows[static_cast<size_t>(state)], 0, -1);
    }
}

bool CAlienCommanderAIComponent::IsInState(EState state) const {
    const int32_t row = m_rows[static_cast<size_t>(state)];
    // Without the test on the row, a state missing from the table would count as playing whenever
    // the layer itself reported -1.
    return row >= 0 && m_states != nullptr && m_states->GetCurrentState(0) == row;
}

bool CAlienCommanderAIComponent::IsMeleeState() const {
    // "SimpleMelee" and "MeleeDeath" are not counted here; a caller that means them too must ask
    // for them separately.
    return IsInState(ST_ATTACK_MELEE) || IsInState(ST_ATTACK_MELEE_TO_IDLE) || IsInState(ST_MELEE_BLOCKED) ||
           IsInState(ST_START_MELEE) || IsInState(ST_HOLD_MC) || IsInState(ST_MELEE_HIT);
}

bool CAlienCommanderAIComponent::IsThrowState() const {
    return IsInState(ST_THROW_START) || IsInState(ST_THROW_MOVE_OBJ) || IsInState(ST_THROW_OBJ) ||
           IsInState(ST_THROW_END);
}

bool CAlienCommanderAIComponent::IsJumpState() const {
    return IsInState(ST_START_JUMP) || IsInState(ST_JUMP) || IsInState(ST_END_JUMP);
}

CGameObject* CAlienCommanderAIComponent::GetTarget() const {
    return m_awareness != nullptr ? m_awareness->GetTarget() : nullptr;
}

vantor::core::vector3df CAlienCommanderAIComponent::GetHandPosition() const {
    return m_handNode ? m_handNode->getAbsolutePosition() : m_owner->GetPosition();
}

void CAlienCommanderAIComponent::FacePoint(const vantor::core::vector3df& point) {
    if (m_navigation != nullptr) {
        m_navigation->FacePoint(point, true, true);
    }
}

void CAlienCommanderAIComponent::FaceLastKnownPosition() {
    if (m_awareness != nullptr) {
        FacePoint(m_awareness->GetLastKnownPosition());
    }
}

void CAlienCommanderAIComponent::ReleaseAttackSlot() {
    if (CAIController* ai = GetAIController(); ai != nullptr && ai->HasAttackSlot(m_owner)) {
        ai->RemoveAttacker(m_owner);
    }
}

void CAlienCommanderAIComponent::ReleaseMeleeSlot() {
    if (CAIController* ai = GetAIController()) {
        ai->ClearMeleeAttacker(m_owner);
    }
}

void CAlienCommanderAIComponent::ReturnFireTrail() {
    if (CGameObject* trail = m_fireTrailObject.Get()) {
        // The trail hung on the hand: it leaves it, so that its next user does not find it there.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = trail->GetSceneNode()) {
            AddToSceneRoot(node);
        }
        trail->ReturnToPool();
    }
    m_fireTrailObject.Reset();
}

void CAlienCommanderAIComponent::ReleaseTentacle() {
    if (CGameObject* object = m_tentacleObject.Get()) {
        if (auto* tentacle = static_cast<CTentacleAIComponent*>(object->GetComponent(CTentacleAIComponent::kTypeId))) {
            // Stopped while the commander still holds it; once returned, the object belongs to the
            // pool.
            tentacle->Stop();
        }
        object->ReturnToPool();
    }
    m_tentacleObject.Reset();
}

CPlayerCaughtComponent* CAlienCommanderAIComponent::GetCaughtComponent() const {
    CGameObject* player = m_grabbedPlayer.Get();
    // Gives null when the player is gone or the component is missing or of another class, so
    // callers test this one result.
    return player != nullptr
               ? dynamic_cast<CPlayerCaughtComponent*>(player->GetComponent(CPlayerCaughtComponent::kTypeId))
               : nullptr;
}

void CAlienCommanderAIComponent::ReleaseGrabbedPlayer() {
    CPlayerCaughtComponent* caught = GetCaughtComponent();
    // If the caught component is already off, the player component is left as it is, so a release
    // does not switch on something disabled for another reason. The handle can be read again
    // without a check below, because a caught component was just found through it.
    if (caught != nullptr && caught->IsEnabled()) {
        caught->SetEnabled(false);
        if (IComponent* player = m_grabbedPlayer.Get()->GetComponent(CPlayerCaughtComponent::kPlayerComponentTypeId)) {
            player->SetEnabled(true);
        }
    }
    // Cleared in every case, which makes a second release harmless.
    m_grabbedPlayer.Reset();
}

void CAlienCommanderAIComponent::StopSoundFaded(int32_t soundId, int64_t& emitter) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && soundId != 0 && emitter != CSoundManager::kNoEmitter) {
        sound->StopSound(soundId, emitter, kCommanderSoundFadeMs);
    }
    // The caller's emitter is cleared even when nothing was stopped, so a repeated call does not
    // stop the same sound twice.
    emitter = CSoundManager::kNoEmitter;
}
