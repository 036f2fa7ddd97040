/*
 * Creates devices on a GL context and checks what the driver makes of it: version, extensions,
 * limits, capability bits, the format table and the log. Where a test needs other answers than the
 * context's own, a GLCallLayer hides extensions or replaces strings and numbers. The driver probes
 * while the device is created, so the layer has to be set up before createDevice, and each probed
 * case needs a device of its own. The last test leaves the probe aside and checks that 2D drawing
 * gives back the state of 3D drawing.
 */
#include "vantor/video/CCommonGLDriver.h"

#include "tests/vantor/video/GLDriverTest.h"

#include <GLES2/gl2ext.h>

#include <set>
#include <sstream>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDriverTest;
using E = detail::E_GL_EXTENSION;

// Splits at blanks however many there are, so doubled or trailing ones make no empty words, and a
// null text gives an empty list. Order and repeats are kept, because the log is compared with the
// result line by line.
std::vector<std::string> wordsOf(const char* text) {
    std::istringstream stream(text != nullptr ? text : "");
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

using GLDriverInitTest = GLDriverTest;

// The driver probes the real context: its version, every extension it reports, the capability bits of its
// API, and logs the lines the driver's log is read by.
TEST_P(GLDriverInitTest, InitialisesOnTheContextAndLogsWhatItFound) {
    // Both texts are read from GL before a device exists, so the driver is measured against the
    // context and not against its own answers.
    const std::string version = reinterpret_cast<const char*>(functions().getString(GL_VERSION));
    const std::vector<std::string> extensions =
        wordsOf(reinterpret_cast<const char*>(functions().getString(GL_EXTENSIONS)));
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        EXPECT_EQ(driver.getGLVersion(), detail::parseGLVersion(version.c_str()));
        if (fixedFunction()) {
            // Versions are coded as major * 100 + minor: 1.1 is 101, 2.0 is 200.
            EXPECT_EQ(driver.getGLVersion(), 101u);
        } else if (std::getenv("MESA_GLES_VERSION_OVERRIDE") != nullptr) {
            // Only the presence of the variable is looked at, not its value, so setting it to
            // another version would make this expectation fail.
            EXPECT_EQ(driver.getGLVersion(), 200u) << "a strict OpenGL ES 2.0 context";
        } else {
            EXPECT_GE(driver.getGLVersion(), 300u) << "Mesa answers OpenGL ES 2.0 with a newer context";
        }
        for (const std::string& name : extensions) {
            // A negative index means a name the driver does not know, which is no error. The IMG
            // BGRA name is left out here because the driver records it under the APPLE one.
            const int index = detail::findGLExtension(name.c_str(), static_cast<uint32_t>(name.size()));
            if (index >= 0 && index != detail::EGLE_IMG_texture_format_BGRA8888) {
                EXPECT_TRUE(driver.getExtensions().test(static_cast<std::size_t>(index))) << name;
            }
        }
        // Also proves that no bit is set beyond the names reported. The IMG name does count here,
        // since it sets the APPLE bit.
        EXPECT_EQ(driver.getExtensions().count(),
                  static_cast<std::size_t>(std::count_if(extensions.begin(), extensions.end(), [](const auto& name) {
                      return detail::findGLExtension(name.c_str(), static_cast<uint32_t>(name.size())) >= 0;
                  })));

        EXPECT_GE(driver.getTextureUnitCount(), 2);
        // The upper bound is the driver's own clamp; a context that reports 16 units still yields
        // 8.
        EXPECT_LE(driver.getTextureUnitCount(), 8);
        EXPECT_EQ(driver.getStencilBits(), 8) << "the test framebuffer has 8 stencil bits";
        EXPECT_GT(driver.getMaxTextureSize().Width, 0u);
        // With the extension the reported number is kept within 1 to 4; without it there is
        // exactly one attachment.
        if (driver.hasExtension(E::EGLE_NV_fbo_color_attachments)) {
            EXPECT_GE(driver.getColorAttachmentCount(), 1);
            EXPECT_LE(driver.getColorAttachmentCount(), 4);
        } else {
            EXPECT_EQ(driver.getColorAttachmentCount(), 1);
        }
        // Capability bits expected whatever the extensions are. Those that hang on an extension
        // are compared with it further down, and a bit may be fixed in one API and not in the
        // other: 18 is in the OpenGL ES 2.0 list, but on OpenGL ES 1.1 it follows the framebuffer
        // object extension.
        const std::set<int> always = fixedFunction()
                                         ? std::set<int>{0, 1, 5, 10, 19, 31}
                                         : std::set<int>{0, 1, 2, 4, 5, 6, 8, 10, 12, 18, 19, 25, 26, 28, 31};
        for (const int bit : always) {
            EXPECT_TRUE(driver.hasCapability(bit)) << "capability " << bit;
        }
        EXPECT_EQ(driver.hasCapability(24), driver.hasExtension(E::EGLE_EXT_texture_filter_anisotropic));
        EXPECT_EQ(driver.hasCapability(32), driver.hasExtension(E::EGLE_OES_mapbuffer));
        EXPECT_EQ(driver.hasCapability(24), driver.getMaxAnisotropy() >= 1.0f);
        if (fixedFunction()) {
            EXPECT_FALSE(driver.hasCapability(28));
            EXPECT_EQ(driver.hasCapability(18), driver.hasExtension(E::EGLE_OES_framebuffer_object));
        } else {
            EXPECT_EQ(driver.hasCapability(7), driver.hasExtension(E::EGLE_OES_texture_npot));
        }
        // Mode 2 is the state outside the 2D brackets; between beginScene2D and endScene2D it is
        // 1.
        EXPECT_EQ(driver.getSceneMode(), 2);
        EXPECT_EQ(driver.getCurrentRenderTarget(), driver.getScreenFramebuffer(0));
    });

    // The log, in order: the version verdict, the extensions at the trace level, then the driver's facts.
    std::vector<std::string> lines;
    std::vector<int> levels;
    // Collecting starts at the first message that mentions OpenGL|ES, which drops what was logged
    // earlier. Messages above the information level are left out, so a warning in between does not
    // shift the indices used below. lines and levels grow together, so one index serves both.
    for (const auto& message : sink->messages) {
        if (message.level <= ELL_INFORMATION &&
            (!lines.empty() || message.text.find("OpenGL|ES") != std::string::npos)) {
            lines.push_back(message.text);
            levels.push_back(message.level);
        }
    }
    ASSERT_GE(lines.size(), extensions.size() + 5);
    EXPECT_EQ(lines[0], "    OpenGL|ES driver version is 1.1 or better.");
    EXPECT_EQ(levels[0], ELL_INFORMATION);
    EXPECT_EQ(lines[1], "Available OpenGL extensions:");
    EXPECT_EQ(levels[1], ELL_TRACE);
    // Names are logged whether or not the driver knows them, in the order of the GL text, so entry
    // 2 + i belongs to name i.
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        EXPECT_EQ(lines[2 + i], "\t" + extensions[i]);
        EXPECT_EQ(levels[2 + i], ELL_TRACE) << extensions[i];
    }
    // The verdict and the heading take entries 0 and 1: with 3 extensions the facts start at 5 and
    // end at 8.
    const std::size_t facts = 2 + extensions.size();
    for (std::size_t i = facts; i < facts + 4; ++i) {
        EXPECT_EQ(levels[i], ELL_INFORMATION) << lines[i];
    }
    EXPECT_EQ(lines[facts], "Driver informations:");
    EXPECT_EQ(lines[facts + 1], "    Driver : " + version);
    EXPECT_EQ(lines[facts + 2],
              std::string("    Renderer : ") + reinterpret_cast<const char*>(functions().getString(GL_RENDERER)));
    // Unlike the two lines before it, the vendor line has no colon but two blanks. The texts are
    // compared whole, so such details count.
    EXPECT_EQ(lines[facts + 3],
              std::string("    Vendor  ") + reinterpret_cast<const char*>(functions().getString(GL_VENDOR)));
}

