/*
 * Runs an object's named states on the layers of its animation component. CreateData settles which
 * data is used, then builds script hooks, effect pool references, layer records and blenders from
 * it, and Init starts the default state. From then on SetState does the switching: it picks a
 * variant, plays its clip and resets the layer's record. Update fires the track events between a
 * layer's cursor and its current time, and a clip's end arrives through OnMessage in OnClipEnd,
 * which replays the state or reports its end and moves to the next one. The layer records, the
 * cycle counters and the speed factor are shared by these paths, and a row, layer or variant of -1
 * stands for none throughout.
 */
#include "Anim/CStatesSetComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Events/EventIds.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/SScriptCommand.h"
#include "Render/CEffectsManager.h"
#include "Render/CPSEffect.h"
#include "Script/CScriptManager.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

// The animation component may not exist yet at this point, in which case the lookup finds nothing;
// CreateData looks again and registers there.
CStatesSetComponent::CStatesSetComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->AddEndListener(this);
    }
}

// Undoes each registration this object made with the owner, the animation component and the
// paralysis events, so that none of them calls into it once it is gone.
CStatesSetComponent::~CStatesSetComponent() {
    StopSounds();
    m_owner->RemoveMessageListener(this);
    // The animation component goes first when the object is destroyed; then it is no longer found.
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->RemoveEndListener(this);
    }
    ListenToParalysis(false);
}

const CComponentStateSet* CStatesSetComponent::GetStateData() const {
    return ComponentDataCast<CComponentStateSet>(m_data);
}

// Looked up on each call instead of being kept, so no pointer outlives the animation component.
// The result is null for an owner without one, and callers have to check it.
CAnimationComponent* CStatesSetComponent::GetAnimation() const {
    return dynamic_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
}

// --- Creation and life cycle ------------------------------------------------------------------------------

void CStatesSetComponent::CreateData(CDataStream* stream) {
    // The order below matters. The linked template's data has to be in place before the hooks,
    // pools and counters are built from it, and the layer records must exist before the state tree
    // is read, because SetState ignores a layer that has no record.
    IComponent::CreateData(stream);
    TakeLinkedTemplateData();
    LoadScriptHooks();
    AddEffectPools();
    ResizeCycleCounters();
    CAnimationComponent* animation = GetAnimation();
    // An owner without animation keeps one layer, on which the rows of doors, lifts and the like still move.
    const int layerCount = animation != nullptr ? std::max(1, animation->GetLayerCount()) : 1;
    m_layers.assign(static_cast<size_t>(layerCount), TLayerState{});
    if (animation != nullptr) {
        animation->AddEndListener(this);
    }
    ClearBlenders();
    LoadStateTree();
    // ToggleTransition steers the root blender only when it is the first transitional record.
    const int root = animation != nullptr ? animation->FindNode("SimpleBlenderRoot") : -1;
    if (root >= 0 && !m_transitionals.empty() && m_transitionals.front().node == root) {
        m_rootSide = 0;
    }
}

void CStatesSetComponent::TakeLinkedTemplateData() {
    CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectLibrary() : nullptr;
    if (library == nullptr) {
        return;
    }
    const std::vector<int32_t>& linked = library->GetTemplateList(m_owner->GetTemplateId());
    // With no linked template, or with several, there is no single source to take the data from,
    // so the component keeps its own.
    if (linked.size() != 1) {
        return;
    }
    // A linked template without state-set data leaves the component its own.
    if (auto* shared =
            ComponentDataCast<CComponentStateSet>(library->GetComponentData(linked[0], COMPONENT_STATE_SET))) {
        SetData(shared);
    }
}

