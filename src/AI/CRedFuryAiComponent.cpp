// The red fury's life cycle: its data, the set-up of its siblings and guns, the per-frame order, entering and
// leaving the scene with the ground probe that starts it on foot or in flight, and the jetpack loop.
#include "AI/CRedFuryAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CHealthComponent.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

using vantor::core::vector3df;

// The header's initialisers leave these arrays at 0, which would read as a real index; -1 marks a
// row, layer or transitional that has not been found.
CRedFuryAiComponent::CRedFuryAiComponent(CGameObject* owner) : IComponent(owner) {
    m_rows.fill(-1);
    m_layers.fill(-1);
    m_transitions.fill(-1);
}

CRedFuryAiComponent::~CRedFuryAiComponent() {
    // The loop plays in the sound manager, not in this object, so it is stopped while the emitter
    // and its sound id are still known.
    StopJetpackLoop();
    // The removals run for an inert component too, although its Init returned before it joined any
    // of these listener sets.
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET))) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveDeathListener(this);
        health->RemoveHitListener(this);
    }
    if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Remove(this);
    }
    if (auto* ground = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))) {
        ground->RemoveListener(this);
    }
    if (auto* air = static_cast<AirNavigationComponent*>(m_owner->GetComponent(COMPONENT_AIR_NAVIGATION))) {
        air->RemoveListener(this);
    }
    if (auto* ragdoll =
            static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        ragdoll->RemoveListener(this);
    }
}

// --- Data --------------------------------------------------------------------------------------------------

void CRedFuryAiComponent::CreateData(CDataStream* stream) {
    // Cleared first, so every early return below leaves IsInert() true.
    m_furyData = nullptr;
    m_refused = false;
    if (stream != nullptr) {
        // The overrun state is taken before and after the read, so the record is refused only when
        // the stream ran out while reading it, not when it had already overrun earlier.
        const bool overrunBefore = stream->HasOverrun();
        IComponentData* own = CreateComponentData(kTypeId, *stream);
        if (own != nullptr && !overrunBefore && stream->HasOverrun()) {
            vantor::os::Printer::log(
                "CRedFuryAiComponent: red fury record cut short, refused; the trooper stays inert\n",
                vantor::ELL_ERROR);
            // SetData has not been called yet, so the record still belongs to this function and
            // has to be deleted here.
            delete own;
            m_refused = true;
            return;
        }
        if (own != nullptr) {
            // Only a record read from the stream is marked as owned; with a null stream m_data
            // stays as it was and the ownership flag is not touched.
            SetData(own);
            m_ownsData = true;
        }
    }
    // A null result skips the entry check and is stored below: the component is then inert without
    // being marked as refused.
    const auto* data = ComponentDataCast<CComponentRedFuryAi>(m_data);
    if (data != nullptr && data->aggroEntries.empty()) {
        // Every aggro choice indexes the entries: a record without one cannot drive the trooper.
        vantor::os::Printer::log("CRedFuryAiComponent: red fury record without aggro entries, refused; the trooper "
                                 "stays inert\n",
                                 vantor::ELL_ERROR);
        // The mark keeps Init from calling CreateData again and logging the same refusal twice.
        m_refused = true;
        return;
    }
    m_furyData = data;
}

// --- Set-up ------------------------------------------------------------------------------------------------

