/*
 * Lets in many readers or one writing thread, with both counts and the owner guarded by m_mutex.
 * The owner may nest further write and read locks, since IsOwnedByCaller skips the wait; each lock
 * needs its own unlock. Waiters check the counts again after a wake-up, as another thread may have
 * got in first.
 */
#include "bkf/ReadWriteLock.h"

namespace bkf {

void ReadWriteLock::Init() {
    Destroy();
    m_mutex.Init(0);
    m_readersCondition.Init(&m_mutex);
    m_writersCondition.Init(&m_mutex);
    m_readers = 0;
    m_writers = 0;
    m_hasOwner = false;
    m_initialized = true;
}

void ReadWriteLock::Destroy() {
    if (!m_initialized) {
        return;
    }
    m_readersCondition.Destroy();
    m_writersCondition.Destroy();
    m_mutex.Destroy();
    m_initialized = false;
}

bool ReadWriteLock::IsOwnedByCaller() const { return m_hasOwner && pthread_equal(m_owner, pthread_self()); }

bool ReadWriteLock::LockWrite(unsigned int timeoutMs) {
    m_mutex.Lock();
    if (!IsOwnedByCaller()) {
        while (m_readers > 0 || m_writers > 0) {
            if (!m_writersCondition.Wait(timeoutMs)) {
                // A wake-up that raced with the time-out may have been meant for another writer:
                // pass it on, so that a writer waiting without limit is not left asleep.
                if (m_readers == 0 && m_writers == 0) {
                    m_writersCondition.Signal();
                }
                m_mutex.Unlock();
                return false;
            }
        }
        m_owner = pthread_self();
        m_hasOwner = true;
    }
    ++m_writers;
    m_mutex.Unlock();
    return true;
}

bool ReadWriteLock::LockRead(unsigned int timeoutMs) {
    m_mutex.Lock();
    if (!IsOwnedByCaller()) {
        while (m_writers > 0) {
            if (!m_readersCondition.Wait(timeoutMs)) {
                m_mutex.Unlock();
                return false;
            }
        }
    }
    ++m_readers;
    m_mutex.Unlock();
    return true;
}

// Two nested LockWrite calls bring m_writers to 2; the first UnlockWrite leaves 1 and the owner in
// place, the second frees the lock.
bool ReadWriteLock::UnlockWrite() {
    m_mutex.Lock();
    --m_writers;
    if (m_writers == 0) {
        m_hasOwner = false;
        // Wakes one writer and all readers; whichever gets m_mutex first decides, and those shut
        // out wait again.
        m_writersCondition.Signal();
        m_readersCondition.Broadcast();
    }
    m_mutex.Unlock();
    return true;
}

bool ReadWriteLock::UnlockRead() {
    m_mutex.Lock();
    --m_readers;
    // The owner may drop a nested read while still writing, so m_writers is checked too.
    if (m_readers == 0 && m_writers == 0) {
        m_writersCondition.Signal();
    }
    m_mutex.Unlock();
    return true;
}

} // namespace bkf
