#pragma once

#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

class IVideoDriver;

// The per-draw cache of the process buffers of one draw site (per-draw vertex data made on the CPU), made by the
// driver it binds for: up to three vertex buffers sized for a vertex capacity and an attribute mask, so that a
// draw reuses them instead of allocating each frame, and with two or three rotates to one the previous frame's
// draw no longer reads. Slot 0 is the buffer in use. updateBinding sizes it, reuseBinding rotates it
// (processBuffers.h).
class CDriverBinding {
public:
    static constexpr uint32_t kMaxBuffers = 3;

    explicit CDriverBinding(IVideoDriver* driver) : m_driver(driver) {}
    // Releases the buffers it still counts.
    virtual ~CDriverBinding();
    CDriverBinding(const CDriverBinding&) = delete;
    CDriverBinding& operator=(const CDriverBinding&) = delete;

    IVideoDriver* getDriver() const { return m_driver; }
    const Ptr<IBuffer>& getBuffer(uint32_t slot) const { return buffers[slot]; }
    uint32_t getVertexCapacity() const { return vertexCapacity; }
    uint32_t getAttributeMask() const { return attributeMask; }
    uint16_t getStride() const { return stride; }
    uint16_t getBufferCount() const { return bufferCount; }

    Ptr<IBuffer> buffers[kMaxBuffers];
    uint32_t vertexCapacity = 0;
    uint32_t attributeMask = 0;
    uint16_t stride = 0;
    uint16_t bufferCount = 0;
    // An external source of processed vertices and its parameter, for the driver's process-buffer draw.
    void* externalSource = nullptr;
    void* externalParameter = nullptr;

private:
    IVideoDriver* m_driver; // not counted: a binding never outlives its driver
};

} // namespace vantor::video