void CRedFuryAiComponent::Init() {
    if (m_furyData == nullptr && !m_refused) {
        // A factory-made component whose data was never created: the template's record, checked as a level's.
        CreateData(nullptr);
    }
    // Leaving here means that an inert trooper joins no listener set, makes no guns and leaves the
    // navigation agents as they are.
    if (IsInert()) {
        return;
    }
    m_animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    m_health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    if (m_health != nullptr) {
        m_health->AddDeathListener(this);
        m_health->AddHitListener(this);
    }
    m_awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (m_awareness != nullptr) {
        m_awareness->GetAlertListeners().Add(this);
    }
    m_states = static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
    if (m_states != nullptr) {
        m_states->GetStateEndListeners().Add(this);
        m_states->GetTrackEventListeners().Add(this);
    }
    m_ground = static_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION));
    if (m_ground != nullptr) {
        m_ground->AddListener(this);
        m_ground->SetMoveMode(1);
        m_ground->SetAlignToGround(false);
    }
    m_air = static_cast<AirNavigationComponent*>(m_owner->GetComponent(COMPONENT_AIR_NAVIGATION));
    // The air agent is configured now but kept disabled, because the trooper starts on foot;
    // StartFlightAtOnce is one place that enables it.
    if (m_air != nullptr) {
        m_air->AddListener(this);
        m_air->SetEnabled(false);
        m_air->SetSpeed(m_furyData->airSpeed);
        m_air->SetUpright(true);
    }
    m_ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
    if (m_ragdoll != nullptr) {
        m_ragdoll->AddListener(this);
        m_ragdoll->SetDeathListening(false, false);
    }
    m_effects = static_cast<CEffectsComponent*>(m_owner->GetComponent(COMPONENT_EFFECTS));
    m_owner->AddMessageListener(this);

    // The animation rows are -1 until the rig has been looked up, so this has to come before
    // BindRunBlend and the idle clip further down.
    FindRig();
    MakeWeapons();

    // The start aggro and the cleared entry come before the choice: the entry is picked by
    // comparing thresholds with the aggro, and a leftover entry could otherwise stay current when
    // none matches.
    m_aggro = kStartAggro;
    m_aggroEntryIndex = -1;
    m_aggroEntry = nullptr;
    ChooseAggroEntry();
    m_aggroLocked = false;

    m_allyCount = -1;
    m_markedAllyCount = -1;
    m_lastTargetHealth = -1.0f;
    m_lastTarget.Reset();
    m_meleeSector = -1;
    m_meleeConeCosine = kMeleeConeCosine;
    const auto* group = static_cast<const CEnemyGroupComponent*>(m_owner->GetComponent(CEnemyGroupComponent::kTypeId));
    m_enemyGroup = group != nullptr ? group->GetGroup() : nullptr;
    SetCoverPoint(nullptr);
    // With the mode at -1, the SetMode call below does not treat a mode from before this Init as
    // one being left.
    m_state = -1;
    m_mode = -1;
    m_flying = 0;

    // Just one navigation agent is enabled at a time, in step with m_flying; two would both try to
    // move the owner.
    if (m_ground != nullptr) {
        m_ground->SetEnabled(true);
    }
    if (m_air != nullptr) {
        m_air->SetEnabled(false);
    }
    BindRunBlend(false);

    PlayNonInterruptibleState(m_rows[ANIM_IDLE], 0);
    SetMode(kModeIdle);
    // Stored directly, so no guard, exit or entry step of SetState runs during set-up.
    m_state = kStateIdle;
    SetTarget(nullptr);
    // Called by hand to zero the timers, fetch the sound ids and drop any attack slot or jetpack
    // loop left from before.
    OnNodesChanged();
}

void CRedFuryAiComponent::OnNodesChanged() {
    if (IsInert()) {
        return;
    }
    m_aimEaseMs = 0;
    m_targetTimer = 0;
    m_attackTimer = 0;
    m_jumpInFlight = 0;
    ReleaseAttackSlot();
    if (const CSoundManager* sound = CSoundManager::Get()) {
        // The ids are looked up once and kept. Without a sound manager they keep their earlier
        // values, at first -1, with which StartJetpackLoop does nothing.
        m_jetpackLoopSound = sound->GetSoundId(kJetpackLoopSound);
        m_jetpackEndSound = sound->GetSoundId(kJetpackEndSound);
    }
    // Refreshing the ids above does not disturb this stop, which uses the id stored when the
    // emitter was started.
    StopJetpackLoop();
}

void CRedFuryAiComponent::MakeWeapons() {
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    // Only empty slots get a new gun, so a second Init keeps the guns it has and just initialises
    // them again. Without a level, empty slots stay empty.
    for (std::unique_ptr<CGameObject>& weapon : m_ownedWeapons) {
        if (!weapon && library != nullptr) {
            weapon.reset(library->CreateObject(m_furyData->weaponTemplate, nullptr, nullptr));
        }
        if (weapon) {
            weapon->Init(nullptr);
            weapon->SetNodeVisible(true);
        }
    }
    // A missing gun becomes an empty handle, which the loops over m_weapons skip.
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        m_weapons[i] = m_ownedWeapons[i] ? m_ownedWeapons[i]->GetHandle() : ObjectHandle();
    }
}

// --- Per frame ---------------------------------------------------------------------------------------------

