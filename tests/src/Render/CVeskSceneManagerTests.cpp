// The game's frame on a null driver: registration by render marks, the order of the passes and of the lists
// around the first post-effect pass, ground layers and shadow planes, the dynamic-light cut, the foreground's
// field of view and depth range, the camera's shader direction, projection to the screen, and subtree draws
// that leave no stale frusta, lights or entries behind.
#include "SceneFrameTestScene.h"

#include "Device/DeviceOptions.h"

#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IRenderTarget.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::video::CMaterialRenderer;
using vesk::test::FrameScene;
using vesk::test::FrameTestNode;

// Which of the manager's lists hold entries, by name.
std::string FiledLists(const CVeskSceneManager& manager) {
    // Only lists that hold something are named, in table order, so comparing with a single name
    // also proves that the other lists in the table stayed empty, and an empty string means that
    // all of them are. The render target list is not in the table; the frame test checks it by
    // itself.
    const struct {
        const char* name;
        std::size_t size;
    } lists[] = {
        {"engine solid", manager.getSolidList().size()},
        {"engine second solid", manager.getSecondSolidList().size()},
        {"engine transparent", manager.getTransparentList().size()},
        {"engine shadow", manager.getShadowList().size()},
        {"engine light", manager.getLightList().size()},
        {"foreground", manager.GetForegroundList().size()},
        {"foreground transparent", manager.GetForegroundTransparentList().size()},
        {"screen copy", manager.GetScreenCopyList().size()},
        {"screen copy transparent", manager.GetScreenCopyTransparentList().size()},
        {"game lights", manager.GetGameLightList().size()},
        {"ground layers", manager.GetGroundLayerList().size()},
        {"shadow planes", manager.GetShadowPlaneList().size()},
    };
    std::string filed;
    for (const auto& list : lists) {
        if (list.size != 0) {
            filed += (filed.empty() ? "" : ", ") + std::string(list.name);
        }
    }
    return filed;
}

TEST(VeskSceneManagerRegistration, RenderMarksAndPassChooseTheList) {
    vesk::test::ScopedFrameEngine engine;
    enum EMaterial { NONE, SOLID, TRANSPARENT, SECOND_SOLID };
    const struct {
        // The cases also fix which mark wins when several are set: 0x40 beats 0x80 (0xC0) and 0x01
        // (0x41), 0x80 beats 0x01 (0x81), and 0x01 beats 0x02 (0x03). A node without marks is a
        // separate case from one whose marks are 0x00.
        std::optional<uint32_t> flags;
        int32_t pass;
        EMaterial material;
        const char* list;
        // The request for a screen copy does not depend on the list chosen: 0x03 is filed under
        // foreground and still sets it, because the 0x02 bit is there.
        bool screenCopy;
        bool postFirst;
    } cases[] = {
        {std::nullopt, 3, SOLID, "engine solid", false, false},
        {std::nullopt, 1, NONE, "engine light", false, false},
        {0x41, 4, SOLID, "shadow planes", false, false},
        {0xC0, 9, TRANSPARENT, "shadow planes", false, false},
        {0x80, 4, SOLID, "ground layers", false, false},
        {0x81, 3, SOLID, "ground layers", false, false},
        {0x01, 9, TRANSPARENT, "foreground transparent", false, false},
        {0x01, 3, SOLID, "foreground", false, false},
        {0x03, 4, SOLID, "foreground", true, false},
        {0x22, 3, TRANSPARENT, "screen copy transparent", true, true},
        {0x02, 4, NONE, "screen copy", true, false},
        {0x01, 6, NONE, "engine shadow", false, false},
        {0x01, 3, SECOND_SOLID, "engine second solid", false, false},
        {0x11, 1, NONE, "game lights", false, false},
        {0x10, 4, SOLID, "engine solid", false, false},
        {0x00, 9, TRANSPARENT, "engine transparent", false, false},
    };
    for (const auto& c : cases) {
        // A new scene for each case starts with empty lists and cleared screen-copy and post-first
        // states, so nothing from the previous row can satisfy the next.
        FrameScene scene;
        const Ptr<FrameTestNode> node = scene.add("n", c.pass, c.flags);
        if (c.material != NONE) {
            node->material =
                vesk::test::makeFlaggedMaterial(c.material == TRANSPARENT    ? CMaterialRenderer::ETF_TRANSPARENT
                                                : c.material == SECOND_SOLID ? CMaterialRenderer::ETF_SECOND_SOLID
                                                                             : 0);
        }
        const std::string what =
            "flags " + (c.flags ? std::to_string(*c.flags) : "none") + ", pass " + std::to_string(c.pass);
        // The node registers directly, without a frame, because DrawAll empties the lists before
        // they could be inspected.
        EXPECT_TRUE(node->onRegisterSceneNodeInternal(nullptr));
        EXPECT_EQ(FiledLists(*scene.manager), c.list) << what;
        EXPECT_EQ(scene.manager->NeedsScreenCopy(), c.screenCopy) << what;
        EXPECT_EQ(scene.manager->IsPostFirst(), c.postFirst) << what;
    }
}

