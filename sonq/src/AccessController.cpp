#include "sonq/src/AccessController.h"

#include "bkf/Thread.h"

namespace sonq {

void AccessController::GetReadAccess() {
    for (;;) {
        m_mutex.Lock();
        if (m_writers == 0) {
            break;
        }
        m_mutex.Unlock();
        bkf::Thread::SleepMs(1);
    }
    ++m_readers;
    m_mutex.Unlock();
}

void AccessController::ReleaseReadAccess() {
    MutexLock lock(m_mutex);
    --m_readers;
}

void AccessController::GetWriteAccess() {
    for (;;) {
        m_mutex.Lock();
        if (m_writers == 0 && m_readers == 0) {
            break;
        }
        m_mutex.Unlock();
        bkf::Thread::SleepMs(1);
    }
    ++m_writers;
    m_mutex.Unlock();
}

void AccessController::ReleaseWriteAccess() {
    MutexLock lock(m_mutex);
    --m_writers;
}

} // namespace sonq
