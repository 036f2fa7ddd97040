// What the mech hears: root motion in its turns, the state set's fire events and state ends, hits, death,
// awareness alerts, script commands, its activation and paralysis.
#include "AI/CMechAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/EventIds.h"
#include "Events/EventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMechAI.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <cmath>

namespace {

// The motion component's message when a motion finished.
constexpr int kMechMessageMotionFinished = 3;
// The message a shooter gets when it hit a team-mate, with the hit object.
constexpr int kMechMessageHitTeamMate = 19;
// A hit of this kind above this share of the maximum health hurts the mech.
constexpr int32_t kMechHeavyHitKind = 10;
constexpr float kMechHeavyHitShare = 0.15f;
constexpr float kMechYawRadToDeg = 57.29577951308232f;
constexpr int32_t kMechFollowMode = 1;
constexpr int32_t kMechJumpMode = 3;

// The rotation about z of a quaternion, in degrees.
float YawOfRotation(const vantor::core::quaternion& q) {
    // Only rotation about z matters to the torso. For W = Z = 0.7071 and X = Y = 0 the sine is 1
    // and the cosine 0, which gives 90 degrees.
    const double sinYaw = 2.0 * (static_cast<double>(q.W) * q.Z + static_cast<double>(q.X) * q.Y);
    const double cosYaw = 1.0 - 2.0 * (static_cast<double>(q.Y) * q.Y + static_cast<double>(q.Z) * q.Z);
    // atan2 takes both signs into account, so the result covers -180 to 180 degrees rather than
    // half of that.
    return static_cast<float>(std::atan2(sinYaw, cosYaw) * kMechYawRadToDeg);
}

} // namespace

void CMechAIComponent::OnMessage(int message, void* parameter) {
    if (m_inert) {
        return;
    }
    auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // A dead mech reacts only to its death and to the end of the dead state. Everything else is
    // dropped here, including hits, commands and the scene node messages, so whatever must still
    // happen after death belongs in this branch or in OnDeath.
    if (health != nullptr && health->IsDead()) {
        m_owner->SetKeepsZoneActive(false);
        if (message == CHealthComponent::kMessageDied) {
            OnDeath();
        } else if (message == CStatesSetComponent::kMessageStateEnd && IsIn(MECH_DEAD)) {
            // The object is killed only once the death animation has run out. The check for
            // MECH_DEAD keeps the end of an earlier state from cutting it short.
            health->Kill();
        }
        return;
    }
    switch (message) {
    case CAnimationComponent::kMessageRootMotion:
        OnRootMotion(parameter);
        break;
    case kMechMessageMotionFinished:
        if (IsIn(MECH_FOLLOW_WP)) {
            // A scripted walk to a waypoint ends in idle; after any other motion the mech decides
            // afresh.
            SetAIState(MECH_IDLE);
        } else {
            Decide();
        }
        break;
    case CStatesSetComponent::kMessageTrackEvent: {
        const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
        if (event == nullptr || (event->id != kFireSide1Event && event->id != kFireSide0Event)) {
            break;
        }
        const size_t side = event->id == kFireSide1Event ? kSide1 : kSide0;
        // The event only raises a flag for its side, so two events on one side before the flag is
        // consumed count as one. Events that arrive in any other state are dropped.
        if (IsIn(MECH_FIRE)) {
            m_gunRequest[side] = true;
        } else if (IsIn(MECH_MISSILE_FIRE)) {
            m_missileRequest[side] = true;
        }
        break;
    }
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        OnHit(parameter);
        break;
    case CStatesSetComponent::kMessageStateEnd: {
        const auto* end = static_cast<const CStatesSetComponent::SStateEnd*>(parameter);
        // During a blend the state on the outgoing layer can end as well; acting on it would break
        // off the state that has just begun.
        if (end != nullptr && end->layer == m_currentLayer) {
            LeaveState(true);
        }
        break;
    }
    case SScriptCommand::kMessage:
        OnCommand(parameter);
        break;
    case CAwarenessComponent::kAlertMessage:
        // An alert interrupts only idling and the scripted walk. The other states play on and
        // decide when they end.
        if (IsIn(MECH_IDLE) || IsIn(MECH_FOLLOW_WP)) {
            Decide();
        }
        break;
    case CGameObject::MSG_LOAD_SCENE_NODE:
        // The mech joins the active enemies only while it is active and alive, whereas unloading
        // removes it without conditions.
        if (m_owner->IsActive() && !m_owner->IsDead()) {
            if (CAIController* ai = GetAIController()) {
                ai->AddActiveEnemy(m_owner);
            }
        }
        break;
    case CGameObject::MSG_UNLOAD_SCENE_NODE:
        if (CAIController* ai = GetAIController()) {
            ai->RemoveActiveEnemy(m_owner);
        }
        break;
    default:
        break;
    }
}

void CMechAIComponent::OnRootMotion(const void* parameter) {
    const EMechState state = GetAIState();
    // Only turn states carry the torso along; root motion of other states leaves its angle
    // unchanged.
    if (parameter == nullptr || !IsTurnState(state)) {
        return;
    }
    // The turn animations rotate the body about z: the torso turns with it by the same angle.
    const auto* motion = static_cast<const SRootMotionInfo*>(parameter);
    m_torsoYaw = WrapDegrees360(m_torsoYaw + YawOfRotation(motion->rotation));
}

