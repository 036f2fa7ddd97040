// The buffer object of CCommonGLDriver; included by CCommonGLDriver.h.
#pragma once

namespace vantor::video {

// One OpenGL buffer object behind a vertex or index buffer. The first bind makes the object and fills it;
// later binds send the dirty range. When OpenGL cannot allocate the storage the buffer is drawn from its
// client copy for good (usage EBU_CLIENT_MEMORY).
template <class Driver, class Set> class CCommonGLDriver<Driver, Set>::CBuffer final : public IBuffer {
public:
    // Bind flags.
    static constexpr uint32_t kBindDropClientData = 0x1; // drop the client copy after a successful upload
    static constexpr uint32_t kBindWait = 0x2;           // a call that must be deferred waits for it

    CBuffer(CCommonGLDriver* driver, E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data, bool owns)
        : IBuffer(type, usage, size, data, owns), m_driver(driver), m_bindings(driver->m_bindings) {}
    ~CBuffer() override;

    void bindImpl(uint32_t flags, uint32_t timeoutMs) override;
    // Deletes the OpenGL buffer object; the client copy stays and the next bind makes a new one.
    void unbindImpl(uint32_t flags, uint32_t timeoutMs) override;
    void* mapImpl(uint32_t access) override;
    void unmapImpl() override;
    void* getDeviceMapping() const override { return m_deviceMapping; }
    Ptr<IBuffer> cloneImpl() override;
    void subDataImpl(uint32_t offset, uint32_t size, const void* source, uint32_t flags, uint32_t timeoutMs) override;

    // Creates the storage or sends the dirty range.
    void upload();

    GLuint getGLName() const { return m_glName; }
    bool hasRebindRequest() const { return m_rebindRequest.load(std::memory_order_acquire); }
    // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER; 0 for a buffer of another type.
    GLenum getTarget() const;

private:
    friend class CCommonGLDriver;

    // The binding guard: on the render thread through the driver's cache, elsewhere directly; answers whether
    // the work runs off the render thread (and must be finished with finishOffThreadWork).
    bool bindForWork();
    void finishOffThreadWork();

    CCommonGLDriver* m_driver;
    // The driver's binding cache, which a buffer released after the driver still reaches.
    std::shared_ptr<SBindingCache> m_bindings;
    GLuint m_glName = 0;
    void* m_deviceMapping = nullptr;
    // Set on a loader thread, read on the render thread.
    std::atomic<bool> m_rebindRequest{false};
};

} // namespace vantor::video
