// Moving over the meshes and testing room for an agent: straight walks from cell to cell (keeping the path
// in step), slides along walls, straight walks across portals, disc sweeps against the walls and the
// search for the nearest spot with room for a disc.
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/NavMeshGeometry.h"

#include "vantor/core/aabbox3d.h"

#include <algorithm>
#include <cmath>

using navgeometry::Cross2;
using vantor::core::vector3df;

namespace {

// A point counts as inside an edge this far outside it (2-D cross product).
constexpr float kInsideTolerance = 0.005f;
// Below this the segment runs parallel to the exit edge, and an edge is too short to project on.
constexpr float kMoveParallel = 0.001f;
// A position this close to its nearest cell in XY stands on it, as on the cell's edge.
constexpr float kOnCellSq = 1.0e-6f;
// Walls shorter than this (squared, in XY) have no side to sweep against.
constexpr float kMinWallLengthSq = 1.0e-12f;
// How far the disc keeps off a wall it slides along while looking for a clear point.
constexpr float kWallGap = 0.01f;

// The position stands on the nearest cell: inside its footprint, or on its edge (the spot a walk or a
// portal crossing leaves it on), where a ray from it would enter the mesh nowhere.
bool StandsOnCell(bool inside, const vector3df& position, const vector3df& nearest) {
    const float dx = nearest.X - position.X;
    const float dy = nearest.Y - position.Y;
    return inside || dx * dx + dy * dy <= kOnCellSq;
}

// The target moved vertically onto the cell's plane; false (the position untouched) for a vertical cell.
bool LiftOntoCell(const vector3df& target, const vector3df vertices[3], vector3df& position) {
    const vector3df normal = (vertices[1] - vertices[0]).crossProduct(vertices[2] - vertices[0]);
    if (normal.Z == 0.0f) {
        return false;
    }
    const float dx = target.X - vertices[0].X;
    const float dy = target.Y - vertices[0].Y;
    position = vector3df(target.X, target.Y, vertices[0].Z - (normal.X * dx + normal.Y * dy) / normal.Z);
    return true;
}

// The unit wall normal of edge a -> b pointing into its cell (zero for an edge of no length).
vector3df InwardNormal(const vector3df& a, const vector3df& b) {
    vector3df normal(-(b.Y - a.Y), b.X - a.X, 0.0f);
    return normal.normalize();
}

void EdgeOfCell(const vector3df vertices[3], int edge, vector3df& a, vector3df& b) {
    a = vertices[(edge + 1) % 3];
    b = vertices[(edge + 2) % 3];
}

} // namespace

// --- Walks -----------------------------------------------------------------------------------------------

int CNavMeshQuery::ExitCell(const vector3df& from, const vector3df& to, const vector3df vertices[3], vector3df& out,
                            int excludedEdge) {
    const vector3df& v0 = vertices[0];
    const vector3df& v1 = vertices[1];
    const vector3df& v2 = vertices[2];
    int inside = 0;
    inside |= Cross2(v2 - v1, to - v1) > -kInsideTolerance ? 1 : 0;
    inside |= Cross2(v0 - v2, to - v2) > -kInsideTolerance ? 2 : 0;
    inside |= Cross2(v1 - v0, to - v0) > -kInsideTolerance ? 4 : 0;
    const vector3df motion = to - from;
    int edge = kNoEdge;
    switch (inside) {
    case 7:
        return kWalkArrived;
    case 6:
        edge = 0;
        break;
    case 5:
        edge = 1;
        break;
    case 3:
        edge = 2;
        break;
    // Two edges outside: the side of their common vertex that the segment passes decides.
    case 1:
        if (excludedEdge == 1 || excludedEdge == 2) {
            return kNoEdge;
        }
        edge = Cross2(motion, v0 - from) > 0.0f ? 1 : 2;
        break;
    case 2:
        if (excludedEdge == 0 || excludedEdge == 2) {
            return kNoEdge;
        }
        edge = Cross2(motion, v1 - from) > 0.0f ? 2 : 0;
        break;
    case 4:
        if (excludedEdge == 0 || excludedEdge == 1) {
            return kNoEdge;
        }
        edge = Cross2(motion, v2 - from) <= 0.0f ? 1 : 0;
        break;
    default:
        return kNoEdge;
    }
    vector3df a;
    vector3df b;
    EdgeOfCell(vertices, edge, a, b);
    const float denominator = Cross2(a - b, motion);
    const float lengthSq = (a - b).getLengthSQ();
    float s = 0.5f;
    if (std::fabs(denominator) >= kMoveParallel) {
        s = Cross2(a - from, motion) / denominator;
    } else if (lengthSq >= kMoveParallel) {
        // Running along the edge: the target projected onto it.
        s = (a - to).dotProduct(a - b) / lengthSq;
    }
    out = s <= 0.0f ? a : s >= 1.0f ? b : a + (b - a) * s;
    return edge;
}