TEST(VeskSceneManagerRegistration, AKeyOfTheNodesLayerTakesItsRenderingLayer) {
    FrameScene scene;
    const Ptr<FrameTestNode> node = scene.add("n", 4, 0x01);
    node->setRenderingLayer(6);
    node->onRegisterSceneNodeInternal(nullptr);
    // The first registration left the key at the node's default and was filed under the rendering
    // layer, 6. An explicit key must survive unchanged, so the second entry carries 2. Registering
    // the same node twice makes two entries.
    node->sortKey = 2;
    node->onRegisterSceneNodeInternal(nullptr);
    ASSERT_EQ(scene.manager->GetForegroundList().size(), 2u);
    EXPECT_EQ(scene.manager->GetForegroundList()[0].sortKey, 6);
    EXPECT_EQ(scene.manager->GetForegroundList()[1].sortKey, 2);
}

// Every list of the frame in its place: camera, the driver's lights, pass 2, ground layers with shadow planes
// and trails, solid, the second solid list, stencil shadows (without colour writes, then the quad), pass 7 and
// transparent entries; entries of pass 5 and 8 do not outlive the frame.
TEST(VeskSceneManagerFrame, ListsAreDrawnInTheGamesOrder) {
    vesk::test::ScopedFrameEngine engine;
    FrameScene scene;
    vesk::test::LoggingTrails trails(scene.log);
    const Ptr<vantor::video::CMaterial> secondSolid =
        vesk::test::makeFlaggedMaterial(CMaterialRenderer::ETF_SECOND_SOLID);
    // The nodes are added in exactly the reverse of the order in which they should be drawn, so a
    // frame that merely followed creation order would fail. The pass 8 node, added last, must not
    // show up in the log at all.
    scene.add("transparent", 9);
    scene.add("pass7", 7);
    const Ptr<FrameTestNode> shadow = scene.add("shadow", 6);
    shadow->onDraw = [&scene] {
        // The callback runs while the shadow node is being drawn, the only moment at which the
        // masked bits can be seen cleared; after the frame they are set again, which is checked
        // below.
        const uint32_t colourWrites = scene.driver->getRequestedDriverState().flags & 0xF0000;
        scene.log.push_back("colour writes " + std::to_string(colourWrites));
    };
    scene.add("second", 3)->material = secondSolid;
    scene.add("solid", 4);
    scene.add("plane", 4, 0x40);
    scene.add("ground", 4, 0x80);
    scene.add("pass2", 2);
    scene.add("light", 1, 0x10);
    scene.add("target", 8);

    scene.manager->DrawAll(nullptr, false);
    // The number after the colon is the pass the node is drawn in, which can differ from the one
    // it was added with: "second" is added with pass 3, but its material moves it to the second
    // solid list, drawn as pass 5.
    EXPECT_EQ(scene.log,
              (std::vector<std::string>{"light:1", "pass2:2", "ground:4", "plane:4", "trails 0", "solid:4", "second:5",
                                        "shadow:6", "colour writes 0", "pass7:7", "transparent:9"}));
    EXPECT_EQ(scene.driver->getRequestedDriverState().flags & 0xF0000, 0xF0000u) << "colour writes are back";
    EXPECT_TRUE(scene.manager->getRenderTargetList().empty());
    EXPECT_TRUE(scene.manager->getSecondSolidList().empty());
    EXPECT_EQ(FiledLists(*scene.manager), "");
}

