// Textures of CCommonGLDriver: the description check, creation, upload, sampling parameters, mipmaps and the
// per-unit binding cache; included by CCommonGLDriver.h.
#pragma once

#include "bkf/App.h"
#include "bkf/ThreadRegistry.h"
#include "vantor/os/Timer.h"
#include "vantor/task/SFunction.h"

#include <cmath>

namespace vantor::video {

namespace detail {

// OpenGL ES names the core header leaves out.
constexpr GLenum kTextureWrapR = 0x8072;
constexpr GLenum kTextureMaxLevelApple = 0x813D;

constexpr GLint kGLFilters[ETFT_COUNT] = {GL_NEAREST,
                                          GL_LINEAR,
                                          GL_NEAREST_MIPMAP_NEAREST,
                                          GL_LINEAR_MIPMAP_NEAREST,
                                          GL_NEAREST_MIPMAP_LINEAR,
                                          GL_LINEAR_MIPMAP_LINEAR};
constexpr GLint kGLWraps[ETW_COUNT] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                       GL_MIRRORED_REPEAT};

inline bool isPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

inline bool isPVRTC(uint32_t format) {
    return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_RGBA_PVRTCII_4BPP;
}

} // namespace detail

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::updateTextureDescription(STextureDesc& out, const char* name,
                                                            const STextureDesc& in) const {
    out = in;
    const uint32_t type = in.type;
    const bool powerOfTwo = detail::isPowerOfTwo(in.width) && detail::isPowerOfTwo(in.height) &&
                            (type != ETT_3D || detail::isPowerOfTwo(in.depth));
    if (hasExtension(detail::EGLE_APPLE_texture_2D_limited_npot) && !powerOfTwo && type != ETT_2D &&
        type != ETT_RECTANGLE) {
        os::Printer::logf(ELL_ERROR, "creating %s: %s NPOT (%dx%dx%u) texture not supported", name,
                          getTextureTypeName(type), static_cast<int>(in.width), static_cast<int>(in.height), in.depth);
        return false;
    }
    const uint32_t formatFlags = in.format < EPF_UNKNOWN ? PixelFormatDescs[in.format].flags : 0;
    if ((formatFlags & (EPFF_DEPTH | EPFF_STENCIL)) != 0 && type != ETT_2D && type != ETT_CUBE_MAP) {
        os::Printer::logf(ELL_ERROR, "creating %s: %s formats can only be used with 2D textures", name,
                          getPixelFormatName(in.format));
        return false;
    }
    const detail::SGLFormatDesc& gl = getFormatDesc(in.format);
    const bool depthFormat = in.format >= EPF_DEPTH16 && in.format <= EPF_DEPTH24_STENCIL8;
    out.format = static_cast<E_PIXEL_FORMAT>(in.isRenderTarget && !depthFormat ? gl.renderFormat : gl.textureFormat);
    if (out.format != in.format) {
        if (out.format == EPF_UNKNOWN) {
            os::Printer::logf(ELL_ERROR, "creating %s: pixel format %s not supported", name,
                              getPixelFormatName(in.format));
            return false;
        }
        os::Printer::logf(ELL_WARNING, "creating %s: %s is not a supported %s pixel format; using %s instead", name,
                          getPixelFormatName(in.format), in.isRenderTarget ? "render target" : "texture",
                          getPixelFormatName(out.format));
        if (detail::isPVRTC(in.format)) {
            out.layout = ETL_LINEAR;
        }
    }
    if (out.layout == ETL_TILED_32) {
        os::Printer::logf(ELL_ERROR, "creating %s: %s layout not supported", name, getTextureLayoutNames()[out.layout]);
        return false;
    }
    if (out.layout == ETL_SWIZZLED && !powerOfTwo) {
        os::Printer::logf(ELL_ERROR, "creating %s: swizzled textures must have power-of-two size (provided: %dx%dx%u)",
                          name, static_cast<int>(in.width), static_cast<int>(in.height), in.depth);
        return false;
    }
    const char* layoutName = out.layout < ETL_COUNT ? getTextureLayoutNames()[out.layout] : "unknown";
    if (detail::isPVRTC(out.format)) {
        if (out.layout != ETL_SWIZZLED) {
            os::Printer::logf(ELL_WARNING,
                              "creating %s: Compressed PVR texture should be loaded as swizzled (is currently %s)",
                              name, layoutName);
            out.layout = ETL_SWIZZLED;
        }
    } else if (out.layout != ETL_LINEAR) {
        os::Printer::logf(ELL_WARNING, "creating %s: %s layout not supported (will convert to linear)", name,
                          layoutName);
        out.layout = ETL_LINEAR;
    }
    return true;
}