int CNavMeshQuery::Walk(const CNavMesh* mesh, vector3df& position, int16_t& cell, vector3df vertices[3],
                        const vector3df& target, int excludedEdge, CNavMeshQuery* bookkeeping, CNavMesh* pathMesh) {
    if (mesh == nullptr || !mesh->IsCell(cell)) {
        return kNoEdge;
    }
    // A straight line crosses each cell once; a walk through more cells than the mesh has goes in circles
    // over a damaged or degenerate mesh and gives up where it got to.
    const int limit = mesh->GetCellCount() + kWalkExtraCells;
    for (int visited = 0; visited < limit; ++visited) {
        mesh->GetCellVertices(cell, vertices);
        vector3df crossing;
        const int exit = ExitCell(position, target, vertices, crossing, excludedEdge);
        if (exit == kNoEdge || exit == kWalkArrived) {
            LiftOntoCell(target, vertices, position);
            return kWalkArrived;
        }
        position = crossing;
        const int16_t neighbour = mesh->GetNeighbour(cell, exit);
        if (bookkeeping != nullptr) {
            bookkeeping->KeepPathInStep(pathMesh, cell, exit, neighbour);
        }
        if (neighbour < 0) {
            return exit;
        }
        cell = neighbour;
    }
    return kNoEdge;
}

void CNavMeshQuery::KeepPathInStep(CNavMesh* mesh, int16_t cell, int exitEdge, int16_t neighbour) {
    const int32_t first = m_path.GetHead();
    if (first < 0) {
        return;
    }
    const SPathStep& step = m_path.Get(first);
    if (step.kind != kStepEdge || step.mesh != mesh || step.cell != cell) {
        return;
    }
    if (step.edge == exitEdge) {
        DropStep(first);
        return;
    }
    // Off the corridor: a step from the neighbour back into this cell leads the follower into it again.
    const uint8_t back = mesh->GetEdgeToNeighbour(neighbour, cell);
    if (neighbour < 0 || back > 2) {
        return;
    }
    SPathStep lead;
    lead.mesh = mesh;
    lead.cell = neighbour;
    lead.kind = kStepEdge;
    lead.edge = back;
    m_path.PushFront(lead);
}

int CNavMeshQuery::WalkMesh(CNavMesh* mesh, vector3df& position, int16_t& cell, vector3df vertices[3],
                            const vector3df& target, int excludedEdge) {
    return Walk(mesh, position, cell, vertices, target, excludedEdge, this, mesh);
}

int CNavMeshQuery::TraceMesh(const CNavMesh* mesh, vector3df& position, int16_t& cell, vector3df vertices[3],
                             const vector3df& target, int excludedEdge) {
    return Walk(mesh, position, cell, vertices, target, excludedEdge, nullptr, nullptr);
}

// --- Movers ----------------------------------------------------------------------------------------------

