#pragma once

#include "bkf/CreationSettings.h"
#include "vantor/video/E_RENDER_TARGET_ATTACHMENT.h"
#include "vantor/video/IRenderBuffer.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/SGLFunctions.h"

#include <atomic>
#include <memory>

namespace bkf {
struct PlatformInfo;
}

namespace vantor {
class CBkfDevice;
}
namespace vantor::task {
struct SFunction;
}

namespace platform::gl {
class EAGLSharegroup;
}

namespace vantor::video {

// What the OpenGL ES 2.0 and OpenGL ES 1.1 drivers share beneath the driver template (CCommonGLDriver). It
// runs on the OpenGL ES context the application made current on the calling thread, which must speak the
// driver's API, and calls OpenGL only through the driver's entry-point set.
class CCommonGLDriverBase : public IVideoDriver {
public:
    enum E_GL_API : int { EGA_OPENGL_ES1 = 1, EGA_OPENGL_ES2 = 2 };

    static constexpr int kTextureTypes = 8;
    static constexpr int kMaxTextureUnits = 8;

    // What the render thread's context has bound: the texture per kind and unit (with the OpenGL name it had
    // when it was bound, so that a new texture at a freed texture's address is never taken for it) and the
    // buffer name per target. Only the render thread reads or writes it. Work queued by other threads (the
    // deferred deletion of a name the cache may hold) keeps it alive, so it outlives the driver when needed.
    struct SBindingCache {
        struct STextureBinding {
            ITexture* texture = nullptr;
            GLuint name = 0;
        };
        STextureBinding textures[kTextureTypes][kMaxTextureUnits];
        // GL_ARRAY_BUFFER, GL_ELEMENT_ARRAY_BUFFER.
        GLuint buffers[2] = {};
        // The share group of the driver's context, once the driver started on it: a name is deleted only in a
        // context of that group (elsewhere it names another object), and once the group is gone its names went
        // with it. Held weakly, so that a later group at the same address is never taken for it.
        std::weak_ptr<const platform::gl::EAGLSharegroup> sharegroup;
        bool hasSharegroup = false;

        // Forgets every binding of the name (its object is going).
        void forgetTexture(GLuint name);
        void forgetBuffer(GLuint name);

        // Where a name of this cache's objects can be deleted from the calling thread: now (the render thread
        // with a context of the group current; any context for a driver that never started on one), later (by
        // the render thread) or never (the group is gone).
        enum class ENameRelease { Now, Later, Gone };
        ENameRelease nameRelease() const;
    };

    // The texture object both OpenGL ES drivers share: the OpenGL texture name and the request to bind again
    // after another thread's context changed the texture. Locking a bound texture reads no data back from the
    // device: it answers the client copy, made when there is none.
    class CTextureBase : public ITexture {
    public:
        GLuint getGLName() const { return m_glName; }
        bool hasRebindRequest() const { return m_rebindRequest.load(std::memory_order_acquire); }

        void* mapImpl(uint32_t access, uint32_t face, uint32_t level) override;
        void unmapImpl() override {}
        void* getDeviceMapping() const override { return nullptr; }

    protected:
        CTextureBase(const char* name, IVideoDriver* driver, const STextureDesc& description)
            : ITexture(name, driver, description) {}

        void setRebindRequest(bool request) { m_rebindRequest.store(request, std::memory_order_release); }

        GLuint m_glName = 0;

    private:
        // Set on a loader thread, read on the render thread.
        std::atomic<bool> m_rebindRequest{false};
    };

    E_GL_API getAPI() const { return m_api; }
    // The driver's entry points.
    detail::SGLFunctions& glFunctions() const { return *m_functions; }
    const bkf::PlatformInfo* getPlatformInfo() const { return m_platformInfo; }

    // An off-screen render target: up to four colour attachments of one format, a depth and a stencil
    // attachment (or one packed depth-stencil object in both), each a texture level or a render buffer. The
    // first attachment gives the target its size; the OpenGL framebuffer is built at the next bind after any
    // change. A multisampling target draws into multisampled render buffers and resolves, when it is unbound,
    // into a companion target that holds the attached textures.
    class CRenderTargetBase : public IRenderTarget {
    public:
        static constexpr uint16_t kTextureAttachment = 0;
        static constexpr uint16_t kRenderBufferAttachment = 1;
        static constexpr uint16_t kEmptyAttachment = 255;
        static constexpr int kDepthSlot = 4;
        static constexpr int kStencilSlot = 5;

        struct SAttachment {
            uint16_t kind = kEmptyAttachment;
            uint8_t face = 0;
            uint8_t level = 0;
            Ptr<ITexture> texture;
            Ptr<IRenderBuffer> renderBuffer;

            bool isEmpty() const { return kind == kEmptyAttachment; }
            // The attached object, whichever kind it is.
            const void* object() const {
                return texture != nullptr ? static_cast<const void*>(texture.get())
                                          : static_cast<const void*>(renderBuffer.get());
            }
            E_PIXEL_FORMAT format() const {
                return texture != nullptr        ? texture->getPixelFormat()
                       : renderBuffer != nullptr ? renderBuffer->getPixelFormat()
                                                 : EPF_UNKNOWN;
            }
        };

        ~CRenderTargetBase() override;

