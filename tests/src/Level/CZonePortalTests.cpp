#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "TestFrustum.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

namespace {

using vantor::core::plane3df;
using vantor::scene::SViewFrustum;

// An opening facing the camera at depth z: half-size h, its middle at (x, 0, z).
void PlaceOpening(CZonePortal& portal, float z, float h, float x = 0.0f) {
    const vector3df corners[4] = {{x + h, h, z}, {x - h, h, z}, {x - h, -h, z}, {x + h, -h, z}};
    portal.SetCorners(corners);
}

void ExpectPlane(const plane3df& actual, const vector3df& normal, float d, const char* name) {
    EXPECT_NEAR(actual.Normal.X, normal.X, 1e-5f) << name;
    EXPECT_NEAR(actual.Normal.Y, normal.Y, 1e-5f) << name;
    EXPECT_NEAR(actual.Normal.Z, normal.Z, 1e-5f) << name;
    EXPECT_NEAR(actual.D, d, 1e-5f) << name;
}

TEST(CZonePortalVisibility, WhatTheFrustumSees) {
    struct Case {
        const char* name;
        float z;
        float h;
        float x;
        bool open;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", 10, 1, 0, true, true},
        {"ahead, closed", 10, 1, 0, false, false},
        {"partly in view", 10, 1, 10.5f, true, true},
        {"off to the side", 10, 1, 50, true, false},
        {"behind the camera", -10, 1, 0, true, false},
        // The view ends before the opening: all far corners lie on the camera's side of its plane.
        {"beyond the far plane", 200, 500, 0, true, false},
    };
    const SViewFrustum frustum = MakeTestFrustum();
    for (const Case& c : cases) {
        CZonePortal portal;
        PlaceOpening(portal, c.z, c.h, c.x);
        portal.SetOpen(c.open);
        EXPECT_EQ(portal.IsVisibleInFrustum(frustum), c.visible) << c.name;
    }
}

TEST(CZonePortalVisibility, ClippingTurnsTheSidePlanesToTheOpening) {
    CZonePortal portal;
    PlaceOpening(portal, 10, 1);
    SViewFrustum frustum = MakeTestFrustum();
    const SViewFrustum original = frustum;
    ASSERT_TRUE(portal.ClipFrustum(frustum));
    // Each side plane now passes through the camera and the near edge of the 2 x 2 opening 10 ahead.
    const float s = 1.0f / std::sqrt(101.0f);
    ExpectPlane(frustum.planes[SViewFrustum::VF_LEFT], {-10 * s, 0, -s}, 0, "left");
    ExpectPlane(frustum.planes[SViewFrustum::VF_RIGHT], {10 * s, 0, -s}, 0, "right");
    ExpectPlane(frustum.planes[SViewFrustum::VF_BOTTOM], {0, -10 * s, -s}, 0, "bottom");
    ExpectPlane(frustum.planes[SViewFrustum::VF_TOP], {0, 10 * s, -s}, 0, "top");
    ExpectPlane(frustum.planes[SViewFrustum::VF_FAR], {0, 0, 1}, -100, "far");
    ExpectPlane(frustum.planes[SViewFrustum::VF_NEAR], {0, 0, -1}, 0.1f, "near");
    // The box shrank to the narrowed far corners (10 either way at z = 100).
    EXPECT_NEAR(frustum.boundingBox.MaxEdge.X, 10.0f, 1e-3f);
    EXPECT_NEAR(frustum.boundingBox.MinEdge.Y, -10.0f, 1e-3f);
    EXPECT_NEAR(frustum.boundingBox.MaxEdge.Z, 100.0f, 1e-3f);

    // An opening wider than the view crosses every side plane: nothing changes.
    CZonePortal wide;
    PlaceOpening(wide, 10, 50);
    SViewFrustum unchanged = original;
    EXPECT_TRUE(wide.ClipFrustum(unchanged));
    for (int k = 0; k < SViewFrustum::VF_PLANE_COUNT; ++k) {
        ExpectPlane(unchanged.planes[k], original.planes[k].Normal, original.planes[k].D, "wide");
    }
    // A closed portal leaves the frustum as it was.
    portal.SetOpen(false);
    SViewFrustum closed = original;
    EXPECT_FALSE(portal.ClipFrustum(closed));
    ExpectPlane(closed.planes[SViewFrustum::VF_LEFT], original.planes[SViewFrustum::VF_LEFT].Normal, 0, "closed");
}

// Whether every point of the opening (its corners and a grid across it) that lies inside the side planes of
// the frustum before clipping lies inside the clipped side planes too.
bool KeepsTheOpeningInView(const vector3df (&corners)[4], const SViewFrustum& before, const SViewFrustum& after,
                           std::string& why) {
    const auto inside = [](const SViewFrustum& frustum, const vector3df& p, float slack) {
        for (int k = SViewFrustum::VF_LEFT; k < SViewFrustum::VF_PLANE_COUNT; ++k) {
            if (frustum.planes[k].Normal.dotProduct(p) + frustum.planes[k].D > slack) {
                return false;
            }
        }
        return true;
    };
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const float u = static_cast<float>(i) / 4;
            const float v = static_cast<float>(j) / 4;
            const vector3df p = corners[0] * ((1 - u) * (1 - v)) + corners[1] * (u * (1 - v)) + corners[2] * (u * v) +
                                corners[3] * ((1 - u) * v);
            if (inside(before, p, 0.0f) && !inside(after, p, 1e-4f)) {
                why = "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ", " + std::to_string(p.Z) + ")";
                return false;
            }
        }
    }
    return true;
}

