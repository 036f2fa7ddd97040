// The turret's life: its data, the listener sets it joins, the nodes and rows it finds, its looks, the hits and
// the death it hears, and its place in the level's turret count while it is visible.
#include "AI/CLaserTurretAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CActorWeaponComponent.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentLaserTurretAI.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

namespace {

// The message a shooter gets when it hit a team-mate, with the hit object.
constexpr int kTurretMessageHitTeamMate = 19;

// The node of that name (any case) below the root; an empty name names no node (it would match an unnamed
// node, such as the model's root, and hide the whole turret).
vantor::Ptr<vantor::scene::ISceneNode> FindTurretLook(vantor::scene::ISceneNode* root,
                                                      const vantor::core::stringc& name) {
    if (root == nullptr || name.empty()) {
        return nullptr;
    }
    return root->getSceneNodeFromName(name.c_str());
}

void ShowTurretLook(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

} // namespace

// The message listener is joined here and not in Init, so visibility messages sent before Init
// already reach OnMessage.
CLaserTurretAIComponent::CLaserTurretAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CLaserTurretAIComponent::~CLaserTurretAIComponent() {
    LeaveTurretCount();
    m_owner->RemoveMessageListener(this);
    // Asked again: the other components may have gone before this one.
    if (auto* awareness = Awareness()) {
        awareness->GetAlertListeners().Remove(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->RemoveEndListener(this);
    }
    if (CStatesSetComponent* states = States()) {
        states->GetTrackEventListeners().Remove(this);
        states->GetStateEndListeners().Remove(this);
    }
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (m_beam) {
        m_beam->remove();
    }
    // MakeBeam hung this object's node below the muzzle, so it is detached explicitly rather than
    // left in the owner's node tree.
    if (m_beamObject) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_beamObject->GetSceneNode()) {
            node->remove();
        }
    }
}

const CComponentLaserTurretAI* CLaserTurretAIComponent::TurretData() const {
    return ComponentDataCast<CComponentLaserTurretAI>(m_data);
}

CAwarenessComponent* CLaserTurretAIComponent::Awareness() const {
    return dynamic_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
}

CStatesSetComponent* CLaserTurretAIComponent::States() const {
    return dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

void CLaserTurretAIComponent::CreateData(CDataStream* stream) {
    // The base call must come first: the projectile template id is read from the data it sets up.
    IComponent::CreateData(stream);
    const CComponentLaserTurretAI* data = TurretData();
    if (CLevel* level = GetLevel(); level != nullptr && data != nullptr) {
        level->AddObjectPoolRef(data->projectileTemplateId);
    }
}

void CLaserTurretAIComponent::Init() {
    if (CAwarenessComponent* awareness = Awareness()) {
        awareness->GetAlertListeners().Add(this);
    }
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->AddEndListener(this);
    }
    if (CStatesSetComponent* states = States()) {
        states->GetTrackEventListeners().Add(this);
        states->GetStateEndListeners().Add(this);
    }
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    const CComponentLaserTurretAI* data = TurretData();
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    // The looks must be found before ShowLookOfSide can switch them. OnNodesChanged runs last and
    // finds the remaining nodes, the state rows and the sounds.
    m_hostileLook = data != nullptr ? FindTurretLook(root, data->hostileNode) : nullptr;
    m_friendlyLook = data != nullptr ? FindTurretLook(root, data->friendlyNode) : nullptr;
    ShowLookOfSide();
    OnNodesChanged();
}

// Collects the positions all or nothing. With waypoints 5, 8 and 9 in the data and 8 not in the
// zone, the position already copied for 5 is thrown away and the list stays empty. An object
// without a zone fails at the first entry in the same way. The log line is written once per
// turret, although this runs at every change of nodes.
void CLaserTurretAIComponent::FindWaypoints() {
    m_waypointPositions.clear();
    const CComponentLaserTurretAI* data = TurretData();
    if (data == nullptr || data->waypoints.empty()) {
        return;
    }
    // Positions are copied: the zone may unload its waypoints while the turret lives on.
    const CZone* zone = m_owner->GetZone();
    for (const CContainerWaypoints& entry : data->waypoints) {
        const CWayPointObject* waypoint = zone != nullptr ? zone->FindWaypoint(entry.waypointId) : nullptr;
        if (waypoint == nullptr) {
            if (!m_toldNoWaypoints) {
                bkf::Printf("[ai] laser turret %d: waypoint %d is not in its zone; it shoots at no waypoints",
                            m_owner->GetId(), entry.waypointId);
                m_toldNoWaypoints = true;
            }
            m_waypointPositions.clear();
            return;
        }
        m_waypointPositions.push_back(waypoint->GetPosition());
    }
}

