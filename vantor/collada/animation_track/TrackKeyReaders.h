#pragma once

// How the track classes of the applier family read their keys: whole values or one component of them, in
// the key element E (float, short or char), as rotations or angles about the track's axis, or as bytes.
// Each reader names the value type it yields (Values), the key layout the track is checked against, and
// reads key values and interpolates between two keys of the first sampler.

#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/animation_track/TrackValueTypes.h"
#include "vantor/collada/decodeTrackKeys.h"
#include "vantor/collada/interpolateQuantizedQuaternion.h"

#include <cmath>

namespace vantor::collada::animation_track {

using SKeyLayout = CAnimationTrackEx::SKeyLayout;

// N components per key: the whole value.
template <class E, int N> struct TVectorKeys {
    using Values = TFloatValues<N>;

    static SKeyLayout keyLayout() { return {N * kKeyElementBytes<E>, kQuantizedKeys<E> ? N : 0u, 0, false}; }
    static typename Values::Array decode(const STrackContext& context, int32_t key) {
        const uint8_t* bytes = getKeyValueAddress(context, 0, key);
        typename Values::Array value;
        for (int c = 0; c < N; ++c) {
            value[c] = decodeKeyComponent<E>(*context.track, bytes, c, c);
        }
        return value;
    }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        Values::store(decode(context, key), out);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        typename Values::Array value = decode(context, key0);
        const typename Values::Array end = decode(context, key1);
        for (int c = 0; c < N; ++c) {
            value[c] = Values::lerp(value[c], end[c], fraction);
        }
        Values::store(value, out);
    }
};

// One number per key for component Index of an N-component value; the other components are the track's
// default value and are not interpolated.
template <class E, int Index, int N> struct TComponentKeys {
    static_assert(Index >= 0 && Index < N);
    using Values = TFloatValues<N>;

    static SKeyLayout keyLayout() { return {kKeyElementBytes<E>, kQuantizedKeys<E> ? 1u : 0u, 4 * N, false}; }
    static float decode(const STrackContext& context, int32_t key) {
        return decodeKeyComponent<E>(*context.track, getKeyValueAddress(context, 0, key), 0, 0);
    }
    static void store(const STrackContext& context, float component, void* out) {
        typename Values::Array value;
        for (int c = 0; c < N; ++c) {
            value[c] = context.track->defaultFloat(static_cast<uint32_t>(c));
        }
        value[Index] = component;
        Values::store(value, out);
    }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        store(context, decode(context, key), out);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        store(context, Values::lerp(decode(context, key0), decode(context, key1), fraction), out);
    }
};

// Rotation quaternions (x, y, z, w); short and char keys are slerped by interpolateQuantizedQuaternion.
template <class E> struct TQuaternionKeys {
    using Values = TQuaternionValues;

    static SKeyLayout keyLayout() { return {4 * kKeyElementBytes<E>, kQuantizedKeys<E> ? 4u : 0u, 0, false}; }
    static core::quaternion decode(const STrackContext& context, int32_t key) {
        const uint8_t* bytes = getKeyValueAddress(context, 0, key);
        const STrackRecord& track = *context.track;
        return {decodeKeyComponent<E>(track, bytes, 0, 0), decodeKeyComponent<E>(track, bytes, 1, 1),
                decodeKeyComponent<E>(track, bytes, 2, 2), decodeKeyComponent<E>(track, bytes, 3, 3)};
    }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        Values::store(decode(context, key), out);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        core::quaternion value;
        if constexpr (kQuantizedKeys<E>) {
            interpolateQuantizedQuaternion<E>(context, key0, key1, fraction, value);
        } else {
            value.slerp(decode(context, key0), decode(context, key1), fraction);
        }
        Values::store(value, out);
    }
};

// One angle in radians per key, a rotation about the axis the track's default value holds (three
// floats). Angles interpolate linearly before they become rotations.
template <class E> struct TAngleKeys {
    using Values = TQuaternionValues;

    static SKeyLayout keyLayout() { return {kKeyElementBytes<E>, kQuantizedKeys<E> ? 1u : 0u, 12, false}; }
    static float decode(const STrackContext& context, int32_t key) {
        return decodeKeyComponent<E>(*context.track, getKeyValueAddress(context, 0, key), 0, 0);
    }
    static void store(const STrackContext& context, float angle, void* out) {
        const STrackRecord& track = *context.track;
        const float sine = std::sin(angle / 2.0f);
        Values::store({track.defaultFloat(0) * sine, track.defaultFloat(1) * sine, track.defaultFloat(2) * sine,
                       std::cos(angle / 2.0f)},
                      out);
    }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        store(context, decode(context, key), out);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        const float start = decode(context, key0);
        store(context, start + fraction * (decode(context, key1) - start), out);
    }
};

// N bytes per key: the whole colour.
template <int N> struct TByteKeys {
    using Values = TByteValues<N>;

    static SKeyLayout keyLayout() { return {N, 0, 0, false}; }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        std::memcpy(out, getKeyValueAddress(context, 0, key), N);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        const uint8_t* start = getKeyValueAddress(context, 0, key0);
        const uint8_t* end = getKeyValueAddress(context, 0, key1);
        typename Values::Array value;
        for (int c = 0; c < N; ++c) {
            value[c] = Values::lerp(start[c], end[c], fraction);
        }
        Values::store(value, out);
    }
};

// One byte per key for channel Index of a 4-byte colour; the other channels are the track's default
// value (four bytes).
template <int Index> struct TByteComponentKeys {
    static_assert(Index >= 0 && Index < 4);
    using Values = TByteValues<4>;

    static SKeyLayout keyLayout() { return {1, 0, 4, false}; }
    static void store(const STrackContext& context, uint8_t channel, void* out) {
        typename Values::Array value;
        std::memcpy(value.data(), context.track->defaultValue, 4);
        value[Index] = channel;
        Values::store(value, out);
    }
    static void readKey(const STrackContext& context, int32_t key, void* out) {
        store(context, *getKeyValueAddress(context, 0, key), out);
    }
    static void interpolateKeys(const STrackContext& context, int32_t key0, int32_t key1, float fraction, void* out) {
        store(context,
              Values::lerp(*getKeyValueAddress(context, 0, key0), *getKeyValueAddress(context, 0, key1), fraction),
              out);
    }
};

} // namespace vantor::collada::animation_track
