/*
 * Turns a level mesh into an occlusion volume and tests boxes against it. Build moves the mesh
 * into world space once and merges its coplanar triangles into outlined faces; Update then derives
 * the frame's planes from the faces turned to the eye and from their silhouette; Occludes reads
 * those planes. All planes have their normals pointing out of the hidden space, so a positive
 * distance means visible. Occludes relies on an Update of the same frame that left the occluder
 * active, because an early return there keeps the old planes and distance.
 */
#include "Level/Occluder.h"

#include "Level/CZone.h"
#include "Objects/MeshNodeTypes.h"
#include "Render/ColladaScene.h"
#include "Scene/MeshTriangles.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"
#include "vantor/memory/SProcessBufferAllocator.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/SMapBufferScope.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

using vantor::core::aabbox3df;
using vantor::core::plane3df;
using vantor::core::vector3df;
using vantor::scene::SViewFrustum;

namespace occ {

namespace {

constexpr float kOccluderOutsideEpsilon = 1e-6f;
constexpr float kMergeDot = 0.99f;
// Plane distances of faces computed from different triangles differ by rounding; this much counts as one plane.
constexpr float kPlaneSlack = 1e-3f;

bool Outside(const plane3df& plane, const vector3df& point) {
    return plane.Normal.dotProduct(point) + plane.D > kOccluderOutsideEpsilon;
}

// True when, for one frustum plane after the far plane, every point lies outside it. The points are
// point(0) to point(count - 1).
template <class PointAt> bool AllOutsideOneSidePlane(const SViewFrustum& frustum, size_t count, const PointAt& point) {
    // Plane 0, the far plane, is left out. All points must fail the same plane: points outside
    // different planes can still span the view.
    for (int k = 1; k < SViewFrustum::VF_PLANE_COUNT; ++k) {
        const plane3df& plane = frustum.planes[k];
        size_t outside = 0;
        while (outside < count && Outside(plane, point(outside))) {
            ++outside;
        }
        if (outside == count) {
            return true;
        }
    }
    return false;
}

// Visits, in order, the edges whose key occurs exactly once in the sorted list (an edge two faces share is
// inside).
template <class Visit> void ForEachUnsharedEdge(std::span<const Edge> sorted, const Visit& visit) {
    // Equal keys must be adjacent, hence the sorted input: keys 5, 8, 8, 9 visit 5 and 9.
    for (size_t i = 0; i < sorted.size();) {
        size_t end = i + 1;
        while (end < sorted.size() && sorted[end].key == sorted[i].key) {
            ++end;
        }
        if (end - i == 1) {
            visit(sorted[i]);
        }
        i = end;
    }
}

} // namespace

// Keeps the direction of travel in first and second, which Update needs to orient its planes,
// while the key ignores it: 7 to 3 and 3 to 7 both give 3 * 65536 + 7 = 196615. Edges match by
// vertex index, not by position, so corners duplicated under different indices do not count as
// shared.
Edge Edge::Make(uint16_t first, uint16_t second) {
    const uint32_t low = std::min(first, second);
    const uint32_t high = std::max(first, second);
    return Edge{first, second, (low << 16) | high};
}

bool edgePred(const Edge& a, const Edge& b) {
    return a.key < b.key;
}

bool polygonPred(const Polygon* a, const Polygon* b) {
    return std::tie(a->normal.X, a->normal.Y, a->normal.Z) < std::tie(b->normal.X, b->normal.Y, b->normal.Z);
}

// Inactive occluders compare as equal to each other, since their distance may date from an earlier
// frame; this still is a valid strict ordering for std::sort.
bool occPred(const Occluder* a, const Occluder* b) {
    if (a->IsActive() != b->IsActive()) {
        return a->IsActive();
    }
    return a->IsActive() && a->GetDistance() < b->GetDistance();
}

void Occluder::Build(const vantor::core::matrix4& world, std::span<const vector3df> positions,
                     std::span<const uint16_t> indices, float mergeTolerance) {
    m_polygons.clear();
    m_vertices.clear();
    m_box = aabbox3df::empty();
    m_active = false;
    m_planeCount = 0;
    m_vertices.reserve(positions.size());
    for (const vector3df& position : positions) {
        m_vertices.push_back(world.transformVect(position));
        m_box.addInternalPoint(m_vertices.back());
    }
    // One or two left-over indices at the end form no triangle and are ignored.
    for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
        const uint16_t i0 = indices[t];
        const uint16_t i1 = indices[t + 1];
        const uint16_t i2 = indices[t + 2];
        if (i0 >= m_vertices.size() || i1 >= m_vertices.size() || i2 >= m_vertices.size()) {
            continue;
        }
        auto polygon = std::make_unique<Polygon>();
        // The winding of the triangle decides which side is the front. A degenerate triangle keeps
        // a zero normal, so the facing test in Update never accepts it.
        polygon->normal = (m_vertices[i1] - m_vertices[i0]).crossProduct(m_vertices[i2] - m_vertices[i0]);
        if (polygon->normal.getLengthSQ() != 0.0f) {
            polygon->normal.normalize();
        }
        polygon->edges = {Edge::Make(i0, i1), Edge::Make(i1, i2), Edge::Make(i2, i0)};
        m_polygons.push_back(std::move(polygon));
    }
    MergeCoplanarPolygons(mergeTolerance);
    size_t edgeCount = 0;
    for (const auto& polygon : m_polygons) {
        edgeCount += polygon->edges.size();
    }
    // A frame yields at most one plane per face and one per edge, so Update can write by index
    // without growing the list. A cube of 12 triangles on 8 shared vertices merges into 6 faces of
    // 4 edges: 6 + 24 = 30 planes.
    m_planes.assign(m_polygons.size() + edgeCount, plane3df());
    m_edgeCount = edgeCount;
}

