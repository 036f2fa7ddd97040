/*
 * Checks the collision service in three areas: segments and ellipsoids against triangles,
 * conversion between screen positions and world rays, and picking scene nodes. The fixture builds
 * a scene manager on an 800 by 600 null driver, takes the service from it, and offers a triangle
 * source whose list the tests fill by hand. Line queries are also compared with a plain search
 * over the whole list. The screen tests depend on the camera and on the viewport of the current
 * render target. The picking tests update absolute positions after attaching nodes, because the
 * service looks for nodes where they stand in the world.
 */
#include "vantor/scene/CCollisionService.h"

#include "vantor/core/GeometryHelpers.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/ITriangleSource.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::line3df;
using vantor::core::triangle3df;
using vantor::core::vector2di;
using vantor::core::vector3df;
using namespace vantor::scene;
using vesk::test::expectNear;

namespace {

// Triangles in a list; a box query hands out those whose box meets the query box.
class TestTriangleSource : public ITriangleSource {
public:
    // The count stays honest even when claimExtra is set, so a buffer sized from it has room for
    // the whole list but not for the extra claim.
    uint32_t getTriangleCount() const override { return static_cast<uint32_t>(triangles.size()); }
    void getTriangles(triangle3df* out, uint32_t arraySize, uint32_t& outCount, const aabbox3df& box,
                      const vantor::core::matrix4* transform) const override {
        outCount = 0;
        for (const triangle3df& t : triangles) {
            aabbox3df own(t.pointA, t.pointA);
            own.addInternalPoint(t.pointB);
            own.addInternalPoint(t.pointC);
            // The comparisons are strict, so boxes that merely touch still meet; a flat floor has
            // a box of zero height and would otherwise be lost at a query box that ends on it. A
            // full array also skips the triangle, which keeps the writes inside arraySize. The
            // test uses the untransformed corners; the transform is applied to the output alone.
            if (own.MinEdge.X > box.MaxEdge.X || own.MaxEdge.X < box.MinEdge.X || own.MinEdge.Y > box.MaxEdge.Y ||
                own.MaxEdge.Y < box.MinEdge.Y || own.MinEdge.Z > box.MaxEdge.Z || own.MaxEdge.Z < box.MinEdge.Z ||
                outCount == arraySize) {
                continue;
            }
            out[outCount++] = transform == nullptr
                                  ? t
                                  : triangle3df(transform->transformVect(t.pointA), transform->transformVect(t.pointB),
                                                transform->transformVect(t.pointC));
        }
        // Added after the loop, so the writes stay in bounds while the report does not: two floor
        // triangles with claimExtra at 1000 are reported as 1002.
        outCount += claimExtra; // a source that reports more than it wrote
    }

    std::vector<triangle3df> triangles;
    uint32_t claimExtra = 0;
};

// Members are built in declaration order, and the manager's initializer uses the driver and the
// culler before it, so that order matters. The service is a plain pointer obtained from the
// manager and must not be used after the manager is gone.
class CollisionFixture : public ::testing::Test {
protected:
    CollisionFixture()
        : driver(new vantor::video::CNullDriver(nullptr, {800, 600})), culler(new CSceneGraphCuller),
          manager(new vesk::test::RecordingSceneManager(driver.get(), culler.get())),
          service(manager->getCollisionService()), source(new TestTriangleSource) {}
    // This body runs before the members are released, so the nodes leave the root while manager,
    // driver and culler still exist.
    ~CollisionFixture() override { manager->getRootSceneNode()->removeAll(); }

