// A mesh viewer on a real context (Mesa): its mesh drawn only inside its clipped inside, the viewport given back.
#include "vantor/gui/IGUIMeshViewer.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUITab.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/createShapeMeshes.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/IRenderTarget.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace vantor;
using vantor::testing::GLDrawTest;

class CGUIMeshViewerGLTest : public GLDrawTest {
protected:
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
    }

    tests::TempSandbox sandbox;
};

TEST_P(CGUIMeshViewerGLTest, ARedCubeDrawsOnlyInsideTheClippedViewAndTheViewportReturns) {
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    environment->setSkin(nullptr); // no frame: only the mesh draws
    // A plain page over the left 40 columns as the parent; the viewer runs past its right edge.
    const Ptr<gui::IGUITab> parent = environment->addTab({0, 0, 40, 64});
    const Ptr<gui::IGUIMeshViewer> viewer = environment->addMeshViewer({20, 3, 60, 25}, parent);

    video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager();
    const Ptr<video::CMaterial> red = renderers->createDefaultMaterial(2, nullptr); // material colour, no texture
    ASSERT_NE(red, nullptr);
    // A colour parameter for the fixed-function shaders, four floats for the programs.
    const uint16_t diffuse = red->getMaterialRenderer()->getParameterID("DiffuseColor");
    const float opaqueRed[4] = {1, 0, 0, 1};
    const bool colored = red->getMaterialRenderer()->getParameter(diffuse).valueType == video::ESPVT_COLOR
                             ? red->setParameterColor(diffuse, 0, video::SColor(255, 0, 0, 255))
                             : red->setParameterVector4(diffuse, 0, opaqueRed);
    ASSERT_TRUE(colored);
    // With no view or projection, the cube's front face covers the middle half of whatever viewport it is drawn
    // in; positions only, so that nothing but the material colours it.
    viewer->setMesh(Ptr<scene::IMesh>(scene::createCubeMesh(0x1, driver, 1.0f, video::EBU_STATIC).get()));
    viewer->setMaterial(red);
    driver->setTransform(video::ETS_VIEW, core::matrix4());
    driver->setTransform(video::ETS_PROJECTION, core::matrix4());

    video::IRenderTarget* target = driver->getCurrentRenderTarget();
    ASSERT_NE(target, nullptr);
    const core::rect<int> before = target->getViewport();
    clear();
    environment->drawElements();
    driver->flushBatch();
    EXPECT_EQ(target->getViewport(), before);

    // The view: (21, 4) to (40, 24), cut by the parent at x = 40; the upper part of the screen, so that a view
    // turned upside down would show.
    EXPECT_EQ(pixelAt(30, 14), kRed);
    for (const auto& [x, y] : {std::pair{45, 14}, {55, 14}, {30, 2}, {30, 50}, {10, 14}}) {
        EXPECT_EQ(pixelAt(x, y), kBlack) << x << ", " << y;
    }
    int redOutside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 21 && x < 40 && y >= 4 && y < 24;
            redOutside += !inside && pixelAt(x, y) == kRed ? 1 : 0;
        }
    }
    EXPECT_EQ(redOutside, 0);
}

INSTANTIATE_TEST_SUITE_P(APIs, CGUIMeshViewerGLTest,
                         ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2,
                                           platform::gl::EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
