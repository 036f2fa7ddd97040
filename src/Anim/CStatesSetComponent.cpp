#include "Anim/CStatesSetComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/SScriptCommand.h"

#include <strings.h>

CStatesSetComponent::CStatesSetComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CStatesSetComponent::~CStatesSetComponent() {
    m_owner->RemoveMessageListener(this);
}

const CComponentStateSet* CStatesSetComponent::GetStateData() const {
    return ComponentDataCast<CComponentStateSet>(m_data);
}

int CStatesSetComponent::GetStateCount() const {
    const CComponentStateSet* data = GetStateData();
    return data != nullptr ? static_cast<int>(data->states.size()) : 0;
}

const CContainerState* CStatesSetComponent::GetState(int row) const {
    const CComponentStateSet* data = GetStateData();
    if (data == nullptr || row < 0 || static_cast<size_t>(row) >= data->states.size()) {
        return nullptr;
    }
    return &data->states[static_cast<size_t>(row)];
}

int CStatesSetComponent::StateId(const CComponentStateSet* data, int row) {
    if (data == nullptr || row < 0 || static_cast<size_t>(row) >= data->states.size()) {
        return -1;
    }
    return data->states[static_cast<size_t>(row)].index;
}

void CStatesSetComponent::Init() {
    for (TLayerState& layer : m_layers) {
        layer = TLayerState{};
    }
    OnNodesChanged();
}

void CStatesSetComponent::OnNodesChanged() {
    const CComponentStateSet* data = GetStateData();
    if (data != nullptr) {
        SetState(0, data->defaultState, 0, -1);
    }
    m_cycleCounters.assign(static_cast<size_t>(GetStateCount()), 0);
}

void CStatesSetComponent::SetState(int layer, int row, uint32_t flags, int variant) {
    const CContainerState* state = GetState(row);
    if (state == nullptr || layer < 0 || layer >= kLayerCount) {
        return;
    }
    TLayerState& record = m_layers[layer];
    const CContainerState* old = GetState(record.current);
    record.changed = true;
    if (state->animations.empty()) {
        record.previous = record.current;
        record.current = row;
        record.variant = -1;
        record.clip = -1;
        return;
    }
    const int count = static_cast<int>(state->animations.size());
    if (variant < 0) {
        if (state->variantChoice == 1) {
            if (m_cycleCounters.size() != static_cast<size_t>(GetStateCount())) {
                m_cycleCounters.assign(static_cast<size_t>(GetStateCount()), 0);
            }
            int32_t& counter = m_cycleCounters[static_cast<size_t>(row)];
            counter = counter + 1 >= count ? 0 : counter + 1;
            variant = counter;
        } else {
            variant = count == 1 ? 0 : RandomRange(0, count);
        }
    }
    if (variant >= count) {
        variant = count - 1;
    }
    CAnimationComponent* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
    const auto& clipName = state->animations[static_cast<size_t>(variant)].clip;
    bool restart = true;
    if ((flags & 1u) == 0 && (flags & 2u) != 0 && record.variant >= 0 && old != nullptr &&
        static_cast<size_t>(record.variant) < old->animations.size() &&
        old->animations[static_cast<size_t>(record.variant)].clip == clipName && animation != nullptr &&
        !animation->IsFinished()) {
        restart = false;
    }
    record.previous = record.current;
    record.current = row;
    record.variant = variant;
    record.repeatsLeft =
        state->repeatMax > state->repeatMin ? RandomRange(state->repeatMin, state->repeatMax) : state->repeatMin;
    if (restart && animation != nullptr) {
        record.clip = animation->FindClip(clipName.c_str());
        animation->Play(record.clip, state->playFlags);
    }
    if (animation != nullptr) {
        animation->SetSpeed(state->animations[static_cast<size_t>(variant)].speed);
        animation->SetLoop(state->loop);
    }
}

int CStatesSetComponent::FindState(const char* name, const int32_t* filter) const {
    const CComponentStateSet* data = GetStateData();
    if (data == nullptr || name == nullptr) {
        return -1;
    }
    for (size_t row = 0; row < data->states.size() && row < 0xFFFF; ++row) {
        const CContainerState& state = data->states[row];
        if (strcasecmp(state.name.c_str(), name) != 0) {
            continue;
        }
        if (filter != nullptr &&
            ((filter[0] != -1 && filter[0] != state.index) || (filter[1] != -1 && filter[1] != state.value))) {
            continue;
        }
        return static_cast<int>(row);
    }
    return -1;
}

int CStatesSetComponent::GetCurrentState(int layer) const {
    return layer >= 0 && layer < kLayerCount ? m_layers[layer].current : -1;
}

int CStatesSetComponent::GetPreviousState(int layer) const {
    return layer >= 0 && layer < kLayerCount ? m_layers[layer].previous : -1;
}

int CStatesSetComponent::GetCurrentStateId(int layer) const {
    return StateId(GetStateData(), GetCurrentState(layer));
}

int CStatesSetComponent::GetPreviousStateId(int layer) const {
    return StateId(GetStateData(), GetPreviousState(layer));
}

int CStatesSetComponent::GetCurrentStateNext(int layer) const {
    const CContainerState* state = GetState(GetCurrentState(layer));
    return state != nullptr ? state->nextState : -1;
}

void CStatesSetComponent::OnClipEnd(int layer) {
    if (layer < 0 || layer >= kLayerCount) {
        return;
    }
    TLayerState& record = m_layers[layer];
    const CContainerState* state = GetState(record.current);
    if (state == nullptr || state->loop) {
        return;
    }
    if (--record.repeatsLeft > 0) {
        if (CAnimationComponent* animation =
                static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
            if (state->endMode == 0 || state->endMode == 2) {
                animation->Play(record.clip, state->playFlags);
            }
        }
        return;
    }
    record.changed = false;
    SStateEnd end{layer};
    for (int i = 0; i < m_stateEndListeners.GetCount(); ++i) {
        IComponent* listener = m_stateEndListeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageStateEnd, &end);
        }
    }
    if (!record.changed) {
        SetState(layer, GetCurrentStateNext(layer), 0, -1);
    }
}

void CStatesSetComponent::FireTrackEvent(int32_t event, int32_t parameter) {
    STrackEvent trackEvent{event, parameter};
    for (int i = 0; i < m_trackEventListeners.GetCount(); ++i) {
        IComponent* listener = m_trackEventListeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageTrackEvent, &trackEvent);
        }
    }
}

void CStatesSetComponent::OnMessage(int message, void* parameter) {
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
        SetState(0, FindState(state), 0, -1);
    }
}
