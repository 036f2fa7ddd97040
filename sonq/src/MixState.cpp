#include "sonq/src/MixState.h"

#include <atomic>
#include <new>

namespace sonq {

namespace {
std::atomic<bool> s_vectorUnitAvailable{true};
} // namespace

MixState& GetMixState() {
    static MixState state;
    return state;
}

void SetMixRate(int32_t rate) {
    GetMixState().mixRate = rate;
}

void SetMixPeriod(float seconds) {
    GetMixState().mixPeriod = static_cast<int32_t>(seconds * 16384.0f);
}

void ReserveMixBuffers(int32_t frames) {
    if (frames <= 0)
        return;
    MixState& mix = GetMixState();
    const size_t values = static_cast<size_t>(frames) * 2;
    // Source frames of the largest step, the look-ahead and one zeroed frame, two samples each.
    const size_t scratch = static_cast<size_t>(((kMaxReservedStep * frames) >> 14) + 4) * 2;
    try {
        if (mix.mixBuffer.size() < values)
            mix.mixBuffer.resize(values);
        if (mix.scratch.size() < scratch)
            mix.scratch.resize(scratch);
    } catch (const std::bad_alloc&) {
        // The mix grows them itself when it can.
    }
}

void SetVectorUnitAvailable(bool available) {
    s_vectorUnitAvailable.store(available);
}

bool IsVectorUnitAvailable() {
    return s_vectorUnitAvailable.load();
}

} // namespace sonq
