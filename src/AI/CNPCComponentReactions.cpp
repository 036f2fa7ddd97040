// What happens to the soldier: its target changes (with the call-outs and the battle cry), hits make it flinch
// by the body part they hit, and it dies. Also the messages it hears from its siblings.
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CMotionComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// A hit from this source template marks the NPC for its special reaction for a while.
constexpr int32_t kSpecialHitTemplate = 15186;
// Index into m_timers. HurtReaction writes kSpecialHitMs there outright, so a second such hit
// starts the full 4000 again instead of adding to what is left.
constexpr int kSpecialHitTimer = 27;
constexpr float kSpecialHitMs = 4000.0f;
// Hits that cut a run to a waypoint short even without hurtDuringActions: these templates, or this kind.
constexpr int32_t kRunStoppingTemplates[] = {2038, 4505, 23052, 23057};
// Compared with the damage's kind, while the list above is compared with the template id of the
// damage's source. One match of either sort is enough to let the flinch through.
constexpr int32_t kRunStoppingKind = 10;
// A physics reaction of the body ended; the animation takes over again.
constexpr int kMessagePhysicsReactionEnded = 30;
// The full-body death in flames.
constexpr int32_t kFlameDamageKind = 13;
// Move modes of a reaction: root motion on the mesh, or free off it.
constexpr int32_t kMoveModeOnMesh = 2;
// StartReaction picks between the two by asking whether the NPC's position lies on the mesh. The
// flames death in OnDeath takes the on-mesh mode without asking.
constexpr int32_t kMoveModeOffMesh = 5;
// cos 30°: the player stands ahead when within this of the facing.
constexpr float kBattleCryCos = 0.8660254f;
constexpr float kReactionDegToRad = 0.017453292f;

// The game events of the animation tracks (message 9) the soldier handles.
enum ETrackEvent : int32_t {
    // The numbers are matched against the event ids that arrive with the animation tracks, so they
    // can't be renumbered freely. Ids 1, 2 and 23 fire weapon slot 0, ids 3 and 18 fire slot 1.
    TRACK_FIRE_FIRST = 1,
    TRACK_FIRE_FIRST_B = 2,
    TRACK_FIRE_SECOND = 3,
    TRACK_RELOAD = 4,
    TRACK_THROW_GRENADE = 9,
    TRACK_THROW_HELD_OBJECT = 10,
    TRACK_FIRE_SECOND_B = 18,
    TRACK_FIRE_FIRST_C = 23,
    TRACK_SEND_TENTACLE = 35,
    TRACK_HIDE_WEAPONS = 12,
    TRACK_SHOW_WEAPONS = 13,
    TRACK_MELEE_HIT = 14,
    TRACK_MELEE_HIT_FROM_JUMP = 15,
    TRACK_WEAPON_EVENT = 24,
    TRACK_REMEMBER_TARGET = 45,
    TRACK_GOT_UP = 57,
    TRACK_FACE_TURN = 60,
    TRACK_ALERT = 62,
    TRACK_STOP_FIRING = 63,
    TRACK_TURN_MARKER = 68,
};

// The cast relies on the component id alone to name the type. An object without the component
// gives null, which OnDeath treats like having no ragdoll.
CTargetableComponent* ReactionTargetable(const CGameObject& object) {
    return static_cast<CTargetableComponent*>(object.GetComponent(COMPONENT_TARGETABLE));
}

} // namespace

// --- Messages --------------------------------------------------------------------------------------------