// A doorway slanted in depth: its near edge at z = 6 reaches further down the view than its far edge at z = 14,
// so the narrowed bottom plane must pass through the near bottom corner.
TEST(CZonePortalVisibility, ClippingKeepsAllOfASlantedOpeningInView) {
    const vector3df corners[4] = {{3, 1, 6}, {-1, 1, 14}, {-1, -1, 14}, {3, -1, 6}};
    CZonePortal portal;
    portal.SetCorners(corners);
    const SViewFrustum original = MakeTestFrustum();
    SViewFrustum frustum = original;
    ASSERT_TRUE(portal.ClipFrustum(frustum));
    std::string why;
    EXPECT_TRUE(KeepsTheOpeningInView(corners, original, frustum, why)) << why;
    // Each turned plane touches the opening: it passes through one corner and has every corner inside.
    for (int k = SViewFrustum::VF_LEFT; k < SViewFrustum::VF_PLANE_COUNT; ++k) {
        float nearest = -std::numeric_limits<float>::max();
        for (const vector3df& corner : corners) {
            nearest = std::max(nearest, frustum.planes[k].Normal.dotProduct(corner) + frustum.planes[k].D);
        }
        EXPECT_NEAR(nearest, 0.0f, 1e-4f) << k;
    }
    EXPECT_NEAR(frustum.planes[SViewFrustum::VF_BOTTOM].Normal.dotProduct(corners[3]), 0.0f, 1e-5f);
}

// Openings of every size, place and slant in front of the camera: no part of one that was in view is cut off.
TEST(CZonePortalVisibility, ClippingKeepsRandomOpeningsInView) {
    std::mt19937 random(139);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    int clipped = 0;
    for (int n = 0; n < 1000; ++n) {
        const vector3df centre(5 * unit(random), 5 * unit(random), 24 + 16 * unit(random));
        vantor::core::matrix4 turn;
        turn.setRotationFromQuaternion(
            vantor::core::quaternion::fromEulerRadians(1.4 * unit(random), 1.4 * unit(random), 3.0 * unit(random)));
        const float w = 3.25f + 2.75f * unit(random);
        const float h = 3.25f + 2.75f * unit(random);
        const vector3df local[4] = {{w / 2, h / 2, 0}, {-w / 2, h / 2, 0}, {-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}};
        vector3df corners[4];
        for (int i = 0; i < 4; ++i) {
            corners[i] = turn.rotateVect(local[i]) + centre;
        }
        CZonePortal portal;
        portal.SetCorners(corners);
        const SViewFrustum original = MakeTestFrustum();
        SViewFrustum frustum = original;
        if (!portal.ClipFrustum(frustum)) {
            continue;
        }
        ++clipped;
        std::string why;
        EXPECT_TRUE(KeepsTheOpeningInView(corners, original, frustum, why)) << "opening " << n << ": " << why;
    }
    EXPECT_GT(clipped, 900);
}

