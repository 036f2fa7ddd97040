#pragma once

#include <cstdint>

namespace bkf {

// One processor pause: tells the core this is a spin-wait, so the sibling hyper-thread runs and the
// loop does not flood the memory system with reads.
inline void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How every lock and flag of the framework and the engine waits for another thread that will be done
// within moments. Each call of Wait after a failed try waits longer than the one before:
// 1. a few rounds of processor pauses, doubling each round: most holders let go within them;
// 2. then giving the processor to another ready thread: on a loaded machine the holder may be the one
//    waiting for a core;
// 3. only then sleeping. The shortest sleep the kernel grants is some 50-70 microseconds with the default
//    timer slack, hundreds of times longer than the critical sections these locks guard, so sleeping
//    early would make every short wait slow.
class Backoff {
public:
    static constexpr uint32_t kSpinRounds = 7; // 1, 2, 4 ... 64 pauses
    static constexpr uint32_t kYieldRounds = 16;

    void Wait() {
        if (m_round < kSpinRounds) {
            for (uint32_t pause = 0; pause < (1u << m_round); ++pause) {
                PauseProcessor();
            }
            ++m_round;
            return;
        }
        WaitLonger();
    }
    // True while Wait only spins; a caller that can block in the kernel instead stops spinning then.
    bool IsSpinning() const { return m_round < kSpinRounds; }
    void Reset() { m_round = 0; }

private:
    void WaitLonger();

    uint32_t m_round = 0;
};

// Waits with a Backoff until done() answers true.
template <class Condition> void SpinUntil(Condition done) {
    Backoff backoff;
    while (!done()) {
        backoff.Wait();
    }
}

} // namespace bkf
