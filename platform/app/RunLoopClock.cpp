/*
 * Supplies run loops with monotonic or virtual time and decides which thread may move the virtual
 * clock. The clock and the driver counts are atomics, while sleeping loops are listed under a
 * mutex together with the dates they wait for. A loop registers through followUntil, and clock
 * steps, departing drivers and a switch to system time wake the loops concerned. Wall pacing ties
 * virtual dates to the monotonic clock by a fixed offset.
 */
#include "platform/app/RunLoopClock.h"

#include "platform/app/NSRunLoop.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>
#include <mutex>
#include <vector>

namespace platform::app {

std::atomic<bool> RunLoopClock::s_virtual{false};
std::atomic<double> RunLoopClock::s_virtualNow{0.0};
std::atomic<int> RunLoopClock::s_drivers{0};
std::atomic<int> RunLoopClock::s_wallPacing{0};
std::atomic<double> RunLoopClock::s_wallPacingOffset{0.0};
std::atomic<double> RunLoopClock::s_earliestFollower{std::numeric_limits<double>::infinity()};

namespace {

struct ClockFollower {
    NSRunLoop* loop;
    double date;
};

// The loops that sleep until the driving thread moves the clock to their date.
std::mutex& FollowerLock() {
    static std::mutex lock;
    return lock;
}

std::vector<ClockFollower>& Followers() {
    static std::vector<ClockFollower> followers;
    return followers;
}

// This thread's own share of s_drivers, which isDrivenElsewhere compares with the total.
thread_local int t_driving = 0;

double MonotonicSeconds() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double EarliestDate(const std::vector<ClockFollower>& followers) {
    double earliest = std::numeric_limits<double>::infinity();
    for (const ClockFollower& follower : followers) {
        earliest = std::min(earliest, follower.date);
    }
    return earliest;
}

} // namespace

double RunLoopClock::now() {
    if (isVirtual()) {
        return s_virtualNow.load(std::memory_order_acquire);
    }
    return MonotonicSeconds();
}

void RunLoopClock::beginWallPacing() {
    // Only the first of several overlapping begins sets the offset, so a second one can't shift
    // dates already in use. With the monotonic clock at 500 and virtual time at 20 the offset is
    // 480, and virtual date 21 falls at 501.
    if (s_wallPacing.fetch_add(1, std::memory_order_acq_rel) == 0) {
        s_wallPacingOffset.store(MonotonicSeconds() - s_virtualNow.load(std::memory_order_acquire),
                                 std::memory_order_release);
    }
}

void RunLoopClock::endWallPacing() {
    int pacing = s_wallPacing.load(std::memory_order_acquire);
    // A failed exchange reloads pacing, so the test is repeated on the current count and a surplus
    // end can't take it below zero.
    while (pacing > 0 && !s_wallPacing.compare_exchange_weak(pacing, pacing - 1, std::memory_order_acq_rel)) {
    }
}

bool RunLoopClock::isWallPaced() {
    return isVirtual() && s_wallPacing.load(std::memory_order_acquire) > 0;
}

double RunLoopClock::wallPacedNow() {
    return MonotonicSeconds() - s_wallPacingOffset.load(std::memory_order_acquire);
}

void RunLoopClock::waitForWallPacedDate(double date) {
    const double wall = date + s_wallPacingOffset.load(std::memory_order_acquire);
    if (wall <= MonotonicSeconds()) {
        return;
    }
    const double whole = std::floor(wall);
    const timespec until{static_cast<time_t>(whole), static_cast<long>((wall - whole) * 1e9)};
    // The deadline is absolute, so a sleep cut short by a signal resumes toward the same moment
    // instead of starting its full length again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

double RunLoopClock::calendarNow() {
    if (isVirtual()) {
        return kVirtualCalendarStart + s_virtualNow.load(std::memory_order_acquire);
    }
    timespec time{};
    clock_gettime(CLOCK_REALTIME, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

void RunLoopClock::useSystemTime() {
    // Switched before the wake, so a woken loop that checks the clock again finds system time and
    // doesn't go back to following.
    s_virtual.store(false, std::memory_order_release);
    wakeFollowers(true);
}

void RunLoopClock::useVirtualTime(double start) {
    // Stored before the flag, so a thread that sees virtual time switched on also sees its start.
    s_virtualNow.store(start, std::memory_order_release);
    s_virtual.store(true, std::memory_order_release);
}

void RunLoopClock::advance(double seconds) {
    if (seconds > 0.0) {
        s_virtualNow.fetch_add(seconds, std::memory_order_acq_rel);
        wakeFollowers(false);
    }
}

void RunLoopClock::advanceTo(double date) {
    double current = s_virtualNow.load(std::memory_order_acquire);
    // Only ever raises the clock: if another thread has moved it past the date meanwhile, the
    // reloaded current ends the loop and that later time stays.
    while (date > current && !s_virtualNow.compare_exchange_weak(current, date, std::memory_order_acq_rel)) {
    }
    wakeFollowers(false);
}

RunLoopClock::Driver::Driver() {
    ++t_driving;
    s_drivers.fetch_add(1, std::memory_order_acq_rel);
}

// Raising s_drivers again here would leave one driver too many, since the destructor takes away
// only one.
RunLoopClock::Driver::Driver(HandedOver) {
    // The reservation already counts among the drivers.
    ++t_driving;
}

RunLoopClock::Driver::~Driver() {
    --t_driving;
    s_drivers.fetch_sub(1, std::memory_order_acq_rel);
    // Whoever sleeps for the clock now moves it again itself.
    wakeFollowers(true);
}

bool RunLoopClock::isDrivenElsewhere() {
    // With one driver in total, the driving thread compares 1 with its own 1 and gets false, while
    // another thread compares 1 with 0 and gets true. A reservation belongs to no thread's share
    // yet, so even the thread that made it sees the clock as driven elsewhere.
    return s_drivers.load(std::memory_order_acquire) > t_driving;
}

void RunLoopClock::handOverDriving() {
    s_drivers.fetch_add(1, std::memory_order_acq_rel);
}

void RunLoopClock::withdrawHandover() {
    s_drivers.fetch_sub(1, std::memory_order_acq_rel);
    wakeFollowers(true);
}

bool RunLoopClock::followUntil(NSRunLoop& loop, double date) {
    std::lock_guard<std::mutex> hold(FollowerLock());
    std::vector<ClockFollower>& followers = Followers();
    followers.push_back({&loop, date});
    s_earliestFollower.store(std::min(s_earliestFollower.load(std::memory_order_relaxed), date));
    // Stored before the clock and the drivers are read, as the clock is stored before the followers
    // are read: a step that this check misses sees this follower.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (isVirtual() && isDrivenElsewhere() && now() < date) {
        return true;
    }
    // The lock has been held since the push, so the last entry is still this loop's own.
    followers.pop_back();
    s_earliestFollower.store(EarliestDate(followers));
    return false;
}

// Taking the lock also waits for a wake in progress, so once this returns no waker uses the loop's
// pointer any more. A registered loop must not be destroyed before that.
void RunLoopClock::stopFollowing(NSRunLoop& loop) {
    std::lock_guard<std::mutex> hold(FollowerLock());
    std::vector<ClockFollower>& followers = Followers();
    std::erase_if(followers, [&loop](const ClockFollower& follower) { return follower.loop == &loop; });
    s_earliestFollower.store(EarliestDate(followers));
}

void RunLoopClock::wakeFollowers(bool all) {
    // Pairs with the fence in followUntil: either this thread sees the new follower's date, or
    // that follower sees the moved clock and doesn't sleep.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const double reached = s_virtualNow.load(std::memory_order_acquire);
    // Most steps can end here without the lock: with the earliest follower at 5.0, a step to 4.9
    // wakes nobody.
    if (!all && s_earliestFollower.load() > reached) {
        return;
    }
    std::lock_guard<std::mutex> hold(FollowerLock());
    std::vector<ClockFollower>& followers = Followers();
    std::erase_if(followers, [all, reached](const ClockFollower& follower) {
        if (!all && follower.date > reached) {
            return false;
        }
        // Called with the follower lock held, so wakeUp must not come back into followUntil,
        // stopFollowing or wakeFollowers on this thread.
        follower.loop->wakeUp();
        return true;
    });
    // Worked out anew from the loops that remain; a date left over from a woken loop would send
    // later steps through the lock for nothing.
    s_earliestFollower.store(EarliestDate(followers));
}

} // namespace platform::app
