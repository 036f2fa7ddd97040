// The blender records of the state set: transitions and fades advance each frame; directional, circular and
// speed-driven blending happen when game code calls them. Networked NPCs queue their changes for their peers.
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentStateSet.h"
#include "lumet/FloatToInt.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <algorithm>
#include <limits>

namespace {

using vantor::core::vector3df;

// Cosine of 90 degrees in single precision: the side vector keeps this tiny term.
constexpr float kCos90 = 6.123234e-17f;

} // namespace

// --- Building and look-ups ---------------------------------------------------------------------------------

int CStatesSetComponent::AddTransitional(int node, int32_t configuredDurationMs) {
    // A node that does not exist yields -1 instead of a record, so the index handed out here
    // always stands for a node that was present when it was added.
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    TBlederTransitional record;
    record.node = node;
    // The layers of inputs 0 and 1 are looked up once and kept in the record, so the node's inputs
    // belong in place before this call.
    record.layer0 = animation->GetNodeLayer(node, 0);
    record.layer1 = animation->GetNodeLayer(node, 1);
    // Two copies are kept because StartTransition may replace the working duration for one run,
    // and UpdateTransitionals puts the configured one back when that run ends.
    record.duration = configuredDurationMs;
    record.configuredDuration = configuredDurationMs;
    m_transitionals.push_back(record);
    return static_cast<int>(m_transitionals.size()) - 1;
}

int CStatesSetComponent::AddMixer(int node) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    // Both zeros mean that no fade is running, so UpdateMixers leaves the weight alone until
    // SetMixerWeight starts one.
    m_mixers.push_back({node, 0, 0.0f});
    return static_cast<int>(m_mixers.size()) - 1;
}

int CStatesSetComponent::AddAdditive(int node) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    TBlenderAdditive record;
    record.node = node;
    // One fade slot per child of the node, in the same order: UpdateAdditives uses the slot number
    // as the input number. The slots are counted now, so children attached to the node later get
    // none.
    record.children.resize(animation->GetNode(node)->children.size());
    m_additives.push_back(record);
    return static_cast<int>(m_additives.size()) - 1;
}

// Directional and circular blenders share one record type but live in separate lists. The returned
// index counts only within its own list: index 0 of the circulars and index 0 of the directionals
// are different records.
int CStatesSetComponent::AddDirectional(int node, bool circular, const vector3df& forward,
                                        std::vector<TDirectionState> directions) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    TBlederDirectional record;
    record.node = node;
    record.layerA = animation->GetNodeLayer(node, 0);
    record.layerB = animation->GetNodeLayer(node, 1);
    SetDirectionalForward(record, forward);
    record.directions = std::move(directions);
    std::vector<TBlederDirectional>& list = circular ? m_circulars : m_directionals;
    list.push_back(record);
    return static_cast<int>(list.size()) - 1;
}

// The first direction's state stands for the whole blender. The result is -1 for a bad index or an
// empty direction list, and the index is looked up among the directionals, not the circulars.
int32_t CStatesSetComponent::GetReferenceDuration(int directional) const {
    if (!IsRecord(m_directionals, directional) || m_directionals[static_cast<size_t>(directional)].directions.empty()) {
        return -1;
    }
    return GetStateDuration(m_directionals[static_cast<size_t>(directional)].directions.front().stateRow, 0);
}

// Keeps forward at unit length and derives side from it by a quarter turn about Z, so both must be
// set together through here. A forward of (0, 2, 0) becomes (0, 1, 0) and gives a side of (1,
// almost 0, 0); a forward of (1, 0, 0) gives (almost 0, -1, 0). Z is carried over unchanged.
void CStatesSetComponent::SetDirectionalForward(TBlederDirectional& record, const vector3df& forward) {
    record.forward = forward;
    record.forward.normalize();
    const vector3df& f = record.forward;
    record.side = vector3df(f.Y + f.X * kCos90, f.Y * kCos90 - f.X, f.Z);
}

int CStatesSetComponent::AddDirectionalMaster(int node, std::vector<TDirectionalMasterChild> children) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    // Reference durations are read once, at this point, so the directional blenders named by the
    // children have to be added, with their directions, before their master. A child whose
    // directional is not there yet keeps -1.
    for (TDirectionalMasterChild& child : children) {
        child.referenceDuration = GetReferenceDuration(child.directional);
    }
    m_masters.push_back({node, 0.0f, std::move(children)});
    return static_cast<int>(m_masters.size()) - 1;
}

