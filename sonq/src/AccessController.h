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

// Holds read access to a gate for a scope.
class ReadAccess {
public:
    explicit ReadAccess(AccessController& gate) : m_gate(gate) { m_gate.GetReadAccess(); }
    ~ReadAccess() { m_gate.ReleaseReadAccess(); }
    ReadAccess(const ReadAccess&) = delete;
    ReadAccess& operator=(const ReadAccess&) = delete;

private:
    AccessController& m_gate;
};

// Holds write access to a gate for a scope.
class WriteAccess {
public:
    explicit WriteAccess(AccessController& gate) : m_gate(gate) { m_gate.GetWriteAccess(); }
    ~WriteAccess() { m_gate.ReleaseWriteAccess(); }
    WriteAccess(const WriteAccess&) = delete;
    WriteAccess& operator=(const WriteAccess&) = delete;

private:
    AccessController& m_gate;
};

} // namespace sonq
