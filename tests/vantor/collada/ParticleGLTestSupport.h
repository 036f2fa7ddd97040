#pragma once

// What the particle GL tests share: a fixture that gives each test a fresh particle manager and shared render
// data, a Mesa view (context, scene test driver, scene manager and a camera at the origin looking down +z with a
// 90 degree field of view), and the pixels a particle system's box covers on it.

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/ps/PSManager.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include "bkf/Globals.h"
#include "tests/support/GLTestContext.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/scene/GLSceneTestDriver.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace tests {

class ParticleGLTest : public DatabaseTest {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        DatabaseTest::SetUp();
        vantor::ps::PSManager::getInstance().resetForTests();
        vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
    }
    void TearDown() override {
        vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
        vantor::ps::PSManager::getInstance().resetForTests();
        DatabaseTest::TearDown();
    }
};

struct SParticleGLView {
    int size = 0;
    std::unique_ptr<GLTestContext> context;
    const vantor::video::detail::SGLFunctions* gl = nullptr;
    vantor::Ptr<vesk::test::GLSceneTestDriver> driver;
    vantor::Ptr<vantor::scene::CSceneManager> manager;
    vantor::Ptr<vantor::scene::CCameraSceneNode> camera;
};

// A square view of size pixels; false when the machine has no EGL display.
inline bool OpenParticleGLView(SParticleGLView& view, int size) {
    view.size = size;
    view.context = GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, size, size);
    if (view.context == nullptr) {
        return false;
    }
    view.gl = &vantor::video::detail::CProgrammableGLFunctionPointerSet::functions();
    view.gl->viewport(0, 0, size, size);
    view.driver = new vesk::test::GLSceneTestDriver(*view.gl, size);
    view.manager = new vantor::scene::CSceneManager(view.driver.get(), nullptr, new vantor::scene::CSceneGraphCuller);
    view.camera = new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
    view.manager->getRootSceneNode()->addChild(view.camera);
    view.camera->setFovy(std::numbers::pi_v<float> / 2);
    view.camera->setAspect(1.0f);
    view.manager->setActiveCamera(view.camera);
    return true;
}

// The pixels of a box's projection (row 0 at the bottom), and how many pixels of a kind lie in or out of it.
struct SPixelBox {
    float left = 0, right = 0, bottom = 0, top = 0;
    int inside = 0;
    int outside = 0;
};

// Projects the box with the view's camera and counts the frame's pixels that `lit` accepts (r, g, b), a pixel
// counting as inside when its centre lies in the projection.
inline SPixelBox CountPixelsAroundBox(const SParticleGLView& view, const vantor::core::aabbox3df& box,
                                      const std::function<bool(int, int, int)>& lit) {
    const vantor::core::matrix4 m = view.camera->getProjectionMatrix() * view.camera->getViewMatrix();
    const auto size = static_cast<float>(view.size);
    SPixelBox out{size, 0, size, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const vantor::core::vector3df p((corner & 1) ? box.MaxEdge.X : box.MinEdge.X,
                                        (corner & 2) ? box.MaxEdge.Y : box.MinEdge.Y,
                                        (corner & 4) ? box.MaxEdge.Z : box.MinEdge.Z);
        const float w = p.X * m[3] + p.Y * m[7] + p.Z * m[11] + m[15];
        const float x = ((p.X * m[0] + p.Y * m[4] + p.Z * m[8] + m[12]) / w * 0.5f + 0.5f) * size;
        const float y = ((p.X * m[1] + p.Y * m[5] + p.Z * m[9] + m[13]) / w * 0.5f + 0.5f) * size;
        out.left = std::min(out.left, x);
        out.right = std::max(out.right, x);
        out.bottom = std::min(out.bottom, y);
        out.top = std::max(out.top, y);
    }
    std::vector<uint8_t> pixels(static_cast<std::size_t>(view.size * view.size * 4));
    view.gl->readPixels(0, 0, view.size, view.size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < view.size; ++y) {
        for (int x = 0; x < view.size; ++x) {
            const uint8_t* pixel = &pixels[static_cast<std::size_t>((y * view.size + x) * 4)];
            if (!lit(pixel[0], pixel[1], pixel[2])) {
                continue;
            }
            const bool in =
                x + 0.5f >= out.left && x + 0.5f <= out.right && y + 0.5f >= out.bottom && y + 0.5f <= out.top;
            (in ? out.inside : out.outside) += 1;
        }
    }
    return out;
}

} // namespace tests
