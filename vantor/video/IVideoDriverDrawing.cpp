// The driver base's drawing services: the draw entry, immediate drawing through the scratch buffers, rectangle
// clipping and process buffers.
#include "vantor/video/IVideoDriver.h"

#include "vantor/CDevice.h"
#include "vantor/core/triangle3d.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/processBuffers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantor::video {

namespace {

constexpr uint32_t kPositionBit = 1u << EVA_POSITION;
constexpr uint32_t kColorBit = 1u << EVA_COLOR0;

// A vertex of the coloured 16-byte scratch set: colour first, then the position.
struct SColoredVertex {
    SColor color;
    float position[3];
};
// The hand-written stream layout in createScratchObjects uses stride 16 with the colour at 0 and
// the position at 4, so padding or a reordered field here would make the device read wrong data.
static_assert(sizeof(SColoredVertex) == 16);

// The count is in vertices or indices, not in lines or triangles: one line passes 2, a box of 12
// lines passes 24. Draws without indices pass a null buffer together with EIT_NONE.
CPrimitiveStream makePrimitives(const Ptr<IBuffer>& indices, uint32_t count, uint32_t endVertex, uint16_t indexType,
                                uint16_t type) {
    CPrimitiveStream primitives;
    primitives.indexBuffer = indices;
    primitives.count = count;
    primitives.endVertex = endVertex;
    primitives.indexType = indexType;
    primitives.primitiveType = type;
    return primitives;
}

// Borrows caller memory for a scratch buffer for the length of one draw.
void borrow(IBuffer* buffer, const void* data, uint32_t size) {
    // The cast is needed because reset takes a mutable pointer. The memory stays the caller's, so
    // each user resets the buffer to size 0 after its draw; otherwise the buffer would keep a
    // pointer to a dead stack array.
    buffer->reset(size, const_cast<void*>(data), false, false);
}

uint32_t componentSize(uint32_t type) {
    switch (type) {
    case EVAVT_BYTE:
    case EVAVT_UNSIGNED_BYTE:
        return 1;
    case EVAVT_SHORT:
    case EVAVT_UNSIGNED_SHORT:
        return 2;
    // Types not listed above count as four bytes, floats among them.
    default:
        return 4;
    }
}

// Scratch of the calling thread's process-buffer heap, whatever its size.
void* takeProcessBlock(std::size_t size) {
    // The fallback switch is turned on just for this allocation and then put back as found, also
    // when the allocation returns null. The block must go back through core::releaseProcessBuffer.
    const bool fallback = core::getProcessBufferFallback();
    core::setProcessBufferFallback(true);
    void* block = core::allocProcessBuffer(size);
    core::setProcessBufferFallback(fallback);
    return block;
}

// Cuts the rectangle at the right, bottom, left and top in turn, moving the texture edges t =
// {left, top, right, bottom} and the corner colours along. Each cut measures against edges already
// moved by earlier cuts, which stays correct because t and the colours moved with them. Colours
// run (x1,y1), (x1,y2), (x2,y2), (x2,y1).
template <class Rect> bool clipRectangleImpl(Rect& d, float (&t)[4], const core::rect<int>& clipInt, SColor* colors) {
    using T = std::remove_reference_t<decltype(d.UpperLeftCorner.X)>;
    const T cx1 = static_cast<T>(clipInt.UpperLeftCorner.X);
    const T cy1 = static_cast<T>(clipInt.UpperLeftCorner.Y);
    const T cx2 = static_cast<T>(clipInt.LowerRightCorner.X);
    const T cy2 = static_cast<T>(clipInt.LowerRightCorner.Y);
    T& x1 = d.UpperLeftCorner.X;
    T& y1 = d.UpperLeftCorner.Y;
    T& x2 = d.LowerRightCorner.X;
    T& y2 = d.LowerRightCorner.Y;
    // The tests are strict, so a rectangle that merely touches the clip edge is accepted and can
    // end with zero width or height. On false the rectangle, texture and colours are left
    // untouched.
    if (x1 > cx2 || y1 > cy2 || x2 < cx1 || y2 < cy1) {
        return false;
    }
    // Each corner on the cut side moves its colour toward the corner across the cut by the cut fraction.
    const auto blend = [colors](float f, int a, int oppositeA, int b, int oppositeB) {
        if (colors == nullptr) {
            return;
        }
        // s is the share of its own colour that a corner keeps. With a quarter cut off, f = 0.25
        // and s = 0.75, so a channel of 200 facing 0 becomes 0 + 0.75 * 200 = 150.
        const float s = 1.0f - std::min(std::max(f, 0.0f), 1.0f);
        const auto mix = [s](SColor own, SColor opposite) {
            const auto channel = [s](uint32_t o, uint32_t p) {
                const float value = static_cast<float>(p) + s * (static_cast<float>(o) - static_cast<float>(p));
                return static_cast<uint32_t>(std::clamp(static_cast<int>(value), 0, 255));
            };
            return SColor(channel(own.getRed(), opposite.getRed()), channel(own.getGreen(), opposite.getGreen()),
                          channel(own.getBlue(), opposite.getBlue()), channel(own.getAlpha(), opposite.getAlpha()));
        };
        colors[a] = mix(colors[a], colors[oppositeA]);
        colors[b] = mix(colors[b], colors[oppositeB]);
    };
    // For x from 0 to 100, a clip edge at 75 and texture 0 to 1, f = 25 / 100 = 0.25 and t[2] = 1
    // + 0.25 * (0 - 1) = 0.75. The divisor can't be zero here, since x1 <= cx2 < x2. The fraction
    // must be taken before x2 is overwritten.
    if (cx2 < x2) {
        const float f = static_cast<float>(x2 - cx2) / static_cast<float>(x2 - x1);
        t[2] += f * (t[0] - t[2]);
        x2 = cx2;
        blend(f, 3, 0, 2, 1);
    }
    if (cy2 < y2) {
        const float f = static_cast<float>(y2 - cy2) / static_cast<float>(y2 - y1);
        t[3] += f * (t[1] - t[3]);
        y2 = cy2;
        blend(f, 1, 0, 2, 3);
    }
    // Continuing the example with a left clip edge at 25, the width is now 75, so f = 25 / 75 and
    // t[0] = 0 + f * 0.75 = 0.25, the same value the uncut rectangle had at x = 25.
    if (x1 < cx1) {
        const float f = static_cast<float>(cx1 - x1) / static_cast<float>(x2 - x1);
        t[0] += f * (t[2] - t[0]);
        x1 = cx1;
        blend(f, 0, 3, 1, 2);
    }
    if (y1 < cy1) {
        const float f = static_cast<float>(cy1 - y1) / static_cast<float>(y2 - y1);
        t[1] += f * (t[3] - t[1]);
        y1 = cy1;
        blend(f, 0, 1, 3, 2);
    }
    return true;
}

} // namespace

