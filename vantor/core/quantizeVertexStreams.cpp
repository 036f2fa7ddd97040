/*
 * Rebuilds a set of vertex streams in a new layout, turning float positions, directions and
 * texture coordinates into small integers when asked and copying the rest. A first pass checks the
 * streams, chooses their conversions and reserves their places; only then are the strides known,
 * so memory is allocated next and the data converted after that. Streams that shared a source
 * buffer share one new buffer, so interleaving survives. The scales and offsets that decode
 * positions and texture coordinates are stored in the result.
 */
#include "vantor/core/quantizeVertexStreams.h"

#include "vantor/core/computeBoundingBox.h"
#include "vantor/core/quantizeScaleOffset.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vantor::core {

namespace {

using video::CVertexStreams;
using video::IBuffer;
using video::SVertexStream;

// One new buffer replacing one source buffer: its vertex layout as streams are placed into it.
struct SBufferData {
    // Used only as the key that finds streams sharing one source buffer; it holds no reference of
    // its own.
    const IBuffer* source = nullptr;
    Ptr<IBuffer> buffer;
    // While streams are being placed this is the end of the last one, rounded up to 4, and so the
    // earliest offset for the next; step 2 makes it the final vertex stride.
    uint16_t stride = 0;
    // The largest component size placed in the buffer.
    uint16_t alignment = 0;
};

// One stream's conversion.
struct SQuantizationOpData {
    uint32_t streamIndex = 0;
    uint32_t bufferIndex = 0;
    uint16_t offset = 0;
    uint8_t targetType = 255;
    uint16_t componentCount = 0;
};

enum class EConversion { Copy, Direction, Position, ScaleOffset };

// Integer division does the rounding, so roundUp(6, 4) is 9 / 4 * 4 = 8. A multiple of 0 returns
// the value unchanged instead of dividing by zero.
constexpr uint32_t roundUp(uint32_t value, uint32_t multiple) {
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

bool isQuantizedDirection(uint32_t attribute) {
    return attribute == video::EVA_NORMAL || attribute == video::EVA_TANGENT0 || attribute == video::EVA_BINORMAL0;
}
bool isTexCoord(uint32_t attribute) {
    return attribute >= video::EVA_TEXCOORD0 && attribute <= video::EVA_TEXCOORD14;
}

// What the stream becomes. Only float data is converted; the conversion's own output type wins over the one
// asked for, so that the layout always matches what is written.
EConversion chooseConversion(const SVertexStream& stream, uint32_t asked, uint8_t& targetType,
                             uint16_t& componentCount) {
    targetType = static_cast<uint8_t>(stream.componentType);
    componentCount = stream.componentCount;
    if (asked == SQuantizeInfo::kKeepType || asked == stream.componentType ||
        stream.componentType != video::EVAVT_FLOAT) {
        return EConversion::Copy;
    }
    if (isQuantizedDirection(stream.attribute) && stream.componentCount >= 3) {
        // Bytes only when asked for; every other requested type that gets here ends up as shorts.
        // Three components are stored, so a fourth one is not carried over.
        targetType = asked == video::EVAVT_BYTE ? video::EVAVT_BYTE : video::EVAVT_SHORT;
        componentCount = 3;
        return EConversion::Direction;
    }
    if (stream.attribute == video::EVA_POSITION && stream.componentCount >= 3) {
        targetType = video::EVAVT_SHORT;
        componentCount = 3;
        return EConversion::Position;
    }
    if (isTexCoord(stream.attribute) && stream.componentCount >= 1) {
        targetType = video::EVAVT_SHORT;
        componentCount = std::min<uint16_t>(stream.componentCount, 2);
        return EConversion::ScaleOffset;
    }
    return EConversion::Copy;
}

// Whether the stream's vertices lie inside its buffer.
bool streamFits(const SVertexStream& stream, uint32_t vertexCount) {
    if (vertexCount == 0) {
        return true;
    }
    const uint64_t element =
        uint64_t(stream.componentCount) * video::getVertexAttributeValueTypeSize(stream.componentType);
    // The last vertex needs only its element, not a whole stride: offset 12, stride 20, 3 vertices
    // and an 8-byte element end at 12 + 40 + 8 = 60. The sum is 64-bit so that large counts cannot
    // wrap and pass the check.
    const uint64_t last = uint64_t(stream.offset) + uint64_t(vertexCount - 1) * stream.stride + element;
    return last <= stream.buffer->getSize();
}

// Maps components from -1..1 to -127..127 or -32767..32767, truncating toward zero: 0.5 becomes 63
// as a byte and 16383 as a short. The factor is fixed, so no scale or offset has to be recorded.
void convertDirections(const uint8_t* in, uint32_t inStride, uint8_t* out, uint32_t outStride, uint32_t count,
                       bool toBytes) {
    for (uint32_t i = 0; i < count; ++i, in += inStride, out += outStride) {
        float direction[3];
        std::memcpy(direction, in, sizeof direction);
        if (toBytes) {
            const int8_t stored[3] = {static_cast<int8_t>(direction[0] * 127.0f),
                                      static_cast<int8_t>(direction[1] * 127.0f),
                                      static_cast<int8_t>(direction[2] * 127.0f)};
            std::memcpy(out, stored, sizeof stored);
        } else {
            const int16_t stored[3] = {static_cast<int16_t>(direction[0] * 32767.0f),
                                       static_cast<int16_t>(direction[1] * 32767.0f),
                                       static_cast<int16_t>(direction[2] * 32767.0f)};
            std::memcpy(out, stored, sizeof stored);
        }
    }
}

// Texture coordinates: per axis, scale = extent / 65535 and offset = centre of the first two components' box.
video::SVertexStreamScaleOffset quantizeTexCoords(const uint8_t* in, uint32_t inStride, uint8_t* out,
                                                  uint32_t outStride, uint32_t count, uint32_t components) {
    aabbox3d<float> box;
    computeBoundingBox<float>(in, components, inStride, count, box);
    video::SVertexStreamScaleOffset slot;
    slot.scale.X = (box.MaxEdge.X - box.MinEdge.X) / 65535.0f;
    slot.scale.Y = (box.MaxEdge.Y - box.MinEdge.Y) / 65535.0f;
    slot.offset.X = (box.MinEdge.X + box.MaxEdge.X) / 2.0f;
    slot.offset.Y = (box.MinEdge.Y + box.MaxEdge.Y) / 2.0f;
    const float scales[2] = {slot.scale.X, slot.scale.Y};
    const float offsets[2] = {slot.offset.X, slot.offset.Y};
    for (uint32_t i = 0; i < count; ++i, in += inStride, out += outStride) {
        float values[2] = {};
        std::memcpy(values, in, components * sizeof(float));
        int16_t stored[2] = {};
        for (uint32_t axis = 0; axis < components; ++axis) {
            // For coordinates from 0 to 1 the offset is 0.5 and the scale 1 / 65535, so 1 gives
            // 32767.5 and stores 32767, while 0 stores -32767. An axis with no extent has scale 0;
            // it stores 0 and the offset alone restores the value.
            stored[axis] =
                scales[axis] != 0.0f ? static_cast<int16_t>((values[axis] - offsets[axis]) / scales[axis]) : 0;
        }
        std::memcpy(out, stored, components * sizeof(int16_t));
    }
    return slot;
}

} // namespace

// Returns null, before any data is converted, when a stream that has a buffer lacks client data or
// does not fit in it, or when the driver makes no buffer.
Ptr<CVertexStreams> quantizeVertexStreams(const CVertexStreams& source, const SQuantizeInfo& info,
                                          video::IVideoDriver& driver) {
    const uint32_t vertexCount = source.getVertexCount();
    std::vector<SBufferData> buffers;
    std::vector<SQuantizationOpData> ops;
    std::vector<EConversion> conversions;
    uint32_t texCoordStreams = 0;

    // 1. Place every stream with data in the new layout of its buffer.
    for (uint32_t index = 0; index < source.getStreamCount(); ++index) {
        const SVertexStream& stream = source[index];
        uint32_t asked = SQuantizeInfo::kKeepType;
        if (isTexCoord(stream.attribute)) {
            // Requested types go by the order in which texture coordinate streams occur, not by
            // attribute number. Streams without a buffer count too, as the counter moves before
            // they are skipped; streams past kTexCoordSets keep their type.
            asked = texCoordStreams < SQuantizeInfo::kTexCoordSets ? info.texCoordTypes[texCoordStreams]
                                                                   : SQuantizeInfo::kKeepType;
            ++texCoordStreams;
        } else if (isQuantizedDirection(stream.attribute)) {
            asked = info.normalType;
        } else if (stream.attribute == video::EVA_POSITION) {
            asked = info.positionType;
        }
        if (stream.buffer == nullptr || video::getVertexAttributeValueTypeSize(stream.componentType) == 0) {
            continue;
        }
        if (stream.buffer->getClientData() == nullptr || !streamFits(stream, vertexCount)) {
            return nullptr;
        }
        auto found = std::find_if(buffers.begin(), buffers.end(),
                                  [&](const SBufferData& data) { return data.source == stream.buffer.get(); });
        if (found == buffers.end()) {
            SBufferData data;
            data.source = stream.buffer.get();
            // Created empty, since its size depends on the stride, which is known only once all
            // streams are placed.
            data.buffer = driver.createBuffer(video::EBT_VERTEX, stream.buffer->getUsage(), 0, nullptr, true);
            if (data.buffer == nullptr) {
                return nullptr;
            }
            buffers.push_back(data);
            // push_back may have moved the elements, so the iterator is taken again; for the same
            // reason each op holds an index into buffers, not a pointer.
            found = buffers.end() - 1;
        }
        SQuantizationOpData op;
        op.streamIndex = index;
        op.bufferIndex = static_cast<uint32_t>(found - buffers.begin());
        conversions.push_back(chooseConversion(stream, asked, op.targetType, op.componentCount));
        const uint32_t componentSize = video::getVertexAttributeValueTypeSize(op.targetType);
        // A stream starts at a multiple of its component size, and the stride stays a multiple of
        // 4. Short positions take bytes 0 to 5 and leave stride 8, byte normals go at 8 and leave
        // 12, short texture coordinate pairs go at 12 and leave 16.
        op.offset = static_cast<uint16_t>(roundUp(found->stride, componentSize));
        found->stride = static_cast<uint16_t>(roundUp(op.offset + componentSize * op.componentCount, 4));
        found->alignment = static_cast<uint16_t>(std::max<uint32_t>(found->alignment, componentSize));
        ops.push_back(op);
    }

    // 2. Every new buffer gets owned client memory for its padded vertices.
    for (SBufferData& data : buffers) {
        // Matters for components wider than 4 bytes: with alignment 8 a stride of 12 becomes 16,
        // so that later vertices are aligned like the first.
        data.stride = static_cast<uint16_t>(roundUp(data.stride, data.alignment));
        const uint32_t size = data.stride * vertexCount;
        // The trailing parentheses zero the memory, so padding bytes between streams have a
        // defined value. With no vertices the buffer is reset to size 0 and a null pointer.
        data.buffer->reset(size, size != 0 ? new uint8_t[size]() : nullptr, true, false);
    }

    // 3. The new set has the source's attributes and vertex count.
    Ptr<CVertexStreams> result = CVertexStreams::allocate(source.getAttributeMask());
    result->setVertexCount(vertexCount);

    // 4. Convert stream by stream.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const SQuantizationOpData& op = ops[i];
        const SVertexStream& from = source[op.streamIndex];
        SBufferData& data = buffers[op.bufferIndex];
        const auto* in = static_cast<const uint8_t*>(from.buffer->map(IBuffer::kAccessRead));
        auto* out = static_cast<uint8_t*>(data.buffer->map(IBuffer::kAccessWrite));
        if (in != nullptr && out != nullptr) {
            in += from.offset;
            out += op.offset;
            switch (conversions[i]) {
            case EConversion::Copy: {
                const uint32_t bytes = op.componentCount * video::getVertexAttributeValueTypeSize(op.targetType);
                for (uint32_t v = 0; v < vertexCount; ++v) {
                    std::memcpy(out + v * data.stride, in + v * from.stride, bytes);
                }
                break;
            }
            case EConversion::Direction:
                convertDirections(in, from.stride, out, data.stride, vertexCount, op.targetType == video::EVAVT_BYTE);
                break;
            case EConversion::Position: {
                // Slot 0 holds the position's scale and offset; the reference lets
                // quantizeScaleOffset write them straight into the result.
                video::SVertexStreamScaleOffset& slot = result->getScaleOffset(0);
                quantizeScaleOffset<vector3d<short>, vector3d<float>>(out, data.stride, in, from.stride, vertexCount,
                                                                      slot.scale, slot.offset);
                result->setQuantized(video::EVA_POSITION, true);
                break;
            }
            case EConversion::ScaleOffset: {
                const video::SVertexStreamScaleOffset slot =
                    quantizeTexCoords(in, from.stride, out, data.stride, vertexCount, op.componentCount);
                // The attribute number doubles as the slot index, slot 0 being taken by positions,
                // and the test bounds that index. Only X and Y are set; the rest of the slot stays
                // as allocated.
                if (from.attribute <= result->getTexCoordSetCount()) {
                    video::SVertexStreamScaleOffset& target = result->getScaleOffset(from.attribute);
                    target.scale.X = slot.scale.X;
                    target.scale.Y = slot.scale.Y;
                    target.offset.X = slot.offset.X;
                    target.offset.Y = slot.offset.Y;
                }
                result->setQuantized(from.attribute, true);
                break;
            }
            }
        }
        SVertexStream& to = (*result)[op.streamIndex];
        to.buffer = data.buffer;
        to.offset = op.offset;
        to.componentType = op.targetType;
        to.componentCount = op.componentCount;
        to.stride = data.stride;
        result->updateSingleBufferFlag(false);
        if (out != nullptr) {
            data.buffer->unmap();
        }
        if (in != nullptr) {
            from.buffer->unmap();
        }
    }

    // 5. Device buffers get their storage made and filled now when asked.
    if (info.upload != 0) {
        // This has to follow the conversion, which writes the client memory the storage is filled
        // from. Buffers that live in client memory are passed over, as are those whose storage is
        // already up to date.
        for (SBufferData& data : buffers) {
            const bool ready = data.buffer->hasStateFlag(IBuffer::EBSF_HAS_STORAGE) &&
                               !data.buffer->hasStateFlag(IBuffer::EBSF_UPLOAD | IBuffer::EBSF_RECREATE);
            if (data.buffer->getUsage() != video::EBU_CLIENT_MEMORY && !ready) {
                data.buffer->bindImpl(7, 0);
            }
        }
    }
    return result;
}

} // namespace vantor::core