void CNavMeshQuery::SlideAlongMesh(CNavMesh* mesh, vector3df& position, const vector3df& target, bool& firstMove) {
    if (mesh == nullptr) {
        return;
    }
    vector3df slideTarget = target;
    int excludedEdge = kNoEdge;
    vector3df nearest;
    uint8_t inside = 0;
    int16_t cell = mesh->FindNearestCell(position, nearest, inside);
    if (cell < 0) {
        return;
    }
    if (firstMove) {
        if (!StandsOnCell(inside != 0, position, nearest)) {
            int16_t entered = -1;
            uint8_t enteredEdge = kNoEdge;
            const float along = mesh->Raycast(position, target, 1.0f, entered, enteredEdge);
            if (entered < 0) {
                position = target;
                return;
            }
            position += (target - position) * along;
            cell = entered;
            excludedEdge = enteredEdge;
        }
        firstMove = false;
    }
    vector3df vertices[3];
    int16_t previousCell = -1;
    for (int walk = 0; walk < kMaxSlideWalks; ++walk) {
        const int result = WalkMesh(mesh, position, cell, vertices, slideTarget, excludedEdge);
        excludedEdge = result;
        if (result == kWalkArrived || result == kNoEdge) {
            return;
        }
        // A slide that gets no further than the cell of the last walk is in a corner.
        if (walk > 0 && cell == previousCell) {
            return;
        }
        previousCell = cell;
        if (mesh->FindPortalLink(cell, result) != nullptr) {
            position = target;
            return;
        }
        // The target projected onto the wall's line (not clamped to the wall) in XY.
        vector3df a;
        vector3df b;
        EdgeOfCell(vertices, result, a, b);
        const float dx = b.X - a.X;
        const float dy = b.Y - a.Y;
        const float lengthSq = dx * dx + dy * dy;
        if (!(lengthSq > 0.0f)) {
            return;
        }
        const float s = (dx * (slideTarget.X - a.X) + dy * (slideTarget.Y - a.Y)) / lengthSq;
        slideTarget = vector3df(a.X + s * dx, a.Y + s * dy, a.Z);
    }
}

namespace {

// The straight walk of MoveAlongMesh; wall, when given, takes the normal of the wall that stopped it.
bool WalkAcross(CNavMesh*& mesh, vector3df& position, const vector3df& target, vector3df* wall, bool& walked) {
    walked = false;
    if (mesh == nullptr) {
        return false;
    }
    vector3df nearest;
    uint8_t inside = 0;
    int16_t cell = mesh->FindNearestCell(position, nearest, inside);
    for (int crossing = 0; cell >= 0 && crossing <= CNavMeshQuery::kMaxPortalCrossings; ++crossing) {
        if (!StandsOnCell(inside != 0, position, nearest)) {
            int16_t entered = -1;
            uint8_t enteredEdge = CNavMeshQuery::kNoEdge;
            const float along = mesh->Raycast(position, target, 1.0f, entered, enteredEdge);
            if (entered < 0) {
                position = target;
                return true;
            }
            position += (target - position) * along;
            cell = entered;
        }
        vector3df vertices[3];
        const int result = CNavMeshQuery::TraceMesh(mesh, position, cell, vertices, target, CNavMeshQuery::kNoEdge);
        walked = true;
        if (result == CNavMeshQuery::kWalkArrived) {
            return true;
        }
        if (result == CNavMeshQuery::kNoEdge) {
            return false;
        }
        const CNavMesh::PortalLink* portal = mesh->FindPortalLink(cell, result);
        if (portal == nullptr || portal->otherMesh == nullptr) {
            if (wall != nullptr) {
                vector3df a;
                vector3df b;
                EdgeOfCell(vertices, result, a, b);
                *wall = InwardNormal(a, b);
            }
            return false;
        }
        mesh = portal->otherMesh;
        cell = mesh->FindNearestCell(position, nearest, inside);
        if (cell >= 0) {
            position = nearest;
        }
    }
    return false;
}

} // namespace

