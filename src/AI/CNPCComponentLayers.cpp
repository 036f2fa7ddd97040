// The soldier's animation layers: the full-body pair ("NonInterruptible1" and "NonInterruptible2",
// cross-faded by "NonInterruptibleRoot") shown over the locomotion side by "AnimRoot", the idle-movement pair
// cross-faded by "IdleMovementRoot" and shown by "LowerBody", the idle-action layer for one-shot upper-body
// rows, and the script's custom idle and attack rows. Every operation skips a layer or blender the tree lacks.
#include "AI/CNPCComponent.h"

#include "AI/CNPCWeaponComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

namespace {

// The row of the name in the state set; -1 without a name, a set or such a state.
int32_t LayerRow(const CStatesSetComponent* states, const char* name) {
    return states != nullptr && name != nullptr && name[0] != '\0' ? states->FindState(name) : -1;
}

// The bark a crouched reload calls out.
constexpr int32_t kBarkCrouchReload = 19;

} // namespace

// May be null when the owner has no state set, so callers test the result before using it.
CStatesSetComponent* CNPCComponent::States() const {
    return static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

// Must run before the play methods, which depend on the layer indices found here. The two members
// name the layer of each pair that is active, and both start on the first.
void CNPCComponent::FindAnimationLayers() {
    const CStatesSetComponent* states = States();
    const auto* animation = static_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    m_anims.Find(states, animation, m_owner->GetTemplateId());
    m_layerNonInterruptible = m_anims.Layers().nonInterruptible1;
    m_layerIdleMovement = m_anims.Layers().idleMovement1;
}

// Chooses between a cut and a cross-fade by whether the pair can be seen, then brings the pair
// into view. A row already on the active layer of a visible pair is left running, so repeated
// calls do not restart it.
void CNPCComponent::PlayFullBody(int32_t row, int32_t durationMs, int32_t sync) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    // Both layers are required, since a cross-fade needs a second one to fade into.
    if (states == nullptr || layers.nonInterruptible1 < 0 || layers.nonInterruptible2 < 0 || row < 0) {
        return;
    }
    // How much the pair shows. A tree with "MoveSelect" but no "AnimRoot" counts as showing it.
    const float shown = layers.transAnimRoot >= 0 ? states->GetTransitionProgress(layers.transAnimRoot) : 1.0f;
    // The pair is hidden, so the row can be set directly on the active layer without a visible
    // jump.
    if (shown <= 0.0f) {
        states->SetState(m_layerNonInterruptible, row, 0, -1);
        ReplicateState(m_layerNonInterruptible, row, 0);
    } else if (states->GetCurrentState(m_layerNonInterruptible) != row) {
        CrossFadeFullBody(row, durationMs, sync);
    }
    // The two blenders run in opposite senses: the pair is shown towards 1 on AnimRoot, but
    // towards the low end on MoveSelect in a tree that has no AnimRoot.
    if (layers.transAnimRoot >= 0) {
        states->StartTransition(layers.transAnimRoot, 1, -1, sync);
    } else {
        states->StartTransition(layers.transMoveSelect, -1, -1, sync);
    }
}

// The two layers take turns. The new row goes onto the idle one while the old row stays on the
// other, so both poses exist for the length of the fade.
void CNPCComponent::CrossFadeFullBody(int32_t row, int32_t durationMs, int32_t /*sync*/) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr || layers.nonInterruptible1 < 0 || layers.nonInterruptible2 < 0 || row < 0) {
        return;
    }
    const bool toSecond = m_layerNonInterruptible == layers.nonInterruptible1;
    // The active layer is switched before the row is set. In the other order the new row would
    // overwrite the one still to be faded out.
    m_layerNonInterruptible = toSecond ? layers.nonInterruptible2 : layers.nonInterruptible1;
    states->SetState(m_layerNonInterruptible, row, 0, -1);
    ReplicateState(m_layerNonInterruptible, row, 0);
    // The cross-fade is always shared with the peers.
    states->StartTransition(layers.transNonInterruptibleRoot, toSecond ? 1 : -1, durationMs, 1);
}

