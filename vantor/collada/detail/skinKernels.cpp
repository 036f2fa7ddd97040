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

inline Float4 load4(const uint8_t* bytes) {
    Float4 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline void store4(uint8_t* bytes, Float4 value) {
    std::memcpy(bytes, &value, sizeof value);
}

// Rows become columns: afterwards a holds the first lanes of a, b, c and d, b their second lanes, and so on.
inline void transpose(Float4& a, Float4& b, Float4& c, Float4& d) {
    const Float4 ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab01, cd01, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab01, cd01, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab23, cd23, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab23, cd23, 2, 3, 6, 7);
}

// When the four streams of a vertex lie one after the other (the usual interleaved vertex: position, normal,
// tangent, binormal, 48 bytes), a vertex is three whole 16-byte rows of four floats, none of them outside
// the four elements. Rows of four influences' vertices, transposed, give every stream's x, y and z lanes in
// two shuffles a vector, where gathering each element in 8-byte halves takes five.
//
// floats[j]: float j of the vertex, one influence a lane; stream k is floats 3k to 3k + 2.
inline void gatherVertices(const uint8_t* base, uint32_t stride, const uint32_t (&v)[4], Float4 (&floats)[12]) {
#pragma GCC unroll 3
    for (int r = 0; r < 3; ++r) {
        Float4 a = load4(base + std::size_t{v[0]} * stride + 16 * r);
        Float4 b = load4(base + std::size_t{v[1]} * stride + 16 * r);
        Float4 c = load4(base + std::size_t{v[2]} * stride + 16 * r);
        Float4 d = load4(base + std::size_t{v[3]} * stride + 16 * r);
        transpose(a, b, c, d);
        floats[4 * r] = a;
        floats[4 * r + 1] = b;
        floats[4 * r + 2] = c;
        floats[4 * r + 3] = d;
    }
}

inline bool consecutive(const uint8_t* const (&bases)[4]) {
    for (int k = 1; k < 4; ++k) {
        if (bases[k] != bases[0] + 12 * k) {
            return false;
        }
    }
    return true;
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

// All four streams consecutive on both sides: each vertex is read as three rows and written back as three.
void skinRowsToRows(uint32_t n, const core::matrix4& matrix, const SSkinInfluenceEntry* influences,
                    const uint8_t* source, uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride) {
    const SBoneLanes bone(matrix);
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Float4 weights = weightsOf(influences + i);
        const uint32_t v[4] = {influences[i].vertex, influences[i + 1].vertex, influences[i + 2].vertex,
                               influences[i + 3].vertex};
        Float4 floats[12];
        gatherVertices(source, sourceStride, v, floats);
        Float4 moved[12];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            const SLanes p{floats[3 * k], floats[3 * k + 1], floats[3 * k + 2]};
            const SLanes m = k == 0 ? transform<true>(bone, p, weights) : transform<false>(bone, p, weights);
            moved[3 * k] = m.x;
            moved[3 * k + 1] = m.y;
            moved[3 * k + 2] = m.z;
        }
        // Back to rows, then one vertex after the other, so that a vertex listed twice among the four adds twice.
#pragma GCC unroll 3
        for (int r = 0; r < 3; ++r) {
            transpose(moved[4 * r], moved[4 * r + 1], moved[4 * r + 2], moved[4 * r + 3]);
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            uint8_t* to = destination + std::size_t{v[j]} * destinationStride;
#pragma GCC unroll 3
            for (int r = 0; r < 3; ++r) {
                store4(to + 16 * r, load4(to + 16 * r) + moved[4 * r + j]);
            }
        }
    }
    for (; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            const SStream s{source + 12 * k, sourceStride, destination + 12 * k, destinationStride};
            if (k == 0) {
                skinOne<true>(bone, influences[i].weight, influences[i].vertex, s);
            } else {
                skinOne<false>(bone, influences[i].weight, influences[i].vertex, s);
            }
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define VANTOR_SKIN_WIDE 1

// Streams kFirst to kFirst + kCount - 1 (stream 0 the points) read as rows from consecutive source streams,
// each destination stream with its own base and stride; eight influences a step in 8-lane AVX vectors, the low half
// holding influences 0-3 and the high half 4-7, so that every shuffle stays within a half. The arithmetic is lane for
// lane that of the 4-lane kernels, in the same order, so both give the same floats.
using Float8 = float __attribute__((vector_size(32)));

struct SWideLanes {
    Float8 x, y, z;
};

struct SWideBone {
    Float8 m[12];
};

[[gnu::target("avx"), gnu::always_inline]] inline Float8 bothHalves(Float4 low, Float4 high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::target("avx"), gnu::always_inline]] inline Float4 lowHalf8(Float8 value) {
    return __builtin_shufflevector(value, value, 0, 1, 2, 3);
}

