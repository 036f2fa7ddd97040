#include "vantor/video/CCommonGLDriverBase.h"

#include "tests/support/GLCallLayer.h"
#include "tests/support/GLTestContext.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/CBkfDevice.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace vantor;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using tests::GLTestContext;

class TestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

video::detail::SGLFunctions& functionsOf(EAGLRenderingAPI api) {
    return api == EAGLRenderingAPI::OpenGLES1 ? video::detail::CFixedGLFunctionPointerSet::functions()
                                              : video::detail::CProgrammableGLFunctionPointerSet::functions();
}

// Each test runs on a real context of one API; the device asks for the driver of that API.
class GLDriverTest : public ::testing::TestWithParam<EAGLRenderingAPI> {
protected:
    void SetUp() override {
        gl = GLTestContext::create(GetParam());
        if (gl == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        app.SetSurface(gl->width(), gl->height(), 1.0f);
        app.GetCreationSettings().width = gl->width();
        app.GetCreationSettings().height = gl->height();
        app.GetCreationSettings().driverMask = fixedFunction() ? 1 : 3;
    }

    bool fixedFunction() const { return GetParam() == EAGLRenderingAPI::OpenGLES1; }
    std::unique_ptr<GLCallLayer> layer() {
        return std::make_unique<GLCallLayer>(functionsOf(GetParam()), fixedFunction());
    }

    vantor::testing::ScopedCapturingLogSink sink;
    std::unique_ptr<GLTestContext> gl;
    TestApp app;
};

TEST_P(GLDriverTest, TheDeviceCreatesTheDriverOfTheContextsAPI) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    Ptr<CDevice> device = createDevice(app);
    ASSERT_NE(device, nullptr);
    auto* driver = dynamic_cast<video::CCommonGLDriverBase*>(device->getVideoDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getAPI() == video::CCommonGLDriverBase::EGA_OPENGL_ES1, fixedFunction());
    EXPECT_EQ(driver->getProfileMask(), fixedFunction() ? 2u : 8u);
    EXPECT_EQ(std::string(driver->getVersionText()).rfind(fixedFunction() ? "OpenGL ES-CM 1.1" : "OpenGL ES", 0), 0u)
        << driver->getVersionText();
    EXPECT_STRNE(driver->getVendorText(), "");
    EXPECT_STRNE(driver->getRendererName(), "");
    EXPECT_EQ(driver->getDriverLimit(), 10);
    if (fixedFunction()) {
        EXPECT_GE(driver->getDriverStatus(), 1);
        EXPECT_LE(driver->getDriverStatus(), 6);
    } else {
        EXPECT_EQ(driver->getDriverStatus(), 6);
    }
    // The texts came through the driver's entry points.
    EXPECT_EQ(calls->count("glGetString"), 3);

    video::IFramebuffer* screen = driver->getScreenFramebuffer(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(driver->getCurrentRenderTarget(), screen);
    EXPECT_EQ(screen->getSize(), (core::dimension2d<int>(gl->width(), gl->height())));
    ASSERT_TRUE(driver->beginScene(0));
    EXPECT_TRUE(driver->endScene());
}

TEST_P(GLDriverTest, ADriverWhoseContextAnswersNoVersionIsNotKept) {
    const std::unique_ptr<GLCallLayer> calls = layer();
    calls->failCall("glGetString");
    EXPECT_EQ(createDevice(app), nullptr);
    const char* expected =
        fixedFunction() ? "Could not create OpenGL|ES 1.1 driver." : "Could not create OpenGL|ES 2.0 driver.";
    EXPECT_TRUE(std::any_of(sink->messages.begin(), sink->messages.end(),
                            [&](const auto& message) { return message.text == expected; }));
}

TEST_P(GLDriverTest, TheCallLayerCountsFiltersAndFailsCalls) {
    video::detail::SGLFunctions& functions = functionsOf(GetParam());
    const auto originalGenTextures = functions.genTextures;
    {
        const std::unique_ptr<GLCallLayer> calls = layer();
        const std::string all = reinterpret_cast<const char*>(functions.getString(GL_EXTENSIONS));
        const std::string hidden = all.substr(0, all.find(' '));
        ASSERT_FALSE(hidden.empty());
        calls->hideExtensions({hidden});
        const std::string filtered = reinterpret_cast<const char*>(functions.getString(GL_EXTENSIONS));
        EXPECT_EQ(filtered.find(hidden + " "), std::string::npos);
        EXPECT_EQ(filtered.size(), all.size() - hidden.size() - 1);

        GLuint names[2] = {};
        functions.genTextures(2, names);
        EXPECT_NE(names[0], 0u);
        functions.deleteTextures(2, names);

        calls->failCall("glGenTextures");
        names[0] = names[1] = 77;
        functions.genTextures(2, names);
        EXPECT_EQ(names[0], 0u);
        EXPECT_EQ(names[1], 0u);
        EXPECT_EQ(functions.getError(), static_cast<GLenum>(GL_OUT_OF_MEMORY));
        EXPECT_EQ(functions.getError(), static_cast<GLenum>(GL_NO_ERROR));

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
                         [](const ::testing::TestParamInfo<EAGLRenderingAPI>& info) {
                             return info.param == EAGLRenderingAPI::OpenGLES1 ? std::string("ES1") : std::string("ES2");
                         });

} // namespace