void CNPCComponent::OnMessage(int message, void* parameter) {
    // On a peer that is not the server only the animation's messages and death are heard.
    if (IsSessionClient() && message != CStatesSetComponent::kMessageTrackEvent &&
        message != CHealthComponent::kMessageDied && message != CStatesSetComponent::kMessageStateEnd) {
        // Dropped before the switch, so on such a peer hits, script commands, movement, link and
        // ragdoll messages have no effect here. Flinches and orders are thus not decided a second
        // time locally.
        return;
    }
    // The message number alone decides what the untyped parameter is cast to. A sender must pass
    // exactly the struct its message stands for; a null parameter is tested for wherever one is
    // read.
    switch (message) {
    case CStatesSetComponent::kMessageTrackEvent:
        if (parameter != nullptr) {
            const auto& event = *static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
            OnTrackEvent(event.id, event.value);
        }
        break;
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        if (parameter != nullptr) {
            HurtReaction(*static_cast<const TDamageInfo*>(parameter));
        }
        // Sent for each hit message, also when HurtReaction refused the flinch or no damage
        // details came along.
        SendBark(BARK_HURT);
        break;
    case CHealthComponent::kMessageDied:
        if (parameter != nullptr) {
            OnDeath(*static_cast<const TDamageInfo*>(parameter));
        } else {
            // A death without details still has to release everything the soldier holds, so it
            // runs the same OnDeath with a default damage record.
            OnDeath(TDamageInfo{});
        }
        break;
    case SScriptCommand::kMessage:
        if (parameter != nullptr && !m_owner->IsDead()) {
            OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
        }
        break;
    case CStatesSetComponent::kMessageStateEnd:
        if (parameter != nullptr) {
            OnLayerStateEnded(static_cast<const CStatesSetComponent::SStateEnd*>(parameter)->layer);
        }
        break;
    // The step and the end of a movement share one handler, so OnMotionStep has to work out for
    // itself which of the two it faces.
    case CMotionComponent::kMessageMovementEnded:
    case CMotionComponent::kMessageMovementStep:
        if (!m_owner->IsDead()) {
            OnMotionStep();
        }
        break;
    case GroundNavigationComponent::kMessageLinkReached:
        if (parameter != nullptr) {
            const auto& reached = *static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
            OnLinkReached(reached.linkType, reached.linkData);
        }
        break;
    case kMessagePhysicsReactionEnded:
        if (!m_owner->IsDead()) {
            OnPhysicsReactionEnded();
        }
        break;
    case CPhysicsRagdollComponent::kMessageStarted:
        // Unlike the physics reaction above, the three ragdoll messages also reach a dead soldier,
        // because a corpse goes through its ragdoll as well.
        OnRagdollStarted();
        break;
    case CPhysicsRagdollComponent::kMessageGotUp:
        OnRagdollEnded();
        break;
    case CPhysicsRagdollComponent::kMessageKnockedDown:
        OnRagdollAtRest();
        break;
    default:
        break;
    }
}

