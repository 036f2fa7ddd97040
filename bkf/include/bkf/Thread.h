#pragma once

namespace bkf {

// The framework's thread. This first cut holds the sleep and yield services that the locks use.
class Thread {
public:
    // Sleeps the given milliseconds; 0 sleeps one microsecond.
    static void SleepMs(unsigned int milliseconds);
    static void Yield();
};

} // namespace bkf