// Compiles each non-empty script event once, ahead of play. The chunk's name doubles as the name
// of the function looked up afterwards, so it must be unique: template 120, state 2, variant 0,
// track 1, event 3 gives "Templ120_2_0_1_3_Run". Even five numbers of full int width fit the
// 96-byte buffer.
void CStatesSetComponent::LoadScriptHooks() {
    // A second CreateData would otherwise leave two hooks for the same event.
    m_scriptHooks.clear();
    const CComponentStateSet* data = GetStateData();
    CScriptManager* host = CScriptManager::GetInstance();
    if (data == nullptr || host == nullptr) {
        return;
    }
    // The keys stay the component's own: the record may be shared by other objects and other hosts.
    for (size_t s = 0; s < data->states.size(); ++s) {
        const CContainerState& state = data->states[s];
        for (size_t v = 0; v < state.animations.size(); ++v) {
            const CContainerStateAnimation& variant = state.animations[v];
            for (size_t k = 0; k < variant.scriptTracks.size(); ++k) {
                const auto& events = variant.scriptTracks[k].events;
                for (size_t e = 0; e < events.size(); ++e) {
                    const auto& source = events[e].source;
                    if (source.empty()) {
                        continue;
                    }
                    char name[96];
                    std::snprintf(name, sizeof(name), "Templ%d_%d_%d_%d_%d_Run", m_owner->GetTemplateId(),
                                  static_cast<int>(s), static_cast<int>(v), static_cast<int>(k), static_cast<int>(e));
                    host->LoadChunk(source.data(), source.size(), name, true);
                    ScriptRef key = host->GetFunctionRef(name);
                    // An event whose function cannot be found gets no entry, so the list may be
                    // shorter than the number of script events; entries are identified by their
                    // four indices, not by their position.
                    if (key.IsFunction()) {
                        m_scriptHooks.push_back({static_cast<int32_t>(s), static_cast<int32_t>(v),
                                                 static_cast<int32_t>(k), static_cast<int32_t>(e), std::move(key)});
                    }
                }
            }
        }
    }
}

// Adds one reference per event, so an effect named by three events is referenced three times.
void CStatesSetComponent::AddEffectPools() const {
    const CComponentStateSet* data = GetStateData();
    CLevel* level = GetLevel();
    if (data == nullptr || level == nullptr) {
        return;
    }
    for (const CContainerState& state : data->states) {
        for (const CContainerStateAnimation& variant : state.animations) {
            for (const CContainerTracks_Effect& track : variant.effectTracks) {
                for (const CContainerTrackEffectEvent& event : track.events) {
                    level->AddEffectPoolRef(event.effect.c_str());
                }
            }
        }
    }
}

void CStatesSetComponent::ResizeCycleCounters() {
    m_cycleCounters.assign(static_cast<size_t>(GetStateCount()), 0);
}

// Leaves flags and changed alone: bit 0 of flags must survive, since Init decides by it which
// layers to keep.
void CStatesSetComponent::ResetLayer(TLayerState& layer) const {
    layer.current = -1;
    layer.previous = -1;
    layer.variant = -1;
    layer.clip = -1;
    layer.cursor = 0;
    layer.repeatsLeft = 0;
}

void CStatesSetComponent::Init() {
    for (TLayerState& layer : m_layers) {
        if ((layer.flags & 1u) == 0) {
            ResetLayer(layer);
        }
    }
    // Starting from an empty set keeps a repeated Init from listing this component twice.
    m_selfListeners = CListenerSet();
    m_selfListeners.Add(this);
    OnNodesChanged();
}

void CStatesSetComponent::OnNodesChanged() {
    // The effects themselves go on; their pool takes them back.
    m_effects.clear();
    const CComponentStateSet* data = GetStateData();
    if (data != nullptr) {
        // This runs even when the state tree assigned layer 0, so a valid default state replaces
        // the tree's choice there. Other layers are not switched.
        SetState(0, data->defaultState, 0, -1);
    }
    ResizeCycleCounters();
    m_speedFactor = 1.0f;
    CAnimationComponent* animation = GetAnimation();
    // SetState above still multiplied by the old speed factor, and other layers may be running
    // with it too. Each playing variant is therefore set back to its plain speed, to match the
    // factor of 1.
    for (int i = GetLayerCount() - 1; i >= 0 && animation != nullptr; --i) {
        if (const CContainerStateAnimation* variant = GetPlayingVariant(i)) {
            animation->SetLayerSpeed(i, variant->speed);
        }
    }
}