// Carries out what an animation asks for at a marked moment. The value matters to three events:
// the cover state, the turn in degrees and the alert switch. Shots, throws and melee blows are
// skipped on session clients, while reloads, weapon visibility and turns run there too.
void CNPCComponent::OnTrackEvent(int32_t id, int32_t value) {
    switch (id) {
    case TRACK_FIRE_FIRST:
    case TRACK_FIRE_FIRST_B:
    case TRACK_FIRE_FIRST_C:
    case TRACK_FIRE_SECOND:
    case TRACK_FIRE_SECOND_B:
        // Clients show the server's shots instead.
        if (!IsSessionClient()) {
            // The slot is set before the shot and stays set afterwards, so a later reload event
            // works on the weapon that fired last, until ChangeTarget puts the slot back to 0.
            m_currentWeapon = id == TRACK_FIRE_SECOND || id == TRACK_FIRE_SECOND_B ? 1 : 0;
            m_fire.FireAtTarget(nullptr);
        }
        break;
    case TRACK_RELOAD:
        if (CNPCWeaponComponent* weapon = GetCurrentWeapon()) {
            weapon->Reload();
        }
        break;
    case TRACK_THROW_GRENADE:
        if (!IsSessionClient()) {
            m_grenades.ThrowGrenade();
        }
        break;
    case TRACK_THROW_HELD_OBJECT:
        if (!IsSessionClient()) {
            ThrowHeldObject();
        }
        break;
    case TRACK_SEND_TENTACLE:
        SendTentacle();
        break;
    case kTrackEventCoverState:
        SetCoverState(value);
        break;
    case TRACK_HIDE_WEAPONS:
    case TRACK_SHOW_WEAPONS:
        ShowWeapons(id == TRACK_SHOW_WEAPONS);
        break;
    case TRACK_MELEE_HIT:
    case TRACK_MELEE_HIT_FROM_JUMP:
        // The blow of a melee row lands here; clients see the server's.
        if (!IsSessionClient()) {
            ApplyMeleeHit(id == TRACK_MELEE_HIT_FROM_JUMP);
        }
        break;
    case TRACK_WEAPON_EVENT:
        // Set, not added: a second event while the count is still running brings it back to 2, not
        // to 4.
        m_weaponEventFrames = 2;
        break;
    case TRACK_REMEMBER_TARGET:
        if (const CGameObject* target = GetTarget()) {
            // Without a target the position remembered earlier is kept.
            m_lastTargetPos = target->GetPosition();
        }
        break;
    case TRACK_FACE_TURN:
        // A turn has to be armed through m_facingTurnPending first. Clearing the flag at once
        // means a second marker of the same animation doesn't turn the soldier again.
        if (m_navigation != nullptr && m_facingTurnPending) {
            m_facingTurnPending = false;
            // The facing the entry ends on (else the forward axis) turned by the value's degrees about the
            // vertical; the entry then ends on the turned facing.
            NPCAction* entry = m_currentAction >= 0 ? &m_actionPool[static_cast<size_t>(m_currentAction)] : nullptr;
            // The zero vector stands for an entry without a facing of its own; turning it would
            // give zero again, so the owner's forward axis is used instead.
            const bool fromEntry = entry != nullptr &&
                                   entry->type == NPCAction::TYPE_FULL_BODY_TRANSITION_WITH_DESTINATION &&
                                   entry->direction != vector3df();
            const vector3df forward = fromEntry ? entry->direction : m_owner->GetForwardAxis();
            const float angle = static_cast<float>(value) * kReactionDegToRad;
            // A plain rotation in X and Y with the height kept. For a value of 90, a forward of
            // (1, 0) becomes (0, 1); negative values turn the other way.
            const vector3df turned(forward.X * std::cos(angle) - forward.Y * std::sin(angle),
                                   forward.X * std::sin(angle) + forward.Y * std::cos(angle), forward.Z);
            if (fromEntry) {
                entry->direction = turned;
            }
            m_navigation->FaceDirection(turned, true, true);
        }
        break;
    case TRACK_ALERT:
        if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
            // The value works as a switch: 0 takes the alert state off, anything else turns it on.
            awareness->SetAlertState(value != 0, false, nullptr);
        }
        break;
    case TRACK_STOP_FIRING:
        StopWeaponsFiring();
        break;
    case TRACK_TURN_MARKER:
        m_flags |= FLAG_TURN_MARKER;
        break;
    case TRACK_GOT_UP:
        OnGotUp();
        break;
    default:
        break;
    }
}

// --- Barks and the target --------------------------------------------------------------------------------

void CNPCComponent::SendBark(int32_t kind) {
    // Without a global event manager the bark is dropped silently; callers get no sign of it.
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvBark bark;
        bark.kind = kind;
        bark.source = m_owner;
        global->SendEvent(bark);
    }
}

void CNPCComponent::BarkSpotted(const CGameObject& target) {
    // The draw gives 0 or 1, so about half the sightings use the plain call and the rest name a
    // direction.
    if (RandomInt(2) != 0) {
        SendBark(BARK_SPOTTED);
        return;
    }
    // Where the target stands, seen from the NPC.
    const vector3df offset = target.GetPosition() - m_owner->GetPosition();
    // Both products share the length of the offset, so they can be compared without normalising.
    // With 3 ahead and -5 to the side, the side wins and its sign gives left. Equal amounts go to
    // the side branch, and a target on the very same spot counts as right.
    const float ahead = offset.dotProduct(m_owner->GetForwardAxis());
    const float side = offset.dotProduct(m_owner->GetRightAxis());
    if (std::fabs(ahead) > std::fabs(side)) {
        SendBark(ahead > 0.0f ? BARK_SPOTTED_AHEAD : BARK_SPOTTED_BEHIND);
    } else {
        SendBark(side >= 0.0f ? BARK_SPOTTED_RIGHT : BARK_SPOTTED_LEFT);
    }
}

