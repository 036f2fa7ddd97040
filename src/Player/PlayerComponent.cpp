#include "Player/PlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

void PlayerComponent::Down() {
    SetMovementState(kMovementDowned);
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
}