// Builds the two vertex buffers and the index buffer that immediate draws lend their data to, the
// stream layouts over them, the first pooled process buffer and the batch buffers.
void IVideoDriver::createScratchObjects() {
    for (int i = 0; i < 3; ++i) {
        m_scratchBuffers[i] = createBuffer(i == 2 ? EBT_INDEX : EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, false);
        if (m_scratchBuffers[i] == nullptr) {
            // The stream sets are stored further down, once the three buffers exist. That is why
            // the draw helpers test just the first buffer and the stream set before they also use
            // the second buffer and the index buffer.
            return;
        }
    }
    const Ptr<IBuffer>& a = m_scratchBuffers[0];
    const Ptr<IBuffer>& b = m_scratchBuffers[1];

    Ptr<CVertexStreams> colored = CVertexStreams::allocate(kPositionBit | kColorBit);
    (*colored)[0] = {a, 4, EVA_POSITION, EVAVT_FLOAT, 3, 16};
    (*colored)[1] = {a, 0, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 16};
    colored->updateFlags(false);

    // Positions and colours sit in separate buffers with strides 12 and 4, so callers' parallel
    // arrays can be drawn without being interleaved first.
    Ptr<CVertexStreams> split = CVertexStreams::allocate(kPositionBit | kColorBit);
    (*split)[0] = {a, 0, EVA_POSITION, EVAVT_FLOAT, 3, 12};
    (*split)[1] = {b, 0, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 4};
    split->updateFlags(false);

    // Each vertex takes 24 bytes: two texture floats at 0, four colour bytes at 8 and three
    // position floats at 12.
    Ptr<CVertexStreams> textured = CVertexStreams::allocateWithTexCoords(1, kColorBit);
    (*textured)[0] = {a, 12, EVA_POSITION, EVAVT_FLOAT, 3, 24};
    (*textured)[1] = {a, 0, EVA_TEXCOORD0, EVAVT_FLOAT, 2, 24};
    (*textured)[2] = {a, 8, EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 24};
    textured->updateFlags(false);

    m_scratchStreams[ESS_COLORED] = colored;
    m_scratchStreams[ESS_SPLIT] = split;
    m_scratchStreams[ESS_TEXTURED] = textured;

    const E_BUFFER_USAGE usage = (m_enabledFeatures & EDF_GPU_PROCESS_BUFFERS) != 0 ? EBU_STREAM : EBU_CLIENT_MEMORY;
    // A failed creation is not fatal, because allocateProcessBuffers creates a buffer itself when
    // it finds the pool empty.
    if (Ptr<IBuffer> pooled = createBuffer(EBT_VERTEX, usage, 0, nullptr, true)) {
        m_processBufferPool.push_back(pooled);
    }

    if (m_device != nullptr) {
        for (Ptr<scene::CAppendMeshBuffer>& batch : m_batchBuffers) {
            // The mask (1u << EVA_COUNT) - 1 sets the bit of each attribute below EVA_COUNT, so a
            // batch is not tied to one vertex layout.
            batch = new scene::CAppendMeshBuffer(m_device->getBatchVertexBytes(), m_device->getBatchIndexBytes(), this,
                                                 EBU_CLIENT_MEMORY, (1u << EVA_COUNT) - 1, EIT_16BIT);
        }
    }
    m_batchBufferIndex = 0;
}