// One row of the fallback test: the extensions to hide, the format asked for and what its entry in
// the driver's format table must then say.
struct SFallback {
    const char* what;
    std::set<std::string> hidden;
    E_PIXEL_FORMAT format;
    // The format that textures are made in instead, or EPF_UNKNOWN where no texture can be made.
    E_PIXEL_FORMAT textureFormat;
    // The same for render buffers. It can differ from the texture side: RGBA8 without its render
    // buffer extensions stays RGBA8 as a texture but renders as RGBA4.
    E_PIXEL_FORMAT renderFormat;
    // 0 in every row, also where renderFormat names a substitute.
    uint32_t renderbufferFormat;
};

// With an extension filtered out, the format table takes the fallback of its row.
TEST_P(GLDriverInitTest, FilteredExtensionsChooseTheFallbacks) {
    // Either name is enough for RGBA8 render buffers, so the two have to be hidden together.
    const std::set<std::string> rgba8 = {"GL_OES_rgb8_rgba8", "GL_ARM_rgba8"};
    const std::set<std::string> stencil = {"GL_OES_stencil1", "GL_OES_stencil4", "GL_OES_stencil8"};
    const std::set<std::string> bgra = {"GL_EXT_texture_format_BGRA8888", "GL_APPLE_texture_format_BGRA8888",
                                        "GL_IMG_texture_format_BGRA8888"};
    const std::set<std::string> packed = {"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil",
                                          "GL_NV_packed_depth_stencil"};
    const SFallback cases[] = {
        {"RGBA8 render buffers", rgba8, EPF_R8G8B8A8, EPF_R8G8B8A8, EPF_R4G4B4A4, 0},
        {"L8 render buffers", rgba8, EPF_L8, EPF_L8, EPF_R5G6B5, 0},
        {"RGB8 render buffers", rgba8, EPF_R8G8B8, EPF_R8G8B8, EPF_R5G6B5, 0},
        {"24-bit depth without depth textures",
         {"GL_OES_depth24", "GL_OES_depth_texture"},
         EPF_DEPTH24,
         EPF_UNKNOWN,
         EPF_DEPTH16,
         0},
        {"1-bit stencil", stencil, EPF_STENCIL1, EPF_UNKNOWN, EPF_UNKNOWN, 0},
        {"4-bit stencil", stencil, EPF_STENCIL4, EPF_UNKNOWN, EPF_UNKNOWN, 0},
        {"BGRA textures", bgra, EPF_B8G8R8A8, EPF_R8G8B8A8, EPF_R8G8B8A8, 0},
        {"packed depth and stencil", packed, EPF_DEPTH24_STENCIL8, EPF_UNKNOWN, EPF_UNKNOWN, 0},
        {"ETC1 textures",
         {"GL_OES_compressed_ETC1_RGB8_texture"},
         EPF_COMPRESSED_RGB8_ETC,
         EPF_R8G8B8,
         EPF_R4G4B4A4,
         0},
        {"S3TC textures",
         {"GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_dxt1"},
         EPF_COMPRESSED_RGBA_S3TC_DXT1,
         EPF_R5G5B5A1,
         EPF_R5G5B5A1,
         0},
        {"half floats",
         {"GL_OES_texture_half_float", "GL_OES_texture_float", "GL_ARB_texture_float"},
         EPF_RGBA16F,
         EPF_R8G8B8A8,
         EPF_R8G8B8A8,
         0},
    };
    for (const SFallback& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the device, so at the end of each round the device pointer is released
        // first and the layer outlasts it. A new layer per row also keeps the hidden names of one
        // row out of the next.
        const std::unique_ptr<GLCallLayer> calls = layer();
        calls->hideExtensions(c.hidden);
        const Ptr<CDevice> device = createDevice(app);
        withDriver(device.get(), [&](auto& driver) {
            const detail::SGLFormatDesc& desc = driver.getFormatDesc(c.format);
            EXPECT_EQ(desc.textureFormat, c.textureFormat);
            // Without RGBA8 render buffers the RGBA8 fallback of BGRA and half floats renders as RGBA4.
            const bool hasRGBA8 = driver.hasExtension(E::EGLE_OES_rgb8_rgba8) || driver.hasExtension(E::EGLE_ARM_rgba8);
            // The condition covers the whole comparison with ||: a row that expects another format
            // than RGBA8 is taken as it stands, and only an RGBA8 row on a context with neither
            // extension turns into RGBA4.
            EXPECT_EQ(desc.renderFormat, c.renderFormat != EPF_R8G8B8A8 || hasRGBA8 ? c.renderFormat : EPF_R4G4B4A4);
            EXPECT_EQ(desc.renderbufferFormat, c.renderbufferFormat);
        });
    }

    // Still there without any stencil extension: 8-bit stencil render buffers on OpenGL ES 2.0 (core), not on
    // OpenGL ES 1.1.
    const std::unique_ptr<GLCallLayer> calls = layer();
    calls->hideExtensions({"GL_OES_stencil1", "GL_OES_stencil4", "GL_OES_stencil8", "GL_EXT_texture_filter_anisotropic",
                           "GL_OES_texture_npot", "GL_OES_mapbuffer", "GL_EXT_texture_format_BGRA8888",
                           "GL_OES_depth24"});
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        const detail::SGLFormatDesc& stencil8 = driver.getFormatDesc(EPF_STENCIL8);
        EXPECT_EQ(stencil8.renderFormat, fixedFunction() ? EPF_UNKNOWN : EPF_STENCIL8);
        EXPECT_EQ(stencil8.renderbufferFormat, fixedFunction() ? 0u : static_cast<uint32_t>(GL_STENCIL_INDEX8));
        EXPECT_FALSE(driver.hasCapability(24));
        // 0 stands for no anisotropic filtering; capability 24 goes with a maximum of at least 1.
        EXPECT_EQ(driver.getMaxAnisotropy(), 0.0f);
        EXPECT_FALSE(driver.hasCapability(7));
        EXPECT_FALSE(driver.hasCapability(32));
        EXPECT_EQ(driver.getFormatDesc(EPF_B8G8R8A8).internalFormat, 0u);
        // Depth textures without 24-bit depth: DEPTH24 textures and render buffers are made as DEPTH16.
        const detail::SGLFormatDesc& depth24 = driver.getFormatDesc(EPF_DEPTH24);
        // The depth texture extension is not hidden here, so the texture side depends on the
        // context, while the render side is DEPTH16 either way.
        EXPECT_EQ(depth24.textureFormat, driver.hasExtension(E::EGLE_OES_depth_texture) ? EPF_DEPTH16 : EPF_UNKNOWN);
        EXPECT_EQ(depth24.renderFormat, EPF_DEPTH16);
    });
}