void CStatesSetComponent::ListenToParalysis(bool listen) {
    GlobalEventManager::ListenToParalysis(this, listen);
}

void CStatesSetComponent::Reset() {
    ListenToParalysis(false);
}

void CStatesSetComponent::OnSceneNodeLoaded() {
    ListenToParalysis(true);
}

void CStatesSetComponent::OnSceneNodeUnloaded() {
    CEffectsManager* manager = CEffectsManager::Get();
    for (const TEffectData& record : m_effects) {
        // The handle yields null once the pool has taken the effect back; such a record has
        // nothing left to stop or release.
        if (CPSEffect* effect = record.effect.Get()) {
            if (effect->IsEmitting()) {
                effect->SetEmitting(false);
            }
            if (manager != nullptr) {
                manager->ReleaseEffect(effect);
            }
        }
    }
    m_effects.clear();
    ListenToParalysis(false);
}

// --- State control -----------------------------------------------------------------------------------------

int CStatesSetComponent::AdvanceCycleCounter(int row, int variantCount) {
    // The data can be replaced by a set with another number of states, so the counters are matched
    // to it before being indexed. The row itself must be valid; callers have already found its
    // state.
    if (m_cycleCounters.size() != static_cast<size_t>(GetStateCount())) {
        ResizeCycleCounters();
    }
    int32_t& counter = m_cycleCounters[static_cast<size_t>(row)];
    // Steps first and answers afterwards: from a fresh counter, three variants are played as 1, 2,
    // 0, 1. The counter belongs to the state row, so layers playing the same state, and replays in
    // OnClipEnd, draw from one sequence.
    counter = counter + 1 >= variantCount ? 0 : counter + 1;
    return counter;
}

void CStatesSetComponent::SetState(int layer, int row, uint32_t flags, int variant) {
    const CContainerState* state = GetState(row);
    if (state == nullptr || !IsLayer(layer)) {
        return;
    }
    const int count = static_cast<int>(state->animations.size());
    // A given variant the state lacks switches nothing.
    if (count > 0 && variant >= count) {
        return;
    }
    ++m_switchCount;
    CAnimationComponent* animation = GetAnimation();
    // Fetched before the record changes, because the clip comparison below needs the state being
    // left.
    const CContainerState* old = GetState(m_layers[static_cast<size_t>(layer)].current);
    // Tells OnClipEnd that a listener has already chosen a state for this layer, so that the
    // automatic next state does not override it.
    m_layers[static_cast<size_t>(layer)].changed = true;
    // Applies even when the same row is set again, so a restarted state does not stack its flagged
    // sounds.
    StopSoundsOfState(m_layers[static_cast<size_t>(layer)].current);
    TLayerState& record = m_layers[static_cast<size_t>(layer)];
    // A state without variants only moves the record. The animation component is not called, so
    // the layer keeps whatever clip it had, and with variant -1 later speed changes skip the
    // layer.
    if (count == 0) {
        record.previous = record.current;
        record.current = row;
        record.variant = -1;
        record.clip = -1;
        return;
    }
    if (variant < 0) {
        // Choice 1 takes the variants in turn and other values draw at random. The drawn number
        // indexes animations, so it must stay below count; a single variant is taken without
        // drawing.
        if (state->variantChoice == 1) {
            variant = AdvanceCycleCounter(row, count);
        } else {
            variant = count == 1 ? 0 : RandomRange(0, count);
        }
    }
    const auto& clipName = state->animations[static_cast<size_t>(variant)].clip;
    bool restart = true;
    // The clip goes on only if flag 2 is set without flag 1, the old and new variants name the
    // same clip and that clip has not finished. Flags 3 therefore restarts. Variant bounds are
    // checked first because the record may hold -1.
    if ((flags & 1u) == 0 && (flags & kSetStateContinue) != 0 && record.variant >= 0 && old != nullptr &&
        static_cast<size_t>(record.variant) < old->animations.size() &&
        old->animations[static_cast<size_t>(record.variant)].clip == clipName && animation != nullptr &&
        !animation->IsLayerFinished(layer)) {
        restart = false;
    }
    const int oldRow = record.current;
    record.previous = record.current;
    record.current = row;
    record.variant = variant;
    // Counts total plays, not extra ones: OnClipEnd subtracts 1 and replays while something is
    // left, so 3 plays the clip three times, while 0 and 1 both play it once. A maximum not above
    // the minimum gives exactly the minimum.
    record.repeatsLeft =
        state->repeatMax > state->repeatMin ? RandomRange(state->repeatMin, state->repeatMax) : state->repeatMin;
    // Effects survive only when the same row continues without a restart. Moving to another row
    // stops them even if the clip itself runs on.
    if (row != oldRow || restart) {
        StopEffectsOfState(record.previous);
    }
    // When the clip continues, its index and the cursor stay as they are, so events already fired
    // do not fire again.
    if (restart) {
        record.clip = animation != nullptr ? animation->FindClip(clipName.c_str()) : -1;
        if (animation != nullptr) {
            animation->PlayClip(layer, record.clip, static_cast<uint32_t>(state->playFlags));
        }
        record.cursor = animation != nullptr ? animation->GetTime(layer) : 0;
    }
    if (animation != nullptr) {
        // Needed for a continued clip too, since the new state may have another speed or loop
        // setting. It has to follow PlayClip, which starts a different clip at speed 1.
        animation->SetLayerSpeed(layer, m_speedFactor * state->animations[static_cast<size_t>(variant)].speed);
        animation->SetLayerLoop(layer, state->loop);
    }
}