TEST(VeskSceneManagerFrame, GroundLayersKeepTheirOrderUntilThreeAndShadowPlanesNeedThem) {
    vesk::test::ScopedFrameEngine engine;
    const struct {
        // Keys in registration order. Two layers stay as registered (1, 5) although a sort would
        // swap them; with three, 1, 5, 3 become 5, 3, 1, highest key first.
        std::vector<int32_t> groundKeys;
        bool withPlane;
        std::vector<std::string> drawn;
    } cases[] = {
        {{1, 5}, true, {"ground1:4", "ground5:4", "plane:4", "trails 0"}},
        {{1, 5, 3}, true, {"ground5:4", "ground3:4", "ground1:4", "plane:4", "trails 0"}},
        {{}, true, {}},
        {{2}, false, {"ground2:4", "trails 0"}},
    };
    for (const auto& c : cases) {
        FrameScene scene;
        vesk::test::LoggingTrails trails(scene.log);
        std::vector<std::string> names;
        for (const int32_t key : c.groundKeys) {
            names.push_back("ground" + std::to_string(key));
            scene.add(names.back().c_str(), 4, 0x80)->sortKey = key;
        }
        if (c.withPlane) {
            scene.add("plane", 4, 0x40);
        }
        // The trails are logged right after the ground group, with or without a plane. In the case
        // without ground layers the log stays empty: neither the plane nor the trails are drawn,
        // yet the plane's entry must still leave its list.
        scene.manager->DrawAll(nullptr, false);
        EXPECT_EQ(scene.log, c.drawn) << c.groundKeys.size() << " ground layers";
        EXPECT_TRUE(scene.manager->GetGroundLayerList().empty());
        EXPECT_TRUE(scene.manager->GetShadowPlaneList().empty()) << "planes without ground are dropped undrawn";
    }
}

// Solid entries draw front to back by distance bands of ten units within their key; one band keeps the
// material order (here: nodes without material by creation).
TEST(VeskSceneManagerFrame, NearerSolidBandsDrawFirstWithinTheirKey) {
    FrameScene scene;
    scene.add("far", 4, std::nullopt, {0, 0, 40});
    scene.add("near", 4, std::nullopt, {0, 0, 5});
    scene.add("near too", 4, std::nullopt, {0, 0, 8});
    // The layer outranks the distance, so this node is drawn first even though it is the farthest
    // at 60. Among the rest, 5 and 8 share the band from 0 to 10 and keep creation order, and 40
    // falls in a later band.
    scene.add("far but layer 1", 4, std::nullopt, {0, 0, 60})->setRenderingLayer(1);
    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"far but layer 1:4", "near:4", "near too:4", "far:4"}));
}

TEST(VeskSceneManagerFrame, OnlyTheNearestLightsOfTheLowestLayersBecomeDynamicLights) {
    FrameScene scene;
    // With room for two of four lights, the layer decides before the distance. The light at 2
    // loses its place because it is on layer 1, and of the others 4 and 10 are kept while 30 is
    // cut. Unlike the solid entries, the lower layer goes first here.
    scene.driver->lightLimit = 2;
    scene.add("far", 1, 0x10, {0, 0, 30});
    scene.add("nearest but layer 1", 1, 0x10, {0, 0, 2})->setRenderingLayer(1);
    scene.add("near", 1, 0x10, {0, 0, 4});
    scene.add("middle", 1, 0x10, {0, 0, 10});
    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"near:1", "middle:1"}));
}

// Around the first post-effect pass: without a manager the screen-copy objects are not drawn; by default the
// foreground comes before it and the screen-copy objects after; with PostFirst (0x20) both after it.
TEST(VeskSceneManagerFrame, ForegroundAndScreenCopyAreDrawnAroundTheFirstPostEffectPass) {
    const struct {
        const char* what;
        bool postEffects;
        uint32_t screenCopyFlags;
        std::vector<std::string> log;
    } cases[] = {
        {"no post-effect manager", false, 0x02, {"zone", "view camera", "world:4", "lines", "fore:4"}},
        {"default",
         true,
         0x02,
         {"zone", "view camera", "grading", "enable 0", "enable 1", "begin", "world:4", "lines", "fore:4", "chain 0",
          "copy:4", "chain -2", "disable 0", "disable 1"}},
        {"post first",
         true,
         0x22,
         {"zone", "view camera", "grading", "enable 0", "enable 1", "begin", "world:4", "lines", "chain 0", "copy:4",
          "fore:4", "chain -2", "disable 0", "disable 1"}},
    };
    for (const auto& c : cases) {
        FrameScene scene;
        vesk::test::LoggingFrameHost host(scene.log);
        vesk::test::LoggingPostEffects postEffects(scene.log);
        // The host is there in every case, so the first one tests a host that has no post-effect
        // manager, not a missing host. Its screen-copy node is not drawn, but its list must still
        // be empty after the frame.
        host.postEffects = c.postEffects ? &postEffects : nullptr;
        // Added in the order copy, fore, world, which matches none of the expected logs, so the
        // order seen there comes from the frame and not from creation.
        scene.add("copy", 4, c.screenCopyFlags);
        scene.add("fore", 4, 0x01);
        scene.add("world", 4);
        scene.manager->DrawAll(nullptr, false);
        EXPECT_EQ(scene.log, c.log) << c.what;
        EXPECT_EQ(FiledLists(*scene.manager), "") << c.what;
    }
}

