/*
 * Turns vertex positions, normals and tangent frames into encoded light directions or sphere-map
 * coordinates, one element per vertex of the primitive range. softColorGen and softTexGen take the
 * same path: replaceGeneratedBuffer swaps the slot's buffer, the mode decides whether anything is
 * to be written, findFloat3Stream checks each needed stream and sets up a reader, and a loop fills
 * the buffer. As the buffer is replaced before the streams are checked, a failed check leaves the
 * new buffer in the slot with its contents unwritten. An empty range leaves the slot null and ends
 * in the allocation failure, so the stream checks can count on at least one vertex.
 */
#include "vantor/video/fixedGLSoftwareGeneration.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SFixedGLShaderVertexState.h"
#include "vantor/video/generateSphereMapTexCoords.h"

#include <cstring>

namespace vantor::video {

namespace {

// Marks an attribute without a stream in the attribute map; it has to agree with the value the
// map's builder uses.
constexpr uint8_t kNoGeneratedStream = 255;

// Failure texts of one stream: missing from the attribute map, not float, without a client copy.
struct SStreamRequirement {
    uint32_t attribute;
    const char* missing;
    const char* notFloat;
    const char* noClientCopy;
};

constexpr SStreamRequirement kPosition = {EVA_POSITION, "sphere map tex gen with no position stream!",
                                          "software texgen from non float position not supported",
                                          "software texgen from buffers with no client copy not supported"};
constexpr SStreamRequirement kTangent = {EVA_TANGENT0, "Tangent space colorgen need the tangent stream!",
                                         "software color from non float tangents not supported",
                                         "software color from buffers with no client copy not supported"};
constexpr SStreamRequirement kBinormal = {EVA_BINORMAL0, "Tangent space colorgen need the binormal stream!",
                                          "software color from non float binormals not supported",
                                          "software color from buffers with no client copy not supported"};
constexpr SStreamRequirement kNormal = {EVA_NORMAL, "sphere map tex gen with no normal stream!",
                                        "software texgen from non float normals not supported",
                                        "software texgen from buffers with no client copy not supported"};
constexpr const char* kOutsideBuffer = "software generation reads vertices outside their buffer";

// Three floats per vertex from the primitive stream's first vertex on, stride bytes apart.
struct SFloat3Reader {
    // Points at the first vertex of the range, not at the start of the buffer, so index 0 is
    // primitives.firstVertex.
    const uint8_t* data = nullptr;
    uint32_t stride = 0;

