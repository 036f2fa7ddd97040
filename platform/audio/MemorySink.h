#pragma once

#include "platform/audio/AudioSink.h"

#include <mutex>
#include <vector>

namespace platform::audio {

// Keeps every frame written, for tests to read back (TakeMemoryOutput).
class MemorySink : public AudioSink {
public:
    bool Open(int32_t /*rate*/) override { return true; }
    void Write(const int16_t* frames, int32_t count) override;
    void Close() override {}

    // The samples written since the last take.
    static std::vector<int16_t> Take();

private:
    static std::mutex s_lock;
    static std::vector<int16_t> s_samples;
};

} // namespace platform::audio
