#pragma once

#include "lumet/SEmitterDefinition.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace lumet {

// A curve over a particle's life: keys at fractions of the life (0 to 1) with N values each, evaluated as
// straight lines between keys. The particle's own start value stands for keys 0 and 1, so a curve holds the
// start value until the time of key 1; the keys themselves are never written, so one curve serves every
// particle of its emitter.
template <int N> class CLifeCurve {
public:
    using Value = std::array<float, N>;

    CLifeCurve() = default;
    // The keys of a definition; times and values beyond the shorter list are dropped.
    explicit CLifeCurve(const SLifeCurveKeys<N>& keys) {
        const size_t count = std::min(keys.times.size(), keys.values.size());
        m_times.assign(keys.times.begin(), keys.times.begin() + static_cast<std::ptrdiff_t>(count));
        m_values.assign(keys.values.begin(), keys.values.begin() + static_cast<std::ptrdiff_t>(count));
    }

    size_t GetKeyCount() const { return m_times.size(); }
    float GetTime(size_t key) const { return m_times[key]; }
    const Value& GetValue(size_t key) const { return m_values[key]; }

    // The value at life fraction t for a particle whose start value is start.
    void Evaluate(float t, float* out, const float* start) const {
        const size_t count = m_times.size();
        if (count == 0) {
            std::copy(start, start + N, out);
            return;
        }
        const auto valueOf = [&](size_t key) { return key < 2 ? start : m_values[key].data(); };
        // The last key at or before t, searched from the end.
        size_t key = count - 1;
        while (key > 0 && m_times[key] > t) {
            --key;
        }
        if (key == count - 1 || t < m_times[0]) {
            std::copy(valueOf(key), valueOf(key) + N, out);
            return;
        }
        const float* a = valueOf(key);
        const float* b = valueOf(key + 1);
        const float span = m_times[key + 1] - m_times[key];
        const float f = span != 0.0f ? (t - m_times[key]) / span : 0.0f;
        for (int i = 0; i < N; ++i) {
            out[i] = a[i] + (b[i] - a[i]) * f;
        }
    }

private:
    std::vector<float> m_times;
    std::vector<Value> m_values;
};

// Red, green, blue, alpha on the 0 to 255 scale.
using CColorCurve = CLifeCurve<4>;
// Width, height.
using CSizeCurve = CLifeCurve<2>;
// A velocity in units per millisecond.
using CVelocityCurve = CLifeCurve<3>;

} // namespace lumet