TEST(VeskSceneManagerFrame, AnEffectAlreadyOnKeepsEffectOneOffAndTheProfileCanForbidPostEffects) {
    FrameScene scene;
    vesk::test::LoggingFrameHost host(scene.log);
    vesk::test::LoggingPostEffects postEffects(scene.log);
    host.postEffects = &postEffects;
    host.physicsDue = true;
    // With this effect already on, the frame leaves out "enable 1", which the default case above
    // logs after "enable 0". The closing "disable 0" and "disable 1" are logged all the same.
    postEffects.EnableEffect(13);
    scene.add("copy", 4, 0x02);
    // Drops whatever the setup logged, including the EnableEffect call above, so that the
    // comparison starts with the frame itself.
    scene.log.clear();
    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(scene.log,
              (std::vector<std::string>{"zone", "view camera", "physics", "grading", "enable 0", "begin", "lines",
                                        "chain 0", "copy:4", "chain -2", "disable 0", "disable 1"}));

    DeviceOptions options;
    // The options are not handed to the manager; setting the field on this local object is enough
    // for the next frame. Grading, effects and chain all disappear, and the screen-copy node with
    // them, just as when there is no post-effect manager. The physics step still runs.
    options.runTimeSwitch = false;
    scene.log.clear();
    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"zone", "view camera", "physics", "lines"}));
}

// The foreground is drawn with the camera's field of view widened by 20 degrees (or the weapon's offset, or
// not at all) and in the depth range [0, 0.001]; both come back afterwards.
TEST(VeskSceneManagerFrame, TheForegroundHasItsOwnFieldOfViewAndDepthRange) {
    const float fov = std::numbers::pi_v<float> / 2;
    const struct {
        const char* what;
        bool withHost;
        std::optional<float> weaponOffset;
        bool keepFov;
        // 0.34906584 is 20 degrees in radians (20 * pi / 180). The base view is 90 degrees, about
        // 1.5708, so the default draws at about 1.9199 and the weapon's 0.25 at about 1.8208.
        float drawnFov;
    } cases[] = {
        {"no level", false, std::nullopt, false, fov + 0.34906584f},
        {"no weapon offset", true, std::nullopt, false, fov + 0.34906584f},
        {"the weapon's offset", true, 0.25f, false, fov + 0.25f},
        {"a weapon that keeps the view", true, std::nullopt, true, fov},
    };
    for (const auto& c : cases) {
        FrameScene scene;
        std::vector<std::string> hostLog;
        // Left empty for the "no level" case. When it is filled, it is built anew for each case,
        // and its log goes to a separate vector because this test looks only at the view and the
        // depth range.
        std::optional<vesk::test::LoggingFrameHost> host;
        if (c.withHost) {
            host.emplace(hostLog);
            host->weaponOffset = c.weaponOffset;
            host->keepFov = c.keepFov;
        }
        float drawnFov = 0.0f;
        // Starts at -1 because the expected near value is 0: if the weapon were not drawn at all,
        // a start of 0 would pass unnoticed.
        float drawnNear = -1.0f;
        float drawnFar = -1.0f;
        const Ptr<FrameTestNode> weapon = scene.add("weapon", 4, 0x01);
        // The values have to be captured during the draw, since the field of view and the depth
        // range are both restored before DrawAll returns. The checks at the end of the loop cover
        // that restoring.
        weapon->onDraw = [&] {
            drawnFov = scene.camera->getFovy();
            drawnNear = scene.driver->getRequestedDriverState().depthRangeNear;
            drawnFar = scene.driver->getRequestedDriverState().depthRangeFar;
        };
        scene.manager->DrawAll(nullptr, false);
        EXPECT_FLOAT_EQ(drawnFov, c.drawnFov) << c.what;
        EXPECT_EQ(drawnNear, 0.0f) << c.what;
        EXPECT_EQ(drawnFar, 0.001f) << c.what;
        EXPECT_FLOAT_EQ(scene.camera->getFovy(), fov) << c.what;
        EXPECT_EQ(scene.driver->getRequestedDriverState().depthRangeNear, 0.0f) << c.what;
        EXPECT_EQ(scene.driver->getRequestedDriverState().depthRangeFar, 1.0f) << c.what;
    }
}

