// A client's copy of a host's NPC: the commands of the NPC command stream on the NPC's own behaviours.
#include "Multiplayer/CRemoteObjectComponent.h"

#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentNPC.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "GameThread/GameTime.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// A distort move wears this material while it runs.
constexpr const char* kRemoteDistortMaterialFile = "Executor_grunt_mat_distort.bdae";
constexpr const char* kRemoteDistortMaterialName = "Marine_distort";
constexpr float kRemoteKillDamage = 1000.0f;
// The jump's arc: its horizontal speed over its vertical share, under this gravity for the flight time.
constexpr float kRemoteJumpSpeedRatio = 1.2f;
// Negative because Z grows upward. The flight time in StartJump takes an absolute value, so the
// sign drops out there.
constexpr float kRemoteJumpGravity = -9.8f;

// Command() returns a reference, so the fallback has to be an object that outlives the call and
// not a temporary.
const NPCCParams kNoRemoteCommand{};

} // namespace

CRemoteObjectComponent::~CRemoteObjectComponent() = default;

// Looks the sibling components up once. A missing one leaves its pointer null, which is why the
// methods below test before use. Navigation is looked up only for an owner with an NPC component,
// so a non-null m_navigation set here implies a non-null m_npc; the states component does not
// depend on either.
void CRemoteObjectComponent::Init() {
    m_npc = dynamic_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    m_navigation = m_npc != nullptr
                       ? dynamic_cast<GroundNavigationComponent*>(m_owner->GetComponent(COMPONENT_GROUND_NAVIGATION))
                       : nullptr;
    m_states = dynamic_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

// Without a session a default command comes back, so callers can read the fields with no null test
// of their own.
const NPCCParams& CRemoteObjectComponent::Command() const {
    GameMpManager* session = GameMpManager::Get();
    return session != nullptr ? session->GetPendingNpcParameters() : kNoRemoteCommand;
}

void CRemoteObjectComponent::ForwardDamage(const TDamageInfo* damage) {
    m_owner->ApplyDamage(damage, false, false);
}

// --- Animation ---------------------------------------------------------------------------------------------

void CRemoteObjectComponent::SetState(int32_t layer, int32_t row, uint32_t flags) {
    if (m_states == nullptr) {
        return;
    }
    m_states->SetState(layer, row, flags, -1);
    if (m_npc != nullptr) {
        const NPCAnimationLayers& layers = m_npc->GetAnimationSet().Layers();
        // Remembers the idle movement layer last driven, which FinishLoopingLayer later plays to
        // its end. The test for a negative layer matters because an unset layer index is negative
        // too: without it, layer -1 would match an unset idle layer and be stored.
        if (layer >= 0 && (layer == layers.idleMovement1 || layer == layers.idleMovement2)) {
            m_loopingLayer = layer;
        }
    }
}

void CRemoteObjectComponent::ApplyLayerFilter() {
    auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    // A negative index means the animation set has no physics layer, so there is nothing to filter
    // by.
    if (animation != nullptr && m_npc != nullptr && m_npc->GetAnimationSet().Layers().physics >= 0) {
        animation->ApplyLayerFilter(m_npc->GetAnimationSet().Layers().physics);
    }
}

void CRemoteObjectComponent::SeekLayer(int32_t layer, int32_t timeMs) {
    if (auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->SeekLayer(layer, timeMs, false);
    }
}

void CRemoteObjectComponent::SetTarget(CGameObject* target) {
    if (m_npc != nullptr) {
        // The copy's AI is off, so the target is set, not requested; without an object the NPC goes back to the
        // target it keeps for itself.
        m_npc->ChangeTarget(target != nullptr ? target : m_npc->GetRequestedTarget());
    }
}

void CRemoteObjectComponent::StartTransition(int32_t transition, int32_t direction, int32_t durationMs) {
    if (m_states != nullptr) {
        m_states->StartTransition(transition, direction, durationMs, 0);
    }
}

void CRemoteObjectComponent::SetTransitionWeight(int32_t transition, float weight) {
    if (m_states != nullptr) {
        m_states->SetTransitionWeight(transition, weight, 1);
    }
}

void CRemoteObjectComponent::ResetBlend2D() {
    if (m_states != nullptr && m_npc != nullptr && m_npc->GetAnimationSet().Layers().blendDirMove >= 0) {
        m_states->ResetBlend2D(m_npc->GetAnimationSet().Layers().blendDirMove);
    }
}

void CRemoteObjectComponent::SetBlend2D(const vantor::core::vector2df& position) {
    if (m_states != nullptr && m_npc != nullptr && m_npc->GetAnimationSet().Layers().blendDirMove >= 0) {
        m_states->SetBlend2DPosition(m_npc->GetAnimationSet().Layers().blendDirMove, &position);
    }
}

void CRemoteObjectComponent::SetBlend2DSecond(const vantor::core::vector2df& position) {
    // Same as SetBlend2D but on the blendMove layer, where the first one uses blendDirMove. Either
    // layer can be absent on its own, so each is tested separately.
    if (m_states != nullptr && m_npc != nullptr && m_npc->GetAnimationSet().Layers().blendMove >= 0) {
        m_states->SetBlend2DPosition(m_npc->GetAnimationSet().Layers().blendMove, &position);
    }
}

void CRemoteObjectComponent::SetMixerWeight(int32_t mixer, float weight, int32_t fadeMs) {
    if (m_states != nullptr) {
        m_states->SetMixerWeight(mixer, weight, fadeMs);
    }
}

// --- Moves -------------------------------------------------------------------------------------------------

void CRemoteObjectComponent::ExecuteMotion(int32_t kind) {
    GameMpManager* session = GameMpManager::Get();
    // Commands apply to NPCs the session lists as networked; for another owner nothing below may
    // run, since the pending parameters would not concern it.
    if (session == nullptr || !session->IsNetworkedNpc(m_owner)) {
        return;
    }
    // A copy: the NPC's behaviours may stage commands of their own meanwhile.
    const NPCCParams p = Command();
    switch (kind) {
    case 11:
        if (m_npc != nullptr) {
            m_npc->StopMoving();
        }
        if (m_navigation != nullptr) {
            m_navigation->Stop();
        }
        break;
    case 12:
        if (m_navigation != nullptr) {
            // The turn either happens immediately or is spread over the given milliseconds. A
            // negative time counts as immediate.
            if (p.i1 == kFaceAtOnce || p.i1 < 0) {
                m_navigation->FaceDirection(p.A, true, false);
            } else {
                m_navigation->FaceDirectionSynced(p.A, p.i1);
            }
        }
        break;
    case 13: {
        // The owner is placed before the path is asked for, so that the path starts from the
        // position the command gives and not from where the copy had drifted to. The old path
        // query is reset first for the same reason.
        m_owner->SetPosition(p.B);
        CLevel* level = GetLevel();
        CZone* zone = level != nullptr ? level->GetZoneManager()->FindZone(p.i1) : nullptr;
        if (m_navigation != nullptr) {
            m_navigation->ResetPathQuery();
            m_navigation->ContinuePathTo(p.A, zone, false);
        }
        break;
    }
    case 14:
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(p.i1);
            m_navigation->StartMotion();
        }
        break;
    case 15:
        // The host's facing rule as it stands: facing the way it moves, or keeping the set facing (a strafe).
        if (m_navigation != nullptr) {
            m_navigation->SetFaceMoveDirection(p.i1 == 1);
        }
        break;
    case 16:
        if (m_navigation != nullptr) {
            m_navigation->SetVelocity(p.A);
        }
        break;
    case 17:
        // Begins a distort move that EndDistortMove has to close: the target kept here is where
        // the owner is put at the end, and the material pack switched below stays on until it is
        // restored there.
        m_distortMove = true;
        m_distortTarget = p.A;
        if (m_navigation != nullptr) {
            m_navigation->FacePoint(p.A, true, false);
        }
        m_owner->SwitchToMaterialPack(kRemoteDistortMaterialFile, kRemoteDistortMaterialName);
        break;
    case 20:
        m_maximumSpeed = p.f1;
        m_speed = p.f2;
        break;
    case 21:
        SetNpcState(p.i1);
        break;
    case 23:
        // How far into the jump the copy should already be: session time now, less the command's
        // time stamp, less the delay at which NPCs are rendered. With a clock of 50000, a session
        // base of 20000, a stamp of 29700 and a delay of 200, the jump starts 100 ms in. A
        // negative result is taken as 0 by StartJump.
        StartJump(p.A, p.B, GetTimeMs() - session->GetSessionBaseTime() - p.i1 - session->GetNpcRenderDelay());
        break;
    case 19:
        ShowNpcWeapon(p.i1 == 1);
        break;
    default:
        // 22 (the alert kind) changes nothing a client's copy shows.
        break;
    }
}

