#include "Multiplayer/CMPKillchainsComponent.h"

bool CMPKillchainsComponent::IsKillchainActive(int index) const {
    return index >= 0 && index < kKillchainCount && (m_activeBits & (1u << index)) != 0;
}

void CMPKillchainsComponent::SetKillchainActive(int index, bool active) {
    if (index < 0 || index >= kKillchainCount) {
        return;
    }
    const uint32_t bit = 1u << index;
    if (active && (m_usedBits & bit) != 0) {
        return;
    }
    m_activeBits = active ? (m_activeBits | bit) : (m_activeBits & ~bit);
    m_usedBits |= bit;
}

void CMPKillchainsComponent::ResetKillchains() {
    m_activeBits = 0;
    m_usedBits = 0;
}
