#include "Screens/CLevelRestartState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Sound/CSoundManager.h"

#include <string>

int CLevelRestartState::Enter() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopMusicGroup();
    }
    return 1;
}

void CLevelRestartState::Update() {
    if (m_done) {
        return;
    }
    ++m_updates;
    if (m_updates < kStopUpdate) {
        return;
    }
    CGame* game = GetGame();
    CLevel* level = GetLevel();
    if (m_updates == kStopUpdate) {
        // The restart runs at a frame time of 1 ms, so that nothing it starts steps far before play goes on.
        if (game != nullptr) {
            game->SetFrameRate(kResetFrameRate);
        }
        // The bars go, nothing of the previous life goes on sounding, and the level's clock starts again.
        if (level != nullptr) {
            level->SetRestartSpawnPoint(m_spawnPointId);
            level->StopLetterbox();
            level->ResetElapsedTime();
        }
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->StopAllSounds();
        }
        m_levelBusy = level != nullptr && level->IsRestartBusy();
        return;
    }
    if (m_levelBusy) {
        m_levelBusy = level != nullptr && level->IsRestartBusy();
        return;
    }
    // The update after the level's "not busy" restarts it. This state and every screen above the level leave
    // first; nothing of this state is touched after the pop.
    m_done = true;
    if (game != nullptr) {
        game->SetFrameRate(kPlayFrameRate);
        game->GetStateStack().PopToKind(StateTypeId::kGameplay);
    }
    if (level != nullptr) {
        level->RestartFromCheckpoint();
    }
    // The theme the stops cut plays again.
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->RestartThemeSound();
    }
}

void CLevelRestartState::Exit() {
    // However it leaves, play goes on at the game's own rate.
    if (CGame* game = GetGameIfCreated()) {
        game->SetFrameRate(kPlayFrameRate);
    }
}

void CLevelRestartState::Paint() {
    CPainter2D& painter = CPainter2D::Get();
    painter.FillRect2D(0x00000000u, SClipRect{0, 0, ScreenWidth, ScreenHeight});
    const CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr || sprites->GetFont(kLoadingFont) == nullptr) {
        return;
    }
    const CGame* game = GetGame();
    const char* loading = game != nullptr ? game->GetString(kLoadingStringId) : nullptr;
    if (loading == nullptr) {
        loading = "";
    }
    const std::string text = std::string(loading) + std::string(static_cast<size_t>(m_dots), '.');
    m_dots = (m_dots + 1) % (kMaxDots + 1);
    // The plain text's width places it, so the growing dots do not shift it.
    const float scaleY = game != nullptr ? game->GetScaleY() : 1.0f;
    const int32_t width = painter.GetTextWidth(kLoadingFont, loading);
    const auto x = static_cast<int32_t>(static_cast<float>(ScreenWidth - width) - kLoadingRightMargin * scaleY);
    const auto y = static_cast<int32_t>(static_cast<float>(ScreenHeight) - kLoadingBottomMargin * scaleY);
    painter.DrawText(kLoadingFont, text.c_str(), x, y, kLoadingAnchor);
}