// Puts the owner on the stored target whether or not it got there, then undoes the material
// switch. It does not test m_distortMove, so call it just while a distort move runs; otherwise the
// owner would be moved to an old target.
void CRemoteObjectComponent::EndDistortMove() {
    m_owner->SetPosition(m_distortTarget);
    if (m_npc != nullptr) {
        m_npc->ResetTransitions(0);
    }
    m_distortMove = false;
    m_owner->RestoreMaterialPack();
}

void CRemoteObjectComponent::ConfigureMove() {
    // A copy: the NPC's behaviours may stage commands of their own meanwhile.
    const NPCCParams p = Command();
    for (size_t bit = 0; bit < m_moveFlags.size(); ++bit) {
        // Bit n of the command becomes flag n, and cleared bits overwrite too, so no flag survives
        // from an earlier move. A value of 5 (binary 101) sets flags 0 and 2 and clears the rest.
        m_moveFlags[bit] = ((p.i1 >> bit) & 1) != 0;
    }
    m_moveParameter = p.i2;
    m_moveTarget = p.A;
    m_moveFacing = p.B;
    m_moveOrientation = p.Q;
    // The vector just stored as the move target doubles as the velocity when both flags are set.
    if (m_moveFlags[MOVE_CONFIGURED] && m_moveFlags[MOVE_COPY_VELOCITY] && m_navigation != nullptr) {
        m_navigation->SetVelocity(p.A);
    }
    // Unlike a timed move or a jump, a configured move still pending when SetNpcState arrives is
    // dropped without moving the owner to its target.
    m_pending = PENDING_CONFIGURED_MOVE;
}