        virtual E_PIXEL_FORMAT getColorFormat() const { return static_cast<E_PIXEL_FORMAT>(m_colorFormat); }
        virtual E_PIXEL_FORMAT getDepthFormat() const { return static_cast<E_PIXEL_FORMAT>(m_depthFormat); }
        // Appends the attachment; false, the target unchanged, when the rules refuse it (with a log line for
        // most rules; a size or colour-format mismatch is refused silently).
        virtual bool attachRenderBuffer(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<IRenderBuffer>& buffer);
        virtual bool attachTexture(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<ITexture>& texture, uint32_t face,
                                   uint32_t level);
        // Replaces the colour attachment at index (index -1 appends).
        virtual bool attachRenderBufferAt(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<IRenderBuffer>& buffer, int index);
        virtual bool attachTextureAt(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<ITexture>& texture, uint32_t face,
                                     uint32_t level, int index);
        // Colour: the number of colour attachments; depth or stencil: whether one is attached; packed: whether
        // both are the same object.
        virtual uint32_t hasAttachment(E_RENDER_TARGET_ATTACHMENT kind) const;
        // Colour: later attachments move down; packed: only when depth and stencil are one object.
        virtual bool detach(E_RENDER_TARGET_ATTACHMENT kind, uint32_t index);
        // The first colour attachment, or the depth (or packed depth and stencil) attachment, becomes the texture
        // (level 0); a target without a colour attachment gets it appended.
        bool setTarget(E_RENDER_TARGET_ATTACHMENT point, const Ptr<ITexture>& texture) override;

        const SAttachment& getAttachment(int slot) const { return m_attachments[slot]; }
        uint8_t getColorCount() const { return m_colorCount; }
        bool isDirty() const { return m_dirty != 0; }
        GLuint getFramebufferName() const { return m_framebuffer; }
        CRenderTargetBase* getResolveTarget() const { return m_resolveTarget.get(); }

    protected:
        CRenderTargetBase(CCommonGLDriverBase* driver, E_ANTIALIASING_SETTING antialiasing);

        CCommonGLDriverBase& glDriver() const { return *static_cast<CCommonGLDriverBase*>(m_driver); }
        // The slot for a new attachment, or -1 when it is refused.
        int findAttachmentSlot(E_RENDER_TARGET_ATTACHMENT kind, E_PIXEL_FORMAT format,
                               const core::dimension2d<int>& size, const void* object, int index);
        bool attach(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<ITexture>& texture, const Ptr<IRenderBuffer>& buffer,
                    uint32_t face, uint32_t level, int index, bool inner);
        void release(int slot) { m_attachments[slot] = SAttachment{}; }

        GLuint m_framebuffer = 0;
        SAttachment m_attachments[6];
        Ptr<CRenderTargetBase> m_resolveTarget;
        uint8_t m_colorFormat = EPF_UNKNOWN;
        uint8_t m_depthFormat = EPF_UNKNOWN;
        uint8_t m_colorCount = 0;
        uint8_t m_dirty = 1;
    };

    // Samples of a render target of the setting: 2 or 4 (at most the device's maximum) with multisampled
    // render buffers, else 0.
    uint32_t getSampleCount(E_ANTIALIASING_SETTING setting) const;
    // The setting a target asking for the application's takes.
    E_ANTIALIASING_SETTING getApplicationAntialiasing() const { return m_applicationAntialiasing; }
    virtual uint8_t getColorAttachmentLimit() const = 0;
    virtual uint32_t getMaximumSamples() const = 0;

    // Whether the calling thread has a current OpenGL ES context of the driver's API, which the driver needs.
    bool hasCurrentContextOfAPI() const;
    // Slot 54: the framework's creation settings; accepted.
    virtual bool applyCreationParameters(const bkf::CreationSettings& settings);

    uint32_t getProfileMask() const override;
    int getDriverStatus() const override { return m_clipPlanes; }
    bool captureFramebufferImpl(const Ptr<ITexture>& /*texture*/, const core::vector2d<int>& /*position*/,
                                const core::rect<int>& /*area*/, uint32_t /*level*/, uint32_t /*face*/,
                                bool /*flag*/) override {
        return false;
    }
    // Hands the screen's finished frame to the framework, which presents the view drawing into it.
    bool swapBuffers(int screen) override;

protected:
    CCommonGLDriverBase(CBkfDevice* device, E_GL_API api, detail::SGLFunctions& functions);

    // Runs the call on the render thread, which drains the engine's main task queue: with wait the caller
    // blocks until it ran or timeoutMs passed (0: no limit); otherwise the queue owns it.
    static void queueToRenderThread(task::SFunction* call, bool wait, uint32_t timeoutMs);
    // Queues the deletion of a texture or buffer name to the render thread, which first forgets every binding
    // of the name. It runs only in a context of the cache's share group (elsewhere the name means nothing).
    static void queueNameDeletion(detail::SGLFunctions& functions, std::shared_ptr<SBindingCache> cache, GLuint name,
                                  bool isTexture);
    // Deletes the texture or buffer name of the cache's share group now, queues the deletion, or (the group being
    // gone) only logs that the object outlived its context.
    static void releaseName(detail::SGLFunctions& functions, const std::shared_ptr<SBindingCache>& cache, GLuint name,
                            bool isTexture);
    // Runs the tasks queued to the render thread; the driver does so before it goes, so that no queued call
    // outlives it.
    static void runQueuedTasks();

    // User clip planes the device offers: 6 on OpenGL ES 2.0, at most 6 on OpenGL ES 1.1.
    int m_clipPlanes = 0;
    E_ANTIALIASING_SETTING m_applicationAntialiasing = EAAS_NONE;

private:
    E_GL_API m_api;
    detail::SGLFunctions* m_functions;
    const bkf::PlatformInfo* m_platformInfo = nullptr;
};

// The OpenGL ES 2.0 (programmable) driver; null when it cannot start.
void createProgrammableGLDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);
// The OpenGL ES 1.1 (fixed-function) driver; null when it cannot start.
void createOpenGLESDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);

} // namespace vantor::video
