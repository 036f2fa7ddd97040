#pragma once

// How the track classes of the applier family blend, difference and interpolate their values, by value
// type: N floats (float, float[2], float[3], float[4], vector3d), N bytes (8-bit colours) and rotation
// quaternions. Values are untyped memory of kSize bytes, read and written through memcpy.

#include "vantor/collada/blendQuaternions.h"
#include "vantor/core/quaternion.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace vantor::collada::animation_track {

// A float truncated to an integer, stored as its low 8 bits (a value past the 32-bit range gives 0).
inline uint8_t truncateToLowByte(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFF);
}

// The two bits of component c in a mask of difference modes.
inline uint32_t deltaMode(uint32_t modes, int component) {
    return (modes >> (2 * component)) & 3;
}

template <class Element, int N> struct TValueArray {
    static constexpr int kSize = static_cast<int>(sizeof(Element)) * N;
    using Array = std::array<Element, N>;

    static Array load(const void* values, int index) {
        Array value;
        std::memcpy(value.data(), static_cast<const uint8_t*>(values) + kSize * index, kSize);
        return value;
    }
    static void store(const Array& value, void* out) { std::memcpy(out, value.data(), kSize); }
    static void neutral(void* out) { std::memset(out, 0, kSize); }
};

// N floats. A blend of one value is that value (its weight is not applied); of more, the weighted sum.
template <int N> struct TFloatValues : TValueArray<float, N> {
    using Base = TValueArray<float, N>;
    using typename Base::Array;
    static constexpr bool kHasDelta = true;

    static void blend(const void* values, const float* weights, int count, void* out) {
        if (count <= 0) {
            Base::neutral(out);
            return;
        }
        if (count == 1) {
            std::memmove(out, values, Base::kSize);
            return;
        }
        Array sum{};
        for (int i = 0; i < count; ++i) {
            const Array value = Base::load(values, i);
            for (int c = 0; c < N; ++c) {
                sum[c] += weights[i] * value[c];
            }
        }
        Base::store(sum, out);
    }
    static void blendAdditive(const void* values, const float* weights, int count, void* out) {
        blend(values, weights, count, out);
    }
    // v0 - v1, or (v0 - v1) + (v2 - v3) for four values.
    static float difference(const Array* v, bool four, int c) {
        return four ? (v[0][c] - v[1][c]) + (v[2][c] - v[3][c]) : v[0][c] - v[1][c];
    }
    static void delta(const void* values, int count, void* out) {
        const bool four = count == 4;
        Array v[4];
        for (int i = 0; i < (four ? 4 : 2); ++i) {
            v[i] = Base::load(values, i);
        }
        Array result;
        for (int c = 0; c < N; ++c) {
            result[c] = difference(v, four, c);
        }
        Base::store(result, out);
    }
    static void deltaMasked(const void* values, int count, uint32_t modes, void* out) {
        const bool four = count != 2;
        Array v[4];
        for (int i = 0; i < (four ? 4 : 2); ++i) {
            v[i] = Base::load(values, i);
        }
        Array result = Base::load(out, 0);
        for (int c = 0; c < N; ++c) {
            const uint32_t mode = deltaMode(modes, c);
            if (mode == 0) {
                result[c] = four ? v[2][c] : v[0][c];
            } else if (mode == 1) {
                result[c] = difference(v, four, c);
            }
        }
        Base::store(result, out);
    }
    static float lerp(float a, float b, float fraction) { return (1.0f - fraction) * a + fraction * b; }
};

// N bytes. Sums are taken in float and truncated; differences wrap modulo 256.
template <int N> struct TByteValues : TValueArray<uint8_t, N> {
    using Base = TValueArray<uint8_t, N>;
    using typename Base::Array;
    static constexpr bool kHasDelta = true;

    static void blend(const void* values, const float* weights, int count, void* out) {
        if (count <= 0) {
            Base::neutral(out);
            return;
        }
        if (count == 1) {
            std::memmove(out, values, Base::kSize);
            return;
        }
        float sum[N] = {};
        for (int i = 0; i < count; ++i) {
            const Array value = Base::load(values, i);
            for (int c = 0; c < N; ++c) {
                sum[c] += weights[i] * static_cast<float>(value[c]);
            }
        }
        Array result;
        for (int c = 0; c < N; ++c) {
            result[c] = truncateToLowByte(sum[c]);
        }
        Base::store(result, out);
    }
    static void blendAdditive(const void* values, const float* weights, int count, void* out) {
        blend(values, weights, count, out);
    }
    static uint8_t difference(const Array* v, bool four, int c) {
        const int change = four ? (v[0][c] - v[1][c]) + (v[2][c] - v[3][c]) : v[0][c] - v[1][c];
        return static_cast<uint8_t>(change & 0xFF);
    }
    static void delta(const void* values, int count, void* out) {
        const bool four = count == 4;
        Array v[4];
        for (int i = 0; i < (four ? 4 : 2); ++i) {
            v[i] = Base::load(values, i);
        }
        Array result;
        for (int c = 0; c < N; ++c) {
            result[c] = difference(v, four, c);
        }
        Base::store(result, out);
    }
    static void deltaMasked(const void* values, int count, uint32_t modes, void* out) {
        const bool four = count != 2;
        Array v[4];
        for (int i = 0; i < (four ? 4 : 2); ++i) {
            v[i] = Base::load(values, i);
        }
        Array result = Base::load(out, 0);
        for (int c = 0; c < N; ++c) {
            const uint32_t mode = deltaMode(modes, c);
            if (mode == 0) {
                result[c] = four ? v[2][c] : v[0][c];
            } else if (mode == 1) {
                result[c] = difference(v, four, c);
            }
        }
        Base::store(result, out);
    }
    static uint8_t lerp(uint8_t a, uint8_t b, float fraction) {
        return truncateToLowByte((1.0f - fraction) * static_cast<float>(a) + fraction * static_cast<float>(b));
    }
};

// Rotations. A blend slerps each value in, by its share of the weights so far; the additive blend
// multiplies the weighted rotations in (blendQuaternions). Rotations have no differences.
struct TQuaternionValues {
    static constexpr int kSize = 16;
    static constexpr bool kHasDelta = false;

    static core::quaternion load(const void* values, int index) {
        core::quaternion value;
        std::memcpy(&value, static_cast<const uint8_t*>(values) + kSize * index, kSize);
        return value;
    }
    static void store(const core::quaternion& value, void* out) { std::memcpy(out, &value, kSize); }
    static void neutral(void* out) { store(core::quaternion(), out); }

    static void blend(const void* values, const float* weights, int count, void* out) {
        if (count <= 0) {
            neutral(out);
            return;
        }
        core::quaternion result = load(values, 0);
        float weightSoFar = weights[0];
        for (int i = 1; i < count; ++i) {
            weightSoFar += weights[i];
            // While every value so far weighs 0 the result stays as it is (0 / 0 would make it NaN).
            if (weightSoFar != 0.0f) {
                result.slerp(result, load(values, i), weights[i] / weightSoFar);
            }
        }
        store(result, out);
    }
    static void blendAdditive(const void* values, const float* weights, int count, void* out) {
        core::quaternion result;
        blendQuaternions(static_cast<const core::quaternion*>(values), weights, count, result);
        store(result, out);
    }
};

} // namespace vantor::collada::animation_track