void CRemoteObjectComponent::PlaceAt() {
    m_owner->SetPosition(Command().A);
}

void CRemoteObjectComponent::StartTimedMove(int32_t lateness) {
    // A copy: the NPC's behaviours may stage commands of their own meanwhile.
    const NPCCParams p = Command();
    // The options are packed as bits: 1 runs, 2 defers the facing, 8 sets the copy-second flag, 16
    // plays the animation chain on to its loop. A value of 19 (16 + 2 + 1) runs, defers the facing
    // and plays to the loop.
    m_timedRun = (p.i1 & 1) != 0;
    m_deferredFacing = (p.i1 & 2) != 0;
    m_moveFlags[MOVE_COPY_SECOND] = (p.i1 & 8) != 0;
    m_timedPlayToLoop = (p.i1 & 16) != 0;
    m_moveParameter = p.i2;
    // The time already lost is taken off so that the copy arrives together with the host: a move
    // of 1200 ms that comes 150 ms late has 1050 ms left.
    m_remainingMs = p.i3 - lateness;
    m_moveTarget = p.A;
    m_moveFacing = p.B;
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(m_timedRun ? 5 : 3);
        // Without deferral the turn is spread over the same remaining time as the move, so both
        // finish together.
        if (!m_deferredFacing) {
            m_navigation->FaceDirectionSynced(m_moveFacing, m_remainingMs);
        }
    }
    m_pending = PENDING_TIMED_MOVE;
}

void CRemoteObjectComponent::SetInvisible(bool on) {
    if (m_npc == nullptr) {
        return;
    }
    if (on) {
        m_npc->StartCloak(true);
    } else {
        m_npc->EndCloak();
    }
}

