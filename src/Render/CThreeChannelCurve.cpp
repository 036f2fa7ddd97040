/*
 * Loads, sizes and evaluates three independent channels of keys and values. Load, SetDefault and
 * Release set the key count and the vectors together, while a caller that changes a key count must
 * call Resize for the vectors to follow. Evaluation goes by the vectors alone and does not read
 * the key count.
 */
#include "Render/CThreeChannelCurve.h"

#include "Data/CDataStream.h"

#include <algorithm>

void CThreeChannelCurve::Load(CDataStream& stream) {
    for (SChannel& channel : m_channels) {
        channel.keyCount = stream.ReadCount(8);
        channel.keys.assign(static_cast<size_t>(channel.keyCount), 0.0f);
        channel.values.assign(static_cast<size_t>(channel.keyCount), 0.0f);
        for (int32_t i = 0; i < channel.keyCount; ++i) {
            stream.ReadFields(channel.keys[static_cast<size_t>(i)], channel.values[static_cast<size_t>(i)]);
        }
    }
}

void CThreeChannelCurve::SetDefault() {
    for (SChannel& channel : m_channels) {
        channel.keyCount = 1;
        channel.keys.assign(1, 0.0f);
        channel.values.assign(1, 0.0f);
    }
}

void CThreeChannelCurve::Resize(int channel) {
    for (int i = 0; i < kChannelCount; ++i) {
        if (channel == -1 || channel == i) {
            SChannel& c = m_channels[i];
            // A negative count must become 0 here, as the cast to size_t would turn it into a huge
            // size.
            const auto count = static_cast<size_t>(c.keyCount > 0 ? c.keyCount : 0);
            c.keys.resize(count, 0.0f);
            c.values.resize(count, 0.0f);
        }
    }
}

void CThreeChannelCurve::Release() {
    for (SChannel& channel : m_channels) {
        channel.keyCount = 0;
        channel.keys = {};
        channel.values = {};
    }
}

float CThreeChannelCurve::EvaluateChannel(const SChannel& channel, float x) {
    const size_t count = std::min(channel.keys.size(), channel.values.size());
    if (count == 0) {
        return 0.0f;
    }
    if (count < 2 || x < channel.keys[0]) {
        return channel.values[0];
    }
    // The search runs down from the last key, so of several equal keys the last one at or below x
    // is used.
    size_t j = count - 1;
    while (j > 0 && channel.keys[j] > x) {
        --j;
    }
    if (j == count - 1) {
        return channel.values[j];
    }
    const float span = channel.keys[j + 1] - channel.keys[j];
    // Written as a negation so that a NaN span is caught as well as a zero one.
    if (!(span > 0.0f)) {
        return channel.values[j];
    }
    // With keys 0 and 10, values 2 and 6 and x 2.5, this gives 2 + 0.25 * 4 = 3.
    return channel.values[j] + (x - channel.keys[j]) / span * (channel.values[j + 1] - channel.values[j]);
}

void CThreeChannelCurve::Evaluate(float x, float* out0, float* out1, float* out2) const {
    float* outputs[kChannelCount] = {out0, out1, out2};
    for (int i = 0; i < kChannelCount; ++i) {
        if (outputs[i] != nullptr) {
            *outputs[i] = EvaluateChannel(m_channels[i], x);
        }
    }
}
