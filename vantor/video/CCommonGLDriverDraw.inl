// Draw submission of CCommonGLDriver: draws per pass, the primitive dispatcher with its software fallbacks for
// outlines, points and quads, and the viewport; included by CCommonGLDriver.h.
#pragma once

#include "bkf/App.h"
#include "bkf/ThreadRegistry.h"
#include "vantor/memory/ProcessBuffer.h"

#include <algorithm>
#include <cstring>

namespace vantor::video {

namespace detail {

constexpr GLenum kPrimitiveModes[EPT_COUNT] = {GL_POINTS,    GL_LINE_STRIP,     GL_LINE_LOOP,
                                               GL_LINES,     GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN,
                                               GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES};
constexpr GLenum kIndexTypes[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT};

// base + offset where base may be null: OpenGL reads the address as an offset into the bound buffer then.
inline const uint8_t* offsetAddress(const uint8_t* base, std::size_t offset) {
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<std::uintptr_t>(base) + offset);
}

// A polygon of a primitive type: how far apart consecutive polygons start and how many corners each has.
struct SPolygonStep {
    uint32_t stride;
    uint32_t corners;
};
constexpr SPolygonStep getPolygonStep(uint32_t type) {
    switch (type) {
    case EPT_TRIANGLES:
        return {3, 3};
    case EPT_QUAD_STRIP:
        return {2, 4};
    case EPT_QUADS:
        return {4, 4};
    default: // strips and fans
        return {1, 3};
    }
}

// Corner c of polygon p, as a position in the primitive's index (or vertex) sequence. Fans turn about their
// first corner; a quad strip's quad p runs 2p, 2p + 1, 2p + 3, 2p + 2 around its outline.
constexpr uint32_t getPolygonCorner(uint32_t type, uint32_t polygon, uint32_t corner) {
    if (type == EPT_TRIANGLE_FAN) {
        return corner == 0 ? 0 : polygon + corner;
    }
    if (type == EPT_QUAD_STRIP) {
        constexpr uint32_t order[4] = {0, 1, 3, 2};
        return 2 * polygon + order[corner];
    }
    const SPolygonStep step = getPolygonStep(type);
    return polygon * step.stride + corner;
}

// Scratch memory of the calling thread's process-buffer heap for the life of the object.
class SProcessBufferScope {
public:
    explicit SProcessBufferScope(std::size_t size) : m_fallback(core::getProcessBufferFallback()) {
        core::setProcessBufferFallback(true);
        m_data = core::allocProcessBuffer(size);
    }
    ~SProcessBufferScope() {
        core::releaseProcessBuffer(m_data);
        core::setProcessBufferFallback(m_fallback);
    }
    SProcessBufferScope(const SProcessBufferScope&) = delete;
    SProcessBufferScope& operator=(const SProcessBufferScope&) = delete;

    template <class T> T* as() const { return static_cast<T*>(m_data); }

private:
    bool m_fallback;
    void* m_data;
};

} // namespace detail

