#include "vantor/video/SFrameStatistics.h"

#include <cmath>

namespace vantor::video {

void SFrameStatistics::update(uint64_t now, uint32_t primitives, uint32_t calls3D, uint32_t calls2D, uint32_t binds) {
    ++framesSinceSample;
    primitivesSinceStart += primitives;
    primitivesSinceSample += primitives;
    primitivesLastFrame = primitives;
    drawCalls3D = calls3D;
    drawCalls2D = calls2D;
    textureBinds = binds;

    // The low 32 bits suffice: a sample is never older than a few seconds, and the wrap of the
    // millisecond clock after 49 days subtracts correctly.
    const uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastSampleTime);
    if (elapsed < kSampleIntervalMs) {
        return;
    }
    const float inverse = 1.0f / static_cast<float>(elapsed);
    framesPerSecond = static_cast<uint32_t>(std::ceil(static_cast<float>(framesSinceSample * 1000) * inverse));
    primitivesPerSecond = static_cast<uint32_t>(std::ceil(static_cast<float>(primitivesSinceSample * 1000) * inverse));
    framesSinceSample = 0;
    primitivesSinceSample = 0;
    lastSampleTime = now;
}

} // namespace vantor::video
