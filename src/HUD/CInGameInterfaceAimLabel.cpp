// The overlay's aim label step: the mounted gun's range label and sight colour.
#include "HUD/CInGameInterface.h"

#include "Level/CLevel.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Player/PlayerComponent.h"

void CInGameInterface::DrawAimLabel() {
    if (m_level == nullptr) {
        return;
    }
    const PlayerComponent* walker = m_level->GetPlayerComponent();
    if (walker != nullptr && walker->GetState() == PlayerComponent::kStateSequence) {
        return;
    }
    auto* gun = dynamic_cast<CPlayerMachineGunComponent*>(m_level->GetPlayerMachineGunComponent());
    if (gun != nullptr && gun->IsEnabled()) {
        gun->DrawRangeLabel();
    }
}
