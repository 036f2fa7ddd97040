#include "Player/PlayerComponent.h"

#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Sound/CSoundManager.h"

#include <cstdint>

void PlayerComponent::Down() {
    SetMovementState(kMovementDowned);
    m_owner->SetHealth(1.0f);
    GameMpManager* multiplayer = GameMpManager::Get();
    if (MpPlayer* player = multiplayer != nullptr ? multiplayer->GetMpPlayerForObject(m_owner) : nullptr) {
        player->downed = true;
        player->downTimeMs = GetTimeMs();
    }
}

void PlayerComponent::SaveProgressById(int32_t spawnId) {
    CLevel* level = GetLevel();
    if (level == nullptr || GameMpManager::IsMultiplayerGame()) {
        return;
    }
    if (spawnId <= 0) {
        // The zones' checkpoint spawn points come with the spawn points; until then a zone has none.
        return;
    }
    level->SetCheckpointNumber(spawnId);
    // Deactivating the spawn point of that id comes with the spawn points too.
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || !host->SaveLevelCheckpoint()) {
        return;
    }
    level->SetProgressSavedTime(kProgressSavedNoticeMs);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(kProgressSavedSound, -1, 0);
    }
}
