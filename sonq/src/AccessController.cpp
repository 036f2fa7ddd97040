/*
 * Counts readers and writers under a mutex held only while a count is tested or changed.
 * LockWhenFree returns with that mutex locked, so the caller raises its count before another
 * thread can pass the same test.
 */
#include "sonq/src/AccessController.h"

#include "bkf/Thread.h"

namespace sonq {

void AccessController::LockWhenFree(bool forWriting) {
    for (;;) {
        m_mutex.Lock();
        if (m_writers == 0 && (!forWriting || m_readers == 0)) {
            return;
        }
        m_mutex.Unlock();
        bkf::Thread::SleepMs(1);
    }
}

void AccessController::GetReadAccess() {
    LockWhenFree(false);
    ++m_readers;
    m_mutex.Unlock();
}

void AccessController::ReleaseReadAccess() {
    MutexLock lock(m_mutex);
    --m_readers;
}

void AccessController::GetWriteAccess() {
    LockWhenFree(true);
    ++m_writers;
    m_mutex.Unlock();
}

void AccessController::ReleaseWriteAccess() {
    MutexLock lock(m_mutex);
    --m_writers;
}

} // namespace sonq
