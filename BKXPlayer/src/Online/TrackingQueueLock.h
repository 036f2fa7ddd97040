#pragma once

#include <mutex>

// The tracking event queue's lock: pushes from the main thread and drains on the game thread take it.
using TrackingQueueLockHandle = std::mutex;

TrackingQueueLockHandle* TrackingQueueLockCreate();
void TrackingQueueLockDestroy(TrackingQueueLockHandle* lock);
void TrackingQueueLock(TrackingQueueLockHandle* lock);
void TrackingQueueUnlock(TrackingQueueLockHandle* lock);