void CRedFuryAiComponent::Update(int elapsedMs) {
    if (IsInert()) {
        return;
    }
    // The order matters: the mode is updated with this frame's aggro and the state with the mode
    // just settled. A target changed by UpdateTarget reaches the mode and state steps only in the
    // next frame.
    UpdateAggro(elapsedMs);
    UpdateMode(elapsedMs);
    UpdateState(elapsedMs);
    UpdateTarget(elapsedMs);
    UpdateAimPosture(elapsedMs);
    for (const ObjectHandle& handle : m_weapons) {
        if (CGameObject* weapon = handle.Get()) {
            weapon->Update(elapsedMs);
        }
    }
    // The emitter was placed once at the start of the loop, so it has to be moved each frame to
    // stay with the trooper. A negative emitter means that no loop is running.
    if (m_jetpackEmitter >= 0) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->SetSoundPosition(m_jetpackEmitterSound, m_jetpackEmitter, m_owner->GetPosition());
        }
    }
}

// --- The scene ---------------------------------------------------------------------------------------------

void CRedFuryAiComponent::OnSceneNodeLoaded() {
    if (IsInert()) {
        return;
    }
    if (CAIController* ai = GetAIController()) {
        ai->AddActiveEnemy(m_owner);
    }
    // Done before the physics check, so the guns are in the hands even when there is no world to
    // probe.
    AttachWeapons();

    CPhysicsWorld* world = CPhysicsWorld::Get();
    if (world == nullptr) {
        return;
    }
    // The ray starts 1 above the owner's position and runs 2 down: at z 10 it covers 11 to 9.
    // Starting above the feet lets it meet a floor that lies exactly at their height.
    const vector3df from = m_owner->GetPosition() + vector3df(0.0f, 0.0f, 1.0f);
    vector3df point;
    vector3df normal;
    const bool ground =
        world->RayTest(from, from + vector3df(0.0f, 0.0f, -2.0f), point, normal, kProbeGroup, kProbeMask);
    // Only a mismatch between the probe and m_flying changes anything; a trooper on foot with
    // ground below keeps its mode and state.
    if (ground && m_flying != 0) {
        LandAtOnce();
    } else if (!ground && m_flying == 0) {
        StartFlightAtOnce();
    }
}

void CRedFuryAiComponent::OnSceneNodeUnloaded() {
    if (IsInert()) {
        return;
    }
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(m_owner);
    }
    // Undoes the loading steps and gives back the attack slot and melee sector, which would
    // otherwise stay taken by a trooper that is out of the scene.
    DetachWeapons();
    ReleaseAttackSlot();
    ReleaseMeleeSector();
    if (CEffectsComponent* effects = Effects()) {
        effects->StopAllEffects();
    }
    StopJetpackLoop();
}

void CRedFuryAiComponent::AttachWeapons() {
    const vantor::Ptr<vantor::scene::ISceneNode> own = m_owner->GetSceneNode();
    // In the same order as m_weapons: gun 0 goes to the first node name, gun 1 to the second.
    const vantor::core::stringc* names[] = {&m_furyData->firstWeaponNode, &m_furyData->secondWeaponNode};
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        CGameObject* weapon = m_weapons[i].Get();
        if (weapon == nullptr) {
            continue;
        }
        const vantor::Ptr<vantor::scene::ISceneNode> hand =
            own && !names[i]->empty() ? FindNodeByName(names[i]->c_str(), own.get()) : nullptr;
        if (!hand) {
            // A hand the model lacks leaves that gun where it is.
            continue;
        }
        // A gun with a model hangs it in the hand; one without fires from the hand itself.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = weapon->GetSceneNode()) {
            hand->addChild(node);
        } else if (auto* gun = static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))) {
            gun->SetAttachNode(hand);
        }
        // The reload comes after the gun has its place, so whatever it sets up on loading starts
        // from the hand and not from where it was before.
        weapon->UnloadSceneNode();
        weapon->LoadSceneNode();
    }
}

void CRedFuryAiComponent::DetachWeapons() {
    for (const ObjectHandle& handle : m_weapons) {
        CGameObject* weapon = handle.Get();
        if (weapon == nullptr) {
            continue;
        }
        // Mirrors the two cases of AttachWeapons: a gun with a model is taken out of the hand, one
        // without forgets the hand node, which belongs to the owner's model.
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = weapon->GetSceneNode()) {
            node->remove();
        } else if (auto* gun = static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))) {
            gun->SetAttachNode(nullptr);
        }
        weapon->UnloadSceneNode();
    }
}

// --- Foot and flight ---------------------------------------------------------------------------------------

int32_t CRedFuryAiComponent::RandomPhase(bool onFoot) const {
    // Without an aggro entry there is no range to draw from, and the phase timer is set to 0.
    if (m_aggroEntry == nullptr) {
        return 0;
    }
    return onFoot ? RandomRangeInclusive(m_aggroEntry->groundPhaseMin, m_aggroEntry->groundPhaseMax)
                  : RandomRangeInclusive(m_aggroEntry->airPhaseMin, m_aggroEntry->airPhaseMax);
}

