#pragma once

#include "tests/support/GLCallLayer.h"
#include "tests/support/GLTestContext.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/CBkfDevice.h"
#include "vantor/video/COpenGLES1Driver.h"
#include "vantor/video/CProgrammableGLDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vantor::testing {

class TestApp : public bkf::App {
public:
    bool OnEvent(bkf::CoreEvent::DataType&) override { return false; }
};

inline video::detail::SGLFunctions& functionsOf(platform::gl::EAGLRenderingAPI api) {
    return api == platform::gl::EAGLRenderingAPI::OpenGLES1
               ? video::detail::CFixedGLFunctionPointerSet::functions()
               : video::detail::CProgrammableGLFunctionPointerSet::functions();
}

// Each test runs on a real context of one API; the device asks for the driver of that API.
class GLDriverTest : public ::testing::TestWithParam<platform::gl::EAGLRenderingAPI> {
protected:
    void SetUp() override {
        gl = tests::GLTestContext::create(GetParam(), contextWidth, contextHeight);
        if (gl == nullptr) {
            GTEST_SKIP() << "no EGL display on this machine";
        }
        app.SetSurface(gl->width(), gl->height(), 1.0f);
        app.GetCreationSettings().width = gl->width();
        app.GetCreationSettings().height = gl->height();
        app.GetCreationSettings().driverMask = fixedFunction() ? 1 : 3;
    }

    bool fixedFunction() const { return GetParam() == platform::gl::EAGLRenderingAPI::OpenGLES1; }
    video::detail::SGLFunctions& functions() const { return functionsOf(GetParam()); }
    std::unique_ptr<tests::GLCallLayer> layer() {
        return std::make_unique<tests::GLCallLayer>(functions(), fixedFunction());
    }
    bool logged(const std::string& text) const { return sink->contains(text); }

    // Runs the check on the device's OpenGL ES driver as its own type (the template's operations).
    template <class Check> void withDriver(CDevice* device, Check check) {
        ASSERT_NE(device, nullptr);
        video::IVideoDriver* driver = device->getVideoDriver();
        if (auto* es2 = dynamic_cast<video::CGLES2Driver*>(driver)) {
            check(*es2);
        } else if (auto* es1 = dynamic_cast<video::COpenGLES1Driver*>(driver)) {
            check(*es1);
        } else {
            FAIL() << "the device has no OpenGL ES driver";
        }
    }

    vantor::testing::ScopedCapturingLogSink sink;
    // The framebuffer's size; a test that needs a full screen sets it in its constructor.
    int contextWidth = 64;
    int contextHeight = 64;
    std::unique_ptr<tests::GLTestContext> gl;
    TestApp app;
};

inline std::string apiName(const ::testing::TestParamInfo<platform::gl::EAGLRenderingAPI>& info) {
    return info.param == platform::gl::EAGLRenderingAPI::OpenGLES1 ? "ES1" : "ES2";
}

} // namespace vantor::testing