// Shows the row without a fade by setting the blend weights outright, whatever was playing or
// fading before.
void CNPCComponent::PlayFullBodyNow(int32_t row) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr || layers.nonInterruptible1 < 0 || layers.nonInterruptible2 < 0 || row < 0) {
        return;
    }
    // Back to the first layer, to match the weight of 0 set on the pair's blender below. With the
    // second layer as the active one, the row would be set where it is not seen.
    m_layerNonInterruptible = layers.nonInterruptible1;
    states->SetState(m_layerNonInterruptible, row, 0, -1);
    ReplicateState(m_layerNonInterruptible, row, 0);
    states->SetTransitionWeight(layers.transNonInterruptibleRoot, 0.0f, 1);
    if (layers.transAnimRoot >= 0) {
        states->SetTransitionWeight(layers.transAnimRoot, 1.0f, 1);
    } else {
        states->SetTransitionWeight(layers.transMoveSelect, 0.0f, 1);
    }
}

// Returns true when the idle-movement layer has taken over the idle action, in which case the
// caller must not put the attack idle row on that layer. False leaves the layers as they were.
bool CNPCComponent::KeepIdleAction() {
    const CComponentNPC* data = GetNpcData();
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (data == nullptr || !data->idleActions || states == nullptr || layers.idleAction < 0 ||
        m_layerIdleMovement < 0) {
        return false;
    }
    const bool scripted = GetBehaviorScript() != nullptr || m_pendingBehaviorScript >= 0;
    const bool grenadeReload = m_mode == MODE_RELOAD && m_reloadAnim >= 0 && m_reloadAnim == AnimRow(NPCAnim::AttackGrenade);
    const bool attacking = m_mode == MODE_ATTACK || m_mode == MODE_THROW;
    // Only a script, a grenade throw, a pinned transition or an attack is worth carrying over;
    // otherwise the caller's plain idle row will do.
    if (!scripted && !grenadeReload && !IsFrontTransitionPinned() && !attacking) {
        return false;
    }
    // The idle-movement layer takes over the idle action where it is, so that the action goes on seamlessly.
    int variant = -1;
    // The variant is read along with the row and set again with it, so that the same variant
    // continues, and the seek below then matches the time.
    const int32_t row = states->GetLayerState(layers.idleAction, &variant);
    states->SetState(m_layerIdleMovement, row, 0, variant);
    if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->SeekLayer(m_layerIdleMovement, animation->GetTime(layers.idleAction), false);
    }
    return true;
}

// Gives the body back from the full-body pair to the locomotion side, first preparing what will
// appear underneath and then fading the pair out.
void CNPCComponent::EndFullBody() {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr) {
        return;
    }
    // Without AnimRoot the pair cannot be faded away, so it goes on showing, with the attack idle
    // row.
    if (layers.transAnimRoot < 0) {
        PlayFullBody(AnimRow(NPCAnim::AttackIdle), -1, 1);
        return;
    }
    // While the pair covers everything, the layers beneath can be set at once without being seen.
    // If they already show in part, they are faded, and the idle row is left alone if it is
    // playing.
    if (states->GetTransitionProgress(layers.transAnimRoot) >= 1.0f) {
        RestoreUpperBodyIdle();
    } else {
        states->StartTransition(layers.transLowerBody, 1, -1, 1);
        if (!KeepIdleAction()) {
            PlayIdleMovementRow(false);
        }
    }
    // In any posture but standing the pair stays up, as it also holds poses such as the crouch
    // idle.
    if (m_coverState == POSTURE_STAND) {
        states->StartTransition(layers.transAnimRoot, -1, -1, 1);
        states->StartTransition(layers.transMoveSelect, -1, -1, 1);
    }
}

void CNPCComponent::RestoreUpperBodyIdle() {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr) {
        return;
    }
    // KeepIdleAction has side effects and is asked only when both idle-movement layers exist. If
    // it took the action over, the forced idle row would cut that action off.
    if (layers.idleMovement1 >= 0 && layers.idleMovement2 >= 0 && !KeepIdleAction()) {
        PlayIdleMovementRow(true);
    }
    // The weight is set first so that the transition on the next line starts from 1, wherever an
    // earlier fade had stopped.
    states->SetTransitionWeight(layers.transLowerBody, 1.0f, 1);
    states->StartTransition(layers.transLowerBody, 0, -1, 1);
    states->SetTransitionWeight(layers.transMoveSelect, 0.0f, 1);
}