TEST(CZonePortalVisibility, ExclusionsAreKeptOnce) {
    CZonePortal a;
    CZonePortal b;
    CZonePortal c;
    a.AddExclusion(&b);
    a.AddExclusion(&b);
    EXPECT_EQ(a.GetExclusions().size(), 1u);
    EXPECT_FALSE(a.AllowsEntryFrom(&b));
    EXPECT_TRUE(a.AllowsEntryFrom(&c));
}

// Zones joined by portals placed by hand; the camera sits in zone 0 and looks along +z.
class PortalWalkTest : public ::testing::Test {
protected:
    void TearDown() override {
        CZone::SetVisibilityLimits(CZone::kMaxFrustumsPerZone, CZone::kMaxPortalDepth);
        CZone::ResetVisibilityCut();
        CZone::ResetTraversalStamp();
    }

    void MakeZones(int count) {
        for (int i = 0; i < count; ++i) {
            zones.push_back(std::make_unique<CZone>());
        }
    }
    CZonePortal& Join(int a, int b, float z, float h = 1.0f, float x = 0.0f) {
        portals.push_back(std::make_unique<CZonePortal>());
        CZonePortal& portal = *portals.back();
        PlaceOpening(portal, z, h, x);
        portal.SetZones(zones[a].get(), zones[b].get());
        zones[a]->AddPortal(&portal);
        zones[b]->AddPortal(&portal);
        return portal;
    }
    std::vector<size_t> FrustumCounts() const {
        std::vector<size_t> counts;
        for (const auto& zone : zones) {
            counts.push_back(zone->GetViewFrustums().size());
        }
        return counts;
    }

    std::vector<std::unique_ptr<CZone>> zones;
    std::vector<std::unique_ptr<CZonePortal>> portals;
};

