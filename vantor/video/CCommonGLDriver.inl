// Initialisation, frame brackets and clearing of CCommonGLDriver; included by CCommonGLDriver.h.
#pragma once

namespace vantor::video {

namespace detail {

// OpenGL ES 1.1 queries that the OpenGL ES 2.0 header does not name.
constexpr GLenum kMaxTextureUnitsES1 = 0x84E2;
constexpr GLenum kMaxLightsES1 = 0x0D31;

inline const char* glText(const GLubyte* text) {
    return reinterpret_cast<const char*>(text);
}

inline void clearGLErrors(SGLFunctions& f) {
    // A lost context reports errors for ever: a bounded number of reads.
    for (int i = 0; i < 16 && f.getError() != GL_NO_ERROR; ++i) {
    }
}

} // namespace detail

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::genericDriverInit(const core::dimension2d<int>& screenSize) {
    // Without a current context of the driver's API there is nothing to probe or draw on.
    if (!hasCurrentContextOfAPI()) {
        return false;
    }
    detail::SGLFunctions& f = gl();
    m_bindings->sharegroup = platform::gl::EAGLContext::currentContext()->sharegroup();
    m_bindings->hasSharegroup = true;
    const char* version = detail::glText(f.getString(GL_VERSION));
    m_glVersion = detail::parseGLVersion(version);
    if (!driver().initialiseVersion(m_glVersion)) {
        return false;
    }
    os::Printer::log(m_glVersion > 100 ? "    OpenGL|ES driver version is 1.1 or better."
                                       : "    Warning: OpenGL|ES driver version is not 1.1 or better.",
                     ELL_INFORMATION);

    parseExtensions(detail::glText(f.getString(GL_EXTENSIONS)));
    if (hasExtension(detail::EGLE_EXT_texture_filter_anisotropic)) {
        f.getFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_maxAnisotropy);
    }

