/*
 * Checks two ways of choosing a detail level for a box seen by a camera: by the screen area it
 * covers and by its distance. The level tests build a camera and a pair of selectors, one with
 * zero margins and one with hysteresis, and run a table of boxes through selectLevel together with
 * the level held before. Level 0 is the finest; two limits give three levels. The last test
 * compares the bytes a selector writes with its arrays in memory.
 */
#include "vantor/scene/CLODSelector.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/ICameraSceneNode.h"

#include "tools/vantor/StringWriteFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using vantor::scene::CCameraSceneNode;
using vantor::scene::CDistanceRangeLODSelector;
using vantor::scene::CProjectedAreaLODSelector;
using vantor::scene::ILODSelector;

constexpr uint32_t kNoLevelYet = ILODSelector::kNoLevel;

// A projected-area selector whose camera sees a box of a chosen screen area: the camera looks down -z from
// the origin with a 90-degree view, the box is a thin square at z = -1, so its area in device units is its
// width squared.
struct AreaScene {
    Ptr<CCameraSceneNode> camera{new CCameraSceneNode(1, vector3df(0, 0, 0), vector3df(0, 0, -1), false)};
    AreaScene() {
        // The tangent of half of 90 degrees is 1, so at z = -1 x and y equal device coordinates.
        // View angle and aspect are set before the view matrix is recalculated, so the camera is
        // complete when a test measures with it.
        camera->setFovy(1.5707964f);
        camera->setAspect(1.0f);
        camera->updateAbsolutePosition();
        camera->recalculateViewMatrix();
    }
    static aabbox3df boxOfArea(float area) {
        // An area of 0.36 gives a side of 0.6 and a half of 0.3. The far face at z = -1.01
        // projects slightly smaller than the near one and adds nothing to the outline.
        const float half = std::sqrt(area) / 2;
        return aabbox3df(vector3df(-half, -half, -1.01f), vector3df(half, half, -1.0f));
    }
};

TEST(LODSelector, ProjectedAreaOfABoxFromItsSide) {
    AreaScene scene;
    EXPECT_NEAR(CProjectedAreaLODSelector::getProjectedArea(*scene.camera, AreaScene::boxOfArea(0.36f)), 0.36f, 1e-4);
    // Inside the box (faces included) there is no outline.
    EXPECT_EQ(CProjectedAreaLODSelector::getProjectedArea(*scene.camera,
                                                          aabbox3df(vector3df(-1, -1, -1), vector3df(1, 1, 0))),
              -1.0f);
}

