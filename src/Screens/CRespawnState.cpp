#include "Screens/CRespawnState.h"

#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Objects/CGameObject.h"

void CRespawnState::Update() {
    if (m_done) {
        return;
    }
    m_done = true;
    if (CLevel* level = GetLevel()) {
        level->ResetForRespawn();
        CSpawnPointObject* spawnPoint = level->FindSpawnPoint(m_spawnPointId);
        if (spawnPoint != nullptr) {
            level->SetRespawnSpawnPoint(m_spawnPointId);
            if (CGameObject* player = level->GetPlayer()) {
                player->SetPosition(spawnPoint->GetPosition());
            }
            spawnPoint->StartSpawnScript();
        }
    }
    // The state leaves at the frame's safe point.
    if (CGame* game = GetGame()) {
        game->AddPendingPops(1);
    }
}
