#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// The first state of every run, pushed by the start-up onto the empty stack. It plays the maker's logo
// movie (chosen by the screen's shape, without the skip overlay) and makes the one sound manager; two
// updates pass, then it waits until the main thread started the movie and the movie no longer plays nor
// is suspended. Then it stops the movie, starts the audio engine, loads the game data and hands over to
// the start-up data state, which replaces it.
class CLogoVideoState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kLogoVideo;
    // The phase from which the state waits for the movie's end.
    static constexpr int32_t kWaitingPhase = 2;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    // The movie view covers the screen.
    void Paint() override {}

    int32_t GetPhase() const { return m_phase; }
    // The logo movie of a screen of that many pixels (width the long side).
    static const char* LogoMovieForScreen(int32_t width, int32_t height);

private:
    int32_t m_phase = 0;
};
