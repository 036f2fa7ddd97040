/*
 * Destroys the frame mutexes only if they exist, then flushes the closing line to stdout.
 */
#include "Game/GameShutdown.h"

#include "GameThread/GameThreadState.h"

#include <cstdio>

void GameShutdown() {
    if (AreFrameMutexesCreated()) {
        DestroyFrameMutexes();
    }
    std::puts("GAME END");
    std::fflush(stdout);
}