    // Does by hand what a frame would do: the absolute position comes first, then the view matrix
    // that is built from the camera's placement. The camera also becomes the active one, which the
    // screen queries fall back to when they are given no camera.
    Ptr<CCameraSceneNode> addCamera(const vector3df& position, const vector3df& target) {
        const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, position, target));
        manager->getRootSceneNode()->addChild(camera);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
        manager->setActiveCamera(camera);
        return camera;
    }
    // A floor square of two triangles at height y, facing up.
    void addFloor(float y, float half) {
        // The winding sets the facing: (B - A) x (C - A) points to +y for both triangles. They
        // share the diagonal from (-half, -half) to (half, half), so a point such as the centre
        // lies on the edge of both.
        source->triangles.push_back({{-half, y, -half}, {-half, y, half}, {half, y, half}});
        source->triangles.push_back({{-half, y, -half}, {half, y, half}, {half, y, -half}});
    }

    Ptr<vantor::video::IVideoDriver> driver;
    Ptr<CSceneGraphCuller> culler;
    Ptr<vesk::test::RecordingSceneManager> manager;
    CCollisionService* service;
    Ptr<TestTriangleSource> source;
};

// The nearest hit over every triangle, with no shortcut.
bool bruteForceLineHit(const line3df& segment, const std::vector<triangle3df>& triangles, triangle3df& hit) {
    // With a unit direction, the quotient used for the hit point below is a length along the
    // segment.
    const vector3df direction = vector3df(segment.end - segment.start).normalize();
    const float lengthSQ = segment.getVector().getLengthSQ();
    float best = FLT_MAX;
    bool found = false;
    for (const triangle3df& t : triangles) {
        const vector3df normal = t.getNormal().normalize();
        const float k = normal.dotProduct(direction);
        // A segment almost parallel to the plane has no usable crossing, and dividing by such a
        // small k would throw the point far off.
        if (std::fabs(k) <= 1e-6f) {
            continue;
        }
        // Signed distance of the start from the plane. From (0, 5, 0) straight down to a floor at
        // y = 0, k is -1 and planeDistance is 5, so the point lies 5 along the direction, at (0,
        // 0, 0).
        const float planeDistance = normal.dotProduct(segment.start) - normal.dotProduct(t.pointA);
        const vector3df p = segment.start + direction * (-planeDistance / k);
        const float d = (p - segment.start).getLengthSQ();
        // The crossing must be nearer to each end than the segment is long, which leaves the
        // points strictly between the ends. For a segment of length 10 hit in the middle, both
        // squares are 25 against 100. A crossing behind the start is too far from the end, and one
        // exactly on the end fails because d equals lengthSQ. Of equally near hits the first in
        // the list stays.
        if (IsPointInTriangle(t, p) && d < lengthSQ && (p - segment.end).getLengthSQ() < lengthSQ && d < best) {
            best = d;
            hit = t;
            found = true;
        }
    }
    return found;
}

TEST_F(CollisionFixture, RandomSegmentsHitWhatTestingEveryTriangleHits) {
    // A fixed seed repeats the same run, so the set and segment numbers printed on failure lead
    // back to the same case.
    std::mt19937 engine(99);
    const auto uniform = [&engine](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(engine);
    };
    const auto point = [&uniform](float range) {
        return vector3df(uniform(-range, range), uniform(-range, range), uniform(-range, range));
    };
    int hits = 0;
    for (int set = 0; set < 30; ++set) {
        source->triangles.clear();
        for (int i = 0; i < 40; ++i) {
            // Small triangles and large ones, whose corners all lie far from where a segment passes.
            const float size = i % 8 == 0 ? 200.0f : 5.0f;
            // Five of the 40 triangles are large. Their corners can lie up to 220 from the origin
            // on an axis while segments stay within 30, so a shortcut that looks at corners alone
            // would miss them.
            const vector3df centre = point(20);
            source->triangles.push_back({centre + point(size), centre + point(size), centre + point(size)});
        }
        for (int s = 0; s < 100; ++s) {
            const line3df segment(point(30), point(30));
            vector3df actualPoint;
            triangle3df actual;
            triangle3df expected;
            const bool found = service->findLineCollision(segment, source.get(), actualPoint, actual);
            ASSERT_EQ(found, bruteForceLineHit(segment, source->triangles, expected)) << set << " " << s;
            if (found) {
                // Exact equality demands the very triangle from the list, unchanged, and not
                // merely one at a similar distance.
                ASSERT_EQ(actual, expected);
                ++hits;
            }
        }
    }
    // Without this, a scene in which nothing is ever hit would pass; more than 100 of the 3000
    // segments must hit.
    EXPECT_GT(hits, 100);
}

