// The render targets and render buffers of CCommonGLDriver; included by CCommonGLDriver.h.
#pragma once

namespace vantor::video {

// A screen's window framebuffer: the platform view's framebuffer object (or, without framebuffer objects, the
// context's own), bound for drawing to the screen.
template <class Driver, class Set> class CCommonGLDriver<Driver, Set>::CFramebuffer final : public IFramebuffer {
public:
    CFramebuffer(CCommonGLDriver* driver, const core::dimension2d<int>& size, GLuint name)
        : IFramebuffer(driver, size), m_glDriver(driver), m_name(name) {}

    // Binds the framebuffer, applies its viewport and drops the off-screen flip.
    void bind() override;
    void unbind() override {}

    GLuint getGLName() const { return m_name; }

private:
    CCommonGLDriver* m_glDriver;
    GLuint m_name;
};

// Storage for one attachment, made at the first bind of a target that uses it.
template <class Driver, class Set> class CCommonGLDriver<Driver, Set>::CRenderBuffer final : public IRenderBuffer {
public:
    CRenderBuffer(CCommonGLDriver* driver, E_PIXEL_FORMAT format, const core::dimension2d<int>& size);
    ~CRenderBuffer() override;

    // Makes the storage when there is none: multisampled when the setting asks for more than one sample. A
    // buffer with storage keeps it whatever a later bind asks.
    void bind(E_ANTIALIASING_SETTING setting);
    void unbind() override;

    GLuint getGLName() const { return m_name; }

private:
    CCommonGLDriver* m_driver;
    GLuint m_name = 0;
};

// An off-screen target of this driver: its framebuffer object is built at the first bind after a change.
template <class Driver, class Set> class CCommonGLDriver<Driver, Set>::CRenderTarget final : public CRenderTargetBase {
public:
    CRenderTarget(CCommonGLDriver* driver, E_ANTIALIASING_SETTING antialiasing)
        : CRenderTargetBase(driver, antialiasing), m_glDriver(driver) {}

    void bind() override;
    // Resolves a multisampled target into its companion (or, without framebuffer objects, copies the image into
    // the first colour texture).
    void unbind() override;

    // Gives the attachment its storage and attaches it at the point.
    void compileAttachment(GLenum point, const SAttachment& attachment);

private:
    bool isReady(const SAttachment& attachment) const;
    bool needsRebuild() const;

    CCommonGLDriver* m_glDriver;
};

} // namespace vantor::video
