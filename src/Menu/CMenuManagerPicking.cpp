// Touch picking in the 3-D menu scene: which node a touch ray hits first, and where.
#include "Menu/CMenuManager.h"

#include "Objects/MeshNodeTypes.h"
#include "Render/CUnlitQuadSceneNode.h"
#include "Scene/MeshTriangles.h"

#include "vantor/core/GeometryHelpers.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"

#include <cfloat>
#include <cmath>
#include <vector>

using vantor::core::line3df;
using vantor::core::vector3df;

namespace {

// PickNode demands both bits together, so one missing bit turns a node away, and its whole subtree
// with it.
constexpr uint32_t kShownBits = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
// Compared with a dot product of unnormalised vectors, so the limit scales with triangle area and
// segment length; it is not an angle.
constexpr float kParallel = 0.000001f;

// The nearest crossing of the segment with the triangles (corner indices into positions), facing it, kept
// in best and hit; indices beyond the positions are skipped.
void PickTriangles(const line3df& segment, const vector3df* positions, size_t positionCount,
                   const uint16_t* indices, size_t indexCount, float& best, vector3df& hit, bool& found) {
    const vector3df direction = segment.end - segment.start;
    // Written as i + 3 <= indexCount so that one or two left-over indices at the end are ignored
    // and a count below three cannot wrap the unsigned subtraction.
    for (size_t i = 0; i + 3 <= indexCount; i += 3) {
        if (indices[i] >= positionCount || indices[i + 1] >= positionCount || indices[i + 2] >= positionCount) {
            continue;
        }
        const vantor::core::triangle3df triangle(positions[indices[i]], positions[indices[i + 1]],
                                                 positions[indices[i + 2]]);
        // Left unnormalised: its length appears above and below the fraction line of t and cancels
        // out.
        const vector3df normal = (triangle.pointB - triangle.pointA).crossProduct(triangle.pointC - triangle.pointA);
        const float facing = normal.dotProduct(direction);
        // A positive value means the segment runs along the normal and meets the back of the
        // triangle. The near-zero test drops parallel and zero-area triangles and keeps the
        // division below from blowing up.
        if (facing > 0.0f || std::fabs(facing) <= kParallel) {
            continue;
        }
        // The fraction of the segment at which it meets the plane. With a start at Z 0, an end at
        // Z 10, a plane at Z 4 and normal (0, 0, -1), this is -4 / -10 = 0.4.
        const float t = normal.dotProduct(triangle.pointA - segment.start) / facing;
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        const vector3df point = segment.start + direction * t;
        if (!IsPointInTriangle(triangle, point)) {
            continue;
        }
        // Squared lengths order the hits just as true lengths do, without a root; best must
        // therefore be a squared distance too.
        const float distance = (point - segment.start).getLengthSQ();
        if (distance < best) {
            best = distance;
            hit = point;
            found = true;
        }
    }
}

// The static mesh's triangle lists, in the node's space.
void PickMesh(const vantor::scene::ISceneNode& node, const line3df& local, float& best, vector3df& hit, bool& found) {
    const auto* meshNode = dynamic_cast<const vantor::scene::IMeshSceneNode*>(&node);
    const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
    if (mesh == nullptr) {
        return;
    }
    std::vector<vector3df> positions;
    std::vector<uint16_t> indices;
    for (uint32_t b = 0; b < mesh->getMeshBufferCount(); ++b) {
        const vantor::Ptr<vantor::scene::CMeshBuffer> buffer = mesh->getMeshBuffer(b);
        // best runs on from buffer to buffer, so a later buffer replaces the hit only with a
        // nearer one.
        if (buffer != nullptr && ReadTriangleList(*buffer, positions, indices)) {
            PickTriangles(local, positions.data(), positions.size(), indices.data(), indices.size(), best, hit,
                          found);
        }
    }
}

} // namespace

// nearest is both input and output: the caller sets the limit to beat, as a squared distance, and
// a hit lowers it. The node's own geometry is tested first in its own space, then its children.
// outWorld and outLocal are written only when this node itself is hit.
bool CMenuManager::PickNode(vantor::scene::ISceneNode* node, const line3df& segment, float* nearest,
                            vector3df* outWorld, vector3df* outLocal) {
    if (node == nullptr || nearest == nullptr) {
        return false;
    }
    const uint32_t type = node->getType();
    const bool displayNode = type == CUnlitQuadSceneNode::kType;
    // Display nodes are exempt because DrawCards keeps them invisible except while it draws them;
    // with the plain flag test no card could be picked.
    if ((node->getFlags() & kShownBits) != kShownBits && !displayNode) {
        return false;
    }
    float best = FLT_MAX;
    vector3df localHit;
    bool found = false;
    if (displayNode || IsMeshNodeType(type)) {
        vantor::core::matrix4 toLocal;
        // A transformation without an inverse, such as one with a zero scale, skips the node's own
        // geometry, but its children are still visited.
        if (node->getAbsoluteTransformation().getInverse(toLocal)) {
            const line3df local(toLocal.transformVect(segment.start), toLocal.transformVect(segment.end));
            const vantor::core::aabbox3df& box = node->getBoundingBox();
            float t0 = 0.0f;
            float t1 = 0.0f;
            // A cheap rejection before the triangles are read; the clipped range itself is not
            // used afterwards.
            if (ClipSegmentToBox(box, local, t0, t1)) {
                if (displayNode) {
                    const auto& quad = static_cast<const CUnlitQuadSceneNode&>(*node);
                    std::vector<vector3df> corners;
                    for (const SClientVertex& vertex : quad.GetVertices()) {
                        corners.push_back(vertex.position);
                    }
                    PickTriangles(local, corners.data(), corners.size(), quad.GetIndexData(),
                                  quad.GetIndices().size(), best, localHit, found);
                } else if (IsSkinnedMeshNodeType(type)) {
                    // An animated mesh's triangles move: its box corners stand in for them.
                    for (int corner = 0; corner < 8; ++corner) {
                        // The corner nearest to the start of the segment wins, so the reported
                        // point need not lie on the ray.
                        const vector3df point = box.getCorner(corner);
                        const float distance = (point - local.start).getLengthSQ();
                        if (distance < best) {
                            best = distance;
                            localHit = point;
                            found = true;
                        }
                    }
                } else {
                    PickMesh(*node, local, best, localHit, found);
                }
            }
        }
    }
    bool hit = false;
    // Strictly less: at equal distance the earlier hit stays.
    if (found && best < *nearest) {
        *nearest = best;
        hit = true;
        if (outLocal != nullptr) {
            *outLocal = localHit;
        }
        if (outWorld != nullptr) {
            *outWorld = node->getAbsoluteTransformation().transformVect(localHit);
        }
    }
    // A node that is hit itself ends the search here, and its children are not tried.
    if (!hit) {
        for (vantor::scene::ISceneNode* child = node->getFirstChild(); child != nullptr;
             child = child->getNextSibling()) {
            if (PickNode(child, segment, nearest, nullptr, nullptr)) {
                return true;
            }
        }
    }
    return hit;
}
