#include "vantor/collada/detail/skinVertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantor::collada::detail {

namespace {

// Per-thread sums, four floats per vertex and stream, so that the sums are whole vector operations.
float* scratch(std::size_t floats) {
    thread_local std::vector<float> sums;
    if (sums.size() < floats) {
        sums.resize(floats);
    }
    return sums.data();
}

inline void load3(const uint8_t* bytes, float& x, float& y, float& z) {
    float value[3];
    std::memcpy(value, bytes, sizeof(value));
    x = value[0];
    y = value[1];
    z = value[2];
}

// sum += weight x (m x (x, y, z, t)), the four rows side by side.
inline void accumulate(float* __restrict sum, const float* __restrict m, float x, float y, float z, float t,
                       float weight) {
    for (int row = 0; row < 4; ++row) {
        sum[row] += weight * (m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * t);
    }
}

template <uint32_t Count>
void skinStreams(const CSkinData::SBufferInfluences& influences, const core::matrix4* palette, uint32_t vertexCount,
                 const SSkinStream* streams, float* __restrict sums) {
    constexpr uint32_t kFloatsPerVertex = 4 * Count;
    std::fill(sums, sums + std::size_t{vertexCount} * kFloatsPerVertex, 0.0f);
    const SSkinInfluenceEntry* entries = influences.entries.data();
    const uint32_t bones = influences.getBoneCount();
    for (uint32_t bone = 0; bone < bones; ++bone) {
        const float* m = palette[bone].M;
        const uint32_t end = influences.boneStart[bone + 1];
        for (uint32_t i = influences.boneStart[bone]; i < end; ++i) {
            const uint32_t vertex = entries[i].vertex;
            const float weight = entries[i].weight;
            float* sum = sums + std::size_t{vertex} * kFloatsPerVertex;
            for (uint32_t k = 0; k < Count; ++k) {
                float x, y, z;
                load3(streams[k].source + std::size_t{vertex} * streams[k].sourceStride, x, y, z);
                accumulate(sum + 4 * k, m, x, y, z, k == 0 ? 1.0f : 0.0f, weight);
            }
        }
    }
    for (uint32_t k = 0; k < Count; ++k) {
        uint8_t* out = streams[k].destination;
        const uint32_t stride = streams[k].destinationStride;
        for (uint32_t vertex = 0; vertex < vertexCount; ++vertex) {
            std::memcpy(out + std::size_t{vertex} * stride, sums + std::size_t{vertex} * kFloatsPerVertex + 4 * k, 12);
        }
    }
}

void normalize(float (&v)[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

} // namespace

void skinVertices(const CSkinData::SBufferInfluences& influences, const core::matrix4* palette, uint32_t vertexCount,
                  const SSkinStream* streams, uint32_t streamCount) {
    float* sums = scratch(std::size_t{vertexCount} * 4 * streamCount);
    switch (streamCount) {
    case 1:
        skinStreams<1>(influences, palette, vertexCount, streams, sums);
        break;
    case 2:
        skinStreams<2>(influences, palette, vertexCount, streams, sums);
        break;
    case 3:
        skinStreams<3>(influences, palette, vertexCount, streams, sums);
        break;
    case 4:
        skinStreams<4>(influences, palette, vertexCount, streams, sums);
        break;
    default:
        break;
    }
}

void skinVerticesWithLight(const CSkinData& skin, uint32_t firstVertex, uint32_t vertexCount,
                           const core::matrix4* palette, const SSkinStream* streams, uint32_t streamCount,
                           const SSkinLight& light) {
    const uint32_t slots = skin.getWeightsPerVertex();
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex) {
        const uint32_t skinVertex = firstVertex + vertex;
        const uint8_t* bones = skin.getBoneIndices(skinVertex);
        float position[3];
        load3(streams[0].source + std::size_t{vertex} * streams[0].sourceStride, position[0], position[1], position[2]);
        float toLight[3] = {light.vector[0], light.vector[1], light.vector[2]};
        if (!light.directional) {
            for (int axis = 0; axis < 3; ++axis) {
                toLight[axis] -= position[axis];
            }
        }
        normalize(toLight);

        float sums[kMaxSkinStreams][4] = {};
        float lightSum[3] = {};
        for (uint32_t slot = 0; slot < slots; ++slot) {
            const float weight = skin.getWeight(skinVertex, slot);
            if (weight == 0.0f) {
                break;
            }
            const float* m = palette[bones[slot]].M;
            for (uint32_t k = 0; k < streamCount; ++k) {
                float x, y, z;
                load3(streams[k].source + std::size_t{vertex} * streams[k].sourceStride, x, y, z);
                accumulate(sums[k], m, x, y, z, k == 0 ? 1.0f : 0.0f, weight);
            }
            // The transposed 3x3 part takes the light vector into the bone's space.
            for (int column = 0; column < 3; ++column) {
                lightSum[column] += weight * (m[4 * column] * toLight[0] + m[4 * column + 1] * toLight[1] +
                                              m[4 * column + 2] * toLight[2]);
            }
        }
        for (uint32_t k = 0; k < streamCount; ++k) {
            std::memcpy(streams[k].destination + std::size_t{vertex} * streams[k].destinationStride, sums[k], 12);
        }
        normalize(lightSum);
        const float color[4] = {0.5f * lightSum[0] + 0.5f, 0.5f * lightSum[1] + 0.5f, 0.5f * lightSum[2] + 0.5f, 1.0f};
        std::memcpy(light.color + std::size_t{vertex} * light.colorStride, color, sizeof(color));
    }
}

} // namespace vantor::collada::detail