    GLint units = 0;
    f.getIntegerv(Set::kFixedFunction ? detail::kMaxTextureUnitsES1 : GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    units = std::clamp(units, 0, kMaxTextureUnits);
    m_textureUnits = units;
    GLint maxSize = 0;
    f.getIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_maxTextureSize = core::dimension2d<uint32_t>(static_cast<uint32_t>(maxSize), static_cast<uint32_t>(maxSize));
    setCapabilities(units);

    if (Set::kFixedFunction) {
        m_colorAttachments = 1;
    } else if (hasExtension(detail::EGLE_NV_fbo_color_attachments)) {
        GLint attachments = 0;
        f.getIntegerv(GL_MAX_COLOR_ATTACHMENTS_NV, &attachments);
        m_colorAttachments = static_cast<uint8_t>(std::clamp<int>(attachments & 0xFF, 1, 4));
    } else {
        m_colorAttachments = 1;
    }
    fillFormatTable();

    os::Printer::log("Driver informations:", ELL_INFORMATION);
    m_versionText = version != nullptr ? version : "";
    if (m_versionText.find("OpenGL ") == core::stringc::npos) {
        m_versionText = "OpenGL " + m_versionText;
    }
    os::Printer::logf(ELL_INFORMATION, "    Driver : %s", m_versionText.c_str());
    const char* renderer = detail::glText(f.getString(GL_RENDERER));
    const char* vendor = detail::glText(f.getString(GL_VENDOR));
    if (renderer != nullptr && vendor != nullptr) {
        os::Printer::logf(ELL_INFORMATION, "    Renderer : %s", renderer);
        os::Printer::logf(ELL_INFORMATION, "    Vendor  %s", vendor);
        m_rendererText = renderer;
        m_vendorText = vendor;
        if (std::strncmp(renderer, "PowerVR MBX", 11) == 0) {
            const int build = detail::parseParenthesisedNumber(version);
            m_oldPowerVRMBXDriver = build >= 0 && build <= 48;
        }
    }

    const int lightLimit = driver().getLightLimit();
    registerGlobalParameters(static_cast<uint16_t>(lightLimit), static_cast<uint16_t>(std::min(lightLimit, 8)),
                             static_cast<uint8_t>(m_stencilBits),
                             static_cast<uint16_t>(hasCapability(18) ? m_textureUnits : 0));
    createScratchObjects();

    const Ptr<IFramebuffer> screen = createFramebuffer(screenSize, 0);
    pushRenderTarget(screen);
    m_screenFramebuffers[0] = screen;
    f.pixelStorei(GL_PACK_ALIGNMENT, 1);
    driver().postInitialise();

    m_sceneMode = 2;
    resetRenderStates();
    clearBuffers(ECB_COLOR);
    return true;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::parseExtensions(const char* extensions) {
    if (extensions == nullptr) {
        return;
    }
    // The list runs to a hundred lines and more: it is for debugging, below the driver's facts.
    os::Printer::log("Available OpenGL extensions:", ELL_TRACE);
    const char* name = extensions;
    while (*name != '\0') {
        const char* end = std::strchr(name, ' ');
        const uint32_t length = static_cast<uint32_t>(end != nullptr ? end - name : std::strlen(name));
        if (length > 0) {
            const int index = detail::findGLExtension(name, length);
            if (index >= 0) {
                m_extensions.set(static_cast<std::size_t>(index));
            }
            // The log line holds at most 1024 bytes.
            char line[1024];
            std::snprintf(line, sizeof line, "\t%.*s", static_cast<int>(length), name);
            os::Printer::log(line, ELL_TRACE);
        }
        if (end == nullptr) {
            break;
        }
        name = end + 1;
    }
    // The IMG form of the BGRA extension is treated exactly like the APPLE one.
    if (m_extensions.test(detail::EGLE_IMG_texture_format_BGRA8888)) {
        m_extensions.reset(detail::EGLE_IMG_texture_format_BGRA8888);
        m_extensions.set(detail::EGLE_APPLE_texture_format_BGRA8888);
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::setCapabilities(GLint textureUnits) {
    using namespace detail;
    detail::SGLFunctions& f = gl();
    const auto has = [this](E_GL_EXTENSION extension) { return hasExtension(extension); };
    GLint stencilBits = 0;
    setCapability(0);
    setCapability(1, textureUnits >= 2);
    if constexpr (Set::kFixedFunction) {
        // OpenGL ES 1.1 has framebuffer objects, non-power-of-two textures, mirrored repeat, cube maps and the
        // blend extensions only as extensions.
        const bool framebuffers =
            has(EGLE_OES_framebuffer_object) || has(EGLE_EXT_framebuffer_object) || has(EGLE_ARB_framebuffer_object);
        setCapability(2, framebuffers);
        setCapability(18, framebuffers);
        f.getIntegerv(GL_STENCIL_BITS, &stencilBits);
        const bool stencilExtension = has(EGLE_OES_stencil1) || has(EGLE_OES_stencil4) || has(EGLE_OES_stencil8);
        setCapability(4, (framebuffers && stencilExtension) || stencilBits >= 1);
        setCapability(5);
        const bool npot = has(EGLE_ARB_texture_non_power_of_two) || has(EGLE_APPLE_texture_2D_limited_npot);
        setCapability(6, npot);
        setCapability(7, npot && (has(EGLE_OES_texture_npot) || has(EGLE_IMG_texture_npot)));
        setCapability(8, has(EGLE_OES_texture_mirrored_repeat));
        setCapability(11, has(EGLE_EXT_texture3D) || has(EGLE_OES_texture_3D));
        setCapability(12, has(EGLE_OES_texture_cube_map));
        setCapability(13, has(EGLE_ARB_texture_rectangle) || has(EGLE_NV_texture_rectangle));
        setCapability(32, has(EGLE_OES_mapbuffer));
        setCapability(19);
        setCapability(24, has(EGLE_EXT_texture_filter_anisotropic));
        const bool equations = has(EGLE_OES_blend_subtract) || has(EGLE_EXT_blend_minmax);
        setCapability(25, equations);
        if (has(EGLE_OES_blend_func_separate)) {
            if (!equations || has(EGLE_OES_blend_equation_separate)) {
                setCapability(26);
            } else {
                os::Printer::logHint("OpenGL|ES driver init",
                                     "separate blend func without separate blend equation not supported", ELL_ERROR);
            }
        }
        setCapability(31);
    } else {
        setCapability(2);
        setCapability(18);
        f.getIntegerv(GL_STENCIL_BITS, &stencilBits);
        for (const int bit : {4, 5, 6}) {
            setCapability(bit);
        }
        if (has(EGLE_OES_texture_npot) || has(EGLE_IMG_texture_npot)) {
            setCapability(7);
        }
        setCapability(8);
        if (has(EGLE_EXT_texture3D) || has(EGLE_OES_texture_3D)) {
            setCapability(11);
        }
        setCapability(12);
        if (has(EGLE_ARB_texture_rectangle) || has(EGLE_NV_texture_rectangle)) {
            setCapability(13);
        }
        if (has(EGLE_OES_mapbuffer)) {
            setCapability(32);
        }
        setCapability(19);
        if (has(EGLE_EXT_texture_filter_anisotropic)) {
            setCapability(24);
        }
        for (const int bit : {25, 26, 28, 31}) {
            setCapability(bit);
        }
    }
    m_stencilBits = static_cast<uint8_t>(stencilBits);

    if (has(EGLE_NV_coverage_sample)) {
        GLint buffers = 0;
        GLint samples = 0;
        f.getIntegerv(GL_COVERAGE_BUFFERS_NV, &buffers);
        f.getIntegerv(GL_COVERAGE_SAMPLES_NV, &samples);
        setCapability(33, buffers * samples > 0);
    }
    if (has(EGLE_APPLE_framebuffer_multisample)) {
        GLint samples = 0;
        f.getIntegerv(GL_MAX_SAMPLES_APPLE, &samples);
        setCapability(34, samples > 1);
        if (hasCapability(34)) {
            f.getIntegerv(GL_MAX_SAMPLES_APPLE, &samples);
            m_maxSamples = static_cast<uint32_t>(samples);
        }
    } else if (!Set::kFixedFunction && m_glVersion >= 300 && f.renderbufferStorageMultisample != nullptr &&
               f.blitFramebuffer != nullptr) {
        // An OpenGL ES 3 context stores and resolves multisampled render buffers in its core (as the platform's
        // views do): the same capability, resolved by a blit.
        GLint samples = 0;
        f.getIntegerv(GL_MAX_SAMPLES_APPLE, &samples);
        setCapability(34, samples > 1);
        m_maxSamples = samples > 1 ? static_cast<uint32_t>(samples) : 0;
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::fillFormatTable() {
    using namespace detail;
    const auto has = [this](E_GL_EXTENSION extension) { return hasExtension(extension); };
    const auto set = [this](E_PIXEL_FORMAT format, E_PIXEL_FORMAT texture, E_PIXEL_FORMAT render, uint32_t internal,
                            uint32_t upload, uint32_t type, uint32_t renderbuffer) {
        m_formats[format] = {
            static_cast<uint16_t>(texture), static_cast<uint16_t>(render), internal, upload, type, renderbuffer};
    };
    const bool oesRGBA8 = has(EGLE_OES_rgb8_rgba8);
    const bool rgba8 = oesRGBA8 || has(EGLE_ARM_rgba8);
    const E_PIXEL_FORMAT rgba8Render = rgba8 ? EPF_R8G8B8A8 : EPF_R4G4B4A4;
    const E_PIXEL_FORMAT rgb8Render = oesRGBA8 ? EPF_R8G8B8 : has(EGLE_ARM_rgba8) ? EPF_R8G8B8A8 : EPF_R5G6B5;

    set(EPF_L8, EPF_L8, rgba8 ? EPF_R8G8B8A8 : EPF_R5G6B5, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0);
    set(EPF_L16, EPF_L8, rgba8 ? EPF_R8G8B8A8 : EPF_R5G6B5, 0, 0, 0, 0);
    set(EPF_A8, EPF_A8, EPF_R8G8B8A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0);
    // Always converted to L8A8 first.
    set(EPF_A8L8, EPF_L8A8, rgba8Render, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    set(EPF_L8A8, EPF_L8A8, rgba8Render, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0);
    set(EPF_R5G6B5, EPF_R5G6B5, EPF_R5G6B5, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB565);
    set(EPF_A4R4G4B4, EPF_R4G4B4A4, EPF_R4G4B4A4, 0, 0, 0, 0);
    set(EPF_R4G4B4A4, EPF_R4G4B4A4, EPF_R4G4B4A4, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4);
    set(EPF_A1R5G5B5, EPF_R5G5B5A1, EPF_R5G5B5A1, 0, 0, 0, 0);
    set(EPF_R5G5B5A1, EPF_R5G5B5A1, EPF_R5G5B5A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1);
    set(EPF_R8G8B8, EPF_R8G8B8, rgb8Render, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, oesRGBA8 ? GL_RGB8_OES : 0);
    set(EPF_B8G8R8, EPF_R8G8B8, rgb8Render, 0, 0, 0, 0);
    set(EPF_A8R8G8B8, EPF_R8G8B8A8, EPF_R8G8B8A8, 0, 0, 0, 0);
    const bool appleBGRA = has(EGLE_APPLE_texture_format_BGRA8888);
    const bool anyBGRA = appleBGRA || has(EGLE_EXT_texture_format_BGRA8888) || has(EGLE_IMG_texture_format_BGRA8888);
    set(EPF_B8G8R8A8, anyBGRA ? EPF_B8G8R8A8 : EPF_R8G8B8A8, rgba8Render,
        appleBGRA ? GL_RGBA
        : anyBGRA ? GL_BGRA_EXT
                  : 0,
        anyBGRA ? GL_BGRA_EXT : 0, anyBGRA ? GL_UNSIGNED_BYTE : 0, 0);
    set(EPF_R8G8B8A8, EPF_R8G8B8A8, rgba8Render, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, rgba8 ? GL_RGBA8_OES : 0);
    set(EPF_A8B8G8R8, EPF_R8G8B8A8, rgba8Render, 0, 0, 0, 0);
    const bool packed1010102 = has(EGLE_EXT_texture_type_2_10_10_10_REV);
    set(EPF_A2B10G10R10, packed1010102 ? EPF_A2B10G10R10 : EPF_R8G8B8A8, rgba8 ? EPF_R8G8B8A8 : EPF_R5G5B5A1,
        packed1010102 ? GL_RGBA : 0, GL_RGBA, packed1010102 ? GL_UNSIGNED_INT_2_10_10_10_REV_EXT : 0, 0);

    const bool s3tc = has(EGLE_EXT_texture_compression_s3tc);
    const bool dxt1 = s3tc || has(EGLE_EXT_texture_compression_dxt1);
    set(EPF_COMPRESSED_RGB_S3TC_DXT1, dxt1 ? EPF_COMPRESSED_RGB_S3TC_DXT1 : EPF_R5G6B5, EPF_R5G6B5,
        dxt1 ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : 0, 0, 0, 0);
    set(EPF_COMPRESSED_RGBA_S3TC_DXT1, dxt1 ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_R5G5B5A1, EPF_R5G5B5A1,
        dxt1 ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : 0, 0, 0, 0);
    set(EPF_COMPRESSED_RGBA_S3TC_DXT3, s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT3 : EPF_R8G8B8A8, rgba8Render,
        s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : 0, 0, 0, 0);
    set(EPF_COMPRESSED_RGBA_S3TC_DXT5, s3tc ? EPF_COMPRESSED_RGBA_S3TC_DXT5 : EPF_R8G8B8A8, rgba8Render,
        s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : 0, 0, 0, 0);

    const bool pvrtc = has(EGLE_IMG_texture_compression_pvrtc);
    const auto setPVRTC = [&](E_PIXEL_FORMAT format, E_PIXEL_FORMAT render, uint32_t internal) {
        set(format, pvrtc ? format : EPF_R8G8B8A8, render, pvrtc ? internal : 0, 0, 0, 0);
    };
    setPVRTC(EPF_COMPRESSED_RGB_PVRTC_2BPP, EPF_R5G6B5, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG);
    setPVRTC(EPF_COMPRESSED_RGBA_PVRTC_2BPP, EPF_R4G4B4A4, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG);
    setPVRTC(EPF_COMPRESSED_RGB_PVRTC_4BPP, EPF_R5G6B5, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG);
    setPVRTC(EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_R4G4B4A4, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG);
    for (const E_PIXEL_FORMAT format : {EPF_COMPRESSED_RGB_PVRTCII_2BPP, EPF_COMPRESSED_RGBA_PVRTCII_2BPP,
                                        EPF_COMPRESSED_RGB_PVRTCII_4BPP, EPF_COMPRESSED_RGBA_PVRTCII_4BPP}) {
        set(format, EPF_UNKNOWN, EPF_UNKNOWN, 0, 0, 0, 0);
    }
    const bool etc1 = has(EGLE_OES_compressed_ETC1_RGB8_texture);
    set(EPF_COMPRESSED_RGB8_ETC, etc1 ? EPF_COMPRESSED_RGB8_ETC : EPF_R8G8B8, EPF_R4G4B4A4, etc1 ? GL_ETC1_RGB8_OES : 0,
        0, 0, 0);
    set(EPF_COMPRESSED_RGB8_A0_ETC, EPF_UNKNOWN, EPF_R5G6B5, 0, 0, 0, 0);
    set(EPF_COMPRESSED_RGB8_A4_ETC, EPF_UNKNOWN, EPF_R4G4B4A4, 0, 0, 0, 0);
    // ATC RGB and 3Dc carry their extensions' own enumerants.
    const bool atc = has(EGLE_AMD_compressed_ATC_texture);
    set(EPF_COMPRESSED_ATC_RGB, atc ? EPF_COMPRESSED_ATC_RGB : EPF_UNKNOWN, EPF_R5G6B5, atc ? GL_ATC_RGB_AMD : 0, 0, 0,
        0);
    set(EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA, atc ? EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA : EPF_UNKNOWN,
        EPF_R4G4B4A4, atc ? GL_ATC_RGBA_EXPLICIT_ALPHA_AMD : 0, 0, 0, 0);
    set(EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA, atc ? EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA : EPF_UNKNOWN,
        EPF_R4G4B4A4, atc ? GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD : 0, 0, 0, 0);
    const bool threeDC = has(EGLE_AMD_compressed_3DC_texture);
    set(EPF_COMPRESSED_3DC_X, threeDC ? EPF_COMPRESSED_3DC_X : EPF_UNKNOWN, EPF_R5G6B5, threeDC ? GL_3DC_X_AMD : 0, 0,
        0, 0);
    set(EPF_COMPRESSED_3DC_XY, threeDC ? EPF_COMPRESSED_3DC_XY : EPF_UNKNOWN, EPF_R5G6B5, threeDC ? GL_3DC_XY_AMD : 0,
        0, 0, 0);

    const bool oesHalf = has(EGLE_OES_texture_half_float);
    const bool oesFloat = has(EGLE_OES_texture_float);
    const bool arbFloat = has(EGLE_ARB_texture_float);
    const bool half = oesHalf || (arbFloat && (has(EGLE_ARB_half_float_pixel) || has(EGLE_NV_half_float)));
    set(EPF_RGB16F,
        half       ? EPF_RGB16F
        : oesFloat ? EPF_RGB32F
                   : EPF_R8G8B8A8,
        rgb8Render, oesHalf ? GL_RGB16F_EXT : 0, oesHalf ? GL_RGB : 0, oesHalf ? GL_HALF_FLOAT_OES : 0, 0);
    set(EPF_RGBA16F,
        half       ? EPF_RGBA16F
        : oesFloat ? EPF_RGBA32F
                   : EPF_R8G8B8A8,
        rgba8Render, oesHalf ? GL_RGBA16F_EXT : 0, oesHalf ? GL_RGBA : 0, oesHalf ? GL_HALF_FLOAT_OES : 0, 0);
    const bool anyFloat = oesFloat || arbFloat;
    const E_PIXEL_FORMAT float32Texture = anyFloat ? EPF_RGBA32F : oesHalf ? EPF_RGBA16F : EPF_R8G8B8A8;
    set(EPF_RGB32F, float32Texture, rgb8Render, oesFloat ? GL_RGB32F_EXT : 0, anyFloat ? GL_RGB : 0,
        anyFloat ? GL_FLOAT : 0, 0);
    set(EPF_RGBA32F, float32Texture, rgba8Render, anyFloat ? GL_RGBA32F_EXT : 0, anyFloat ? GL_RGBA : 0,
        anyFloat ? GL_FLOAT : 0, 0);
    set(EPF_LF, EPF_UNKNOWN, EPF_UNKNOWN, 0, arbFloat ? GL_LUMINANCE : 0, arbFloat ? GL_FLOAT : 0, 0);

    const bool depthTexture = has(EGLE_OES_depth_texture);
    const bool depth24 = has(EGLE_OES_depth24);
    const bool depth32 = has(EGLE_OES_depth32);
    set(EPF_DEPTH16, depthTexture ? EPF_DEPTH16 : EPF_UNKNOWN, EPF_DEPTH16, depthTexture ? GL_DEPTH_COMPONENT : 0,
        depthTexture ? GL_DEPTH_COMPONENT : 0, depthTexture ? GL_UNSIGNED_SHORT : 0, GL_DEPTH_COMPONENT16);
    set(EPF_DEPTH24, depthTexture ? EPF_DEPTH16 : EPF_UNKNOWN, depth24 ? EPF_DEPTH24 : EPF_DEPTH16, 0, 0, 0,
        depth24 ? GL_DEPTH_COMPONENT24_OES : 0);
    set(EPF_DEPTH32, depthTexture ? EPF_DEPTH32 : EPF_UNKNOWN,
        depth32   ? EPF_DEPTH32
        : depth24 ? EPF_DEPTH24
                  : EPF_DEPTH16,
        depthTexture ? GL_DEPTH_COMPONENT : 0, depthTexture ? GL_DEPTH_COMPONENT : 0,
        depthTexture ? GL_UNSIGNED_INT : 0, depth32 ? GL_DEPTH_COMPONENT32_OES : 0);
    const bool packedDepth =
        has(EGLE_OES_packed_depth_stencil) || has(EGLE_EXT_packed_depth_stencil) || has(EGLE_NV_packed_depth_stencil);
    const E_PIXEL_FORMAT depthStencil = packedDepth ? EPF_DEPTH24_STENCIL8 : EPF_UNKNOWN;
    set(EPF_DEPTH24_STENCIL8, depthStencil, depthStencil, packedDepth ? GL_DEPTH_STENCIL_OES : 0,
        packedDepth ? GL_DEPTH_STENCIL_OES : 0, packedDepth ? GL_UNSIGNED_INT_24_8_OES : 0,
        packedDepth ? GL_DEPTH24_STENCIL8_OES : 0);

    const bool stencil1 = has(EGLE_OES_stencil1);
    const bool stencil4 = has(EGLE_OES_stencil4);
    const bool stencil8 = has(EGLE_OES_stencil8);
    set(EPF_STENCIL1, EPF_UNKNOWN,
        stencil1   ? EPF_STENCIL1
        : stencil4 ? EPF_STENCIL4
        : stencil8 ? EPF_STENCIL8
                   : EPF_UNKNOWN,
        0, 0, 0, stencil1 ? GL_STENCIL_INDEX1_OES : 0);
    set(EPF_STENCIL4, EPF_UNKNOWN,
        stencil4   ? EPF_STENCIL4
        : stencil8 ? EPF_STENCIL8
        : stencil1 ? EPF_STENCIL1
                   : EPF_UNKNOWN,
        0, 0, 0, stencil4 ? GL_STENCIL_INDEX4_OES : 0);
    if constexpr (Set::kFixedFunction) {
        // OpenGL ES 1.1 has 8-bit stencil buffers only through the extension.
        set(EPF_STENCIL8, EPF_UNKNOWN,
            stencil8   ? EPF_STENCIL8
            : stencil4 ? EPF_STENCIL4
            : stencil1 ? EPF_STENCIL1
                       : EPF_UNKNOWN,
            0, 0, 0, stencil8 ? GL_STENCIL_INDEX8 : 0);
    } else {
        set(EPF_STENCIL8, EPF_UNKNOWN, EPF_STENCIL8, 0, 0, 0, GL_STENCIL_INDEX8);
    }
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::beginScene(int screen) {
    IVideoDriver::beginScene(screen);
    return true;
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::endScene() {
    flushBatch();
    gl().flush();
    IVideoDriver::endScene();
    return true;
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::beginScene2D() {
    flushBatch();
    m_2DBatchingWasOn = (getFeatures() & EDF_BATCHING) != 0;
    if (!m_2DBatchingWasOn) {
        enableFeatures(EDF_BATCHING, true);
    }
    m_savedProjection = getTransform(ETS_PROJECTION);
    m_savedWorld = getTransform(ETS_WORLD);
    m_savedView = getTransform(ETS_VIEW);
    setTransform(ETS_VIEW, core::matrix4());
    setTransform(ETS_WORLD, core::matrix4());
    m_sceneMode = 1;
    load2DProjection();
    return true;
}

template <class Driver, class Set> bool CCommonGLDriver<Driver, Set>::endScene2D() {
    flushBatch();
    if (!m_2DBatchingWasOn) {
        enableFeatures(EDF_BATCHING, false);
    }
    m_sceneMode = 2;
    setTransform(ETS_WORLD, m_savedWorld);
    setTransform(ETS_VIEW, m_savedView);
    setTransform(ETS_PROJECTION, m_savedProjection);
    return true;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::load2DProjection() {
    const IRenderTarget* target = getCurrentRenderTarget();
    const core::rect<int> area = target != nullptr ? target->getViewport() : core::rect<int>();
    const float width = static_cast<float>(area.getWidth());
    const float height = static_cast<float>(area.getHeight());
    core::matrix4 projection;
    float* m = projection.M;
    std::fill(m, m + 16, 0.0f);
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    m[10] = -1.0f;
    m[12] = 0.375f * (2.0f / width) - 1.0f;
    m[13] = 1.0f - 0.375f * (2.0f / height);
    m[14] = -0.0f;
    m[15] = 1.0f;
    setTransform(ETS_PROJECTION, projection);
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::adjustProjection(core::matrix4& projection) const {
    if (m_renderTargetFlip) {
        for (const int element : {1, 5, 9, 13}) {
            projection.M[element] = -projection.M[element];
        }
    }
    applyScreenOrientation(projection);
}

template <class Driver, class Set>
bool CCommonGLDriver<Driver, Set>::getWindowRect(const core::rect<int>& rectangle, int& x, int& y, int& width,
                                                 int& height, bool allowEmpty, bool forceScreen) const {
    width = rectangle.getWidth();
    height = rectangle.getHeight();
    if (!allowEmpty && (width < 1 || height < 1)) {
        return false;
    }
    const IFramebuffer* screen = getScreenFramebuffer(getCurrentScreen());
    if ((getRenderTargetCount() > 1 && !forceScreen) || screen == nullptr) {
        x = rectangle.UpperLeftCorner.X;
        y = rectangle.UpperLeftCorner.Y;
        return true;
    }
    core::rect<int> mapped = rectangle;
    screen->logicalToDevice(mapped);
    int windowHeight = screen->getHeight() + screen->getOffset().Y;
    if (getRenderTargetCount() <= 1 && (getOrientation() & 1) != 0) {
        windowHeight = screen->getWidth() + screen->getOffset().X;
        std::swap(width, height);
    }
    x = mapped.UpperLeftCorner.X;
    y = windowHeight - mapped.UpperLeftCorner.Y - height;
    return true;
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::clearBuffers(uint32_t buffers) {
    flushBatch();
    if (isDriverStateChanged()) {
        applyRenderState(m_requestedDriverState);
    }
    detail::SGLFunctions& f = gl();
    GLbitfield mask = 0;
    const bool onlyScreen = getRenderTargetCount() <= 1;
    const bool depthWritesOff = !m_appliedPassState.is(detail::renderpass::SRenderState::kDepthWriteEnable);
    const bool stencilMaskPartial = m_appliedDriverState.getStencilMask() != 0xFF;
    if ((buffers & ECB_COLOR) != 0) {
        mask |= GL_COLOR_BUFFER_BIT;
        if (hasCapability(33) && onlyScreen) {
            mask |= GL_COVERAGE_BUFFER_BIT_NV;
        }
    }
    if ((buffers & ECB_DEPTH) != 0) {
        mask |= GL_DEPTH_BUFFER_BIT;
        if (depthWritesOff) {
            f.depthMask(GL_TRUE);
        }
    }
    if ((buffers & ECB_STENCIL) != 0) {
        mask |= GL_STENCIL_BUFFER_BIT;
        if (stencilMaskPartial) {
            f.stencilMask(0xFF);
        }
    }
    bool scissorForced = false;
    if (mask != 0) {
        const IFramebuffer* screen = getScreenFramebuffer(getCurrentScreen());
        if (onlyScreen && screen != nullptr && (screen->getOffset().X != 0 || screen->getOffset().Y != 0)) {
            // A placed screen area: clear only its pixels.
            f.enable(GL_SCISSOR_TEST);
            scissorForced = true;
            detail::driver::SRenderState requested = m_requestedDriverState;
            requested.scissor = core::rect<int>(0, 0, screen->getWidth(), screen->getHeight());
            setRequestedDriverState(requested);
        }
        f.clear(mask);
    }
    if (scissorForced && !m_appliedDriverState.hasFlag(detail::driver::SRenderState::kScissorEnable)) {
        f.disable(GL_SCISSOR_TEST);
    }
    if ((buffers & ECB_DEPTH) != 0 && depthWritesOff) {
        f.depthMask(GL_FALSE);
    }
    if ((buffers & ECB_STENCIL) != 0 && stencilMaskPartial) {
        f.stencilMask(m_appliedDriverState.getStencilMask());
    }
}

} // namespace vantor::video
