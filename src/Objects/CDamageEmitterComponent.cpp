/*
 * Emits area damage for a limited time after a script command. The constructor registers the
 * component with its owner and the destructor removes it, so the owner must outlive it. OnMessage
 * arms the countdown, and Update runs it down and posts one explosion a frame.
 */
#include "Objects/CDamageEmitterComponent.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentDamageEmitter.h"
#include "Objects/SScriptCommand.h"

#include <strings.h>

CDamageEmitterComponent::CDamageEmitterComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
}

CDamageEmitterComponent::~CDamageEmitterComponent() {
    m_owner->RemoveMessageListener(this);
}

const CComponentDamageEmitter* CDamageEmitterComponent::GetEmitterData() const {
    return ComponentDataCast<CComponentDamageEmitter>(m_data);
}

void CDamageEmitterComponent::Init() {
    m_active = false;
    m_remainingMs = -1;
}

void CDamageEmitterComponent::OnMessage(int message, void* parameter) {
    const CComponentDamageEmitter* data = GetEmitterData();
    if (message != SScriptCommand::kMessage || parameter == nullptr || data == nullptr) {
        return;
    }
    const auto* command = static_cast<const SScriptCommand*>(parameter);
    if (strcasecmp(command->name.c_str(), "activate") == 0) {
        // A repeated command sets the full duration again; it does not add to what is left.
        m_remainingMs = data->duration;
        m_active = true;
    }
}

void CDamageEmitterComponent::Update(int elapsedMs) {
    const CComponentDamageEmitter* data = GetEmitterData();
    if (!m_active || data == nullptr) {
        return;
    }
    // Time is taken off before the test, so the frame that overruns posts nothing, while one
    // ending exactly at 0 still does. A duration of 100 with 40 ms frames posts at 60 and 20, then
    // stops at -20.
    m_remainingMs -= elapsedMs;
    if (m_remainingMs < 0) {
        m_active = false;
        return;
    }
    GlobalEventManager* global = GlobalEventManager::Get();
    if (global == nullptr) {
        return;
    }
    EvGrenadeExplode explosion;
    const vantor::core::vector3df& position = m_owner->GetPosition();
    explosion.centre[0] = position.X;
    explosion.centre[1] = position.Y;
    explosion.centre[2] = position.Z;
    // The product is taken in 64 bits: a large rate must not wrap round into healing.
    const int64_t product = static_cast<int64_t>(elapsedMs) * data->damageRate;
    // A rate of 500 over 16 ms gives 8000, which becomes 8 damage.
    explosion.damage = static_cast<float>(product) * 0.001f;
    explosion.radius = data->radius;
    explosion.flag = 0;
    explosion.playerIndex = 255;
    explosion.shortValue = 0;
    // Stored as a number and not as a pointer, because a posted event can be handled after the
    // object is gone.
    explosion.source = m_owner->GetHandle().ToNumber();
    explosion.reportId = -1;
    explosion.value = data->positive ? 1 : -1;
    global->PostEvent(explosion);
}
