/*
 * Gives effects a default Connect, which keeps the rate even when it refuses.
 */
#include "sonq/src/MinibusEffect.h"

namespace sonq {

bool MinibusEffect::Connect(float rate, int32_t channels, int32_t flag) {
    sampleRate = rate;
    return channels == 2 && flag == 0;
}

} // namespace sonq
