// Following a planned path: the next corner of the shortest line through the path's edges (a funnel over
// the edge steps), the per-frame progress that drops the steps an agent has passed, and the read-only
// measures of the remaining path.
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/NavMeshGeometry.h"

using navgeometry::Cross2;
using navgeometry::SameXY;
using vantor::core::vector3df;

namespace {

// An edge step counts as crossed below this 2-D cross product.
constexpr float kCrossedBelow = 0.005f;

const CNavMesh::Link* LinkOf(const CNavMeshQuery::SPathStep& step) {
    if (step.mesh == nullptr) {
        return nullptr;
    }
    const CNavMesh::CellLink* cellLink = step.mesh->GetCellLink(step.linkId);
    return cellLink != nullptr ? &cellLink->link : nullptr;
}

// The edge's end points A -> B, the step's cell on the left.
bool EdgeEnds(const CNavMeshQuery::SPathStep& step, vector3df& a, vector3df& b) {
    vector3df ends[2];
    if (step.mesh == nullptr || !step.mesh->GetEdgeVertices(step.cell, step.edge, ends)) {
        return false;
    }
    a = ends[0];
    b = ends[1];
    return true;
}

vector3df UnitOrZero(vector3df v) {
    return v.normalize();
}

} // namespace

// --- Step tests ------------------------------------------------------------------------------------------

bool CNavMeshQuery::GetStepPoint(const SPathStep& step, vector3df& point) const {
    if (step.kind == kStepEnd) {
        point = step.point;
        return true;
    }
    if (step.kind == kStepLink) {
        if (const CNavMesh::Link* link = LinkOf(step)) {
            point = link->fromPoint;
            return true;
        }
    }
    return false;
}

bool CNavMeshQuery::IsStopPoint(int32_t index) const {
    const SPathStep& step = m_path.Get(index);
    return step.kind == kStepEnd && (IsLastStep(index) || (step.flags & kStepStop) != 0);
}

bool CNavMeshQuery::IsEdgeCrossed(const SPathStep& step, const vector3df& position) {
    vector3df a;
    vector3df b;
    // A step whose edge cannot be read leads nowhere: it counts as crossed and goes.
    return !EdgeEnds(step, a, b) || Cross2(b - a, position - a) < kCrossedBelow;
}

bool CNavMeshQuery::IsStopPassed(const SPathStep& step, const vector3df& position) const {
    const vector3df along = UnitOrZero(step.point - m_anchor);
    return !(along.dotProduct(position - step.point) < 0.0f);
}

int32_t CNavMeshQuery::FirstUncrossedStep(const vector3df& position) const {
    for (int32_t at = m_path.GetHead(); at >= 0; at = m_path.GetNext(at)) {
        const SPathStep& step = m_path.Get(at);
        if (step.kind != kStepEdge || !IsEdgeCrossed(step, position)) {
            return at;
        }
    }
    return -1;
}

void CNavMeshQuery::DropStep(int32_t index) {
    if (index == m_currentStep) {
        m_currentStep = m_path.GetNext(index);
    }
    m_path.Remove(index);
}

// --- Corners ---------------------------------------------------------------------------------------------

bool CNavMeshQuery::GetNextCorner(const vector3df& from, int32_t& step, vector3df& corner, CNavMesh*& mesh) const {
    int32_t at = step;
    if (at < 0 || static_cast<uint32_t>(at) >= m_path.GetPool().GetCount()) {
        return false;
    }
    const auto answer = [&](const vector3df& point, int32_t index) {
        corner = point;
        step = index;
        mesh = m_path.Get(index).mesh;
        return true;
    };
    // End points on the way are passed over unless the agent must stop there.
    while (m_path.Get(at).kind == kStepEnd) {
        if (IsStopPoint(at)) {
            return answer(m_path.Get(at).point, at);
        }
        at = m_path.GetNext(at);
    }
    const SPathStep& first = m_path.Get(at);
    if (first.kind == kStepLink) {
        vector3df start;
        return GetStepPoint(first, start) && answer(start, at);
    }

    // The funnel: the right and left sides seen from the point, narrowed edge by edge until one side
    // crosses over the other; the side crossed over is the corner. A side that the point stands on (the
    // point is a corner itself) has no direction and takes the next edge's end at once.
    vector3df right;
    vector3df left;
    if (!EdgeEnds(first, right, left)) {
        return false;
    }
    int32_t rightIndex = at;
    int32_t leftIndex = at;
    for (int32_t next = m_path.GetNext(at); next >= 0; next = m_path.GetNext(next)) {
        const SPathStep& step = m_path.Get(next);
        if (step.kind != kStepEdge) {
            vector3df end;
            if (!GetStepPoint(step, end)) {
                return false;
            }
            if (Cross2(end - from, right - from) > 0.0f) {
                return answer(right, rightIndex);
            }
            if (Cross2(left - from, end - from) > 0.0f) {
                return answer(left, leftIndex);
            }
            return answer(end, next);
        }
        vector3df a;
        vector3df b;
        if (!EdgeEnds(step, a, b)) {
            return false;
        }
        vector3df newLeft = b;
        vector3df newRight = a;
        if (Cross2(b - from, a - from) > 0.0f) {
            newLeft = a;
            newRight = b;
        }
        if (Cross2(newLeft - from, right - from) > 0.0f) {
            return answer(right, rightIndex);
        }
        if (SameXY(right, from) || Cross2(right - from, newRight - from) > 0.0f) {
            right = newRight;
            rightIndex = next;
        }
        if (Cross2(left - from, newRight - from) > 0.0f) {
            return answer(left, leftIndex);
        }
        if (SameXY(left, from) || Cross2(newLeft - from, left - from) > 0.0f) {
            left = newLeft;
            leftIndex = next;
        }
    }
    // A path always ends with an end point; one that does not has no corner.
    return false;
}

