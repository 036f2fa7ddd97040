// The spinning frames of the loading screen.

#include "Game/CGame.h"
#include "HUD/CSpriteManager.h"

#include <random>

namespace {

constexpr const char* kLoadingSprite = "loading.bsprite";
constexpr float kMinimumTurnMs = 1000.0f;
constexpr unsigned kTurnRangeMs = 2000;
constexpr float kMinimumSpeed = 40.0f;
constexpr unsigned kSpeedRange = 100;

// The loading screen's own generator: its draws must not move the shared game generator, which the
// devices of a multiplayer match keep in step.
std::minstd_rand& LoadingGenerator() {
    static std::minstd_rand generator;
    return generator;
}

} // namespace

void CGame::DrawLoadingAnimation(int32_t x, int32_t y) {
    CSpriteManager* sprites = CSpriteManager::Get();
    if (sprites == nullptr) {
        return;
    }
    if (sprites->LoadSprite(kLoadingSprite, false, true, 0, -1) != 1) {
        return;
    }
    CSprite* sprite = sprites->GetSprite(kLoadingSprite);
    std::minstd_rand& generator = LoadingGenerator();
    int frame = 1;
    for (SLoadingSpinner& spinner : m_loadingSpinners) {
        if (spinner.timeLeft <= 0.0f) {
            spinner.timeLeft = kMinimumTurnMs + static_cast<float>(generator() % kTurnRangeMs);
            spinner.speed = kMinimumSpeed + static_cast<float>(generator() % kSpeedRange);
            if (generator() % 2 != 0) {
                spinner.speed = -spinner.speed;
            }
        } else {
            spinner.timeLeft -= static_cast<float>(m_frameGameDelta);
            spinner.angle += spinner.speed;
        }
        // Frames 1 to 6, each turned by its spinner's angle (degrees) about (x, y), fully opaque.
        if (sprite != nullptr) {
            sprite->PaintFrameRotated(frame, spinner.angle, static_cast<float>(x), static_cast<float>(y), 0, 255);
        }
        ++frame;
    }
}