[[gnu::target("avx"), gnu::always_inline]] inline Float4 highHalf8(Float8 value) {
    return __builtin_shufflevector(value, value, 4, 5, 6, 7);
}

[[gnu::target("avx"), gnu::always_inline]] inline void transpose8(Float8& a, Float8& b, Float8& c, Float8& d) {
    const Float8 ab01 = __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 ab23 = __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 cd01 = __builtin_shufflevector(c, d, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 cd23 = __builtin_shufflevector(c, d, 2, 10, 3, 11, 6, 14, 7, 15);
    a = __builtin_shufflevector(ab01, cd01, 0, 1, 8, 9, 4, 5, 12, 13);
    b = __builtin_shufflevector(ab01, cd01, 2, 3, 10, 11, 6, 7, 14, 15);
    c = __builtin_shufflevector(ab23, cd23, 0, 1, 8, 9, 4, 5, 12, 13);
    d = __builtin_shufflevector(ab23, cd23, 2, 3, 10, 11, 6, 7, 14, 15);
}

template <bool kPoint>
[[gnu::target("avx"), gnu::always_inline]] inline SWideLanes transformWide(const SWideBone& b, const SWideLanes& p,
                                                                           Float8 weight) {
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

// element i += lane i for eight elements, one after the other.
[[gnu::target("avx"), gnu::always_inline]] inline void scatterAddWide(uint8_t* const (&element)[8],
                                                                      const SWideLanes& value) {
    // x0 y0 x1 y1 | x4 y4 x5 y5, and so on: the pairs of scatterAdd, four elements a half.
    const Float8 xy01 = __builtin_shufflevector(value.x, value.y, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 xy23 = __builtin_shufflevector(value.x, value.y, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 yz01 = __builtin_shufflevector(value.y, value.z, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 yz23 = __builtin_shufflevector(value.y, value.z, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float4 lowXY01 = lowHalf8(xy01), lowXY23 = lowHalf8(xy23), lowYZ01 = lowHalf8(yz01), lowYZ23 = lowHalf8(yz23);
    const Float4 highXY01 = highHalf8(xy01), highXY23 = highHalf8(xy23), highYZ01 = highHalf8(yz01),
                 highYZ23 = highHalf8(yz23);
    addToElement(element[0], lowHalf(lowXY01), lowHalf(lowYZ01));
    addToElement(element[1], highHalf(lowXY01), highHalf(lowYZ01));
    addToElement(element[2], lowHalf(lowXY23), lowHalf(lowYZ23));
    addToElement(element[3], highHalf(lowXY23), highHalf(lowYZ23));
    addToElement(element[4], lowHalf(highXY01), lowHalf(highYZ01));
    addToElement(element[5], highHalf(highXY01), highHalf(highYZ01));
    addToElement(element[6], lowHalf(highXY23), lowHalf(highYZ23));
    addToElement(element[7], highHalf(highXY23), highHalf(highYZ23));
}

template <int kFirst, int kCount>
[[gnu::target("avx")]] void skinFromRowsWide(uint32_t n, const core::matrix4& matrix,
                                             const SSkinInfluenceEntry* influences, const uint8_t* source,
                                             uint32_t sourceStride, const SStream (&streams)[kCount]) {
    constexpr int kFirstRow = 3 * kFirst / 4;
    constexpr int kRows = (3 * (kFirst + kCount) + 3) / 4 - kFirstRow;
    const SBoneLanes narrow(matrix);
    SWideBone bone;
#pragma GCC unroll 12
    for (int k = 0; k < 12; ++k) {
        bone.m[k] = bothHalves(narrow.m[k], narrow.m[k]);
    }
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const Float8 weights = bothHalves(weightsOf(influences + i), weightsOf(influences + i + 4));
        uint32_t v[8];
        const uint8_t* from[8];
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j) {
            v[j] = influences[i + j].vertex;
            from[j] = source + std::size_t{v[j]} * sourceStride;
        }
        // floats[4 * r + c]: float 4 * (kFirstRow + r) + c of each influence's vertex.
        Float8 floats[4 * kRows];
#pragma GCC unroll 4
        for (int r = 0; r < kRows; ++r) {
            const int offset = 16 * (kFirstRow + r);
            Float8 a = bothHalves(load4(from[0] + offset), load4(from[4] + offset));
            Float8 b = bothHalves(load4(from[1] + offset), load4(from[5] + offset));
            Float8 c = bothHalves(load4(from[2] + offset), load4(from[6] + offset));
            Float8 d = bothHalves(load4(from[3] + offset), load4(from[7] + offset));
            transpose8(a, b, c, d);
            floats[4 * r] = a;
            floats[4 * r + 1] = b;
            floats[4 * r + 2] = c;
            floats[4 * r + 3] = d;
        }
#pragma GCC unroll 4
        for (int k = 0; k < kCount; ++k) {
            const SStream& s = streams[k];
            const int first = 3 * (kFirst + k) - 4 * kFirstRow;
            const SWideLanes p{floats[first], floats[first + 1], floats[first + 2]};
            const SWideLanes moved =
                kFirst + k == 0 ? transformWide<true>(bone, p, weights) : transformWide<false>(bone, p, weights);
            uint8_t* to[8];
#pragma GCC unroll 8
            for (int j = 0; j < 8; ++j) {
                to[j] = s.destination + std::size_t{v[j]} * s.destinationStride;
            }
            scatterAddWide(to, moved);
        }
    }
    if (i < n) {
        skinStreams<kCount, kFirst == 0>(n - i, matrix, influences + i, streams);
    }
}

bool hasWideInstructions() {
    static const bool supported = __builtin_cpu_supports("avx");
    return supported;
}
#endif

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

namespace {

bool sourceInRows(const SSkinFullStreams& source) {
    for (int k = 1; k < 4; ++k) {
        if (source.stride[k] != source.stride[0]) {
            return false;
        }
    }
    return consecutive(source.base);
}

void splitFull(const SSkinFullStreams& source, const SSkinFullDestinations& destination, SStream (&first)[2],
               SStream (&second)[2]) {
    for (int k = 0; k < 2; ++k) {
        first[k] = {source.base[k], source.stride[k], destination.base[k], destination.stride[k]};
        second[k] = {source.base[2 + k], source.stride[2 + k], destination.base[2 + k], destination.stride[2 + k]};
    }
}

} // namespace

void skinFullBaseline(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      const SSkinFullStreams& source, const SSkinFullDestinations& destination) {
    SStream first[2], second[2];
    splitFull(source, destination, first, second);
    skinStreams<2, true>(n, bone, influences, first);
    skinStreams<2, false>(n, bone, influences, second);
}

bool canSkinFullWide() {
#if defined(VANTOR_SKIN_WIDE)
    return hasWideInstructions();
#else
    return false;
#endif
}

void skinFullWide(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                  const SSkinFullStreams& source, const SSkinFullDestinations& destination) {
#if defined(VANTOR_SKIN_WIDE)
    if (hasWideInstructions() && sourceInRows(source)) {
        SStream first[2], second[2];
        splitFull(source, destination, first, second);
        skinFromRowsWide<0, 2>(n, bone, influences, source.base[0], source.stride[0], first);
        skinFromRowsWide<2, 2>(n, bone, influences, source.base[0], source.stride[0], second);
        return;
    }
#endif
    skinFullBaseline(n, bone, influences, source, destination);
}

void skinFull(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
              const SSkinFullStreams& source, const SSkinFullDestinations& destination) {
    skinFullWide(n, bone, influences, source, destination);
}

void skinSharedLayout(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      uint32_t sourceStride, const uint8_t* const (&sourceBases)[4], uint32_t destinationStride,
                      uint8_t* const (&destinationBases)[4]) {
    const SStream streams[4] = {{sourceBases[0], sourceStride, destinationBases[0], destinationStride},
                                {sourceBases[1], sourceStride, destinationBases[1], destinationStride},
                                {sourceBases[2], sourceStride, destinationBases[2], destinationStride},
                                {sourceBases[3], sourceStride, destinationBases[3], destinationStride}};
    const uint8_t* const destinations[4] = {destinationBases[0], destinationBases[1], destinationBases[2],
                                            destinationBases[3]};
    if (consecutive(sourceBases) && consecutive(destinations)) {
        skinRowsToRows(n, bone, influences, sourceBases[0], sourceStride, destinationBases[0], destinationStride);
        return;
    }
    skinStreams<4, true>(n, bone, influences, streams);
}

} // namespace vantor::collada::detail