bool CNavMeshQuery::MoveAlongMesh(CNavMesh*& mesh, vector3df& position, const vector3df& target) {
    bool walked = false;
    return WalkAcross(mesh, position, target, nullptr, walked);
}

bool CNavMeshQuery::MoveAlongMeshToWall(CNavMesh*& mesh, vector3df& position, const vector3df& target,
                                        vector3df& normal) {
    bool walked = false;
    vector3df wall = normal;
    const bool reached = WalkAcross(mesh, position, target, &wall, walked);
    if (!reached) {
        normal = walked ? wall : wall.normalize();
    }
    return reached;
}

bool CNavMeshQuery::IsStraightWalkable(CNavMesh* mesh, const vector3df& from, const vector3df& to) {
    vector3df position = from;
    return MoveAlongMesh(mesh, position, to);
}

// --- Disc sweeps -----------------------------------------------------------------------------------------

float CNavMeshQuery::SweepDiscPoint(const vector3df& center, const vector3df& motion, float radius,
                                    const vector3df& point, vector3df& normal) {
    const float ox = center.X - point.X;
    const float oy = center.Y - point.Y;
    const float a = motion.X * motion.X + motion.Y * motion.Y;
    const float b = 2.0f * (motion.X * ox + motion.Y * oy);
    const float c = ox * ox + oy * oy - radius * radius;
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant <= 0.0f || a == 0.0f || !(radius > 0.0f)) {
        return 1.0f;
    }
    const float root = std::sqrt(discriminant);
    const float first = (-b - root) / (2.0f * a);
    const float last = (-b + root) / (2.0f * a);
    if (last <= 0.0f) {
        return 1.0f;
    }
    if (first < 0.0f) {
        normal = vector3df(ox, oy, 0.0f) / radius;
        return 0.0f;
    }
    if (first < 1.0f) {
        normal = vector3df(ox + motion.X * first, oy + motion.Y * first, 0.0f) / radius;
        return first;
    }
    return 1.0f;
}

float CNavMeshQuery::SweepDiscEdge(const vector3df& a, const vector3df& b, const vector3df& from, const vector3df& to,
                                   float radius, vector3df& normal) {
    const vector3df motion = to - from;
    const vector3df edge = b - a;
    const float planarSq = edge.X * edge.X + edge.Y * edge.Y;
    // A wall of no length has no side; its ends are the neighbouring walls' ends.
    if (planarSq < kMinWallLengthSq || Cross2(edge, motion) >= 0.0f) {
        return 1.0f;
    }
    const float length = std::sqrt(planarSq);
    const vector3df inward(-edge.Y / length, edge.X / length, 0.0f);
    const float startDistance = inward.dotProduct(from - a);
    const float endDistance = inward.dotProduct(to - a);
    if (!(startDistance > -radius && endDistance < radius)) {
        return 1.0f;
    }
    const float t = std::max(0.0f, (radius - startDistance) / (endDistance - startDistance));
    const vector3df touch = from + motion * t;
    const float u = (touch - a).dotProduct(edge) / edge.getLengthSQ();
    if (u < 0.0f) {
        return SweepDiscPoint(from, motion, radius, a, normal);
    }
    if (u > 1.0f) {
        return SweepDiscPoint(from, motion, radius, b, normal);
    }
    normal = inward;
    return t;
}

