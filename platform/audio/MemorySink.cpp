/*
 * Collects samples in one static buffer shared by all instances, so Take needs no sink object.
 */
#include "platform/audio/MemorySink.h"

namespace platform::audio {

std::mutex MemorySink::s_lock;
std::vector<int16_t> MemorySink::s_samples;

void MemorySink::Write(const int16_t* frames, int32_t count) {
    if (count <= 0)
        return;
    std::lock_guard<std::mutex> hold(s_lock);
    s_samples.insert(s_samples.end(), frames, frames + 2 * count);
}

std::vector<int16_t> MemorySink::Take() {
    std::lock_guard<std::mutex> hold(s_lock);
    std::vector<int16_t> taken;
    // Swapping empties the shared buffer without copying the samples under the lock.
    taken.swap(s_samples);
    return taken;
}

} // namespace platform::audio