TEST_F(CollisionFixture, LineCollisionEdgeCases) {
    addFloor(0.0f, 10.0f);
    vector3df point;
    triangle3df triangle;
    // The crossing lies on the diagonal shared by both floor triangles, so a hit on an edge must
    // count.
    EXPECT_TRUE(service->findLineCollision({0, 5, 0, 0, -5, 0}, source.get(), point, triangle));
    expectNear(point, {0, 0, 0});
    // A segment in the floor's plane, and one that ends exactly on it.
    EXPECT_FALSE(service->findLineCollision({-5, 0, 1, 5, 0, 1}, source.get(), point, triangle));
    EXPECT_FALSE(service->findLineCollision({1, 5, 1, 1, 0, 1}, source.get(), point, triangle));
    EXPECT_FALSE(service->findLineCollision({1, 5, 1, 1, -5, 1}, nullptr, point, triangle));
    // A source that claims more triangles than it has room for is held to its buffer.
    source->claimExtra = 1000;
    EXPECT_TRUE(service->findLineCollision({0, 5, 0, 0, -5, 0}, source.get(), point, triangle));
}

TEST_F(CollisionFixture, EllipsoidsSlideStopAndFall) {
    addFloor(0.0f, 50.0f);
    const vector3df radii(1, 2, 1);
    triangle3df triangle;
    // Starts as true so that the expectation below proves the call wrote it.
    bool falling = true;
    // Walking along the floor under gravity: it keeps its height and does not fall.
    vector3df end = service->collideEllipsoid(source.get(), {0, 2.01f, 0}, radii, {5, 0, 0}, triangle, falling, 0.0005f,
                                              {0, -1, 0});
    EXPECT_FALSE(falling);
    // The centre rests one vertical radius above the floor, at y = 2. It starts 0.01 higher,
    // gravity closes that gap, and the sideways move of 5 survives.
    EXPECT_NEAR(end.X, 5.0f, 1e-2f);
    EXPECT_NEAR(end.Y, 2.0f, 1e-2f);
    EXPECT_EQ(triangle.pointA.Y, 0.0f);

    // The same move beyond the floor's edge falls freely.
    end = service->collideEllipsoid(source.get(), {100, 2.01f, 0}, radii, {5, 0, 0}, triangle, falling, 0.0005f,
                                    {0, -1, 0});
    EXPECT_TRUE(falling);
    // The floor ends at x = 50, so move and gravity simply add up: 100 + 5 and 2.01 - 1.
    expectNear(end, {105, 1.01f, 0});

    // Moving down into the floor ends on it; a slide shorter than the sliding speed stops at the new base.
    end = service->collideEllipsoid(source.get(), {0, 4, 0}, radii, {0.001f, -10, 0}, triangle, falling, 0.05f,
                                    {0, 0, 0});
    // Unhindered, the move would end at y = -6. Contact is at 2, and the result may stay slightly
    // above that but not below it.
    EXPECT_NEAR(end.Y, 2.0f, 0.11f);
    EXPECT_GE(end.Y, 2.0f);
    EXPECT_FALSE(falling);

    // No source or a zero radius: the position comes back.
    EXPECT_EQ(service->collideEllipsoid(nullptr, {1, 2, 3}, radii, {5, 0, 0}, triangle, falling, 0.1f, {}),
              vector3df(1, 2, 3));
    // One zero component is enough to refuse the move, even though the other two radii are usable.
    EXPECT_EQ(service->collideEllipsoid(source.get(), {1, 2, 3}, {1, 0, 1}, {5, 0, 0}, triangle, falling, 0.1f, {}),
              vector3df(1, 2, 3));
}

