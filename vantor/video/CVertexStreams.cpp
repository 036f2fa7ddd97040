#include "vantor/video/CVertexStreams.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <algorithm>
#include <bit>
#include <new>

namespace vantor::video {

namespace {

struct SDefaultFormat {
    uint8_t valueType;
    uint8_t componentCount;
};

SDefaultFormat getDefaultFormat(uint16_t attribute) {
    if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD14) {
        return {EVAVT_FLOAT, 2};
    }
    switch (attribute) {
    case EVA_COLOR0:
    case EVA_COLOR1:
    case EVA_SKIN_INDICES:
        return {EVAVT_UNSIGNED_BYTE, 4};
    case EVA_SKIN_WEIGHTS:
        return {EVAVT_FLOAT, 4};
    case EVA_INSTANCE_ID:
        return {EVAVT_UNSIGNED_BYTE, 1};
    default:
        return {EVAVT_FLOAT, 3};
    }
}

constexpr uint16_t kNoValueType = 255;

// The streams start at the first suitably aligned byte after the header.
constexpr std::size_t kHeaderSize =
    (sizeof(CVertexStreams) + alignof(SVertexStream) - 1) / alignof(SVertexStream) * alignof(SVertexStream);
static_assert(alignof(CVertexStreams::SScaleOffset) <= alignof(SVertexStream));

} // namespace

CVertexStreams::CVertexStreams(uint32_t mask, uint8_t texCoordSetCount)
    : m_mask(mask), m_texCoordSetCount(texCoordSetCount), m_streamCount(static_cast<uint8_t>(std::popcount(mask))),
      m_streams(reinterpret_cast<SVertexStream*>(reinterpret_cast<unsigned char*>(this) + kHeaderSize)) {
    SVertexStream* stream = m_streams;
    for (uint16_t id = 0; id < 32; ++id) {
        if ((mask & (1u << id)) != 0) {
            new (stream) SVertexStream{nullptr, 0, id, kNoValueType, 0, 0};
            ++stream;
        }
    }
    auto* slots = reinterpret_cast<SScaleOffset*>(end());
    for (uint32_t slot = 0; slot <= texCoordSetCount; ++slot) {
        new (slots + slot) SScaleOffset{};
    }
}

CVertexStreams::~CVertexStreams() {
    for (SVertexStream& stream : *this) {
        stream.~SVertexStream();
    }
}

Ptr<CVertexStreams> CVertexStreams::create(uint32_t mask, uint8_t texCoordSetCount) {
    const std::size_t size = kHeaderSize + sizeof(SVertexStream) * static_cast<std::size_t>(std::popcount(mask)) +
                             sizeof(SScaleOffset) * (std::size_t{texCoordSetCount} + 1);
    void* block = ::operator new(size);
    return Ptr<CVertexStreams>(new (block) CVertexStreams(mask, texCoordSetCount));
}

Ptr<CVertexStreams> CVertexStreams::allocate(uint32_t mask) {
    mask |= 1;
    return create(mask, static_cast<uint8_t>(std::popcount(mask & 0xFFFEu)));
}

Ptr<CVertexStreams> CVertexStreams::allocateWithTexCoords(uint32_t texCoordCount, uint32_t mask) {
    texCoordCount = std::min(texCoordCount, 15u);
    mask &= ~(1u | 0x40000000u | 0x80000000u);
    mask |= 1u;
    for (uint32_t set = 0; set < texCoordCount; ++set) {
        mask |= 1u << (EVA_TEXCOORD0 + set);
    }
    return create(mask, static_cast<uint8_t>(texCoordCount));
}

void CVertexStreams::drop() const {
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        auto* self = const_cast<CVertexStreams*>(this);
        self->~CVertexStreams();
        ::operator delete(self);
    }
}

const SVertexStream* CVertexStreams::findStream(uint16_t id, const SVertexStream* first) const {
    const SVertexStream* stream = first != nullptr ? first : begin();
    while (stream != end() && stream->attribute < id) {
        ++stream;
    }
    return stream != end() && stream->attribute == id ? stream : end();
}

uint16_t CVertexStreams::setBufferForStreams(const Ptr<IBuffer>& buffer, uint32_t mask, bool keepOthers,
                                             bool forceNotSingle) {
    uint16_t total = 0;
    for (SVertexStream& stream : *this) {
        if ((mask & (1u << stream.attribute)) != 0) {
            const SDefaultFormat format = getDefaultFormat(stream.attribute);
            stream.buffer = buffer;
            stream.offset = total;
            stream.componentType = format.valueType;
            stream.componentCount = format.componentCount;
            total = static_cast<uint16_t>(total +
                                          format.componentCount * getVertexAttributeValueTypeSize(format.valueType));
        } else if (!keepOthers) {
            stream = SVertexStream{nullptr, 0, stream.attribute, kNoValueType, 0, 0};
        }
    }
    for (SVertexStream& stream : *this) {
        if ((mask & (1u << stream.attribute)) != 0) {
            stream.stride = total;
        }
    }
    if (!keepOthers) {
        m_flags |= EVSF_SINGLE_BUFFER;
    } else {
        updateSingleBufferFlag(forceNotSingle);
    }
    return total;
}

void CVertexStreams::updateSingleBufferFlag(bool forceNotSingle) {
    if (forceNotSingle) {
        m_flags &= static_cast<uint16_t>(~EVSF_SINGLE_BUFFER);
        return;
    }
    m_flags |= EVSF_SINGLE_BUFFER;
    const IBuffer* previous = nullptr;
    for (const SVertexStream& stream : *this) {
        if (stream.buffer != nullptr && previous != nullptr && stream.buffer.get() != previous) {
            m_flags &= static_cast<uint16_t>(~EVSF_SINGLE_BUFFER);
            return;
        }
        previous = stream.buffer.get();
    }
}

} // namespace vantor::video
