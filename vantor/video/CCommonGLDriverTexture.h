// The texture object of CCommonGLDriver; included by CCommonGLDriver.h.
#pragma once

namespace vantor::video {

// One OpenGL texture name. The first bind (or setTexture) makes it, uploads every dirty level and sets the
// sampling parameters; later binds send only what is dirty. Releasing it (unbindImpl) leaves the texture valid
// and wholly dirty, so that the next bind makes it again from the client copy.
template <class Driver, class Set> class CCommonGLDriver<Driver, Set>::CTexture final : public CTextureBase {
public:
    CTexture(const char* name, CCommonGLDriver* driver, const STextureDesc& description)
        : CTextureBase(name, driver, description), m_driver(driver), m_bindings(driver->m_bindings) {}
    ~CTexture() override;

    bool bindImpl(uint32_t flags, uint32_t timeoutMs) override;
    bool unbindImpl(uint32_t flags, uint32_t timeoutMs) override;
    void generateMipmapsImpl() override;

    // Sends the dirty sampling fields; the texture is bound on the active unit.
    void updateParameters();
    // Sends the dirty levels (all of them into new storage when full); then makes the device's mip levels of a
    // level-0-only copy. Answers true.
    bool updateData(bool full);

    GLenum getTarget() const {
        const uint32_t type = getType();
        return type < kTextureTypes ? kTextureTargets[type] : 0;
    }

private:
    friend class CCommonGLDriver;

    // Binds the texture for work on it: on the render thread on the last unit through the caches, elsewhere
    // directly (undone by finishOffThreadWork). A new name is always bound.
    void bindForWork(bool newName);
    // After work on a loader thread: unbinds, asks the render thread to bind again, and flushes.
    void finishOffThreadWork();

    CCommonGLDriver* m_driver;
    // The driver's binding cache, which a texture released after the driver still reaches.
    std::shared_ptr<SBindingCache> m_bindings;
};

} // namespace vantor::video
