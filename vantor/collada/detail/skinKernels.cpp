#include "vantor/collada/detail/skinKernels.h"

#include "vantor/core/detail/Float4.h"

#include <cstddef>
#include <cstring>

namespace vantor::collada::detail {

namespace {

using core::detail::Float2;
using core::detail::Float4;

// Influences run four at a time, one per lane: x, y and z of four elements in three vectors, so that a
// multiply-add serves four influences. Gathering the elements into lanes and adding the results back costs
// shuffles, but far fewer operations than transforming each element on its own.
struct SLanes {
    Float4 x, y, z;
};

// The bone's elements 0-2, 4-6, 8-10 and 12-14, each in all four lanes; made once per call.
struct SBoneLanes {
    Float4 m[12];

    explicit SBoneLanes(const core::matrix4& bone) {
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 3; ++row) {
                const float value = bone.M[column * 4 + row];
                m[column * 3 + row] = Float4{value, value, value, value};
            }
        }
    }
};

// An element is read and written as two overlapping float pairs, (x, y) and (y, z): whole 8-byte moves in
// place of a 16-byte one, which would touch the float after z (not ours to write, and past the end of the
// buffer for the last element).
inline Float2 load2(const uint8_t* bytes) {
    Float2 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline void store2(uint8_t* bytes, Float2 value) {
    std::memcpy(bytes, &value, sizeof value);
}

inline Float4 join(Float2 low, Float2 high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3);
}

inline Float2 lowHalf(Float4 value) {
    return __builtin_shufflevector(value, value, 0, 1);
}

inline Float2 highHalf(Float4 value) {
    return __builtin_shufflevector(value, value, 2, 3);
}

inline SLanes gather(const uint8_t* e0, const uint8_t* e1, const uint8_t* e2, const uint8_t* e3) {
    const Float4 xy01 = join(load2(e0), load2(e1));
    const Float4 xy23 = join(load2(e2), load2(e3));
    const Float4 yz01 = join(load2(e0 + 4), load2(e1 + 4));
    const Float4 yz23 = join(load2(e2 + 4), load2(e3 + 4));
    return {__builtin_shufflevector(xy01, xy23, 0, 2, 4, 6), __builtin_shufflevector(xy01, xy23, 1, 3, 5, 7),
            __builtin_shufflevector(yz01, yz23, 1, 3, 5, 7)};
}

inline void addToElement(uint8_t* element, Float2 xy, Float2 yz) {
    const Float2 newXY = load2(element) + xy;
    const Float2 newYZ = load2(element + 4) + yz;
    store2(element, newXY);
    store2(element + 4, newYZ);
}

// element i += lane i, one element after the other, so that a vertex listed twice among the four adds twice.
inline void scatterAdd(uint8_t* e0, uint8_t* e1, uint8_t* e2, uint8_t* e3, const SLanes& value) {
    const Float4 xy01 = __builtin_shufflevector(value.x, value.y, 0, 4, 1, 5);
    const Float4 xy23 = __builtin_shufflevector(value.x, value.y, 2, 6, 3, 7);
    const Float4 yz01 = __builtin_shufflevector(value.y, value.z, 0, 4, 1, 5);
    const Float4 yz23 = __builtin_shufflevector(value.y, value.z, 2, 6, 3, 7);
    addToElement(e0, lowHalf(xy01), lowHalf(yz01));
    addToElement(e1, highHalf(xy01), highHalf(yz01));
    addToElement(e2, lowHalf(xy23), lowHalf(yz23));
    addToElement(e3, highHalf(xy23), highHalf(yz23));
}

// weight x (bone x p), p a point (the translation applies) or a direction.
template <bool kPoint>
[[gnu::always_inline]] inline SLanes transform(const SBoneLanes& b, const SLanes& p, Float4 weight) {
    if constexpr (kPoint) {
        return {((b.m[0] * p.x + b.m[3] * p.y) + (b.m[6] * p.z + b.m[9])) * weight,
                ((b.m[1] * p.x + b.m[4] * p.y) + (b.m[7] * p.z + b.m[10])) * weight,
                ((b.m[2] * p.x + b.m[5] * p.y) + (b.m[8] * p.z + b.m[11])) * weight};
    } else {
        return {(b.m[0] * p.x + b.m[3] * p.y + b.m[6] * p.z) * weight,
                (b.m[1] * p.x + b.m[4] * p.y + b.m[7] * p.z) * weight,
                (b.m[2] * p.x + b.m[5] * p.y + b.m[8] * p.z) * weight};
    }
}

// The weights of four influences (8 bytes each, the weight first).
inline Float4 weightsOf(const SSkinInfluenceEntry* influences) {
    Float4 first, second;
    std::memcpy(&first, influences, sizeof first);
    std::memcpy(&second, influences + 2, sizeof second);
    return __builtin_shufflevector(first, second, 0, 2, 4, 6);
}

