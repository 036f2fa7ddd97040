// Render targets of CCommonGLDriver: the window framebuffer, off-screen targets with their framebuffer objects
// and multisample resolve, render buffers and the factory operations; included by CCommonGLDriver.h.
#pragma once

#include "bkf/App.h"
#include "vantor/video/detail/UnseenFrameCalls.h"

namespace vantor::video {

namespace detail {

constexpr GLenum kReadFramebuffer = 0x8CA8; // GL_READ_FRAMEBUFFER(_APPLE)
constexpr GLenum kDrawFramebuffer = 0x8CA9; // GL_DRAW_FRAMEBUFFER(_APPLE)
constexpr int kCapabilityFramebufferObjects = 18;
constexpr int kCapabilityMultisampledRenderBuffers = 34;

// The framebuffer status messages of a rebuilt target; null for a complete framebuffer and unknown states.
inline const char* framebufferStatusMessage(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "Some attachments are incomplete";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "Some attachments are missing";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "Dimensions are not the same";
    case 0x8CDA: // GL_FRAMEBUFFER_INCOMPLETE_FORMATS_OES
        return "Some attachments formats are not legal";
    case 0x8CDB: // GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER
        return "Draw buffer is not set";
    case 0x8CDC: // GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER
        return "Read buffer is not set";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "Framebuffer objects are not supported";
    case 0x8D56: // GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE(_APPLE)
        return "The value of GL_RENDERBUFFER_SAMPLES is not the same for all attached renderbuffers";
    default:
        return nullptr;
    }
}

} // namespace detail

template <class Driver, class Set>
Ptr<IFramebuffer> CCommonGLDriver<Driver, Set>::createFramebuffer(const core::dimension2d<int>& size,
                                                                  int nativeFramebuffer) {
    GLuint name = 0;
    if (hasCapability(detail::kCapabilityFramebufferObjects)) {
        int native = nativeFramebuffer != 0 ? nativeFramebuffer : bkf::GetFrameBufferAtScreenIndex(0);
        if (native < 0) {
            // No view reports a framebuffer: the screen is the one the application has bound.
            GLint bound = 0;
            gl().getIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            native = bound;
        }
        name = static_cast<GLuint>(native);
    }
    return Ptr<IFramebuffer>(new CFramebuffer(this, size, name));
}

template <class Driver, class Set>
Ptr<IRenderBuffer> CCommonGLDriver<Driver, Set>::createRenderBuffer(const core::dimension2d<int>& size,
                                                                    E_PIXEL_FORMAT format) {
    if (!hasCapability(detail::kCapabilityFramebufferObjects)) {
        return nullptr;
    }
    const auto renderFormat = static_cast<E_PIXEL_FORMAT>(getFormatDesc(format).renderFormat);
    if (renderFormat == EPF_UNKNOWN) {
        os::Printer::logHint("Render buffer format not supported", getPixelFormatName(format), ELL_ERROR);
        return nullptr;
    }
    if (renderFormat != format) {
        char hint[128];
        std::snprintf(hint, sizeof hint, "using %s instead of %s", getPixelFormatName(renderFormat),
                      getPixelFormatName(format));
        os::Printer::logHint("Render buffer format not supported", hint, ELL_ERROR);
    }
    return Ptr<IRenderBuffer>(new CRenderBuffer(this, renderFormat, size));
}

template <class Driver, class Set>
Ptr<IRenderTarget> CCommonGLDriver<Driver, Set>::createRenderTarget(const Ptr<ITexture>& texture, uint32_t level,
                                                                    E_ANTIALIASING_SETTING antialiasing) {
    if (texture == nullptr) {
        return nullptr;
    }
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    const auto renderFormat = static_cast<E_PIXEL_FORMAT>(getFormatDesc(format).renderFormat);
    if (renderFormat != format) {
        char hint[128];
        std::snprintf(hint, sizeof hint, "%s (%s is suggested instead)", getPixelFormatName(format),
                      getPixelFormatName(renderFormat));
        os::Printer::logHint("Texture has an unsupported render target pixel format", hint, ELL_ERROR);
        return nullptr;
    }
    Ptr<CRenderTarget> target(new CRenderTarget(this, antialiasing));
    // A refused attachment still gives the target, without it.
    target->attachTexture(ERTA_COLOR, texture, 0, level);
    return target;
}

template <class Driver, class Set>
Ptr<IRenderTarget> CCommonGLDriver<Driver, Set>::createMultipleRenderTarget(E_ANTIALIASING_SETTING antialiasing) {
    return Ptr<IRenderTarget>(new CRenderTarget(this, antialiasing));
}