void CRemoteObjectComponent::BreakCloak() {
    // Tested first, so that a break arriving for an NPC that is not cloaked does not run the end
    // of a cloak.
    if (m_npc != nullptr && m_npc->IsCloaked()) {
        m_npc->EndCloak();
    }
}

// Closes whatever the old state left open before the new one is set. The order matters:
// GetBehaviorState must still return the old state when it decides whether the transition
// animation is played out, and an unfinished move must be settled before m_pending is cleared.
void CRemoteObjectComponent::SetNpcState(int32_t state) {
    if (m_npc != nullptr && (m_npc->GetBehaviorState() == CNPCComponent::STATE_FULL_BODY_TRANSITION ||
                             m_npc->GetBehaviorState() == CNPCComponent::STATE_FULL_BODY_TRANSITION_WITH_DESTINATION)) {
        FinishLoopingLayer();
    }
    if (m_pending == PENDING_TIMED_MOVE) {
        // A timed move cut short is completed by a jump to its target, so the new state starts
        // from where the host's NPC ended up.
        m_owner->SetPosition(m_moveTarget);
    } else if (m_pending == PENDING_JUMP) {
        EndJump();
    }
    m_pending = PENDING_NONE;
    if (m_npc != nullptr) {
        m_npc->SetReplicatedState(state);
    }
    // From the turn on (states 2 and up) the weapon is put away.
    if (state >= CNPCComponent::STATE_TURN) {
        ShowNpcWeapon(false);
    }
}

// Changes the visibility of the weapon object's node alone; the weapon stays the NPC's current
// one, and showing it again needs no re-equipping.
void CRemoteObjectComponent::ShowNpcWeapon(bool shown) {
    CNPCWeaponComponent* weapon = m_npc != nullptr ? m_npc->GetCurrentWeapon() : nullptr;
    if (CGameObject* object = weapon != nullptr ? weapon->GetOwner() : nullptr) {
        object->SetNodeVisible(shown);
    }
}

// Brings the remembered idle movement layer to the point it would have reached had its animation
// run its course, so that an early state change does not swallow the game events on the way.
void CRemoteObjectComponent::FinishLoopingLayer() {
    auto* animation = dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    const int32_t layer = m_loopingLayer;
    if (m_states == nullptr || animation == nullptr || layer < 0) {
        return;
    }
    // Moves the current state to its full duration and then fires the layer's game events. The row
    // is read anew on each call because the loop below changes it.
    const auto playOut = [&]() {
        const int32_t row = m_states->GetCurrentState(layer);
        animation->SeekLayerKeepPrevious(layer, m_states->GetStateDuration(row, 0), true);
        m_states->FireGameEvents(layer);
    };
    if (m_moveFlags[MOVE_PLAY_TO_LOOP] || m_timedPlayToLoop) {
        // A chain of states ends in one that loops; a chain that never does stops at the state count.
        for (int step = 0; step < m_states->GetStateCount() && !m_states->IsCurrentStateLooping(layer); ++step) {
            // For a chain of two one-shot states before a loop, both are played out in turn and
            // the loop then ends with the looping state set but not played out. A negative next
            // state ends the chain on the last one.
            playOut();
            const int32_t next = m_states->GetCurrentStateNext(layer);
            if (next < 0) {
                break;
            }
            m_states->SetState(layer, next, 0, -1);
        }
    } else if (m_states->GetCurrentState(layer) == m_moveParameter) {
        // Without the chain option, m_moveParameter is the state row the move plays. If the layer
        // already shows another row, that animation is over and must not be ended a second time.
        playOut();
    }
}

// --- Weapons and death -------------------------------------------------------------------------------------

int32_t CRemoteObjectComponent::GetWeaponId() const {
    return m_npc != nullptr ? m_npc->GetWeaponId() : -1;
}

void CRemoteObjectComponent::ShowWeaponFire() {
    if (m_npc == nullptr || m_owner->IsDead()) {
        return;
    }
    CNPCWeaponComponent* weapon = m_npc->GetCurrentWeapon();
    CGameObject* object = weapon != nullptr ? weapon->GetOwner() : nullptr;
    if (object != nullptr) {
        // The weapon object is initialised and activated before the flash is shown on it, and this
        // is repeated for each shot. A non-null object implies a non-null weapon, so the call
        // below needs no further test.
        object->Init(nullptr);
        object->SetActive(true);
        weapon->ShowFlash();
    }
}