template <class Driver, class Set>
Ptr<ITexture> CCommonGLDriver<Driver, Set>::createTextureImpl(const char* name, const STextureDesc& description) {
    STextureDesc adjusted;
    if (!updateTextureDescription(adjusted, name, description)) {
        return nullptr;
    }
    return Ptr<ITexture>(new CTexture(name, this, adjusted));
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::recreateTextureImpl(const Ptr<ITexture>& texture, const STextureDesc& description) {
    STextureDesc adjusted;
    if (texture == nullptr || !updateTextureDescription(adjusted, texture->getName().c_str(), description)) {
        return false;
    }
    texture->reinitialise(adjusted);
    return true;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::activateTextureUnit(uint32_t unit) {
    if (unit != m_activeTextureUnit) {
        gl().activeTexture(GL_TEXTURE0 + unit);
        m_activeTextureUnit = unit;
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::setUnpackAlignment(uint32_t alignment) {
    if (!bkf::IsRenderThread()) {
        gl().pixelStorei(GL_UNPACK_ALIGNMENT, static_cast<GLint>(alignment));
    } else if (alignment != m_unpackAlignment) {
        gl().pixelStorei(GL_UNPACK_ALIGNMENT, static_cast<GLint>(alignment));
        m_unpackAlignment = alignment;
    }
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::setTexture(uint32_t unit, ITexture* texture, uint32_t type) {
    if (unit >= static_cast<uint32_t>(m_textureUnits) || type >= kTextureTypes) {
        return false;
    }
    // A view owns no device copy: its parent is bound in its place.
    if (texture != nullptr && texture->isView()) {
        texture = texture->getParentTexture().get();
    }
    SBindingCache::STextureBinding& cached = m_bindings->textures[type][unit];
    auto* glTexture = static_cast<CTexture*>(texture);
    const auto updateDirty = [&] {
        if (glTexture->hasDirtyBits(ITexture::EDB_DATA | ITexture::kParameterDirtyBits)) {
            activateTextureUnit(unit);
            if (glTexture->hasDirtyBits(ITexture::kParameterDirtyBits)) {
                glTexture->updateParameters();
            }
            if (glTexture->hasDirtyBits(ITexture::EDB_DATA)) {
                glTexture->updateData(false);
            }
        }
    };
    // A texture counts as bound here only with the name it was bound with.
    const bool same = cached.texture == texture && (texture == nullptr || cached.name == glTexture->getGLName());
    if (same) {
        if (texture == nullptr) {
            return true;
        }
        if (!glTexture->hasRebindRequest() && glTexture->hasFlag(ITexture::EF_BOUND)) {
            glTexture->setDrawFrame(os::Timer::getFrameCounter());
            updateDirty();
            return true;
        }
    }
    cached = {texture, texture != nullptr ? glTexture->getGLName() : 0};
    if (texture == nullptr) {
        return true;
    }
    glTexture->setDrawFrame(os::Timer::getFrameCounter());
    countTextureBind();
    activateTextureUnit(unit);
    if (glTexture->hasFlag(ITexture::EF_BOUND)) {
        gl().bindTexture(kTextureTargets[type], glTexture->getGLName());
        glTexture->setRebindRequest(false);
        updateDirty();
    } else {
        // Bound for the draw at hand, which finishes the upload itself. A warm-up draw here would also run in
        // the middle of the material commit that binds the texture (setMaterialImpl), outside the draw flags.
        glTexture->bind(ITexture::kBindWait | ITexture::kBindStamp | ITexture::kBindNoWarmUp, 0);
        // The first bind made the texture on the last unit; this unit draws with it.
        if (glTexture->hasFlag(ITexture::EF_BOUND) && unit != static_cast<uint32_t>(m_textureUnits - 1)) {
            activateTextureUnit(unit);
            gl().bindTexture(kTextureTargets[type], glTexture->getGLName());
        }
        cached = {texture, glTexture->getGLName()};
    }
    return true;
}

template <class Driver, class Set> CCommonGLDriver<Driver, Set>::CTexture::~CTexture() {
    if (hasFlag(EF_DEVICE_MAPPED)) {
        unmapImpl();
    }
    if (hasFlag(EF_BOUND) || m_glName != 0) {
        unbindImpl(0, 0);
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CTexture::bindForWork(bool newName) {
    CCommonGLDriver& driver = *m_driver;
    const GLenum target = getTarget();
    if (!bkf::IsRenderThread()) {
        gl().bindTexture(target, m_glName);
        return;
    }
    const uint32_t type = getType();
    const auto lastUnit = static_cast<uint32_t>(driver.m_textureUnits - 1);
    SBindingCache::STextureBinding& active = driver.m_bindings->textures[type][driver.m_activeTextureUnit];
    if (!newName && !hasRebindRequest() && active.texture == this && active.name == m_glName) {
        return;
    }
    driver.activateTextureUnit(lastUnit);
    SBindingCache::STextureBinding& cached = driver.m_bindings->textures[type][lastUnit];
    if (newName || hasRebindRequest() || cached.texture != this || cached.name != m_glName) {
        gl().bindTexture(target, m_glName);
        cached = {this, m_glName};
        setRebindRequest(false);
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CTexture::finishOffThreadWork() {
    gl().bindTexture(getTarget(), 0);
    setRebindRequest(true);
    gl().flush();
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::CTexture::bindImpl(uint32_t flags, uint32_t timeoutMs) {
    if (!bkf::HasCurrentGLContext()) {
        Ptr<ITexture> self(this);
        const uint32_t deferredFlags = flags & ~ITexture::kBindWait;
        queueToRenderThread(task::makeFunction([self, deferredFlags] { self->bind(deferredFlags, 0); }),
                            (flags & ITexture::kBindWait) != 0, timeoutMs);
        return false;
    }
    const bool offThread = !bkf::IsRenderThread();
    bool uploaded = false;
    if (m_glName != 0) {
        bindForWork(false);
        if (hasDirtyBits(kParameterDirtyBits)) {
            updateParameters();
        }
        if (hasDirtyBits(EDB_DATA)) {
            uploaded = updateData(false);
        }
    } else {
        clearFlags(EF_FAILED);
        GLuint name = 0;
        gl().genTextures(1, &name);
        if (name == 0) {
            setFlags(EF_FAILED);
            return false;
        }
        m_glName = name;
        bindForWork(true);
        // The device sizes the mip chain by the filter and the highest level: both ask for every level while
        // the levels are made.
        uint8_t minFilter = getMinFilter();
        float maxLOD = getMaxLOD();
        const bool chain = getMipCount() >= 2;
        if (chain) {
            uint8_t creationFilter =
                isMipmapFilter(minFilter) ? minFilter : static_cast<uint8_t>(ETFT_NEAREST_MIPMAP_NEAREST);
            float creationMaxLOD = static_cast<float>(getMipCount() - 1);
            exchangeMipmapSampling(creationFilter, creationMaxLOD);
            minFilter = creationFilter;
            maxLOD = creationMaxLOD;
        }
        setFlags(EF_BOUND);
        if (hasDirtyBits(kParameterDirtyBits)) {
            updateParameters();
        }
        if (hasDirtyBits(EDB_DATA)) {
            uploaded = updateData(true);
        }
        if (chain) {
            const uint8_t creationFilter = getMinFilter();
            const float creationMaxLOD = getMaxLOD();
            exchangeMipmapSampling(minFilter, maxLOD);
            const bool filterChanged = getMinFilter() != creationFilter;
            const bool lodChanged = getMaxLOD() != creationMaxLOD;
            if (filterChanged || lodChanged) {
                setDirtyBits(
                    static_cast<uint16_t>((filterChanged ? EDB_MIN_FILTER : 0) | (lodChanged ? EDB_MAX_LOD : 0)));
                updateParameters();
            }
        }
    }
    if (hasFlag(EF_FAILED) && m_glName != 0) {
        if (offThread) {
            finishOffThreadWork();
        }
        unbindImpl(0, 0);
        setFlags(EF_FAILED);
        return false;
    }
    if ((flags & ITexture::kBindDropClientData) != 0 && getClientData() != nullptr) {
        setClientData(nullptr, true, hasFlag(EF_ONLY_LEVEL0));
    }
    if (offThread) {
        finishOffThreadWork();
    }
    return uploaded;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CTexture::updateParameters() {
    CCommonGLDriver& driver = *m_driver;
    detail::SGLFunctions& f = gl();
    const GLenum target = getTarget();
    const uint16_t dirty = getDirtyBits();
    if ((dirty & EDB_MIN_FILTER) != 0) {
        f.texParameteri(target, GL_TEXTURE_MIN_FILTER, detail::kGLFilters[getMinFilter()]);
    }
    if ((dirty & EDB_MAG_FILTER) != 0) {
        f.texParameteri(target, GL_TEXTURE_MAG_FILTER, detail::kGLFilters[getMagFilter()]);
    }
    if ((dirty & EDB_WRAP_S) != 0) {
        f.texParameteri(target, GL_TEXTURE_WRAP_S, detail::kGLWraps[getWrap(0)]);
    }
    if ((dirty & (EDB_WRAP_S << 1)) != 0) {
        f.texParameteri(target, GL_TEXTURE_WRAP_T, detail::kGLWraps[getWrap(1)]);
    }
    if ((dirty & (EDB_WRAP_S << 2)) != 0 && driver.hasCapability(11)) {
        f.texParameteri(target, detail::kTextureWrapR, detail::kGLWraps[getWrap(2)]);
    }
    if ((dirty & EDB_ANISOTROPY) != 0 && driver.hasCapability(24)) {
        f.texParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(getAnisotropy(), driver.getMaxAnisotropy()));
    }
    if ((dirty & EDB_MAX_LOD) != 0 && driver.hasExtension(detail::EGLE_APPLE_texture_max_level)) {
        const bool linearBetweenLevels =
            getMinFilter() == ETFT_NEAREST_MIPMAP_LINEAR || getMinFilter() == ETFT_LINEAR_MIPMAP_LINEAR;
        const float level = linearBetweenLevels ? std::ceil(getMaxLOD()) : std::floor(getMaxLOD() + 0.5f);
        f.texParameteri(target, detail::kTextureMaxLevelApple, static_cast<GLint>(level));
    }
    // LOD bias, minimum LOD and the comparison have no OpenGL ES counterpart.
    clearDirtyBits(kParameterDirtyBits);
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::CTexture::updateData(bool full) {
    CCommonGLDriver& driver = *m_driver;
    detail::SGLFunctions& f = gl();
    detail::clearGLErrors(f);
    const uint32_t type = getType();
    const uint32_t faces = getFaceCount();
    const bool level0Only = hasFlag(EF_ONLY_LEVEL0);
    const uint32_t levels = level0Only ? 1 : getMipCount();
    const E_PIXEL_FORMAT format = getPixelFormat();
    const bool compressed = format < EPF_UNKNOWN && (PixelFormatDescs[format].flags & EPFF_COMPRESSED) != 0;
    if (compressed && !isPowerOfTwo() && !level0Only) {
        full = true;
    }
    const detail::SGLFormatDesc& desc = driver.getFormatDesc(format);
    const bool hasClientData = getClientData() != nullptr;
    const bool uploads = type != ETT_1D && type != ETT_3D;
    for (uint32_t face = 0; face < faces && uploads; ++face) {
        for (uint32_t level = 0; level < levels; ++level) {
            if (hasClientData) {
                const uint32_t pitch = getPitch(level);
                driver.setUnpackAlignment((pitch & 1) != 0 ? 1 : (pitch & 3) == 0 ? 4 : 2);
            }
            if (!isLevelDirty(face, level)) {
                continue;
            }
            const auto width = static_cast<GLsizei>(std::max(getWidth() >> level, 1u));
            const auto height = static_cast<GLsizei>(std::max(getHeight() >> level, 1u));
            const GLenum target =
                type == ETT_CUBE_MAP ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : getTarget();
            const uint8_t* data = hasClientData ? getFaceLevelClientData(face, level) : nullptr;
            const auto size = static_cast<GLsizei>(getLevelSize(level));
            if (compressed) {
                if (full || driver.isOldPowerVRMBXDriver()) {
                    f.compressedTexImage2D(target, static_cast<GLint>(level), desc.internalFormat, width, height, 0,
                                           size, data);
                } else {
                    f.compressedTexSubImage2D(target, static_cast<GLint>(level), 0, 0, width, height,
                                              desc.internalFormat, size, data);
                }
            } else if (full) {
                f.texImage2D(target, static_cast<GLint>(level), static_cast<GLint>(desc.internalFormat), width, height,
                             0, desc.format, desc.type, data);
            } else {
                f.texSubImage2D(target, static_cast<GLint>(level), 0, 0, width, height, desc.format, desc.type, data);
            }
            if (f.getError() != GL_NO_ERROR) {
                setFlags(EF_FAILED);
            }
        }
    }
    clearLevelDirtyBits();
    clearDirtyBits(EDB_DATA | EDB_DEVICE_MIPMAPS);
    if (level0Only && !hasFlag(EF_FAILED) && hasClientData && driver.hasCapability(2)) {
        generateMipmapsImpl();
        if (!bkf::IsRenderThread()) {
            gl().bindTexture(getTarget(), m_glName);
        }
    }
    return true;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::CTexture::generateMipmapsImpl() {
    CCommonGLDriver& driver = *m_driver;
    detail::SGLFunctions& f = gl();
    const GLenum target = getTarget();
    const bool offThread = !bkf::IsRenderThread();
    if (offThread) {
        f.bindTexture(target, m_glName);
    } else {
        const auto lastUnit = static_cast<uint32_t>(driver.m_textureUnits - 1);
        driver.setTexture(lastUnit, this, getType());
        driver.activateTextureUnit(lastUnit);
    }
    const bool plainFilter = !isMipmapFilter(getMinFilter());
    if (plainFilter) {
        f.texParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    }
    f.generateMipmap(target);
    if (plainFilter) {
        f.texParameteri(target, GL_TEXTURE_MIN_FILTER, detail::kGLFilters[getMinFilter()]);
    }
    if (!hasFlag(EF_ONLY_LEVEL0)) {
        setDirtyBits(EDB_DEVICE_MIPMAPS);
    }
    if (offThread) {
        finishOffThreadWork();
    }
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::CTexture::unbindImpl(uint32_t /*flags*/, uint32_t /*timeoutMs*/) {
    setRebindRequest(false);
    const GLuint name = m_glName;
    if (name != 0) {
        releaseName(gl(), m_bindings, name, true);
    }
    m_glName = 0;
    clearFlags(EF_BOUND | EF_FAILED);
    clearDirtyBits(EDB_DEVICE_MIPMAPS);
    setDirtyBits(kParameterDirtyBits);
    markAllLevelsDirty();
    return true;
}

} // namespace vantor::video
