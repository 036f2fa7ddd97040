#include "Player/CHealthComponent.h"

#include "Player/TDamageInfo.h"

void CHealthComponent::TakeDamage(const TDamageInfo* damage, bool kill, bool /*skipDown*/) {
    if (damage != nullptr) {
        m_health -= damage->amount;
    }
    if (kill) {
        m_health = -1.0f;
    }
}