    // Does no bounds check: findFloat3Stream has already proved that the range fits. The copy
    // through memcpy allows offsets and strides that are not multiples of four.
    core::vector3df operator[](uint32_t vertex) const {
        float values[3];
        std::memcpy(values, data + std::size_t(vertex) * stride, sizeof values);
        return {values[0], values[1], values[2]};
    }
};

// The stream's reader, or the failure text.
const char* findFloat3Stream(const SStreamRequirement& requirement, const CVertexStreams& streams,
                             const uint8_t* attributeMap, const CPrimitiveStream& primitives, SFloat3Reader& reader) {
    const uint8_t index = attributeMap[requirement.attribute];
    // The range check has to come before streams[index], as the map may hold an index beyond this
    // set.
    if (index == kNoGeneratedStream || index >= streams.getStreamCount()) {
        return requirement.missing;
    }
    const SVertexStream& stream = streams[index];
    if (stream.componentType != EVAVT_FLOAT) {
        return requirement.notFloat;
    }
    if (stream.buffer == nullptr || stream.buffer->getClientData() == nullptr) {
        return requirement.noClientCopy;
    }
    // Packed streams may leave their stride 0.
    const uint32_t stride = stream.stride != 0 ? stream.stride : 12;
    // End of the last vertex read, in 64 bits so that large offsets cannot wrap. With offset 0,
    // stride 32 and endVertex 4 it is 3 * 32 + 12 = 108 bytes. endVertex must be at least 1, which
    // the callers ensure by stopping at an empty range.
    const uint64_t last = uint64_t(stream.offset) + uint64_t(primitives.endVertex - 1) * stride + 12;
    if (stream.componentCount < 3 || last > stream.buffer->getSize()) {
        return kOutsideBuffer;
    }
    // With firstVertex 100 and stride 32 the reader starts 3200 bytes after the stream's offset.
    reader.data = stream.buffer->getClientData() + stream.offset + std::size_t(primitives.firstVertex) * stride;
    reader.stride = stride;
    return nullptr;
}

// Releases the slot's previous buffer and allocates one of bytesPerVertex for each vertex of the primitive
// stream's range (none for an empty range); answers the vertex count.
uint32_t replaceGeneratedBuffer(void*& buffer, const CPrimitiveStream& primitives, std::size_t bytesPerVertex) {
    // The slot is cleared right after the release, so that it holds no dangling pointer when the
    // range is empty.
    core::releaseProcessBuffer(buffer);
    buffer = nullptr;
    const uint32_t count =
        primitives.endVertex > primitives.firstVertex ? primitives.endVertex - primitives.firstVertex : 0;
    if (count != 0) {
        buffer = core::allocProcessBuffer(count * bytesPerVertex);
    }
    return count;
}

// Falls back to the matrix itself when getInverse reports failure, so callers get a usable matrix
// in either case.
core::matrix4 inverseOrSelf(const core::matrix4& world) {
    core::matrix4 inverse;
    return world.getInverse(inverse) ? inverse : world;
}

// A zero vector comes back unchanged instead of being divided by zero. This happens for a vertex
// exactly at the light, which then encodes as (0.5, 0.5, 0.5).
core::vector3df normalizedOrZero(core::vector3df v) {
    const float lengthSquared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    return lengthSquared != 0.0f ? v / std::sqrt(lengthSquared) : v;
}

// Maps each component from [-1, 1] to [0, 1], so that a signed direction fits in a colour: -1
// gives 0, 0 gives 0.5 and 1 gives 1. It expects a unit or zero vector and room for four floats.
void writeEncoded(float* out, const core::vector3df& v) {
    out[0] = 0.5f + 0.5f * v.X;
    out[1] = 0.5f + 0.5f * v.Y;
    out[2] = 0.5f + 0.5f * v.Z;
    out[3] = 1.0f;
}

} // namespace

// Computes the same direction as lightAxis in softColorGen; change both together, or the constant
// colour and the per-vertex one will disagree.
SColorf encodeObjectSpaceLightDirection(const core::matrix4& world, const core::matrix4& lightTransform) {
    const core::vector3df axis(lightTransform[8], lightTransform[9], lightTransform[10]);
    const core::vector3df direction = normalizedOrZero(inverseOrSelf(world).rotateVect(axis));
    float encoded[4];
    writeEncoded(encoded, direction);
    return {encoded[0], encoded[1], encoded[2], encoded[3]};
}

bool softColorGen(uint32_t mode, const CVertexStreams& streams, const uint8_t* attributeMap,
                  const CPrimitiveStream& primitives, const core::matrix4& world, const core::matrix4& lightTransform,
                  void*& buffer) {
    const auto fail = [](const char* text) {
        os::Printer::logHint("softColorGen", text, ELL_ERROR);
        return false;
    };
    // 16 bytes are the four floats that writeEncoded stores per vertex.
    const uint32_t count = replaceGeneratedBuffer(buffer, primitives, 16);
    if (buffer == nullptr) {
        return fail("failed to allocate process buffer for color gen");
    }
    const bool pointLight = mode == SFixedGLShaderVertexState::ECGM_OBJECT_SPACE_POINT_LIGHT ||
                            mode == SFixedGLShaderVertexState::ECGM_TANGENT_SPACE_POINT_LIGHT;
    const bool tangentSpace = mode == SFixedGLShaderVertexState::ECGM_TANGENT_SPACE_DIRECTIONAL_LIGHT ||
                              mode == SFixedGLShaderVertexState::ECGM_TANGENT_SPACE_POINT_LIGHT;
    // Leaves before any stream is looked up, so modes without per-vertex work succeed even when
    // streams are absent.
    if (!pointLight && !tangentSpace) {
        return true;
    }
    const core::matrix4 toObject = inverseOrSelf(world);
    // The light is moved into object space once, so that stored positions can be used
    // untransformed. The position goes through transformVect, which includes the translation, the
    // axis below through rotateVect, which does not.
    const core::vector3df light = toObject.transformVect(lightTransform.getTranslation());
    const core::vector3df lightAxis = normalizedOrZero(
        toObject.rotateVect(core::vector3df(lightTransform[8], lightTransform[9], lightTransform[10])));
    SFloat3Reader positions, tangents, binormals, normals;
    if (pointLight) {
        if (const char* failure = findFloat3Stream(kPosition, streams, attributeMap, primitives, positions)) {
            return fail(failure);
        }
    }
    if (tangentSpace) {
        // The order tangent, binormal, normal decides which failure is logged when several streams
        // are unsuitable.
        for (const auto& [requirement, reader] :
             {std::pair{&kTangent, &tangents}, std::pair{&kBinormal, &binormals}, std::pair{&kNormal, &normals}}) {
            if (const char* failure = findFloat3Stream(*requirement, streams, attributeMap, primitives, *reader)) {
                return fail(failure);
            }
        }
    }
    auto* out = static_cast<float*>(buffer);
    for (uint32_t v = 0; v < count; ++v, out += 4) {
        // The unit vector towards the light in object space, then in the vertex's tangent frame.
        core::vector3df l = pointLight ? normalizedOrZero(light - positions[v]) : lightAxis;
        if (tangentSpace) {
            // Normalised again because the three frame vectors come straight from the streams and
            // need be neither unit length nor perpendicular.
            l = normalizedOrZero(
                core::vector3df(tangents[v].dotProduct(l), binormals[v].dotProduct(l), normals[v].dotProduct(l)));
        }
        writeEncoded(out, l);
    }
    return true;
}

bool softTexGen(uint32_t mode, const CVertexStreams& streams, const uint8_t* attributeMap,
                const CPrimitiveStream& primitives, const core::matrix4& modelView, void*& buffer) {
    const auto fail = [](const char* text) {
        os::Printer::logHint("softTexGen", text, ELL_ERROR);
        return false;
    };
    // 8 bytes are the two floats of one coordinate pair, and match the output stride passed to
    // generateSphereMapTexCoords below.
    const uint32_t count = replaceGeneratedBuffer(buffer, primitives, 8);
    if (buffer == nullptr) {
        return fail("failed to allocate process buffer for tex gen");
    }
    if (mode != SFixedGLShaderVertexState::ETGM_SPHERE_MAP) {
        return true;
    }
    SFloat3Reader positions, normals;
    if (const char* failure = findFloat3Stream(kPosition, streams, attributeMap, primitives, positions)) {
        return fail(failure);
    }
    if (const char* failure = findFloat3Stream(kNormal, streams, attributeMap, primitives, normals)) {
        return fail(failure);
    }
    // Both readers already start at the range's first vertex, so the generator counts from 0.
    // Without a normal matrix the normals are rotated by modelView and keep whatever scale it has.
    generateSphereMapTexCoords(modelView, nullptr, count, positions.data, positions.stride, normals.data,
                               normals.stride, buffer, 8);
    return true;
}

} // namespace vantor::video