struct SStream {
    const uint8_t* source;
    uint32_t sourceStride;
    uint8_t* destination;
    uint32_t destinationStride;
};

// Four influences (vertices v) of one stream.
template <bool kPoint>
[[gnu::always_inline]] inline void skinFour(const SBoneLanes& bone, Float4 weights, const uint32_t (&v)[4],
                                            const SStream& s) {
    const auto from = [&](int i) { return s.source + std::size_t{v[i]} * s.sourceStride; };
    const auto to = [&](int i) { return s.destination + std::size_t{v[i]} * s.destinationStride; };
    const SLanes p = gather(from(0), from(1), from(2), from(3));
    scatterAdd(to(0), to(1), to(2), to(3), transform<kPoint>(bone, p, weights));
}

// One influence (the last n % 4), through lane 0 of the same arithmetic.
template <bool kPoint>
inline void skinOne(const SBoneLanes& bone, float weight, uint32_t vertex, const SStream& s) {
    const uint8_t* from = s.source + std::size_t{vertex} * s.sourceStride;
    float source[3];
    std::memcpy(source, from, sizeof source);
    const SLanes p{Float4{source[0]}, Float4{source[1]}, Float4{source[2]}};
    const SLanes moved = transform<kPoint>(bone, p, Float4{weight});
    uint8_t* to = s.destination + std::size_t{vertex} * s.destinationStride;
    float destination[3];
    std::memcpy(destination, to, sizeof destination);
    destination[0] += moved.x[0];
    destination[1] += moved.y[0];
    destination[2] += moved.z[0];
    std::memcpy(to, destination, sizeof destination);
}

// Every stream of an influence before the next influence; the first stream holds points when kFirstIsPoint,
// all others directions.
template <int kStreams, bool kFirstIsPoint>
void skinStreams(uint32_t n, const core::matrix4& matrix, const SSkinInfluenceEntry* influences,
                 const SStream (&streams)[kStreams]) {
    const SBoneLanes bone(matrix);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 weights = weightsOf(influences + i);
        const uint32_t v[4] = {influences[i].vertex, influences[i + 1].vertex, influences[i + 2].vertex,
                               influences[i + 3].vertex};
        skinFour<kFirstIsPoint>(bone, weights, v, streams[0]);
        for (int k = 1; k < kStreams; ++k) {
            skinFour<false>(bone, weights, v, streams[k]);
        }
    }
    for (; i < n; ++i) {
        skinOne<kFirstIsPoint>(bone, influences[i].weight, influences[i].vertex, streams[0]);
        for (int k = 1; k < kStreams; ++k) {
            skinOne<false>(bone, influences[i].weight, influences[i].vertex, streams[k]);
        }
    }
}

} // namespace

void skinPositions(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                   uint32_t sourceStride, const uint8_t* sourcePositions, uint32_t destinationStride,
                   uint8_t* destinationPositions) {
    const SStream streams[1] = {{sourcePositions, sourceStride, destinationPositions, destinationStride}};
    skinStreams<1, true>(n, bone, influences, streams);
}

void skinPositionsNormals(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                          uint32_t positionStride, const uint8_t* sourcePositions, uint32_t normalStride,
                          const uint8_t* sourceNormals, uint32_t destinationPositionStride,
                          uint8_t* destinationPositions, uint32_t destinationNormalStride,
                          uint8_t* destinationNormals) {
    const SStream streams[2] = {{sourcePositions, positionStride, destinationPositions, destinationPositionStride},
                                {sourceNormals, normalStride, destinationNormals, destinationNormalStride}};
    skinStreams<2, true>(n, bone, influences, streams);
}

void skinFull(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
              const SSkinFullStreams& source, const SSkinFullDestinations& destination) {
    skinPositionsNormals(n, bone, influences, source.stride[0], source.base[0], source.stride[1], source.base[1],
                         destination.stride[0], destination.base[0], destination.stride[1], destination.base[1]);
    const SStream directions[2] = {
        {source.base[2], source.stride[2], destination.base[2], destination.stride[2]},
        {source.base[3], source.stride[3], destination.base[3], destination.stride[3]}};
    skinStreams<2, false>(n, bone, influences, directions);
}

void skinSharedLayout(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      uint32_t sourceStride, const uint8_t* const (&sourceBases)[4], uint32_t destinationStride,
                      uint8_t* const (&destinationBases)[4]) {
    const SStream streams[4] = {{sourceBases[0], sourceStride, destinationBases[0], destinationStride},
                                {sourceBases[1], sourceStride, destinationBases[1], destinationStride},
                                {sourceBases[2], sourceStride, destinationBases[2], destinationStride},
                                {sourceBases[3], sourceStride, destinationBases[3], destinationStride}};
    skinStreams<4, true>(n, bone, influences, streams);
}

} // namespace vantor::collada::detail