// The edge cases of the probe, fed through the entry points: version texts, the extension text's form,
// limits that the driver clamps, and the old PowerVR MBX driver.
TEST_P(GLDriverInitTest, ProbedTextsAndLimitsFollowTheirRules) {
    // A version text as GL reports it, the number parsed from it, the text the driver keeps, and
    // whether the log must warn about it.
    struct SVersion {
        const char* text;
        uint32_t version;
        const char* stored;
        bool warning;
    };
    // The version must come from the 2.0, not from the later digits of 543-63.14.2. The second
    // text does not begin with OpenGL and is kept with that word put in front.
    const SVersion es2[] = {{"OpenGL ES 2.0 IMGSGX543-63.14.2", 200, "OpenGL ES 2.0 IMGSGX543-63.14.2", false},
                            {"2.0 Apple A5", 200, "OpenGL 2.0 Apple A5", false}};
    // 1.0 gives 100, less than the 101 of version 1.1, so it brings the warning; the device is
    // created all the same.
    const SVersion es1[] = {{"OpenGL ES-CM 1.0 Apple", 100, "OpenGL ES-CM 1.0 Apple", true},
                            {"OpenGL ES-CM 1.1", 101, "OpenGL ES-CM 1.1", false}};
    for (const SVersion& v :
         fixedFunction() ? std::vector<SVersion>(es1, es1 + 2) : std::vector<SVersion>(es2, es2 + 2)) {
        // Without this, the warning of an earlier version would still be found by the check at the
        // end of the loop.
        sink->messages.clear();
        const std::unique_ptr<GLCallLayer> calls = layer();
        calls->setString(GL_VERSION, v.text);
        const Ptr<CDevice> device = createDevice(app);
        withDriver(device.get(), [&](auto& driver) {
            EXPECT_EQ(driver.getGLVersion(), v.version) << v.text;
            EXPECT_STREQ(driver.getVersionText(), v.stored);
        });
        EXPECT_EQ(logged("    Warning: OpenGL|ES driver version is not 1.1 or better."), v.warning) << v.text;
    }

    {
        // Two names, one blank, no trailing blank; the IMG BGRA extension counts as the APPLE one.
        const std::unique_ptr<GLCallLayer> calls = layer();
        calls->setString(GL_EXTENSIONS, "GL_OES_depth24 GL_IMG_texture_format_BGRA8888");
        // The limit is asked under a different enum in each API. The reported 16 must be cut to 8.
        calls->setInteger(fixedFunction() ? 0x84E2 : GL_MAX_TEXTURE_IMAGE_UNITS, 16);
        const Ptr<CDevice> device = createDevice(app);
        withDriver(device.get(), [&](auto& driver) {
            EXPECT_TRUE(driver.hasExtension(E::EGLE_OES_depth24));
            EXPECT_TRUE(driver.hasExtension(E::EGLE_APPLE_texture_format_BGRA8888));
            EXPECT_FALSE(driver.hasExtension(E::EGLE_IMG_texture_format_BGRA8888));
            EXPECT_EQ(driver.getExtensions().count(), 2u);
            const detail::SGLFormatDesc& bgra = driver.getFormatDesc(EPF_B8G8R8A8);
            EXPECT_EQ(bgra.textureFormat, EPF_B8G8R8A8);
            // This is the APPLE form of BGRA textures: GL_RGBA as the internal format and
            // GL_BGRA_EXT only for the data handed over.
            EXPECT_EQ(bgra.internalFormat, static_cast<uint32_t>(GL_RGBA));
            EXPECT_EQ(bgra.format, static_cast<uint32_t>(GL_BGRA_EXT));
            EXPECT_EQ(driver.getTextureUnitCount(), 8);
        });
        // The log shows the name as GL reported it, although it is recorded as the APPLE one.
        EXPECT_TRUE(logged("\tGL_IMG_texture_format_BGRA8888"));
    }
    {
        const std::unique_ptr<GLCallLayer> calls = layer();
        // A single unit is kept as it is, but capability 1 is lost; the first test expects that
        // bit where there are at least two units.
        calls->setInteger(fixedFunction() ? 0x84E2 : GL_MAX_TEXTURE_IMAGE_UNITS, 1);
        const Ptr<CDevice> device = createDevice(app);
        withDriver(device.get(), [&](auto& driver) {
            EXPECT_EQ(driver.getTextureUnitCount(), 1);
            EXPECT_FALSE(driver.hasCapability(1));
        });
    }
    if (!fixedFunction()) {
        // Pairs of reported and kept numbers: 0 is raised to 1 and 8 is cut to 4. 0x102 is 258,
        // and the expected 2 is its low byte; clamping the full value would give 4.
        for (const std::pair<int, int>& counts : {std::pair<int, int>{0, 1}, {8, 4}, {0x102, 2}}) {
            // Named copies: a lambda cannot capture structured bindings before clang 16.
            const int reported = counts.first;
            const int kept = counts.second;
            const std::unique_ptr<GLCallLayer> calls = layer();
            // Without this extension the driver stays at one attachment, whatever number is
            // reported.
            calls->addExtensions({"GL_NV_fbo_color_attachments"});
            calls->setInteger(GL_MAX_COLOR_ATTACHMENTS_NV, reported);
            const Ptr<CDevice> device = createDevice(app);
            withDriver(device.get(),
                       [&](auto& driver) { EXPECT_EQ(driver.getColorAttachmentCount(), kept) << reported; });
        }
        // The renderer cases that follow apply to OpenGL ES 1.1 only.
        return;
    }
    struct SRenderer {
        const char* renderer;
        const char* version;
        // True only for the MBX renderer with a number below 49 right after the opening bracket.
        // (49) is new enough, (build 48) has no number in that place, a text without brackets
        // gives none, and another renderer does not count even with (48).
        bool old;
    } renderers[] = {{"PowerVR MBX", "OpenGL ES-CM 1.1 (48)", true},
                     {"PowerVR MBX", "OpenGL ES-CM 1.1 (49)", false},
                     {"PowerVR MBX", "OpenGL ES-CM 1.1 (build 48)", false},
                     {"PowerVR MBX", "OpenGL ES-CM 1.1", false},
                     {"PowerVR SGX 535", "OpenGL ES-CM 1.1 (48)", false}};
    for (const SRenderer& r : renderers) {
        const std::unique_ptr<GLCallLayer> calls = layer();
        calls->setString(GL_RENDERER, r.renderer);
        calls->setString(GL_VERSION, r.version);
        const Ptr<CDevice> device = createDevice(app);
        withDriver(device.get(), [&](auto& driver) {
            EXPECT_EQ(driver.isOldPowerVRMBXDriver(), r.old) << r.renderer << ", " << r.version;
            EXPECT_STREQ(driver.getRendererName(), r.renderer);
        });
    }
}

