#include "Render/CPostEffectManager.h"

#include "Device/DeviceOptions.h"

bool CPostEffectManager::IsAllowed(int32_t id) {
    if (id < 0 || id >= kEffectCount) {
        return false;
    }
    const DeviceOptions* options = DeviceOptions::GetInstance();
    const uint32_t mask = options != nullptr ? options->postEffects : 0xFFFFFFFFu;
    return ((mask >> id) & 1u) != 0;
}

void CPostEffectManager::EnableEffect(int32_t id) {
    if (IsAllowed(id)) {
        m_enabled.set(static_cast<std::size_t>(id));
    }
}

void CPostEffectManager::DisableEffect(int32_t id) {
    if (IsAllowed(id)) {
        m_enabled.reset(static_cast<std::size_t>(id));
    }
}

bool CPostEffectManager::IsEffectEnabled(int32_t id) const {
    return id >= 0 && id < kEffectCount && m_enabled.test(static_cast<std::size_t>(id));
}

int32_t CPostEffectManager::CountEnabled() const {
    return static_cast<int32_t>(m_enabled.count());
}
