#pragma once

#include "sonq/src/Mutex.h"

#include <cstdint>

namespace sonq {

// The reader/writer gate of the engine's object tables. Readers never wait for each other nor for a
// writer that is still waiting; a writer waits until every reader has gone. Waiting spins with 1 ms
// sleeps. A thread holding read access never asks for write access on the same gate.
class AccessController {
public:
    AccessController() = default;
    AccessController(const AccessController&) = delete;
    AccessController& operator=(const AccessController&) = delete;

    void GetReadAccess();
    void ReleaseReadAccess();
    void GetWriteAccess();
    void ReleaseWriteAccess();

private:
    // Returns holding the mutex once no writer holds the gate (and, for a writer, no reader either).
    void LockWhenFree(bool forWriting);

    int32_t m_readers = 0;
    int32_t m_writers = 0;
    Mutex m_mutex;
};

} // namespace sonq