template <class Driver, class Set> CCommonGLDriver<Driver, Set>::~CCommonGLDriver() {
    // Queued calls may name this driver's textures and buffers: they run while it still exists.
    if (bkf::IsRenderThread() && hasCurrentContextOfAPI()) {
        runQueuedTasks();
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                                            CDriverBinding** /*binding*/) {
    m_frameFlags |= kFrameSubmittingDraw;
    if (m_sceneMode == 1) {
        countDrawCall2D();
    } else {
        countDrawCall3D();
        m_sceneMode = 2;
    }
    countPrimitives(primitives.getPrimitiveCount());
    applyRequestedRenderStates();

    const uint8_t* indexStart = nullptr;
    if (IBuffer* indexBuffer = primitives.indexBuffer.get()) {
        auto* buffer = static_cast<CBuffer*>(indexBuffer);
        if (buffer->hasStateFlag(IBuffer::EBSF_UPLOAD | IBuffer::EBSF_RECREATE)) {
            if (buffer->getGLName() != 0) {
                buffer->upload();
            } else if (buffer->getUsage() != EBU_CLIENT_MEMORY) {
                buffer->bindImpl(CBuffer::kBindWait, 0);
            }
        }
        const bool clientMemory = buffer->getUsage() == EBU_CLIENT_MEMORY || buffer->getGLName() == 0;
        indexStart = clientMemory ? buffer->getClientData() : nullptr;
        bindBufferName(1, clientMemory ? 0 : buffer->getGLName(), buffer->hasRebindRequest());
        buffer->m_rebindRequest.store(false, std::memory_order_release);
    }

    const uint32_t passes = driver().getCurrentPassCount();
    const uint32_t polygonMode = m_appliedPassState.get(detail::renderpass::SRenderState::kPolygonMode);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        std::fill(std::begin(m_sharedAttributeMap), std::end(m_sharedAttributeMap), 0xFF);
        if (streams != nullptr) {
            uint8_t index = 0;
            for (const SVertexStream& stream : *streams) {
                if (stream.attribute < std::size(m_sharedAttributeMap)) {
                    m_sharedAttributeMap[stream.attribute] = index;
                }
                ++index;
            }
        }
        driver().commitPassParameters(pass, streams, m_sharedAttributeMap);
        driver().bindVertexAttributes(streams, m_sharedAttributeMap);
        drawPrimitives(primitives, polygonMode, indexStart);
        driver().endPass();
    }
    m_frameFlags &= ~kFrameSubmittingDraw;
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::redrawImpl(const CPrimitiveStream& primitives, CDriverBinding** /*binding*/) {
    m_frameFlags |= kFrameSubmittingDraw;
    if (m_sceneMode == 1) {
        countDrawCall2D();
    } else {
        countDrawCall3D();
    }
    countPrimitives(primitives.getPrimitiveCount());
    const uint8_t* indexStart = nullptr;
    if (IBuffer* indexBuffer = primitives.indexBuffer.get()) {
        auto* buffer = static_cast<CBuffer*>(indexBuffer);
        const bool clientMemory = buffer->getUsage() == EBU_CLIENT_MEMORY || buffer->getGLName() == 0;
        indexStart = clientMemory ? buffer->getClientData() : nullptr;
        bindBufferName(1, clientMemory ? 0 : buffer->getGLName(), buffer->hasRebindRequest());
        buffer->m_rebindRequest.store(false, std::memory_order_release);
    }
    drawPrimitives(primitives, m_appliedPassState.get(detail::renderpass::SRenderState::kPolygonMode), indexStart);
    m_frameFlags &= ~kFrameSubmittingDraw;
}

template <class Driver, class Set>
const uint8_t* CCommonGLDriver<Driver, Set>::bindVertexBuffer(IBuffer* vertexBuffer, uint32_t offset) {
    auto* buffer = static_cast<CBuffer*>(vertexBuffer);
    if (buffer == nullptr) {
        return nullptr;
    }
    if (buffer->getUsage() != EBU_CLIENT_MEMORY &&
        buffer->hasStateFlag(IBuffer::EBSF_UPLOAD | IBuffer::EBSF_RECREATE)) {
        if (buffer->getGLName() != 0) {
            buffer->upload();
        } else {
            buffer->bindImpl(CBuffer::kBindWait, 0);
        }
    }
    if (buffer->getUsage() == EBU_CLIENT_MEMORY || buffer->getGLName() == 0) {
        bindBufferName(0, 0);
        return buffer->getClientData() != nullptr ? buffer->getClientData() + offset : nullptr;
    }
    bindBufferName(0, buffer->getGLName(), buffer->hasRebindRequest());
    buffer->m_rebindRequest.store(false, std::memory_order_release);
    return detail::offsetAddress(nullptr, offset);
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::drawPrimitives(const CPrimitiveStream& primitives, uint32_t polygonMode,
                                                  const uint8_t* indices) {
    const uint32_t type = primitives.primitiveType;
    if (type >= EPT_COUNT) {
        return;
    }
    detail::SGLFunctions& f = gl();
    const auto count = static_cast<GLsizei>(primitives.count);
    if (primitives.isIndexed()) {
        if (polygonMode != EPM_FILL) {
            drawIndexedSoftPolygonMode(primitives, polygonMode, indices);
            return;
        }
        const uint32_t indexSize = getIndexTypeSize(primitives.indexType);
        if (indexSize == 0) {
            return;
        }
        const GLenum indexType = detail::kIndexTypes[primitives.indexType];
        const uint8_t* start = detail::offsetAddress(indices, primitives.indexOffset);
        if (type == EPT_QUADS) {
            // A fan over a quad's four indices gives the triangles of kQuadTriangleCorners.
            const uint32_t quads = getPrimitiveCount(EPT_QUADS, primitives.count);
            for (uint32_t quad = 0; quad < quads; ++quad) {
                f.drawElements(GL_TRIANGLE_FAN, 4, indexType, detail::offsetAddress(start, quad * 4 * indexSize));
            }
            return;
        }
        f.drawElements(detail::kPrimitiveModes[type], count, indexType, start);
        return;
    }
    if (polygonMode != EPM_FILL) {
        drawUnindexedSoftPolygonMode(primitives, polygonMode);
    } else if (type == EPT_QUADS) {
        drawUnindexedSoftQuads(primitives);
    } else {
        f.drawArrays(detail::kPrimitiveModes[type], static_cast<GLint>(primitives.firstVertex), count);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::drawIndexedSoftPolygonMode(const CPrimitiveStream& primitives, uint32_t polygonMode,
                                                              const uint8_t* indices) {
    const uint32_t type = primitives.primitiveType;
    const uint32_t indexSize = getIndexTypeSize(primitives.indexType);
    if (indexSize == 0 || type >= EPT_COUNT) {
        return;
    }
    detail::SGLFunctions& f = gl();
    const GLenum indexType = detail::kIndexTypes[primitives.indexType];
    const uint8_t* start = detail::offsetAddress(indices, primitives.indexOffset);
    const auto count = static_cast<GLsizei>(primitives.count);
    if (polygonMode == EPM_POINT || type == EPT_POINTS) {
        f.drawElements(GL_POINTS, count, indexType, start);
        return;
    }
    if (type <= EPT_LINES) {
        f.drawElements(detail::kPrimitiveModes[type], count, indexType, start);
        return;
    }
    if (polygonMode != EPM_LINE) {
        return;
    }
    const detail::SPolygonStep step = detail::getPolygonStep(type);
    const uint32_t polygons = getPrimitiveCount(type, primitives.count);
    const uint8_t* clientIndices = primitives.indexBuffer->getClientData() != nullptr
                                       ? primitives.indexBuffer->getClientData() + primitives.indexOffset
                                       : nullptr;
    const bool consecutive = type != EPT_TRIANGLE_FAN && type != EPT_QUAD_STRIP;
    if (consecutive || clientIndices == nullptr) {
        // Each polygon's corners follow each other in the index data; without a client copy a fan or a quad
        // strip is outlined triangle by triangle over consecutive indices.
        const detail::SPolygonStep drawn = consecutive ? step : detail::SPolygonStep{1, 3};
        const uint32_t outlines = consecutive ? polygons : (primitives.count > 2 ? primitives.count - 2 : 0);
        for (uint32_t polygon = 0; polygon < outlines; ++polygon) {
            f.drawElements(GL_LINE_LOOP, static_cast<GLsizei>(drawn.corners), indexType,
                           detail::offsetAddress(start, polygon * drawn.stride * indexSize));
        }
        return;
    }
    // Corners that do not follow each other: copied from the client copy into a loop of their own.
    bindBufferName(1, 0);
    uint8_t corners[4 * 4];
    for (uint32_t polygon = 0; polygon < polygons; ++polygon) {
        for (uint32_t corner = 0; corner < step.corners; ++corner) {
            std::memcpy(corners + corner * indexSize,
                        clientIndices + detail::getPolygonCorner(type, polygon, corner) * indexSize, indexSize);
        }
        f.drawElements(GL_LINE_LOOP, static_cast<GLsizei>(step.corners), indexType, corners);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::drawUnindexedSoftPolygonMode(const CPrimitiveStream& primitives,
                                                                uint32_t polygonMode) {
    const uint32_t type = primitives.primitiveType;
    detail::SGLFunctions& f = gl();
    const auto first = static_cast<GLint>(primitives.firstVertex);
    const auto count = static_cast<GLsizei>(primitives.count);
    if (polygonMode == EPM_POINT || type == EPT_POINTS) {
        f.drawArrays(GL_POINTS, first, count);
        return;
    }
    if (type <= EPT_LINES) {
        f.drawArrays(detail::kPrimitiveModes[type], first, count);
        return;
    }
    if (polygonMode != EPM_LINE || type >= EPT_COUNT) {
        return;
    }
    const detail::SPolygonStep step = detail::getPolygonStep(type);
    const uint32_t polygons = getPrimitiveCount(type, primitives.count);
    if (type != EPT_TRIANGLE_FAN && type != EPT_QUAD_STRIP) {
        for (uint32_t polygon = 0; polygon < polygons; ++polygon) {
            f.drawArrays(GL_LINE_LOOP, first + static_cast<GLint>(polygon * step.stride),
                         static_cast<GLsizei>(step.corners));
        }
        return;
    }
    // Corners that do not follow each other: a loop of vertex numbers of their own, 16-bit where they fit.
    bindBufferName(1, 0);
    const bool shortIndices = primitives.firstVertex + primitives.count <= 0x10000u;
    for (uint32_t polygon = 0; polygon < polygons; ++polygon) {
        GLuint corners[4];
        GLushort shortCorners[4];
        for (uint32_t corner = 0; corner < step.corners; ++corner) {
            corners[corner] = primitives.firstVertex + detail::getPolygonCorner(type, polygon, corner);
            shortCorners[corner] = static_cast<GLushort>(corners[corner]);
        }
        f.drawElements(GL_LINE_LOOP, static_cast<GLsizei>(step.corners),
                       shortIndices ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       shortIndices ? static_cast<const void*>(shortCorners) : static_cast<const void*>(corners));
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::drawUnindexedSoftQuads(const CPrimitiveStream& primitives) {
    // 16-bit indices reach vertex 65535: quads beyond it are not drawn.
    const uint32_t first = primitives.firstVertex;
    uint32_t quads = getPrimitiveCount(EPT_QUADS, primitives.count);
    if (first > 0xFFFF) {
        return;
    }
    quads = std::min(quads, (0x10000u - first) / 4);
    if (quads == 0) {
        return;
    }
    detail::SProcessBufferScope scratch(std::size_t{quads} * 6 * sizeof(uint16_t));
    auto* indices = scratch.as<uint16_t>();
    if (indices == nullptr) {
        return;
    }
    for (uint32_t quad = 0; quad < quads; ++quad) {
        const uint32_t base = first + 4 * quad;
        for (uint32_t i = 0; i < 6; ++i) {
            indices[quad * 6 + i] = static_cast<uint16_t>(base + kQuadTriangleCorners[i]);
        }
    }
    bindBufferName(1, 0);
    gl().drawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_SHORT, indices);
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::setViewportImpl(const core::rect<int>& viewport) {
    flushBatch();
    const int orientation = getRenderTargetCount() <= 1 ? getOrientation() : 0;
    if (viewport == m_viewport && orientation == m_viewportOrientation) {
        return;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!getWindowRect(viewport, x, y, width, height, false, false)) {
        return;
    }
    gl().viewport(x, y, width, height);
    if (m_sceneMode == 1 &&
        (viewport.getWidth() != m_viewport.getWidth() || viewport.getHeight() != m_viewport.getHeight())) {
        m_viewport = viewport;
        load2DProjection();
    }
    m_viewport = viewport;
    m_viewportOrientation = orientation;
}

} // namespace vantor::video