bool CNavMeshQuery::SweepDisc(float radius, const vector3df& from, const vector3df& to, const CNavMesh* mesh,
                              vector3df& stop, vector3df& normal) {
    float best = 1.0f;
    normal = vector3df();
    if (mesh != nullptr) {
        const vector3df low(std::min(from.X, to.X), std::min(from.Y, to.Y), std::min(from.Z, to.Z));
        const vector3df high(std::max(from.X, to.X), std::max(from.Y, to.Y), std::max(from.Z, to.Z));
        mesh->QueryCellsInBox(vantor::core::aabbox3df(low - vector3df(radius), high + vector3df(radius)), m_sweepCells);
        for (size_t i = m_sweepCells.size(); i-- > 0;) {
            const int cell = m_sweepCells[i];
            for (int edge = 0; edge < 3; ++edge) {
                vector3df ends[2];
                if (mesh->GetNeighbour(cell, edge) >= 0 || !mesh->GetEdgeVertices(cell, edge, ends)) {
                    continue;
                }
                vector3df touched;
                const float t = SweepDiscEdge(ends[0], ends[1], from, to, radius, touched);
                if (t < best) {
                    best = t;
                    normal = touched;
                }
            }
        }
    }
    stop = from + (to - from) * best;
    return best < 1.0f;
}

// --- Clearance -------------------------------------------------------------------------------------------

bool CNavMeshQuery::FindOpenEdge(const CNavMesh* mesh, const vector3df& point, int cell, float radius,
                                 vector3df& out) {
    if (mesh == nullptr || !mesh->IsCell(cell)) {
        return false;
    }
    m_edgeNodes.Clear();
    m_edgeOpen.Clear();
    // Interior edges of a cell not seen before, keyed by their two vertices, nearest midpoint first.
    const auto open = [&](int from) {
        for (int edge = 2; edge >= 0; --edge) {
            vector3df ends[2];
            if (mesh->GetNeighbour(from, edge) < 0 || !mesh->GetEdgeVertices(from, edge, ends)) {
                continue;
            }
            uint32_t index = 0;
            if (!m_edgeNodes.Insert(static_cast<int32_t>(mesh->GetEdgeKey(from, edge)), index)) {
                continue;
            }
            const float dist2 = ((ends[0] + ends[1]) * 0.5f).getDistanceFromSQ(point);
            m_edgeNodes.GetValue(index) = {dist2, static_cast<int16_t>(from), static_cast<uint8_t>(edge)};
            m_edgeOpen.Push({static_cast<int32_t>(index), dist2});
        }
    };
    open(cell);
    while (!m_edgeOpen.IsEmpty()) {
        const CloseCellSrchNode node = m_edgeNodes.GetValue(static_cast<uint32_t>(m_edgeOpen.Pop().node));
        vector3df ends[2];
        mesh->GetEdgeVertices(node.cell, node.edge, ends);
        const vector3df middle = (ends[0] + ends[1]) * 0.5f;
        vector3df wall;
        vector3df away;
        if (ends[0].getDistanceFromSQ(ends[1]) > 4.0f * radius * radius &&
            !mesh->FindNearestBoundary(middle, radius, wall, away)) {
            out = middle;
            return true;
        }
        open(mesh->GetNeighbour(node.cell, node.edge));
    }
    return false;
}

bool CNavMeshQuery::FindClearPoint(const CNavMesh* mesh, const vector3df& point, float radius, vector3df& out) {
    if (mesh == nullptr) {
        return false;
    }
    vector3df nearest;
    uint8_t inside = 0;
    const int16_t cell = mesh->FindNearestCell(point, nearest, inside);
    vector3df open;
    if (cell < 0 || !FindOpenEdge(mesh, nearest, cell, radius, open)) {
        return false;
    }
    // From the open edge towards the nearest mesh point; a wall in the way is followed, kept a little off
    // it, towards the foot of the point on it.
    vector3df current = open;
    vector3df guide = nearest - open;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const float behind = guide.dotProduct(nearest - current);
        vector3df stop;
        vector3df normal;
        if (behind < 0.0f) {
            SweepDisc(radius, current + guide * kWallGap, nearest + guide * (kWallGap - behind), mesh, stop, normal);
        } else if (!SweepDisc(radius, current, nearest, mesh, stop, normal)) {
            out = nearest;
            return true;
        }
        current = stop;
        guide = normal;
    }
    out = current;
    return true;
}
