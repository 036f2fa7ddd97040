// AI regions: oriented boxes standing on their placement, tested in their own frame.
#include "Level/CAiRegionObject.h"

#include "Data/CDataStream.h"
#include "Objects/Records/CComponentBuiltinBox.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// A box 4 wide (X), 2 deep (Y) and 3 high (Z).
CComponentBuiltinBox RegionBox(float width = 4.0f, float depth = 2.0f, float height = 3.0f) {
    CComponentBuiltinBox box;
    box.sizeX = width;
    box.sizeY = depth;
    box.height = height;
    return box;
}

// Fills in the placement before calling Build, so the box is built with its position, rotation and
// scale already set. Rotation is in degrees.
CAiRegionObject& Place(CAiRegionObject& region, const CComponentBuiltinBox& box, const vector3df& position,
                       const vector3df& rotation = {}, const vector3df& scale = {1, 1, 1}) {
    CComponentBase& placement = region.GetPlacement();
    placement.id = 31;
    placement.position = position;
    placement.rotation = rotation;
    placement.scale = scale;
    region.Build(&box);
    return region;
}

TEST(CAiRegionObjectTest, TheBoxStandsOnItsPositionAndItsFacesAreInside) {
    const CComponentBuiltinBox box = RegionBox();
    CAiRegionObject region(nullptr);
    // The position is the centre of the floor, not of the box: X runs from 8 to 12, Y from 19 to
    // 21 and Z from 5 up to 8.
    Place(region, box, {10, 20, 5});
    EXPECT_EQ(region.GetId(), 31);
    EXPECT_EQ(region.GetBoxSize(), vector3df(4, 2, 3));
    struct Case {
        vector3df point;
        bool inside;
    };
    // Points exactly on a face count as inside; a hundredth beyond it is outside.
    const Case cases[] = {
        {{10, 20, 5}, true},      {{12, 21, 8}, true},      {{8, 19, 5}, true}, // the floor's centre, two corners
        {{10, 20, 4.99f}, false}, {{12.01f, 20, 6}, false}, {{10, 21.01f, 6}, false}, {{10, 20, 8.01f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(region.Contains(c.point), c.inside) << c.point.X << ", " << c.point.Y << ", " << c.point.Z;
    }
}

TEST(CAiRegionObjectTest, ScaleWidensTheBoxAndYawTurnsIt) {
    const CComponentBuiltinBox box = RegionBox();
    CAiRegionObject wide(nullptr);
    // A scale of 2 makes the box 8 wide, 4 to each side, so 3.9 is inside and 4.1 outside.
    // GetBoxSize still answers the size without the scale.
    Place(wide, box, {0, 0, 0}, {}, {2, 1, 1});
    EXPECT_EQ(wide.GetScaledSize(), vector3df(8, 2, 3));
    EXPECT_EQ(wide.GetBoxSize(), vector3df(4, 2, 3));
    EXPECT_TRUE(wide.Contains({3.9f, 0, 1}));
    EXPECT_TRUE(wide.Contains({-3.9f, 0, 1}));
    EXPECT_FALSE(wide.Contains({4.1f, 0, 1}));

    CAiRegionObject turned(nullptr);
    // A thin box shows the direction of the turn. The point (1.3, 1.3) lies about 1.84 along the
    // turned axis, within the half width of 2. The point (1.8, 0) lies about 1.27 off that axis,
    // far beyond the half depth of 0.1.
    Place(turned, RegionBox(4.0f, 0.2f, 1.0f), {0, 0, 0}, {0, 0, 45});
    EXPECT_TRUE(turned.Contains({1.3f, 1.3f, 0.5f})) << "along the turned X axis";
    EXPECT_FALSE(turned.Contains({1.3f, -1.3f, 0.5f}));
    EXPECT_FALSE(turned.Contains({1.8f, 0, 0.5f}));
}

TEST(CAiRegionObjectTest, NegativeSizesStillMakeABoxAndAClearedRegionAnswersNothing) {
    // The negative width covers the same -2 to 2 as a positive one, but the negative height makes
    // the box hang below its position, from 0 down to -3.
    const CComponentBuiltinBox box = RegionBox(-4.0f, 2.0f, -3.0f);
    CAiRegionObject region(nullptr);
    Place(region, box, {0, 0, 0});
    EXPECT_TRUE(region.Contains({1.5f, 0, -2.0f}));
    region.Clear();
    EXPECT_EQ(region.GetId(), -1);
    EXPECT_FALSE(region.Contains({1.5f, 0, -2.0f}));

    CAiRegionObject empty(nullptr);
    EXPECT_FALSE(empty.Contains({0, 0, 0})) << "a region never loaded contains nothing";
}

TEST(CAiRegionObjectTest, LoadReadsThePlacementAndWithoutALibraryHasNoSize) {
    CComponentBase placement;
    placement.id = 44;
    placement.position = {1, 2, 3};
    CDataStream stream(128);
    placement.Write(stream);
    // Writing leaves the position at the end of the record, so it goes back to the start before
    // Load reads the same stream.
    stream.SetPosition(0);
    CAiRegionObject region(nullptr);
    region.Load(stream);
    EXPECT_EQ(region.GetId(), 44);
    EXPECT_EQ(region.GetRegionData(), nullptr);
    EXPECT_EQ(region.GetScaledSize(), vector3df());
    // Unlike the region never loaded in the test above, this one answers for its position, so a
    // zero size doesn't mean that a region is empty.
    EXPECT_TRUE(region.Contains({1, 2, 3})) << "a box of no size still holds its own origin";
}

} // namespace
