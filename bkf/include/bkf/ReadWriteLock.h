#pragma once

#include "bkf/Condition.h"
#include "bkf/Mutex.h"

#include <pthread.h>

namespace bkf {

// Readers-writer lock whose write owner may take the write or a read lock again without waiting.
// A waiting writer waits until no reader at all holds the lock.
class ReadWriteLock {
public:
    ReadWriteLock() = default;
    ~ReadWriteLock() { Destroy(); }
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void Init();
    void Destroy();

    // Time-outs in milliseconds, 0 without limit. False on time-out: the caller then holds nothing.
    bool LockRead(unsigned int timeoutMs = 0);
    bool LockWrite(unsigned int timeoutMs = 0);
    bool UnlockRead();
    bool UnlockWrite();

    int GetReaderCount() const { return m_readers; }
    int GetWriterCount() const { return m_writers; }

private:
    bool IsOwnedByCaller() const;

    Mutex m_mutex;
    Condition m_readersCondition;
    Condition m_writersCondition;
    int m_readers = 0;
    int m_writers = 0;
    pthread_t m_owner{};
    bool m_hasOwner = false;
    bool m_initialized = false;
};

// Holds a read lock of a ReadWriteLock for the life of a scope, waiting for it without limit.
class ScopedReadLock {
public:
    explicit ScopedReadLock(ReadWriteLock& lock) : m_lock(lock) { m_lock.LockRead(); }
    ~ScopedReadLock() { m_lock.UnlockRead(); }
    ScopedReadLock(const ScopedReadLock&) = delete;
    ScopedReadLock& operator=(const ScopedReadLock&) = delete;

private:
    ReadWriteLock& m_lock;
};

// Holds the write lock of a ReadWriteLock for the life of a scope, waiting for it without limit.
class ScopedWriteLock {
public:
    explicit ScopedWriteLock(ReadWriteLock& lock) : m_lock(lock) { m_lock.LockWrite(); }
    ~ScopedWriteLock() { m_lock.UnlockWrite(); }
    ScopedWriteLock(const ScopedWriteLock&) = delete;
    ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;

private:
    ReadWriteLock& m_lock;
};

} // namespace bkf
