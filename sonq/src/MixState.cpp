#include "sonq/src/MixState.h"

#include <atomic>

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

void SetVectorUnitAvailable(bool available) {
    s_vectorUnitAvailable.store(available);
}

bool IsVectorUnitAvailable() {
    return s_vectorUnitAvailable.load();
}

} // namespace sonq