TEST(VeskSceneManagerCamera, CameraDirectionIsTheThirdRowPushedTowardPositiveXAndY) {
    const struct {
        vector3df row;
        vector3df expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 1}},
        {{-0.5f, 0.5f, 0.7f}, {0.5f, 1.5f, 0.7f}},
        {{0.5f, -0.5f, -0.7f}, {0.5f, -0.5f, -0.7f}},
    };
    vesk::test::ScopedFrameEngine engine;
    for (const auto& c : cases) {
        FrameScene scene;
        vantor::video::CGlobalMaterialParameterManager& globals = *scene.driver->getGlobalMaterialParameterManager();
        // The parameter is registered before SetupCamera runs, so that there is a place to write
        // the direction to, and the id is kept for reading it back.
        const uint16_t id =
            globals.addParameter("WCameraDir", vantor::video::ESPS_CONSTANT, vantor::video::ESPVT_FLOAT3, 1).id;
        vantor::core::matrix4 transformation;
        // Elements 8 to 10 are the third row. For (-0.5, 0.5, 0.7) one is added to both x and y,
        // giving (0.5, 1.5, 0.7), while (0.5, -0.5, -0.7) stays as it is despite its negative y.
        // The push is therefore not an absolute value taken per component, and z is unchanged
        // throughout.
        transformation[8] = c.row.X;
        transformation[9] = c.row.Y;
        transformation[10] = c.row.Z;
        scene.camera->setAbsoluteTransformation(transformation);
        scene.manager->SetupCamera();
        vector3df direction;
        ASSERT_TRUE(globals.getParameterVector3(id, 0, direction));
        EXPECT_FLOAT_EQ(direction.X, c.expected.X);
        EXPECT_FLOAT_EQ(direction.Y, c.expected.Y);
        EXPECT_FLOAT_EQ(direction.Z, c.expected.Z);
    }
}

TEST(VeskSceneManagerCamera, SetupCameraHandsTheCameraFrustumToTheGlobalRoot) {
    FrameScene scene;
    scene.camera->setPosition({3, 4, 5});
    scene.camera->updateAbsolutePositionTree(false);
    scene.manager->SetupCamera();
    EXPECT_EQ(scene.manager->getActiveCameraPosition(), vector3df(3, 4, 5));
    // The camera's frustum takes the first place in the root's array. One plane and one box corner
    // are compared with the camera's own frustum, besides the position, to show that the whole
    // structure was passed on and not just the eye point.
    const vantor::scene::SViewFrustum& frustum = scene.manager->GetGlobalRoot()->GetFrusta()[0];
    EXPECT_EQ(frustum.cameraPosition, vector3df(3, 4, 5));
    EXPECT_EQ(frustum.boundingBox.MinEdge, scene.camera->getViewFrustum().boundingBox.MinEdge);
    EXPECT_EQ(frustum.planes[2].D, scene.camera->getViewFrustum().planes[2].D);
}

