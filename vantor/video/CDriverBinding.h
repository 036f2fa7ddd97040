#pragma once

#include "vantor/video/IBuffer.h"

#include <cstdint>

namespace vantor::video {

class CVertexStreams;
class IVideoDriver;

// Where a draw site's processed vertices come from when another object makes them (the binding then holds no
// buffers of its own): for the binding's key, the stream set that holds them and the vertex they start at.
class IDriverBindingStreamSource {
public:
    virtual ~IDriverBindingStreamSource() = default;
    // Null when the source has nothing for the key.
    virtual const CVertexStreams* getStreams(const void* key, uint32_t& startVertex) = 0;
};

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
    // An external source of processed vertices and the key this draw site has with it, for the driver's
    // process-buffer draw (not owned).
    IDriverBindingStreamSource* streamSource = nullptr;
    const void* streamKey = nullptr;

private:
    IVideoDriver* m_driver; // not counted: a binding never outlives its driver
};

} // namespace vantor::video
