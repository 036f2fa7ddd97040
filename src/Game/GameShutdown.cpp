#include "Game/GameShutdown.h"

#include "Game/GameStartup.h"
#include "Game/GameThreadState.h"

#include <cstdio>

void GameShutdown() {
    if (AreFrameMutexesCreated()) {
        DestroyFrameMutexes();
    }
    ReleaseStartupTouchZone();
    std::puts("GAME END");
    std::fflush(stdout);
}
