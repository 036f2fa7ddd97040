#include "Multiplayer/RemotePlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

void RemotePlayerComponent::KnockDown() {
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
}
