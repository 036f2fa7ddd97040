/*
 * Tracks who frees a behaviour's data object: m_data is deleted on replacement or destruction only
 * while m_ownsData is set.
 */
#include "Objects/IComponent.h"

#include "Objects/ComponentFactory.h"
#include "Objects/IComponentData.h"

IComponent::~IComponent() {
    if (m_ownsData) {
        delete m_data;
    }
}

void IComponent::SetData(IComponentData* data) {
    if (m_ownsData && data != m_data) {
        delete m_data;
    }
    m_data = data;
    m_ownsData = false;
}

void IComponent::CreateData(CDataStream* stream) {
    if (stream == nullptr) {
        return;
    }
    IComponentData* own = CreateComponentData(static_cast<uint32_t>(GetTypeId()), *stream);
    if (own != nullptr) {
        SetData(own);
        // Must follow SetData, which clears the flag; set earlier, it would be lost and the new
        // object never freed.
        m_ownsData = true;
    }
}

void IComponent::SetConfiguration(IComponentData* config, bool owned, CZone* /*zone*/) {
    if (owned) {
        delete config;
    }
}