void CStatesSetComponent::SetStateByName(int layer, const char* name) {
    const int row = FindState(name);
    if (row >= 0) {
        SetState(layer, row, 0, -1);
    }
}

void CStatesSetComponent::ToggleTransition(int row) {
    if (m_rootSide < 0) {
        SetState(0, row, 0, -1);
        return;
    }
    // The root blender fades towards the side that now plays the state.
    m_rootSide = m_rootSide == 0 ? 1 : 0;
    if (!m_transitionals.empty()) {
        m_transitionals.front().direction = m_rootSide == 1 ? 1 : -1;
    }
    SetState(m_rootSide, row, 0, -1);
}

void CStatesSetComponent::CopyLayer(int from, int to) {
    CAnimationComponent* animation = GetAnimation();
    if (!IsLayer(from) || !IsLayer(to) || animation == nullptr) {
        return;
    }
    // Read first: playing on to changes from when the two are one layer.
    const TLayerState source = m_layers[static_cast<size_t>(from)];
    const float speed = animation->GetLayerSpeed(from);
    const int32_t time = animation->GetTime(from);
    const CContainerState* state = GetState(source.current);
    // Playing comes first because it sets the layer's time and speed, which the following calls
    // then overwrite with the copied values.
    animation->PlayClip(to, source.clip, state != nullptr ? static_cast<uint32_t>(state->playFlags) : 0u);
    animation->SetLayerSpeed(to, speed);
    animation->SeekLayer(to, time, false);
    animation->PauseLayer(to, true);
    // The cursor is copied along with the rest, so track events that have already fired on the
    // source layer are not repeated on the target.
    m_layers[static_cast<size_t>(to)] = source;
}

// OnClipEnd holds the count at 0 and then finishes the state instead of replaying it. A looping
// state is unaffected, because OnClipEnd returns before it looks at the count.
void CStatesSetComponent::ClearRepeatCount(int layer) {
    if (IsLayer(layer)) {
        m_layers[static_cast<size_t>(layer)].repeatsLeft = 0;
    }
}

void CStatesSetComponent::SetSpeedFactor(float factor) {
    // Kept so that states set later start at the same factor. A factor of 2 and a variant speed of
    // 1.5 play at 3.
    m_speedFactor = factor;
    CAnimationComponent* animation = GetAnimation();
    for (int i = GetLayerCount() - 1; i >= 0 && animation != nullptr; --i) {
        if (const CContainerStateAnimation* variant = GetPlayingVariant(i)) {
            animation->SetLayerSpeed(i, factor * variant->speed);
        }
    }
}