// With force the row starts again even if it is already playing; without it, a running idle row
// goes on undisturbed.
void CNPCComponent::PlayIdleMovementRow(bool force) {
    CStatesSetComponent* states = States();
    const int32_t row = AnimRow(NPCAnim::AttackIdle);
    if (states == nullptr || m_layerIdleMovement < 0 || row < 0) {
        return;
    }
    if (force || states->GetCurrentState(m_layerIdleMovement) != row) {
        states->SetState(m_layerIdleMovement, row, 0, -1);
        ReplicateState(m_layerIdleMovement, row, force ? 1 : 0);
    }
}

// The counterpart of PlayFullBody for the idle-movement pair, taking turns between the two layers
// in the same way.
void CNPCComponent::PlayIdleMovement(int32_t row, int32_t durationMs, int32_t /*sync*/) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr || layers.idleMovement1 < 0 || layers.idleMovement2 < 0 || row < 0) {
        return;
    }
    // At 0 on LowerBody the pair is not seen, so the row is set directly and needs no fade. This
    // comes before the test for the same row, so a hidden row is set again.
    if (states->GetTransitionProgress(layers.transLowerBody) <= 0.0f) {
        states->SetState(m_layerIdleMovement, row, 0, -1);
        ReplicateState(m_layerIdleMovement, row, 0);
        return;
    }
    if (states->GetCurrentState(m_layerIdleMovement) == row) {
        return;
    }
    const bool toSecond = m_layerIdleMovement == layers.idleMovement1;
    m_layerIdleMovement = toSecond ? layers.idleMovement2 : layers.idleMovement1;
    states->SetState(m_layerIdleMovement, row, 0, -1);
    ReplicateState(m_layerIdleMovement, row, 0);
    states->StartTransition(layers.transIdleMovementRoot, toSecond ? 1 : -1, durationMs, 1);
}

void CNPCComponent::PlayIdleAction(int32_t row) {
    CStatesSetComponent* states = States();
    if (states != nullptr && GetIdleActionLayer() >= 0 && row >= 0) {
        states->SetState(GetIdleActionLayer(), row, 1, -1);
        ReplicateState(GetIdleActionLayer(), row, 1);
    }
}

void CNPCComponent::SelectMoveBlend(int32_t durationMs, int32_t sync) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr) {
        return;
    }
    if (layers.transMoveSelect >= 0) {
        // With the full-body pair covering everything, the move blend can be put in place at once
        // and its 2D blend reset unseen. Otherwise it has to fade in.
        if (layers.transAnimRoot >= 0 && states->GetTransitionProgress(layers.transAnimRoot) >= 1.0f) {
            states->SetTransitionWeight(layers.transMoveSelect, 1.0f, sync);
            states->ResetBlend2D(layers.blendMove);
        } else {
            states->StartTransition(layers.transMoveSelect, 1, durationMs, sync);
        }
    }
    // Uncovers the move blend chosen above by fading out the full-body pair.
    states->StartTransition(layers.transAnimRoot, -1, durationMs, sync);
}

void CNPCComponent::ResetTransitions(int32_t sync) {
    if (CStatesSetComponent* states = States()) {
        states->StartTransition(m_anims.Layers().transAnimRoot, -1, -1, sync);
        states->StartTransition(m_anims.Layers().transMoveSelect, -1, -1, sync);
    }
}

// Sets the crouch without any fade: the pair fully shown, its first layer chosen, and the idle row
// on that layer. The three have to agree, or another pose would show.
void CNPCComponent::EnterCrouch() {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    const int32_t row = AnimRow(NPCAnim::CrouchIdle);
    if (states == nullptr || layers.nonInterruptible1 < 0 || row < 0) {
        return;
    }
    states->SetTransitionWeight(layers.transAnimRoot, 1.0f, 1);
    states->SetTransitionWeight(layers.transNonInterruptibleRoot, 0.0f, 1);
    m_layerNonInterruptible = layers.nonInterruptible1;
    states->SetState(m_layerNonInterruptible, row, 0, -1);
    // The pose shows from the first frame, before the first update.
    if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->Update(0);
    }
}