void CLaserTurretAIComponent::OnNodesChanged() {
    const CComponentLaserTurretAI* data = TurretData();
    FindWaypoints();
    if (vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get(); root != nullptr && data != nullptr) {
        m_muzzle = data->muzzleNode.empty() ? nullptr : FindNodeByName(data->muzzleNode.c_str(), root);
        m_head = data->headNode.empty() ? nullptr : FindNodeByName(data->headNode.c_str(), root);
        if (!m_head && !m_toldNoHead) {
            bkf::Printf("[ai] laser turret %d: no head node \"%s\"; it never aims", m_owner->GetId(),
                        data->headNode.c_str());
            m_toldNoHead = true;
        }
        // Needs the muzzle found just above, since the beam is attached to it.
        MakeBeam();
    }
    m_shotsLeft = data != nullptr ? data->burstLength : 0;
    m_target = ObjectHandle{};
    // All rows start at -1, so without a states set no row from an earlier call survives; the
    // state-end message relies on this when it tests the death row.
    m_idleState = m_attackState = m_attackFastState = m_deathState = m_fireState = -1;
    if (const CStatesSetComponent* states = States()) {
        m_idleState = states->FindStateByIndex(kIdleStateId);
        m_attackState = states->FindStateByIndex(kAttackStateId);
        m_deathState = states->FindStateByIndex(kDeathStateId);
        m_attackFastState = states->FindState(kAttackFastState);
        // The fast attack needs both the row and the data's flag. With attack at row 2 and fast
        // attack at row 5, the fire state is 5 when the flag is set and 2 when it is not; if the
        // fast row is missing it is 2 either way.
        const bool fast = m_attackFastState >= 0 && data != nullptr && data->useAttackFast;
        m_fireState = fast ? m_attackFastState : m_attackState;
    }
    // Rebuilt from empty because this method can run repeatedly. One id is added per data entry,
    // in the data's order, so an index into the data's sounds also fits this list.
    m_soundIds.clear();
    if (const CSoundManager* sound = CSoundManager::Get(); sound != nullptr && data != nullptr) {
        for (const CContainerSound______& entry : data->sounds) {
            m_soundIds.push_back(sound->GetSoundId(entry.sound.c_str()));
        }
    }
    m_reacquire = false;
}

void CLaserTurretAIComponent::MakeBeam() {
    const CComponentLaserTurretAI* data = TurretData();
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    // OnNodesChanged calls this each time, so an existing beam object ends it here and at most one
    // is made. A template id of -1 means no beam. When the creation below fails, m_beamObject
    // stays null and the next call tries again.
    if (m_beamObject || !m_muzzle || data == nullptr || data->beamTemplateId == -1 || library == nullptr) {
        return;
    }
    m_beamObject.reset(library->CreateObject(data->beamTemplateId, nullptr, nullptr));
    if (!m_beamObject) {
        return;
    }
    // The node becomes a child of the muzzle, so the zero position puts it at the muzzle itself.
    m_beamObject->SetPosition(vantor::core::vector3df());
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_beamObject->GetSceneNode()) {
        m_muzzle->addChild(node);
    }
    // The line from the muzzle to the last shot's aim point, shown and hidden with the beam object.
    m_beam = vantor::Ptr<CLaserBeamSceneNode>(new CLaserBeamSceneNode(
        m_muzzle, false, "", CActorWeaponComponent::kBeamSceneFile, CActorWeaponComponent::kBeamTechnique));
    m_beam->SetWidth(CActorWeaponComponent::kBeamWidth);
    HideBeam();
}

// Leaves the turret without a muzzle and with an empty burst; OnNodesChanged finds the node again
// and refills the burst from the data. The beam is kept, and the waypoints start over from the
// first.
void CLaserTurretAIComponent::Reset() {
    m_muzzle = nullptr;
    m_shotsLeft = 0;
    m_waypointIndex = 0;
}

// Does not change the owner's side itself: ShowLookOfSide reads the owner's target mask as it is
// now, so a new side must be set before this call for the look to follow. The awareness is
// initialised again, and m_reacquire marks that a target has to be sought anew.
void CLaserTurretAIComponent::Hack() {
    m_reacquire = true;
    if (IComponent* awareness = m_owner->GetComponent(COMPONENT_AWARENESS)) {
        awareness->Init();
    }
    ShowLookOfSide();
}

