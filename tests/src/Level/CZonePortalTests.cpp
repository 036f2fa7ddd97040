#include "Level/CZone.h"
#include "Level/CZonePortal.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// A 2 x 2 opening in the plane y = 0, centred on the origin.
class CZonePortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        const vector3df corners[4] = {{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
        portal.SetCorners(corners);
        portal.SetZones(&a, &b);
        a.AddPortal(&portal);
        b.AddPortal(&portal);
    }

    CZone a;
    CZone b;
    CZonePortal portal;
};

TEST_F(CZonePortalTest, CrossingsOfTheOpening) {
    struct Case {
        const char* name;
        vector3df from;
        vector3df to;
        bool crosses;
    };
    const Case cases[] = {
        {"through the middle", {0, -1, 0}, {0, 1, 0}, true},  {"back again", {0, 1, 0}, {0, -1, 0}, true},
        {"on an edge", {1, -1, 0}, {1, 1, 0}, true},          {"beside the opening", {2, -1, 0}, {2, 1, 0}, false},
        {"ending on the plane", {0, 1, 0}, {0, 0, 0}, false}, {"staying on one side", {0, 1, 0}, {0, 2, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portal.IsCrossedBy(c.from, c.to), c.crosses) << c.name;
    }
    portal.SetOpen(false);
    EXPECT_FALSE(portal.IsCrossedBy({0, -1, 0}, {0, 1, 0}));
}

TEST_F(CZonePortalTest, ZonesFindTheZoneBehindThePortal) {
    EXPECT_EQ(a.FindZoneThroughPortal({0, -1, 0}, {0, 1, 0}), &b);
    EXPECT_EQ(b.FindZoneThroughPortal({0, 1, 0}, {0, -1, 0}), &a);
    EXPECT_EQ(a.FindZoneThroughPortal({5, -1, 0}, {5, 1, 0}), nullptr);
}

} // namespace
