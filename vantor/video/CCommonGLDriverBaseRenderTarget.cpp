/*
 * Keeps the attachment table of an off-screen render target: numbered colour slots plus one depth
 * and one stencil slot. The public attach calls check their arguments and hand over to attach,
 * which asks findAttachmentSlot for a slot and then fills it. findAttachmentSlot holds the rules
 * on size, format and packed depth-stencil, and clears the slot it returns. A multisampled target
 * draws colour into a render buffer of its own, while the object the caller gave goes to a
 * companion target. The framebuffer object isn't built here: a change raises m_dirty.
 */
#include "vantor/video/CCommonGLDriverBase.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <algorithm>

namespace vantor::video {

namespace {

constexpr int kCapabilityFramebuffers = 18;

// Size of one mip level, halved per level and never below 1. A 256x64 texture at level 7 gives 256
// >> 7 = 2 and 64 >> 7 = 0, raised to 1, so 2x1.
core::dimension2d<int> levelSize(const ITexture& texture, uint32_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, so the level is capped at 31.
    const uint32_t shift = std::min(level, 31u);
    return {static_cast<int>(std::max(texture.getWidth() >> shift, 1u)),
            static_cast<int>(std::max(texture.getHeight() >> shift, 1u))};
}

} // namespace

// The size of -1 by -1 means "not known yet"; findAttachmentSlot takes the real one from the first
// attachment. EAAS_APPLICATION is replaced by the driver's setting here, so a later change of that
// setting doesn't reach this target.
CCommonGLDriverBase::CRenderTargetBase::CRenderTargetBase(CCommonGLDriverBase* driver,
                                                          E_ANTIALIASING_SETTING antialiasing)
    : IRenderTarget(driver, core::dimension2d<int>(-1, -1),
                    antialiasing == EAAS_APPLICATION ? driver->getApplicationAntialiasing() : antialiasing) {}

CCommonGLDriverBase::CRenderTargetBase::~CRenderTargetBase() {
    // The name stays 0 for a target that never had a framebuffer object. Deleting goes through the
    // driver, which must therefore still exist.
    if (m_framebuffer != 0) {
        glDriver().glFunctions().deleteFramebuffers(1, &m_framebuffer);
    }
}

// Picks the slot for a new attachment and empties it, or answers -1 when a rule forbids it. A
// negative index appends; any other index replaces, and only colour uses its value to choose the
// slot. The caller must fill the returned slot, because a new colour slot is already counted in
// m_colorCount.
int CCommonGLDriverBase::CRenderTargetBase::findAttachmentSlot(E_RENDER_TARGET_ATTACHMENT kind, E_PIXEL_FORMAT format,
                                                               const core::dimension2d<int>& size, const void* object,
                                                               int index) {
    // The first attachment fixes size and viewport; from then on every attachment must match that
    // size exactly.
    if (m_size.Width < 0) {
        setSize(size);
        setViewport(core::rect<int>(0, 0, size.Width, size.Height));
    } else if (m_size != size) {
        return -1;
    }
    const bool appending = index < 0;
    const SAttachment& depth = m_attachments[kDepthSlot];
    const SAttachment& stencil = m_attachments[kStencilSlot];
    const auto refuse = [](const char* message, int level) {
        os::Printer::log(message, level);
        return -1;
    };
    int slot = -1;
    switch (kind) {
    case ERTA_COLOR:
        if (appending) {
            if (m_colorCount >= glDriver().getColorAttachmentLimit()) {
                return refuse("Color attachment overflow!", ELL_WARNING);
            }
            // All colour attachments share one pixel format, which the first one sets.
            if (m_colorCount != 0 && format != m_colorFormat) {
                return -1;
            }
            m_colorFormat = static_cast<uint8_t>(format);
            slot = m_colorCount++;
        } else if (static_cast<uint32_t>(index) < m_colorCount) {
            // A lone colour attachment may be replaced by one of another format, as no other has
            // to agree with it. With two or more the shared format holds.
            if (m_colorCount == 1) {
                m_colorFormat = static_cast<uint8_t>(format);
            } else if (format != m_colorFormat) {
                return -1;
            }
            slot = index;
        } else {
            return refuse("color attachment index out of bounds", ELL_INFORMATION);
        }
        break;
    case ERTA_DEPTH:
        if (appending && !depth.isEmpty()) {
            return refuse("depth attachement already added", ELL_ERROR);
        }
        // A packed format carries depth and stencil in one object, so an occupied stencil slot
        // must already hold that same object. The other branch refuses a separate depth beside a
        // packed stencil. The stencil case below mirrors both checks.
        if (format == EPF_DEPTH24_STENCIL8) {
            if (!stencil.isEmpty() && stencil.object() != object) {
                return refuse("invalid packed depth stencil attachment (does not match added stencil attachment)",
                              ELL_ERROR);
            }
        } else if (!stencil.isEmpty() && stencil.format() == EPF_DEPTH24_STENCIL8) {
            return refuse("invalid depth attachment (does not match added packed depth stencil attachment)", ELL_ERROR);
        }
        slot = kDepthSlot;
        break;
    case ERTA_STENCIL:
        if (appending && !stencil.isEmpty()) {
            return refuse("stencil attachement already added", ELL_ERROR);
        }
        if (format == EPF_DEPTH24_STENCIL8) {
            if (!depth.isEmpty() && depth.object() != object) {
                return refuse("invalid packed depth stencil attachment (does not match added depth attachment)",
                              ELL_ERROR);
            }
        } else if (!depth.isEmpty() && depth.format() == EPF_DEPTH24_STENCIL8) {
            return refuse("invalid stencil attachment (does not match added packed depth stencil attachment)",
                          ELL_ERROR);
        }
        slot = kStencilSlot;
        break;
    case ERTA_DEPTH_STENCIL:
        if (format != EPF_DEPTH24_STENCIL8) {
            return refuse("invalid depth stencil pixel format", ELL_ERROR);
        }
        if (appending && (!depth.isEmpty() || !stencil.isEmpty())) {
            return refuse("depth or stencil attachment already added", ELL_ERROR);
        }
        // Only the returned depth slot is released at the end, so an old stencil entry has to go
        // here. attach then copies the new depth entry into the stencil slot.
        if (!stencil.isEmpty()) {
            release(kStencilSlot);
        }
        slot = kDepthSlot;
        break;
    default:
        return -1;
    }
    // Reached only when every check has passed, so a refused replacement leaves the old attachment
    // in place.
    release(slot);
    m_dirty = 1;
    if (kind == ERTA_DEPTH) {
        m_depthFormat = static_cast<uint8_t>(format);
    }
    return slot;
}

// Shared end of all attach calls; exactly one of texture and buffer must be set, since the other's
// null selects the branch. The inner flag marks the call this method makes to itself for the
// multisampled buffer and keeps it from entering the multisample branch again.
bool CCommonGLDriverBase::CRenderTargetBase::attach(E_RENDER_TARGET_ATTACHMENT kind, const Ptr<ITexture>& texture,
                                                    const Ptr<IRenderBuffer>& buffer, uint32_t face, uint32_t level,
                                                    int index, bool inner) {
    CCommonGLDriverBase& driver = glDriver();
    const E_PIXEL_FORMAT format = texture != nullptr ? texture->getPixelFormat() : buffer->getPixelFormat();
    const core::dimension2d<int> size = texture != nullptr ? levelSize(*texture, level) : buffer->getSize();
    if (kind == ERTA_COLOR && !inner && driver.getSampleCount(m_antialiasing) > 1) {
        // Drawn into a multisampled render buffer here; the companion receives the resolved image.
        const bool appending = index < 0;
        if (appending) {
            // A companion already exists once a colour has been appended, so a multisampled target
            // takes one colour attachment; later ones must replace it by index.
            if (m_resolveTarget != nullptr) {
                return false;
            }
            // With EAAS_NONE the companion has a sample count of 0, so its own attach stores the
            // object directly.
            Ptr<IRenderTarget> companion = driver.createMultipleRenderTarget(EAAS_NONE);
            m_resolveTarget = static_cast<CRenderTargetBase*>(companion.get());
        } else if (m_resolveTarget == nullptr) {
            return false;
        }
        // The caller's object goes to the companion first: if its checks refuse, no render buffer
        // is made. The sample buffer copies the size and format, so both targets stay alike.
        const bool given = texture != nullptr ? m_resolveTarget->attachTextureAt(kind, texture, face, level, index)
                                              : m_resolveTarget->attachRenderBufferAt(kind, buffer, index);
        const Ptr<IRenderBuffer> samples = given ? driver.createRenderBuffer(size, format) : nullptr;
        if (samples == nullptr || !attach(kind, nullptr, samples, 0, 0, index, true)) {
            // A companion made by this call is dropped again, or it would block the next append.
            // On a replacement the existing companion stays.
            if (appending) {
                m_resolveTarget = nullptr;
            }
            return false;
        }
        return true;
    }
    // Used only for identity, to tell whether the depth and stencil slots share one object.
    const void* object = texture != nullptr ? static_cast<const void*>(texture.get()) : buffer.get();
    const int slot = findAttachmentSlot(kind, format, size, object, index);
    if (slot < 0) {
        return false;
    }
    SAttachment& attachment = m_attachments[slot];
    attachment.kind = texture != nullptr ? kTextureAttachment : kRenderBufferAttachment;
    attachment.face = static_cast<uint8_t>(face);
    attachment.level = static_cast<uint8_t>(level);
    attachment.texture = texture;
    attachment.renderBuffer = buffer;
    // Both slots hold the same object for a packed attachment; hasAttachment and detach recognise
    // the pair by that.
    if (kind == ERTA_DEPTH_STENCIL) {
        m_attachments[kStencilSlot] = attachment;
    }
    return true;
}

bool CCommonGLDriverBase::CRenderTargetBase::attachRenderBuffer(E_RENDER_TARGET_ATTACHMENT kind,
                                                                const Ptr<IRenderBuffer>& buffer) {
    return attachRenderBufferAt(kind, buffer, -1);
}

bool CCommonGLDriverBase::CRenderTargetBase::attachRenderBufferAt(E_RENDER_TARGET_ATTACHMENT kind,
                                                                  const Ptr<IRenderBuffer>& buffer, int index) {
    // attach reads the buffer's format and size without a check, so null must stop here.
    if (buffer == nullptr || !glDriver().hasCapability(kCapabilityFramebuffers)) {
        return false;
    }
    return attach(kind, nullptr, buffer, 0, 0, index, false);
}

bool CCommonGLDriverBase::CRenderTargetBase::attachTexture(E_RENDER_TARGET_ATTACHMENT kind,
                                                           const Ptr<ITexture>& texture, uint32_t face,
                                                           uint32_t level) {
    return attachTextureAt(kind, texture, face, level, -1);
}

bool CCommonGLDriverBase::CRenderTargetBase::setTarget(E_RENDER_TARGET_ATTACHMENT point, const Ptr<ITexture>& texture) {
    // Depth and stencil have one slot each: any index other than -1 replaces what is there.
    const bool appending = point == ERTA_COLOR && m_colorCount == 0;
    // Index 0 is out of bounds while no colour is attached, so the first colour is appended and
    // later ones replace slot 0.
    return attachTextureAt(point, texture, 0, 0, appending ? -1 : 0);
}

bool CCommonGLDriverBase::CRenderTargetBase::attachTextureAt(E_RENDER_TARGET_ATTACHMENT kind,
                                                             const Ptr<ITexture>& texture, uint32_t face,
                                                             uint32_t level, int index) {
    if (texture == nullptr || texture->getType() == ETT_3D) {
        return false;
    }
    // Colour textures are accepted even without framebuffer objects, because unbind can then copy
    // the image into the first colour texture. Depth and stencil have no such fallback.
    if (kind != ERTA_COLOR && !glDriver().hasCapability(kCapabilityFramebuffers)) {
        return false;
    }
    return attach(kind, texture, nullptr, face, level, index, false);
}

// Answers the number of colour attachments, but only 0 or 1 for the other kinds. Separate depth
// and stencil objects don't count as ERTA_DEPTH_STENCIL.
uint32_t CCommonGLDriverBase::CRenderTargetBase::hasAttachment(E_RENDER_TARGET_ATTACHMENT kind) const {
    const SAttachment& depth = m_attachments[kDepthSlot];
    const SAttachment& stencil = m_attachments[kStencilSlot];
    switch (kind) {
    case ERTA_COLOR:
        return m_colorCount;
    case ERTA_DEPTH:
        return depth.isEmpty() ? 0 : 1;
    case ERTA_STENCIL:
        return stencil.isEmpty() ? 0 : 1;
    case ERTA_DEPTH_STENCIL:
        return !depth.isEmpty() && depth.object() == stencil.object() ? 1 : 0;
    default:
        return 0;
    }
}

bool CCommonGLDriverBase::CRenderTargetBase::detach(E_RENDER_TARGET_ATTACHMENT kind, uint32_t index) {
    m_dirty = 1;
    switch (kind) {
    case ERTA_COLOR:
        if (index < m_colorCount) {
            // Later colours move down so that the used slots stay 0 to m_colorCount - 1. Detaching
            // index 1 of 3 copies slot 2 into slot 1, then releases slot 2 and leaves a count of
            // 2. An index past the end changes no slot and still answers true.
            for (uint32_t slot = index; slot + 1 < m_colorCount; ++slot) {
                m_attachments[slot] = m_attachments[slot + 1];
            }
            release(--m_colorCount);
        }
        return true;
    case ERTA_DEPTH:
        release(kDepthSlot);
        return true;
    case ERTA_STENCIL:
        release(kStencilSlot);
        return true;
    case ERTA_DEPTH_STENCIL:
        // Two different objects are not a packed pair and must be detached one at a time.
        if (m_attachments[kDepthSlot].object() != m_attachments[kStencilSlot].object()) {
            return false;
        }
        release(kDepthSlot);
        release(kStencilSlot);
        return true;
    default:
        return true;
    }
}

// Turns a setting into samples, capped by the device maximum: EAAS_4_SAMPLES with a maximum of 2
// gives 2. A result of 0 means no multisampling, and attach takes its multisample path only above
// 1. The value 3 is handled like EAAS_4_SAMPLES.
uint32_t CCommonGLDriverBase::getSampleCount(E_ANTIALIASING_SETTING setting) const {
    if (!hasCapability(34)) {
        return 0;
    }
    const uint32_t maximum = getMaximumSamples();
    if (setting == EAAS_2_SAMPLES) {
        return std::min(maximum, 2u);
    }
    return setting == EAAS_4_SAMPLES || setting == 3 ? std::min(maximum, 4u) : 0;
}

} // namespace vantor::video