void CRemoteObjectComponent::Kill() {
    if (auto* health = dynamic_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        TDamageInfo damage;
        damage.amount = kRemoteKillDamage;
        // Goes straight to the death handler and not through ApplyDamage, so the death does not
        // hinge on how much health the copy has left.
        health->OnDeath(damage);
    }
    if (auto* ragdoll =
            dynamic_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId))) {
        // Started after the death handling, and also for an owner without a health component.
        ragdoll->StartFromHistory();
    }
}

// --- The jump ----------------------------------------------------------------------------------------------

bool CRemoteObjectComponent::FacesTargetWhenJumping() const {
    const CComponentNPC* data = m_npc != nullptr ? m_npc->GetNpcData() : nullptr;
    // Data can be non-null just when m_npc is, so the last test may use m_npc directly.
    return data != nullptr && data->jumpKeepsFacing && m_npc->GetTarget() != nullptr;
}

void CRemoteObjectComponent::FaceNpcTarget(bool immediate) {
    const CGameObject* target = m_npc != nullptr ? m_npc->GetTarget() : nullptr;
    if (m_navigation != nullptr && target != nullptr) {
        m_navigation->FacePoint(target->GetPosition(), immediate, false);
    }
}

// Sets up a ballistic arc from start to end. The horizontal speed is kRemoteJumpSpeedRatio times
// the initial vertical speed, and the flight time follows from that ratio, the distance and the
// rise.
void CRemoteObjectComponent::StartJump(const vector3df& start, const vector3df& end, int32_t elapsedMs) {
    m_jumping = true;
    m_jumpStart = start;
    m_jumpEnd = end;
    const vector3df flat(end.X - start.X, end.Y - start.Y, 0.0f);
    const float length = flat.getLength();
    const float rise = end.Z - start.Z;
    // From rise = length / ratio + gravity * t² / 2, solved for t. A level jump of length 12 gives
    // 2 * 10 / 9.8 = 2.04, so about 1.43 s, a horizontal speed of 8.4 and a vertical one of 7.
    // With negative gravity the quotient is normally below zero, so the root needs the absolute
    // value.
    m_jumpDuration = std::sqrt(std::fabs(2.0f * (length / kRemoteJumpSpeedRatio - rise) / kRemoteJumpGravity));
    // A command that arrives late starts part way along the arc; one that is early starts at its
    // beginning.
    m_jumpTime = elapsedMs < 0 ? 0.0f : static_cast<float>(elapsedMs) * kJumpTimePerMs;
    // Start and end at the same point give a duration of 0, which must not be divided by.
    const float speed = m_jumpDuration > 0.0f ? length / m_jumpDuration : 0.0f;
    // Scales the flat direction to the speed. With no horizontal distance there is no direction to
    // normalise, and the zero vector is kept.
    const vector3df horizontal = length > 0.0f ? flat * (speed / length) : flat;
    m_jumpVelocity = vector3df(horizontal.X, horizontal.Y, speed / kRemoteJumpSpeedRatio);
    m_jumpPreviousHeight = start.Z;
    // An NPC that keeps its facing on the target is not turned towards the landing point.
    if (!FacesTargetWhenJumping() && m_navigation != nullptr) {
        m_navigation->FacePoint(end, false, false);
    }
    // Lets SetNpcState recognise an unfinished jump and close it through EndJump.
    m_pending = PENDING_JUMP;
}

void CRemoteObjectComponent::EndJump() {
    if (FacesTargetWhenJumping()) {
        FaceNpcTarget(true);
    }
    // Lands exactly on the commanded end, also when a state change cuts the flight short.
    m_owner->SetPosition(m_jumpEnd);
    m_jumping = false;
    // Clears its own mark alone: a move that became pending after the jump began stays pending.
    if (m_pending == PENDING_JUMP) {
        m_pending = PENDING_NONE;
    }
}
