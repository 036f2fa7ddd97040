/*
 * Lays vertex streams, chosen by an attribute bit mask, out in packed form and ties them to the
 * buffers a CDriverBinding holds. A draw first tries reuseBinding; when that answers empty or
 * mismatch, updateBinding creates and sizes the buffers and records capacity, mask and stride for
 * the next try. releaseBinding and clearBinding let the buffers go. The layout step writes offsets
 * into the streams that the attach step then adds to, so the two have to run in that order.
 */
#include "vantor/video/processBuffers.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vantor::video {

namespace {

// Attributes from 32 up are never selected. The range test must come first, as shifting a 32-bit
// value by 32 or more is undefined.
bool selected(const SVertexStream& stream, uint32_t mask) {
    return stream.attribute < 32 && (mask & (1u << stream.attribute)) != 0;
}

} // namespace

// No streams are at hand here, so each slot from 0 is emptied and the streams are left alone.
CDriverBinding::~CDriverBinding() {
    if (bufferCount != 0) {
        releaseBinding(*this, nullptr, 0);
    }
}

uint16_t computeProcessLayout(uint32_t mask, CVertexStreams& streams) {
    uint32_t total = 0;
    for (SVertexStream& stream : streams) {
        if (selected(stream, mask)) {
            // With 4-byte components, a stream of three and then one of two get offsets 0 and 12,
            // and the stride is 20. Streams outside the mask keep their offsets and add nothing.
            // The total has to fit the 16-bit stride.
            stream.offset = total;
            total += stream.componentCount * getVertexAttributeValueTypeSize(stream.componentType);
        }
    }
    return static_cast<uint16_t>(total);
}

void attachProcessBuffer(const Ptr<IBuffer>& buffer, uint16_t stride, uint32_t byteOffset, uint32_t mask,
                         CVertexStreams& streams) {
    for (SVertexStream& stream : streams) {
        if (selected(stream, mask)) {
            stream.buffer = buffer;
            stream.stride = stride;
            // Adds to the packed offset instead of setting it: offset 12 with byteOffset 256
            // becomes 268. Attaching again without a new layout would add byteOffset a second
            // time.
            stream.offset += byteOffset;
        }
    }
    streams.setFlags(streams.getFlags() & ~CVertexStreams::EVSF_SINGLE_BUFFER);
}

Ptr<IBuffer> detachProcessBuffer(uint32_t mask, CVertexStreams& streams) {
    Ptr<IBuffer> first;
    bool found = false;
    for (SVertexStream& stream : streams) {
        if (selected(stream, mask)) {
            // A flag rather than a null test, because the first selected stream may have no
            // buffer; the answer is then null even if a later stream has one.
            if (!found) {
                first = stream.buffer;
                found = true;
            }
            stream.buffer = nullptr;
            stream.stride = 0;
        }
    }
    streams.setFlags(streams.getFlags() & ~CVertexStreams::EVSF_SINGLE_BUFFER);
    return first;
}

Ptr<IBuffer> allocateProcessBuffer(uint32_t vertexCount, uint32_t mask, CVertexStreams& streams,
                                   const detail::SReuseBufferAllocator& allocator, uint16_t& stride) {
    // On this path stride is not written either, which reuseBinding relies on.
    if (vertexCount == 0 || mask == 0) {
        return nullptr;
    }
    stride = computeProcessLayout(mask, streams);
    attachProcessBuffer(allocator.buffer, stride, 0, mask, streams);
    return allocator.buffer;
}

