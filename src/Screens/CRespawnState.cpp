#include "Screens/CRespawnState.h"

#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

#include "bkf/DebugOutput.h"

void CRespawnState::Update() {
    if (m_done) {
        return;
    }
    m_done = true;
    CGame* game = GetGame();
    if (CLevel* level = GetLevel()) {
        level->ResetForRespawn();
        CSpawnPointObject* spawnPoint = level->FindSpawnPoint(m_spawnPointId);
        if (spawnPoint != nullptr) {
            level->SetRespawnSpawnPoint(m_spawnPointId);
        }
        PlayerComponent* component = level->GetPlayerComponent();
        if (component != nullptr) {
            // Alive again at the checkpoint's spawn point; the checkpoint kept in memory (when the level saved
            // one) then brings the level and the player back to that point.
            component->RestartAtCheckpoint();
            if (game != nullptr && game->LoadCheckpoint(true)) {
                bkf::Printf("[level] checkpoint %d read back", level->GetCheckpointNumber());
            }
        } else if (CGameObject* player = level->GetPlayer(); player != nullptr && spawnPoint != nullptr) {
            player->SetPosition(spawnPoint->GetPosition());
        }
        if (const CGameObject* player = level->GetPlayer()) {
            const auto& at = player->GetPosition();
            bkf::Printf("[level] the player restarts at spawn point %d (%.1f, %.1f, %.1f)", m_spawnPointId, at.X, at.Y,
                        at.Z);
        }
        if (spawnPoint != nullptr) {
            spawnPoint->StartSpawnScript();
        }
    }
    // The state leaves at the frame's safe point.
    if (game != nullptr) {
        game->AddPendingPops(1);
    }
}