void CNPCComponent::PlayHighCoverAttackIdle() {
    const int32_t row = AnimRow(m_coverLeft ? NPCAnim::HighCoverLeanLeftAttack : NPCAnim::HighCoverLeanRightAttack);
    const CStatesSetComponent* states = States();
    if (states != nullptr && m_layerNonInterruptible >= 0 && states->GetCurrentState(m_layerNonInterruptible) != row) {
        PlayFullBody(row, -1, 1);
    }
}

void CNPCComponent::PlayCrouchIdle() {
    PlayFullBody(AnimRow(NPCAnim::CrouchIdle), -1, 1);
}

// The bark is sent only if the crouched reload row exists, so a soldier that cannot show the
// reload does not call it out either.
void CNPCComponent::PlayCrouchReload() {
    const int32_t row = AnimRow(NPCAnim::CrouchReload);
    if (row < 0) {
        return;
    }
    PlayFullBody(row, -1, 1);
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvBark bark;
        bark.kind = kBarkCrouchReload;
        bark.source = m_owner;
        global->SendEvent(bark);
    }
}

bool CNPCComponent::IsPlayingCrouchReload() const {
    const CStatesSetComponent* states = States();
    if (states == nullptr || m_layerNonInterruptible < 0) {
        return false;
    }
    const int32_t row = AnimRow(NPCAnim::CrouchReload);
    return row >= 0 && states->GetCurrentState(m_layerNonInterruptible) == row;
}

// Not the plain opposite of playing it: without a state set or an active layer the answer depends
// on whether the row exists.
bool CNPCComponent::IsNotPlayingCrouchAttack() const {
    const CStatesSetComponent* states = States();
    const int32_t row = AnimRow(NPCAnim::CrouchAttack);
    if (states == nullptr || m_layerNonInterruptible < 0) {
        return row >= 0;
    }
    return states->GetCurrentState(m_layerNonInterruptible) != row;
}

// Lowers the weapon on leaving the attack mode, but keeps it aimed while the idle-action layer
// shows the attack idle row.
void CNPCComponent::LeaveMode() {
    if (m_mode != MODE_ATTACK) {
        return;
    }
    const CStatesSetComponent* states = States();
    const int32_t layer = GetIdleActionLayer();
    if (states != nullptr && layer >= 0 && states->GetCurrentState(layer) == AnimRow(NPCAnim::AttackIdle)) {
        return;
    }
    if (CNPCWeaponComponent* weapon = GetCurrentWeapon()) {
        weapon->SetAiming(false);
    }
}

// An empty or unknown name gives -1, which means the ordinary idle row. The row is kept as pending
// until it has been played.
void CNPCComponent::SetCustomIdleRow(const char* name) {
    CStatesSetComponent* states = States();
    m_customIdleRow = LayerRow(states, name);
    m_pendingIdleAnim = m_customIdleRow;
    // Standing with nothing to do: shown now. Otherwise the idle state shows it when the NPC gets there.
    if (states == nullptr || m_coverState != POSTURE_STAND || IsActionPending()) {
        return;
    }
    const int32_t row = m_customIdleRow >= 0 ? m_customIdleRow : AnimRow(NPCAnim::Idle);
    if (states->GetCurrentState(m_layerNonInterruptible) != row) {
        PlayFullBody(row, -1, 1);
        // Once played, the request is used up, so that the idle state does not play it a second
        // time.
        m_customIdleRow = -1;
        m_pendingIdleAnim = -1;
    }
}

void CNPCComponent::SetScriptAttack(const char* name) {
    CStatesSetComponent* states = States();
    const bool named = name != nullptr && name[0] != '\0';
    // A given name that the state set does not know yields -1; the standard attack row is used
    // only when no name is given.
    m_attackAnim = named ? LayerRow(states, name) : AnimRow(NPCAnim::Attack);
    if (named) {
        if (const CGameObject* target = GetTarget()) {
            // A named attack records where the target stands at this moment; without a target the
            // last known position stays.
            m_lastTargetPos = target->GetPosition();
        }
    }
    // Set whether or not a row was found or a layer exists.
    m_flags |= FLAG_SCRIPT_WAITS_FOR_ATTACK;
    if (states != nullptr && GetIdleActionLayer() >= 0) {
        states->SetState(GetIdleActionLayer(), m_attackAnim, 1, -1);
    }
}