// The factor is not stored and the component's own factor is not multiplied in. The next
// successful switch to a state with variants, or SetSpeedFactor, replaces this speed.
void CStatesSetComponent::SetLayerSpeed(int layer, float factor) {
    CAnimationComponent* animation = GetAnimation();
    const CContainerStateAnimation* variant = GetPlayingVariant(layer);
    if (animation != nullptr && variant != nullptr) {
        animation->SetLayerSpeed(layer, factor * variant->speed);
    }
}

// --- Clip ends and messages ----------------------------------------------------------------------------------

void CStatesSetComponent::OnClipEnd(int layer) {
    if (!IsLayer(layer)) {
        return;
    }
    // What the last frame still covered.
    FireTrackEvents(layer);
    const CContainerState* state = GetState(m_layers[static_cast<size_t>(layer)].current);
    // A looping state has no end: its events fire on each pass, but it neither uses up repeats nor
    // tells the state-end listeners.
    if (state == nullptr || state->loop) {
        return;
    }
    TLayerState& record = m_layers[static_cast<size_t>(layer)];
    // With 3 repeats the count goes to 2 and 1, each time replaying, and then to 0, which ends the
    // state after three plays.
    record.repeatsLeft = std::max(0, record.repeatsLeft - 1);
    if (record.repeatsLeft > 0) {
        CAnimationComponent* animation = GetAnimation();
        if (animation == nullptr) {
            return;
        }
        ++m_switchCount;
        if (state->endMode == kEndRewind) {
            animation->RewindLayer(layer);
        } else if (state->endMode == kEndNextVariant && !state->animations.empty()) {
            const int count = static_cast<int>(state->animations.size());
            // Replays in this mode take the variants in turn, whatever variantChoice says.
            record.variant = AdvanceCycleCounter(record.current, count);
            const CContainerStateAnimation& variant = state->animations[static_cast<size_t>(record.variant)];
            record.clip = animation->FindClip(variant.clip.c_str());
            animation->PlayClip(layer, record.clip, static_cast<uint32_t>(state->playFlags));
            // Another clip starts at speed 1: the new variant plays at its own speed.
            animation->SetLayerSpeed(layer, m_speedFactor * variant.speed);
        }
        // The clip has started over, so the cursor goes back with it; otherwise the events of the
        // new pass would count as already fired.
        record.cursor = animation->GetTime(layer);
        return;
    }
    // Must be cleared before the listeners run. If one of them calls SetState for this layer the
    // mark is set again, and the next state below is not applied.
    record.changed = false;
    SStateEnd end{layer};
    // The count is read on each pass because a listener may add or remove entries while it handles
    // the message.
    for (int i = 0; i < m_stateEndListeners.GetCount(); ++i) {
        IComponent* listener = m_stateEndListeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageStateEnd, &end);
        }
    }
    if (!m_layers[static_cast<size_t>(layer)].changed) {
        // A next state of -1 makes SetState return without a change, so the layer stays in its
        // finished state until someone switches it.
        SetState(layer, GetCurrentStateNext(layer), 0, -1);
    }
}

void CStatesSetComponent::TellTrackEvent(int32_t id, int32_t value, int32_t layer) {
    STrackEvent trackEvent{id, value, layer};
    for (int i = 0; i < m_trackEventListeners.GetCount(); ++i) {
        IComponent* listener = m_trackEventListeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageTrackEvent, &trackEvent);
        }
    }
}

void CStatesSetComponent::OnMessage(int message, void* parameter) {
    // The message number decides the parameter's type, so each cast is valid only behind its own
    // check.
    if (message == kMessageClipEnd) {
        if (const auto* end = static_cast<const SClipEndInfo*>(parameter)) {
            OnClipEnd(end->layer);
        }
        return;
    }
    if (message != SScriptCommand::kMessage || parameter == nullptr) {
        return;
    }
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    const char* state = strcasecmp(command->name.c_str(), "open") == 0    ? "Open"
                        : strcasecmp(command->name.c_str(), "close") == 0 ? "Close"
                                                                          : nullptr;
    if (state != nullptr) {
        // An object without a state of that name ignores the command: FindState answers -1, which
        // SetState refuses.
        SetState(0, FindState(state), 0, -1);
    }
}