void CRedFuryAiComponent::LandAtOnce() {
    // The wish is set to match the new footing, because the combat mode is chosen from it: a wish
    // for flight left here would send the trooper up again.
    m_phaseWish = 1;
    m_phaseTimer = RandomPhase(true);
    m_flying = 0;
    BindRunBlend(false);
    StopJetpackLoop();
    if (m_air != nullptr) {
        // The air agent is stopped and disabled before the ground agent is enabled, so the two
        // never drive the owner together.
        m_air->Stop();
        m_air->SetEnabled(false);
    }
    if (m_ground != nullptr) {
        m_ground->SetEnabled(true);
    }
    if (CEffectsComponent* effects = Effects()) {
        effects->StopEffect(kJetpackEffect);
    }
    SetMode(kModeIdle);
    // Like the flight case below, this writes the state directly: the trooper is put on foot
    // without a landing clip or the checks of SetState.
    m_state = kStateIdle;
}

void CRedFuryAiComponent::StartFlightAtOnce() {
    // The counterpart of LandAtOnce: wish, timer, flag, blend, agents, flame and mode all change
    // together, since later updates expect them to agree.
    m_phaseWish = 0;
    m_phaseTimer = RandomPhase(false);
    m_flying = 1;
    BindRunBlend(true);
    // Either lookup may have given -1, and then the flight clip is skipped while the rest of the
    // switch still happens.
    if (m_states != nullptr && Layer(m_moveLayer) >= 0 && m_rows[ANIM_FLY_FRONT] >= 0) {
        m_states->SetState(Layer(m_moveLayer), m_rows[ANIM_FLY_FRONT], 0, -1);
    }
    StartJetpackLoop();
    if (m_ground != nullptr) {
        m_ground->Stop();
        m_ground->SetEnabled(false);
    }
    if (m_air != nullptr) {
        m_air->SetEnabled(true);
        // Zero velocity makes the flight begin as a hover instead of carrying on with a speed from
        // an earlier one.
        m_air->SetVelocity(vector3df(0.0f, 0.0f, 0.0f));
    }
    if (CEffectsComponent* effects = Effects()) {
        effects->StartEffect(kJetpackEffect, true);
    }
    SetMode(kModeAirRest);
    m_state = kStateFlightIdle;
}

CEffectsComponent* CRedFuryAiComponent::Effects() const {
    // The flame's steps are skipped for a trooper built without effects.
    return m_effects;
}

// --- Jetpack loop ------------------------------------------------------------------------------------------

void CRedFuryAiComponent::StartJetpackLoop() {
    CSoundManager* sound = CSoundManager::Get();
    // Calling this while the loop is playing changes nothing; an emitter whose sound has ended is
    // replaced by a new one.
    if (sound == nullptr || m_jetpackLoopSound < 0 ||
        (m_jetpackEmitter >= 0 && sound->IsSoundPlaying(m_jetpackEmitterSound, m_jetpackEmitter))) {
        return;
    }
    // The id is stored with its emitter because OnNodesChanged may refresh m_jetpackLoopSound,
    // while stopping and moving need the id the emitter was started with.
    m_jetpackEmitterSound = m_jetpackLoopSound;
    m_jetpackEmitter = sound->PlaySound3D(m_jetpackLoopSound, m_owner->GetPosition(), 1, 0);
}

void CRedFuryAiComponent::StopJetpackLoop() {
    // With no loop running this returns at once, so callers need not check first.
    if (m_jetpackEmitter < 0) {
        return;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSound(m_jetpackEmitterSound, m_jetpackEmitter, 0);
    }
    // Both are cleared even without a sound manager, so a dead emitter is not addressed later.
    m_jetpackEmitter = CSoundManager::kNoEmitter;
    m_jetpackEmitterSound = -1;
}

void CRedFuryAiComponent::ReleaseAttackSlot() {
    // The flag makes sure that only a slot this trooper holds is given back, however many paths
    // call this.
    if (m_attackSlotHeld == 0) {
        return;
    }
    if (CAIController* ai = GetAIController()) {
        ai->ReleaseAttackSlot(m_owner);
    }
    // Cleared even when there is no controller to tell, so the trooper does not go on believing it
    // holds a slot.
    m_attackSlotHeld = 0;
}
