// The polyline through a path's waypoints: lengths, points at an arc length, closest points.
#include "Objects/CPathPolyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vantor::core::vector3df;

// An L: (0,0,0) -> (10,0,0) -> (10,5,0).
CPathPolyline MakeL(bool closed, float width = 0.0f) {
    CPathPolyline line;
    // The sides are 10 and 5 long, 15 together. Closing the L adds the way back, sqrt(10^2 + 5^2),
    // about 11.18.
    line.Build({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, width, closed);
    return line;
}

void ExpectNearOnPolyline(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-4f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
}

TEST(CPathPolylineTest, AClosedPathRepeatsItsFirstPointSoTheClosingSegmentCounts) {
    const CPathPolyline open = MakeL(false);
    EXPECT_EQ(open.GetPointCount(), 3);
    EXPECT_FLOAT_EQ(open.GetTotalLength(), 15.0f);

    const CPathPolyline closed = MakeL(true);
    EXPECT_EQ(closed.GetPointCount(), 4);
    EXPECT_EQ(closed.GetPoint(3), vector3df(0, 0, 0));
    EXPECT_FLOAT_EQ(closed.GetTotalLength(), 15.0f + std::sqrt(125.0f));
    // A segment carries the index of the point it ends on. Nothing leads to point 0, so its length
    // is 0, and segment 2 runs from point 1 to point 2.
    EXPECT_FLOAT_EQ(closed.GetSegmentLength(0), 0.0f);
    EXPECT_EQ(closed.GetDirection(2), vector3df(0, 1, 0));
}

TEST(CPathPolylineTest, PointsAtArcLengthsClampOnOpenPathsAndWrapOnClosedOnes) {
    const CPathPolyline open = MakeL(false);
    const CPathPolyline closed = MakeL(true);
    struct Case {
        const CPathPolyline* line;
        float s;
        vector3df point;
        int segment; // -1: the index is left alone
    };
    // About 26.18, so the case at loop + 4 has to come out 4 units into the second round, at (4,
    // 0, 0).
    const float loop = closed.GetTotalLength();
    const Case cases[] = {
        {&open, 0.0f, {0, 0, 0}, 1},
        {&open, 4.0f, {4, 0, 0}, 1},
        {&open, 10.0f, {10, 0, 0}, 1},
        {&open, 12.0f, {10, 2, 0}, 2},
        {&open, -3.0f, {0, 0, 0}, -1},
        {&open, 15.0f, {10, 5, 0}, -1},
        {&open, 99.0f, {10, 5, 0}, -1},
        {&closed, loop + 4.0f, {4, 0, 0}, 1},
        // fmod keeps the sign: a negative arc length lies before the first point on the first segment's line.
        {&closed, -2.0f, {-2, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a call that leaves the index alone shows up as -1 and not
        // as the previous case's segment.
        int segment = -1;
        ExpectNearOnPolyline(c.line->GetPointAt(c.s, segment), c.point);
        EXPECT_EQ(segment, c.segment) << "s = " << c.s;
    }
}

// The width of 1 is taken off the distance only and does not shift the point: 3 units beside the
// line report 2, and half a unit beside it reports -0.5.
TEST(CPathPolylineTest, TheClosestPointReportsItsSegmentDirectionAndDistanceLessTheWidth) {
    const CPathPolyline line = MakeL(false, 1.0f);
    vector3df direction;
    float distance = 0.0f;
    int segment = 0;
    ExpectNearOnPolyline(line.GetClosestPoint({4, -3, 0}, direction, distance, segment), {4, 0, 0});
    EXPECT_EQ(direction, vector3df(1, 0, 0));
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_EQ(segment, 1);
    ExpectNearOnPolyline(line.GetClosestPoint({10.5f, 3, 0}, direction, distance, segment), {10, 3, 0});
    EXPECT_FLOAT_EQ(distance, -0.5f) << "inside the path's width";
    EXPECT_EQ(segment, 2);
    ExpectNearOnPolyline(line.GetClosestPoint({-4, 3, 0}, direction, distance, segment),
                         {0, 0, 0}); // clamped to the start
    // The first segment's 10 and 3 more along the second.
    EXPECT_FLOAT_EQ(line.GetClosestArcLength({10.5f, 3, 0}), 13.0f);
    EXPECT_FLOAT_EQ(line.GetClosestArcLength({-4, 3, 0}), 0.0f);
}

TEST(CPathPolylineTest, OfTwoEquallyCloseSegmentsTheEarlierWins) {
    // A point on the bisector of the corner is as close to the first segment's end as to the second's start.
    const CPathPolyline line = MakeL(false);
    vector3df direction;
    float distance = 0.0f;
    int segment = 0;
    // Both segments offer the corner (10, 0, 0), sqrt(2) away. A later segment has to be strictly
    // closer to replace an earlier one.
    line.GetClosestPoint({11, -1, 0}, direction, distance, segment);
    EXPECT_EQ(segment, 1);
    EXPECT_FLOAT_EQ(line.GetClosestArcLength({11, -1, 0}), 10.0f);
}

// Of the three segments only the second, from 0 to 4 along x, has a length. The empty ones have no
// direction to normalise and must never be the segment reported.
TEST(CPathPolylineTest, SegmentsOfNoLengthAreSkippedAndNothingIsNotANumber) {
    CPathPolyline line;
    line.Build({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {4, 0, 0}}, 0.0f, false);
    EXPECT_FLOAT_EQ(line.GetTotalLength(), 4.0f);
    EXPECT_EQ(line.GetDirection(1), vector3df());
    int segment = -1;
    ExpectNearOnPolyline(line.GetPointAt(0.0f, segment), {0, 0, 0});
    // Segment 1 also lies at arc length 0, but it is empty, so the index goes on to 2.
    EXPECT_EQ(segment, 2);
    ExpectNearOnPolyline(line.GetPointAt(3.0f, segment), {3, 0, 0});
    vector3df direction;
    float distance = 0.0f;
    ExpectNearOnPolyline(line.GetClosestPoint({2, 1, 0}, direction, distance, segment), {2, 0, 0});
    EXPECT_EQ(segment, 2);
    EXPECT_EQ(direction, vector3df(1, 0, 0));
    // The point lies past the end and is clamped to the total length.
    EXPECT_FLOAT_EQ(line.GetClosestArcLength({5, 0, 0}), 4.0f);

    CPathPolyline point;
    // Two equal points and the repeated first one: three points, and a total length of 0 to wrap
    // around.
    point.Build({{1, 2, 3}, {1, 2, 3}}, 0.0f, true);
    ExpectNearOnPolyline(point.GetPointAt(5.0f, segment), {1, 2, 3}); // a loop of no length: no fmod by 0
    ExpectNearOnPolyline(point.GetClosestPoint({0, 0, 0}, direction, distance, segment), {1, 2, 3});
    EXPECT_FALSE(std::isnan(distance));

    CPathPolyline single;
    single.Build({{1, 2, 3}}, 0.0f, false);
    // One point makes no segment to measure against, so the call returns the default vector and
    // not the point itself.
    EXPECT_EQ(single.GetClosestPoint({0, 0, 0}, direction, distance, segment), vector3df());
}

} // namespace