// --- Progress --------------------------------------------------------------------------------------------

int CNavMeshQuery::UpdateProgress(const vector3df& position, SMoveTarget& target) {
    if (m_currentStep < 0 || m_path.IsEmpty()) {
        return kProgressNone;
    }
    // The steps behind the agent go: end points it has passed or need not stop at, and edges it crossed.
    int32_t first = m_path.GetHead();
    for (; first >= 0; first = m_path.GetHead()) {
        const SPathStep& step = m_path.Get(first);
        if (step.kind == kStepEnd) {
            if (IsStopPoint(first) && !IsStopPassed(step, position)) {
                break;
            }
            if (first == m_currentStep) {
                m_anchor = step.point;
            }
        } else if (step.kind == kStepLink) {
            // A link the mesh no longer has cannot be taken.
            if (LinkOf(step) != nullptr) {
                break;
            }
        } else if (!IsEdgeCrossed(step, position)) {
            break;
        }
        DropStep(first);
    }
    if (first < 0) {
        return kProgressNone;
    }

    const SPathStep step = m_path.Get(first);
    target = SMoveTarget{};
    target.mesh = step.mesh;
    target.kind = kTargetPoint;
    vector3df corner;
    CNavMesh* cornerMesh = nullptr;

    if (step.kind == kStepEnd) {
        if (m_currentStep != first) {
            m_anchor = position;
            m_currentStep = first;
        }
        target.isStop = (step.flags & kStepStop) != 0 ? 1 : 0;
        target.isDirect = (step.flags & kStepDirect) != 0 ? 1 : 0;
        target.target = step.point;
        target.leg = target.target - m_anchor;
        int32_t after = m_path.GetNext(first);
        if (after < 0) {
            return kProgressLast;
        }
        if (GetNextCorner(step.point, after, corner, cornerMesh)) {
            target.nextLeg = corner - step.point;
        }
        return kProgressMore;
    }

    if (step.kind == kStepLink) {
        const CNavMesh::Link& link = *LinkOf(step);
        const vector3df along = UnitOrZero(link.fromPoint - m_anchor);
        // Far from the link's start the agent walks to it; near it the link is handed over once.
        if (along.dotProduct(link.fromPoint - position) >= m_linkReach) {
            target.target = link.fromPoint;
            target.leg = target.target - m_anchor;
            target.nextLeg = target.leg;
            return kProgressMore;
        }
        target.kind = kTargetLink;
        target.linkType = link.type;
        target.linkData = link.data;
        DropStep(first);
        return kProgressMore;
    }

    int32_t at = first;
    if (!GetNextCorner(position, at, corner, cornerMesh)) {
        return kProgressNone;
    }
    if (m_currentStep != at) {
        m_anchor = position;
        m_currentStep = at;
    }
    target.target = corner;
    target.leg = corner - m_anchor;
    if (IsLastStep(at) || m_path.Get(at).kind == kStepLink) {
        target.nextLeg = target.leg;
        return IsLastStep(at) ? kProgressLast : kProgressMore;
    }
    int32_t after = m_path.GetNext(at);
    vector3df following;
    if (GetNextCorner(corner, after, following, cornerMesh)) {
        target.nextLeg = following - corner;
    }
    return kProgressMore;
}

