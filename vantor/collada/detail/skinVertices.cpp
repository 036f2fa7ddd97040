/*
 * Skins the vertex streams of a mesh buffer on the processor, in one of two loop orders.
 * skinVertices goes bone by bone over influence lists and adds into the destinations, so it clears
 * them first and leaves the arithmetic to a kernel picked by stream count and strides.
 * skinVerticesWithLight goes vertex by vertex, sums in local arrays and stores each result once,
 * along with a light vector as a colour. In both, stream 0 is transformed as points and the others
 * as directions.
 */
#include "vantor/collada/detail/skinVertices.h"

#include "vantor/collada/detail/skinKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantor::collada::detail {

namespace {

// Copies through memcpy because a byte address with a free stride need not be aligned for float.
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
    // Column c of the matrix starts at m[4 * c], so the translation is m[12] to m[14], and t = 0
    // switches it off for directions.
    for (int row = 0; row < 4; ++row) {
        sum[row] += weight * (m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * t);
    }
}

// Per-thread room for a direction stream that no buffer receives (three streams run the four-stream kernel).
uint8_t* discardedStream(std::size_t bytes) {
    // The room only grows, so a returned pointer holds until the same thread asks for more bytes
    // than before.
    thread_local std::vector<uint8_t> room;
    if (room.size() < bytes) {
        room.resize(bytes);
    }
    return room.data();
}

bool sharesOneLayout(const SSkinStream* streams) {
    for (uint32_t k = 1; k < 4; ++k) {
        if (streams[k].sourceStride != streams[0].sourceStride ||
            streams[k].destinationStride != streams[0].destinationStride) {
            return false;
        }
    }
    return true;
}

void normalize(float (&v)[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero; dividing by its length would give NaN.
    if (length != 0.0f) {
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    }
}

} // namespace

void skinVertices(const CSkinData::SBufferInfluences& influences, const core::matrix4* palette, uint32_t vertexCount,
                  const SSkinStream* streams, uint32_t streamCount) {
    if (streamCount == 0 || streamCount > kMaxSkinStreams) {
        return;
    }
    // The kernels add to what they find, so this must come first. It runs before any source is
    // read, so a destination must not overlap a source. Only 12 bytes per element are cleared,
    // which keeps interleaved data between elements.
    for (uint32_t k = 0; k < streamCount; ++k) {
        for (uint32_t vertex = 0; vertex < vertexCount; ++vertex) {
            std::memset(streams[k].destination + std::size_t{vertex} * streams[k].destinationStride, 0, 12);
        }
    }
    SSkinFullStreams from{};
    SSkinFullDestinations to{};
    for (uint32_t k = 0; k < streamCount; ++k) {
        from.stride[k] = streams[k].sourceStride;
        from.base[k] = streams[k].source;
        to.stride[k] = streams[k].destinationStride;
        to.base[k] = streams[k].destination;
    }
    // The fourth slot reads stream 2 again, as valid input, and writes into scratch memory.
    if (streamCount == 3) {
        from.stride[3] = from.stride[2];
        from.base[3] = from.base[2];
        to.stride[3] = 12;
        to.base[3] = discardedStream(std::size_t{vertexCount} * 12);
    }
    // The count is tested first because sharesOneLayout reads all four streams.
    const bool shared = streamCount == 4 && sharesOneLayout(streams);
    const SSkinInfluenceEntry* entries = influences.entries.data();
    const uint32_t bones = influences.getBoneCount();
    for (uint32_t bone = 0; bone < bones; ++bone) {
        // Starts of 0, 3, 3, 5 give bone 0 entries 0 to 2, bone 1 none and bone 2 entries 3 and 4.
        const uint32_t first = influences.boneStart[bone];
        const uint32_t n = influences.boneStart[bone + 1] - first;
        // The kernels require at least one influence.
        if (n == 0) {
            continue;
        }
        const SSkinInfluenceEntry* list = entries + first;
        if (streamCount == 1) {
            skinPositions(n, palette[bone], list, from.stride[0], from.base[0], to.stride[0], to.base[0]);
        } else if (streamCount == 2) {
            skinPositionsNormals(n, palette[bone], list, from.stride[0], from.base[0], from.stride[1], from.base[1],
                                 to.stride[0], to.base[0], to.stride[1], to.base[1]);
        } else if (shared) {
            skinSharedLayout(n, palette[bone], list, from.stride[0], from.base, to.stride[0], to.base);
        } else {
            skinFull(n, palette[bone], list, from, to);
        }
    }
}

void skinVerticesWithLight(const CSkinData& skin, uint32_t firstVertex, uint32_t vertexCount,
                           const core::matrix4* palette, const SSkinStream* streams, uint32_t streamCount,
                           const SSkinLight& light) {
    const uint32_t slots = skin.getWeightsPerVertex();
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex) {
        // Only the skin data is offset: with firstVertex 100, vertex 2 uses skin vertex 102 but
        // element 2 of the streams and colours.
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
            // Weights must be packed to the front: 0.5, 0, 0.5 would use only the first.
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
                // Each component is the dot product of a matrix column with the light vector; for
                // a pure rotation the transpose is the inverse.
                lightSum[column] += weight * (m[4 * column] * toLight[0] + m[4 * column + 1] * toLight[1] +
                                              m[4 * column + 2] * toLight[2]);
            }
        }
        for (uint32_t k = 0; k < streamCount; ++k) {
            std::memcpy(streams[k].destination + std::size_t{vertex} * streams[k].destinationStride, sums[k], 12);
        }
        normalize(lightSum);
        // Maps -1..1 to 0..1: (0, 0, 1) becomes (0.5, 0.5, 1, 1), and a vertex without weights
        // gets (0.5, 0.5, 0.5, 1).
        const float color[4] = {0.5f * lightSum[0] + 0.5f, 0.5f * lightSum[1] + 0.5f, 0.5f * lightSum[2] + 0.5f, 1.0f};
        std::memcpy(light.color + std::size_t{vertex} * light.colorStride, color, sizeof(color));
    }
}

} // namespace vantor::collada::detail
