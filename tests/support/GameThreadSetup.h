#pragma once

#include "GameThread/GameThreadState.h"

#include "bkf/Globals.h"
#include "vantor/core/startup.h"
#include "vantor/memory/ProcessBuffer.h"

namespace tests {

// Sets the calling thread up as the game thread is set up while it lives: a framework thread with the
// engine's thread context and a process-buffer arena of the game thread's size, so that work measured or
// counted on it takes its scratch memory where the game takes it (not from the heap fallback of a thread
// without an arena).
class GameThreadSetup {
public:
    GameThreadSetup() {
        bkf::GetGlobals()->threadRegistry.InitMainThread();
        vantor::core::startup();
        vantor::core::setProcessBufferSize(kGameThreadProcessBufferSize);
    }
    ~GameThreadSetup() { vantor::core::shutdown(); }
    GameThreadSetup(const GameThreadSetup&) = delete;
    GameThreadSetup& operator=(const GameThreadSetup&) = delete;
};

} // namespace tests