TEST_P(GLDriverInitTest, AMissingRendererSkipsItsLinesAndTexts) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    // Only the renderer is taken away. The vendor text must stay empty too, although nothing
    // replaces GL's answer for it, because the driver skips both together.
    calls->setString(GL_RENDERER, nullptr);
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        EXPECT_STREQ(driver.getRendererName(), "");
        EXPECT_STREQ(driver.getVendorText(), "");
    });
    EXPECT_TRUE(logged("Driver informations:"));
    // The vendor line ends with a name that depends on the context, so it is sought by its
    // beginning: rfind with position 0 can match only at the start of the text.
    EXPECT_FALSE(std::any_of(sink->messages.begin(), sink->messages.end(),
                             [](const auto& message) { return message.text.rfind("    Vendor", 0) == 0; }));
}

// 2D drawing between 3D brackets: batching on for the 2D part only when it was off, a pixel projection, and
// the 3D transforms back afterwards.
TEST_P(GLDriverInitTest, The2DBracketsSaveAndRestoreThe3DState) {
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        core::matrix4 world;
        // Both matrices get a value of their own, so a default matrix left behind by the 2D part
        // would be noticed.
        world.M[12] = 5;
        core::matrix4 projection;
        projection.M[0] = 3;
        driver.setTransform(ETS_WORLD, world);
        driver.setTransform(ETS_PROJECTION, projection);
        driver.enableFeatures(EDF_BATCHING, false);
        ASSERT_TRUE(driver.beginScene(0));
        ASSERT_TRUE(driver.beginScene2D());
        EXPECT_EQ(driver.getSceneMode(), 1);
        EXPECT_NE(driver.getFeatures() & EDF_BATCHING, 0u);
        EXPECT_EQ(driver.getTransform(ETS_WORLD), core::matrix4());
        const float* m = driver.getTransform(ETS_PROJECTION).M;
        const float width = static_cast<float>(gl->width());
        const float height = static_cast<float>(gl->height());
        // Pixels are mapped to clip space with y growing downwards, hence the negative scale, and
        // shifted by 0.375 of a pixel. With a width of 64 the scale is 2 / 64 = 0.03125 and the
        // offset 0.375 * 0.03125 - 1 = -0.98828125, so x = 0 lands just inside the left edge.
        EXPECT_FLOAT_EQ(m[0], 2.0f / width);
        EXPECT_FLOAT_EQ(m[5], -2.0f / height);
        EXPECT_FLOAT_EQ(m[10], -1.0f);
        EXPECT_FLOAT_EQ(m[12], 0.375f * (2.0f / width) - 1.0f);
        EXPECT_FLOAT_EQ(m[13], 1.0f - 0.375f * (2.0f / height));
        EXPECT_FLOAT_EQ(m[15], 1.0f);
        ASSERT_TRUE(driver.endScene2D());
        EXPECT_EQ(driver.getSceneMode(), 2);
        // Batching was off before beginScene2D switched it on, so endScene2D has to switch it off
        // again.
        EXPECT_EQ(driver.getFeatures() & EDF_BATCHING, 0u);
        EXPECT_EQ(driver.getTransform(ETS_WORLD), world);
        EXPECT_EQ(driver.getTransform(ETS_PROJECTION), projection);

        // Batching that was on stays on.
        driver.enableFeatures(EDF_BATCHING, true);
        // An endScene2D that switched batching off without regard to its earlier state would pass
        // the checks above but fail here.
        driver.beginScene2D();
        driver.endScene2D();
        EXPECT_NE(driver.getFeatures() & EDF_BATCHING, 0u);
        EXPECT_TRUE(driver.endScene());
    });
}

INSTANTIATE_TEST_SUITE_P(APIs, GLDriverInitTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
