#pragma once

#include <cstdint>

namespace platform::audio {

// Where an output unit's frames go: 16-bit stereo interleaved frames at the unit's rate.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Prepares for frames at rate Hz; false when the sink cannot take them.
    virtual bool Open(int32_t rate) = 0;
    virtual void Write(const int16_t* frames, int32_t count) = 0;
    // Finishes what was written (a file gets its sizes).
    virtual void Close() = 0;
};

} // namespace platform::audio
