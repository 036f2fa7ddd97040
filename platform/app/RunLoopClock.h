#pragma once

#include <atomic>

namespace platform::app {

class NSRunLoop;

// The time source of every run loop and timer, in seconds. System time is the monotonic clock.
// Virtual time stands still until a test steps it or a waiting run loop jumps it to the next timer,
// so a headless run or a test goes through timed work at once and in a repeatable order.
//
// A thread that runs the program's frames can drive virtual time (a Driver on its stack): while it
// does, the run loops of other threads no longer jump the clock when they wait. They sleep until the
// driving thread's own waits move the clock to their date, or until they are woken. So the main
// thread sleeps, instead of spinning through its timers, while the frames run, and its timers fire
// at the frames' pace. A thread that starts the frame thread hands driving over before it starts it
// (handOverDriving): the clock then stands still from that moment, not from whenever the new thread
// gets to run, so the time the frames start at is the same in every run.
class RunLoopClock {
public:
    static double now();
    // The calendar time in seconds since 1970 (UTC): the wall clock, or under virtual time a fixed date
    // (kVirtualCalendarStart, 2013-01-01 12:00:00 UTC: the same day in every time zone) plus the virtual
    // time, so that dates a run writes are the same in every run.
    static double calendarNow();
    static constexpr double kVirtualCalendarStart = 1357041600.0;

    static void useSystemTime();
    static void useVirtualTime(double start = 0.0);
    static bool isVirtual() { return s_virtual.load(std::memory_order_acquire); }

    // Virtual time only; a step into the past is ignored. Wakes the loops that sleep until a date the
    // clock has now reached.
    static void advance(double seconds);
    static void advanceTo(double date);

    // The calling thread drives virtual time while this lives (it has no effect under system time).
    class Driver {
    public:
        struct HandedOver {};

        Driver();
        // Takes over the driving that handOverDriving reserved for this thread.
        explicit Driver(HandedOver);
        ~Driver();
        Driver(const Driver&) = delete;
        Driver& operator=(const Driver&) = delete;
    };
    // Wall pacing: two programs that talk over a transport cannot share one virtual clock, so while a
    // transport is open (beginWallPacing to endWallPacing, counted) the frames of a virtual-time run follow
    // the monotonic wall clock from the moment pacing began: an early frame waits for it and a late one
    // catches up (waitForWallPacedDate). Session clocks, resends and time-outs then mean the same in both
    // programs, while scripted steps still land at their frames. Nothing changes under system time.
    static void beginWallPacing();
    static void endWallPacing();
    static bool isWallPaced();
    // The virtual date the wall clock has reached (meaningful while wall paced).
    static double wallPacedNow();
    // Sleeps until the wall clock reaches the virtual date (returns at once for a date already passed).
    static void waitForWallPacedDate(double date);

    // True when a thread other than the calling one drives virtual time.
    static bool isDrivenElsewhere();
    // Reserves driving for a thread about to start, which takes it over with Driver(HandedOver{}) as the
    // first thing it does; until then the clock counts as driven by it. withdrawHandover gives back a
    // reservation whose thread could not be started.
    static void handOverDriving();
    static void withdrawHandover();

private:
    friend class NSRunLoop;

    // For a loop that would wait until the date under virtual time: when another thread drives the
    // clock and it has not reached the date yet, registers the loop to be woken once it does and
    // answers true (the loop then sleeps until woken and calls stopFollowing). Answers false when the
    // loop must move the clock itself.
    static bool followUntil(NSRunLoop& loop, double date);
    static void stopFollowing(NSRunLoop& loop);
    static void wakeFollowers(bool all);

    static std::atomic<bool> s_virtual;
    static std::atomic<double> s_virtualNow;
    static std::atomic<int> s_drivers;
    static std::atomic<int> s_wallPacing;
    // Wall-clock seconds minus virtual seconds when pacing began.
    static std::atomic<double> s_wallPacingOffset;
    // The earliest date a follower sleeps until (infinity for none): a step of the clock that does not
    // reach it touches nothing else.
    static std::atomic<double> s_earliestFollower;
};

} // namespace platform::app
