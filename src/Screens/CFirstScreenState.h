#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// The first state of every run, pushed by the start-up onto the empty stack. It plays the maker's logo
// movie (chosen by the screen's shape, without the skip overlay): two updates pass, then it waits until
// the main thread started the movie and the movie no longer plays nor is suspended, stops it and runs
// the loading of the game data that follows the movie (the second start-up stage, the designer records
// of the object library, the HUD sprites and the first screens of the front end). It then stays on the
// stack, drawing nothing, until the front end's menus take over.
class CFirstScreenState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kLogoVideo;
    // Updates before the loading runs, then the phase after it.
    static constexpr int32_t kLoadingPhase = 2;
    static constexpr int32_t kLoadedPhase = 3;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Update() override;
    void Paint() override {}

    int32_t GetPhase() const { return m_phase; }
    // The logo movie of a screen of that many pixels (width the long side).
    static const char* LogoMovieForScreen(int32_t width, int32_t height);

private:
    int32_t m_phase = 0;
};
