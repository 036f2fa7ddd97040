#include "vantor/collada/detail/skinKernels.h"

#include "vantor/core/detail/Float4.h"

#include <cstddef>
#include <cstring>

namespace vantor::collada::detail {

namespace {

using core::detail::Float4;

// The bone's four columns, loaded once per call.
struct SBoneColumns {
    Float4 x, y, z, t;

    explicit SBoneColumns(const core::matrix4& bone)
        : x(core::detail::loadFloat4(bone.M)), y(core::detail::loadFloat4(bone.M + 4)),
          z(core::detail::loadFloat4(bone.M + 8)), t(core::detail::loadFloat4(bone.M + 12)) {}
};

// Element loads and stores of three floats: building the vector from scalars avoids a 16-byte load of bytes
// just written in smaller pieces (a store-forwarding stall on every influence).
inline Float4 load3(const uint8_t* bytes) {
    float x, y, z;
    std::memcpy(&x, bytes, 4);
    std::memcpy(&y, bytes + 4, 4);
    std::memcpy(&z, bytes + 8, 4);
    return Float4{x, y, z, 0.0f};
}

inline void store3(uint8_t* bytes, Float4 value) {
    const float x = value[0];
    const float y = value[1];
    const float z = value[2];
    std::memcpy(bytes, &x, 4);
    std::memcpy(bytes + 4, &y, 4);
    std::memcpy(bytes + 8, &z, 4);
}

// destination += weight x (bone x point)
inline void addPoint(const SBoneColumns& bone, Float4 weight, const uint8_t* source, uint8_t* destination) {
    const Float4 p = load3(source);
    const Float4 moved = bone.x * p[0] + bone.y * p[1] + bone.z * p[2] + bone.t;
    store3(destination, load3(destination) + moved * weight);
}

// destination += weight x (bone x direction)
inline void addDirection(const SBoneColumns& bone, Float4 weight, const uint8_t* source, uint8_t* destination) {
    const Float4 d = load3(source);
    const Float4 turned = bone.x * d[0] + bone.y * d[1] + bone.z * d[2];
    store3(destination, load3(destination) + turned * weight);
}

inline std::size_t offset(uint32_t vertex, uint32_t stride) {
    return std::size_t{vertex} * stride;
}

} // namespace

void skinPositions(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                   uint32_t sourceStride, const uint8_t* sourcePositions, uint32_t destinationStride,
                   uint8_t* destinationPositions) {
    const SBoneColumns columns(bone);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = influences[i].vertex;
        const Float4 w = Float4{} + influences[i].weight;
        addPoint(columns, w, sourcePositions + offset(v, sourceStride),
                 destinationPositions + offset(v, destinationStride));
    }
}

void skinPositionsNormals(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                          uint32_t positionStride, const uint8_t* sourcePositions, uint32_t normalStride,
                          const uint8_t* sourceNormals, uint32_t destinationPositionStride,
                          uint8_t* destinationPositions, uint32_t destinationNormalStride,
                          uint8_t* destinationNormals) {
    const SBoneColumns columns(bone);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = influences[i].vertex;
        const Float4 w = Float4{} + influences[i].weight;
        addPoint(columns, w, sourcePositions + offset(v, positionStride),
                 destinationPositions + offset(v, destinationPositionStride));
        addDirection(columns, w, sourceNormals + offset(v, normalStride),
                     destinationNormals + offset(v, destinationNormalStride));
    }
}

void skinFull(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
              const SSkinFullStreams& source, const SSkinFullDestinations& destination) {
    skinPositionsNormals(n, bone, influences, source.stride[0], source.base[0], source.stride[1], source.base[1],
                         destination.stride[0], destination.base[0], destination.stride[1], destination.base[1]);
    const SBoneColumns columns(bone);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = influences[i].vertex;
        const Float4 w = Float4{} + influences[i].weight;
        addDirection(columns, w, source.base[2] + offset(v, source.stride[2]),
                     destination.base[2] + offset(v, destination.stride[2]));
        addDirection(columns, w, source.base[3] + offset(v, source.stride[3]),
                     destination.base[3] + offset(v, destination.stride[3]));
    }
}

void skinSharedLayout(uint32_t n, const core::matrix4& bone, const SSkinInfluenceEntry* influences,
                      uint32_t sourceStride, const uint8_t* const (&sourceBases)[4], uint32_t destinationStride,
                      uint8_t* const (&destinationBases)[4]) {
    const SBoneColumns columns(bone);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = influences[i].vertex;
        const Float4 w = Float4{} + influences[i].weight;
        const std::size_t from = offset(v, sourceStride);
        const std::size_t to = offset(v, destinationStride);
        addPoint(columns, w, sourceBases[0] + from, destinationBases[0] + to);
        addDirection(columns, w, sourceBases[1] + from, destinationBases[1] + to);
        addDirection(columns, w, sourceBases[2] + from, destinationBases[2] + to);
        addDirection(columns, w, sourceBases[3] + from, destinationBases[3] + to);
    }
}

} // namespace vantor::collada::detail