TEST(LODSelector, ProjectedAreaPicksTheFirstThresholdBelowWithHysteresis) {
    AreaScene scene;
    const float thresholds[] = {0.5f, 0.1f};
    const float none[] = {0.0f, 0.0f};
    const float margins[] = {0.2f, 0.05f};
    const Ptr<CProjectedAreaLODSelector> plain(new CProjectedAreaLODSelector(thresholds, none, 2));
    const Ptr<CProjectedAreaLODSelector> damped(new CProjectedAreaLODSelector(thresholds, margins, 2));
    struct Case {
        const CProjectedAreaLODSelector* selector;
        float area;
        uint32_t current, expected;
    };
    // In the damped rows a finer level needs the limit plus its margin: from level 1, 0.6 stays
    // under 0.5 + 0.2 and keeps 1, while 0.8 passes. From level 2 the limit is 0.1 + 0.05, so 0.12
    // keeps 2 and 0.2 gives 1.
    for (const Case& c :
         {Case{plain.get(), 0.6f, kNoLevelYet, 0}, Case{plain.get(), 0.3f, kNoLevelYet, 1},
          Case{plain.get(), 0.05f, kNoLevelYet, 2}, Case{damped.get(), 0.6f, 1, 1}, Case{damped.get(), 0.8f, 1, 0},
          Case{damped.get(), 0.6f, 0, 0}, Case{damped.get(), 0.12f, 2, 2}, Case{damped.get(), 0.2f, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.area << " from " << c.current);
        EXPECT_EQ(c.selector->selectLevel(scene.camera.get(), AreaScene::boxOfArea(c.area), c.current, -1.0f),
                  c.expected);
    }
    // No camera measures 0: the coarsest level.
    EXPECT_EQ(plain->selectLevel(nullptr, AreaScene::boxOfArea(0.6f), kNoLevelYet, -1.0f), 2u);
    EXPECT_EQ(plain->getLevelCount(), 3u);
}

TEST(LODSelector, DistanceRangesWithMarginsAndCutOff) {
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(1, vector3df(0, 0, 0), vector3df(0, 0, -1), false));
    camera->updateAbsolutePosition();
    const float ranges[] = {10.0f, 20.0f};
    const float none[] = {0.0f, 0.0f};
    // Finer means nearer here, so the margins are negative. Coming from level 0, the second limit
    // moves from 20 out to 22: 21 still gives level 1 and 22.5 gives level 2.
    const float margins[] = {-2.0f, -2.0f};
    const Ptr<CDistanceRangeLODSelector> plain(new CDistanceRangeLODSelector(ranges, none, 2));
    const Ptr<CDistanceRangeLODSelector> damped(new CDistanceRangeLODSelector(ranges, margins, 2));
    // A unit box whose near face lies at the distance along x.
    const auto boxAt = [](float distance) {
        // The camera sits at y = z = 0, inside the box's span from -1 to 1, so the nearest point
        // lies straight along x and its distance is the argument itself.
        return aabbox3df(vector3df(distance, -1, -1), vector3df(distance + 1, 1, 1));
    };
    struct Case {
        const CDistanceRangeLODSelector* selector;
        float distance;
        uint32_t current;
        float cutOff;
        uint32_t expected;
    };
    // A cut-off of -1 is not taken as a distance: 5 would already lie beyond it, yet the first row
    // expects level 0.
    for (const Case& c : {Case{plain.get(), 5, kNoLevelYet, -1, 0}, Case{plain.get(), 15, kNoLevelYet, -1, 1},
                          Case{plain.get(), 25, kNoLevelYet, -1, 2}, Case{damped.get(), 19, 0, -1, 1},
                          Case{damped.get(), 21, 0, -1, 1}, Case{damped.get(), 22.5f, 0, -1, 2},
                          Case{plain.get(), 5, kNoLevelYet, 50, 0}, Case{plain.get(), 50, kNoLevelYet, 50, 2}}) {
        SCOPED_TRACE(testing::Message() << c.distance << " from " << c.current);
        EXPECT_EQ(c.selector->selectLevel(camera.get(), boxAt(c.distance), c.current, c.cutOff), c.expected);
    }
    // Inside the box the distance is 0; without a camera it is unbounded.
    EXPECT_EQ(plain->selectLevel(camera.get(), aabbox3df(vector3df(-1, -1, -1), vector3df(1, 1, 1)), kNoLevelYet, -1),
              0u);
    EXPECT_EQ(plain->selectLevel(nullptr, boxAt(1), kNoLevelYet, -1), 2u);
    const Ptr<CDistanceRangeLODSelector> empty(new CDistanceRangeLODSelector(nullptr, nullptr, 0));
    EXPECT_EQ(empty->selectLevel(camera.get(), boxAt(100), kNoLevelYet, -1), 0u);
}

TEST(LODSelector, TypesNamesAndWrittenBytes) {
    const float values[] = {1.0f, 2.0f, 3.0f};
    const float margins[] = {0.5f, 0.25f, 0.125f};
    const Ptr<CDistanceRangeLODSelector> ranges(new CDistanceRangeLODSelector(values, margins, 3));
    const Ptr<CProjectedAreaLODSelector> area(new CProjectedAreaLODSelector(values, margins, 3));
    EXPECT_EQ(ranges->getLevelCount(), 4u);
    EXPECT_EQ(ranges->getType(), vantor::scene::makeTypeCode('r', 'a', 'n', 'g'));
    EXPECT_EQ(area->getType(), vantor::scene::makeTypeCode('p', 'r', 'o', 'j'));
    EXPECT_STREQ(ranges->getName(), "");
    ranges->setName("far");
    EXPECT_STREQ(ranges->getName(), "far");

    tools::StringWriteFile file;
    ranges->write(file);
    std::string expected(reinterpret_cast<const char*>(values), 12);
    expected.append(reinterpret_cast<const char*>(margins), 12);
    // The literal is split so that the f and a of the name are not read as further hex digits of
    // the last escape. The length 8 is passed because the string would otherwise end at the first
    // zero byte.
    expected.append(std::string("\x04\x00\x00\x00"
                                "far\0",
                                8));
    EXPECT_EQ(file.getBytes(), expected);
}

} // namespace
