/*
 * Runs the logo movie as a small counter-driven wait, then brings up what the rest of the program
 * needs. Enter resets the phase and starts playback, Update first counts and then polls the movie
 * flags, and Exit hands back the driver's resources and asks for a low-memory check.
 */
#include "Screens/CLogoVideoState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/MoviePlayback.h"
#include "GameThread/GameThreadState.h"
#include "Screens/CStartupDataState.h"

#include "Device/ScreenSize.h"

#include "sonq/src/SonqEngine.h"
#include "vantor/CDevice.h"
#include "vantor/video/IVideoDriver.h"

const char* CLogoVideoState::LogoMovieForScreen(int32_t width, int32_t height) {
    // The ratio test catches 4:3 screens of other sizes: 2048 x 1536 gives 1.333, below 1.34,
    // while 960 x 640 gives 1.5 and falls through to the last file. Testing the height first keeps
    // zero out of the division.
    if ((width == 1024 && height == 768) ||
        (height > 0 && static_cast<double>(width) / static_cast<double>(height) < 1.34)) {
        return "LOGO_Brenmark_768x1024.mp4";
    }
    if (width == 480 && height == 320) {
        return "LOGO_Brenmark_320x480.mp4";
    }
    return "LOGO_Brenmark_640x960.mp4";
}

int CLogoVideoState::Enter() {
    m_phase = 0;
    GetGame()->CreateSoundManager();
    SetSubtitlesEnabled(false);
    PlayMovie(LogoMovieForScreen(ScreenWidth, ScreenHeight));
    return 1;
}

void CLogoVideoState::Exit() {
    vantor::CDevice* device = GetEngineDevice();
    if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
        driver->releaseResources();
    }
    CheckLowMemoryAsync();
}

void CLogoVideoState::Update() {
    // The phase goes 0, 1, 2 over two updates, so the third is the first to look at the movie. A
    // movie not yet started is not playing either, hence the separate active test below.
    if (m_phase < kWaitingPhase) {
        ++m_phase;
        return;
    }
    // IsMovieActive: the main thread has started the movie.
    if (!IsMovieActive() || IsMoviePlaying() || IsMovieSuspended()) {
        return;
    }
    StopMovie();
    // The audio engine starts (driver, types, update thread) before the game data.
    if (sonq::SonqEngine* engine = sonq::GetSonqEngine()) {
        engine->Initialize();
    }
    CGame* game = GetGame();
    game->LoadGameData();
    // This state is deleted once this update has returned.
    game->GetStateStack().ChangeState(new CStartupDataState, true);
}
