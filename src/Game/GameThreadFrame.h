#pragma once

#include <cstdint>

// The idle-timer refresh period: the platform's idle timer is switched off and on again this often.
inline constexpr int32_t kIdleTimerRefreshMs = 30000;

// One frame of the game thread, under the frame mutex: device motion, the engine step, at most one
// pause or resume request, then (unless paused) the application's frame under the render mutex,
// the idle-timer refresh and the view's presentation step.
void GameThreadFrame();