bool CNavMeshQuery::GetVectorToNextCorner(const vector3df& position, vector3df& out) {
    if (m_currentStep < 0 || m_path.IsEmpty()) {
        return false;
    }
    for (int32_t at = m_path.GetHead(); at >= 0; at = m_path.GetNext(at)) {
        const SPathStep& step = m_path.Get(at);
        if (step.kind == kStepEnd) {
            if (!IsStopPoint(at)) {
                continue;
            }
            if (!IsStopPassed(step, position)) {
                out = step.point - position;
                return true;
            }
            if (at == m_currentStep) {
                m_anchor = position;
            }
            continue;
        }
        if (step.kind == kStepLink) {
            vector3df start;
            if (!GetStepPoint(step, start)) {
                continue;
            }
            out = start - position;
            return true;
        }
        if (IsEdgeCrossed(step, position)) {
            continue;
        }
        int32_t cornerStep = at;
        vector3df corner;
        CNavMesh* mesh = nullptr;
        if (!GetNextCorner(position, cornerStep, corner, mesh)) {
            return false;
        }
        out = corner - position;
        return true;
    }
    return false;
}

// --- Measures --------------------------------------------------------------------------------------------

float CNavMeshQuery::GetPathLength(const vector3df& from, std::vector<vector3df>* corners) const {
    if (corners != nullptr) {
        corners->clear();
        corners->push_back(from);
    }
    if (m_path.IsEmpty()) {
        return kNoPathLength;
    }
    int32_t at = FirstUncrossedStep(from);
    vector3df current = from;
    float total = 0.0f;
    const auto reach = [&](const vector3df& point) {
        if (corners != nullptr) {
            corners->push_back(point);
        }
    };
    while (at >= 0) {
        const SPathStep& step = m_path.Get(at);
        if (IsStopPoint(at)) {
            total += step.point.getDistanceFrom(current);
            current = step.point;
            reach(current);
            at = m_path.GetNext(at);
            continue;
        }
        if (step.kind == kStepLink) {
            // A link counts by its cost, not by the distance it jumps; the way to its start counts too when
            // the link is the first step left (otherwise a corner search has led there already).
            if (const CNavMesh::Link* link = LinkOf(step)) {
                if (!(current == link->fromPoint)) {
                    total += link->fromPoint.getDistanceFrom(current);
                    reach(link->fromPoint);
                }
                current = link->toPoint;
                total += link->cost;
                reach(current);
            }
            at = m_path.GetNext(at);
            continue;
        }
        int32_t cornerStep = at;
        vector3df corner;
        CNavMesh* mesh = nullptr;
        if (!GetNextCorner(current, cornerStep, corner, mesh)) {
            break;
        }
        if (m_path.Get(cornerStep).kind == kStepEnd) {
            cornerStep = m_path.GetNext(cornerStep);
        }
        // A search that stays where it started moves on, so that the walk always ends.
        at = cornerStep == at ? m_path.GetNext(cornerStep) : cornerStep;
        total += corner.getDistanceFrom(current);
        current = corner;
        reach(current);
    }
    return total;
}

void CNavMeshQuery::GetFinalDirection(const vector3df& from, vector3df& out) const {
    out = vector3df();
    int32_t at = m_path.IsEmpty() ? -1 : FirstUncrossedStep(from);
    vector3df legStart = from;
    vector3df legEnd = from;
    // Corner after corner up to the last step; with only the last step left, the leg from the point to it
    // is the last leg.
    bool tookLeg = false;
    while (at >= 0 && (!IsLastStep(at) || !tookLeg)) {
        legStart = legEnd;
        tookLeg = true;
        const SPathStep& step = m_path.Get(at);
        if (step.kind == kStepLink) {
            if (const CNavMesh::Link* link = LinkOf(step)) {
                legEnd = link->toPoint;
            }
            at = m_path.GetNext(at);
            continue;
        }
        int32_t cornerStep = at;
        CNavMesh* mesh = nullptr;
        if (!GetNextCorner(legStart, cornerStep, legEnd, mesh)) {
            break;
        }
        at = cornerStep == at ? m_path.GetNext(cornerStep) : cornerStep;
    }
    out = UnitOrZero(legEnd - legStart);
}

void CNavMeshQuery::GetPathPoints(std::vector<vector3df>& out) const {
    for (int32_t at = m_path.GetHead(); at >= 0; at = m_path.GetNext(at)) {
        const SPathStep& step = m_path.Get(at);
        vector3df point;
        if (step.kind == kStepEdge) {
            vector3df a;
            vector3df b;
            if (EdgeEnds(step, a, b)) {
                out.push_back((a + b) * 0.5f);
            }
        } else if (GetStepPoint(step, point)) {
            out.push_back(point);
        }
    }
}
