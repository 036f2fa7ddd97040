#include "Physics/CVehicleComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/ComponentTypeId.h"

namespace {
constexpr float kVehicleSecondsPerMs = 0.001f;
}

void CVehicleComponent::Update(int elapsedMs) {
    m_timeInStateMs += elapsedMs;
    AdvanceParameters(static_cast<float>(elapsedMs) * kVehicleSecondsPerMs);
}

void CVehicleComponent::SetState(int32_t state, int32_t parameter) {
    if (state < 0 || state >= kStateCount || state == m_state) {
        return;
    }
    m_previousState = m_state;
    m_state = state;
    m_stateParameter = parameter;
    m_timeInStateMs = 0;
}

void CVehicleComponent::SetParameter(int32_t index, float value, int32_t blendMs) {
    if (index < 0 || index >= PARAM_COUNT) {
        return;
    }
    SBlendedValue& record = m_parameters[index];
    const float blend = static_cast<float>(blendMs) * kVehicleSecondsPerMs;
    if (blend <= 0.0f) {
        record = {value, value, 0.0f, 0.0f};
        return;
    }
    record.current = GetParameter(index);
    record.target = value;
    record.blend = blend;
    record.elapsed = 0.0f;
}

float CVehicleComponent::GetParameter(int32_t index) const {
    if (index < 0 || index >= PARAM_COUNT) {
        return 0.0f;
    }
    const SBlendedValue& record = m_parameters[index];
    if (record.blend <= 0.0f) {
        return record.current;
    }
    return record.current + record.elapsed / record.blend * (record.target - record.current);
}

void CVehicleComponent::AdvanceParameters(float seconds) {
    for (SBlendedValue& record : m_parameters) {
        if (record.blend <= 0.0f) {
            continue;
        }
        record.elapsed += seconds;
        if (record.elapsed >= record.blend) {
            record = {record.target, record.target, 0.0f, 0.0f};
        }
    }
}

void CVehicleComponent::SetOccupied(bool occupied) {
    SetState(occupied ? STATE_OCCUPIED : STATE_IDLE, 0);
    // The player is in the seat or gone: either way no longer standing at the car's use button.
    if (auto* interactive = dynamic_cast<CInteractiveComponent*>(GetOwner()->GetComponent(COMPONENT_INTERACTIVE))) {
        interactive->SetInRange(false, false);
    }
}

bool CVehicleComponent::CanEnterSeat(const CGameObject* /*character*/, int32_t /*seat*/) const {
    return true;
}

CVehicleComponent* CVehicleComponent::FindOn(const CGameObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    for (IComponent* component : object->GetComponents()) {
        if (auto* vehicle = dynamic_cast<CVehicleComponent*>(component)) {
            return vehicle;
        }
    }
    return nullptr;
}