int CStatesSetComponent::AddMeshBlender(int node) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    // Only the node and its three layers are filled in. While the record has no triangles,
    // SetMeshBlendPosition finds nothing to choose and changes neither weights nor clips.
    TBlederMesh record;
    record.node = node;
    record.layer0 = animation->GetNodeLayer(node, 0);
    record.layer1 = animation->GetNodeLayer(node, 1);
    record.layer2 = animation->GetNodeLayer(node, 2);
    m_meshes.push_back(std::move(record));
    return static_cast<int>(m_meshes.size()) - 1;
}

int CStatesSetComponent::AddBlend2D(int node) {
    const CAnimationComponent* animation = GetAnimation();
    if (animation == nullptr || animation->GetNode(node) == nullptr) {
        return -1;
    }
    TBlender2D record;
    record.node = node;
    // Slot k holds the layer of input k. SetBlend2DPosition and PickBlend2DCorner both rely on
    // that match when they go from a weight to the clip it belongs to.
    for (size_t i = 0; i < record.layers.size(); ++i) {
        record.layers[i] = animation->GetNodeLayer(node, static_cast<int>(i));
    }
    m_blend2Ds.push_back(std::move(record));
    return static_cast<int>(m_blend2Ds.size()) - 1;
}

namespace {

// Linear search for the record that drives a node. The Add methods do not refuse a node that
// already has a record, so several may match: with matches at 1 and 4, the result is 1, or 4 when
// last is set.
template <typename T>
int FindRecord(const std::vector<T>& list, int node, bool last) {
    // A negative node is a failed look-up and must not match a record.
    if (node < 0) {
        return -1;
    }
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].node == node) {
            found = static_cast<int>(i);
            if (!last) {
                break;
            }
        }
    }
    return found;
}

} // namespace