void CStatesSetComponent::Update(int elapsedMs) {
    // Finished effects go before new ones can start, and blend weights move on before the events
    // fire. Ended sounds are dropped last, after the events have had their chance to add new ones.
    RemoveFinishedEffects();
    UpdateTransitionals(elapsedMs);
    UpdateMixers(elapsedMs);
    UpdateAdditives(elapsedMs);
    // Without animation nothing plays, so no layer is active.
    const CAnimationComponent* animation = GetAnimation();
    const uint32_t active = animation != nullptr ? animation->GetActiveLayerMask() : 0u;
    // The mask has 32 bits, and shifting by 32 or more is undefined, so the loop stops there.
    for (int i = 0; i < GetLayerCount() && i < 32; ++i) {
        if ((active & (1u << i)) != 0) {
            FireTrackEvents(i);
        }
    }
    DropEndedSounds();
}

// --- Queries ------------------------------------------------------------------------------------------------

int CStatesSetComponent::GetStateCount() const {
    const CComponentStateSet* data = GetStateData();
    return data != nullptr ? static_cast<int>(data->states.size()) : 0;
}

// Answers null for -1 and for rows past the end, which lets other methods pass on an unset or
// unknown row without checking it first. The pointer refers into the data's own table and must not
// be kept after the data is replaced.
const CContainerState* CStatesSetComponent::GetState(int row) const {
    const CComponentStateSet* data = GetStateData();
    if (data == nullptr || row < 0 || static_cast<size_t>(row) >= data->states.size()) {
        return nullptr;
    }
    return &data->states[static_cast<size_t>(row)];
}

// The pointer is valid until CreateData builds the layer records anew.
const CStatesSetComponent::TLayerState* CStatesSetComponent::GetLayerRecord(int layer) const {
    return IsLayer(layer) ? &m_layers[static_cast<size_t>(layer)] : nullptr;
}

const CContainerStateAnimation* CStatesSetComponent::GetPlayingVariant(int layer) const {
    if (!IsLayer(layer)) {
        return nullptr;
    }
    const TLayerState& record = m_layers[static_cast<size_t>(layer)];
    const CContainerState* state = GetState(record.current);
    // A state without variants leaves -1 in the record, so a valid state alone does not mean that
    // a variant is playing.
    if (state == nullptr || record.variant < 0 || static_cast<size_t>(record.variant) >= state->animations.size()) {
        return nullptr;
    }
    return &state->animations[static_cast<size_t>(record.variant)];
}

int CStatesSetComponent::FindState(const char* name, const int32_t* filter) const {
    const CComponentStateSet* data = GetStateData();
    if (data == nullptr || name == nullptr) {
        return -1;
    }
    for (size_t row = 0; row < data->states.size(); ++row) {
        const CContainerState& state = data->states[row];
        if (strcasecmp(state.name.c_str(), name) != 0) {
            continue;
        }
        // Lets several states share a name: with the filter {-1, 2}, the first state of that name
        // whose value is 2 is found, whatever its index.
        if (filter != nullptr &&
            ((filter[0] != -1 && filter[0] != state.index) || (filter[1] != -1 && filter[1] != state.value))) {
            continue;
        }
        return static_cast<int>(row);
    }
    return -1;
}

// Translates a state's index field into its row in the table. With states of index 10 and 20,
// asking for 20 gives row 1; SetState takes the row, not the index.
int CStatesSetComponent::FindStateByIndex(int stateId) const {
    if (stateId == -1) {
        return GetStateCount() > 0 ? 0 : -1;
    }
    for (int row = 0; row < GetStateCount(); ++row) {
        if (GetState(row)->index == stateId) {
            return row;
        }
    }
    return -1;
}

