/*
 * Exercises the locking primitives from real threads: mutual exclusion, re-entry by the owner,
 * timeouts and wake-ups. Contention is created by short-lived threads that are joined before their
 * results are checked, so plain captured variables suffice in most places. Timed checks use a
 * lower bound slightly under the requested wait and, where there is an upper one, a very generous
 * limit.
 */
#include "bkf/Condition.h"
#include "bkf/Mutex.h"
#include "bkf/ReadWriteLock.h"
#include "bkf/Semaphore.h"
#include "bkf/SpinLock.h"
#include "bkf/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, with the fraction cut off: 149.9 ms counts as 149.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(SpinLock, SerialisesIncrementsFromManyThreads) {
    bkf::SpinLock lock;
    // Deliberately not atomic: only the lock protects it, so two threads inside at once could lose
    // an increment and end below 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                bkf::ScopedLock<bkf::SpinLock> hold(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 80000);
    EXPECT_FALSE(lock.IsLocked());
}

TEST(SpinLock, UnlockingAnUnlockedLockLeavesItUnlocked) {
    bkf::SpinLock lock;
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
    lock.Lock();
    EXPECT_TRUE(lock.IsLocked());
    lock.Unlock();
    EXPECT_FALSE(lock.IsLocked());
}

// Waiters back off (spin, yield, then block in the kernel) without ever letting two threads in.
TEST(Mutex, SerialisesIncrementsFromManyThreadsInBothKinds) {
    // The constructor argument selects the kind: 0 is plain, 1 is recursive.
    for (int recursive : {0, 1}) {
        bkf::Mutex mutex(recursive);
        long counter = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    bkf::ScopedLock<bkf::Mutex> hold(mutex);
                    ++counter;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(counter, 80000) << (recursive ? "recursive" : "plain");
        // Succeeds only if the worker threads have released every hold they took.
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }
}

TEST(Mutex, RecursiveMutexCanBeTakenTwiceByItsOwner) {
    bkf::Mutex mutex(1);
    mutex.Lock();
    // On the owning thread TryLock counts as a second take, so two Unlock calls must follow.
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
}

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt) {
    bkf::Mutex mutex(0);
    mutex.Lock();
    // Starts as true so that false can only come from the other thread. The join orders that write
    // before the check.
    bool taken = true;
    std::thread other([&] { taken = mutex.TryLock(); });
    other.join();
    EXPECT_FALSE(taken);
    mutex.Unlock();
}

TEST(Condition, TimedWaitWithoutSignalReturnsFalseAfterTheTimeout) {
    bkf::Mutex mutex(0);
    bkf::Condition condition;
    // Ties the condition to the mutex, which the caller holds around each Wait and which is held
    // again when Wait returns.
    condition.Init(&mutex);
    mutex.Lock();
    const auto start = Clock::now();
    EXPECT_FALSE(condition.Wait(150));
    const long waited = ElapsedMs(start);
    mutex.Unlock();
    EXPECT_GE(waited, 140);
    EXPECT_LT(waited, 2000);
}

TEST(Condition, WaitWithoutLimitReturnsTrueWhenSignalled) {
    bkf::Mutex mutex(0);
    bkf::Condition condition;
    condition.Init(&mutex);
    bool ready = false;
    std::thread signaller([&] {
        mutex.Lock();
        ready = true;
        condition.Signal();
        mutex.Unlock();
    });
    mutex.Lock();
    bool woken = true;
    // The signaller may run before or after this thread gets the mutex. If it was first, ready is
    // already true and the loop is skipped, leaving woken at its initial true; otherwise Wait(0),
    // which has no time limit, must let go of the mutex for the signaller to enter. The loop also
    // covers a wake-up without ready set.
    while (!ready) {
        woken = condition.Wait(0);
    }
    mutex.Unlock();
    signaller.join();
    EXPECT_TRUE(woken);
}

TEST(ReadWriteLock, WriteOwnerTakesWriteAndReadAgainWithoutWaiting) {
    bkf::ReadWriteLock lock;
    lock.Init();
    ASSERT_TRUE(lock.LockWrite(0));
    EXPECT_TRUE(lock.LockWrite(100));
    EXPECT_TRUE(lock.LockRead(100));
    // Every nested take is counted, so each needs its own unlock: two for writing and one for
    // reading.
    EXPECT_EQ(lock.GetWriterCount(), 2);
    EXPECT_EQ(lock.GetReaderCount(), 1);

    // Another thread stays out until the writer count returns to 0 and the owner's read lock is gone.
    lock.UnlockWrite();
    // The writer count is now 0 but the reader count is still 1, and that alone makes the other
    // thread's LockWrite(50) time out.
    lock.UnlockWrite();
    bool otherGotWrite = true;
    std::thread other([&] { otherGotWrite = lock.LockWrite(50); });
    other.join();
    EXPECT_FALSE(otherGotWrite);
    lock.UnlockRead();
    // The thread that gets the write lock also releases it, because the lock belongs to the thread
    // that took it.
    std::thread after([&] {
        otherGotWrite = lock.LockWrite(1000);
        if (otherGotWrite) {
            lock.UnlockWrite();
        }
    });
    after.join();
    EXPECT_TRUE(otherGotWrite);
}