TEST(VeskSceneManagerCamera, ProjectToScreenUsesTheViewportCentreAndRoundsHalfUp) {
    FrameScene scene;
    scene.driver->getCurrentRenderTarget()->setViewport({0, 0, 100, 100});
    scene.camera->recalculateViewMatrix();
    const struct {
        vector3df point;
        // For points behind the camera that are allowed, (2, 1, -10) lies 0.2 of the half width of
        // 50 off centre, 10 pixels, so x is 50 - 10 = 40. Its height gives 0.1 * 50 = 5, added to
        // 1.5 heights (150) to make 155, whichever sign the point's y has.
        bool allowBehind;
        bool written;
        int32_t x, y;
    } cases[] = {
        {{0, 0, 10}, false, true, 50, 50},
        {{2, 1, 10}, false, true, 41, 45},    // (-0.2, 0.1): 50 + trunc(-9.5), 50 - trunc(5.5)
        {{1, 0, 0}, false, true, 1, 50},      // in the camera plane: w = 0 is divided by 1
        {{1, 0, 5e-7f}, false, true, 1, 50},  // just in front of it too
        {{0, 0, -10}, false, false, -1, -1},  // behind the camera
        {{2, 1, -10}, true, true, 40, 155},   // behind, allowed: mirrored, below 1.5 heights
        {{2, -1, -10}, true, true, 40, 155},  // the height's sign is dropped
        {{0, 0, -10}, true, true, 50, 150},
    };
    for (const auto& c : cases) {
        // 7 appears in none of the expected results, so an output left untouched would be noticed.
        // A rejected point must set both coordinates to -1.
        int32_t x = 7;
        int32_t y = 7;
        EXPECT_EQ(scene.manager->ProjectToScreen(c.point, x, y, nullptr, c.allowBehind), c.written)
            << c.point.X << " " << c.point.Y << " " << c.point.Z;
        EXPECT_EQ(x, c.x) << c.point.X << " " << c.point.Y << " " << c.point.Z;
        EXPECT_EQ(y, c.y) << c.point.X << " " << c.point.Y << " " << c.point.Z;
    }
    // Beyond 0.000001 the depth divides: far outside the viewport, and held within an int's range.
    int32_t x = 7;
    int32_t y = 7;
    // 1 / 0.000002 is 500000, times the half width of 50 makes about 25 million pixels to the
    // left, well beyond the bound checked. The slightly smaller depth 5e-7 in the table is divided
    // by 1 instead and lands on x = 1.
    ASSERT_TRUE(scene.manager->ProjectToScreen({1, 0, 2e-6f}, x, y));
    EXPECT_LT(x, -1000000);
    ASSERT_TRUE(scene.manager->ProjectToScreen({1e30f, 0, 1}, x, y));
    // The limit is the negated maximum, -2147483647, which is one above the smallest int, so the
    // range is the same on both sides.
    EXPECT_EQ(x, -std::numeric_limits<int32_t>::max());
    // A camera handed in is used instead of the active one; with none at all nothing is written.
    const vantor::Ptr<vantor::scene::CCameraSceneNode> side(
        new vantor::scene::CCameraSceneNode(3, {0, 0, 0}, {1, 0, 0}));
    side->setFovy(std::numbers::pi_v<float> / 2);
    side->setAspect(1.0f);
    side->recalculateViewMatrix();
    // The point lies on the side camera's axis and therefore lands in the middle. For the active
    // camera, which looks along z, it would be in the camera plane and far from the centre, so 50
    // proves which camera was used.
    ASSERT_TRUE(scene.manager->ProjectToScreen({10, 0, 0}, x, y, side));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    scene.manager->setActiveCamera(nullptr);
    // Points behind the camera are allowed here, so the refusal can only come from the missing
    // camera.
    EXPECT_FALSE(scene.manager->ProjectToScreen({0, 0, 10}, x, y, nullptr, true));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// The ray's end against GLM's unproject of the same pixel onto the far plane.
TEST(VeskSceneManagerCamera, GetRayFromScreenPointMeetsTheFarPlaneWhereGlmUnprojects) {
    FrameScene scene;
    scene.driver->getCurrentRenderTarget()->setViewport({0, 0, 100, 50});
    // The aspect of 2 matches the 100 by 50 viewport. The camera is moved and turned away from the
    // axes so that a swapped axis or a wrong sign in the ray shows up in the comparison.
    scene.camera->setAspect(2.0f);
    scene.camera->setPosition({3, 1, -2});
    scene.camera->setTarget({5, 2, 10});
    scene.camera->updateAbsolutePositionTree(false);
    scene.camera->recalculateViewMatrix();
    const glm::mat4 view = glm::make_mat4(scene.camera->getViewMatrix().M);
    const glm::mat4 projection = glm::make_mat4(scene.camera->getProjectionMatrix().M);
    const vector3df eye = scene.camera->getAbsolutePosition();
    for (const vantor::core::vector2di pixel : {vantor::core::vector2di(50, 25), vantor::core::vector2di(0, 0),
                                                vantor::core::vector2di(85, 10), vantor::core::vector2di(15, 45)}) {
        // Passed in as null, which asks for the active camera; the call fills it in. The
        // orthogonal part below passes a camera of its own instead.
        vantor::Ptr<vantor::scene::ICameraSceneNode> camera;
        vantor::core::line3df ray;
        scene.manager->GetRayFromScreenPoint(ray, pixel, camera);
        EXPECT_EQ(camera.get(), scene.camera.get()) << "the active camera is handed back";
        EXPECT_EQ(ray.start, eye);
        // GLM counts window rows from the bottom and the pixels here count from the top, hence 50
        // - Y: pixel (85, 10) becomes (85, 40). A window depth of 1 is the far plane.
        const glm::vec3 far = glm::unProject(glm::vec3(pixel.X, 50 - pixel.Y, 1.0f), view, projection,
                                             glm::vec4(0, 0, 100, 50));
        // Float error grows with the distance, so the tolerance is a ten-thousandth of the ray's
        // length and not a fixed amount.
        const float tolerance = 1e-4f * glm::length(far - glm::vec3(eye.X, eye.Y, eye.Z));
        EXPECT_NEAR(ray.end.X, far.x, tolerance) << pixel.X << " " << pixel.Y;
        EXPECT_NEAR(ray.end.Y, far.y, tolerance) << pixel.X << " " << pixel.Y;
        EXPECT_NEAR(ray.end.Z, far.z, tolerance) << pixel.X << " " << pixel.Y;
    }

    // An orthogonal camera starts the ray on the camera plane, straight behind the pixel.
    vantor::Ptr<vantor::scene::ICameraSceneNode> camera(scene.camera);
    // 40 by 20 units over 100 by 50 pixels is 0.4 units per pixel, so pixel (85, 10) lies 35 * 0.4
    // = 14 units across and 15 * 0.4 = 6 units up from the view axis. The rays are parallel, so
    // the start moves with the pixel instead of staying at the eye.
    const glm::mat4 ortho = glm::ortho(-20.0f, 20.0f, -10.0f, 10.0f, 1.0f, 50.0f);
    vantor::core::matrix4 orthoMatrix;
    std::copy(glm::value_ptr(ortho), glm::value_ptr(ortho) + 16, orthoMatrix.M);
    scene.camera->setProjectionMatrix(orthoMatrix, true);
    scene.camera->recalculateViewMatrix();
    vantor::core::line3df ray;
    scene.manager->GetRayFromScreenPoint(ray, {85, 10}, camera);
    const glm::vec3 near = glm::unProject(glm::vec3(85, 40, 0.0f), view, ortho, glm::vec4(0, 0, 100, 50));
    const glm::vec3 far = glm::unProject(glm::vec3(85, 40, 1.0f), view, ortho, glm::vec4(0, 0, 100, 50));
    const glm::vec3 along = glm::normalize(far - near);
    const glm::vec3 start = near - along; // the near plane lies 1 unit in front of the camera plane
    EXPECT_NEAR(ray.start.X, start.x, 1e-3f);
    EXPECT_NEAR(ray.start.Y, start.y, 1e-3f);
    EXPECT_NEAR(ray.start.Z, start.z, 1e-3f);
    EXPECT_NEAR(ray.end.X, far.x, 1e-3f);
    EXPECT_NEAR(ray.end.Y, far.y, 1e-3f);
    EXPECT_NEAR(ray.end.Z, far.z, 1e-3f);

    scene.manager->setActiveCamera(nullptr);
    vantor::Ptr<vantor::scene::ICameraSceneNode> none;
    // Filled with a line that is not zero, so that the check proves the call reset it and did not
    // just leave it alone.
    ray = vantor::core::line3df({1, 1, 1}, {2, 2, 2});
    scene.manager->GetRayFromScreenPoint(ray, {10, 10}, none);
    EXPECT_EQ(ray, vantor::core::line3df()) << "no camera: the zero line";
}

// A zone's frusta are current only while its own subtree draws: after the subtree draw the frame's frusta are
// back, so that freeing the zone leaves nothing that points at its frusta (a later frame that starts below the
// global root, or a culling test, reads the frame's).
class FrustumOwnerNode : public FrameTestNode {
public:
    FrustumOwnerNode(CVeskSceneManager& manager, std::vector<std::string>* log)
        : FrameTestNode("zone", log, -1), m_manager(manager), m_frusta(2) {}
    bool onRegisterSceneNodeInternal(const void* /*context*/) override {
        // Runs when the walk registers the node, ahead of its children, so the subtree is tested
        // against these frusta. Nothing is filed for the node itself. The manager holds a pointer
        // to the vector, not a copy, so the pointer must be replaced before this node is freed.
        m_manager.SetCurrentZone(&m_frusta);
        return true;
    }

private:
    CVeskSceneManager& m_manager;
    std::vector<vantor::scene::SViewFrustum> m_frusta;
};

TEST(VeskSceneManagerSubtree, ASubtreeDrawLeavesNoFrustaLightsOrEntriesOfItsOwnBehind) {
    vesk::test::ScopedFrameEngine engine;
    FrameScene scene;
    const Ptr<FrameTestNode> world = scene.add("world", 4);
    world->setAutomaticCullingType(vantor::scene::EAC_BOX);
    scene.manager->DrawAll(nullptr, false);
    const std::vector<vantor::scene::SViewFrustum>* frameFrusta = &scene.manager->GetGlobalRoot()->GetFrusta();
    ASSERT_EQ(scene.manager->GetCurrentFrusta(), frameFrusta);

    // A light of the last frame goes; a preview draws a zone with a lit node and a foreground node in it.
    Ptr<vantor::scene::CLightSceneNode> light(new vantor::scene::CLightSceneNode(-1, {0, 0, 4}, {1, 1, 1, 1}, 10));
    scene.manager->GetGlobalRoot()->addChild(light);
    light->updateAbsolutePositionTree(false);
    // The light list still holds its entry after the frame, as the next check shows. Removing the
    // light now leaves an entry of the last frame, which the subtree draw must neither use nor
    // keep.
    scene.manager->DrawAll(nullptr, false);
    ASSERT_EQ(scene.manager->getLightList().size(), 1u);
    light->remove();
    light = nullptr;

    Ptr<FrustumOwnerNode> zone(new FrustumOwnerNode(*scene.manager, &scene.log));
    // The zone hangs under the root node beside the global root, so drawing it does not pass
    // through the global root, which would make the frame's frusta current again by itself.
    scene.manager->getRootSceneNode()->addChild(zone);
    const Ptr<FrameTestNode> preview(new FrameTestNode("preview", &scene.log, 4));
    preview->material = vesk::test::makeLitMaterial();
    zone->addChild(preview);
    Ptr<FrameTestNode> held(new FrameTestNode("held", &scene.log, 4));
    scene.mark(*held, 0x01);
    zone->addChild(held);
    scene.log.clear();
    // Only "preview" is drawn. "held" is marked as foreground, which a subtree draw files but does
    // not draw, so its entry stays in the list, and its colour parameter being zero shows that
    // "preview" was lit by no leftover light.
    scene.manager->DrawSubtree(zone.get());
    EXPECT_EQ(scene.log, (std::vector<std::string>{"preview:4"}));
    EXPECT_EQ(scene.manager->GetCurrentFrusta(), frameFrusta);
    EXPECT_TRUE(scene.manager->getLightList().empty()) << "last frame's lights are not the subtree's";
    EXPECT_EQ(vesk::test::vector4Parameter(*preview->material, vesk::test::LP_COLOR), (std::array<float, 4>{}));
    EXPECT_EQ(FiledLists(*scene.manager), "foreground") << "left for the next frame";

    // The zone and everything in it go: neither its frusta nor the entry left behind are read again.
    scene.manager->Clear();
    zone = nullptr;
    held = nullptr;
    EXPECT_EQ(FiledLists(*scene.manager), "");
    EXPECT_EQ(scene.manager->GetCurrentFrusta(), nullptr);
    scene.manager->getRootSceneNode()->addChild(scene.camera);
    scene.manager->setActiveCamera(scene.camera);
    scene.manager->GetGlobalRoot()->addChild(world);
    scene.log.clear();
    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(scene.log, (std::vector<std::string>{"world:4"}));
}

TEST(VeskSceneManagerSubtree, ASubtreeDrawOfAZoneRestoresTheFrameFrusta) {
    FrameScene scene;
    scene.manager->DrawAll(nullptr, false);
    Ptr<FrustumOwnerNode> zone(new FrustumOwnerNode(*scene.manager, &scene.log));
    scene.manager->getRootSceneNode()->addChild(zone);
    scene.manager->DrawSubtree(zone.get());
    // The zone and its frusta are freed here, so the frame below can only work if the subtree draw
    // has already put the frame's frusta back.
    zone->remove();
    zone = nullptr;
    // A frame that starts below the global root tests a box-culled node against the current frusta.
    const Ptr<FrameTestNode> outside(new FrameTestNode("outside", &scene.log, 4, {0, 0, -50}));
    outside->setAutomaticCullingType(vantor::scene::EAC_BOX);
    scene.manager->getRootSceneNode()->addChild(outside);
    // The start node is tested by its box, so its absolute position has to be current before the
    // frame; at z = -50 it lies behind the camera and the frame's frusta must reject it.
    outside->updateAbsolutePositionTree(false);
    scene.manager->DrawAll(outside.get(), false);
    EXPECT_TRUE(scene.log.empty()) << "behind the camera";
}

} // namespace
