#pragma once

#include <cstdint>

namespace vantor::video {

// One screen's frame statistics. The rates are sampled at most every 1500 ms; the last frame's counters
// are stored at every frame end.
struct SFrameStatistics {
    static constexpr uint32_t kSampleIntervalMs = 1500;

    uint64_t lastSampleTime = 0; // ms
    uint32_t framesPerSecond = 60;
    uint32_t primitivesLastFrame = 0;
    uint32_t framesSinceSample = 0;
    uint32_t primitivesSinceSample = 0;
    uint32_t primitivesPerSecond = 0;
    uint32_t primitivesSinceStart = 0;
    uint32_t drawCalls3D = 0;
    uint32_t drawCalls2D = 0;
    uint32_t textureBinds = 0;

    // Counts a finished frame at the time now (ms) with its counters.
    void update(uint64_t now, uint32_t primitives, uint32_t calls3D, uint32_t calls2D, uint32_t binds);
    void reset() { *this = SFrameStatistics{}; }
};

} // namespace vantor::video