// Makes the given object, or none, the soldier's target and passes it on to the weapons and the
// awareness. The barks and the cry come first, while m_target still holds the previous target; the
// handle is replaced after them.
void CNPCComponent::ChangeTarget(CGameObject* target) {
    CGameObject* previous = GetTarget();
    // Setting the same target again must stay without effect, or repeated calls would give up the
    // melee sector, repeat the spotted sound and reset the weapon slot.
    if (target == previous) {
        return;
    }
    FreeMeleeSector();
    // Called out when going from no target to one. A switch straight from one target to another
    // gives no directional bark.
    if (previous == nullptr && target != nullptr) {
        BarkSpotted(*target);
    }
    const CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (target != nullptr && target == player) {
        PlaySpottedBark(m_spottedSounds, m_owner->GetPosition(), &NextRandom);
        // A battle cry at a living player standing ahead, unless something else is to be done.
        const int32_t cry = AnimRow(NPCAnim::BattleCry);
        // Height is taken out of both directions, so a player on a ledge can still count as ahead.
        vector3df towards = target->GetPosition() - m_owner->GetPosition();
        towards.Z = 0.0f;
        vector3df forward = m_owner->GetForwardAxis();
        forward.Z = 0.0f;
        // The length tests keep a zero vector from being normalised. A player 10 ahead and 5 aside
        // gives 10 / 11.18 = 0.89 and passes; 10 ahead and 6 aside gives 0.857 and doesn't.
        const bool ahead = towards.getLengthSQ() > 0.0f && forward.getLengthSQ() > 0.0f &&
                           towards.normalize().dotProduct(forward.normalize()) >= kBattleCryCos;
        // The length is tested first because the front of an empty queue means nothing. An entry
        // that is merely held doesn't stand in the way of the cry.
        const bool free = m_queueLength == 0 || m_actionPool[m_actionQueue[0]].status == NPCAction::STATUS_HELD;
        if (cry >= 0 && free && !target->IsDead() && ahead) {
            AddFullBodyTransition(cry, 0, 0);
        }
    }
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle{};
    // The aim point lies at nine tenths of the collision height along the target's own up axis: a
    // height of 2 gives 1.8 above its position.
    const vector3df aimOffset =
        target != nullptr ? target->GetUpAxis() * target->GetCollisionHeight() * 0.9f : vector3df();
    // Every weapon is told, not just the one in use, since a track event may switch slots at any
    // time. A null target is passed on too, so the weapons don't keep the old one.
    for (size_t i = 0; i < m_weapons.size(); ++i) {
        CGameObject* weapon = GetWeapon(i);
        if (auto* behaviour = weapon != nullptr ? static_cast<CNPCWeaponComponent*>(
                                                      weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                                                : nullptr) {
            behaviour->SetTarget(target, aimOffset);
        }
    }
    m_currentWeapon = 0;
    auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    if (awareness != nullptr && target != nullptr) {
        awareness->BecomeAware(target);
    }
}

// Queues a turn towards the target and returns false when there is no target, no turn animation
// fits, or the queue takes no entry.
bool CNPCComponent::AddTurnToTarget() {
    CGameObject* target = GetTarget();
    const int32_t row = target != nullptr ? ChooseTurnRow(target->GetPosition()) : -1;
    if (row < 0 || !AddTurnToObject(target)) {
        return false;
    }
    // Relies on AddTurnToObject having put its entry at the front of the queue. The queue holds
    // indices into the pool, hence the double lookup.
    m_actionPool[m_actionQueue[0]].row = row;
    return true;
}

// --- Hits ------------------------------------------------------------------------------------------------

int32_t CNPCComponent::ChooseHurtRow(int32_t bodyPart) const {
    // Maps a body part to the animation row of its flinch. A result of -1 doesn't mean no flinch:
    // HurtReaction then falls back to the spine row.
    const CComponentNPC* data = GetNpcData();
    // The first row the set has of the two; the 70/30 draw picks which comes first.
    const auto eitherOf = [this](NPCAnim likely, NPCAnim unlikely) {
        // Draws run from 0 to 99, so 0 to 69 are the 70 in 100 for the likely row.
        const bool first = RandomInt(100) <= 69;
        const NPCAnim pick = first ? likely : unlikely;
        const NPCAnim other = first ? unlikely : likely;
        return m_anims.Has(pick) ? AnimRow(pick) : AnimRow(other);
    };
    switch (bodyPart) {
    case 3:
        // A failed draw gives -1, so a head hit that misses its chance still ends in the spine
        // flinch on open ground. Without a data record the head row isn't used at all.
        return data != nullptr && data->headHurtChance >= static_cast<float>(RandomInt(100))
                   ? AnimRow(NPCAnim::HurtHead)
                   : -1;
    case 4:
    case 5:
        return eitherOf(NPCAnim::HurtLeftLeg, NPCAnim::HurtToGroundLeftLeg);
    case 7:
    case 8:
        return eitherOf(NPCAnim::HurtRightLeg, NPCAnim::HurtToGroundRightLeg);
    case 10:
    case 11:
        return AnimRow(NPCAnim::HurtLeftHand);
    case 12:
    case 13:
        return AnimRow(NPCAnim::HurtRightHand);
    default:
        return -1;
    }
}

// Decides whether a hit makes the soldier flinch, as a chain of refusals: flags and mode, class,
// the action under way, then posture. The special mark is set ahead of them all, so a hit that
// causes no flinch still starts its timer.
void CNPCComponent::HurtReaction(const TDamageInfo& damage) {
    const CComponentNPC* data = GetNpcData();
    const int32_t sourceTemplate = damage.source != nullptr ? damage.source->GetTemplateId() : -1;
    if (sourceTemplate == kSpecialHitTemplate && (data == nullptr || !data->ignoreSpecialHit)) {
        m_timers[kSpecialHitTimer] = kSpecialHitMs;
    }
    if ((m_flags & FLAG_NO_HURT_REACTION) != 0 || m_mode == MODE_THROW) {
        return;
    }
    if ((m_npcClass == 6 || m_npcClass == 7) && !IsFreeForNewOrder()) {
        return;
    }
    if (m_npcClass == 6 || m_npcClass == 7) {
        // The test for a row of 0 or more matters: a set without the grenade animation gives -1,
        // and an unset m_reloadAnim of -1 would otherwise pass for a grenade throw.
        const bool grenade =
            m_mode == MODE_RELOAD && m_reloadAnim >= 0 && m_reloadAnim == AnimRow(NPCAnim::AttackGrenade);
        if (grenade) {
            return;
        }
    }
    NPCAction* current = m_currentAction >= 0 ? &m_actionPool[static_cast<size_t>(m_currentAction)] : nullptr;
    // A missing data record counts as hurtDuringActions being off, so the run is protected then as
    // well.
    if (current != nullptr && (data == nullptr || !data->hurtDuringActions) &&
        IsFrontActionType(NPCAction::TYPE_RUN_TO_WAYPOINT)) {
        bool stops = damage.kind == kRunStoppingKind;
        for (const int32_t templateId : kRunStoppingTemplates) {
            stops = stops || sourceTemplate == templateId;
        }
        if (!stops) {
            return;
        }
    }
    // Checked after the run rule, so even a run-stopping hit can't break an action that isn't
    // interruptible.
    if (current != nullptr && !current->IsInterruptible()) {
        return;
    }
    const bool reacting = (m_flags & FLAG_REACTION) != 0;
    const int32_t bodyPart = damage.hit.bodyIndex;
    switch (m_coverState) {
    case POSTURE_MACHINE_GUN:
    case POSTURE_HIGH_COVER:
        return;
    case POSTURE_CROUCH: {
        // Part 2, the head and the hands count while crouched; a hit on a leg gives no flinch in
        // this posture.
        const bool crouchPart = bodyPart == 2 || bodyPart == 3 || (bodyPart >= 10 && bodyPart <= 13);
        const int32_t row = AnimRow(NPCAnim::CrouchHurt);
        if (!reacting && crouchPart && row >= 0) {
            // The crouched attack gives way to the flinch: the mind ends it and gives its attack slot back.
            if (m_ai != nullptr) {
                m_ai->EndCrouchAttack();
            }
            // The crouched flinch sets up the reaction itself instead of using StartReaction, so
            // the move mode and the status of the current action stay as they are.
            m_flags |= FLAG_REACTION;
            m_reactionAnim = row;
            PlayFullBody(row, -1, 1);
        }
        return;
    }
    case POSTURE_COVER:
    case POSTURE_COVER_FIRE:
        return;
    default:
        break;
    }
    // Open ground: a new flinch unless one plays that should not be cut (falling down, the spine).
    const CStatesSetComponent* states = States();
    const int32_t playing =
        states != nullptr && m_layerNonInterruptible >= 0 ? states->GetCurrentState(m_layerNonInterruptible) : -1;
    const bool cuttable = playing != AnimRow(NPCAnim::HurtToGround) && playing != AnimRow(NPCAnim::HurtSpine);
    // While no reaction is under way, any damage above zero starts one. A hit of zero or less
    // never gets past this point.
    if ((reacting && !cuttable) || damage.amount <= 0.0f) {
        return;
    }
    StopMoving();
    int32_t row = ChooseHurtRow(bodyPart);
    if (row < 0) {
        row = AnimRow(NPCAnim::HurtSpine);
    }
    // With no spine row either, the soldier has been stopped by now but doesn't flinch.
    if (row >= 0) {
        StartReaction(row);
    }
}

// Plays the given flinch and puts movement, weapons and attack aside for it. Callers must pass a
// row of 0 or more, as HurtReaction makes sure.
void CNPCComponent::StartReaction(int32_t row) {
    PlayFullBody(row, -1, 1);
    if ((m_flags & FLAG_IMMOBILE) == 0 && m_navigation != nullptr) {
        // The flinch's root motion moves the NPC, on the mesh where it stands on one.
        m_navigation->SetMoveMode(m_navigation->IsOnNavMesh(m_owner->GetPosition()) ? kMoveModeOnMesh
                                                                                    : kMoveModeOffMesh);
    }
    StopWeaponsFiring();
    StopAttack();
    m_flags |= FLAG_REACTION;
    m_reactionAnim = row;
    if (m_currentAction >= 0) {
        NPCAction& current = m_actionPool[static_cast<size_t>(m_currentAction)];
        // The interrupted entry keeps its place in the queue and is marked to begin again. Entries
        // in other states are left untouched.
        if (current.status == NPCAction::STATUS_RUNNING || current.status == NPCAction::STATUS_HELD) {
            current.status = NPCAction::STATUS_RESTART;
        }
    }
}

// --- Death -----------------------------------------------------------------------------------------------

void CNPCComponent::OnDeath(const TDamageInfo& damage) {
    // Lets the release below run once: a second death message finds another state and leaves, so
    // it can't change the kind of death already chosen.
    if (m_deathState != DEATH_ALIVE) {
        return;
    }
    StopBehaviorScript();
    // The dead hold no cover and no jump route: both are free for the living.
    DropCoverPoint();
    ReleaseJumpRoute();
    FreeMachineGun();
    // The grenade goes back only if it is still out of the pool; the handle is cleared in either
    // case.
    if (CGameObject* grenade = m_grenade.Get(); grenade != nullptr && grenade->IsTakenFromPool()) {
        grenade->ReturnToPool();
    }
    m_grenade = ObjectHandle{};
    StopWeaponsFiring();
    StopMoving();
    const CTargetableComponent* targetable = ReactionTargetable(*m_owner);
    if (targetable != nullptr && targetable->HasRagdoll()) {
        const int32_t flames = AnimRow(NPCAnim::DeathFlames);
        // Needs both the damage kind and an animation for it. A set without the flames row falls
        // through to the ordinary ragdoll death.
        if (damage.kind == kFlameDamageKind && flames >= 0) {
            m_deathState = DEATH_DEAD_IN_FLAMES;
            PlayFullBody(flames, -1, 1);
            if (m_navigation != nullptr) {
                m_navigation->SetMoveMode(kMoveModeOnMesh);
            }
        } else {
            m_deathState = DEATH_DEAD;
        }
    } else {
        // No ragdoll takes the body: it dies in place, and the death update hands it to its health's end.
        m_deathState = DEATH_DYING;
    }
    m_flags &= ~static_cast<uint32_t>(FLAG_REACTION);
    if (CNPCWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->SetAiming(false);
    }
    LeaveCoverPosture();
    FreeMeleeSector();
    // The forced mark goes first, so EndCloak already finds it gone.
    m_flags &= ~static_cast<uint32_t>(FLAG_CLOAK_FORCED);
    EndCloak();
    ShowWeapons(false);
    ReturnTentacle();
    if (CAIController* ai = GetAIController()) {
        // Hands the attack slot back so that another NPC can take it; a dead soldier would
        // otherwise go on occupying it.
        ai->ReleaseAttackSlot(m_owner);
    }
    SetHeldObject(nullptr);
}