template <class Driver, class Set> Ptr<CImage> CCommonGLDriver<Driver, Set>::createScreenShot() {
    flushBatch();
    const IRenderTarget* target = getCurrentRenderTarget();
    if (target == nullptr) {
        return nullptr;
    }
    // The screen is read unturned: its device pixels are what the image shows.
    const int orientation = getOrientation();
    const bool onlyScreen = getRenderTargetCount() <= 1;
    if (onlyScreen && orientation != 0) {
        setOrientation(0);
    }
    const core::dimension2d<int> size = target->getSize();
    Ptr<CImage> image;
    if (size.Width > 0 && size.Height > 0) {
        // Four bytes a pixel, as glReadPixels writes them.
        image = Ptr<CImage>(new CImage(EPF_R8G8B8A8, core::dimension2d<uint32_t>(static_cast<uint32_t>(size.Width),
                                                                                 static_cast<uint32_t>(size.Height))));
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (image == nullptr || image->getData() == nullptr ||
        !getWindowRect(core::rect<int>(0, 0, size.Width, size.Height), x, y, width, height, false, false)) {
        image = nullptr;
    } else {
        auto* pixels = static_cast<uint8_t*>(image->getData());
        gl().pixelStorei(GL_PACK_ALIGNMENT, 4);
        gl().readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // OpenGL gives the bottom row first.
        const uint32_t pitch = image->getPitch();
        std::vector<uint8_t> row(pitch);
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            uint8_t* upper = pixels + static_cast<std::size_t>(top) * pitch;
            uint8_t* lower = pixels + static_cast<std::size_t>(bottom) * pitch;
            std::memcpy(row.data(), upper, pitch);
            std::memcpy(upper, lower, pitch);
            std::memcpy(lower, row.data(), pitch);
        }
    }
    if (onlyScreen && orientation != 0) {
        setOrientation(orientation);
    }
    return image;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CFramebuffer::bind() {
    CCommonGLDriver& driver = *m_glDriver;
    detail::setBoundTargetReadWithinFrame(false);
    if (driver.hasCapability(detail::kCapabilityFramebufferObjects)) {
        gl().bindFramebuffer(GL_FRAMEBUFFER, m_name);
    } else {
        driver.clearBuffers(0xFFFFFFFF);
    }
    driver.setViewportImpl(getViewport());
    if (driver.getRenderTargetFlip()) {
        driver.setRenderTargetFlip(false);
        driver.setTransform(ETS_PROJECTION, driver.getTransform(ETS_PROJECTION));
    }
}

template <class Driver, class Set>
CCommonGLDriver<Driver, Set>::CRenderBuffer::CRenderBuffer(CCommonGLDriver* driver, E_PIXEL_FORMAT format,
                                                           const core::dimension2d<int>& size)
    : IRenderBuffer(format, size), m_driver(driver) {
    driver->m_renderBuffers.push_back(this);
}

template <class Driver, class Set> CCommonGLDriver<Driver, Set>::CRenderBuffer::~CRenderBuffer() {
    unbind();
    std::vector<CRenderBuffer*>& buffers = m_driver->m_renderBuffers;
    buffers.erase(std::remove(buffers.begin(), buffers.end(), this), buffers.end());
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::CRenderBuffer::bind(E_ANTIALIASING_SETTING setting) {
    if (m_name != 0) {
        return;
    }
    detail::SGLFunctions& f = gl();
    f.genRenderbuffers(1, &m_name);
    f.bindRenderbuffer(GL_RENDERBUFFER, m_name);
    const GLenum format = m_driver->getFormatDesc(getPixelFormat()).renderbufferFormat;
    const core::dimension2d<int>& size = getSize();
    const uint32_t samples = m_driver->getSampleCount(setting);
    if (samples > 1) {
        const auto storage = m_driver->hasExtension(detail::EGLE_APPLE_framebuffer_multisample)
                                 ? f.renderbufferStorageMultisampleAPPLE
                                 : f.renderbufferStorageMultisample;
        storage(GL_RENDERBUFFER, static_cast<GLsizei>(samples), format, size.Width, size.Height);
    } else {
        f.renderbufferStorage(GL_RENDERBUFFER, format, size.Width, size.Height);
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CRenderBuffer::unbind() {
    if (m_name != 0) {
        gl().deleteRenderbuffers(1, &m_name);
        m_name = 0;
    }
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::CRenderTarget::isReady(const SAttachment& attachment) const {
    if (attachment.texture != nullptr) {
        const auto& texture = static_cast<const CTexture&>(*attachment.texture);
        return texture.hasFlag(ITexture::EF_BOUND) && texture.getGLName() != 0;
    }
    return attachment.renderBuffer != nullptr &&
           static_cast<const CRenderBuffer&>(*attachment.renderBuffer).getGLName() != 0;
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::CRenderTarget::needsRebuild() const {
    if (m_dirty != 0) {
        return true;
    }
    for (uint32_t slot = 0; slot < m_colorCount; ++slot) {
        if (m_attachments[slot].isEmpty() || !isReady(m_attachments[slot])) {
            return true;
        }
    }
    for (const int slot : {kDepthSlot, kStencilSlot}) {
        if (!m_attachments[slot].isEmpty() && !isReady(m_attachments[slot])) {
            return true;
        }
    }
    return false;
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::CRenderTarget::compileAttachment(GLenum point, const SAttachment& attachment) {
    CCommonGLDriver& driver = *m_glDriver;
    detail::SGLFunctions& f = gl();
    if (attachment.renderBuffer != nullptr) {
        auto& buffer = static_cast<CRenderBuffer&>(*attachment.renderBuffer);
        buffer.bind(m_antialiasing);
        f.framebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, buffer.getGLName());
        return;
    }
    auto& texture = static_cast<CTexture&>(*attachment.texture);
    if (!texture.hasFlag(ITexture::EF_BOUND) ||
        texture.hasDirtyBits(ITexture::EDB_DATA | ITexture::kParameterDirtyBits)) {
        driver.setTexture(static_cast<uint32_t>(driver.m_textureUnits - 1), &texture, texture.getType());
    }
    const GLenum target = texture.getType() == ETT_CUBE_MAP
                              ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + attachment.face)
                              : texture.getTarget();
    f.framebufferTexture2D(GL_FRAMEBUFFER, point, target, texture.getGLName(), attachment.level);
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CRenderTarget::bind() {
    CCommonGLDriver& driver = *m_glDriver;
    detail::SGLFunctions& f = gl();
    driver.setViewportImpl(getViewport());
    // Without framebuffer objects the target is drawn in the screen's buffer and copied out: always drawn.
    detail::setBoundTargetReadWithinFrame(false);
    if (driver.hasCapability(detail::kCapabilityFramebufferObjects)) {
        if (needsRebuild()) {
            if (m_framebuffer == 0) {
                f.genFramebuffers(1, &m_framebuffer);
            }
            const bool warmUp = (driver.getFeatures() & EDF_TEXTURE_WARMUP) != 0;
            if (warmUp) {
                driver.enableFeatures(EDF_TEXTURE_WARMUP, false);
            }
            f.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
            for (uint32_t slot = 0; slot < m_colorCount; ++slot) {
                if (!m_attachments[slot].isEmpty()) {
                    compileAttachment(GL_COLOR_ATTACHMENT0 + slot, m_attachments[slot]);
                }
            }
            if (!m_attachments[kDepthSlot].isEmpty()) {
                compileAttachment(GL_DEPTH_ATTACHMENT, m_attachments[kDepthSlot]);
            }
            if (!m_attachments[kStencilSlot].isEmpty()) {
                compileAttachment(GL_STENCIL_ATTACHMENT, m_attachments[kStencilSlot]);
            }
            if (const char* message = detail::framebufferStatusMessage(f.checkFramebufferStatus(GL_FRAMEBUFFER))) {
                os::Printer::log(message, ELL_ERROR);
            }
            m_dirty = 0;
            if (warmUp) {
                driver.enableFeatures(EDF_TEXTURE_WARMUP, true);
            }
        }
        f.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        detail::setBoundTargetReadWithinFrame(isReadWithinFrameOnly());
    }
    if (!driver.getRenderTargetFlip()) {
        driver.setRenderTargetFlip(true);
        driver.setTransform(ETS_PROJECTION, driver.getTransform(ETS_PROJECTION));
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CRenderTarget::unbind() {
    CCommonGLDriver& driver = *m_glDriver;
    detail::SGLFunctions& f = gl();
    if (!driver.hasCapability(detail::kCapabilityFramebufferObjects)) {
        // Render to texture by copy: the first colour texture receives the image drawn.
        for (uint32_t slot = 0; slot < m_colorCount; ++slot) {
            ITexture* texture = m_attachments[slot].texture.get();
            if (texture == nullptr) {
                continue;
            }
            const auto lastUnit = static_cast<uint32_t>(driver.m_textureUnits - 1);
            driver.setTexture(lastUnit, texture, texture->getType());
            driver.activateTextureUnit(lastUnit);
            if constexpr (Set::kFixedFunction) {
                // OpenGL ES 1.1 re-specifies the level from the back buffer.
                f.copyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, static_cast<GLsizei>(texture->getWidth()),
                                 static_cast<GLsizei>(texture->getHeight()), 0);
            } else {
                f.copyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(texture->getWidth()),
                                    static_cast<GLsizei>(texture->getHeight()));
            }
            break;
        }
        return;
    }
    if (m_resolveTarget == nullptr) {
        return;
    }
    m_resolveTarget->bind();
    f.bindFramebuffer(detail::kReadFramebuffer, m_framebuffer);
    f.bindFramebuffer(detail::kDrawFramebuffer, m_resolveTarget->getFramebufferName());
    if (driver.hasExtension(detail::EGLE_APPLE_framebuffer_multisample)) {
        f.resolveMultisampleFramebufferAPPLE();
    } else {
        const core::dimension2d<int>& size = getSize();
        f.blitFramebuffer(0, 0, size.Width, size.Height, 0, 0, size.Width, size.Height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (driver.hasExtension(detail::EGLE_EXT_discard_framebuffer)) {
        const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        f.discardFramebufferEXT(detail::kReadFramebuffer, 3, attachments);
    }
}

} // namespace vantor::video