TEST(ReadWriteLock, WriteTimesOutWhileAReaderHoldsItAndCountsStayUnchanged) {
    bkf::ReadWriteLock lock;
    lock.Init();
    ASSERT_TRUE(lock.LockRead(0));
    bool gotWrite = true;
    const auto start = Clock::now();
    std::thread writer([&] { gotWrite = lock.LockWrite(100); });
    writer.join();
    EXPECT_FALSE(gotWrite);
    EXPECT_GE(ElapsedMs(start), 90);
    // A writer that gave up must leave no trace in the counts, or later callers would wait for a
    // holder that does not exist.
    EXPECT_EQ(lock.GetReaderCount(), 1);
    EXPECT_EQ(lock.GetWriterCount(), 0);
    lock.UnlockRead();
}

// A second reader on another thread gets in beside the first, but with a writer inside a reader
// times out after 50 ms.
TEST(ReadWriteLock, ReadersShareTheLockAndWaitForAWriter) {
    bkf::ReadWriteLock lock;
    lock.Init();
    ASSERT_TRUE(lock.LockRead(0));
    bool secondReader = false;
    std::thread reader([&] {
        secondReader = lock.LockRead(100);
        if (secondReader) {
            lock.UnlockRead();
        }
    });
    reader.join();
    EXPECT_TRUE(secondReader);
    lock.UnlockRead();

    ASSERT_TRUE(lock.LockWrite(0));
    bool readerDuringWrite = true;
    std::thread blocked([&] { readerDuringWrite = lock.LockRead(50); });
    blocked.join();
    EXPECT_FALSE(readerDuringWrite);
    lock.UnlockWrite();
}

TEST(ReadWriteLock, ScopedGuardsHoldTheLockForTheirScope) {
    bkf::ReadWriteLock lock;
    lock.Init();
    {
        bkf::ScopedReadLock read(lock);
        bkf::ScopedReadLock shared(lock);
        EXPECT_EQ(lock.GetReaderCount(), 2);
        bool otherGotWrite = true;
        // The temporary thread is joined in the same statement, so its attempt is over before the
        // result is read and while the guards still hold the lock.
        std::thread([&] { otherGotWrite = lock.LockWrite(20); }).join();
        EXPECT_FALSE(otherGotWrite);
    }
    EXPECT_EQ(lock.GetReaderCount(), 0);
    {
        bkf::ScopedWriteLock write(lock);
        bkf::ScopedWriteLock again(lock); // the write owner takes it again without waiting
        EXPECT_EQ(lock.GetWriterCount(), 2);
        bool otherGotRead = true;
        std::thread([&] { otherGotRead = lock.LockRead(20); }).join();
        EXPECT_FALSE(otherGotRead);
    }
    // Leaving the block ran both guards' destructors, taking the count from 2 to 0; the thread
    // below confirms that the lock can really be taken.
    EXPECT_EQ(lock.GetWriterCount(), 0);
    bool otherGotWrite = false;
    std::thread([&] {
        otherGotWrite = lock.LockWrite(1000);
        if (otherGotWrite) {
            lock.UnlockWrite();
        }
    }).join();
    EXPECT_TRUE(otherGotWrite);
}

TEST(Semaphore, FullSemaphoreRefusesSignalAndSecondWaitBlocksUntilSignalled) {
    // Starts full, with a count of 1 and room for 1: Signal has nowhere to go and returns -1, and
    // the first Wait takes the count to 0 without blocking.
    bkf::Semaphore semaphore(1, 1);
    EXPECT_EQ(semaphore.Signal(), -1);
    EXPECT_EQ(semaphore.Wait(), 0);

    std::atomic<bool> secondWaitReturned{false};
    std::thread waiter([&] {
        semaphore.Wait();
        secondWaitReturned = true;
    });
    // Gives the waiter time to reach its Wait. If it has not started by then the flag is still
    // false, so a slow machine cannot fail the check. The flag is atomic because it is read while
    // the waiter runs.
    bkf::Thread::SleepMs(30);
    EXPECT_FALSE(secondWaitReturned.load());
    EXPECT_EQ(semaphore.Signal(), 0);
    waiter.join();
    EXPECT_TRUE(secondWaitReturned.load());
}

// A sleep of 0 only yields; it must not be taken for "forever". The bound is far above any scheduling
// delay of a loaded machine, so the test checks the behaviour, not the machine's speed.
TEST(Thread, SleepOfZeroReturnsPromptly) {
    const auto start = Clock::now();
    bkf::Thread::SleepMs(0);
    EXPECT_LT(ElapsedMs(start), 5000);
}

} // namespace