// The common entry for draws: empty ones are dropped here, and with batching enabled the
// primitives go to the batch instead of reaching drawImpl from this call.
void IVideoDriver::draw(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding) {
    if (primitives.count == 0) {
        return;
    }
    if ((m_enabledFeatures & EDF_BATCHING) != 0) {
        appendToBatch(streams, primitives, binding);
        return;
    }
    drawImpl(streams, primitives, binding);
}

void IVideoDriver::drawMeshBuffer(const scene::CMeshBuffer& buffer) {
    if (buffer.getPrimitiveStream().count == 0) {
        return;
    }
    // The binding lives for this one draw. It starts null, draw may fill it in, and deleting it is
    // harmless if it stayed null.
    CDriverBinding* binding = nullptr;
    draw(buffer.getVertexStreams().get(), buffer.getPrimitiveStream(), &binding);
    delete binding;
}

void IVideoDriver::draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end, SColor startColor,
                              SColor endColor) {
    IBuffer* a = m_scratchBuffers[0].get();
    CVertexStreams* streams = m_scratchStreams[ESS_COLORED].get();
    if (a == nullptr || streams == nullptr) {
        return;
    }
    const SColoredVertex vertices[2] = {{startColor, {start.X, start.Y, start.Z}}, {endColor, {end.X, end.Y, end.Z}}};
    borrow(a, vertices, sizeof vertices);
    streams->setVertexCount(2);
    draw(streams, makePrimitives(nullptr, 2, 2, EIT_NONE, EPT_LINES), nullptr);
    // The vertex array is on this function's stack, so the shared buffer has to let go of it
    // before returning.
    a->reset(0, nullptr, false, false);
}

// The coordinates are passed on unscaled with z = 0 and no transform is changed, so where the line
// lands depends on the transforms currently set.
void IVideoDriver::draw2DLine(const core::vector2d<int>& start, const core::vector2d<int>& end, SColor color) {
    draw3DLine(core::vector3d<float>(static_cast<float>(start.X), static_cast<float>(start.Y), 0.0f),
               core::vector3d<float>(static_cast<float>(end.X), static_cast<float>(end.Y), 0.0f), color, color);
}