TEST_F(CollisionFixture, EllipsoidSlidesAlongAWall) {
    // A wall at x = 10 facing -x.
    source->triangles.push_back({{10, -50, -50}, {10, 50, 50}, {10, 50, -50}});
    source->triangles.push_back({{10, -50, -50}, {10, -50, 50}, {10, 50, 50}});
    triangle3df triangle;
    bool falling = false;
    const vector3df end =
        service->collideEllipsoid(source.get(), {0, 0, 0}, {1, 1, 1}, {20, 0, 10}, triangle, falling, 0.0005f, {});
    // The wall at 10 less the radius of 1 stops x at 9, while the part of the move along the wall,
    // 10 in z, is kept within a wider tolerance.
    EXPECT_NEAR(end.X, 9.0f, 1e-2f);
    EXPECT_NEAR(end.Z, 10.0f, 0.5f);
    EXPECT_EQ(triangle.pointA.X, 10.0f);
}

TEST_F(CollisionFixture, ScreenRaysAndScreenPositions) {
    const Ptr<CCameraSceneNode> camera = addCamera({0, 0, 0}, {0, 0, -100});
    const line3df centre = service->getRayFromScreenPosition({400, 300}, nullptr);
    expectNear(centre.start, {0, 0, 0});
    EXPECT_NEAR(centre.end.X, 0.0f, 1e-2f);
    EXPECT_NEAR(centre.end.Y, 0.0f, 1e-2f);
    EXPECT_LT(centre.end.Z, -2999.0f);
    EXPECT_EQ(service->getScreenPosition({0, 0, -50}, nullptr), vector2di(400, 300));
    // A point behind the camera gives (-10000, -10000), while a missing camera gives (-1000,
    // -1000) further down, so callers can tell the two apart.
    EXPECT_EQ(service->getScreenPosition({0, 0, 50}, nullptr), vector2di(-10000, -10000));

    // With a viewport that starts away from the origin, the ray and the screen position take its origin into
    // account, so a point and its screen position agree.
    driver->getCurrentRenderTarget()->setViewport({100, 50, 500, 350});
    const vector3df point(30, -20, -200);
    EXPECT_EQ(service->getScreenPosition({0, 0, -50}, camera.get()), vector2di(300, 200)); // the viewport's centre
    const vector2di onScreen = service->getScreenPosition(point, camera.get());
    // The point lies right of and below the view axis. Screen y grows downwards, so its y of -20
    // lands beyond the centre row.
    EXPECT_GT(onScreen.X, 300);
    EXPECT_GT(onScreen.Y, 200);
    const line3df ray = service->getRayFromScreenPosition(onScreen, camera.get());
    const vector3df direction = vector3df(ray.end - ray.start).normalize();
    const vector3df toPoint = vector3df(point - ray.start).normalize();
    // Screen positions are whole pixels, so the ray returns close to the point rather than exactly
    // through it; hence a bound on the cosine.
    EXPECT_GT(direction.dotProduct(toPoint), 0.9999f);

    // A viewport of no size gives the zero segment; so does a missing camera.
    driver->getCurrentRenderTarget()->setViewport({100, 50, 100, 350});
    // Left and right are both 100, so the width is zero while the height is not, and the camera is
    // still active.
    EXPECT_EQ(service->getRayFromScreenPosition({100, 60}, nullptr), line3df());
    manager->setActiveCamera(nullptr);
    EXPECT_EQ(service->getRayFromScreenPosition({1, 1}, nullptr), line3df());
    EXPECT_EQ(service->getScreenPosition(point, nullptr), vector2di(-1000, -1000));
}

