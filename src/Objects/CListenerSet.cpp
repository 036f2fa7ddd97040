#include "Objects/CListenerSet.h"

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

bool CListenerSet::HasType(int32_t typeId) const {
    if (typeId < 0 || typeId >= kComponentTypeSetBits) {
        return false;
    }
    return (m_typeBits[typeId / 32] & (1u << (typeId % 32))) != 0;
}

void CListenerSet::Add(IComponent* component) {
    if (component == nullptr || m_count >= kCapacity) {
        return;
    }
    const int32_t typeId = component->GetTypeId();
    if (typeId < 0 || typeId >= kComponentTypeSetBits || HasType(typeId)) {
        return;
    }
    m_typeBits[typeId / 32] |= 1u << (typeId % 32);
    m_listeners[m_count++] = component;
}

void CListenerSet::Remove(IComponent* component) {
    for (int i = 0; i < m_count; ++i) {
        if (m_listeners[i] != component) {
            continue;
        }
        const int32_t typeId = component->GetTypeId();
        if (typeId >= 0 && typeId < kComponentTypeSetBits) {
            m_typeBits[typeId / 32] &= ~(1u << (typeId % 32));
        }
        m_listeners[i] = m_listeners[--m_count];
        m_listeners[m_count] = nullptr;
        return;
    }
}