// Draws with all three transforms set to identity, so the corner positions of -1 and 1 reach the
// device as they stand. The colours belong to (-1,-1), (-1,1), (1,-1) and (1,1) in that order,
// which is strip order and differs from the order clipRectangle uses.
void IVideoDriver::drawFullScreenQuad(const SColor (&colors)[4]) {
    IBuffer* a = m_scratchBuffers[0].get();
    CVertexStreams* streams = m_scratchStreams[ESS_COLORED].get();
    if (a == nullptr || streams == nullptr) {
        return;
    }
    // These must be copies, not references: the setTransform calls below replace the stored
    // matrices, and the old ones are set again after the draw.
    const core::matrix4 world = m_transforms[ETS_WORLD];
    const core::matrix4 view = m_transforms[ETS_VIEW];
    const core::matrix4 projection = m_transforms[ETS_PROJECTION];
    const core::matrix4 identity;
    setTransform(ETS_WORLD, identity);
    setTransform(ETS_VIEW, identity);
    setTransform(ETS_PROJECTION, identity);
    const SColoredVertex vertices[4] = {{colors[0], {-1.0f, -1.0f, 0.0f}},
                                        {colors[1], {-1.0f, 1.0f, 0.0f}},
                                        {colors[2], {1.0f, -1.0f, 0.0f}},
                                        {colors[3], {1.0f, 1.0f, 0.0f}}};
    borrow(a, vertices, sizeof vertices);
    streams->setVertexCount(4);
    draw(streams, makePrimitives(nullptr, 4, 4, EIT_NONE, EPT_TRIANGLE_STRIP), nullptr);
    a->reset(0, nullptr, false, false);
    setTransform(ETS_WORLD, world);
    setTransform(ETS_VIEW, view);
    setTransform(ETS_PROJECTION, projection);
}

// Draws an indexed line list straight from the caller's arrays: three floats and one colour per
// vertex, two 16-bit indices per line. The arrays need to stay valid just for the call, and
// indices must be below vertexCount.
void IVideoDriver::draw3DVertexPrimitiveList(const float* positions, const uint16_t* indices, const SColor* colors,
                                             uint32_t vertexCount, uint32_t lineCount) {
    IBuffer* a = m_scratchBuffers[0].get();
    IBuffer* b = m_scratchBuffers[1].get();
    const Ptr<IBuffer>& indexBuffer = m_scratchBuffers[2];
    CVertexStreams* streams = m_scratchStreams[ESS_SPLIT].get();
    if (a == nullptr || streams == nullptr || positions == nullptr || indices == nullptr || colors == nullptr) {
        return;
    }
    borrow(a, positions, vertexCount * 12);
    borrow(b, colors, vertexCount * 4);
    // Two indices of two bytes make four bytes per line: 12 lines take 48 bytes, and the draw
    // below gets a count of 24.
    borrow(indexBuffer.get(), indices, lineCount * 4);
    streams->setVertexCount(vertexCount);
    draw(streams, makePrimitives(indexBuffer, 2 * lineCount, vertexCount, EIT_16BIT, EPT_LINES), nullptr);
    a->reset(0, nullptr, false, false);
    b->reset(0, nullptr, false, false);
    indexBuffer->reset(0, nullptr, false, false);
}

void IVideoDriver::draw2DVertexPrimitiveList(const int32_t* positions, const uint16_t* indices, const SColor* colors,
                                             uint32_t vertexCount, uint32_t lineCount) {
    if (positions == nullptr) {
        return;
    }
    // Widening to size_t before multiplying keeps the byte count from wrapping at 32 bits for
    // large vertex counts.
    auto* floats = static_cast<float*>(takeProcessBlock(std::size_t{vertexCount} * 12));
    if (floats == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        floats[3 * i] = static_cast<float>(positions[2 * i]);
        floats[3 * i + 1] = static_cast<float>(positions[2 * i + 1]);
        floats[3 * i + 2] = 0.0f;
    }
    // Null indices or colours are caught in the called method, which then returns without drawing,
    // so the temporary block is released on that path too.
    draw3DVertexPrimitiveList(floats, indices, colors, vertexCount, lineCount);
    core::releaseProcessBuffer(floats);
}