TEST_F(CollisionFixture, PickingFindsTheNearestVisibleCandidate) {
    const Ptr<CCameraSceneNode> camera = addCamera({0, 0, 0}, {0, 0, -100});
    ISceneNode* root = manager->getRootSceneNode();
    const Ptr<vesk::test::TestSceneNode> near = vesk::test::makeTestNode("near", {0, 0, -10});
    const Ptr<vesk::test::TestSceneNode> far = vesk::test::makeTestNode("far", {0, 0, -30});
    const Ptr<vesk::test::TestSceneNode> aside = vesk::test::makeTestNode("aside", {10, 0, -5});
    const Ptr<vesk::test::TestSceneNode> group = vesk::test::makeTestNode("group", {0, 0, 0});
    // The group stands where the ray starts; with an empty box it is not an answer itself and
    // merely passes the search on to its child.
    group->box = aabbox3df::empty();
    root->addChild(group);
    group->addChild(near);
    root->addChild(far);
    root->addChild(aside);
    root->updateAbsolutePositionTree(true);

    EXPECT_EQ(service->pickNodeAtScreenPosition({400, 300}, 0, false), near);
    EXPECT_EQ(service->pickNodeInCameraView(camera.get(), 0, false), near);
    // With the third argument true, debug objects are passed over, so the next node along the ray
    // wins.
    near->setIsDebugObject(true);
    EXPECT_EQ(service->pickNodeOnRay({0, 0, 0, 0, 0, -100}, 0, true, nullptr), far);
    near->setIsDebugObject(false);
    // A mask that only far's flag word matches.
    far->setFlags(far->getFlags() | ESNF_MARKER);
    EXPECT_EQ(service->pickNodeOnRay({0, 0, 0, 0, 0, -100}, ESNF_MARKER, false, nullptr), far);
    // Nothing inside an invisible group can be picked.
    group->setVisible(false);
    // The near node's own visible flag is untouched; hiding its parent is what removes it.
    EXPECT_EQ(service->pickNodeOnRay({0, 0, 0, 0, 0, -100}, 0, false, nullptr), far);
    EXPECT_EQ(service->pickNodeOnRay({0, 0, 0, 0, 0, -100}, 0, false, group.get()), nullptr);
    // A camera is still active and far is in its view, so this shows that a null camera is not
    // replaced by the active one here.
    EXPECT_EQ(service->pickNodeInCameraView(nullptr, 0, false), nullptr);
}

TEST_F(CollisionFixture, ASubtreePickCountsItsRootAndNothingOutside) {
    ISceneNode* root = manager->getRootSceneNode();
    const Ptr<vesk::test::TestSceneNode> button = vesk::test::makeTestNode("button", {0, 0, -10});
    // Placed relative to the button it will hang under: -10 + 1 puts it at z = -9, nearer the
    // ray's start than the button but farther than the node at -5.
    const Ptr<vesk::test::TestSceneNode> cap = vesk::test::makeTestNode("cap", {0, 0, 1});
    const Ptr<vesk::test::TestSceneNode> nearer = vesk::test::makeTestNode("nearer", {0, 0, -5});
    root->addChild(button);
    root->addChild(nearer);
    root->updateAbsolutePositionTree(true);
    const line3df ray(0, 0, 0, 0, 0, -100);
    // A leaf is its own subtree; a nearer node outside it does not count.
    EXPECT_EQ(service->pickNodeInSubtree(ray, button.get()), button);
    // Its child on the ray, nearer the start, wins.
    button->addChild(cap);
    // The child was attached after the first update, so its absolute position has to be computed
    // before the ray can meet it.
    button->updateAbsolutePositionTree(true);
    EXPECT_EQ(service->pickNodeInSubtree(ray, button.get()), cap);
    EXPECT_EQ(service->pickNodeInSubtree({20, 0, 0, 20, 0, -100}, button.get()), nullptr);
    // Hiding the subtree's root also rules out the cap below it.
    button->setVisible(false);
    EXPECT_EQ(service->pickNodeInSubtree(ray, button.get()), nullptr);
    EXPECT_EQ(service->pickNodeInSubtree(ray, nullptr), nullptr);
}

} // namespace
