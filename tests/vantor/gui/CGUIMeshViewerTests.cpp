/*
 * Checks two things about CGUIMeshViewer without a real graphics context: the screen rectangle it
 * reserves for its mesh, and what it draws when it has none. Viewers are added under a parent
 * offset from the screen's origin, so relative and absolute coordinates cannot be confused.
 */
#include "vantor/gui/CGUIMeshViewer.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/createShapeMeshes.h"
#include "vantor/video/IRenderTarget.h"

#include <gtest/gtest.h>

namespace {

using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

class CGUIMeshViewerTest : public ::testing::Test {
protected:
    CGUIMeshViewerTest() : parent(gui.add({20, 20, 120, 120})) {}

    // Areas are relative to the parent, so 20 is added to both coordinates on screen.
    Ptr<CGUIMeshViewer> addViewer(const rect<int32_t>& area) {
        return static_cast<CGUIMeshViewer*>(gui.environment->addMeshViewer(area, parent).get());
    }

    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIMeshViewerTest, TheViewIsTheClippedInsideAndNeverInsideOut) {
    struct SCase {
        rect<int32_t> area; // in the parent, which sits at (20, 20) and is 100 square
        rect<int32_t> view; // on the screen
    };
    // The first area becomes (30, 30) to (70, 60) on screen and loses one pixel per side. In the
    // third, insetting x 30 to 31 would give 31 to 30; the left edge is pulled back to 30, leaving
    // zero width.
    const SCase cases[] = {
        {{10, 10, 50, 40}, {31, 31, 69, 59}},
        {{60, 60, 160, 160}, {81, 81, 120, 120}}, // half outside the parent
        {{10, 10, 11, 40}, {30, 31, 30, 59}},     // one pixel wide
        {{10, 10, 40, 10}, {31, 29, 59, 29}},     // no height
    };
    for (const SCase& test : cases) {
        const Ptr<CGUIMeshViewer> viewer = addViewer(test.area);
        EXPECT_EQ(viewer->viewRect(), test.view);
        viewer->remove();
    }
}

TEST_F(CGUIMeshViewerTest, WithoutAMeshOnlyTheFrameDrawsAndTheViewportStays) {
    const Ptr<CGUIMeshViewer> viewer = addViewer({10, 10, 50, 40});
    viewer->setMesh(vantor::scene::createCubeMesh(0x30003, gui.device->getVideoDriver(), 1.0f,
                                                  vantor::video::EBU_CLIENT_MEMORY));
    // Setting a mesh first makes this cover the return to no mesh, not just a new viewer.
    viewer->setMesh(nullptr);
    vantor::video::IRenderTarget* target = gui.device->getVideoDriver()->getCurrentRenderTarget();
    // The test driver may have no current target; the viewport is then not compared.
    const rect<int> before = target != nullptr ? target->getViewport() : rect<int>();
    viewer->draw();
    ASSERT_EQ(gui.device->recorder->draws.size(), 4u); // the frame's four lines
    EXPECT_EQ(gui.device->recorder->draws[0].colors[0], gui.environment->getSkin()->getColor(EGDC_3D_SHADOW));
    EXPECT_EQ(gui.device->recorder->draws[3].destination, (rect<float>(30, 59, 70, 60)));
    if (target != nullptr) {
        EXPECT_EQ(target->getViewport(), before);
    }
}

} // namespace
