// The avatar's animation: the state-tree nodes it drives from what the network says (legs, upper-body actions,
// whole-body actions) and the spine that bends to the player's aim.
#include "Multiplayer/RemotePlayerComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRemotePlayer.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRemoteDegreesToRadians = 0.017453292f;
// Steeper moves (stairs, jumps) leave the legs' direction as it was.
constexpr float kRemoteSteepMoveShare = 0.4f;
// Same value as the lower bound of LegSpeed, so the legs play at one rate whether the avatar
// stands or is measured at zero speed.
constexpr float kRemoteStandingLegSpeed = 0.4f;

// Gives -1 for a missing state set and for a null or empty name, so names taken from a data record
// can be passed unchecked. Users of the stored indices test for a negative value before they touch
// the state tree.
int32_t FindRemoteStateOrNone(const CStatesSetComponent* states, const char* name) {
    return states != nullptr && name != nullptr && name[0] != '\0' ? states->FindState(name) : -1;
}

} // namespace

// Brings an angle into -180..180 by at most one turn: 350 becomes -10 and -190 becomes 170, while
// 180 and -180 stay as they are. An input further out is not fully folded: 730 comes back as 370.
float RemotePlayerComponent::FoldPitch(float degrees) {
    if (degrees > 180.0f) {
        degrees -= 360.0f;
    } else if (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

// Builds a unit quaternion about the x axis, which takes half of the angle: a pitch of 30 with a
// share of 0.4 is a turn of 12 degrees, so the sine and cosine are those of 6 degrees.
vantor::core::quaternion RemotePlayerComponent::SpineShare(float pitchDegrees, float share) {
    const float half = pitchDegrees * share * kRemoteDegreesToRadians * 0.5f;
    return {std::sin(half), 0.0f, 0.0f, std::cos(half)};
}

// How far into the posture clip the gun's pitch lies, full from 30 degrees on: 15 gives 0.5, 45
// gives 1, and 350 folds to -10 and gives a third. The sign is lost here, so the caller picks the
// up or the down clip itself.
float RemotePlayerComponent::GunPostureFraction(float pitchAboveBase) {
    return std::min(std::fabs(FoldPitch(pitchAboveBase)) / 30.0f, 1.0f);
}

// Linear between its two bounds: standing gives 0.4, 4 units a second give 0.875, and from 8 units
// a second on the rate stays at 1.35.
float RemotePlayerComponent::LegSpeed(float unitsPerSecond) {
    return std::clamp(unitsPerSecond * 0.95f * 0.125f + 0.4f, 0.4f, 1.35f);
}

// Looks every node and state up by name once, so that the per-frame code works with indices.
// m_states has to be set before; without it just the slots are reset and the indices keep what
// they held.
void RemotePlayerComponent::BindAnimation() {
    // Slot 1 has to agree with the roots resting on input 0 below. PlayStateOnLayers flips the
    // slot first, so the first action goes to the second layer and blends in from the resting one.
    m_idleActionSlot = 1;
    m_nonInterruptibleSlot = 1;
    CStatesSetComponent* states = m_states;
    if (states == nullptr) {
        return;
    }
    m_animRoot = states->FindTransitional("AnimRoot");
    m_move = states->FindDirectionalMaster("Move");
    m_lowerBody = states->FindTransitional("LowerBody");
    m_lowerBodyJump = states->FindTransitional("LowerBodyJump");
    m_jumpLayer = states->FindLayer("Jump");
    m_idleActionRoot = states->FindTransitional("IdleActionRoot");
    m_idleAction1 = states->FindLayer("IdleAction1");
    m_idleAction2 = states->FindLayer("IdleAction2");
    m_nonInterruptibleRoot = states->FindTransitional("NonInterruptibleRoot");
    m_nonInterruptible1 = states->FindLayer("NonInterruptible1");
    m_nonInterruptible2 = states->FindLayer("NonInterruptible2");
    m_throwGrenadeEnd = FindRemoteStateOrNone(states, "ThrowGrenadeEnd");
    m_exitMachineGun = FindRemoteStateOrNone(states, "ExitMachineGun");
    m_upperBodyBlend = states->FindTransitional("UpperBodyBlend");
    m_gunPostureLayer = states->FindLayer("MachineGunPosture");
    m_gunTurnLayer = states->FindLayer("IdleMovement");
    m_gunIdleUp = FindRemoteStateOrNone(states, "MachinegunIdle_Up");
    m_gunIdleDown = FindRemoteStateOrNone(states, "MachinegunIdle_Down");
    m_gunRotate = FindRemoteStateOrNone(states, "MachinegunRotate");
    m_throwMedBox = FindRemoteStateOrNone(states, "ThrowMedBox");
    m_idleState = FindRemoteStateOrNone(states, "Idle");
    m_jumpState = FindRemoteStateOrNone(states, "Jump");
    // These three names come from the avatar's record rather than being fixed; an empty one ends
    // as -1.
    if (const CComponentRemotePlayer* data = GetRemotePlayerData()) {
        m_specialStateA = FindRemoteStateOrNone(states, data->SpecialStateA.c_str());
        m_mineState = FindRemoteStateOrNone(states, data->MineState.c_str());
        m_meleeState = FindRemoteStateOrNone(states, data->MeleeState.c_str());
    }
    // The three roots rest on input 0: the normal body, the first idle-action and non-interruptible layers.
    for (const int32_t root : {m_animRoot, m_idleActionRoot, m_nonInterruptibleRoot}) {
        if (root >= 0) {
            states->SetTransitionWeight(root, 0.0f, 1);
            states->StartTransition(root, 0, -1, 0);
        }
    }
}

// Gives -1 without a current weapon or for a state outside the table. PlayStateOnLayers accepts
// that value and then sets no state.
int32_t RemotePlayerComponent::GetWeaponState(int state) const {
    const TWeapon* current = CurrentWeapon();
    return current != nullptr && state >= 0 && state < kWeaponStateCount ? current->states[static_cast<size_t>(state)]
                                                                         : -1;
}

// Reads the layer the slot points at, which is the one started last; the state still fading out on
// the other layer is not reported.
int32_t RemotePlayerComponent::GetIdleActionState() const {
    const int32_t layer = m_idleActionSlot == 1 ? m_idleAction1 : m_idleAction2;
    return m_states != nullptr && layer >= 0 ? m_states->GetCurrentState(layer) : -1;
}

// Cross-fades between two layers that take turns: the new state goes on the layer not in use, so
// the old pose can go on while the root blends over. From slot 1 a call moves to slot 2, sets the
// row on layer2 and sends the root up; the next call returns to slot 1 and sends it down. The slot
// is the caller's own member, changed by reference.
void RemotePlayerComponent::PlayStateOnLayers(int32_t row, int32_t fadeMs, int32_t& slot, int32_t layer1,
                                              int32_t layer2, int32_t root) {
    slot = slot == 1 ? 2 : 1;
    const int32_t layer = slot == 1 ? layer1 : layer2;
    if (m_states == nullptr) {
        return;
    }
    // A negative row sets nothing, yet the root still blends over to whatever the other layer
    // holds.
    if (layer >= 0 && row >= 0) {
        m_states->SetState(layer, row, 0, -1);
    }
    if (root >= 0) {
        m_states->StartTransition(root, slot == 2 ? 1 : -1, fadeMs, 0);
    }
}

void RemotePlayerComponent::PlayIdleAction(int32_t row, int32_t fadeMs) {
    // Melee is the one action that keeps the linked objects. The test for a negative row is needed
    // because m_meleeState is itself -1 when the avatar has no such state, and the two would then
    // compare equal.
    if (row != m_meleeState || row < 0) {
        DestroyLinkedObjects();
    }
    PlayStateOnLayers(row, fadeMs, m_idleActionSlot, m_idleAction1, m_idleAction2, m_idleActionRoot);
}

void RemotePlayerComponent::PlayNonInterruptible(int32_t row, int32_t fadeMs) {
    PlayStateOnLayers(row, fadeMs, m_nonInterruptibleSlot, m_nonInterruptible1, m_nonInterruptible2,
                      m_nonInterruptibleRoot);
}

// Plays a whole-body action over the normal body. The state goes on its layer before the anim root
// turns to input 1, so the blend leads to the new action and not to the previous one.
void RemotePlayerComponent::PlayNonInterruptibleAction(int32_t row) {
    DestroyLinkedObjects();
    const int32_t layer = m_nonInterruptibleSlot == 1 ? m_nonInterruptible1 : m_nonInterruptible2;
    // A repeat of the action already on the active layer does not restart it; the anim root is
    // still sent to the action's side.
    if (m_states != nullptr && layer >= 0 && m_states->GetCurrentState(layer) != row) {
        PlayNonInterruptible(row, -1);
    }
    if (m_states != nullptr && m_animRoot >= 0) {
        m_states->StartTransition(m_animRoot, 1, -1, 0);
    }
}

void RemotePlayerComponent::PlayThrowMedBox() {
    PlayNonInterruptibleAction(m_throwMedBox);
}

// m_aiming chooses the row, so callers change it before they call. UpdateGroundMovement also comes
// here, to return to the posture when a run ends.
void RemotePlayerComponent::PlayPostureState() {
    PlayIdleAction(GetWeaponState(m_aiming ? kStateAiming : kStateNormal), -1);
}

// The kind is stored even when there is no weapon to pose. Kinds 0 and 1 both drop the aim, 2
// raises it, and 3 reloads without touching m_aiming, so the reload clip matches the posture held.
// Other kinds are stored and play nothing.
void RemotePlayerComponent::SetWeaponPosture(int32_t kind) {
    m_weaponPosture = kind;
    // An avatar without weapons has no posture to take.
    TWeapon* current = CurrentWeapon();
    if (current == nullptr) {
        return;
    }
    switch (kind) {
    case 0:
    case 1:
        m_aiming = false;
        PlayPostureState();
        break;
    case 2:
        m_aiming = true;
        PlayPostureState();
        break;
    case 3:
        // The weapon at index 0 gets no Reload call, though the sound and the clip below still
        // play for it.
        if (const int32_t index = FindWeaponIndex(current->weaponId); index >= 1 && current->weapon != nullptr) {
            current->weapon->Reload();
        }
        PlayReloadSound();
        PlayIdleAction(GetWeaponState(m_aiming ? kStateReloadAiming : kStateReloadNormal), -1);
        break;
    default:
        break;
    }
}

// Maps the action code to a state. Codes 1, 5 and 13 share the grenade throw; 7 leaves early
// through PlayMelee, so the weapon stays visible in a melee blow; a code not listed changes
// nothing.
void RemotePlayerComponent::PlayAction(int32_t action) {
    TWeapon* current = CurrentWeapon();
    int32_t row = -1;
    switch (action) {
    case 1:
    case 5:
    case 13:
        row = m_throwGrenadeEnd;
        break;
    case 2:
        row = m_mineState;
        break;
    case 17:
        row = m_specialStateA;
        break;
    case 7:
        PlayMelee();
        return;
    default:
        return;
    }
    // The hands are busy: the weapon shows again when the action's state ends.
    if (current != nullptr) {
        ShowWeaponObjects(*current, false);
    }
    PlayIdleAction(row, -1);
}

void RemotePlayerComponent::PlayMelee() {
    PlayIdleAction(m_meleeState, -1);
    PlaySound(m_meleeSound);
}

// Turns the legs toward the target, sets their speed, switches between running and posture, and
// only then moves the avatar. The direction is the difference to the present position, so the move
// has to stay last.
int RemotePlayerComponent::UpdateGroundMovement(const vantor::core::vector3df& target) {
    const vantor::core::vector3df position = m_owner->GetPosition();
    vantor::core::vector3df d = target - position;
    if (d.getLengthSQ() > 0.0f) {
        d.normalize();
    }
    if (m_states != nullptr && m_move >= 0) {
        // Turns the world direction into the avatar's own frame by rotating it back by the
        // heading: at a heading of 90 degrees, a step along world +Y becomes (1, 0).
        const float a = -m_owner->GetRotation().Z * kRemoteDegreesToRadians;
        vantor::core::vector3df local(d.X * std::cos(a) - d.Y * std::sin(a), d.X * std::sin(a) + d.Y * std::cos(a), 0.0f);
        if (local.getLengthSQ() > 0.0f) {
            local.normalize();
        }
        // The vector has unit length here, so its Z is the sine of the slope: 0.4 is about 24
        // degrees up or down.
        if (std::fabs(d.Z) <= kRemoteSteepMoveShare) {
            m_lastDirection = local;
            m_states->SetMasterDirection(m_move, &local);
        }
    }
    // The speed of the last rendered step, in units a second.
    float speed = 0.0f;
    // The speed comes from the rendered history and not from the step to the target. With fewer
    // than two records it stays 0 and the legs take their slowest rate.
    if (const MpPlayer* player = GetMpPlayer(); player != nullptr && player->renderedPositions.GetCount() >= 2) {
        const int count = player->renderedPositions.GetCount();
        const PlayerPosition& a = player->renderedPositions.GetRecord(count - 2);
        const PlayerPosition& b = player->renderedPositions.GetRecord(count - 1);
        const int32_t dt = b.time - a.time;
        // Two records with the same time would divide by zero.
        if (dt > 0) {
            const vantor::core::vector3df step(b.x - a.x, b.y - a.y, b.z - a.z);
            // Per millisecond times 1000 rather than over (dt x 0.001): 1 unit in 100 ms is exactly 10.
            speed = step.getLength() * 1000.0f / static_cast<float>(dt);
        }
    }
    if (m_states != nullptr && m_move >= 0) {
        m_states->SetMasterSpeed(m_move, LegSpeed(speed));
    }
    // Undoes the standing blend of SetIdlePose; at weight 0 there is nothing left to fade.
    if (m_states != nullptr && m_lowerBody >= 0 && m_states->GetTransitionWeight(m_lowerBody) > 0.0f) {
        m_states->StartTransition(m_lowerBody, -1, -1, 0);
    }
    // The clips start only when the flag changes, otherwise the run would begin again on each
    // call. A speed above kRunMaxSpeed also counts as not running.
    const bool runningSpeed = speed >= kRunMinSpeed && speed <= kRunMaxSpeed;
    if (runningSpeed && !m_running) {
        m_running = true;
        PlayIdleAction(GetWeaponState(kStateRunning), -1);
    } else if (!runningSpeed && m_running) {
        m_running = false;
        PlayPostureState();
    }
    m_owner->SetPositionKeepZone(target);
    return 1;
}

// The counterpart of UpdateGroundMovement and SetAirbornePose: it blends the lower body to
// standing and fades the jump out. It is called again while the avatar rests, so the weight tests
// keep it from restarting blends that have arrived.
void RemotePlayerComponent::SetIdlePose() {
    if (m_states == nullptr) {
        return;
    }
    if (m_lowerBody >= 0) {
        if (m_states->GetTransitionWeight(m_lowerBody) < 1.0f) {
            m_states->StartTransition(m_lowerBody, 1, -1, 0);
        }
        if (m_move >= 0) {
            m_states->SetMasterSpeed(m_move, kRemoteStandingLegSpeed);
        }
    }
    if (m_lowerBodyJump >= 0 && m_states->GetTransitionWeight(m_lowerBodyJump) > 0.0f) {
        m_states->StartTransition(m_lowerBodyJump, -1, -1, 0);
    }
}

void RemotePlayerComponent::SetAirbornePose() {
    if (m_states == nullptr || m_lowerBodyJump < 0) {
        return;
    }
    // The jump starts once for each rise of the blend. A weight of 0.3 on its way up is left
    // alone, while the same weight on its way down turns round and plays the jump from its start.
    if (m_states->GetTransitionWeight(m_lowerBodyJump) < 1.0f && m_states->GetTransitionDirection(m_lowerBodyJump) <= 0) {
        m_states->StartTransition(m_lowerBodyJump, 1, -1, 0);
        if (m_jumpLayer >= 0 && m_jumpState >= 0) {
            m_states->SetState(m_jumpLayer, m_jumpState, 1, -1);
        }
    }
}

// Spreads the aim's pitch over the spine, neck and clavicles. All six nodes are found before one
// is turned, so an incomplete biped keeps its animated pose instead of a partial bend.
void RemotePlayerComponent::UpdateAiming() {
    const vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    if (!root) {
        return;
    }
    vantor::Ptr<vantor::scene::ISceneNode> nodes[6];
    const char* names[6] = {"Bip01", "Bip01_Spine", "Bip01_Spine1", "Bip01_Neck", "Bip01_L_Clavicle", "Bip01_R_Clavicle"};
    for (int i = 0; i < 6; ++i) {
        nodes[i] = FindNodeByName(names[i], root.get());
        // The aim needs the whole chain of the biped.
        if (!nodes[i]) {
            return;
        }
    }
    const float pitch = FoldPitch(m_aimPitch);
    // The shares add up to the whole pitch along the way to each arm: 0.4 for the first bone, then
    // 0.2 for the second, the neck and the clavicle. A pitch of 30 gives 12 + 6 + 6 + 6 degrees.
    const vantor::core::quaternion kA = SpineShare(pitch, 0.4f);
    const vantor::core::quaternion kB = SpineShare(pitch, 0.2f);
    // All rotations are read before the first is written, because the frames below are products of
    // the unbent pose. The bend is applied on top of what is read, so the animation has to write
    // the bones anew between calls or the bend would add up.
    const vantor::core::quaternion B = nodes[0]->getRotation();
    const vantor::core::quaternion S = nodes[1]->getRotation();
    const vantor::core::quaternion S1 = nodes[2]->getRotation();
    const vantor::core::quaternion N = nodes[3]->getRotation();
    const vantor::core::quaternion L = nodes[4]->getRotation();
    const vantor::core::quaternion R = nodes[5]->getRotation();
    // Each bone turns about the model's x axis by its share, keeping the pose below it.
    const auto about = [](const vantor::core::quaternion& frame, const vantor::core::quaternion& k) {
        // Carries k into the bone's parent frame. Put behind that frame it gives frame * conjugate
        // * k * frame, which is k * frame: the bone turns about the model's axis however its
        // parents lie. The conjugate stands in for the inverse, which holds for unit quaternions.
        return frame.getConjugate() * k * frame;
    };
    const vantor::core::quaternion BS = B * S;
    const vantor::core::quaternion BSS1 = BS * S1;
    const vantor::core::quaternion BSS1N = BSS1 * N;
    nodes[1]->setRotation(about(B, kA) * S);
    nodes[2]->setRotation(about(BS, kB) * S1);
    nodes[3]->setRotation(about(BSS1, kB) * N);
    // Both clavicles are treated as children of the neck, so they share one frame.
    nodes[4]->setRotation(about(BSS1N, kB) * L);
    nodes[5]->setRotation(about(BSS1N, kB) * R);
}
