#pragma once

class GameView;

// The body of the game thread, started by the game view on its first draw: it adopts the thread into
// the framework, makes the main OpenGL ES context current, classifies the device, runs the start-up
// and then one frame under the frame mutex at a time, with a 1 ms slice of its own run loop between
// frames, until the game-running flag is cleared. Then it destroys the application object and ends
// with "GAME END". Answers 0.
void* GameThreadMain(void* view);

// The time of the run-loop slice between two frames.
inline constexpr double kGameThreadSliceSeconds = 0.001;