int CStatesSetComponent::FindStateByIndexPair(const int32_t* filter) const {
    if (filter == nullptr) {
        return GetStateCount() > 0 ? 0 : -1;
    }
    for (int row = 0; row < GetStateCount(); ++row) {
        const CContainerState* state = GetState(row);
        // The pair {5, -1} finds the first state with index 5, and {-1, -1} gives row 0 just as
        // null does.
        if ((filter[0] == -1 || filter[0] == state->index) && (filter[1] == -1 || filter[1] == state->value)) {
            return row;
        }
    }
    return -1;
}

int CStatesSetComponent::GetCurrentState(int layer) const {
    return IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].current : -1;
}

int CStatesSetComponent::GetLayerState(int layer, int* outVariant) const {
    // Written for an unknown layer as well, so the caller never reads a stale value.
    if (outVariant != nullptr) {
        *outVariant = IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].variant : -1;
    }
    return GetCurrentState(layer);
}

int CStatesSetComponent::GetPreviousState(int layer) const {
    return IsLayer(layer) ? m_layers[static_cast<size_t>(layer)].previous : -1;
}

const CContainerState* CStatesSetComponent::GetCurrentStateData(int layer) const {
    return GetState(GetCurrentState(layer));
}

int CStatesSetComponent::GetCurrentStateId(int layer) const {
    const CContainerState* state = GetState(GetCurrentState(layer));
    return state != nullptr ? state->index : -1;
}

int CStatesSetComponent::GetPreviousStateId(int layer) const {
    const CContainerState* state = GetState(GetPreviousState(layer));
    return state != nullptr ? state->index : -1;
}

int CStatesSetComponent::GetCurrentStateNext(int layer) const {
    const CContainerState* state = GetState(GetCurrentState(layer));
    // This is a table row, not a state's index, and OnClipEnd hands it straight to SetState.
    return state != nullptr ? state->nextState : -1;
}

bool CStatesSetComponent::IsCurrentStateLooping(int layer) const {
    const CContainerState* state = GetState(GetCurrentState(layer));
    return state != nullptr && state->loop;
}

bool CStatesSetComponent::StateHasFlags(int row, int mask) const {
    const CContainerState* state = GetState(row);
    // One shared bit is enough: a state mask of 2 matches a mask of 6. A mask of 0 never matches.
    return state != nullptr && (state->mask & mask) != 0;
}

int CStatesSetComponent::GetStateDuration(int row, int variant) const {
    const CContainerState* state = GetState(row);
    const CAnimationComponent* animation = GetAnimation();
    if (state == nullptr || animation == nullptr || variant < 0 ||
        static_cast<size_t>(variant) >= state->animations.size()) {
        return -1;
    }
    // Neither the variant's speed nor the speed factor is applied, so the playing time can differ
    // from the answer: a 1000 ms clip at speed 2 still gives 1000.
    const int clip = animation->FindClip(state->animations[static_cast<size_t>(variant)].clip.c_str());
    return clip < 0 ? -1 : animation->GetClipDuration(clip);
}

void CStatesSetComponent::GetStateRootMotion(int row, vantor::core::vector3df* outDelta, int* outStatus) const {
    const CContainerState* state = GetState(row);
    CAnimationComponent* animation = GetAnimation();
    const int clip = state != nullptr && !state->animations.empty() && animation != nullptr
                         ? animation->FindClip(state->animations[0].clip.c_str())
                         : -1;
    // Starts as zero so that a failed lookup still gives a defined vector. Either output pointer
    // may be null if the caller does not need it.
    vantor::core::vector3df delta(0.0f, 0.0f, 0.0f);
    if (clip >= 0) {
        animation->GetClipRootMotion(delta, clip);
    }
    if (outDelta != nullptr) {
        *outDelta = delta;
    }
    if (outStatus != nullptr) {
        *outStatus = clip >= 0 ? 0 : -1;
    }
}

int CStatesSetComponent::FindLayer(const char* name) const {
    const CAnimationComponent* animation = GetAnimation();
    // Gives -1 without animation, although such an owner still has layer 0; that layer can be
    // reached by number only.
    return animation != nullptr ? animation->FindLayer(name) : -1;
}
