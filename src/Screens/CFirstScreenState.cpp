#include "Screens/CFirstScreenState.h"

#include "Game/CGame.h"
#include "Game/HudSprites.h"
#include "Game/MoviePlayback.h"

#include "Device/ScreenSize.h"

#include "Sound/CSoundManager.h"
#include "sonq/src/SonqEngine.h"

const char* CFirstScreenState::LogoMovieForScreen(int32_t width, int32_t height) {
    if ((width == 1024 && height == 768) ||
        (height > 0 && static_cast<double>(width) / static_cast<double>(height) < 1.34)) {
        return "LOGO_Brenmark_768x1024.mp4";
    }
    if (width == 480 && height == 320) {
        return "LOGO_Brenmark_320x480.mp4";
    }
    return "LOGO_Brenmark_640x960.mp4";
}

int CFirstScreenState::Enter() {
    m_phase = 0;
    GetGame()->CreateSoundManager();
    SetSubtitlesEnabled(false);
    PlayMovie(LogoMovieForScreen(ScreenWidth, ScreenHeight));
    return 1;
}

void CFirstScreenState::Update() {
    if (m_phase < kLoadingPhase) {
        ++m_phase;
        return;
    }
    if (m_phase != kLoadingPhase || !IsMovieActive() || IsMoviePlaying() || IsMovieSuspended()) {
        return;
    }
    StopMovie();
    m_phase = kLoadedPhase;
    // The audio engine starts (driver, types, update thread) before the game data.
    if (sonq::SonqEngine* engine = sonq::GetSonqEngine()) {
        engine->Initialize();
    }
    // Then the game's sounds: archives, description and banks.
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->Init();
    }
    // In the order of the loading screens: the game data, the object library's records for the
    // services, the HUD sprites, then the front end's first screens.
    CGame* game = GetGame();
    game->LoadGameData();
    game->BindTemplateData();
    LoadHudSprites();
    // A level asked for on the command line is played instead of the front end.
    if (!game->StartRequestedLevel()) {
        game->StartFrontEnd();
    }
}
