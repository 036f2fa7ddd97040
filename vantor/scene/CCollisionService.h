#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/line3d.h"
#include "vantor/core/triangle3d.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/IVideoDriver.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {

class CSceneManager;
class ICameraSceneNode;
class ISceneNode;
class ITriangleSource;

// A scene manager's geometric questions: the first triangle a segment hits, where an ellipsoid moving through
// triangles ends up (sliding along what it touches, optionally falling under gravity), the world ray under a
// screen position and the screen position of a world point, and the node whose box a ray or a screen position
// picks. Game thread only: the triangle buffer is reused by every query.
class CCollisionService : public virtual IReferenceCounted {
public:
    CCollisionService(CSceneManager* manager, video::IVideoDriver* driver);

    // The triangle of the source hit first by the segment, strictly between its ends; false when none.
    virtual bool findLineCollision(const core::line3df& segment, const ITriangleSource* source,
                                   core::vector3df& outPoint, core::triangle3df& outTriangle);
    // Where an ellipsoid of the radii at position ends up after moving by velocity, sliding along the
    // triangles it touches, then under gravity when that is not zero. outFalling tells whether the gravity
    // pass touched nothing; outTriangle receives the last pass's hit triangle. slidingSpeed is the distance
    // kept from surfaces below which a slide ends. Without a source or with a zero radius, position.
    virtual core::vector3df collideEllipsoid(const ITriangleSource* source, const core::vector3df& position,
                                             const core::vector3df& radii, const core::vector3df& velocity,
                                             core::triangle3df& outTriangle, bool& outFalling, float slidingSpeed,
                                             const core::vector3df& gravity);
    // The segment from the camera (the active one when null) to the far plane under a screen position of the
    // current viewport; the zero segment without a camera or a viewport.
    virtual core::line3df getRayFromScreenPosition(const core::vector2di& position, ICameraSceneNode* camera);
    // The screen position of a world point; (-1000, -1000) without a camera or driver, (-10000, -10000) for a
    // point behind the camera.
    virtual core::vector2di getScreenPosition(const core::vector3df& point, ICameraSceneNode* camera);
    virtual Ptr<ISceneNode> pickNodeAtScreenPosition(const core::vector2di& position, uint32_t mask,
                                                     bool skipDebugObjects);
    // The visible node (below start, the scene root when null) whose local box the segment passes and whose
    // box corners lie nearest the segment's start; nodes whose flags share no bit with a non-zero mask, and
    // debug objects when skipped, are not candidates (their children are).
    virtual Ptr<ISceneNode> pickNodeOnRay(const core::line3df& segment, uint32_t mask, bool skipDebugObjects,
                                          ISceneNode* start);
    virtual Ptr<ISceneNode> pickNodeInCameraView(ICameraSceneNode* camera, uint32_t mask, bool skipDebugObjects);
    // As pickNodeOnRay below root, root itself being a candidate too: the nearest visible node of root's
    // subtree whose local box the segment passes; null without root.
    virtual Ptr<ISceneNode> pickNodeInSubtree(const core::line3df& segment, ISceneNode* root);

private:
    // The state of one collideEllipsoid call.
    struct SCollisionData {
        core::vector3df radii;
        core::vector3df worldVelocity;
        core::vector3df worldPosition;
        core::vector3df velocity;
        core::vector3df normalizedVelocity;
        core::vector3df basePoint;
        bool found = false;
        float nearestDistance = 0.0f;
        core::vector3df intersectionPoint;
        core::triangle3df intersectionTriangle;
        uint32_t triangleHits = 0;
        float slidingSpeed = 0.0f;
        const ITriangleSource* source = nullptr;
    };

    core::vector3df collideWithWorld(SCollisionData& data, int depth, const core::vector3df& position,
                                     const core::vector3df& velocity);
    static void testTriangle(SCollisionData& data, const core::triangle3df& triangle);
    // Fills the buffer with the source's triangles that may lie in the box; answers how many.
    uint32_t gatherTriangles(const ITriangleSource& source, const core::aabbox3df& box, const core::matrix4* transform);
    // The walk of the two picks above; includeStart makes the start node a candidate.
    ISceneNode* pickNearest(const core::line3df& segment, uint32_t mask, bool skipDebugObjects, ISceneNode* start,
                            bool includeStart);
    // The current render target's viewport; false without one.
    bool getViewport(core::rect<int>& viewport) const;

    CSceneManager* m_sceneManager; // the owner, which outlives this
    Ptr<video::IVideoDriver> m_driver;
    std::vector<core::triangle3df> m_triangles;
};

} // namespace vantor::scene