// Hides both looks before showing one, so the result does not depend on what was visible before.
// If both names lead to the same node, it still ends up visible. A look that was not found is
// skipped.
void CLaserTurretAIComponent::ShowLookOfSide() {
    ShowTurretLook(m_hostileLook, false);
    ShowTurretLook(m_friendlyLook, false);
    const bool hostile = (m_owner->GetTargetKindMask() & kPlayerTeamBit) != 0;
    ShowTurretLook(hostile ? m_hostileLook : m_friendlyLook, true);
}

void CLaserTurretAIComponent::SearchTarget() {
    CAwarenessComponent* awareness = Awareness();
    const CComponentLaserTurretAI* data = TurretData();
    if (awareness == nullptr || data == nullptr) {
        return;
    }
    awareness->SelectTarget(nullptr, nullptr, data->range);
    CGameObject* target = awareness->GetTarget();
    // Stored before SetAlertState, because an alert message raised by that call comes back to
    // OnMessage, which searches only while m_target is empty. Setting it afterwards could start a
    // second search inside this one. When nothing is in range the handle is emptied and no alert
    // is raised.
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
    if (target != nullptr) {
        awareness->SetAlertState(true, true, target);
    }
}

// Death, destruction and a visibility message can each take the owner out, so it may be
// unregistered more than once.
void CLaserTurretAIComponent::LeaveTurretCount() {
    if (CAIController* ai = GetAIController()) {
        ai->UnregisterTurret(m_owner);
    }
}

// --- Messages ------------------------------------------------------------------------------------------------

void CLaserTurretAIComponent::OnMessage(int message, void* parameter) {
    switch (message) {
    case CStatesSetComponent::kMessageTrackEvent:
        // Shots are timed by the animation: only the track event with the fire id shoots, and
        // other events on the same tracks are ignored.
        if (parameter != nullptr && static_cast<const CStatesSetComponent::STrackEvent*>(parameter)->id == kFireEvent) {
            Fire();
        }
        break;
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        OnHit(parameter);
        break;
    case CHealthComponent::kMessageDied:
        OnDeath();
        break;
    case CStatesSetComponent::kMessageStateEnd:
        // Completes what OnDeath began: the health is killed only after the death state on layer 0
        // has ended, so the animation plays out first. The row is tested against -1 so that a
        // death row that was not found cannot match a layer without a state.
        if (CStatesSetComponent* states = States(); states != nullptr && m_deathState >= 0 &&
                                                    states->GetCurrentState(0) == m_deathState) {
            if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
                health->Kill();
            }
        }
        break;
    case CAwarenessComponent::kAlertMessage:
        // An alert starts a search only when there is no target; one already held is not
        // exchanged.
        if (m_target.Get() == nullptr && Awareness() != nullptr) {
            SearchTarget();
        }
        break;
    case CGameObject::MSG_VISIBILITY: {
        CAIController* ai = GetAIController();
        if (ai != nullptr && parameter != nullptr) {
            // The dead check keeps a turret that OnDeath has taken out from being counted again
            // when its visibility changes later.
            if (*static_cast<const bool*>(parameter) && !m_owner->IsDead()) {
                ai->RegisterTurret(m_owner);
            } else {
                ai->UnregisterTurret(m_owner);
            }
        }
        break;
    }
    default:
        break;
    }
}

void CLaserTurretAIComponent::OnHit(void* parameter) {
    auto* damage = static_cast<TDamageInfo*>(parameter);
    if (damage == nullptr) {
        return;
    }
    // Friendly fire does nothing but tell the shooter.
    CGameObject* source = damage->source;
    // The mask drops the top bit of the owner's team byte before comparing, so an owner team of
    // 0x82 counts as team 2 and a shooter of team 2 is a team-mate.
    if (source != nullptr && source->GetTeam() == (m_owner->GetTeam() & 0x7F)) {
        source->SendMessage(kTurretMessageHitTeamMate, m_owner);
        // Written into the sender's own damage record, so whoever reads it afterwards sees 0 too.
        // It also makes the test below fail, so friendly fire raises no alert.
        damage->amount = 0.0f;
    }
    CAwarenessComponent* awareness = Awareness();
    // The order matters: ReportHit is asked only about hits that still do damage, and only a hit
    // it accepts raises the alert and a new search for a target.
    if (damage->amount > 0.0f && awareness != nullptr && awareness->ReportHit(damage)) {
        m_reacquire = true;
        awareness->SetAlertState(true, true, source);
    }
}

// Only starts the death state on layer 0; the kill follows in OnMessage when that state ends. The
// beam and the turret count do not wait for it.
void CLaserTurretAIComponent::OnDeath() {
    if (CStatesSetComponent* states = States()) {
        states->SetState(0, m_deathState, 0, -1);
    }
    HideBeam();
    // A dead turret is no longer one of the level's.
    LeaveTurretCount();
}