// The outline goes through the line list as three index pairs. The filled form lends its arrays to
// the same split streams itself, because the line list method is fixed to EPT_LINES.
void IVideoDriver::draw3DTriangle(const core::triangle3d<float>& triangle, SColor color, bool filled) {
    const float corners[9] = {triangle.pointA.X, triangle.pointA.Y, triangle.pointA.Z,
                              triangle.pointB.X, triangle.pointB.Y, triangle.pointB.Z,
                              triangle.pointC.X, triangle.pointC.Y, triangle.pointC.Z};
    const SColor colors[3] = {color, color, color};
    if (!filled) {
        static constexpr uint16_t kOutline[6] = {0, 1, 1, 2, 2, 0};
        draw3DVertexPrimitiveList(corners, kOutline, colors, 3, 3);
        return;
    }
    IBuffer* a = m_scratchBuffers[0].get();
    IBuffer* b = m_scratchBuffers[1].get();
    const Ptr<IBuffer>& indexBuffer = m_scratchBuffers[2];
    CVertexStreams* streams = m_scratchStreams[ESS_SPLIT].get();
    if (a == nullptr || streams == nullptr) {
        return;
    }
    static constexpr uint16_t kFilled[3] = {0, 1, 2};
    borrow(a, corners, sizeof corners);
    borrow(b, colors, sizeof colors);
    borrow(indexBuffer.get(), kFilled, sizeof kFilled);
    streams->setVertexCount(3);
    draw(streams, makePrimitives(indexBuffer, 3, 3, EIT_16BIT, EPT_TRIANGLES), nullptr);
    a->reset(0, nullptr, false, false);
    b->reset(0, nullptr, false, false);
    indexBuffer->reset(0, nullptr, false, false);
}

void IVideoDriver::draw3DBox(const core::aabbox3d<float>& box, SColor color) {
    const core::vector3d<float> c = (box.MinEdge + box.MaxEdge) * 0.5f;
    // This is the negative half extent, so c + half gives the minimum edge and c - half the
    // maximum. For edges 0 and 10, c = 5 and half = -5, giving low = 0 and high = 10.
    const core::vector3d<float> half = c - box.MaxEdge;
    const core::vector3d<float> low = c + half;
    const core::vector3d<float> high = c - half;
    // A corner's number encodes its position: bit 0 selects high Y, bit 1 high Z and bit 2 high X.
    // Corner 5 is therefore high X, high Y, low Z. Reordering the corners means rewriting the edge
    // table.
    const float corners[24] = {low.X,  low.Y, low.Z,  low.X,  high.Y, low.Z,  low.X,  low.Y,
                               high.Z, low.X, high.Y, high.Z, high.X, low.Y,  low.Z,  high.X,
                               high.Y, low.Z, high.X, low.Y,  high.Z, high.X, high.Y, high.Z};
    // Four edges around the high Y face, four around the low Y face, then four joining them. The
    // two ends of an edge differ in exactly one bit of their number, as in 5-1 or 3-2.
    static constexpr uint16_t kEdges[24] = {5, 1, 1, 3, 3, 7, 7, 5, 0, 2, 2, 6, 6, 4, 4, 0, 1, 0, 3, 2, 7, 6, 5, 4};
    const SColor colors[8] = {color, color, color, color, color, color, color, color};
    draw3DVertexPrimitiveList(corners, kEdges, colors, 8, 12);
}

// The destination stays in whole units, while the cut fractions for texture and colours are still
// computed in floating point.
bool IVideoDriver::clipRectangle(core::rect<int>& destination, float (&texture)[4], const core::rect<int>& clip,
                                 SColor* colors) {
    return clipRectangleImpl(destination, texture, clip, colors);
}

bool IVideoDriver::clipRectangle(core::rect<float>& destination, float (&texture)[4], const core::rect<int>& clip,
                                 SColor* colors) {
    return clipRectangleImpl(destination, texture, clip, colors);
}

// Packs the selected attributes one after another in stream order, without padding, and returns
// the resulting stride. Position as three floats followed by four colour bytes gives offsets 0 and
// 12 and stride 16. Streams outside the mask keep their offsets.
uint32_t IVideoDriver::layoutProcessStreams(CVertexStreams& streams, uint32_t attributeMask) {
    uint32_t offset = 0;
    for (SVertexStream& stream : streams) {
        // Attributes of 32 and above have no bit in the mask, and shifting by that much would be
        // undefined.
        if (stream.attribute < 32 && (attributeMask & (1u << stream.attribute)) != 0) {
            stream.offset = offset;
            offset += stream.componentCount * componentSize(stream.componentType);
        }
    }
    // The stride is kept to 16 bits because the streams store it in a uint16_t field.
    return offset & 0xFFFF;
}