void Occluder::Build(const vantor::core::matrix4& world, const char* fileName, float mergeTolerance) {
    std::vector<vector3df> positions;
    std::vector<uint16_t> indices;
    const vantor::Ptr<vantor::scene::ISceneNode> root =
        fileName != nullptr ? ConstructColladaScene(fileName, false, false) : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindNodeByType(root.get(), kNodeTypeMesh);
    const auto* meshNode = dynamic_cast<const vantor::scene::IMeshSceneNode*>(node.get());
    const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
    const vantor::Ptr<vantor::scene::CMeshBuffer> buffer =
        mesh != nullptr && mesh->getMeshBufferCount() > 0 ? mesh->getMeshBuffer(0) : nullptr;
    if (buffer == nullptr || !ReadTriangleList(*buffer, positions, indices)) {
        bkf::Printf("[level] occluder \"%s\" has no readable mesh", fileName != nullptr ? fileName : "");
        positions.clear();
        indices.clear();
    }
    // Runs even with empty lists, so that a failed load also clears an earlier shape.
    Build(world, positions, indices, mergeTolerance);
}

void Occluder::MergeCoplanarPolygons(float mergeTolerance) {
    // Brings similar normals together, since the search below only runs forward until the first
    // normal that differs too much.
    std::sort(m_polygons.begin(), m_polygons.end(),
              [](const auto& a, const auto& b) { return polygonPred(a.get(), b.get()); });
    // A tolerance of 0.05 gives a threshold of 0.94 and a slack of 0.05; a tolerance of 0 gives
    // 0.99 and 0.001.
    const float threshold = kMergeDot - mergeTolerance;
    const float planeSlack = std::max(mergeTolerance, kPlaneSlack);
    for (size_t u = 0; u < m_polygons.size(); ++u) {
        Polygon& base = *m_polygons[u];
        if (base.edges.empty()) {
            continue;
        }
        const float baseD = -base.normal.dotProduct(m_vertices[base.edges[0].first]);
        std::vector<Edge> gathered = base.edges;
        std::vector<size_t> partners;
        // The run of similar normals; within it only faces in the same plane join.
        for (size_t p = u + 1; p < m_polygons.size(); ++p) {
            const Polygon& other = *m_polygons[p];
            if (other.normal.dotProduct(base.normal) < threshold) {
                break;
            }
            // The other face's point is measured along the base normal, so both distances refer to
            // the same direction.
            if (other.edges.empty() ||
                std::fabs(-base.normal.dotProduct(m_vertices[other.edges[0].first]) - baseD) > planeSlack) {
                continue;
            }
            partners.push_back(p);
            gathered.insert(gathered.end(), other.edges.begin(), other.edges.end());
        }
        if (partners.empty()) {
            continue;
        }
        // Erasing from the back keeps the remaining indices right. It moves only the owning
        // pointers, so the base reference stays valid.
        for (auto it = partners.rbegin(); it != partners.rend(); ++it) {
            m_polygons.erase(m_polygons.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        std::sort(gathered.begin(), gathered.end(), edgePred);
        base.edges.clear();
        // Triangles 0-1-2 and 0-2-3 share edge 0-2; it drops out and the four sides of the quad
        // remain.
        ForEachUnsharedEdge(gathered, [&base](const Edge& edge) { base.edges.push_back(edge); });
    }
}

void Occluder::Update(const SViewFrustum& frustum, const vector3df& eye) {
    // An occluder without a zone stays inactive.
    m_active = m_zone != nullptr && m_zone->IsActive();
    if (!m_active) {
        return;
    }
    const SViewFrustum::E_INTERSECTION r = frustum.intersectsEx(m_box);
    m_active = r != SViewFrustum::OUTSIDE;
    if (!m_active) {
        return;
    }
    m_planeCount = 0;
    // The frame's candidate edges live in the thread's scratch heap, with room for every edge of the
    // occluder, and go back at the end of the update: a steady frame takes nothing from the general heap.
    std::vector<Edge, vantor::core::SProcessBufferAllocator<Edge>> candidates;
    candidates.reserve(m_edgeCount);
    for (const auto& polygon : m_polygons) {
        const std::vector<Edge>& edges = polygon->edges;
        if (edges.empty()) {
            continue;
        }
        const vector3df& reference = m_vertices[edges[0].first];
        // Only faces with the eye strictly in front count; a face seen edge-on is skipped.
        if ((eye - reference).dotProduct(polygon->normal) <= 0.0f) {
            continue;
        }
        // Needed only when the box crosses the frustum. Once a face is dropped, the edges it
        // shared with a kept face occur once and bound the volume in its place.
        if (r == SViewFrustum::CROSSING &&
            AllOutsideOneSidePlane(frustum, edges.size(),
                                   [&](size_t i) -> const vector3df& { return m_vertices[edges[i].first]; })) {
            continue;
        }
        candidates.insert(candidates.end(), edges.begin(), edges.end());
        m_planes[m_planeCount++] = plane3df(polygon->normal, -polygon->normal.dotProduct(reference));
    }
    // No face is turned to the eye, for instance when it is inside a closed shape. Staying active
    // with no planes would make Occludes accept every box.
    if (candidates.empty()) {
        m_active = false;
        return;
    }
    std::sort(candidates.begin(), candidates.end(), edgePred);
    // An edge between two accepted faces occurs twice and cancels out; what remains is the
    // silhouette.
    ForEachUnsharedEdge(candidates, [&](const Edge& edge) {
        const vector3df& a = m_vertices[edge.first];
        const vector3df& b = m_vertices[edge.second];
        if (r == SViewFrustum::CROSSING &&
            AllOutsideOneSidePlane(frustum, 2, [&](size_t i) -> const vector3df& { return i == 0 ? a : b; })) {
            return;
        }
        // The edge runs in its face's winding order, which makes this normal point away from the
        // face's interior.
        vector3df normal = (a - eye).crossProduct(b - eye);
        // When the eye is in line with the edge the normal stays zero, and such a plane rejects no
        // box.
        if (normal.getLengthSQ() != 0.0f) {
            normal.normalize();
        }
        m_planes[m_planeCount++] = plane3df(normal, -normal.dotProduct(eye));
    });
    // Left squared, as it only serves to order occluders.
    m_distance = ((m_box.MinEdge + m_box.MaxEdge) * 0.5f - eye).getLengthSQ();
}

bool Occluder::Occludes(const aabbox3df& box) const {
    // Runs backwards, so the silhouette planes, stored last, are tried before the face planes.
    for (int32_t i = m_planeCount; i-- > 0;) {
        const plane3df& plane = m_planes[i];
        const vector3df& n = plane.Normal;
        // The box corner furthest along the normal: for (0, -1, 0.2) that is max X, min Y, max Z.
        // If this corner is not in front of the plane, no corner is.
        const vector3df farthest(n.X >= 0.0f ? box.MaxEdge.X : box.MinEdge.X,
                                 n.Y >= 0.0f ? box.MaxEdge.Y : box.MinEdge.Y,
                                 n.Z >= 0.0f ? box.MaxEdge.Z : box.MinEdge.Z);
        if (n.dotProduct(farthest) + plane.D > 0.0f) {
            return false;
        }
    }
    return true;
}

} // namespace occ