void CMechAIComponent::OnDeath() {
    const CLevel* level = GetLevel();
    // The interior sound is for a player sitting in an enabled mech. With no level, no mech or a
    // disabled one, the exterior sound plays.
    const IComponent* piloted = level != nullptr ? level->GetPlayerMechComponent() : nullptr;
    const char* sound = piloted != nullptr && piloted->IsEnabled() ? "sfx_npc_mech_explodes_interior"
                                                                   : "sfx_npc_mech_explodes_exterior";
    if (CSoundManager* sounds = CSoundManager::Get()) {
        sounds->PlaySound3DByName(sound, m_owner->GetAbsolutePosition(), -1);
    }
    // Going through SetAIState also cleans up after the old state, so a mech that dies while
    // firing stops its loop and hides its guns.
    SetAIState(MECH_DEAD);
    if (const vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode()) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> wreck = root->getSceneNodeFromName("dummy_death")) {
            wreck->setVisible(true);
        }
        if (const vantor::Ptr<vantor::scene::ISceneNode> body = root->getSceneNodeFromName("dummy_mech")) {
            body->setVisible(false);
        }
    }
    if (CAIController* ai = GetAIController()) {
        // Done here because OnMessage no longer passes on the unload message once the mech is
        // dead.
        ai->RemoveActiveEnemy(m_owner);
    }
}

void CMechAIComponent::OnHit(void* parameter) {
    auto* damage = static_cast<TDamageInfo*>(parameter);
    if (damage == nullptr) {
        return;
    }
    // The mech plays no hurt reaction of the health component's.
    damage->reactionIndex = TDamageInfo::kNoReaction;
    damage->useHurtCooldown = 0;
    CGameObject* source = damage->source;
    // The 0x80 bit of the mech's own team is ignored: a team of 0x81 matches a source of team 1.
    if (source != nullptr && source->GetTeam() == (m_owner->GetTeam() & 0x7F)) {
        source->SendMessage(kMechMessageHitTeamMate, m_owner);
        // An amount of 0 also keeps a team-mate's hit from alerting the awareness or hurting the
        // mech below.
        damage->amount = 0.0f;
    }
    CAwarenessComponent* awareness = Awareness();
    if (damage->amount > 0.0f && awareness->ReportHit(damage)) {
        m_retarget = true;
        awareness->SetAlertState(true, true, source);
    }
    const EMechState state = GetAIState();
    // A running hurt or turn is not restarted or cut off by further hits, though the awareness has
    // already been told of them.
    if (state == MECH_HURT || IsTurnState(state)) {
        return;
    }
    const auto* health = dynamic_cast<const CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // At a maximum health of 200 the threshold is 30: a hit of this kind for 31 hurts the mech,
    // one for 29 does not.
    if (damage->kind == kMechHeavyHitKind && health != nullptr &&
        damage->amount > kMechHeavyHitShare * health->GetMaxHealth()) {
        SetAIState(MECH_HURT);
    }
}

void CMechAIComponent::OnCommand(void* parameter) {
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    CLevel* level = GetLevel();
    if (command == nullptr || level == nullptr) {
        return;
    }
    GroundNavigationComponent* navigation = Navigation();
    if (command->name == "attack") {
        // A missing id or an id of 0 means the player; any other id is looked up among the objects
        // of the active zones.
        const int32_t id = command->params.empty() ? 0 : command->params[0].intValue;
        CGameObject* target = id == 0 ? level->GetPlayer() : level->FindObjectInActiveZones(id);
        Awareness()->BecomeAware(target);
    } else if (command->name == "walk") {
        if (command->params.empty()) {
            return;
        }
        const CWayPointObject* waypoint = level->GetZoneManager()->FindWaypoint(command->params[0].intValue);
        if (waypoint == nullptr) {
            return;
        }
        m_owner->LoadSceneNode();
        // The state, move mode and zone hold change only when the navigation accepts the goal;
        // otherwise the mech carries on as before.
        if (navigation->MoveTo(waypoint->GetPosition(), waypoint->GetZone())) {
            navigation->StartMotion();
            SetAIState(MECH_FOLLOW_WP);
            navigation->SetMoveMode(kMechFollowMode);
            m_owner->SetKeepsZoneActive(true);
        }
    } else if (command->name == "jump") {
        SetAIState(MECH_JUMP_SPECIAL);
        m_owner->LoadSceneNode();
        // Set after the state change, as leaving a waypoint walk would clear the flag again.
        m_owner->SetKeepsZoneActive(true);
        navigation->StartMotion();
        navigation->SetMoveMode(kMechJumpMode);
    }
}

void CMechAIComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    CSoundManager* sound = CSoundManager::Get();
    // An emitter is held only while a burst's loop is playing, so paralysis at other times has
    // nothing to pause or resume.
    if (event == nullptr || sound == nullptr || m_fireLoopEmitter == CSoundManager::kNoEmitter) {
        return;
    }
    if (event->GetId() == EVENT_PARALYZE) {
        sound->PauseSound(m_fireLoopSound, m_fireLoopEmitter, 0);
    } else if (event->GetId() == EVENT_UNPARALYZE) {
        sound->ResumeSound(m_fireLoopSound, m_fireLoopEmitter, 0.0f);
    }
}
