/*
 * Restarts the player at a spawn point in a single update and then asks the game to remove this
 * state. The work is ordered: level reset, spawn point lookup, player restart, checkpoint load,
 * and the spawn script last. Paint shares no data with that work; it only draws the loading text
 * and advances the dot counter.
 */
#include "Screens/CRespawnState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"

#include "bkf/DebugOutput.h"

#include <string>

void CRespawnState::Update() {
    if (m_done) {
        return;
    }
    // Set before the work because the pop is only queued: a further update before the state leaves
    // must not reset the level twice.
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
            // A player object without a player component is only moved, and only if the spawn
            // point was found; no checkpoint is loaded for it.
            player->SetPosition(spawnPoint->GetPosition());
        }
        if (const CGameObject* player = level->GetPlayer()) {
            const auto& at = player->GetPosition();
            bkf::Printf("[level] the player restarts at spawn point %d (%.1f, %.1f, %.1f)", m_spawnPointId, at.X, at.Y,
                        at.Z);
        }
        // Started after the checkpoint load, so the script runs on the restored level.
        if (spawnPoint != nullptr) {
            spawnPoint->StartSpawnScript();
        }
    }
    // The state leaves at the frame's safe point.
    if (game != nullptr) {
        // Requested even without a level, so the state does not stay on the stack.
        game->AddPendingPops(1);
    }
}

void CRespawnState::Paint() {
    CPainter2D& painter = CPainter2D::Get();
    painter.FillRect2D(0x00000000u, SClipRect{0, 0, ScreenWidth, ScreenHeight});
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || sprites->GetFont(kLoadingFont) == nullptr) {
        return;
    }
    const CGame* game = GetGame();
    const char* loading = game != nullptr ? game->GetString(kLoadingStringId) : nullptr;
    // A std::string must not be built from a null pointer, so a missing text becomes empty and the
    // dots are drawn alone.
    if (loading == nullptr) {
        loading = "";
    }
    const std::string text = std::string(loading) + std::string(static_cast<size_t>(m_dots), '.');
    // Runs through 0, 1, 2, 3 and back to 0, since (3 + 1) % 4 is 0; the speed follows the paint
    // rate.
    m_dots = (m_dots + 1) % (kMaxDots + 1);
    // The plain text's width places it, so the growing dots do not shift it.
    const float scaleY = GetScreenScaleY();
    const int32_t width = painter.GetTextWidth(kLoadingFont, loading);
    const auto x = static_cast<int32_t>(static_cast<float>(ScreenWidth - width) - kLoadingRightMargin * scaleY);
    const auto y = static_cast<int32_t>(static_cast<float>(ScreenHeight) - kLoadingBottomMargin * scaleY);
    painter.DrawText(kLoadingFont, text.c_str(), x, y, kLoadingAnchor);
}
