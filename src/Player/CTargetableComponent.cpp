#include "Player/CTargetableComponent.h"

void CTargetableComponent::SetCollisionFilters(uint16_t group, uint16_t mask, bool save) {
    if (save && group != m_group) {
        m_savedGroup = m_group;
    }
    if (save && mask != m_mask) {
        m_savedMask = m_mask;
    }
    m_group = group;
    m_mask = mask;
}

void CTargetableComponent::RestoreCollisionFilters() {
    m_group = m_savedGroup;
    m_mask = m_savedMask;
}