// Lays out the masked streams, gives the buffer room for count vertices and points those streams
// at it. A null result means nothing was attached; stride is then 0 if the arguments were refused.
Ptr<IBuffer> IVideoDriver::allocateProcessBuffer(uint32_t count, uint32_t attributeMask, CVertexStreams& streams,
                                                 const Ptr<IBuffer>& buffer, EProcessBufferPolicy policy,
                                                 uint32_t& stride) {
    stride = 0;
    if (count == 0 || attributeMask == 0 || buffer == nullptr) {
        return nullptr;
    }
    stride = layoutProcessStreams(streams, attributeMask);
    const uint32_t size = count * stride;
    // These two policies put the vertices in a process heap block that the buffer does not own,
    // which releaseProcessBuffer later hands back. The remaining policy passes no memory and
    // leaves the storage to the buffer.
    if (policy == EPBP_HEAP || policy == EPBP_STREAM_CLIENT) {
        void* block = takeProcessBlock(size);
        if (block == nullptr) {
            return nullptr;
        }
        buffer->reset(size, block, false, policy == EPBP_STREAM_CLIENT);
    } else {
        buffer->reset(size, nullptr, true, true);
    }
    for (SVertexStream& stream : streams) {
        if (stream.attribute < 32 && (attributeMask & (1u << stream.attribute)) != 0) {
            stream.buffer = buffer;
            stream.stride = static_cast<uint16_t>(stride);
        }
    }
    return buffer;
}

// Undoes allocateProcessBuffer and returns the emptied buffer for reuse. It takes the buffer of
// the first masked stream that has one, relying on the masked streams having been given the same
// buffer.
Ptr<IBuffer> IVideoDriver::releaseProcessBuffer(uint32_t attributeMask, CVertexStreams& streams) {
    if (attributeMask == 0) {
        return nullptr;
    }
    Ptr<IBuffer> buffer;
    for (SVertexStream& stream : streams) {
        if (stream.attribute < 32 && (attributeMask & (1u << stream.attribute)) != 0) {
            if (buffer == nullptr) {
                buffer = stream.buffer;
            }
            stream.buffer = nullptr;
            stream.stride = 0;
        }
    }
    if (buffer == nullptr) {
        return nullptr;
    }
    // Client data that the buffer does not own is the heap block from allocateProcessBuffer. It
    // has to be released before the reset below, which drops the pointer to it.
    if (buffer->getClientData() != nullptr && !buffer->hasStateFlag(IBuffer::EBSF_OWNS_DATA)) {
        core::releaseProcessBuffer(buffer->getClientData());
    }
    buffer->reset(0, nullptr, false, false);
    return buffer;
}

// Prepares the vertex memory for one draw. Kind 0 borrows a pooled buffer, kind 1 uses the buffers
// or stream source of the draw site's binding, and other kinds need nothing. The result is 8 when
// setup fails, 16 when the caller has to use the binding, 4 after a pooled allocation and 5 when
// the streams point into a source.
int IVideoDriver::allocateProcessBuffers(int kind, uint32_t firstVertex, uint32_t endVertex, uint32_t attributeMask,
                                         CVertexStreams* streams, std::unique_ptr<CDriverBinding>* binding) {
    if (kind == 0) {
        if (streams == nullptr) {
            return 8;
        }
        // A draw site whose binding holds buffers (or has its own source) goes through the binding.
        const CDriverBinding* held = binding != nullptr ? binding->get() : nullptr;
        if (held != nullptr &&
            ((held->getBuffer(0) != nullptr && held->getBuffer(0)->getSize() != 0) || held->streamSource != nullptr)) {
            return 16;
        }
        const bool gpu = (m_enabledFeatures & EDF_GPU_PROCESS_BUFFERS) != 0;
        if (m_processBufferPool.empty()) {
            Ptr<IBuffer> pooled = createBuffer(EBT_VERTEX, gpu ? EBU_STREAM : EBU_CLIENT_MEMORY, 0, nullptr, true);
            if (pooled == nullptr) {
                return 8;
            }
            m_processBufferPool.push_back(pooled);
        }
        // Without GPU process buffers the vertices stay on the heap. With them, a device that
        // can't map buffers still gets a heap block to write to, and one that can gets storage
        // from the buffer itself.
        const EProcessBufferPolicy policy =
            !gpu ? EPBP_HEAP : (!hasCapability(kCapabilityBufferMapping) ? EPBP_STREAM_CLIENT : EPBP_STREAM);
        uint32_t stride = 0;
        const Ptr<IBuffer> buffer = allocateProcessBuffer(endVertex - firstVertex, attributeMask, *streams,
                                                          m_processBufferPool.back(), policy, stride);
        if (buffer == nullptr) {
            return 8;
        }
        // Removed only after success, so a failed allocation leaves the buffer in the pool. While
        // lent out it is held by the streams, until releaseProcessBuffers puts it back.
        m_processBufferPool.pop_back();
        return 4;
    }
    if (kind == 1) {
        if (binding == nullptr || streams == nullptr) {
            return 8;
        }
        // The binding is created on the site's first draw and kept by the caller, so later draws
        // can find its buffers again.
        if (*binding == nullptr) {
            *binding = createDriverBinding();
        }
        CDriverBinding& site = **binding;
        if (site.streamSource == nullptr) {
            return static_cast<int>(reuseBinding(site, endVertex - firstVertex, attributeMask, *streams));
        }
        return copySourceStreams(site, firstVertex, attributeMask, *streams);
    }
    return 4;
}

