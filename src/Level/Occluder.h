#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/plane3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/SViewFrustum.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CZone;

namespace occ {

// An edge between two vertices; the key is the same whichever way round the edge runs.
struct Edge {
    uint16_t first = 0;
    uint16_t second = 0;
    uint32_t key = 0;

    static Edge Make(uint16_t first, uint16_t second);
};

// A face of an occluder: its unit normal (zero for a degenerate triangle) and its outline. The first vertex
// of the first edge is the face's reference point.
struct Polygon {
    vantor::core::vector3df normal;
    std::vector<Edge> edges;
};

bool edgePred(const Edge& a, const Edge& b);
// Lexicographic on the normal (x, then y, then z), so that equal normals end up side by side.
bool polygonPred(const Polygon* a, const Polygon* b);

// An invisible level shape that hides what lies behind it. Each frame it builds the planes bounding the space
// it hides from the camera (its front faces and the planes through the eye and its silhouette edges); a box
// inside all of them is hidden.
class Occluder {
public:
    // The zone the occluder belongs to; it is used only while that zone is active. None: never used.
    explicit Occluder(CZone* zone) : m_zone(zone) {}

    // The shape from a triangle list: positions are moved by the world matrix, every three indices make a
    // triangle (a triangle naming a missing vertex is skipped), faces are merged and the box taken.
    void Build(const vantor::core::matrix4& world, std::span<const vantor::core::vector3df> positions,
               std::span<const uint16_t> indices, float mergeTolerance);
    // The shape from the first mesh node ("daem") of a scene file: its first mesh buffer's three-float
    // positions and 16-bit triangle list. A file that does not build, has no such mesh or whose buffers do not
    // hold what their streams name leaves the occluder without faces (never active), with a log line.
    void Build(const vantor::core::matrix4& world, const char* fileName, float mergeTolerance);
    // Joins neighbouring faces (after the sort by normal) that lie in one plane: normals with a dot product
    // of at least 0.99 - tolerance and plane distances no further apart than the tolerance. Their outline
    // (the edges that only one of them has) becomes the first face's.
    void MergeCoplanarPolygons(float mergeTolerance);

    // The frame's planes, when the occluder's zone is active and its box in the view; else inactive.
    void Update(const vantor::scene::SViewFrustum& frustum, const vantor::core::vector3df& eye);
    // Whether the box lies inside every plane of the frame; ask active occluders only.
    bool Occludes(const vantor::core::aabbox3df& box) const;

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Squared distance from the eye to the box centre at the last update that found the occluder usable.
    float GetDistance() const { return m_distance; }
    const vantor::core::aabbox3df& GetBoundingBox() const { return m_box; }
    const std::vector<std::unique_ptr<Polygon>>& GetPolygons() const { return m_polygons; }
    int32_t GetPlaneCount() const { return m_planeCount; }
    const vantor::core::plane3df& GetPlane(int index) const { return m_planes[index]; }

private:
    std::vector<vantor::core::plane3df> m_planes;
    std::vector<std::unique_ptr<Polygon>> m_polygons;
    std::vector<vantor::core::vector3df> m_vertices;
    vantor::core::aabbox3df m_box = vantor::core::aabbox3df::empty();
    float m_distance = 0.0f;
    int32_t m_planeCount = 0;
    bool m_active = false;
    CZone* m_zone = nullptr;
    // Edges of all faces: the room each frame's list of candidate silhouette edges needs.
    size_t m_edgeCount = 0;
};

// Active before inactive, then nearest first.
bool occPred(const Occluder* a, const Occluder* b);

} // namespace occ