uint32_t updateBinding(CDriverBinding& binding, uint32_t vertexCount, uint32_t mask, CVertexStreams& streams,
                       E_BUFFER_USAGE usage, uint32_t count, bool clientMemoryWanted) {
    // Comes before the zero test, so client memory gets its one buffer even when count is 0.
    if (usage == EBU_CLIENT_MEMORY) {
        count = 1;
    }
    if (vertexCount == 0 || mask == 0 || count == 0 || binding.getDriver() == nullptr) {
        return kBindingFailed;
    }
    count = std::min(count, CDriverBinding::kMaxBuffers);
    // Buffers are gathered in a local array and moved into the binding at the end, so an early
    // failure leaves the binding's own slots and recorded values as they were.
    Ptr<IBuffer> slots[CDriverBinding::kMaxBuffers];
    for (uint32_t slot = 0; slot < count; ++slot) {
        slots[slot] = binding.buffers[slot];
        if (slots[slot] == nullptr) {
            slots[slot] = binding.getDriver()->createBuffer(EBT_VERTEX, usage, 0, nullptr, true);
            if (slots[slot] == nullptr) {
                return kBindingFailed;
            }
        }
    }
    const uint16_t stride = computeProcessLayout(mask, streams);
    // Multiplied in 64 bits to catch overflow: 300,000,000 vertices of 20 bytes are 6,000,000,000
    // bytes, more than a 32-bit size can hold, and are refused.
    const uint64_t size = uint64_t{vertexCount} * stride;
    if (size > 0xFFFFFFFFu) {
        return kBindingFailed;
    }
    uint32_t result = kBindingDone;
    if (slots[0]->getSize() < size) {
        if (usage == EBU_CLIENT_MEMORY || clientMemoryWanted) {
            auto* memory = new (std::nothrow) uint8_t[size];
            if (memory == nullptr) {
                return kBindingFailed;
            }
            // Every slot shares the block slot 0 owns.
            slots[0]->reset(static_cast<uint32_t>(size), memory, true, false);
            for (uint32_t slot = 1; slot < count; ++slot) {
                slots[slot]->reset(static_cast<uint32_t>(size), memory, false, false);
            }
        } else {
            for (uint32_t slot = 0; slot < count; ++slot) {
                IBuffer& buffer = *slots[slot];
                if (!buffer.hasStateFlag(IBuffer::EBSF_HAS_STORAGE) && buffer.getUsage() != EBU_CLIENT_MEMORY) {
                    buffer.reset(static_cast<uint32_t>(size), nullptr, true, true);
                    // A storage failure does not end the loop. The remaining buffers are still
                    // handled and the binding is recorded, but the caller receives kBindingFailed.
                    if (buffer.hasStateFlag(IBuffer::EBSF_STORAGE_FAILED)) {
                        result = kBindingFailed;
                    }
                }
            }
        }
    }
    attachProcessBuffer(slots[0], stride, 0, mask, streams);
    for (uint32_t slot = 0; slot < count; ++slot) {
        binding.buffers[slot] = std::move(slots[slot]);
    }
    // reuseBinding checks a later draw against this capacity and mask, and rotates as many slots
    // as bufferCount says.
    binding.vertexCapacity = vertexCount;
    binding.attributeMask = mask;
    binding.stride = stride;
    binding.bufferCount = static_cast<uint16_t>(count);
    return result;
}

uint32_t reuseBinding(CDriverBinding& binding, uint32_t vertexCount, uint32_t mask, CVertexStreams& streams) {
    if (binding.buffers[0] == nullptr) {
        return kBindingEmpty;
    }
    // A larger capacity will do, but the mask must be equal, since the packed layout and stride
    // follow from it.
    if (binding.vertexCapacity < vertexCount || binding.attributeMask != mask) {
        return kBindingMismatch;
    }
    // (A, B, C) becomes (B, C, A), two swap, one stays.
    if (binding.bufferCount >= 2) {
        std::rotate(binding.buffers, binding.buffers + 1, binding.buffers + binding.bufferCount);
    }
    // Preset because allocateProcessBuffer leaves it alone for a zero vertex count or mask; the
    // recorded stride then survives, nothing is attached and the answer is still kBindingDone.
    uint16_t stride = binding.stride;
    allocateProcessBuffer(vertexCount, mask, streams, detail::SReuseBufferAllocator{binding.buffers[0]}, stride);
    binding.stride = stride;
    return kBindingDone;
}

void releaseBinding(CDriverBinding& binding, CVertexStreams* streams, uint32_t mask) {
    uint32_t first = 0;
    if (streams != nullptr && mask != 0) {
        if (const Ptr<IBuffer> buffer = detachProcessBuffer(mask, *streams)) {
            buffer->reset(0, nullptr, false, false);
        }
        // Slot 0 keeps its buffer object, so a later updateBinding finds it there and does not
        // create another.
        first = 1;
    }
    for (uint32_t slot = first; slot < CDriverBinding::kMaxBuffers; ++slot) {
        binding.buffers[slot] = nullptr;
    }
    binding.bufferCount = 0;
}

// Does not touch any streams. Afterwards reuseBinding answers kBindingEmpty and the destructor
// finds nothing to release.
void clearBinding(CDriverBinding& binding) {
    for (Ptr<IBuffer>& buffer : binding.buffers) {
        buffer = nullptr;
    }
    binding.bufferCount = 0;
    binding.vertexCapacity = 0;
    binding.attributeMask = 0;
    binding.stride = 0;
}

} // namespace vantor::video