int IVideoDriver::copySourceStreams(CDriverBinding& binding, uint32_t firstVertex, uint32_t attributeMask,
                                    CVertexStreams& streams) {
    // The source's vertices are drawn where they lie: the binding's own buffers go.
    releaseBinding(binding, nullptr, 0);
    uint32_t startVertex = 0;
    const CVertexStreams* source = binding.streamSource->getStreams(binding.streamKey, startVertex);
    if (source == nullptr || source->getStreamCount() == 0) {
        return 8;
    }
    // Moves the offsets so that index firstVertex lands on the source's startVertex. With start
    // 100, first 20 and stride 32 the shift is 80 * 32 = 2560, and an attribute at offset 12 moves
    // to 2572. The first source stream's stride is applied to each attribute.
    const int64_t shift = (int64_t{startVertex} - int64_t{firstVertex}) * (*source)[0].stride;
    for (SVertexStream& stream : streams) {
        if (stream.attribute >= 32 || (attributeMask & (1u << stream.attribute)) == 0) {
            continue;
        }
        const SVertexStream* match = nullptr;
        for (const SVertexStream& candidate : *source) {
            if (candidate.attribute == stream.attribute) {
                match = &candidate;
                break;
            }
        }
        // An attribute the source lacks yields -1 and so fails the same range test as a shift to
        // before the buffer's start. Passing that test therefore also proves that match is not
        // null.
        const int64_t offset = match != nullptr ? int64_t{match->offset} + shift : -1;
        if (offset < 0 || offset > int64_t{UINT32_MAX}) {
            return 8;
        }
        stream = *match;
        stream.offset = static_cast<uint32_t>(offset);
    }
    // The copied streams may now refer to different buffers, so the single-buffer promise can no
    // longer be kept.
    streams.setFlags(streams.getFlags() & ~CVertexStreams::EVSF_SINGLE_BUFFER);
    return 5;
}

// The counterpart of allocateProcessBuffers, to be called with the same kind and attribute mask
// after the draw. Kind 0 returns the buffer to the pool, and kinds other than 0 and 1 have nothing
// to give back.
void IVideoDriver::releaseProcessBuffers(int kind, CVertexStreams* streams, uint32_t attributeMask,
                                         std::unique_ptr<CDriverBinding>* /*binding*/) {
    if (streams == nullptr) {
        return;
    }
    if (kind == 1) {
        // The binding keeps its buffers for the next draw; the streams let go of the one they used.
        detachProcessBuffer(attributeMask, *streams);
        return;
    }
    if (kind != 0) {
        return;
    }
    if (Ptr<IBuffer> buffer = releaseProcessBuffer(attributeMask, *streams)) {
        // A buffer lent out while the GPU process-buffer switch changed comes back with the usage now wanted.
        buffer->changeUsage((m_enabledFeatures & EDF_GPU_PROCESS_BUFFERS) != 0 ? EBU_STREAM : EBU_CLIENT_MEMORY);
        m_processBufferPool.push_back(buffer);
    }
}

} // namespace vantor::video