// The look-up by name goes in two steps, from name to node in the animation component and from
// node to record index here. The index is -1 when there is no animation component or no record for
// the node; the other Find methods work the same way.
int CStatesSetComponent::FindMeshBlender(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_meshes, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindBlend2D(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_blend2Ds, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindTransitional(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_transitionals, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindMixer(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_mixers, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindAdditive(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    // Unlike the other look-ups, this one takes the last matching record, so an additive blender
    // added later for the same node hides the earlier one.
    return animation != nullptr ? FindRecord(m_additives, animation->FindNode(name), true) : -1;
}

int CStatesSetComponent::FindDirectional(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_directionals, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindCircular(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_circulars, animation->FindNode(name), false) : -1;
}

int CStatesSetComponent::FindDirectionalMaster(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    return animation != nullptr ? FindRecord(m_masters, animation->FindNode(name), false) : -1;
}

// --- Weights and the network ---------------------------------------------------------------------------------

float CStatesSetComponent::GetInputWeight(int node, int input) const {
    const CAnimationComponent* animation = GetAnimation();
    const CAnimationComponent::SNode* record = animation != nullptr ? animation->GetNode(node) : nullptr;
    // A node's animator may be of another kind than a blender, hence the checked cast. A missing
    // component, node or blender and an input out of range all read as weight 0, which callers
    // cannot tell from a real 0.
    const auto* blender = record != nullptr ? dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(record->animator)
                                            : nullptr;
    if (blender == nullptr || input < 0 || static_cast<uint32_t>(input) >= blender->getBlender().getWeightCount()) {
        return 0.0f;
    }
    return blender->getBlender().getWeight(static_cast<uint32_t>(input));
}

// The weights live in the scene node's blender and not in the records, which is why this can be
// const. Inputs the blender does not have are skipped silently, so SetBlend2DPosition can write
// four weights without asking how many inputs exist.
void CStatesSetComponent::SetInputWeight(int node, int input, float weight) const {
    const CAnimationComponent* animation = GetAnimation();
    const CAnimationComponent::SNode* record = animation != nullptr ? animation->GetNode(node) : nullptr;
    auto* blender = record != nullptr ? dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(record->animator)
                                      : nullptr;
    if (blender != nullptr && input >= 0 && static_cast<uint32_t>(input) < blender->getBlender().getWeightCount()) {
        blender->setWeight(static_cast<uint32_t>(input), weight);
    }
}

// True only when the manager exists. StartTransition and SetTransitionWeight depend on this, as
// they use the manager afterwards without a null check of their own.
bool CStatesSetComponent::IsNetworkedNpc() const {
    const GameMpManager* manager = GameMpManager::Get();
    return manager != nullptr && manager->IsNetworkedNpc(m_owner);
}

void CStatesSetComponent::QueueNpcCommand(int32_t type, int32_t i1, int32_t i2, int32_t i3, float f1) const {
    GameMpManager* manager = GameMpManager::Get();
    if (manager == nullptr) {
        return;
    }
    // The arguments travel through the manager's pending parameters, not through the call, so they
    // have to be written before AddNPCCommand.
    NPCCParams& parameters = manager->GetPendingNpcParameters();
    parameters.i1 = i1;
    parameters.i2 = i2;
    parameters.i3 = i3;
    parameters.f1 = f1;
    manager->AddNPCCommand(m_owner, type, 0);
}

namespace {

// Progress stays inside int32 whatever weights and durations the tree file gave.
int32_t AddClamped(int32_t value, int64_t step) {
    // The sum is formed in 64 bits and then limited, because overflow of a signed 32-bit sum is
    // undefined: 2147483647 plus a step of 16 stays at 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value) + step,
                                                    std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

// --- Transitions ---------------------------------------------------------------------------------------------

void CStatesSetComponent::StartTransition(int t, int direction, int durationMs, int sync) {
    if (!IsRecord(m_transitionals, t)) {
        return;
    }
    TBlederTransitional& record = m_transitionals[static_cast<size_t>(t)];
    // Above 0 runs towards input 1, below 0 towards input 0, and 0 halts the run where it stands.
    record.direction = direction;
    // A negative duration keeps the present duration and elapsed time and changes only the
    // direction. Otherwise elapsed is rebuilt from the weight of input 1 so the mix does not jump:
    // at weight 0.25 a new duration of 400 starts at 100, and 100 ms forward brings the weight to
    // 0.5.
    if (durationMs >= 0) {
        record.duration = durationMs;
        // Continue from the present mix.
        record.elapsed = lumet::ClampToInt(static_cast<float>(durationMs) * GetInputWeight(record.node, 1));
    }
    if (sync == 1 && IsNetworkedNpc()) {
        GameMpManager::Get()->AddNPCStartTransitionCommand(m_owner, t, direction, durationMs);
    }
}

void CStatesSetComponent::SetTransitionWeight(int t, float w, int sync) {
    if (!IsRecord(m_transitionals, t)) {
        return;
    }
    TBlederTransitional& record = m_transitionals[static_cast<size_t>(t)];
    SetInputWeight(record.node, 0, 1.0f - w);
    SetInputWeight(record.node, 1, w);
    // Without stopping the run, the next UpdateTransitionals would overwrite these weights.
    // Elapsed is matched to the weight, so a later start that keeps the duration goes on from
    // here: 0.25 of 400 ms gives 100.
    record.direction = 0;
    record.elapsed = lumet::ClampToInt(w * static_cast<float>(record.duration));
    if (sync != 0 && IsNetworkedNpc()) {
        GameMpManager::Get()->AddNPCSetTransitionWeightCommand(m_owner, t, w);
    }
}

int CStatesSetComponent::GetTransitionDirection(int t) const {
    // A finished run has direction 0 too, so 0 means idle, ended or a bad index alike.
    return IsRecord(m_transitionals, t) ? m_transitionals[static_cast<size_t>(t)].direction : 0;
}

float CStatesSetComponent::GetTransitionProgress(int t) const {
    // Progress is read from the blender through input 0, not from elapsed, so it also reflects
    // weights set directly.
    return IsRecord(m_transitionals, t) ? 1.0f - GetInputWeight(m_transitionals[static_cast<size_t>(t)].node, 0)
                                       : 0.0f;
}

void CStatesSetComponent::UpdateTransitionals(int ms) {
    for (TBlederTransitional& record : m_transitionals) {
        const int32_t direction = record.direction;
        // Idle records are skipped entirely, which leaves weights set by other code untouched.
        if (direction == 0) {
            continue;
        }
        bool endedForward = false;
        if (direction > 0) {
            record.elapsed = AddClamped(record.elapsed, ms);
            if (record.elapsed >= record.duration) {
                // A duration given to StartTransition lasts for one run. Elapsed has to move with
                // it to stay at the end: a 500 ms run over a configured 300 ends with both at 300,
                // ready to run back from full weight.
                record.duration = record.configuredDuration;
                record.elapsed = record.configuredDuration;
                record.direction = 0;
                endedForward = true;
            }
        } else {
            record.elapsed = AddClamped(record.elapsed, -static_cast<int64_t>(ms));
            if (record.elapsed <= 0) {
                record.duration = record.configuredDuration;
                record.elapsed = 0;
                record.direction = 0;
            }
        }
        // Durations below 1 would divide by zero, so they count as progress 0, which is the right
        // end for a backward run. Normally 100 of 400 ms gives 0.25, hence weights 0.75 and 0.25.
        float x = record.duration >= 1 ? static_cast<float>(record.elapsed) / static_cast<float>(record.duration)
                                       : 0.0f;
        // A forward run that ended stands on input 1, also when no duration was configured.
        if (endedForward) {
            x = 1.0f;
        }
        SetInputWeight(record.node, 0, 1.0f - x);
        SetInputWeight(record.node, 1, x);
    }
}

// --- Fades ---------------------------------------------------------------------------------------------------

void CStatesSetComponent::SetMixerWeight(int m, float w, int fadeMs) {
    if (!IsRecord(m_mixers, m)) {
        return;
    }
    TBlederMixer& record = m_mixers[static_cast<size_t>(m)];
    // A fade only notes its target here, and UpdateMixers does the moving. Setting the weight at
    // once also clears the remaining time, as a fade still running would otherwise pull the weight
    // back to its old target.
    if (fadeMs > 0) {
        record.targetWeight = w;
        record.remainingFade = fadeMs;
    } else {
        SetInputWeight(record.node, 1, w);
        record.remainingFade = 0;
    }
    if (IsNetworkedNpc() && m_owner->IsVisible()) {
        // The wire carries the weight as an integer; the receiver converts it back.
        QueueNpcCommand(kNpcCommandMixerWeight, m, fadeMs, lumet::ClampToInt(w), 0.0f);
    }
}

float CStatesSetComponent::GetMixerWeight(int m) const {
    return IsRecord(m_mixers, m) ? GetInputWeight(m_mixers[static_cast<size_t>(m)].node, 1) : 0.0f;
}

namespace {

// Moves the weight the step's share of the way to the target; at the end of the fade it is the target.
float StepFade(float weight, float target, int32_t& remaining, int ms) {
    // Dividing by the time still left, not the whole duration, keeps the pace even without storing
    // a start weight. From 0 to 1 in 100 ms with steps of 25: the first adds 1 * 25/100 and gives
    // 0.25, the next adds 0.75 * 25/75 and gives 0.5. A step that covers the rest lands exactly on
    // the target.
    if (remaining > ms) {
        weight += (target - weight) * (static_cast<float>(ms) / static_cast<float>(remaining));
        remaining -= ms;
        return weight;
    }
    remaining = 0;
    return target;
}

} // namespace

void CStatesSetComponent::UpdateMixers(int ms) {
    for (TBlederMixer& record : m_mixers) {
        if (record.remainingFade >= 1) {
            // The weight is read back from the blender on every step, so a fade carries on from
            // whatever stands there, even if other code changed it in between.
            const float weight = GetInputWeight(record.node, 1);
            SetInputWeight(record.node, 1, StepFade(weight, record.targetWeight, record.remainingFade, ms));
        }
    }
}

void CStatesSetComponent::UpdateAdditives(int ms) {
    // Records run from last to first. Should two of them fade the same input of one node, the
    // earlier record writes last and its value stands.
    for (auto record = m_additives.rbegin(); record != m_additives.rend(); ++record) {
        for (int i = static_cast<int>(record->children.size()) - 1; i >= 0; --i) {
            TBlenderAdditiveChild& child = record->children[static_cast<size_t>(i)];
            // Each child fades on its own clock, and one with no time left keeps its weight.
            if (child.remainingFade >= 1) {
                const float weight = GetInputWeight(record->node, i);
                SetInputWeight(record->node, i, StepFade(weight, child.targetWeight, child.remainingFade, ms));
            }
        }
    }
}
