#pragma once

#include <cstdint>

namespace vantor::os {

// The engine's process-wide virtual clock in milliseconds. Virtual time advances only at ticks (once per
// frame), runs at an adjustable speed and can be stopped; stops and starts nest. Used from the game thread.
class Timer {
public:
    // The source of real time in microseconds: the framework's monotonic clock, or one a test steps.
    using MicrosecondClock = uint64_t (*)();

    // Anchors the virtual clock at the current real time.
    static void initTimer();
    // Real time in milliseconds (callers use the low 32 bits).
    static uint64_t getRealTime();
    static uint64_t getMicroseconds();

    static uint32_t getTime();
    // Re-anchors at the current real time with the given virtual time.
    static void setTime(uint32_t time);
    static void stopTimer();
    static void startTimer();
    // Keeps the current virtual time and continues at the new speed; a negative speed stores 0.
    static void setSpeed(float speed);
    static float getSpeed();
    static bool isStopped();
    // The per-frame update: refreshes the real time and adds one to the frame counter.
    static void tick();
    // Frames ticked since the program started (wraps); any thread may read it.
    static uint32_t getFrameCounter();

    // Installs a real-time source; null restores the framework's monotonic clock.
    static void setClock(MicrosecondClock clock);
    // Back to the program-start state (virtual time 0, speed 1, running), anchored now.
    static void reset();
};

} // namespace vantor::os