TEST_F(PortalWalkTest, OpenPortalsShowTheZonesBehindThemAndClosedOnesHideThem) {
    MakeZones(4);
    Join(0, 1, 10);
    CZonePortal& second = Join(1, 2, 20);
    Join(0, 3, 10, 1, 50); // out of view
    zones[0]->BeginVisibility(MakeTestFrustum());
    EXPECT_EQ(FrustumCounts(), (std::vector<size_t>{1, 1, 1, 0}));
    EXPECT_TRUE(zones[2]->IsVisible());
    EXPECT_FALSE(zones[3]->IsVisible());
    EXPECT_EQ(zones[2]->GetActiveCount(), 1);
    // Each zone's frustum is narrowed to the last opening on its path (the right edge 10, then 20 ahead).
    EXPECT_NEAR(zones[1]->GetViewFrustums()[0].planes[SViewFrustum::VF_RIGHT].Normal.X, 10 / std::sqrt(101.0f), 1e-5f);
    EXPECT_NEAR(zones[2]->GetViewFrustums()[0].planes[SViewFrustum::VF_RIGHT].Normal.X, 20 / std::sqrt(401.0f), 1e-5f);
    for (const auto& portal : portals) {
        EXPECT_EQ(portal->GetStamp(), 0);
    }

    zones[0]->ResetVisibility();
    EXPECT_EQ(FrustumCounts(), (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_EQ(zones[2]->GetActiveCount(), 0);
    second.SetOpen(false);
    zones[0]->BeginVisibility(MakeTestFrustum());
    EXPECT_TRUE(zones[1]->IsVisible());
    EXPECT_FALSE(zones[2]->IsVisible());
}

TEST_F(PortalWalkTest, TwoPortalsBetweenTwoZonesGiveOneFrustumPerPath) {
    MakeZones(2);
    // Both openings fill the view, so each sees the other.
    Join(0, 1, 10, 500);
    Join(0, 1, 20, 500);
    zones[0]->BeginVisibility(MakeTestFrustum());
    // Zone 0: the camera's, and back through the other portal on each path; zone 1: one per portal.
    EXPECT_EQ(FrustumCounts(), (std::vector<size_t>{3, 2}));
    EXPECT_EQ(zones[1]->GetActiveCount(), 1);
    EXPECT_FALSE(CZone::WasVisibilityCut());
}

TEST_F(PortalWalkTest, AnExcludedPairStopsOnlyThatWay) {
    MakeZones(3);
    CZonePortal& in = Join(0, 1, 10, 500);
    CZonePortal& out = Join(1, 2, 20, 500);
    CZonePortal& other = Join(0, 1, 30, 500);
    in.AddExclusion(&out);
    out.AddExclusion(&in);
    zones[1]->AddVisibleFrustum(MakeTestFrustum(), &in);
    EXPECT_FALSE(zones[2]->IsVisible());
    EXPECT_TRUE(zones[0]->IsVisible());
    zones[1]->ResetVisibility();
    zones[1]->AddVisibleFrustum(MakeTestFrustum(), &other);
    EXPECT_TRUE(zones[2]->IsVisible());
}

TEST_F(PortalWalkTest, TheStampSkipsZero) {
    MakeZones(1);
    CZone::ResetTraversalStamp(-1);
    zones[0]->BeginVisibility(MakeTestFrustum());
    EXPECT_EQ(CZone::GetTraversalStamp(), 1);
    CZone::ResetTraversalStamp(std::numeric_limits<int32_t>::max());
    zones[0]->BeginVisibility(MakeTestFrustum());
    EXPECT_EQ(CZone::GetTraversalStamp(), std::numeric_limits<int32_t>::min());
}

TEST_F(PortalWalkTest, TheWalkStopsAtTheDepthLimit) {
    MakeZones(6);
    for (int i = 0; i < 5; ++i) {
        Join(i, i + 1, 10.0f * (i + 1), 500);
    }
    CZone::SetVisibilityLimits(100, 3);
    zones[0]->BeginVisibility(MakeTestFrustum());
    EXPECT_EQ(FrustumCounts(), (std::vector<size_t>{1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(CZone::WasVisibilityCut());
}

TEST_F(PortalWalkTest, AMazeHitsTheLimitsAndLogsOnce) {
    // 30 zones in a row, each joined to the next by two openings that fill the view: without limits the
    // paths double at every zone.
    MakeZones(30);
    for (int i = 0; i < 29; ++i) {
        Join(i, i + 1, 10.0f * (i + 1), 500);
        Join(i, i + 1, 10.0f * (i + 1) + 5, 500);
    }
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 2; ++frame) {
        zones[0]->ResetVisibility();
        zones[0]->BeginVisibility(MakeTestFrustum(1000));
    }
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_TRUE(CZone::WasVisibilityCut());
    size_t lines = 0;
    for (size_t at = log.find("portal visibility cut"); at != std::string::npos;
         at = log.find("portal visibility cut", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
    for (const size_t count : FrustumCounts()) {
        EXPECT_LE(count, static_cast<size_t>(CZone::kMaxFrustumsPerZone));
    }
    EXPECT_TRUE(zones[CZone::kMaxPortalDepth]->IsVisible());
    EXPECT_FALSE(zones[CZone::kMaxPortalDepth + 1]->IsVisible());
}

} // namespace
