/*
 * Wraps a heap-allocated mutex in free functions; locking and unlocking skip a null handle, and
 * the thread that locks must also unlock.
 */
#include "BKXPlayer/src/Online/TrackingQueueLock.h"

TrackingQueueLockHandle* TrackingQueueLockCreate() {
    return new TrackingQueueLockHandle;
}

void TrackingQueueLockDestroy(TrackingQueueLockHandle* lock) {
    delete lock;
}

void TrackingQueueLock(TrackingQueueLockHandle* lock) {
    if (lock != nullptr) {
        lock->lock();
    }
}

void TrackingQueueUnlock(TrackingQueueLockHandle* lock) {
    if (lock != nullptr) {
        lock->unlock();
    }
}
