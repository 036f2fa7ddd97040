/*
 * Creates devices on a real OpenGL ES context and checks which driver comes out, what it reports
 * about itself and how it reacts when the context gives no version. A call layer sits over the
 * API's function table for the duration of a test, counting calls, hiding extensions or making
 * calls fail. It has to be in place before the device is created, since the driver reads its texts
 * during creation. The last test covers the layer itself, on which the counts of the others
 * depend.
 */
#include "vantor/video/CCommonGLDriverBase.h"

#include "tests/vantor/video/GLDriverTest.h"

namespace {

using namespace vantor;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDriverTest;

TEST_P(GLDriverTest, TheDeviceCreatesTheDriverOfTheContextsAPI) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    Ptr<CDevice> device = createDevice(app);
    ASSERT_NE(device, nullptr);
    auto* driver = dynamic_cast<video::CCommonGLDriverBase*>(device->getVideoDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getAPI() == video::CCommonGLDriverBase::EGA_OPENGL_ES1, fixedFunction());
    EXPECT_EQ(driver->getProfileMask(), fixedFunction() ? 2u : 8u);
    // rfind with start position 0 can only match at the beginning, so this is a prefix test that
    // yields 0 on success.
    EXPECT_EQ(std::string(driver->getVersionText()).rfind(fixedFunction() ? "OpenGL ES-CM 1.1" : "OpenGL ES", 0), 0u)
        << driver->getVersionText();
    EXPECT_STRNE(driver->getVendorText(), "");
    EXPECT_STRNE(driver->getRendererName(), "");
    EXPECT_EQ(driver->getDriverLimit(), 10);
    if (fixedFunction()) {
        // The fixed-function status may lie anywhere from 1 to 6, while the programmable driver
        // must report exactly 6.
        EXPECT_GE(driver->getDriverStatus(), 1);
        EXPECT_LE(driver->getDriverStatus(), 6);
    } else {
        EXPECT_EQ(driver->getDriverStatus(), 6);
    }
    // The texts came through the driver's entry points: version, extensions, renderer and vendor, and on
    // OpenGL ES 2.0 the shading language's version.
    EXPECT_EQ(calls->count("glGetString"), fixedFunction() ? 4 : 5);

    video::IFramebuffer* screen = driver->getScreenFramebuffer(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver->getCurrentRenderTarget(), screen);
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(gl->width(), gl->height())));
    ASSERT_TRUE(driver->beginScene(0));
    EXPECT_TRUE(driver->endScene());
}

// A context without a version text reads as version 0: too old for OpenGL ES 2.0, which is then not kept;
// OpenGL ES 1.1 warns and goes on.
TEST_P(GLDriverTest, AContextWithoutAVersionStopsOpenGLES2AndWarnsOpenGLES1) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    // Set before createDevice, so that the driver's very first text query already fails.
    calls->failCall("glGetString");
    const Ptr<CDevice> device = createDevice(app);
    if (fixedFunction()) {
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(logged("    Warning: OpenGL|ES driver version is not 1.1 or better."));
        // Only the fixed prefix is left, because no version text follows it.
        EXPECT_STREQ(device->getVideoDriver()->getVersionText(), "OpenGL ");
    } else {
        EXPECT_EQ(device, nullptr);
        EXPECT_TRUE(logged("Could not create OpenGL|ES 2.0 driver."));
        // Creation stops before the driver gets to log its information block.
        EXPECT_FALSE(logged("Driver informations:"));
    }
}

TEST_P(GLDriverTest, TheCallLayerCountsFiltersAndFailsCalls) {
    video::detail::SGLFunctions& functions = GLDriverTest::functions();
    // Kept from before the layer exists, to compare with once the layer is gone.
    const auto originalGenTextures = functions.genTextures;
    {
        const std::unique_ptr<GLCallLayer> calls = layer();
        const std::string all = reinterpret_cast<const char*>(functions.getString(GL_EXTENSIONS));
        // Hides the first name of the space-separated list, which exists on every machine whatever
        // its extensions are.
        const std::string hidden = all.substr(0, all.find(' '));
        ASSERT_FALSE(hidden.empty());
        calls->hideExtensions({hidden});
        const std::string filtered = reinterpret_cast<const char*>(functions.getString(GL_EXTENSIONS));
        EXPECT_EQ(filtered.find(hidden + " "), std::string::npos);
        // The name goes together with one separating space: hiding a name of 20 characters
        // shortens the list by 21.
        EXPECT_EQ(filtered.size(), all.size() - hidden.size() - 1);

        GLuint names[2] = {};
        functions.genTextures(2, names);
        EXPECT_NE(names[0], 0u);
        functions.deleteTextures(2, names);

        calls->failCall("glGenTextures");
        // A non-zero start value proves that the failing call itself writes the zeros.
        names[0] = names[1] = 77;
        functions.genTextures(2, names);
        EXPECT_EQ(names[0], 0u);
        EXPECT_EQ(names[1], 0u);
        EXPECT_EQ(functions.getError(), static_cast<GLenum>(GL_OUT_OF_MEMORY));
        // Reading the error clears it, as in OpenGL, so the second read finds none.
        EXPECT_EQ(functions.getError(), static_cast<GLenum>(GL_NO_ERROR));

        // The failed call counts too: one real call and one failed one make 2.
        EXPECT_EQ(calls->count("glGenTextures"), 2);
        EXPECT_EQ(calls->count("glGetString"), 2);
        EXPECT_EQ(calls->count("glGetError"), 2);
        calls->resetCounts();
        EXPECT_TRUE(calls->counts().empty());
    }
    // Without the layer the driver calls OpenGL directly again.
    EXPECT_EQ(functions.genTextures, originalGenTextures);
}

INSTANTIATE_TEST_SUITE_P(APIs, GLDriverTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
