/*
 * Blends a morph's geometries on the processor, straight into mapped output streams. Streams are
 * checked for format and size before they are mapped, then the sources are taken in order: the
 * first one blended overwrites the output and later ones add to it. Positions are required, while
 * normals are optional and follow along only when the first blended source supplies them.
 */
#include "vantor/collada/detail/blendMorphStreams.h"

#include "vantor/collada/weightVertices.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SMappedVertexStream.h"

#include <cmath>
#include <cstring>

namespace vantor::collada::detail {

namespace {

// The stream of the attribute when it holds float triples with a buffer that covers [first, end).
const video::SVertexStream* usableStream(const video::CVertexStreams& streams, uint32_t attribute, uint32_t first,
                                         uint32_t end) {
    const video::SVertexStream* stream = streams.findStream(attribute);
    if (stream == streams.end() || stream->buffer == nullptr || streams.isQuantized(attribute) ||
        stream->componentType != video::EVAVT_FLOAT || stream->componentCount < 3 || end <= first) {
        return nullptr;
    }
    // The last vertex needs only its 12 bytes, not a full stride: offset 0, stride 48 and end 10
    // require 9 * 48 + 12 = 444 bytes. The sum is made in 64 bits so that it cannot wrap, and end
    // - 1 is valid because empty ranges were refused above.
    const uint64_t last = uint64_t{stream->offset} + uint64_t{end - 1} * stream->stride + 12;
    return last <= stream->buffer->getSize() ? stream : nullptr;
}

// Maps a stream and answers the address of vertex first.
uint8_t* mapAt(video::SMappedVertexStream& mapping, const video::SVertexStream& stream, uint32_t access,
               uint32_t first) {
    mapping.map(stream, access);
    return mapping.data != nullptr ? mapping.data + std::size_t{first} * stream.stride : nullptr;
}

} // namespace

float getMorphBaseWeight(int32_t method, const float* targetWeights, uint32_t targetCount) {
    float weight = 1.0f;
    if (method == 0) {
        for (uint32_t i = 0; i < targetCount; ++i) {
            // Targets of 0.2 and 0.3 leave 0.5 for the base. Nothing is clamped, so targets of 0.8
            // and 0.7 give it -0.5.
            weight -= targetWeights[i];
        }
    }
    return weight;
}

bool blendMorphStreams(video::CVertexStreams& out, const SMorphSource* sources, uint32_t sourceCount, uint32_t first,
                       uint32_t end) {
    const video::SVertexStream* outPositions = usableStream(out, video::EVA_POSITION, first, end);
    if (outPositions == nullptr) {
        return false;
    }
    const uint32_t count = end - first;
    const video::SVertexStream* outNormals = usableStream(out, video::EVA_NORMAL, first, end);
    video::SMappedVertexStream writePositions;
    video::SMappedVertexStream writeNormals;
    uint8_t* positions = mapAt(writePositions, *outPositions, video::IBuffer::kAccessWrite, first);
    uint8_t* normals =
        outNormals != nullptr ? mapAt(writeNormals, *outNormals, video::IBuffer::kAccessWrite, first) : nullptr;
    if (positions == nullptr) {
        return false;
    }

    bool started = false;
    bool normalsWritten = false;
    for (uint32_t i = 0; i < sourceCount; ++i) {
        const float weight = sources[i].weight;
        // Until a source has been blended, tiny weights are passed over; afterwards only an exact
        // zero is. Negative weights count by their magnitude. The weights of skipped sources are
        // not shared out among the rest.
        if (sources[i].streams == nullptr || (started ? weight == 0.0f : std::fabs(weight) <= 1e-6f)) {
            continue;
        }
        const video::CVertexStreams& from = *sources[i].streams;
        const video::SVertexStream* inPositions = usableStream(from, video::EVA_POSITION, first, end);
        if (inPositions == nullptr) {
            continue;
        }
        video::SMappedVertexStream read;
        const uint8_t* source = mapAt(read, *inPositions, video::IBuffer::kAccessRead, first);
        if (source == nullptr) {
            continue;
        }
        // Overwriting first means the output's old contents never matter. For x values 10 and 20
        // weighted 0.4 and 0.6, it writes 4, then adds 12 to reach 16.
        const auto combine = started ? addWeightedVertex : setWeightedVertex;
        combine(positions, outPositions->stride, source, inPositions->stride, weight, count);
        // Later normals are added only onto normals already written in this call; otherwise they
        // would be summed with whatever the buffer held before.
        const video::SVertexStream* inNormals = normals != nullptr && (!started || normalsWritten)
                                                    ? usableStream(from, video::EVA_NORMAL, first, end)
                                                    : nullptr;
        if (inNormals != nullptr) {
            // This reuses the mapping object that served the positions, so the position blend has
            // to be finished by now.
            if (const uint8_t* sourceNormals = mapAt(read, *inNormals, video::IBuffer::kAccessRead, first)) {
                combine(normals, outNormals->stride, sourceNormals, inNormals->stride, weight, count);
                normalsWritten = true;
            }
        }
        // Set only after the normals, whose test above still has to see whether this is the first
        // source.
        started = true;
    }
    if (!started) {
        for (uint32_t v = 0; v < count; ++v) {
            // Clears 12 bytes per vertex rather than the whole span, since other attributes may
            // lie between the positions. Normals stay untouched.
            std::memset(positions + std::size_t{v} * outPositions->stride, 0, 12);
        }
    }
    return true;
}

} // namespace vantor::collada::detail
