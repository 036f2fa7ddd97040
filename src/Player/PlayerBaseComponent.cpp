#include "Player/PlayerBaseComponent.h"

#include "Sound/CSoundManager.h"

void PlayerBaseComponent::Init() {
    const CSoundManager* sound = CSoundManager::Get();
    m_lowHealthSoundId = sound != nullptr ? sound->GetSoundId(kLowHealthSound) : -1;
}

void PlayerBaseComponent::StopLowHealthSound() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopSoundAll(m_lowHealthSoundId, 0);
    }
}
