#pragma once

namespace platform::app {

// Wall-time work that a run under virtual time waits for, such as a web page on its way over the network.
// While any hold lives, the program's frames stop at the frame they have reached, so the virtual clock stands
// still: work that takes long on a busy machine takes no virtual time, and the timers and limits on the virtual
// clock (a page's connection check, a request's time-out) see the same time in every run. Whoever holds must
// end the hold in bounded wall time (a transfer with its own wall-clock time-out). In real time a hold changes
// nothing. Made and ended on any thread.
class VirtualClockHold {
public:
    VirtualClockHold();
    ~VirtualClockHold();
    VirtualClockHold(const VirtualClockHold&) = delete;
    VirtualClockHold& operator=(const VirtualClockHold&) = delete;

    // Whether any hold lives now.
    static bool anyHeld();
};

} // namespace platform::app
