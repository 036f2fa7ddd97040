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

void CListenerSet::Tell(int message, void* parameter) const {
    // The listeners as they stood, each told only while it is still in the set: one that leaves from its
    // handler is neither called after leaving nor makes the walk skip the others.
    IComponent* listeners[kCapacity] = {};
    const int count = m_count;
    for (int i = 0; i < count; ++i) {
        listeners[i] = m_listeners[i];
    }
    for (int i = 0; i < count; ++i) {
        bool present = false;
        for (int j = 0; j < m_count && !present; ++j) {
            present = m_listeners[j] == listeners[i];
        }
        if (present && listeners[i]->IsEnabled()) {
            listeners[i]->OnMessage(message, parameter);
        }
    }
}
