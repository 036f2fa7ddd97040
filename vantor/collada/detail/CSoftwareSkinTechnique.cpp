/*
 * Skins vertices on the CPU, from the source mesh buffer's streams into dynamic vertex buffers
 * held by the technique, one per attribute. prepareBuffer turns the skinned streams into float
 * triples and binds them to that storage. At draw time onRender calls applySkinning, which updates
 * the palette, checks and maps each pair of streams and passes them to skinVertices. The storage
 * is shared by the buffers prepared here, each writing the vertex range of its own primitive
 * stream. A frame stamp on the buffer can spare it a second skinning in the same tick.
 */
#include "vantor/collada/detail/CSoftwareSkinTechnique.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CSkinData.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/SSkinBuffer.h"
#include "vantor/collada/SSkinState.h"
#include "vantor/collada/detail/skinVertices.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SMappedVertexStream.h"

#include <array>

namespace vantor::collada::detail {

namespace {

// The attributes software skinning writes, the point first.
constexpr std::array<uint32_t, kMaxSkinStreams> kSkinnedAttributes = {video::EVA_POSITION, video::EVA_NORMAL,
                                                                      video::EVA_TANGENT0, video::EVA_BINORMAL0};

// Whether vertices [first, end) of a stream of float triples lie inside its mapped buffer.
bool coversRange(const video::SVertexStream& stream, uint32_t first, uint32_t end) {
    if (stream.buffer == nullptr || end <= first) {
        return false;
    }
    // The last vertex needs only its 12 bytes, not a whole stride: offset 0, stride 24 and end 10
    // give 9 x 24 + 12 = 228. The 64-bit arithmetic keeps large offsets from wrapping round.
    const uint64_t last = uint64_t{stream.offset} + uint64_t{end - 1} * stream.stride + 12;
    // A stride below 12 would make neighbouring triples overlap, which does not matter when the
    // range is a single vertex.
    return stream.componentType == video::EVAVT_FLOAT && stream.componentCount >= 3 &&
           last <= stream.buffer->getSize() && (stream.stride >= 12 || end - first == 1);
}

} // namespace

bool CSoftwareSkinTechnique::isSupported(uint32_t /*attributeMask*/, uint32_t /*boneArraySize*/,
                                         uint32_t /*boneCount*/) {
    return true;
}

uint32_t CSoftwareSkinTechnique::prepareBuffer(SSkinBuffer& buffer, const scene::CMeshBuffer& source,
                                               video::IVideoDriver* driver, bool keepOff,
                                               const SBufferSettings& /*settings*/) {
    if (driver != nullptr) {
        attachSkinStreams(buffer, source, *driver);
    }
    // The skinned streams are private: float triples without storage until the driver hands some out.
    video::CVertexStreams& streams = *buffer.buffer->getVertexStreams();
    for (const uint32_t attribute : kSkinnedAttributes) {
        video::SVertexStream* stream = streams.findStream(attribute);
        if (stream == streams.end()) {
            continue;
        }
        // A stream that gets no storage below keeps this null buffer; coversRange then rejects it
        // and applySkinning passes it over.
        stream->buffer = nullptr;
        stream->offset = 0;
        stream->componentType = video::EVAVT_FLOAT;
        stream->componentCount = 3;
        stream->stride = 0;
    }
    if (m_colorMode != kNoColorGeneration) {
        video::SVertexStream* color = streams.findStream(video::EVA_COLOR0);
        if (color != streams.end()) {
            *color = video::SVertexStream{nullptr, 0, video::EVA_COLOR0, video::EVAVT_FLOAT, 4, 0};
        }
    }
    if (driver != nullptr) {
        bindSkinnedStorage(buffer, *source.getVertexStreams(), *driver);
    }
    streams.updateFlags(false);
    if (keepOff) {
        // Without keeping, applySkinning stamps the buffer with the previous tick, so each call
        // skins again.
        m_keep = false;
        return 0;
    }
    m_keep = m_keepDefault;
    return 1;
}

void CSoftwareSkinTechnique::bindSkinnedStorage(SSkinBuffer& buffer, const video::CVertexStreams& source,
                                                video::IVideoDriver& driver) {
    // Room for all source vertices and not just one buffer's range, so a vertex keeps its index in
    // the skinned streams: 1000 vertices take 12000 bytes.
    const uint32_t size = source.getVertexCount() * 12;
    video::CVertexStreams& streams = *buffer.buffer->getVertexStreams();
    for (uint32_t k = 0; k < kMaxSkinStreams; ++k) {
        video::SVertexStream* stream = streams.findStream(kSkinnedAttributes[k]);
        if (stream == streams.end() || size == 0) {
            continue;
        }
        // Storage from an earlier call is used again when it is large enough, so buffers of one
        // mesh end up writing to the same GPU buffer.
        if (m_storage[k] == nullptr || m_storage[k]->getSize() < size) {
            // The trailing parentheses zero the array, so vertices outside every skinned range
            // still have defined contents.
            m_storage[k] = driver.createBuffer(video::EBT_VERTEX, video::EBU_DYNAMIC, size, new uint8_t[size](), true);
        }
        stream->buffer = m_storage[k];
        stream->stride = 12;
    }
}

uint32_t CSoftwareSkinTechnique::onRender(uint32_t /*pass*/, uint32_t bufferIndex, video::IVideoDriver* /*driver*/,
                                          SSkinBuffer& buffer, const scene::CMeshBuffer& source) {
    applySkinning(bufferIndex, buffer, source);
    return kBufferUnprocessed;
}

void CSoftwareSkinTechnique::applySkinning(uint32_t bufferIndex, SSkinBuffer& buffer,
                                           const scene::CMeshBuffer& source) {
    const auto tick = static_cast<int32_t>(os::Timer::getFrameCounter());
    // An equal stamp means the buffer was already skinned in this tick. The index test has to come
    // before getBufferInfluences is asked for that buffer.
    if (buffer.frameStamp == tick || buffer.buffer == nullptr || m_skin == nullptr ||
        bufferIndex >= m_skin->getBufferCount()) {
        return;
    }
    updatePalette();
    const video::CPrimitiveStream& range = source.getPrimitiveStream();
    const uint32_t first = range.firstVertex;
    const uint32_t end = range.endVertex;
    const CSkinData::SBufferInfluences& influences = m_skin->getBufferInfluences(bufferIndex);
    // Checked after updatePalette, since the palette must hold at least as many matrices as the
    // influences have bones.
    if (end <= first || m_state->palette.size() < influences.getBoneCount()) {
        return;
    }
    // Influences count from the start of the range, so a span of 120 does not fit vertices 100 to
    // 200. The warning is logged once per technique, not on each draw.
    if (influences.vertexSpan > end - first) {
        if (!m_spanReported) {
            m_spanReported = true;
            os::Printer::logf(ELL_WARNING, "software skinning: the influences of buffer %u name %u vertices, the buffer "
                              "holds %u: not skinned", bufferIndex, influences.vertexSpan, end - first);
        }
        return;
    }

    const video::CVertexStreams& from = *source.getVertexStreams();
    const video::CVertexStreams& to = *buffer.buffer->getVertexStreams();
    // Pair k takes entries 2k (read) and 2k + 1 (write). The array is declared outside the loop
    // because the pointers in streams must stay valid until skinVertices has run.
    video::SMappedVertexStream mapped[2 * kMaxSkinStreams];
    SSkinStream streams[kMaxSkinStreams];
    uint32_t streamCount = 0;
    for (const uint32_t attribute : kSkinnedAttributes) {
        const video::SVertexStream* in = from.findStream(attribute);
        const video::SVertexStream* out = to.findStream(attribute);
        if (in == from.end() || out == to.end() || !coversRange(*out, first, end)) {
            continue;
        }
        // Unusable positions end the whole call, while an unusable normal, tangent or binormal is
        // merely left out. Quantized sources count as unusable, since the values are read as plain
        // floats.
        if (!coversRange(*in, first, end) || from.isQuantized(attribute)) {
            if (attribute == video::EVA_POSITION) {
                return;
            }
            continue;
        }
        if (attribute != video::EVA_POSITION && streamCount == 0) {
            return; // nothing to skin without positions
        }
        video::SMappedVertexStream& reading = mapped[2 * streamCount];
        video::SMappedVertexStream& writing = mapped[2 * streamCount + 1];
        reading.mapConst(*in, video::IBuffer::kAccessRead);
        writing.map(*out, video::IBuffer::kAccessWrite);
        if (reading.data == nullptr || writing.data == nullptr) {
            return;
        }
        // Both pointers start at the range's first vertex, as skinVertices receives only the
        // count: with first 100 and stride 12 they move on by 1200 bytes.
        streams[streamCount].source = reading.data + std::size_t{first} * in->stride;
        streams[streamCount].sourceStride = in->stride;
        streams[streamCount].destination = writing.data + std::size_t{first} * out->stride;
        streams[streamCount].destinationStride = out->stride;
        ++streamCount;
    }
    if (streamCount == 0) {
        return;
    }
    skinVertices(influences, m_state->palette.data(), end - first, streams, streamCount);
    // Reached only after skinning; the early returns leave the stamp alone, so the next call tries
    // again. The value tick - 1 cannot match the current tick, which forces a new skinning when
    // results are not kept.
    buffer.frameStamp = m_keep ? tick : tick - 1;
}

} // namespace vantor::collada::detail
